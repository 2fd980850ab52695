// Control and higher-order builtins. APPLY, MAPCAR, EVAL and VL-CATCH-ALL-APPLY hand their work
// to the evaluator, which runs it on its own frames; VL-SORT and the filters call back through
// a nested evaluation (lisp_apply), at most 32 deep and under the callback step budget.

#include "lisp/builtins/common.hpp"
#include "lisp/builtins/families.hpp"
#include "lisp/eval.hpp"

namespace ovik::lisp::builtins {

LispResult<Value> resolve_function(const Interpreter& interp, const Value& f) {
  switch (f.tag()) {
    case Tag::Subr:
    case Tag::Usubr: return f;
    case Tag::Sym: {
      Value v = interp.lookup(f);
      if (v.tag() == Tag::Subr || v.tag() == Tag::Usubr) return v;
      return lisp_fail("no function definition: " + f.text());
    }
    case Tag::List:
      if (f.cell().car.tag() == Tag::Sym && f.cell().car.text() == "LAMBDA") {
        return make_user_function(Value(), f.cell().cdr);
      }
      [[fallthrough]];
    default: return lisp_fail("bad function: " + print_lisp_value_capped(f, true));
  }
}

namespace {

std::optional<LispError> count_error(std::span<const Value> args, std::size_t least, std::size_t most) {
  if (LispResult<void> r = check_count(args, least, most); !r) return r.error();
  return std::nullopt;
}

// Merge sort, stable; the first error stops further calls and is the result.
void merge_sort(LispContext& ctx, const Value& fn, std::vector<Value>& items, std::optional<LispError>& error) {
  if (items.size() < 2) return;
  const std::size_t half = items.size() / 2;
  std::vector<Value> left(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(half));
  std::vector<Value> right(items.begin() + static_cast<std::ptrdiff_t>(half), items.end());
  merge_sort(ctx, fn, left, error);
  merge_sort(ctx, fn, right, error);
  items.clear();
  std::size_t l = 0;
  std::size_t r = 0;
  while (l < left.size() && r < right.size()) {
    bool take_right = false;
    if (!error) {
      const Value pair[2] = {right[r], left[l]};
      LispResult<Value> res = lisp_apply(ctx, fn, pair);
      if (!res) {
        error = res.error();
      } else {
        take_right = !res->is_nil();
      }
    }
    items.push_back(take_right ? right[r++] : left[l++]);
  }
  while (l < left.size()) items.push_back(left[l++]);
  while (r < right.size()) items.push_back(right[r++]);
}

BuiltinOutcome remove_if(LispContext& ctx, std::span<const Value> args, bool keep_nil) {
  if (auto e = count_error(args, 2, 2)) return *e;
  LispResult<Value> fn = resolve_function(ctx.interpreter, args[0]);
  if (!fn) return fn.error();
  if (!is_proper_list(args[1])) return bad_argument_error("listp", args[1]);
  std::vector<Value> kept;
  for (const Value& e : list_to_values(args[1])) {
    LispResult<Value> r = lisp_apply(ctx, *fn, std::span<const Value>(&e, 1));
    if (!r) return r.error();
    if (r->is_nil() == keep_nil) kept.push_back(e);
  }
  return list_from_values(kept);
}

BuiltinOutcome some_every(LispContext& ctx, std::span<const Value> args, bool is_some) {
  if (auto e = count_error(args, 2, kAny)) return *e;
  LispResult<Value> fn = resolve_function(ctx.interpreter, args[0]);
  if (!fn) return fn.error();
  std::vector<Value> positions(args.begin() + 1, args.end());
  for (;;) {
    std::vector<Value> cars;
    for (const Value& p : positions) {
      if (!p.is_cons()) return is_some ? Value() : symbol_t();
      count_walk_step();
      cars.push_back(p.cell().car);
    }
    LispResult<Value> r = lisp_apply(ctx, *fn, cars);
    if (!r) return r.error();
    if (is_some && !r->is_nil()) return *r;
    if (!is_some && r->is_nil()) return Value();
    for (Value& p : positions) p = Value(p.cell().cdr);
  }
}

}  // namespace

BuiltinOutcome s_apply(LispContext& ctx, const Builtin&, std::span<const Value> args) {
  if (auto e = count_error(args, 2, 2)) return *e;
  LispResult<Value> fn = resolve_function(ctx.interpreter, args[0]);
  if (!fn) return fn.error();
  if (!is_proper_list(args[1])) return bad_argument_error("listp", args[1]);
  return ApplyInstead{std::move(*fn), list_to_values(args[1])};
}

BuiltinOutcome s_mapcar(LispContext& ctx, const Builtin&, std::span<const Value> args) {
  if (auto e = count_error(args, 2, kAny)) return *e;
  LispResult<Value> fn = resolve_function(ctx.interpreter, args[0]);
  if (!fn) return fn.error();
  for (std::size_t i = 1; i < args.size(); ++i) {
    if (!is_proper_list(args[i])) return bad_argument_error("listp", args[i]);
  }
  return MapOver{std::move(*fn), std::vector<Value>(args.begin() + 1, args.end())};
}

BuiltinOutcome s_eval(LispContext&, const Builtin&, std::span<const Value> args) {
  if (auto e = count_error(args, 1, 1)) return *e;
  return EvalInstead{args[0]};
}

BuiltinOutcome s_set(LispContext& ctx, const Builtin&, std::span<const Value> args) {
  if (auto e = count_error(args, 2, 2)) return *e;
  if (args[0].tag() != Tag::Sym) return bad_argument_error("symbolp", args[0]);
  ctx.interpreter.set(args[0], args[1]);
  return args[1];
}

BuiltinOutcome s_boundp(LispContext& ctx, const Builtin&, std::span<const Value> args) {
  if (auto e = count_error(args, 1, 1)) return *e;
  if (args[0].tag() != Tag::Sym) return bad_argument_error("symbolp", args[0]);
  return bool_value(ctx.interpreter.bound(args[0]));
}

BuiltinOutcome s_symbol_value(LispContext& ctx, const Builtin&, std::span<const Value> args) {
  if (auto e = count_error(args, 1, 1)) return *e;
  if (args[0].tag() != Tag::Sym) return bad_argument_error("symbolp", args[0]);
  return ctx.interpreter.lookup(args[0]);
}

BuiltinOutcome s_sort(LispContext& ctx, const Builtin&, std::span<const Value> args) {
  if (auto e = count_error(args, 2, 2)) return *e;
  LispResult<Value> fn = resolve_function(ctx.interpreter, args[1]);
  if (!fn) return fn.error();
  if (!is_proper_list(args[0])) return bad_argument_error("listp", args[0]);
  std::vector<Value> items = list_to_values(args[0]);
  std::optional<LispError> error;
  merge_sort(ctx, *fn, items, error);
  if (error) return *error;
  return list_from_values(items);
}

BuiltinOutcome s_remove_if(LispContext& ctx, const Builtin&, std::span<const Value> args) {
  return remove_if(ctx, args, true);
}

BuiltinOutcome s_remove_if_not(LispContext& ctx, const Builtin&, std::span<const Value> args) {
  return remove_if(ctx, args, false);
}

BuiltinOutcome s_member_if(LispContext& ctx, const Builtin&, std::span<const Value> args) {
  if (auto e = count_error(args, 2, 2)) return *e;
  LispResult<Value> fn = resolve_function(ctx.interpreter, args[0]);
  if (!fn) return fn.error();
  const Value* cur = &args[1];
  while (cur->is_cons()) {
    count_walk_step();
    LispResult<Value> r = lisp_apply(ctx, *fn, std::span<const Value>(&cur->cell().car, 1));
    if (!r) return r.error();
    if (!r->is_nil()) return *cur;
    cur = &cur->cell().cdr;
  }
  return Value();
}

BuiltinOutcome s_every(LispContext& ctx, const Builtin&, std::span<const Value> args) {
  return some_every(ctx, args, false);
}

BuiltinOutcome s_some(LispContext& ctx, const Builtin&, std::span<const Value> args) {
  return some_every(ctx, args, true);
}

BuiltinOutcome s_catch_all_apply(LispContext& ctx, const Builtin&, std::span<const Value> args) {
  if (auto e = count_error(args, 2, 2)) return *e;
  LispResult<Value> fn = resolve_function(ctx.interpreter, args[0]);
  if (!fn) return fn.error();
  if (!is_proper_list(args[1])) return bad_argument_error("listp", args[1]);
  return CatchApply{std::move(*fn), list_to_values(args[1])};
}

BuiltinOutcome s_exit(LispContext&, const Builtin&, std::span<const Value>) {
  return LispError{"quit / exit abort", 1};
}

namespace {

bool is_catch_all_object(const Value& v) {
  return v.is_cons() && v.cell().car.tag() == Tag::Sym && v.cell().car.text() == "*VL-CATCH-ALL-APPLY-ERROR*";
}

}  // namespace

LispResult<Value> b_catch_all_error_p(std::span<const Value> args) {
  OVIK_TRY(check_count(args, 1, 1));
  return bool_value(is_catch_all_object(args[0]));
}

LispResult<Value> b_catch_all_error_message(std::span<const Value> args) {
  OVIK_TRY(check_count(args, 1, 1));
  if (!is_catch_all_object(args[0])) return bad_argument("vl-catch-all-apply-error-p", args[0]);
  return args[0].cell().cdr;
}

LispResult<Value> b_ver(std::span<const Value>) { return make_string("Ovik Lisp-1 2026 (en)"); }

}  // namespace ovik::lisp::builtins
