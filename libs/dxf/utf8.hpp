#pragma once
// Byte scans the DXF readers run over whole files; they work on whole machine words.

#include <string>
#include <string_view>

namespace ovik::dxf {

// Valid UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF, no cut sequence.
bool is_valid_utf8(std::string_view s) noexcept;

// True when some byte is 0x80 or more.
bool has_high_byte(std::string_view s) noexcept;

// Appends UTF-16 as UTF-8; a lone surrogate becomes U+FFFD.
void append_utf16_as_utf8(std::string& out, const char16_t* s, std::size_t n);

}  // namespace ovik::dxf
