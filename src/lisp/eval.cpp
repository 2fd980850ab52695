#include "lisp/eval.hpp"

#include <fmt/core.h>

#include <algorithm>
#include <limits>

#include "base/numeric.hpp"
#include "lisp/print.hpp"

namespace ovik::lisp {

// ---------------------------------------------------------------------------------------------
// Interpreter

namespace {

SymbolKey key_of(const Value& symbol) { return SymbolKey{symbol.text(), symbol.symbol_hash()}; }

}  // namespace

Interpreter::Interpreter() {
  for (const Builtin& row : special_form_table()) set(row.name, Value::subr(&row));
  for (const Builtin& row : builtin_table()) set(row.name, Value::subr(&row));
  set("T", symbol_t());
  set("PI", Value::real(3.141592653589793));
  set("PAUSE", make_string("\\"));
}

Value Interpreter::lookup(const Value& symbol) const {
  auto it = bindings_.find(key_of(symbol));
  return it == bindings_.end() ? Value() : it->second;
}

Value Interpreter::lookup(std::string_view name) const {
  auto it = bindings_.find(SymbolKey{name, std::hash<std::string_view>{}(name)});
  return it == bindings_.end() ? Value() : it->second;
}

bool Interpreter::bound(const Value& symbol) const { return bindings_.find(key_of(symbol)) != bindings_.end(); }

void Interpreter::set(const Value& symbol, Value value) { exchange(symbol, std::move(value)); }

void Interpreter::set(std::string_view name, Value value) { set(make_symbol_exact(std::string(name)), std::move(value)); }

Value Interpreter::exchange(const Value& symbol, Value value) {
  auto it = bindings_.find(key_of(symbol));
  if (it == bindings_.end()) {
    if (!value.is_nil()) bindings_.emplace(symbol.text(), std::move(value));
    return Value();
  }
  Value old = std::move(it->second);
  if (value.is_nil()) {
    bindings_.erase(it);
  } else {
    it->second = std::move(value);
  }
  return old;
}

// ---------------------------------------------------------------------------------------------
// Machines

Machine Machine::for_forms(std::span<const Value> forms) {
  Machine m;
  m.frames.push_back(EvalFrame{.kind = FrameKind::TopLevelForms, .b = list_from_values(forms)});
  return m;
}

Machine Machine::for_apply(Value function, std::span<const Value> arguments) {
  Machine m;
  m.args.assign(arguments.begin(), arguments.end());
  m.reg = RegisterKind::Apply;
  m.reg_function = std::move(function);
  m.reg_argc = static_cast<std::uint32_t>(arguments.size());
  return m;
}

Value catch_all_error_object(std::string_view message) {
  return make_cons(make_symbol_exact("*VL-CATCH-ALL-APPLY-ERROR*"), make_string(message));
}

LispResult<Value> make_user_function(Value name, const Value& definition) {
  const Value params = value_car(definition);
  if (!is_proper_list(params)) return bad_argument("listp", params);
  std::vector<Value> parameters;
  std::vector<Value> locals;
  bool in_locals = false;
  ListIter it(params);
  while (const Value* p = it.next()) {
    if (p->tag() != Tag::Sym) return bad_argument("symbolp", *p);
    if (p->text() == "/") {
      in_locals = true;
      continue;
    }
    (in_locals ? locals : parameters).push_back(*p);
  }
  return make_user_function_value(std::move(parameters), std::move(locals), value_cdr(definition), std::move(name));
}

// ---------------------------------------------------------------------------------------------
// The stepper

namespace {

enum SpecialForm : std::uint8_t {
  kQuote = 0,
  kFunction,
  kSetq,
  kIf,
  kCond,
  kWhile,
  kRepeat,
  kForeach,
  kProgn,
  kAnd,
  kOr,
  kDefun,
  kLambda,
};

std::string bad_function_text(const Value& v) { return "bad function: " + print_lisp_value_capped(v, true); }

class Stepper {
 public:
  Stepper(Machine& m, LispContext& ctx) : m_(m), ctx_(ctx), interp_(ctx.interpreter) {}

