#pragma once
// The DWG readers' release family: one value per file structure, so that a reader tests one
// family instead of every release in it.

#include <cstdint>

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

}  // namespace dravelin
