// Lisp typed at the command line: (fib 25), the doubly recursive Fibonacci function, about
// 250,000 user-function calls and some seven million evaluator steps, from the typed text to
// the echoed value. The goal is under 0.2 s per evaluation.

#include <benchmark/benchmark.h>

#include <string>

#include "engine/command/cmdline.hpp"
#include "engine/session/output.hpp"
#include "engine/session/session.hpp"

namespace {

namespace eng = ovik::engine;

void BM_LispFib25(benchmark::State& state) {
  eng::Session s = eng::new_session();
  eng::start_new_drawing(s, true);
  if (!eng::run_script(s, "(defun fib (n) (if (< n 2) n (+ (fib (- n 1)) (fib (- n 2)))))")) {
    state.SkipWithError("defun failed");
    return;
  }
  for (auto _ : state) {
    s.output->lines.clear();
    if (!eng::run_script(s, "(fib 25)") || s.output->lines != std::vector<std::string>{"75025"}) {
      state.SkipWithError("(fib 25) did not echo 75025");
      return;
    }
  }
}
BENCHMARK(BM_LispFib25)->Unit(benchmark::kMillisecond);

}  // namespace