  // One step: false when it raised an error (in `error`).
  bool step() {
    switch (m_.reg) {
      case RegisterKind::Eval: {
        Value v = std::move(m_.reg_value);
        set_return(Value());
        return eval(std::move(v));
      }
      case RegisterKind::Return:
        return deliver(std::move(m_.reg_value));
      case RegisterKind::Apply: {
        Value fn = std::move(m_.reg_function);
        const std::uint32_t argc = m_.reg_argc;
        set_return(Value());
        return apply(fn, argc);
      }
    }
    return true;
  }

  bool finished = false;
  Value result;
  LispError error;

 private:
  void set_return(Value v) {
    m_.reg = RegisterKind::Return;
    m_.reg_value = std::move(v);
  }
  void set_eval(Value v) {
    m_.reg = RegisterKind::Eval;
    m_.reg_value = std::move(v);
  }
  void set_apply(Value fn, std::uint32_t argc) {
    m_.reg = RegisterKind::Apply;
    m_.reg_function = std::move(fn);
    m_.reg_argc = argc;
  }
  bool raise(LispError e) {
    error = std::move(e);
    return false;
  }
  bool raise(std::string message, std::uint8_t kind = 0) { return raise(LispError{std::move(message), kind}); }
  void push(EvalFrame f) { m_.frames.push_back(std::move(f)); }

  bool eval(Value v) {
    switch (v.tag()) {
      case Tag::Sym:
        set_return(interp_.lookup(v));
        return true;
      case Tag::List: {
        const ConsCell& c = v.cell();
        if (c.car.tag() == Tag::Sym) {
          Value op = interp_.lookup(c.car);
          if (op.is_nil()) return raise("no function definition: " + c.car.text());
          return begin_form(op, c.cdr);
        }
        if (c.car.is_cons()) {
          push(EvalFrame{.kind = FrameKind::OperatorEval, .b = c.cdr});
          set_eval(c.car);
          return true;
        }
        return begin_form(c.car, c.cdr);
      }
      default:
        set_return(std::move(v));
        return true;
    }
  }

  bool begin_form(const Value& op, const Value& forms) {
    if (op.tag() == Tag::Subr) {
      if (op.builtin()->kind == Builtin::Kind::Special) return special_form(op.builtin()->form, forms);
    } else if (op.tag() != Tag::Usubr) {
      return raise(bad_function_text(op));
    }
    if (!forms.is_cons()) {
      set_apply(op, 0);
      return true;
    }
    push(EvalFrame{.kind = FrameKind::ArgEval,
                   .base = static_cast<std::uint32_t>(m_.args.size()),
                   .a = op,
                   .b = forms.cell().cdr});
    set_eval(forms.cell().car);
    return true;
  }

  void begin_sequence(const Value& body, Value fallback) {
    if (!body.is_cons()) {
      set_return(std::move(fallback));
      return;
    }
    const ConsCell& c = body.cell();
    if (!c.cdr.is_nil()) push(EvalFrame{.kind = FrameKind::Sequence, .b = c.cdr});
    set_eval(c.car);
  }

  // --- special forms

