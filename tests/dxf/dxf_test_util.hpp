#pragma once
// Helpers shared by the DXF library tests.

#include <cstdint>
#include <string>
#include <string_view>

#include "base/strings.hpp"
#include "dxf/value.hpp"

namespace dxf_test {

using ovik::dxf::DxfTag;
using ovik::dxf::DxfValue;

inline DxfTag text(std::int32_t code, std::string_view s) { return DxfTag(code, DxfValue::from_text(s)); }
inline DxfTag real(std::int32_t code, double d) { return DxfTag(code, DxfValue::from_real(d)); }
inline DxfTag integer(std::int32_t code, std::int64_t i) { return DxfTag(code, DxfValue::from_integer(i)); }
inline DxfTag boolean(std::int32_t code, bool b) { return DxfTag(code, DxfValue::from_bool(b)); }
inline DxfTag binary(std::int32_t code, std::string_view s) { return DxfTag(code, DxfValue::from_binary(s)); }

// UTF-8 bytes of a run of code points.
inline std::string utf8(std::u32string_view s) {
  std::string out;
  for (char32_t c : s) ovik::base::append_utf8(out, c);
  return out;
}

}  // namespace dxf_test
