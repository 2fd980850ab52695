#pragma once
// Small text helpers shared by every library. Text is UTF-8 in std::string.
// Case folding is ASCII only (names of drawing objects compare that way); trimming removes
// every Unicode white-space character.

#include <string>
#include <string_view>
#include <vector>

namespace ovik::base {

// True for the code points of the Unicode White_Space property.
bool is_unicode_space(char32_t c) noexcept;

// Removes Unicode white space at both ends (UTF-8 aware; malformed bytes are kept).
std::string_view trim(std::string_view s) noexcept;
std::string_view trim_start(std::string_view s) noexcept;
std::string_view trim_end(std::string_view s) noexcept;

constexpr char ascii_lower(char c) noexcept { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }
constexpr char ascii_upper(char c) noexcept { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

std::string to_ascii_lower(std::string_view s);
std::string to_ascii_upper(std::string_view s);

// A-Z equal a-z; every other byte must match.
bool iequals_ascii(std::string_view a, std::string_view b) noexcept;
bool istarts_with_ascii(std::string_view s, std::string_view prefix) noexcept;

// Splits at every occurrence of `sep` (empty pieces kept; an empty text gives one empty piece).
std::vector<std::string_view> split(std::string_view s, char sep);

// Decodes one UTF-8 code point at s[pos]; advances pos. Malformed input yields U+FFFD and
// advances by one byte.
char32_t decode_utf8(std::string_view s, std::size_t& pos) noexcept;
void append_utf8(std::string& out, char32_t c);
// The first `n` characters (code points as decode_utf8 reads them) of a UTF-8 text.
std::string_view utf8_prefix(std::string_view s, std::size_t n) noexcept;

}  // namespace ovik::base