  bool special_form(std::uint8_t form, const Value& args) {
    switch (form) {
      case kQuote:
        set_return(value_car(args));
        return true;
      case kFunction: {
        const Value x = value_car(args);
        if (x.is_cons() && x.cell().car.tag() == Tag::Sym && x.cell().car.text() == "LAMBDA") {
          LispResult<Value> f = make_user_function(Value(), x.cell().cdr);
          if (!f) return raise(f.error());
          set_return(std::move(*f));
        } else {
          set_return(x);
        }
        return true;
      }
      case kSetq:
        if (args.is_nil()) return raise(std::string(kTooFew));
        return setq_step(args, Value());
      case kIf: {
        const Value* parts[3] = {nullptr, nullptr, nullptr};
        std::size_t n = 0;
        ListIter it(args);
        while (const Value* p = it.next()) {
          if (n == 3) return raise(std::string(kTooMany));
          parts[n++] = p;
        }
        if (n < 2) return raise(std::string(kTooFew));
        push(EvalFrame{.kind = FrameKind::IfBranch, .a = *parts[1], .b = n == 3 ? *parts[2] : Value()});
        set_eval(*parts[0]);
        return true;
      }
      case kCond:
        cond_step(args);
        return true;
      case kWhile:
        push(EvalFrame{.kind = FrameKind::WhileTest, .a = value_car(args), .b = value_cdr(args)});
        set_eval(value_car(args));
        return true;
      case kRepeat:
        push(EvalFrame{.kind = FrameKind::RepeatCount, .b = value_cdr(args)});
        set_eval(value_car(args));
        return true;
      case kForeach: {
        const Value sym = value_car(args);
        if (sym.tag() != Tag::Sym) return raise(bad_argument_error("symbolp", sym));
        const Value rest = value_cdr(args);
        push(EvalFrame{.kind = FrameKind::ForeachList, .a = sym, .b = value_cdr(rest)});
        set_eval(value_car(rest));
        return true;
      }
      case kProgn:
        begin_sequence(args, Value());
        return true;
      case kAnd:
      case kOr:
        and_or_step(args, form == kAnd);
        return true;
      case kDefun: {
        const Value sym = value_car(args);
        if (sym.tag() != Tag::Sym) return raise(bad_argument_error("symbolp", sym));
        LispResult<Value> f = make_user_function(sym, value_cdr(args));
        if (!f) return raise(f.error());
        interp_.set(sym, std::move(*f));
        set_return(sym);
        return true;
      }
      case kLambda: {
        LispResult<Value> f = make_user_function(Value(), args);
        if (!f) return raise(f.error());
        set_return(std::move(*f));
        return true;
      }
      default:
        return raise("bad function");
    }
  }

  bool setq_step(const Value& forms, Value last) {
    if (!forms.is_cons()) {
      set_return(std::move(last));
      return true;
    }
    const ConsCell& c = forms.cell();
    if (c.car.tag() != Tag::Sym) return raise(bad_argument_error("symbolp", c.car));
    if (!c.cdr.is_cons()) return raise(std::string(kTooFew));
    push(EvalFrame{.kind = FrameKind::SetqPair, .a = c.car, .b = c.cdr.cell().cdr});
    set_eval(c.cdr.cell().car);
    return true;
  }

  void cond_step(const Value& clauses) {
    if (!clauses.is_cons()) {
      set_return(Value());
      return;
    }
    const Value& clause = clauses.cell().car;
    push(EvalFrame{.kind = FrameKind::CondClause, .a = value_cdr(clause), .b = clauses.cell().cdr});
    set_eval(value_car(clause));
  }

  void and_or_step(const Value& forms, bool is_and) {
    if (!forms.is_cons()) {
      set_return(is_and ? symbol_t() : Value());
      return;
    }
    push(EvalFrame{.kind = is_and ? FrameKind::AndRest : FrameKind::OrRest, .b = forms.cell().cdr});
    set_eval(forms.cell().car);
  }

  void repeat_step(std::int64_t count, const Value& body, Value last) {
    if (count > 0 && !body.is_nil()) {
      push(EvalFrame{.kind = FrameKind::RepeatLoop, .count = count - 1, .b = body});
      begin_sequence(body, Value());
    } else {
      set_return(std::move(last));
    }
  }

  void foreach_step(const Value& sym, const Value& list, const Value& body, std::uint32_t saved_at, Value last) {
    if (list.is_cons()) {
      interp_.set(sym, list.cell().car);
      push(EvalFrame{.kind = FrameKind::ForeachStep, .base = saved_at, .a = sym, .b = body, .c = list.cell().cdr});
      begin_sequence(body, Value());
    } else {
      restore_from(saved_at);
      set_return(std::move(last));
    }
  }

  void restore_from(std::uint32_t mark) { restore_saved(m_, interp_, mark); }

 public:
  static void restore_saved(Machine& m, Interpreter& interp, std::uint32_t mark) {
    while (m.saved.size() > mark) {
      SavedBinding& s = m.saved.back();
      interp.set(s.symbol, std::move(s.value));
      m.saved.pop_back();
    }
  }

