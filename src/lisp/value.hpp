#pragma once
// The one value type of the Lisp interpreter, the list cells it is built from, and the
// per-thread resource accounting the builtins and the evaluator consult.
//
// A value is a tag and one machine word. Texts, symbols, list cells, user functions and
// selection-set records live on the heap with an intrusive atomic reference count, so a copy is
// constant time and a cell never changes after it is made. Releasing a list is iterative: the
// native stack stays flat however long or deeply nested the list is.

#include <atomic>
#include <cstdint>
#include <expected>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ovik::lisp {

enum class Tag : std::uint8_t { Nil, Int, Real, Str, Sym, List, Ename, Pickset, File, Subr, Usubr };

struct HeapObject {
  std::atomic<std::uint32_t> refs{1};
};

struct Builtin;
struct TextObject;
struct ConsCell;
struct UserFunction;
struct PicksetRecord;

class Value {
 public:
  Value() noexcept : tag_(Tag::Nil) { u_.heap = nullptr; }
  [[gnu::always_inline]] ~Value() { release(); }
  [[gnu::always_inline]] Value(const Value& o) noexcept : tag_(o.tag_), u_(o.u_) { retain(); }
  Value(Value&& o) noexcept : tag_(o.tag_), u_(o.u_) { o.tag_ = Tag::Nil; }
  Value& operator=(const Value& o) noexcept {
    if (this != &o) {
      Value copy(o);
      swap(copy);
    }
    return *this;
  }
  Value& operator=(Value&& o) noexcept {
    if (this != &o) {
      Value moved(std::move(o));
      swap(moved);
    }
    return *this;
  }
  void swap(Value& o) noexcept {
    std::swap(tag_, o.tag_);
    std::swap(u_, o.u_);
  }

  static Value integer(std::int32_t i) noexcept {
    Value v;
    v.tag_ = Tag::Int;
    v.u_.i = i;
    return v;
  }
  static Value real(double r) noexcept {
    Value v;
    v.tag_ = Tag::Real;
    v.u_.r = r;
    return v;
  }
  static Value ename(std::uint64_t handle) noexcept {
    Value v;
    v.tag_ = Tag::Ename;
    v.u_.handle = handle;
    return v;
  }
  static Value file(std::uint32_t number) noexcept {
    Value v;
    v.tag_ = Tag::File;
    v.u_.handle = number;
    return v;
  }
  static Value subr(const Builtin* row) noexcept {
    Value v;
    v.tag_ = Tag::Subr;
    v.u_.builtin = row;
    return v;
  }
  // Takes over one reference of a freshly made heap object.
  static Value adopt(Tag tag, HeapObject* object) noexcept {
    Value v;
    v.tag_ = tag;
    v.u_.heap = object;
    return v;
  }

  Tag tag() const noexcept { return tag_; }
  bool is_nil() const noexcept { return tag_ == Tag::Nil; }
  bool is_cons() const noexcept { return tag_ == Tag::List; }
  bool is_number() const noexcept { return tag_ == Tag::Int || tag_ == Tag::Real; }
  explicit operator bool() const noexcept { return tag_ != Tag::Nil; }

  std::int32_t as_int() const noexcept { return u_.i; }
  double as_real() const noexcept { return u_.r; }
  // INT or REAL as a float (callers check is_number first).
  double number() const noexcept { return tag_ == Tag::Int ? static_cast<double>(u_.i) : u_.r; }
  std::uint64_t handle() const noexcept { return u_.handle; }
  std::uint32_t file_number() const noexcept { return static_cast<std::uint32_t>(u_.handle); }
  const Builtin* builtin() const noexcept { return u_.builtin; }
  // The text of a STR or the name of a SYM.
  const std::string& text() const noexcept;
  std::size_t symbol_hash() const noexcept;
  const ConsCell& cell() const noexcept;
  const UserFunction& function() const noexcept;
  PicksetRecord& pickset() const noexcept;
  const void* identity() const noexcept { return tag_ == Tag::Subr ? static_cast<const void*>(u_.builtin) : u_.heap; }
  // Whether no other value holds this heap payload.
  bool unshared() const noexcept;

 private:
  // The heap tags are the ones in kHeapTags.
  bool on_heap() const noexcept { return (kHeapTags >> static_cast<unsigned>(tag_)) & 1u; }
  static constexpr unsigned kHeapTags = (1u << static_cast<unsigned>(Tag::Str)) | (1u << static_cast<unsigned>(Tag::Sym)) |
                                        (1u << static_cast<unsigned>(Tag::List)) | (1u << static_cast<unsigned>(Tag::Usubr)) |
                                        (1u << static_cast<unsigned>(Tag::Pickset));
  [[gnu::always_inline]] void retain() const noexcept {
    if (on_heap()) u_.heap->refs.fetch_add(1, std::memory_order_relaxed);
  }
  [[gnu::always_inline]] void release() noexcept {
    if (on_heap() && u_.heap->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) destroy(tag_, u_.heap);
  }
  [[gnu::noinline, gnu::cold]] static void destroy(Tag tag, HeapObject* object) noexcept;
  friend struct ReleaseWork;

