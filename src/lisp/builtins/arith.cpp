// Numbers: INT is 32-bit two's complement and wraps (computed through 64-bit or unsigned
// arithmetic, never signed overflow); REAL is a 64-bit float. A builtin works in integers only
// when every argument is an INT.

#include <cmath>
#include <limits>

#include "lisp/builtins/common.hpp"
#include "lisp/builtins/families.hpp"

namespace ovik::lisp::builtins {

namespace {

constexpr std::int32_t kIntMin = std::numeric_limits<std::int32_t>::min();

std::int32_t wrap(std::int64_t v) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(v))); }

bool all_ints(std::span<const Value> args) {
  for (const Value& v : args) {
    if (v.tag() != Tag::Int) return false;
  }
  return true;
}

enum class Op { Add, Sub, Mul, Div };

LispResult<Value> arith_fold(Op op, std::span<const Value> args) {
  if (args.empty()) return Value::integer(op == Op::Mul ? 1 : 0);
  if (all_ints(args)) {
    std::int32_t acc = args[0].as_int();
    if (args.size() == 1) return Value::integer(op == Op::Sub ? wrap(-static_cast<std::int64_t>(acc)) : acc);
    for (std::size_t i = 1; i < args.size(); ++i) {
      const std::int64_t b = args[i].as_int();
      switch (op) {
        case Op::Add: acc = wrap(std::int64_t{acc} + b); break;
        case Op::Sub: acc = wrap(std::int64_t{acc} - b); break;
        case Op::Mul: acc = wrap(std::int64_t{acc} * b); break;
        case Op::Div:
          if (b == 0) return lisp_fail("divide by zero");
          acc = wrap(std::int64_t{acc} / b);
          break;
      }
    }
    return Value::integer(acc);
  }
  LispResult<double> first = number_arg(args[0]);
  if (!first) return std::unexpected(first.error());
  double acc = *first;
  if (args.size() == 1) return Value::real(op == Op::Sub ? -acc : acc);
  for (std::size_t i = 1; i < args.size(); ++i) {
    LispResult<double> b = number_arg(args[i]);
    if (!b) return std::unexpected(b.error());
    switch (op) {
      case Op::Add: acc += *b; break;
      case Op::Sub: acc -= *b; break;
      case Op::Mul: acc *= *b; break;
      case Op::Div:
        if (*b == 0.0) return lisp_fail("divide by zero");
        acc /= *b;
        break;
    }
  }
  return Value::real(acc);
}

LispResult<Value> checked_real(double r) {
  if (!std::isfinite(r)) return lisp_fail("function undefined for argument");
  return Value::real(r);
}

LispResult<Value> unary_real(std::span<const Value> args, double (*fn)(double)) {
  OVIK_TRY(check_count(args, 1, 1));
  LispResult<double> x = number_arg(args[0]);
  if (!x) return std::unexpected(x.error());
  return checked_real(fn(*x));
}

// The ordering of two values: -1, 0, 1; strings by bytes, else numbers.
LispResult<int> compare_values(const Value& a, const Value& b) {
  if (a.tag() == Tag::Str && b.tag() == Tag::Str) {
    const int c = a.text().compare(b.text());
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
  }
  LispResult<double> x = number_arg(a);
  if (!x) return std::unexpected(x.error());
  LispResult<double> y = number_arg(b);
  if (!y) return std::unexpected(y.error());
  if (std::isnan(*x) || std::isnan(*y)) return lisp_fail("bad argument value");
  return *x < *y ? -1 : (*x > *y ? 1 : 0);
}

template <class Pred>
LispResult<Value> ordering(std::span<const Value> args, Pred ok) {
  OVIK_TRY(check_count(args, 1, kAny));
  for (std::size_t i = 0; i + 1 < args.size(); ++i) {
    LispResult<int> c = compare_values(args[i], args[i + 1]);
    if (!c) return std::unexpected(c.error());
    if (!ok(*c)) return Value();
  }
  return symbol_t();
}

LispResult<Value> equal_chain(std::span<const Value> args, bool want_equal) {
  OVIK_TRY(check_count(args, 1, kAny));
  for (std::size_t i = 0; i + 1 < args.size(); ++i) {
    const Value& a = args[i];
    const Value& b = args[i + 1];
    bool same;
    if ((a.tag() == Tag::Str && b.tag() == Tag::Str) || (a.is_number() && b.is_number())) {
      LispResult<int> c = compare_values(a, b);
      if (!c) return std::unexpected(c.error());
      same = *c == 0;
    } else {
      same = lisp_eq(a, b);
    }
    if (same != want_equal) return Value();
  }
  return symbol_t();
}

LispResult<Value> min_max(std::span<const Value> args, bool is_max) {
  OVIK_TRY(check_count(args, 1, kAny));
  for (const Value& v : args) {
    if (!v.is_number()) return bad_argument("numberp", v);
  }
  double acc = args[0].number();
  for (std::size_t i = 1; i < args.size(); ++i) {
    const double x = args[i].number();
    if (is_max ? x > acc : x < acc) acc = x;
  }
  if (all_ints(args)) return Value::integer(static_cast<std::int32_t>(acc));
  return Value::real(acc);
}

