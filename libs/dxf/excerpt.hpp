#pragma once
// File text inside a message for the user. A file may hold anything: a group code line of a
// hundred kilobytes, terminal escape sequences, bytes that are no UTF-8. A message shows at most
// a short, printable excerpt of it.

#include <cstddef>
#include <string>
#include <string_view>

namespace ovik::dxf {

inline constexpr std::size_t kExcerptChars = 80;

// At most `max_chars` characters of the text, followed by "…" when it is longer; control
// characters (U+0000 to U+001F, U+007F to U+009F) as "\xNN", and malformed UTF-8 as U+FFFD.
std::string message_excerpt(std::string_view text, std::size_t max_chars = kExcerptChars);

}  // namespace ovik::dxf