 private:
  // --- returning into frames

  bool deliver(Value v) {
    if (m_.frames.empty()) {
      finished = true;
      result = std::move(v);
      return true;
    }
    EvalFrame& top = m_.frames.back();
    switch (top.kind) {
      case FrameKind::ArgEval: {
        m_.args.push_back(std::move(v));
        if (top.b.is_cons()) {
          Value next = top.b.cell().car;
          top.b = Value(top.b.cell().cdr);
          set_eval(std::move(next));
          return true;
        }
        Value fn = std::move(top.a);
        const std::uint32_t argc = static_cast<std::uint32_t>(m_.args.size() - top.base);
        m_.frames.pop_back();
        set_apply(std::move(fn), argc);
        return true;
      }
      case FrameKind::Sequence: {
        if (!top.b.is_cons()) {
          m_.frames.pop_back();
          set_return(std::move(v));
          return true;
        }
        Value next = top.b.cell().car;
        if (top.b.cell().cdr.is_nil()) {
          m_.frames.pop_back();
        } else {
          top.b = Value(top.b.cell().cdr);
        }
        set_eval(std::move(next));
        return true;
      }
      // The loops turn their frame over in place.
      case FrameKind::WhileTest:
        if (!v.is_nil()) {
          Value body = top.b;
          top.kind = FrameKind::WhileBody;
          top.c = Value();
          begin_sequence(body, Value());
          return true;
        }
        break;
      case FrameKind::WhileBody: {
        Value test = top.a;
        top.kind = FrameKind::WhileTest;
        top.c = std::move(v);
        set_eval(std::move(test));
        return true;
      }
      case FrameKind::RepeatLoop:
        if (top.count > 0) {
          Value body = top.b;
          top.count -= 1;
          begin_sequence(body, Value());
          return true;
        }
        break;
      default:
        break;
    }
    EvalFrame f = std::move(m_.frames.back());
    m_.frames.pop_back();
    switch (f.kind) {
      case FrameKind::OperatorEval:
        return begin_form(v, f.b);
      case FrameKind::IfBranch:
        set_eval(v.is_nil() ? std::move(f.b) : std::move(f.a));
        return true;
      case FrameKind::CondClause:
        if (!v.is_nil()) {
          if (f.a.is_nil()) {
            set_return(std::move(v));
          } else {
            begin_sequence(f.a, Value());
          }
        } else {
          cond_step(f.b);
        }
        return true;
      case FrameKind::AndRest:
        if (v.is_nil()) {
          set_return(Value());
        } else {
          and_or_step(f.b, true);
        }
        return true;
      case FrameKind::OrRest:
        if (!v.is_nil()) {
          set_return(symbol_t());
        } else {
          and_or_step(f.b, false);
        }
        return true;
      case FrameKind::SetqPair:
        interp_.set(f.a, v);
        return setq_step(f.b, std::move(v));
      case FrameKind::WhileTest:
        if (!v.is_nil()) {
          push(EvalFrame{.kind = FrameKind::WhileBody, .a = f.a, .b = f.b});
          begin_sequence(f.b, Value());
        } else {
          set_return(std::move(f.c));
        }
        return true;
      case FrameKind::WhileBody:
        push(EvalFrame{.kind = FrameKind::WhileTest, .a = f.a, .b = f.b, .c = std::move(v)});
        set_eval(f.a);
        return true;
      case FrameKind::RepeatCount:
        if (v.tag() != Tag::Int) return raise(bad_argument_error("fixnump", v));
        repeat_step(v.as_int(), f.b, Value());
        return true;
      case FrameKind::RepeatLoop:
        repeat_step(f.count, f.b, std::move(v));
        return true;
      case FrameKind::ForeachList: {
        if (!is_proper_list(v)) return raise(bad_argument_error("listp", v));
        const std::uint32_t mark = static_cast<std::uint32_t>(m_.saved.size());
        m_.saved.push_back(SavedBinding{f.a, interp_.lookup(f.a)});
        foreach_step(f.a, v, f.b, mark, Value());
        return true;
      }
      case FrameKind::ForeachStep:
        foreach_step(f.a, f.c, f.b, f.base, std::move(v));
        return true;
      case FrameKind::FunctionReturn:
        restore_from(f.base);
        set_return(std::move(v));
        return true;
      case FrameKind::MapcarStep: {
        Value results = make_cons(std::move(v), std::move(f.c));
        std::vector<Value> next;
        bool more = true;
        ListIter it(f.b);
        while (const Value* l = it.next()) {
          const Value rest = value_cdr(*l);
          if (!rest.is_cons()) more = false;
          next.push_back(rest);
        }
        if (!more) {
          std::vector<Value> items = list_to_values(results);
          std::reverse(items.begin(), items.end());
          results = Value();
          set_return(list_from_values(items));
          return true;
        }
        for (const Value& l : next) m_.args.push_back(l.cell().car);
        push(EvalFrame{.kind = FrameKind::MapcarStep, .a = f.a, .b = list_from_values(next), .c = std::move(results)});
        set_apply(f.a, static_cast<std::uint32_t>(next.size()));
        return true;
      }
      case FrameKind::TopLevelForms:
        if (f.b.is_cons()) {
          Value next = f.b.cell().car;
          Value rest = f.b.cell().cdr;
          push(EvalFrame{.kind = FrameKind::TopLevelForms, .b = std::move(rest)});
          set_eval(std::move(next));
        } else {
          set_return(std::move(v));
        }
        return true;
      case FrameKind::Catch:
        set_return(std::move(v));
        return true;
      default:
        return raise("internal error: unknown frame");
    }
  }

