#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "cli/app.hpp"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return ovik::cli::run_cli(args, ovik::cli::stdout_writer(), ovik::cli::stderr_writer());
}
