#include "base/phase_times.hpp"

#include <cstdio>
#include <cstdlib>

#include <fmt/core.h>

namespace ovik::base {

PhaseTimes::PhaseTimes(std::string_view what) : on_(std::getenv("PERF") != nullptr) {
  if (!on_) return;
  start_ = last_ = Clock::now();
  line_ = fmt::format("[perf] {}", what);
}

void PhaseTimes::lap(std::string_view name) {
  if (!on_) return;
  const auto now = Clock::now();
  line_ += fmt::format(" {}={:.1f}ms", name, std::chrono::duration<double, std::milli>(now - last_).count());
  last_ = now;
}

PhaseTimes::~PhaseTimes() {
  if (!on_) return;
  line_ += fmt::format(" total={:.1f}ms\n", std::chrono::duration<double, std::milli>(Clock::now() - start_).count());
  std::fputs(line_.c_str(), stderr);
}

}  // namespace ovik::base
