#pragma once
// Readable test output for groups.

#include <ostream>

#include "dxf/value.hpp"

namespace ovik::dxf {

inline void PrintTo(const DxfValue& v, std::ostream* os) {
  static const char* kinds[] = {"Text", "Real", "Integer", "Bool", "Binary"};
  *os << kinds[int(v.kind())] << "(" << dxf_value_to_string(v) << ")";
}

inline void PrintTo(const DxfTag& t, std::ostream* os) {
  *os << t.code << ":";
  PrintTo(t.value, os);
}

}  // namespace ovik::dxf