  // --- application

  // A value a builtin made: a fresh string is held against the length and text limits.
  bool return_builtin_value(Value v) {
    if (v.tag() == Tag::Str && v.unshared()) {
      const std::uint64_t n = v.text().size();
      if (LispResult<void> r = check_string_length(n); !r) return raise(r.error());
      if (LispResult<void> r = add_text(n); !r) return raise(r.error());
    }
    set_return(std::move(v));
    return true;
  }

  void pop_args(std::uint32_t argc) { m_.args.resize(m_.args.size() - argc); }

  bool apply(const Value& fn, std::uint32_t argc) {
    const std::span<const Value> args(m_.args.data() + (m_.args.size() - argc), argc);
    if (fn.tag() == Tag::Subr) {
      const Builtin& row = *fn.builtin();
      switch (row.kind) {
        case Builtin::Kind::Plain: {
          LispResult<Value> r = row.plain(args);
          if (!r) {
            pop_args(argc);
            return raise(std::move(r.error()));
          }
          const bool ok = return_builtin_value(std::move(*r));
          pop_args(argc);
          return ok;
        }
        case Builtin::Kind::Session: {
          BuiltinOutcome out = row.session(ctx_, row, args);
          const bool ok = outcome(std::move(out));
          pop_args(argc);
          return ok;
        }
        case Builtin::Kind::Special:
          pop_args(argc);
          return raise("bad function: " + std::string(row.name));
      }
    }
    if (fn.tag() != Tag::Usubr) {
      pop_args(argc);
      return raise(bad_function_text(fn));
    }
    const UserFunction& uf = fn.function();
    if (argc < uf.parameters.size()) {
      pop_args(argc);
      return raise(std::string(kTooFew));
    }
    if (argc > uf.parameters.size()) {
      pop_args(argc);
      return raise(std::string(kTooMany));
    }
    const std::uint32_t mark = static_cast<std::uint32_t>(m_.saved.size());
    const std::size_t first = m_.args.size() - argc;
    for (std::size_t i = 0; i < uf.parameters.size(); ++i) {
      const Value& p = uf.parameters[i];
      m_.saved.push_back(SavedBinding{p, interp_.exchange(p, std::move(m_.args[first + i]))});
    }
    for (const Value& l : uf.locals) m_.saved.push_back(SavedBinding{l, interp_.exchange(l, Value())});
    pop_args(argc);
    push(EvalFrame{.kind = FrameKind::FunctionReturn, .base = mark});
    begin_sequence(uf.body, Value());
    return true;
  }

