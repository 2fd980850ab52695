#include "dravelin/src/document/version.hpp"

#include <array>

namespace dravelin {

namespace {

constexpr std::array<std::string_view, 10> kVersionNames = {
    "Unknown", "AC1009", "AC1012", "AC1014", "AC1015", "AC1018", "AC1021", "AC1024", "AC1027", "AC1032",
};

constexpr std::array<std::uint8_t, 10> kVersionClasses = {255, 0, 1, 1, 2, 3, 4, 5, 5, 5};

}  // namespace

std::string_view version_name(CadVersion v) noexcept {
  const auto i = static_cast<std::size_t>(v);
  return i < kVersionNames.size() ? kVersionNames[i] : kVersionNames[0];
}

std::uint8_t version_class(CadVersion v) noexcept {
  const auto i = static_cast<std::size_t>(v);
  return i < kVersionClasses.size() ? kVersionClasses[i] : 255;
}

}  // namespace dravelin
