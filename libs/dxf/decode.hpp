#pragma once
// How the bytes of a DXF file become UTF-8 text. Files before AC1021 hold their texts in the code
// page named by $DWGCODEPAGE, later ones hold UTF-8, and many files mix both. A text DXF file is
// decoded as a whole before it is cut into groups; a binary DXF file value by value, following
// $ACADVER and $DWGCODEPAGE as they pass.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "dxf/codepage.hpp"

namespace ovik::dxf {

// The state of one pass over a binary DXF body.
struct DxfTextDecodeState {
  enum class Pending : std::uint8_t { None, Version, CodePage };

  std::optional<DxfCodePage> page;  // named by $DWGCODEPAGE, once read
  bool utf8 = false;                // $ACADVER named AC1021 or later: values are UTF-8
  bool forced = false;              // multi-byte page values are always decoded with the page
  bool saw_valid_utf8 = false;      // a non-ASCII value was valid UTF-8 (multi-byte pages only)
  bool saw_invalid_utf8 = false;    // a value was not valid UTF-8 (multi-byte pages only)
  Pending pending = Pending::None;  // which header variable the last group 9 named
};

// The text of a text DXF file (after a UTF-8 byte-order mark has been dropped). The input itself
// when it needs no change. Never fails; logs a warning for an unknown $DWGCODEPAGE.
DecodedText decode_dxf_text(std::string_view bytes);

// The value of a header variable found by scanning lines up to the first ENDSEC: the line after
// `name` (ASCII case-insensitive) must be the one-character group `code`, and the next non-blank
// line, trimmed, is the value. A view into `bytes`.
std::optional<std::string_view> find_header_value(std::string_view bytes, std::string_view name, char code);

// One text value of a binary DXF body (without its ending zero byte) to UTF-8, updating the state.
std::string decode_binary_dxf_text(DxfTextDecodeState& state, std::int32_t code, std::string_view bytes);

// The two halves of decode_binary_dxf_text, for a reader that wants to avoid a copy: decoding
// with the state as it is, then following the header with the decoded text.
DecodedText decode_binary_dxf_value(DxfTextDecodeState& state, std::string_view bytes);
void follow_dxf_header(DxfTextDecodeState& state, std::int32_t code, std::string_view text);

// The first 64 characters, then U+2026 when there were more; control characters as "\xNN".
std::string shorten_for_log(std::string_view text);

}  // namespace ovik::dxf
