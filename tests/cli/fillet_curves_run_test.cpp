// FILLET of a line and an ellipse through the program, checked on the saved DXF by ezdxf when it
// is installed: the ellipse stays whole, the line stops under the arc's centre, and the arc
// touches both.

#include <gtest/gtest.h>

#include <string>

#include "cli_test_util.hpp"
#include "test_files.hpp"

namespace fillet_curves_run_tests {

TEST(FilletCurvesRun, LineAndEllipseReadBackByEzdxf) {
  const std::string py = ovik_test::python_with_ezdxf();
  if (py.empty()) GTEST_SKIP() << "ezdxf is not installed";
  cli_test::TempFolder dir;
  const std::string path = (dir.path() / "f.dxf").string();
  const auto r = cli_test::run({"run", "--cmd", R"(ellipse {"center":[0,0],"major":[4,0],"ratio":0.5})", "--cmd",
                                R"(line {"points":[[-10,-3],[10,-3]]})", "--cmd",
                                R"(fillet {"h1":"101","p1":[8,-3],"h2":"100","p2":[3,-1.3],"radius":1})", "--save",
                                path});
  ASSERT_EQ(r.code, 0) << r.err;
  // Radius, the centre's distance from the line and from the ellipse (sampled finely), the
  // ellipse's parameters, and the line's ends measured from the centre.
  const auto checked = ovik_test::run_shell(
      py + " -c \"import ezdxf, math\nm = ezdxf.readfile('" + path +
      "').modelspace()\nel = m.query('ELLIPSE')[0]\nln = m.query('LINE')[0]\narc = m.query('ARC')[0]\nc = "
      "arc.dxf.center\nde = min(math.hypot(p.x - c.x, p.y - c.y) for p in el.vertices([2 * math.pi * i / 200000 for i "
      "in range(200000)]))\nprint(round(arc.dxf.radius, 9), round(abs(c.y + 3), 9), round(de, 6), "
      "round(el.dxf.start_param, 9) + 0.0, round(el.dxf.end_param, 9), round(ln.dxf.start.x - c.x, 9) + 0.0, "
      "ln.dxf.end.x, len(m))\"");
  ASSERT_EQ(checked.status, 0) << checked.output;
  EXPECT_EQ(checked.output, "1.0 1.0 1.0 0.0 6.283185307 0.0 10.0 3\n");
}

}  // namespace fillet_curves_run_tests
