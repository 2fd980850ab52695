#pragma once
// Byte scans the DXF readers run over whole files; they work on whole machine words. The UTF-8
// check itself is base::is_valid_utf8.

#include <string>
#include <string_view>

namespace ovik::dxf {

// True when some byte is 0x80 or more.
bool has_high_byte(std::string_view s) noexcept;

// Appends UTF-16 as UTF-8; a lone surrogate becomes U+FFFD.
void append_utf16_as_utf8(std::string& out, const char16_t* s, std::size_t n);

}  // namespace ovik::dxf
