// Type predicates, TYPE, EQ and EQUAL. EQUAL is bounded by depth (2000 nested lists) and by a
// budget of 50,000,000 units per comparison: past either it answers "not equal", never an error.

#include <cmath>

#include "lisp/builtins/common.hpp"
#include "lisp/builtins/families.hpp"

namespace ovik::lisp::builtins {

namespace {

constexpr unsigned kEqualDepth = 2000;
constexpr std::uint64_t kEqualBudget = 50000000;

bool atom_equal(const Value& a, const Value& b, double fuzz) {
  switch (a.tag()) {
    case Tag::Nil: return b.is_nil();
    case Tag::Int:
      if (b.tag() == Tag::Int) return a.as_int() == b.as_int();
      if (b.tag() == Tag::Real) return std::fabs(a.number() - b.as_real()) <= fuzz;
      return false;
    case Tag::Real:
      if (!b.is_number()) return false;
      return std::fabs(a.as_real() - b.number()) <= fuzz;
    case Tag::Str:
    case Tag::Sym: return b.tag() == a.tag() && a.text() == b.text();
    case Tag::Ename: return b.tag() == Tag::Ename && a.handle() == b.handle();
    case Tag::Pickset: return b.tag() == Tag::Pickset && a.pickset().number == b.pickset().number;
    case Tag::File: return b.tag() == Tag::File && a.file_number() == b.file_number();
    case Tag::Subr:
    case Tag::Usubr: return b.tag() == a.tag() && a.identity() == b.identity();
    case Tag::List: return false;
  }
  return false;
}

bool equal_rec(const Value& a0, const Value& b0, double fuzz, unsigned depth, std::uint64_t& budget) {
  if (depth > kEqualDepth || budget == 0) return false;
  if (--budget == 0) return false;
  const Value* a = &a0;
  const Value* b = &b0;
  while (a->is_cons() && b->is_cons()) {
    if (!equal_rec(a->cell().car, b->cell().car, fuzz, depth + 1, budget)) return false;
    a = &a->cell().cdr;
    b = &b->cell().cdr;
    if (budget == 0) return false;
  }
  if (a->tag() == Tag::Str && b->tag() == Tag::Str) {
    const std::uint64_t cost = std::min(a->text().size(), b->text().size()) / 64;
    if (budget <= cost) {
      budget = 0;
      return false;
    }
    budget -= cost;
  }
  return atom_equal(*a, *b, fuzz);
}

}  // namespace

bool lisp_eq(const Value& a, const Value& b) {
  switch (a.tag()) {
    case Tag::Str: return b.tag() == Tag::Str && a.text() == b.text();
    case Tag::List: return b.tag() == Tag::List && a.identity() == b.identity();
    default: return atom_equal(a, b, 0.0);
  }
}

bool lisp_equal(const Value& a, const Value& b, double fuzz) {
  std::uint64_t budget = kEqualBudget;
  return equal_rec(a, b, fuzz, 0, budget);
}

LispResult<Value> b_atom(std::span<const Value> args) {
  OVIK_TRY(check_count(args, 1, 1));
  return bool_value(!args[0].is_cons());
}

LispResult<Value> b_listp(std::span<const Value> args) {
  OVIK_TRY(check_count(args, 1, 1));
  return bool_value(args[0].is_nil() || args[0].is_cons());
}

LispResult<Value> b_consp(std::span<const Value> args) {
  OVIK_TRY(check_count(args, 1, 1));
  return bool_value(args[0].is_cons());
}

LispResult<Value> b_null(std::span<const Value> args) {
  OVIK_TRY(check_count(args, 1, 1));
  return bool_value(args[0].is_nil());
}

LispResult<Value> b_type(std::span<const Value> args) {
  OVIK_TRY(check_count(args, 1, 1));
  static constexpr std::string_view kNames[] = {"",       "INT",     "REAL", "STR",  "SYM",  "LIST",
                                                "ENAME", "PICKSET", "FILE", "SUBR", "USUBR"};
  if (args[0].is_nil()) return Value();
  return make_symbol_exact(std::string(kNames[static_cast<int>(args[0].tag())]));
}

LispResult<Value> b_eq(std::span<const Value> args) {
  OVIK_TRY(check_count(args, 2, 2));
  return bool_value(lisp_eq(args[0], args[1]));
}

LispResult<Value> b_equal(std::span<const Value> args) {
  OVIK_TRY(check_count(args, 2, 3));
  double fuzz = 0.0;
  if (args.size() == 3) {
    LispResult<double> f = number_arg(args[2]);
    if (!f) return std::unexpected(f.error());
    fuzz = *f;
  }
  return bool_value(lisp_equal(args[0], args[1], fuzz));
}

}  // namespace ovik::lisp::builtins
