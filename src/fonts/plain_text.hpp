#pragma once
// MTEXT contents as the plain text a reader sees: format codes dropped, paragraph breaks as line
// feeds, stacked fractions as numerator, slash, denominator.

#include <string>
#include <string_view>

namespace ovik::fonts {

// The plain text of MTEXT contents. Never fails.
std::string mtext_to_plain_text(std::string_view contents);

// Appends the argument of a stacking code with "#" and "^" read as "/".
void stack_plain_text(std::string_view argument, std::string& out);

}  // namespace ovik::fonts
