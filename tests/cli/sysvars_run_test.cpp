// System variables through the program: defaults of a new metric drawing, SETVAR typed in a
// script (a refused value asks again) and the values reaching the saved DXF, read back by the
// program and, when it is installed, by ezdxf.

#include <gtest/gtest.h>

#include <string>

#include "cli_test_util.hpp"
#include "doc/header.hpp"
#include "io/open.hpp"
#include "test_files.hpp"

namespace sysvars_run_tests {

using cli_test::run;

// A python3 that can import ezdxf, or "".
TEST(SysvarsRun, CatalogueDefaultFollowsTheDrawingsUnits) {
  const auto metric = run({"run", "--metric", "--cmd", R"(getvar {"name":"cmlscale"})"});
  EXPECT_EQ(metric.code, 0) << metric.err;
  EXPECT_EQ(metric.out, "{\"name\":\"CMLSCALE\",\"value\":20.0}\n");
  const auto imperial = run({"run", "--cmd", R"(getvar {"name":"cmlscale"})"});
  EXPECT_EQ(imperial.out, "{\"name\":\"CMLSCALE\",\"value\":1.0}\n");

  const auto refused = run({"run", "--cmd", R"(setvar {"name":"polysides","value":2})"});
  EXPECT_EQ(refused.code, 1);
  EXPECT_EQ(refused.err, "error: invalid parameters for `setvar`: invalid value for POLYSIDES (3 to 1024)\n");
}

TEST(SysvarsRun, TypedSetvarReachesTheSavedDrawing) {
  cli_test::TempFolder dir;
  const std::string path = (dir.path() / "a.dxf").string();
  const auto r = run({"run", "--script", "setvar\nplinewid\n-1\n0.5\nchamfera 2\n", "--save", path});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE((r.out + r.err).find("invalid value for PLINEWID (a number of at least 0)"), std::string::npos)
      << r.out << r.err;

  const std::string bytes = ovik_test::read_file_bytes(path);
  auto read = ovik::io::open_drawing(bytes, path);
  ASSERT_TRUE(read) << read.error().text();
  EXPECT_EQ(ovik::doc::header_real(read->drawing.header, "PLINEWID", -1.0), 0.5);
  EXPECT_EQ(ovik::doc::header_real(read->drawing.header, "CHAMFERA", -1.0), 2.0);

  const std::string py = ovik_test::python_with_ezdxf();
  if (py.empty()) GTEST_SKIP() << "ezdxf is not installed";
  const auto checked = ovik_test::run_shell(py + " -c \"import ezdxf; h = ezdxf.readfile('" + path +
                                            "').header; print(h['\\$PLINEWID'], h['\\$CHAMFERA'])\"");
  EXPECT_EQ(checked.status, 0);
  EXPECT_EQ(checked.output, "0.5 2.0\n");
}

TEST(SysvarsRun, AngleBaseIsSavedInDegrees) {
  cli_test::TempFolder dir;
  const std::string path = (dir.path() / "b.dxf").string();
  const auto r = run({"run", "--cmd", R"(setvar {"name":"angbase","value":450})", "--cmd", R"(getvar {"name":"angbase"})",
                      "--save", path});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("{\"name\":\"ANGBASE\",\"value\":90.0}"), std::string::npos) << r.out;
  const auto reopened = run({"run", path, "--cmd", R"(getvar {"name":"angbase"})"});
  EXPECT_EQ(reopened.out, "{\"name\":\"ANGBASE\",\"value\":90.0}\n") << reopened.err;
}

}  // namespace sysvars_run_tests