LispResult<Value> bitwise(std::span<const Value> args, bool is_and) {
  std::uint32_t acc = is_and ? ~0u : 0u;
  for (const Value& v : args) {
    LispResult<std::int32_t> i = int_arg(v);
    if (!i) return std::unexpected(i.error());
    acc = is_and ? (acc & static_cast<std::uint32_t>(*i)) : (acc | static_cast<std::uint32_t>(*i));
  }
  if (args.empty()) return Value::integer(0);
  return Value::integer(static_cast<std::int32_t>(acc));
}

}  // namespace

LispResult<Value> b_plus(std::span<const Value> args) { return arith_fold(Op::Add, args); }
LispResult<Value> b_minus(std::span<const Value> args) { return arith_fold(Op::Sub, args); }
LispResult<Value> b_times(std::span<const Value> args) { return arith_fold(Op::Mul, args); }
LispResult<Value> b_divide(std::span<const Value> args) {
  OVIK_TRY(check_count(args, 1, kAny));
  return arith_fold(Op::Div, args);
}

LispResult<Value> b_rem(std::span<const Value> args) {
  OVIK_TRY(check_count(args, 1, kAny));
  if (all_ints(args)) {
    std::int32_t acc = args[0].as_int();
    for (std::size_t i = 1; i < args.size(); ++i) {
      const std::int64_t b = args[i].as_int();
      if (b == 0) return lisp_fail("divide by zero");
      acc = wrap(std::int64_t{acc} % b);
    }
    return Value::integer(acc);
  }
  LispResult<double> first = number_arg(args[0]);
  if (!first) return std::unexpected(first.error());
  double acc = *first;
  for (std::size_t i = 1; i < args.size(); ++i) {
    LispResult<double> b = number_arg(args[i]);
    if (!b) return std::unexpected(b.error());
    if (*b == 0.0) return lisp_fail("divide by zero");
    acc = std::fmod(acc, *b);
  }
  return Value::real(acc);
}

LispResult<Value> b_one_plus(std::span<const Value> args) {
  OVIK_TRY(check_count(args, 1, 1));
  const Value pair[2] = {args[0], Value::integer(1)};
  return arith_fold(Op::Add, pair);
}

LispResult<Value> b_one_minus(std::span<const Value> args) {
  OVIK_TRY(check_count(args, 1, 1));
  const Value pair[2] = {args[0], Value::integer(1)};
  return arith_fold(Op::Sub, pair);
}

LispResult<Value> b_abs(std::span<const Value> args) {
  OVIK_TRY(check_count(args, 1, 1));
  if (args[0].tag() == Tag::Int) {
    const std::int32_t i = args[0].as_int();
    return Value::integer(i < 0 ? wrap(-static_cast<std::int64_t>(i)) : i);
  }
  if (args[0].tag() == Tag::Real) return Value::real(std::fabs(args[0].as_real()));
  return bad_argument("numberp", args[0]);
}

LispResult<Value> b_min(std::span<const Value> args) { return min_max(args, false); }
LispResult<Value> b_max(std::span<const Value> args) { return min_max(args, true); }

LispResult<Value> b_sqrt(std::span<const Value> args) {
  const Value first = args.empty() ? Value() : args[0];
  LispResult<double> x = number_arg(first);
  if (!x) return std::unexpected(x.error());
  if (*x < 0) return lisp_fail("function undefined for argument");
  OVIK_TRY(check_count(args, 1, 1));
  return checked_real(std::sqrt(*x));
}

LispResult<Value> b_log(std::span<const Value> args) {
  const Value first = args.empty() ? Value() : args[0];
  LispResult<double> x = number_arg(first);
  if (!x) return std::unexpected(x.error());
  if (!(*x > 0)) return lisp_fail("function undefined for argument");
  OVIK_TRY(check_count(args, 1, 1));
  return checked_real(std::log(*x));
}

LispResult<Value> b_exp(std::span<const Value> args) { return unary_real(args, [](double x) { return std::exp(x); }); }
LispResult<Value> b_sin(std::span<const Value> args) { return unary_real(args, [](double x) { return std::sin(x); }); }
LispResult<Value> b_cos(std::span<const Value> args) { return unary_real(args, [](double x) { return std::cos(x); }); }

LispResult<Value> b_atan(std::span<const Value> args) {
  OVIK_TRY(check_count(args, 1, 2));
  LispResult<double> y = number_arg(args[0]);
  if (!y) return std::unexpected(y.error());
  if (args.size() == 1) return Value::real(std::atan(*y));
  LispResult<double> x = number_arg(args[1]);
  if (!x) return std::unexpected(x.error());
  return Value::real(std::atan2(*y, *x));
}

