#include <fmt/core.h>

#include <array>

#include "lisp/builtins/families.hpp"

namespace ovik::lisp {

namespace builtins {

BuiltinOutcome not_available(LispContext&, const Builtin& self, std::span<const Value>) {
  return LispError{fmt::format("{} is not available in this build", self.name), 0};
}

}  // namespace builtins

namespace {

using K = Builtin::Kind;

constexpr std::array<Builtin, 14> kSpecialForms = {{
    {"QUOTE", K::Special, 0}, {"FUNCTION", K::Special, 1}, {"SETQ", K::Special, 2},   {"IF", K::Special, 3},
    {"COND", K::Special, 4},  {"WHILE", K::Special, 5},    {"REPEAT", K::Special, 6}, {"FOREACH", K::Special, 7},
    {"PROGN", K::Special, 8}, {"AND", K::Special, 9},      {"OR", K::Special, 10},    {"DEFUN", K::Special, 11},
    {"DEFUN-Q", K::Special, 11}, {"LAMBDA", K::Special, 12},
}};

#define OVIK_LISP_PLAIN_ROW(name, fn) Builtin{name, K::Plain, 0, &builtins::fn, nullptr},
#define OVIK_LISP_SESSION_ROW(name, fn) Builtin{name, K::Session, 0, nullptr, &builtins::fn},
const Builtin kBuiltins[] = {OVIK_LISP_PLAIN_ROWS(OVIK_LISP_PLAIN_ROW) OVIK_LISP_SESSION_ROWS(OVIK_LISP_SESSION_ROW)};
#undef OVIK_LISP_PLAIN_ROW
#undef OVIK_LISP_SESSION_ROW

static_assert(std::size(kBuiltins) == 179);

}  // namespace

std::span<const Builtin> special_form_table() { return kSpecialForms; }
std::span<const Builtin> builtin_table() { return kBuiltins; }

}  // namespace ovik::lisp
