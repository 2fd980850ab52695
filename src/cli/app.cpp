#include "cli/app.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "cli/version.hpp"

namespace ovik::cli {
namespace {

bool write_stream(std::FILE* f, std::string_view s) {
  return std::fwrite(s.data(), 1, s.size(), f) == s.size() && std::fflush(f) == 0;
}

std::string version_line() { return std::string(kProgramName) + " " + kVersion + " (" + kBuildLabel + ")\n"; }

std::string help_text() {
  return std::string(kProgramName) + ": headless Ovik\n\n"
         "Usage: ovik-cli [OPTIONS]\n\n"
         "Options:\n"
         "  -h, --help     Print help\n"
         "  -V, --version  Print version\n";
}

}  // namespace

Writer stdout_writer() {
  return [](std::string_view s) { return write_stream(stdout, s); };
}

Writer stderr_writer() {
  return [](std::string_view s) { return write_stream(stderr, s); };
}

int run_cli(const std::vector<std::string>& args, const Writer& out, const Writer& err) {
  if (args.empty()) {
    err(help_text());
    return 2;
  }
  const std::string& first = args.front();
  if (first == "-V" || first == "--version") return out(version_line()) ? 0 : 1;
  if (first == "-h" || first == "--help") return out(help_text()) ? 0 : 1;
  err("error: unexpected argument '" + first + "' found\n\nUsage: ovik-cli [OPTIONS]\n\nFor more information, try '--help'.\n");
  return 2;
}

}  // namespace ovik::cli
