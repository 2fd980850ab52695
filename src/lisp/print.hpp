#pragma once
// The Lisp printer. The quoted form (PRIN1) writes strings in double quotes with escapes so the
// reader can read them back; the plain form (PRINC) writes their bare text. Output is bounded
// by length (8 MiB), depth (2000) and list length, with "..." marking what was left out.

#include <string>

#include "lisp/value.hpp"

namespace ovik::lisp {

void lisp_print(std::string& out, const Value& value, bool quoted, unsigned depth = 0);
// The text cut to at most 8 MiB on a character boundary.
std::string print_lisp_value_capped(const Value& value, bool quoted);
// The longest prefix of at most `limit` bytes that ends on a character boundary.
std::string_view cut_at_char_boundary(std::string_view text, std::size_t limit = kStringLimit);
std::string format_lisp_real(double x);
// "bad argument type: <word>: <value>".
LispError bad_argument_error(std::string_view word, const Value& value);
inline std::unexpected<LispError> bad_argument(std::string_view word, const Value& value) {
  return std::unexpected(bad_argument_error(word, value));
}

}  // namespace ovik::lisp