  Tag tag_;
  union {
    std::int32_t i;
    double r;
    std::uint64_t handle;
    const Builtin* builtin;
    HeapObject* heap;
  } u_;
};

struct TextObject : HeapObject {
  std::string text;
  std::size_t hash = 0;  // symbols: the hash of the name, computed once
};

struct ConsCell : HeapObject {
  Value car;
  Value cdr;
};

struct UserFunction : HeapObject {
  std::vector<Value> parameters;  // SYM values
  std::vector<Value> locals;      // SYM values
  Value body;
  Value name;  // SYM, or nil for LAMBDA and FUNCTION
};

struct PicksetRecord : HeapObject {
  std::uint32_t number = 0;
  mutable std::mutex lock;
  std::vector<std::uint64_t> handles;
};

inline const std::string& Value::text() const noexcept { return static_cast<const TextObject*>(u_.heap)->text; }
inline std::size_t Value::symbol_hash() const noexcept { return static_cast<const TextObject*>(u_.heap)->hash; }
inline const ConsCell& Value::cell() const noexcept { return *static_cast<const ConsCell*>(u_.heap); }
inline const UserFunction& Value::function() const noexcept { return *static_cast<const UserFunction*>(u_.heap); }
inline PicksetRecord& Value::pickset() const noexcept { return *static_cast<PicksetRecord*>(u_.heap); }
inline bool Value::unshared() const noexcept {
  return on_heap() && u_.heap->refs.load(std::memory_order_acquire) == 1;
}

// ---------------------------------------------------------------------------------------------
// Errors

// kind 0 is caught by VL-CATCH-ALL-APPLY; kind 1 ends the evaluation whatever catches it.
struct LispError {
  std::string message;
  std::uint8_t kind = 0;
};

template <class T>
using LispResult = std::expected<T, LispError>;

inline std::unexpected<LispError> lisp_fail(std::string message, std::uint8_t kind = 0) {
  return std::unexpected(LispError{std::move(message), kind});
}

inline constexpr std::string_view kTooFew = "too few arguments";
inline constexpr std::string_view kTooMany = "too many arguments";
inline constexpr std::uint64_t kStringLimit = 8388608;

// ---------------------------------------------------------------------------------------------
// Construction

Value make_string(std::string_view text);
Value make_string(std::string&& text);
inline Value make_string(const char* text) { return make_string(std::string_view(text)); }
// The text with its ASCII letters upper-cased; every other character is kept.
Value make_symbol(std::string_view text);
// A symbol whose name is already upper case.
Value make_symbol_exact(std::string text);
const Value& symbol_t();
inline Value bool_value(bool flag) { return flag ? symbol_t() : Value(); }
Value make_cons(Value car, Value cdr);
Value list_from_values(std::span<const Value> values);
Value list_from_values_with_tail(std::span<const Value> values, Value tail);
Value list_of_reals(std::span<const double> values);
Value make_user_function_value(std::vector<Value> parameters, std::vector<Value> locals, Value body, Value name);

// ---------------------------------------------------------------------------------------------
// Access and walking

Value value_car(const Value& v);
Value value_cdr(const Value& v);

void count_walk_step() noexcept;

// The element walk: the cars of successive cells; a dotted tail is never yielded.
class ListIter {
 public:
  explicit ListIter(const Value& v) : current_(&v) {}
  // The next element, or none at the first value that is not a cell.
  const Value* next() noexcept {
    if (!current_->is_cons()) return nullptr;
    count_walk_step();
    const ConsCell& c = current_->cell();
    current_ = &c.cdr;
    return &c.car;
  }
  const Value& rest() const noexcept { return *current_; }

 private:
  const Value* current_;
};

std::vector<Value> list_to_values(const Value& v);
bool is_proper_list(const Value& v);
struct Point3 {
  double x = 0, y = 0, z = 0;
};
std::optional<Point3> value_as_point(const Value& v);

// ---------------------------------------------------------------------------------------------
// Accounting

std::uint64_t live_cells() noexcept;
LispResult<void> check_list_cells(std::uint64_t n);
LispResult<void> add_text(std::uint64_t n);
LispResult<void> check_string_length(std::uint64_t n);
void set_list_cell_limit(std::uint64_t n) noexcept;
std::uint64_t list_cell_limit() noexcept;
void set_text_budget(std::uint64_t produced, std::uint64_t limit) noexcept;
std::uint64_t text_produced() noexcept;
// The cells visited by walks since the last take; resets the count.
std::uint64_t take_walk_count() noexcept;
void add_walk_count(std::uint64_t n) noexcept;

}  // namespace ovik::lisp
