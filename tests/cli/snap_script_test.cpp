// Snap words in a script run by the program, checked on the saved DXF with ezdxf
// (python3-ezdxf) as an independent reader. Skipped when no python3 with ezdxf is installed.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli_test_util.hpp"
#include "test_files.hpp"

namespace snap_script_tests {

namespace fs = std::filesystem;
using cli_test::run;

std::string snap_script_read_pipe(const std::string& cmd) {
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return {};
  std::string out;
  char buf[4096];
  std::size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}

TEST(SnapScript, SavedLinesStartAndEndAtSnappedPoints) {
  const std::string py = ovik_test::python_with_ezdxf();
  if (py.empty()) GTEST_SKIP() << "python3 with ezdxf is not installed";
  cli_test::TempFolder dir;
  const fs::path out = dir.path() / "snaps.dxf";
  // Each command ends with an empty line (Enter) where it waits for more.
  const std::string script =
      "line 0,0 10,0\n\n"
      "line end 9.9,0.05 20,20\n\n"
      "line mid 5.05,0.05 5,-20\n\n"
      "circle 3,4 5\n"
      "line cen 8.05,4 30,30\n\n"
      "line 0,50 10,60\n\nline 0,60 10,50\n\n"
      "line int 5.03,55.02 40,55\n\n"
      "line 5,5 per 5.02,0.05\n\n"
      "circle 100,0 5\n"
      "line 110,0 tan 102.5,4.3\n\n"
      "line qua 3.05,8.95 -20,-20\n\n"
      "line from 0,0 @3,4 7,7\n\n"
      // A foot and a tangent point picked by the object, not by the point itself.
      "line 0,-40 10,-40\n\n"
      "line 5,-35 per 4.9,-39.99\n\n"
      "circle 30,-40 5\n"
      "line 40,-40 tan 33.5,-35.9\n\n";
  const auto r = run({"run", "--script", script, "--save", out.string()});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.err.find("found for specified point"), std::string::npos) << r.err;

  const fs::path check = dir.path() / "lines.py";
  std::ofstream(check) << R"(import sys, ezdxf
doc = ezdxf.readfile(sys.argv[1])
for e in doc.modelspace().query('LINE'):
    s, t = e.dxf.start, e.dxf.end
    print('%.9f %.9f %.9f %.9f' % (s.x, s.y, t.x, t.y))
)";
  const std::string listed = snap_script_read_pipe(py + " '" + check.string() + "' '" + out.string() + "'");
  std::istringstream in(listed);
  std::vector<std::array<double, 4>> lines;
  std::array<double, 4> l;
  while (in >> l[0] >> l[1] >> l[2] >> l[3]) lines.push_back(l);
  const double h = 5 * std::sqrt(3.0) / 2;
  const std::vector<std::array<double, 4>> want{
      {0, 0, 10, 0},   {10, 0, 20, 20},        {5, 0, 5, -20},   {3, 4, 30, 30}, {0, 50, 10, 60},
      {0, 60, 10, 50}, {5, 55, 40, 55},        {5, 5, 5, 0},     {110, 0, 102.5, h},
      {3, 9, -20, -20}, {3, 4, 7, 7},         {0, -40, 10, -40}, {5, -35, 5, -40}, {40, -40, 32.5, h - 40}};
  ASSERT_EQ(lines.size(), want.size()) << listed;
  for (std::size_t i = 0; i < want.size(); ++i)
    for (std::size_t k = 0; k < 4; ++k) EXPECT_NEAR(lines[i][k], want[i][k], 1e-9) << "line " << i << ": " << listed;
}

}  // namespace snap_script_tests
