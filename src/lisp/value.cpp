#include "lisp/value.hpp"

#include <fmt/core.h>

#include <functional>
#include <limits>

#include "base/numeric.hpp"

namespace ovik::lisp {

namespace {

std::atomic<std::uint64_t> g_live_cells{0};

struct ThreadAccounting {
  std::uint64_t cell_limit = 5000000;
  std::uint64_t text_produced = 0;
  std::uint64_t text_limit = 2147483648ull;
  std::uint64_t walk = 0;
};
thread_local ThreadAccounting t_accounting;

void cell_freed() noexcept {
  std::uint64_t now = g_live_cells.load(std::memory_order_relaxed);
  while (now > 0 && !g_live_cells.compare_exchange_weak(now, now - 1, std::memory_order_relaxed)) {
  }
}

Value make_text(Tag tag, std::string text) {
  auto* o = new TextObject;
  if (tag == Tag::Sym) o->hash = std::hash<std::string_view>{}(text);
  o->text = std::move(text);
  return Value::adopt(tag, o);
}

}  // namespace

// Releasing: a cell or user function whose last holder goes hands its parts to a work stack
// instead of releasing them recursively.
struct ReleaseWork {
  static void run(Tag tag, HeapObject* object) noexcept {
    std::vector<Value> work;
    take_parts(tag, object, work);
    while (!work.empty()) {
      Value v = std::move(work.back());
      work.pop_back();
      if (!v.on_heap()) continue;
      HeapObject* o = v.u_.heap;
      if (o->refs.load(std::memory_order_acquire) != 1) continue;  // `v` drops one reference
      // The last holder: detach the payload from `v` and take its parts apart here.
      const Tag t = v.tag_;
      v.tag_ = Tag::Nil;
      o->refs.store(0, std::memory_order_relaxed);
      take_parts(t, o, work);
    }
  }

  static void take_parts(Tag tag, HeapObject* object, std::vector<Value>& work) noexcept {
    switch (tag) {
      case Tag::List: {
        auto* c = static_cast<ConsCell*>(object);
        push(std::move(c->car), work);
        push(std::move(c->cdr), work);
        delete c;
        cell_freed();
        break;
      }
      case Tag::Usubr: {
        auto* f = static_cast<UserFunction*>(object);
        push(std::move(f->body), work);
        delete f;
        break;
      }
      case Tag::Str:
      case Tag::Sym:
        delete static_cast<TextObject*>(object);
        break;
      case Tag::Pickset:
        delete static_cast<PicksetRecord*>(object);
        break;
      default:
        break;
    }
  }

  static void push(Value&& v, std::vector<Value>& work) noexcept {
    if (v.tag_ == Tag::List || v.tag_ == Tag::Usubr) {
      try {
        work.push_back(std::move(v));
      } catch (...) {
        // Out of memory while releasing: let the value go the ordinary way.
      }
    }
  }
};

void Value::destroy(Tag tag, HeapObject* object) noexcept { ReleaseWork::run(tag, object); }

Value make_string(std::string_view text) { return make_text(Tag::Str, std::string(text)); }
Value make_string(std::string&& text) { return make_text(Tag::Str, std::move(text)); }

Value make_symbol(std::string_view text) {
  std::string name(text);
  for (char& c : name) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return make_text(Tag::Sym, std::move(name));
}

Value make_symbol_exact(std::string text) { return make_text(Tag::Sym, std::move(text)); }

const Value& symbol_t() {
  static const Value t = make_symbol_exact("T");
  return t;
}

Value make_cons(Value car, Value cdr) {
  auto* c = new ConsCell;
  c->car = std::move(car);
  c->cdr = std::move(cdr);
  g_live_cells.fetch_add(1, std::memory_order_relaxed);
  return Value::adopt(Tag::List, c);
}

Value list_from_values(std::span<const Value> values) { return list_from_values_with_tail(values, Value()); }

Value list_from_values_with_tail(std::span<const Value> values, Value tail) {
  Value out = std::move(tail);
  for (std::size_t i = values.size(); i-- > 0;) out = make_cons(values[i], std::move(out));
  return out;
}

Value list_of_reals(std::span<const double> values) {
  Value out;
  for (std::size_t i = values.size(); i-- > 0;) out = make_cons(Value::real(values[i]), std::move(out));
  return out;
}

Value make_user_function_value(std::vector<Value> parameters, std::vector<Value> locals, Value body, Value name) {
  auto* f = new UserFunction;
  f->parameters = std::move(parameters);
  f->locals = std::move(locals);
  f->body = std::move(body);
  f->name = std::move(name);
  return Value::adopt(Tag::Usubr, f);
}

Value value_car(const Value& v) { return v.is_cons() ? v.cell().car : Value(); }
Value value_cdr(const Value& v) { return v.is_cons() ? v.cell().cdr : Value(); }

void count_walk_step() noexcept { t_accounting.walk = base::saturating_add(t_accounting.walk, 1); }

std::vector<Value> list_to_values(const Value& v) {
  std::vector<Value> out;
  ListIter it(v);
  while (const Value* e = it.next()) out.push_back(*e);
  return out;
}

bool is_proper_list(const Value& v) {
  const Value* cur = &v;
  while (cur->is_cons()) {
    count_walk_step();
    cur = &cur->cell().cdr;
  }
  return cur->is_nil();
}

std::optional<Point3> value_as_point(const Value& v) {
  ListIter it(v);
  double c[3] = {0, 0, 0};
  int n = 0;
  while (const Value* e = it.next()) {
    if (n == 3 || !e->is_number()) return std::nullopt;
    c[n++] = e->number();
  }
  if (n < 2 || !it.rest().is_nil()) return std::nullopt;
  return Point3{c[0], c[1], c[2]};
}

std::uint64_t live_cells() noexcept { return g_live_cells.load(std::memory_order_relaxed); }

LispResult<void> check_list_cells(std::uint64_t n) {
  if (base::saturating_add(live_cells(), n) > t_accounting.cell_limit) {
    return lisp_fail("out of memory: too many list cells", 1);
  }
  return {};
}

LispResult<void> add_text(std::uint64_t n) {
  t_accounting.text_produced = base::saturating_add(t_accounting.text_produced, n);
  if (t_accounting.text_produced > t_accounting.text_limit) {
    return lisp_fail("out of memory: the routine made too much text", 1);
  }
  return {};
}

LispResult<void> check_string_length(std::uint64_t n) {
  if (n > kStringLimit) return lisp_fail(fmt::format("out of memory: string longer than {} bytes", kStringLimit), 1);
  return {};
}

void set_list_cell_limit(std::uint64_t n) noexcept { t_accounting.cell_limit = n; }
std::uint64_t list_cell_limit() noexcept { return t_accounting.cell_limit; }
void set_text_budget(std::uint64_t produced, std::uint64_t limit) noexcept {
  t_accounting.text_produced = produced;
  t_accounting.text_limit = limit;
}
std::uint64_t text_produced() noexcept { return t_accounting.text_produced; }
std::uint64_t take_walk_count() noexcept { return std::exchange(t_accounting.walk, 0); }
void add_walk_count(std::uint64_t n) noexcept { t_accounting.walk = base::saturating_add(t_accounting.walk, n); }

}  // namespace ovik::lisp