LispResult<Value> b_expt(std::span<const Value> args) {
  OVIK_TRY(check_count(args, 2, 2));
  if (args[0].tag() == Tag::Int && args[1].tag() == Tag::Int && args[1].as_int() >= 0) {
    std::uint32_t base = static_cast<std::uint32_t>(args[0].as_int());
    std::uint32_t e = static_cast<std::uint32_t>(args[1].as_int());
    std::uint32_t acc = 1;
    while (e) {
      if (e & 1u) acc *= base;
      base *= base;
      e >>= 1;
    }
    return Value::integer(static_cast<std::int32_t>(acc));
  }
  LispResult<double> b = number_arg(args[0]);
  if (!b) return std::unexpected(b.error());
  LispResult<double> e = number_arg(args[1]);
  if (!e) return std::unexpected(e.error());
  return checked_real(std::pow(*b, *e));
}

LispResult<Value> b_fix(std::span<const Value> args) {
  OVIK_TRY(check_count(args, 1, 1));
  if (args[0].tag() == Tag::Int) return args[0];
  if (args[0].tag() != Tag::Real) return bad_argument("numberp", args[0]);
  const double t = std::trunc(args[0].as_real());
  if (t >= -2147483648.0 && t <= 2147483647.0) return Value::integer(static_cast<std::int32_t>(t));
  return Value::real(t);
}

LispResult<Value> b_float(std::span<const Value> args) {
  OVIK_TRY(check_count(args, 1, 1));
  LispResult<double> x = number_arg(args[0]);
  if (!x) return std::unexpected(x.error());
  return Value::real(*x);
}

LispResult<Value> b_gcd(std::span<const Value> args) {
  OVIK_TRY(check_count(args, 2, 2));
  LispResult<std::int32_t> a = int_arg(args[0]);
  if (!a) return std::unexpected(a.error());
  LispResult<std::int32_t> b = int_arg(args[1]);
  if (!b) return std::unexpected(b.error());
  if (*a == 0 && *b == 0) return lisp_fail("bad argument value: 0");
  auto magnitude = [](std::int32_t v) { return v < 0 ? 0u - static_cast<std::uint32_t>(v) : static_cast<std::uint32_t>(v); };
  std::uint32_t x = magnitude(*a);
  std::uint32_t y = magnitude(*b);
  while (y) {
    const std::uint32_t r = x % y;
    x = y;
    y = r;
  }
  return Value::integer(static_cast<std::int32_t>(std::min<std::uint32_t>(x, 2147483647u)));
}

LispResult<Value> b_logand(std::span<const Value> args) { return bitwise(args, true); }
LispResult<Value> b_logior(std::span<const Value> args) { return bitwise(args, false); }

LispResult<Value> b_lsh(std::span<const Value> args) {
  OVIK_TRY(check_count(args, 0, 2));
  if (args.empty()) return Value::integer(0);
  LispResult<std::int32_t> v = int_arg(args[0]);
  if (!v) return std::unexpected(v.error());
  if (args.size() == 1) return args[0];
  LispResult<std::int32_t> s = int_arg(args[1]);
  if (!s) return std::unexpected(s.error());
  const std::uint32_t bits = static_cast<std::uint32_t>(*v);
  if (*s >= 32 || *s <= -32) return Value::integer(0);
  if (*s >= 0) return Value::integer(static_cast<std::int32_t>(bits << *s));
  return Value::integer(static_cast<std::int32_t>(bits >> -*s));
}

LispResult<Value> b_lognot(std::span<const Value> args) {
  OVIK_TRY(check_count(args, 1, 1));
  LispResult<std::int32_t> v = int_arg(args[0]);
  if (!v) return std::unexpected(v.error());
  return Value::integer(static_cast<std::int32_t>(~static_cast<std::uint32_t>(*v)));
}

LispResult<Value> b_num_eq(std::span<const Value> args) { return equal_chain(args, true); }
LispResult<Value> b_num_ne(std::span<const Value> args) { return equal_chain(args, false); }
LispResult<Value> b_lt(std::span<const Value> args) { return ordering(args, [](int c) { return c < 0; }); }
LispResult<Value> b_gt(std::span<const Value> args) { return ordering(args, [](int c) { return c > 0; }); }
LispResult<Value> b_le(std::span<const Value> args) { return ordering(args, [](int c) { return c <= 0; }); }
LispResult<Value> b_ge(std::span<const Value> args) { return ordering(args, [](int c) { return c >= 0; }); }

LispResult<Value> b_zerop(std::span<const Value> args) {
  OVIK_TRY(check_count(args, 1, 1));
  LispResult<double> x = number_arg(args[0]);
  if (!x) return std::unexpected(x.error());
  return bool_value(*x == 0.0);
}

LispResult<Value> b_minusp(std::span<const Value> args) {
  OVIK_TRY(check_count(args, 1, 1));
  LispResult<double> x = number_arg(args[0]);
  if (!x) return std::unexpected(x.error());
  return bool_value(*x < 0.0);
}

LispResult<Value> b_numberp(std::span<const Value> args) {
  OVIK_TRY(check_count(args, 1, 1));
  return bool_value(args[0].is_number());
}

}  // namespace ovik::lisp::builtins
