#pragma once
// Wall-clock times of the phases of one long operation, each with the peak resident memory of
// the process at its end, printed as one "[perf]" line on standard error when the PERF
// environment variable is set; costs nothing otherwise.

#include <chrono>
#include <string>
#include <string_view>

namespace ovik::base {

class PhaseTimes {
 public:
  explicit PhaseTimes(std::string_view what);
  PhaseTimes(const PhaseTimes&) = delete;
  PhaseTimes& operator=(const PhaseTimes&) = delete;
  // Prints the line when on.
  ~PhaseTimes();

  bool on() const noexcept { return on_; }
  // Ends the phase running since the last lap (or the start) under this name.
  void lap(std::string_view name);

 private:
  using Clock = std::chrono::steady_clock;
  bool on_ = false;
  Clock::time_point start_{};
  Clock::time_point last_{};
  std::string line_;
};

}  // namespace ovik::base
