// TRIM, EXTEND and EXTRIM typed at the command line through the program, checked on the saved DXF
// by ezdxf when it is installed.

#include <gtest/gtest.h>

#include <string>

#include "cli_test_util.hpp"
#include "test_files.hpp"

namespace trim_script_dxf_tests {

// The modelspace lines, arcs and circles of a saved drawing as ezdxf reads them, in file order.
std::string ezdxf_listing(const std::string& py, const std::string& path) {
  const auto checked = ovik_test::run_shell(
      py + " -c \"import ezdxf\nfor e in ezdxf.readfile('" + path +
      "').modelspace():\n  t = e.dxftype()\n  if t == 'LINE': print(t, e.dxf.handle, *(round(v, 9) + 0.0 for v in "
      "(*e.dxf.start, *e.dxf.end)))\n  elif t == 'ARC': print(t, e.dxf.handle, *(round(v, 9) + 0.0 for v in "
      "(*e.dxf.center, e.dxf.radius, e.dxf.start_angle, e.dxf.end_angle)))\n  elif t == 'CIRCLE': print(t, "
      "e.dxf.handle, *(round(v, 9) + 0.0 for v in (*e.dxf.center, e.dxf.radius)))\n  else: print(t)\"");
  EXPECT_EQ(checked.status, 0) << checked.output;
  return checked.output;
}

TEST(TrimScriptDxf, TypedTrimExtendAndExtrim) {
  const std::string py = ovik_test::python_with_ezdxf();
  if (py.empty()) GTEST_SKIP() << "ezdxf is not installed";
  struct Case {
    const char* script;
    const char* listing;
  };
  const char* bars = "line 0,0 10,0  line 3,-5 3,5  line 7,-5 7,5  ";
  const Case cases[] = {
      // Two Quick-mode picks keep the middle under the first line's handle.
      {"trim 1,0 9,0\n\n",
       "LINE 100 3.0 0.0 0.0 7.0 0.0 0.0\nLINE 101 3.0 -5.0 0.0 3.0 5.0 0.0\nLINE 102 7.0 -5.0 0.0 7.0 5.0 0.0\n"},
      // A fence through the middle: the line's second part is a new object.
      {"trim f 5,-1 5,1\n\n\n",
       "LINE 100 0.0 0.0 0.0 3.0 0.0 0.0\nLINE 101 3.0 -5.0 0.0 3.0 5.0 0.0\nLINE 102 7.0 -5.0 0.0 7.0 5.0 0.0\n"
       "LINE 103 7.0 0.0 0.0 10.0 0.0 0.0\n"},
      // A failed pick changes nothing.
      {"trim 3,0\n\n",
       "LINE 100 0.0 0.0 0.0 10.0 0.0 0.0\nLINE 101 3.0 -5.0 0.0 3.0 5.0 0.0\nLINE 102 7.0 -5.0 0.0 7.0 5.0 0.0\n"},
  };
  cli_test::TempFolder dir;
  for (const Case& c : cases) {
    const std::string path = (dir.path() / "t.dxf").string();
    const std::string script = std::string(bars) + c.script;
    const auto r = cli_test::run({"run", "--script", script, "--save", path});
    ASSERT_EQ(r.code, 0) << script << r.err;
    EXPECT_EQ(ezdxf_listing(py, path), c.listing) << script;
  }
  const Case others[] = {
      {"line 0,0 4,0  line 10,-5 10,5  extend 3.5,0\n\n",
       "LINE 100 0.0 0.0 0.0 10.0 0.0 0.0\nLINE 101 10.0 -5.0 0.0 10.0 5.0 0.0\n"},
      // The circle's inside cut out of the line: (-10,0)-(-5,0) kept, (5,0)-(10,0) new.
      {"circle 0,0 5 line -10,0 10,0  extrim 0,5 1,1\n",
       "CIRCLE 100 0.0 0.0 0.0 5.0\nLINE 101 -10.0 0.0 0.0 -5.0 0.0 0.0\nLINE 102 5.0 0.0 0.0 10.0 0.0 0.0\n"},
  };
  for (const Case& c : others) {
    const std::string path = (dir.path() / "e.dxf").string();
    const auto r = cli_test::run({"run", "--script", c.script, "--save", path});
    ASSERT_EQ(r.code, 0) << c.script << r.err;
    EXPECT_EQ(ezdxf_listing(py, path), c.listing) << c.script;
  }
}

}  // namespace trim_script_dxf_tests
