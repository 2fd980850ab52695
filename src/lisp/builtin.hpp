#pragma once
// The rows of the builtin table and what session builtins receive and return.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "lisp/value.hpp"

namespace ovik::lisp {

class Interpreter;

// What the evaluator needs of the program it runs in: the output lines of the session.
class LispHost {
 public:
  virtual ~LispHost() = default;
  virtual void print_line(std::string line) = 0;
  virtual std::uint64_t output_line_count() const = 0;
};

// The step accounting of callbacks (VL-SORT and the like), kept by the session.
struct CallbackAccounting {
  std::uint64_t budget = 500000000;
  std::uint64_t used = 0;       // grows by every step taken inside a callback; never reset
  std::uint64_t to_charge = 0;  // steps of finished callbacks the running evaluation has not counted
  std::optional<std::uint64_t> current_limit;
};

struct LispContext {
  Interpreter& interpreter;
  LispHost* host = nullptr;  // none: output stays pending
  CallbackAccounting& accounting;
  unsigned callback_depth = 0;
};

// What a session builtin hands back: a value, an error, or work for the evaluator.
struct ApplyInstead {
  Value function;
  std::vector<Value> arguments;
};
struct EvalInstead {
  Value form;
};
struct EvalForms {
  std::vector<Value> forms;
};
struct MapOver {
  Value function;
  std::vector<Value> lists;
};
struct CatchApply {
  Value function;
  std::vector<Value> arguments;
};
using BuiltinOutcome = std::variant<Value, LispError, ApplyInstead, EvalInstead, EvalForms, MapOver, CatchApply>;

struct Builtin;
using PlainFn = LispResult<Value> (*)(std::span<const Value> args);
using SessionFn = BuiltinOutcome (*)(LispContext& context, const Builtin& self, std::span<const Value> args);

struct Builtin {
  enum class Kind : std::uint8_t { Plain, Session, Special };
  std::string_view name;
  Kind kind = Kind::Plain;
  std::uint8_t form = 0;  // special forms: which one
  PlainFn plain = nullptr;
  SessionFn session = nullptr;
};

// The fourteen special forms, then the 179 builtins, in table order.
std::span<const Builtin> special_form_table();
std::span<const Builtin> builtin_table();

}  // namespace ovik::lisp
