#pragma once
// The one UTF-8 check and the one lossy conversion of the program. Readers of files, command
// lines, environment values and paths all judge and show text through these, so that a text is
// valid (or shown) the same way everywhere.

#include <string>
#include <string_view>

namespace ovik::base {

// Valid UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF, no cut sequence.
// Runs of ASCII are skipped a machine word at a time (whole files pass through here).
bool is_valid_utf8(std::string_view s) noexcept;

// The text with each invalid sequence replaced by one U+FFFD: the longest start of a valid
// sequence counts as one, a stray byte as one.
std::string utf8_lossy(std::string_view bytes);

}  // namespace ovik::base
