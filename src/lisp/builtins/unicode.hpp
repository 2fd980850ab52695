#pragma once
// Unicode character data the string builtins and the wildcard matcher need: case mapping with
// the multi-character and final-sigma rules, and the Alphabetic and Numeric properties.

#include <string>
#include <string_view>

namespace ovik::lisp::builtins {

std::string unicode_upper(std::string_view text);
std::string unicode_lower(std::string_view text);
bool is_alphabetic(char32_t c);
bool is_numeric(char32_t c);

}  // namespace ovik::lisp::builtins
