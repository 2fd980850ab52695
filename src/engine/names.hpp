#pragma once
// Name rules shared by the command families: case-insensitive comparison of record names,
// wildcard patterns over names, and whether a text may name a table record.

#include <string_view>

namespace ovik::engine {

// Equal byte length and equal bytes once A-Z are folded to a-z.
bool eq_ignore_case(std::string_view a, std::string_view b) noexcept;

// Whether the whole text matches the pattern: "*" any run of characters (none included), "?"
// any one character, "#" one decimal digit, every other character itself. Both sides are
// lower-cased character by character first; only the pattern's first 1024 and the text's first
// 4096 characters take part (so a huge entry cannot make matching slow).
bool wildcard_match(std::string_view pattern, std::string_view text);

// Whether a text may name a layer, line type, style, block or other table record: not blank
// after trimming Unicode white space, at most 255 bytes, not starting with "*", and none of
// < > / \ " : ; ? * | , = `.
bool valid_table_name(std::string_view name);

}  // namespace ovik::engine