  bool outcome(BuiltinOutcome out) {
    if (Value* v = std::get_if<Value>(&out)) return return_builtin_value(std::move(*v));
    if (LispError* e = std::get_if<LispError>(&out)) return raise(std::move(*e));
    // The remaining outcomes put work in the register; their arguments go above the caller's,
    // which are popped after this returns, so they are moved into place afterwards.
    pending_ = std::move(out);
    return true;
  }

 public:
  // Runs after the builtin's own arguments were popped.
  void place_pending() {
    if (!pending_) return;
    BuiltinOutcome out = std::move(*pending_);
    pending_.reset();
    if (auto* a = std::get_if<ApplyInstead>(&out)) {
      for (Value& x : a->arguments) m_.args.push_back(std::move(x));
      set_apply(std::move(a->function), static_cast<std::uint32_t>(a->arguments.size()));
    } else if (auto* e = std::get_if<EvalInstead>(&out)) {
      set_eval(std::move(e->form));
    } else if (auto* f = std::get_if<EvalForms>(&out)) {
      push(EvalFrame{.kind = FrameKind::TopLevelForms, .b = list_from_values(f->forms)});
      set_return(Value());
    } else if (auto* map = std::get_if<MapOver>(&out)) {
      bool any_empty = map->lists.empty();
      for (const Value& l : map->lists) any_empty = any_empty || !l.is_cons();
      if (any_empty) {
        set_return(Value());
        return;
      }
      for (const Value& l : map->lists) m_.args.push_back(l.cell().car);
      push(EvalFrame{.kind = FrameKind::MapcarStep, .a = map->function, .b = list_from_values(map->lists)});
      set_apply(std::move(map->function), static_cast<std::uint32_t>(map->lists.size()));
    } else if (auto* c = std::get_if<CatchApply>(&out)) {
      push(EvalFrame{.kind = FrameKind::Catch, .base = static_cast<std::uint32_t>(m_.args.size())});
      for (Value& x : c->arguments) m_.args.push_back(std::move(x));
      set_apply(std::move(c->function), static_cast<std::uint32_t>(c->arguments.size()));
    }
  }

