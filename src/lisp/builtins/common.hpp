#pragma once
// Argument checks shared by the builtin families: one wording everywhere.

#include <span>
#include <string>

#include "lisp/builtin.hpp"
#include "lisp/print.hpp"
#include "lisp/value.hpp"

namespace ovik::lisp::builtins {

// Nothing, or "too few arguments" / "too many arguments".
inline LispResult<void> check_count(std::span<const Value> args, std::size_t least, std::size_t most) {
  if (args.size() < least) return lisp_fail(std::string(kTooFew));
  if (args.size() > most) return lisp_fail(std::string(kTooMany));
  return {};
}

inline constexpr std::size_t kAny = static_cast<std::size_t>(-1);

inline LispResult<const std::string*> string_arg(const Value& v) {
  if (v.tag() != Tag::Str) return bad_argument("stringp", v);
  return &v.text();
}

inline LispResult<std::int32_t> int_arg(const Value& v) {
  if (v.tag() != Tag::Int) return bad_argument("fixnump", v);
  return v.as_int();
}

inline LispResult<double> number_arg(const Value& v) {
  if (!v.is_number()) return bad_argument("numberp", v);
  return v.number();
}

// The characters of a UTF-8 text.
std::u32string utf8_chars(std::string_view s);
std::string chars_utf8(std::u32string_view s);
std::size_t utf8_length(std::string_view s);

// EQ and EQUAL.
bool lisp_eq(const Value& a, const Value& b);
bool lisp_equal(const Value& a, const Value& b, double fuzz = 0.0);

// A SUBR or USUBR for a function argument: symbols are looked up, lambda lists made.
LispResult<Value> resolve_function(const Interpreter& interpreter, const Value& f);

#define OVIK_TRY(expr)                                          \
  do {                                                          \
    if (auto ovik_r_ = (expr); !ovik_r_) return std::unexpected(ovik_r_.error()); \
  } while (0)

}  // namespace ovik::lisp::builtins
