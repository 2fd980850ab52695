#pragma once
// The command-line program as one function of its inputs: run_cli takes the arguments and two
// byte writers (standard output and standard error) and returns the exit code, so the whole
// program runs in-process with in-memory writers. Only main() touches the real process.
//
// Exit codes: 0 success (also after help or version text), 1 a sub-command error or a failed
// write to standard output other than a closed pipe, 2 a command line refused by the parser or
// by the checks after parsing. A closed pipe on standard output is never an error; a failed
// write to standard error is ignored.

#include <nlohmann/json_fwd.hpp>

#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "cli/env.hpp"

namespace ovik::cli {

// A byte sink with write-all and flush. Failures are system errors; a closed pipe is
// std::errc::broken_pipe.
class ByteWriter {
 public:
  virtual ~ByteWriter() = default;
  virtual std::error_code write(std::string_view bytes) = 0;
  virtual std::error_code flush() = 0;
};

// Writes to a file descriptor of the process (unbuffered, retrying short writes).
class FdWriter final : public ByteWriter {
 public:
  explicit FdWriter(int fd) noexcept : fd_(fd) {}
  std::error_code write(std::string_view bytes) override;
  std::error_code flush() override;

 private:
  int fd_;
};

// Collects the bytes in memory; `fail_with` makes every later write and flush fail.
class StringWriter final : public ByteWriter {
 public:
  std::error_code write(std::string_view bytes) override;
  std::error_code flush() override { return fail_with; }
  std::string text;
  std::error_code fail_with;
};

// The output channels lent to the sub-commands.
struct OutputWriter {
  ByteWriter& out;
  ByteWriter& err;
  bool stdout_stopped = false;  // a write or flush on standard output failed: skip the rest
  bool stdout_failed = false;   // that failure was reported: the exit code becomes 1
};

// The text and a line feed on standard output, unless it has stopped.
void print_stdout(OutputWriter& w, std::string_view text);
void flush_stdout(OutputWriter& w);
// The text and a line feed on standard error; the write's result is handed back.
std::error_code print_stderr(OutputWriter& w, std::string_view text);
// The JSON text (two-space indentation, or compact) and a line feed on standard output.
void print_json(OutputWriter& w, const nlohmann::json& value, bool compact);
// Stops standard output; reports the failure once unless it is a closed pipe.
void report_stdout_failure(OutputWriter& w, std::error_code failure);

// The word for error in the interface language: "ошибка" in Russian, "error" otherwise.
std::string_view error_word();

// Runs the program on its arguments (without the program path); reads the environment
// through `env`.
int run_cli(const std::vector<std::string>& args, ByteWriter& out, ByteWriter& err);
int run_cli(const std::vector<std::string>& args, ByteWriter& out, ByteWriter& err, const EnvLookup& env);

}  // namespace ovik::cli
