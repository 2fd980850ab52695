#pragma once
// Evaluating Lisp text on a fresh interpreter without a session: the value printed as PRIN1
// prints it, or "error: " and the message.

#include <string>
#include <string_view>

#include "lisp/eval.hpp"
#include "lisp/print.hpp"
#include "lisp/read.hpp"

namespace lisp_test {

struct Evaluator {
  ovik::lisp::Interpreter interp;
  ovik::lisp::CallbackAccounting accounting;

  std::string operator()(std::string_view text) {
    using namespace ovik::lisp;
    LispResult<std::vector<Value>> forms = read_all_lisp(text);
    if (!forms) return "error: " + forms.error().message;
    Machine m = Machine::for_forms(*forms);
    LispContext ctx{interp, nullptr, accounting, 0};
    std::uint64_t steps = 0;
    for (;;) {
      EvalOutcome out = lisp_eval_line(m, ctx, kRunSteps, steps);
      if (out.kind == EvalOutcome::Kind::Paused) continue;
      if (out.kind == EvalOutcome::Kind::Failed) return "error: " + out.error.message;
      return print_lisp_value_capped(out.value, true);
    }
  }
  std::string take_output() { return std::exchange(interp.output.pending, {}); }
};

// One evaluation on a fresh interpreter.
inline std::string eval(std::string_view text) {
  Evaluator e;
  return e(text);
}

}  // namespace lisp_test
