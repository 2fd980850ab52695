#include <gtest/gtest.h>

#include "cli_test_util.hpp"

using cli_test::run;

TEST(CliVersion, PrintsNameVersionAndBuildLabel) {
  for (const char* flag : {"--version", "-V"}) {
    const auto r = run({flag});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, "ovik-cli 0.21.0 (dev)\n");
    EXPECT_EQ(r.err, "");
  }
}

TEST(CliVersion, TheBuiltExecutableAgrees) {
  const auto r = cli_test::run_exe({"--version"}, {{"OVIK_LOCALE", "en"}});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out, "ovik-cli 0.21.0 (dev)\n");
  EXPECT_EQ(r.err, "");
}
