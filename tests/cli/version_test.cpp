#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "cli/app.hpp"

namespace {

struct Captured {
  std::string out, err;
  int code = -1;
};

Captured run(std::vector<std::string> args) {
  Captured c;
  c.code = ovik::cli::run_cli(
      args, [&](std::string_view s) { c.out += s; return true; },
      [&](std::string_view s) { c.err += s; return true; });
  return c;
}

}  // namespace

TEST(CliVersion, PrintsNameVersionAndBuildLabel) {
  for (const char* flag : {"--version", "-V"}) {
    auto c = run({flag});
    EXPECT_EQ(c.code, 0);
    EXPECT_EQ(c.out, "ovik-cli 0.21.0 (dev)\n");
    EXPECT_EQ(c.err, "");
  }
}

TEST(CliVersion, NoArgumentsPrintsHelpOnStderrAndExits2) {
  auto c = run({});
  EXPECT_EQ(c.code, 2);
  EXPECT_EQ(c.out, "");
  EXPECT_NE(c.err.find("Usage"), std::string::npos);
}

TEST(CliVersion, TheBuiltExecutableAgrees) {
  const std::string exe = OVIK_CLI_EXE;
  FILE* p = popen((exe + " --version").c_str(), "r");
  ASSERT_NE(p, nullptr);
  char buf[128] = {};
  std::string out;
  while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
  EXPECT_EQ(pclose(p), 0);
  EXPECT_EQ(out, "ovik-cli 0.21.0 (dev)\n");
}
