#pragma once
// The evaluator: an explicit stack machine. The whole state of an evaluation in progress is a
// Machine (frames, an argument stack, saved bindings and a register), advanced one step at a
// time, so an evaluation can stop after any step and go on later, Lisp recursion never uses the
// native stack (100,000 frames at most), and every step is counted.

#include <cstdint>
#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

#include "lisp/builtin.hpp"
#include "lisp/value.hpp"

namespace ovik::lisp {

// The pending Lisp output of an interpreter (moved into the session's lines by the host).
struct LispOutputState {
  bool printed = false;
  std::uint64_t mark = 0;
  std::string pending;
};

struct LispOpenFile {
  std::string path;
  std::deque<std::string> lines{};  // not yet read
  std::string buffer{};             // written, not yet saved
  bool writable = false;
  bool append = false;
};

// Symbol names compared byte for byte; a symbol value carries its name's hash.
struct SymbolKey {
  std::string_view name;
  std::size_t hash;
};
struct SymbolHash {
  using is_transparent = void;
  std::size_t operator()(const std::string& s) const noexcept { return std::hash<std::string_view>{}(s); }
  std::size_t operator()(const SymbolKey& k) const noexcept { return k.hash; }
};
struct SymbolEq {
  using is_transparent = void;
  bool operator()(const std::string& a, const std::string& b) const noexcept { return a == b; }
  bool operator()(const SymbolKey& a, const std::string& b) const noexcept { return a.name == b; }
  bool operator()(const std::string& a, const SymbolKey& b) const noexcept { return a == b.name; }
};

// The Lisp state of one document: global bindings (only non-nil values are stored), output,
// open files.
class Interpreter {
 public:
  Interpreter();  // every table row, T, PI and PAUSE bound

  Value lookup(const Value& symbol) const;
  Value lookup(std::string_view name) const;
  bool bound(const Value& symbol) const;
  // A non-nil value is stored; nil removes the entry.
  void set(const Value& symbol, Value value);
  void set(std::string_view name, Value value);
  // Stores `value` and hands back what was bound before (nil when nothing).
  Value exchange(const Value& symbol, Value value);

  LispOutputState output;
  std::unordered_map<std::uint32_t, LispOpenFile> files;
  std::uint32_t next_file = 1;
  std::uint32_t next_pickset = 1;

 private:
  std::unordered_map<std::string, Value, SymbolHash, SymbolEq> bindings_;
};

enum class FrameKind : std::uint8_t {
  ArgEval,
  OperatorEval,
  Sequence,
  IfBranch,
  CondClause,
  AndRest,
  OrRest,
  SetqPair,
  WhileTest,
  WhileBody,
  RepeatCount,
  RepeatLoop,
  ForeachList,
  ForeachStep,
  FunctionReturn,
  MapcarStep,
  TopLevelForms,
  Catch,
};

struct EvalFrame {
  FrameKind kind;
  std::uint32_t base = 0;  // argument stack or saved-binding mark
  std::int64_t count = 0;
  Value a{}, b{}, c{};
};

struct SavedBinding {
  Value symbol;
  Value value;  // nil: unbound
};

enum class RegisterKind : std::uint8_t { Eval, Return, Apply };

class Machine {
 public:
  Machine() = default;
  // Evaluates the forms in order; the value of the last one (nil for none).
  static Machine for_forms(std::span<const Value> forms);
  // Applies a function to arguments on an empty stack.
  static Machine for_apply(Value function, std::span<const Value> arguments);

  std::vector<EvalFrame> frames;
  std::vector<Value> args;
  std::vector<SavedBinding> saved;
  RegisterKind reg = RegisterKind::Return;
  Value reg_value;     // Eval, Return
  Value reg_function;  // Apply
  std::uint32_t reg_argc = 0;

  bool empty() const noexcept { return frames.empty(); }
};

inline constexpr std::size_t kFrameLimit = 100000;
inline constexpr std::uint64_t kRunSteps = 400000;

struct EvalOutcome {
  enum class Kind : std::uint8_t { Paused, Finished, Failed };
  Kind kind = Kind::Finished;
  Value value{};
  LispError error{};
};

// Runs steps until the evaluation finishes, fails, or the step counter passes `limit`.
EvalOutcome lisp_eval(Machine& machine, LispContext& context, std::uint64_t limit, std::uint64_t& counter);
// One run with a fresh counter; `steps` receives the run's steps, callbacks and walks included.
EvalOutcome lisp_eval_line(Machine& machine, LispContext& context, std::uint64_t limit, std::uint64_t& steps);
// Pops every frame, restoring the bindings saved by user functions and FOREACH, so the machine
// is empty.
void unwind_all(Machine& machine, Interpreter& interpreter);
// Applies a function from inside a builtin in a nested evaluation (at most 32 deep).
LispResult<Value> lisp_apply(LispContext& context, const Value& function, std::span<const Value> arguments);
// A user function from a definition (parameter list, then body).
LispResult<Value> make_user_function(Value name, const Value& definition);
// The catch-all error object (*VL-CATCH-ALL-APPLY-ERROR* . message).
Value catch_all_error_object(std::string_view message);

}  // namespace ovik::lisp
