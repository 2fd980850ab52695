// FILLET and CHAMFER through the program, checked on the saved DXF by ezdxf when it is installed.

#include <gtest/gtest.h>

#include <string>

#include "cli_test_util.hpp"
#include "test_files.hpp"

namespace fillet_run_tests {

// The modelspace lines and arcs of a saved drawing as ezdxf reads them, in file order.
std::string ezdxf_listing(const std::string& py, const std::string& path) {
  const auto checked = ovik_test::run_shell(
      py + " -c \"import ezdxf\nfor e in ezdxf.readfile('" + path +
      "').modelspace():\n  t = e.dxftype()\n  if t == 'LINE': print(t, *(round(v, 9) + 0.0 for v in (*e.dxf.start, "
      "*e.dxf.end)))\n  elif t == 'ARC': print(t, *(round(v, 9) + 0.0 for v in (*e.dxf.center, e.dxf.radius, "
      "e.dxf.start_angle, e.dxf.end_angle)))\n  else: print(t)\"");
  EXPECT_EQ(checked.status, 0) << checked.output;
  return checked.output;
}

// Each kept line is rewritten from its kept end to the corner's new end.
TEST(FilletRun, TypedFilletAndChamferOfTwoLines) {
  const std::string py = ovik_test::python_with_ezdxf();
  if (py.empty()) GTEST_SKIP() << "ezdxf is not installed";
  struct Case {
    const char* script;
    const char* listing;
  };
  const Case cases[] = {
      {"line 0,0 10,0  line 0,0 0,10  fillet r 2 5,0 0,5\n",
       "LINE 10.0 0.0 0.0 2.0 0.0 0.0\nLINE 0.0 10.0 0.0 0.0 2.0 0.0\nARC 2.0 2.0 0.0 2.0 180.0 270.0\n"},
      {"line 0,0 10,0  line 0,0 0,10  chamfer d 1 2 5,0 0,5\n",
       "LINE 10.0 0.0 0.0 1.0 0.0 0.0\nLINE 0.0 10.0 0.0 0.0 2.0 0.0\nLINE 1.0 0.0 0.0 0.0 2.0 0.0\n"},
  };
  cli_test::TempFolder dir;
  for (const Case& c : cases) {
    const std::string path = (dir.path() / "f.dxf").string();
    const auto r = cli_test::run({"run", "--script", c.script, "--save", path});
    ASSERT_EQ(r.code, 0) << c.script << r.err;
    EXPECT_EQ(ezdxf_listing(py, path), c.listing) << c.script;
  }
}

}  // namespace fillet_run_tests
