#include "base/phase_times.hpp"

#include <cstdio>
#include <cstdlib>

#include <fmt/core.h>

namespace ovik::base {
namespace {

// The peak resident memory of the process so far in MB (VmHWM), or -1 where the system does not
// tell it.
long peak_resident_mb() {
  std::FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return -1;
  char line[256];
  long kb = -1;
  while (std::fgets(line, sizeof line, f))
    if (std::sscanf(line, "VmHWM: %ld kB", &kb) == 1) break;
  std::fclose(f);
  return kb < 0 ? -1 : kb / 1024;
}

}  // namespace

PhaseTimes::PhaseTimes(std::string_view what) : on_(std::getenv("PERF") != nullptr) {
  if (!on_) return;
  start_ = last_ = Clock::now();
  line_ = fmt::format("[perf] {}", what);
}

void PhaseTimes::lap(std::string_view name) {
  if (!on_) return;
  const auto now = Clock::now();
  line_ += fmt::format(" {}={:.1f}ms/{}MB", name, std::chrono::duration<double, std::milli>(now - last_).count(),
                       peak_resident_mb());
  last_ = now;
}

PhaseTimes::~PhaseTimes() {
  if (!on_) return;
  line_ += fmt::format(" total={:.1f}ms\n", std::chrono::duration<double, std::milli>(Clock::now() - start_).count());
  std::fputs(line_.c_str(), stderr);
}

}  // namespace ovik::base
