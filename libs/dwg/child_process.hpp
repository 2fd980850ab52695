#pragma once
// One child process with its standard input and output on pipes and its standard error on the
// null device: the request streamed in, the reply read out, in one poll loop against one
// deadline. The child is killed when the deadline passes and is always reaped.

#include <chrono>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace ovik::dwg {

struct ChildStartFailure {
  std::string system_text;  // the system's description of the failure
};

struct ChildRunResult {
  std::string output;         // what the child wrote, at most the output limit
  bool timed_out = false;     // the deadline passed before the output ended; the child was killed
  bool read_failed = false;   // reading the child's output failed
  bool exited_zero = false;   // the child's exit was observed and its code was 0
};

// Starts `program` with `args` (program path given as argument 0), writes `head` then `payload`
// to its input and closes it, and reads its output until it ends or `output_limit` bytes have
// arrived. A child that is gone makes the writes fail with EPIPE, never with a signal.
std::expected<ChildRunResult, ChildStartFailure> run_child(const std::string& program,
                                                           const std::vector<std::string>& args,
                                                           std::string_view head, std::string_view payload,
                                                           std::uint64_t output_limit,
                                                           std::chrono::steady_clock::time_point deadline);

// The path of the running executable, or the system's description of why it cannot be had.
std::expected<std::string, std::string> own_executable_path();

}  // namespace ovik::dwg
