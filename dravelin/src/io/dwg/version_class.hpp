#pragma once
// The DWG readers' release family: one value per file structure, so that a reader tests one
// family instead of every release in it.

#include <cstdint>
#include <optional>
#include <string_view>

#include "dravelin/src/document/version.hpp"

namespace dravelin {

enum class DwgVersionClass : std::uint8_t {
  AC9 = 0,   // AC1009
  AC12 = 1,  // AC1012, AC1014
  AC15 = 2,  // AC1015
  AC18 = 3,  // AC1018
  AC21 = 4,  // AC1021
  AC24 = 5,  // AC1024, AC1027, AC1032
};

// UNKNOWN answers AC15, the family the object readers fall back on.
constexpr DwgVersionClass dwg_version_class(CadVersion v) noexcept {
  switch (v) {
    case CadVersion::AC1009: return DwgVersionClass::AC9;
    case CadVersion::AC1012:
    case CadVersion::AC1014: return DwgVersionClass::AC12;
    case CadVersion::AC1015: return DwgVersionClass::AC15;
    case CadVersion::AC1018: return DwgVersionClass::AC18;
    case CadVersion::AC1021: return DwgVersionClass::AC21;
    case CadVersion::AC1024:
    case CadVersion::AC1027:
    case CadVersion::AC1032: return DwgVersionClass::AC24;
    case CadVersion::UNKNOWN: break;
  }
  return DwgVersionClass::AC15;
}

// The family of a six-byte version text: "AC10" or "AD10" and the release's two digits.
constexpr std::optional<DwgVersionClass> version_class_of_text(std::string_view text) noexcept {
  if (text.size() != 6 || !(text.starts_with("AC10") || text.starts_with("AD10"))) return std::nullopt;
  const std::string_view n = text.substr(4);
  if (n == "09") return DwgVersionClass::AC9;
  if (n == "12" || n == "14") return DwgVersionClass::AC12;
  if (n == "15") return DwgVersionClass::AC15;
  if (n == "18") return DwgVersionClass::AC18;
  if (n == "21") return DwgVersionClass::AC21;
  if (n == "24" || n == "27" || n == "32") return DwgVersionClass::AC24;
  return std::nullopt;
}

constexpr std::string_view version_class_name(DwgVersionClass c) noexcept {
  switch (c) {
    case DwgVersionClass::AC9: return "AC9";
    case DwgVersionClass::AC12: return "AC12";
    case DwgVersionClass::AC15: return "AC15";
    case DwgVersionClass::AC18: return "AC18";
    case DwgVersionClass::AC21: return "AC21";
    case DwgVersionClass::AC24: return "AC24";
  }
  return "AC15";
}

}  // namespace dravelin
