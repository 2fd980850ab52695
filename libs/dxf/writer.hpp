#pragma once
// Writing group lists as DXF: text (UTF-8, ASCII with "\U+" escapes, or a code page) and binary.
// Byte outputs are returned in a std::string.

#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "dxf/codepage.hpp"
#include "dxf/value.hpp"

namespace ovik::dxf {

// Every group as two lines ended by CR LF: the code right-aligned in three characters, then the
// value as its kind writes it. A binary value is cut into groups of at most 254 digits. A group
// whose code no DXF file holds (dxf_code_in_ranges) is left out, and a value of a kind its code
// does not hold (a text under a real code, say) is written as its code's class reads it.
std::string format_dxf_text(std::span<const DxfTag> tags, const DxfTextTarget& target);

// Appends one text value in the target's form: a control character takes its caret form ("^J"
// for a line feed) in text DXF and stands as it is in binary DXF, a backslash that would start
// "U+" or "M+" is written "\U+005C", characters the target cannot hold become "\U+XXXX".
void write_dxf_text_value(std::string_view text, const DxfTextTarget& target, std::string& out, bool binary = false);

// UTF-8 output when `utf8` is set, else ASCII with escapes. Always valid UTF-8.
std::string dxf_tags_to_text(std::span<const DxfTag> tags, bool utf8);

// Output in a named code page (ASCII with escapes for "ascii", a UTF-8 name or an unknown name).
// When the page's bytes would all read as valid UTF-8 anyway, the output is written in ASCII
// with escapes instead, so that no reader can mistake it for UTF-8.
std::string dxf_tags_to_codepage_bytes(std::span<const DxfTag> tags, std::string_view codepage_name);

// Binary DXF: the sentinel, then each group as a 16-bit code and its value at the width of the
// code's class. Codes no DXF file holds are left out.
std::string dxf_tags_to_binary(std::span<const DxfTag> tags, const DxfTextTarget& target);
std::string dxf_tags_to_binary_in_codepage(std::span<const DxfTag> tags, std::string_view codepage_name);

// Takes the bytes of a file piece by piece, in order; false refuses the rest (a failed write).
using DxfByteSink = std::function<bool(std::string_view)>;

// format_dxf_text and dxf_tags_to_binary with the bytes handed to the sink as they are made
// instead of returned whole: the same bytes, of which only a few pieces are held at any time.
// False when the sink refused a piece.
bool write_dxf_text_into(std::span<const DxfTag> tags, const DxfTextTarget& target, const DxfByteSink& sink);
bool write_dxf_binary_into(std::span<const DxfTag> tags, const DxfTextTarget& target, const DxfByteSink& sink);

}  // namespace ovik::dxf