 private:
  Machine& m_;
  LispContext& ctx_;
  Interpreter& interp_;
  std::optional<BuiltinOutcome> pending_;
};

// Unwinds after an error: true when a catch frame took it (the register then holds the
// catch-all object).
bool unwind_error(Machine& m, Interpreter& interp, const LispError& error) {
  m.reg = RegisterKind::Return;
  m.reg_value = Value();
  m.reg_function = Value();
  while (!m.frames.empty()) {
    EvalFrame f = std::move(m.frames.back());
    m.frames.pop_back();
    switch (f.kind) {
      case FrameKind::FunctionReturn:
      case FrameKind::ForeachStep:
        Stepper::restore_saved(m, interp, f.base);
        break;
      case FrameKind::Catch:
        if (error.kind == 0) {
          m.args.resize(std::min<std::size_t>(m.args.size(), f.base));
          m.reg_value = catch_all_error_object(error.message);
          return true;
        }
        break;
      default:
        break;
    }
  }
  m.args.clear();
  Stepper::restore_saved(m, interp, 0);
  return false;
}

}  // namespace

void unwind_all(Machine& machine, Interpreter& interpreter) {
  unwind_error(machine, interpreter, LispError{"", 1});
}

EvalOutcome lisp_eval(Machine& m, LispContext& ctx, std::uint64_t limit, std::uint64_t& counter) {
  CallbackAccounting& acct = ctx.accounting;
  Stepper stepper(m, ctx);
  for (;;) {
    const std::uint64_t walk = take_walk_count();
    counter = base::saturating_add(counter, base::saturating_add(1, base::saturating_add(walk, acct.to_charge)));
    acct.to_charge = 0;
    if (ctx.callback_depth != 0) acct.used = base::saturating_add(acct.used, walk);
    if (counter > limit) return EvalOutcome{.kind = EvalOutcome::Kind::Paused};
    if (ctx.callback_depth != 0) acct.used = base::saturating_add(acct.used, 1);

    bool ok = stepper.step();
    if (ok) {
      if (stepper.finished) return EvalOutcome{.kind = EvalOutcome::Kind::Finished, .value = std::move(stepper.result)};
      stepper.place_pending();
      if (live_cells() > list_cell_limit()) {
        ok = false;
        stepper.error = LispError{"out of memory: too many list cells", 1};
      } else if (m.frames.size() > kFrameLimit) {
        ok = false;
        stepper.error = LispError{"internal stack limit reached", 0};
      }
    }
    if (!ok && !unwind_error(m, ctx.interpreter, stepper.error)) {
      return EvalOutcome{.kind = EvalOutcome::Kind::Failed, .error = std::move(stepper.error)};
    }
  }
}

EvalOutcome lisp_eval_line(Machine& machine, LispContext& ctx, std::uint64_t limit, std::uint64_t& steps) {
  std::uint64_t counter = 0;
  EvalOutcome out = lisp_eval(machine, ctx, limit, counter);
  const std::uint64_t walk = take_walk_count();
  const std::uint64_t charge = std::exchange(ctx.accounting.to_charge, 0);
  if (ctx.callback_depth != 0) ctx.accounting.used = base::saturating_add(ctx.accounting.used, walk);
  steps = base::saturating_add(counter, base::saturating_add(walk, charge));
  return out;
}

LispResult<Value> lisp_apply(LispContext& ctx, const Value& function, std::span<const Value> arguments) {
  if (ctx.callback_depth >= 32) return lisp_fail("internal stack limit reached");
  if (function.tag() == Tag::Subr && function.builtin()->kind == Builtin::Kind::Plain) {
    LispResult<Value> r = function.builtin()->plain(arguments);
    if (r && r->tag() == Tag::Str && r->unshared()) {
      if (LispResult<void> c = check_string_length(r->text().size()); !c) return std::unexpected(c.error());
      if (LispResult<void> c = add_text(r->text().size()); !c) return std::unexpected(c.error());
    }
    return r;
  }
  CallbackAccounting& acct = ctx.accounting;
  const std::uint64_t walk_before = take_walk_count();
  const std::uint64_t charge_before = std::exchange(acct.to_charge, 0);
  std::uint64_t limit = base::saturating_add(acct.used, acct.budget);
  if (acct.current_limit) limit = std::min(limit, *acct.current_limit);
  // The callback's limit holds while it runs and is put back however it ends (an exception
  // from a builtin included).
  struct LimitScope {
    CallbackAccounting& acct;
    std::optional<std::uint64_t> outer;
    ~LimitScope() { acct.current_limit = outer; }
  } scope{acct, acct.current_limit};
  acct.current_limit = limit;

  Machine m = Machine::for_apply(function, arguments);
  LispContext inner{ctx.interpreter, ctx.host, acct, ctx.callback_depth + 1};
  std::uint64_t total = 0;
  LispResult<Value> result = lisp_fail(fmt::format("callback stopped after {} steps", acct.budget));
  while (acct.used < limit) {
    std::uint64_t steps = 0;
    EvalOutcome out;
    try {
      out = lisp_eval_line(m, inner, std::min<std::uint64_t>(limit - acct.used, kRunSteps), steps);
    } catch (...) {
      // The callback's bindings are put back before the exception goes on.
      unwind_all(m, ctx.interpreter);
      throw;
    }
    total = base::saturating_add(total, steps);
    if (out.kind == EvalOutcome::Kind::Paused) continue;
    if (out.kind == EvalOutcome::Kind::Finished) {
      if (acct.used <= limit) result = std::move(out.value);
    } else {
      result = std::unexpected(std::move(out.error));
    }
    break;
  }
  if (!m.empty()) unwind_all(m, ctx.interpreter);
  add_walk_count(walk_before);
  acct.to_charge = base::saturating_add(charge_before, total);
  return result;
}

}  // namespace ovik::lisp
