#include "dravelin/src/io/dxf/reader/version_names.hpp"

namespace dravelin {

std::optional<CadVersion> parse_acad_version(std::string_view name) noexcept {
  if (name.size() != 6 || name[0] != 'A' || (name[1] != 'C' && name[1] != 'D')) return std::nullopt;
  const std::string_view number = name.substr(2);
  for (std::uint8_t v = version_byte(CadVersion::AC1009); v <= version_byte(CadVersion::AC1032); ++v) {
    const auto version = static_cast<CadVersion>(v);
    if (version_name(version).substr(2) == number) return version;
  }
  return std::nullopt;
}

CadVersion parse_acad_version_or_unknown(std::string_view name) noexcept {
  return parse_acad_version(name).value_or(CadVersion::UNKNOWN);
}

std::uint8_t acad_version_class(std::string_view name) noexcept {
  const auto version = parse_acad_version(name);
  return version ? version_class(*version) : 255;
}

}  // namespace dravelin
