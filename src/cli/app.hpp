#pragma once
// The command-line program, callable in-process with any pair of output writers.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ovik::cli {

// A text sink; returns false when the write failed.
using Writer = std::function<bool(std::string_view)>;

Writer stdout_writer();
Writer stderr_writer();

// Runs the program on its arguments (without the program name) and returns the exit code:
// 0 success, 1 failure, 2 refused command line.
int run_cli(const std::vector<std::string>& args, const Writer& out, const Writer& err);

}  // namespace ovik::cli
