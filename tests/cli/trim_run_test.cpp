// TRIM and EXTEND as tools through the program: the pieces they leave, read back from the saved
// DXF by ezdxf when it is installed, and refusals that exit 1 and write no file.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "cli_test_util.hpp"
#include "test_files.hpp"

namespace trim_run_tests {

using cli_test::run;
using nlohmann::json;

// The modelspace of a saved drawing as ezdxf reads it: one line per object.
std::string ezdxf_listing(const std::string& path) {
  const std::string py = ovik_test::python_with_ezdxf();
  if (py.empty()) return {};
  const auto checked = ovik_test::run_shell(
      py + " -c \"import ezdxf\nfor e in ezdxf.readfile('" + path +
      "').modelspace():\n  t = e.dxftype()\n  if t == 'LINE': print(t, e.dxf.handle, e.dxf.layer, e.dxf.color, *(round(v, 9) + 0.0 "
      "for v in (*e.dxf.start, *e.dxf.end)))\n  elif t == 'ARC': print(t, e.dxf.handle, *(round(v, 9) + 0.0 for v in "
      "(*e.dxf.center, e.dxf.radius, e.dxf.start_angle, e.dxf.end_angle)))\n  else: print(t, e.dxf.handle)\"");
  EXPECT_EQ(checked.status, 0) << checked.output;
  return checked.output;
}

const char* kThreeLines[] = {
    "--cmd", R"(layer.new {"name":"Cut","color":3})",
    "--cmd", R"(line {"points":[[0,0],[10,0]]})",
    "--cmd", R"(properties.set {"handles":["{last}"],"layer":"Cut","color":"red"})",
    "--cmd", R"(line {"points":[[3,-5],[3,5]]})",
    "--cmd", R"(line {"points":[[7,-5],[7,5]]})",
};

std::vector<std::string> with_three_lines(std::initializer_list<std::string> steps) {
  std::vector<std::string> args{"run"};
  for (const char* a : kThreeLines) args.emplace_back(a);
  for (const std::string& s : steps) args.push_back(s);
  return args;
}

TEST(TrimRun, PiecesKeepTheObjectsHandleLayerAndColour) {
  cli_test::TempFolder dir;
  const std::string path = (dir.path() / "t.dxf").string();
  auto r = run(with_three_lines({"--cmd", R"(trim {"handle":"100","pick":[5,0]})", "--save", path}));
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find(R"({"handles":["100","103"]})"), std::string::npos) << r.out;
  const std::string listing = ezdxf_listing(path);
  if (listing.empty()) GTEST_SKIP() << "ezdxf is not installed";
  EXPECT_EQ(listing,
            "LINE 100 Cut 1 0.0 0.0 0.0 3.0 0.0 0.0\n"
            "LINE 101 0 256 3.0 -5.0 0.0 3.0 5.0 0.0\n"
            "LINE 102 0 256 7.0 -5.0 0.0 7.0 5.0 0.0\n"
            "LINE 103 Cut 1 7.0 0.0 0.0 10.0 0.0 0.0\n");
}

TEST(TrimRun, TwoPicksLeaveTheMiddle) {
  cli_test::TempFolder dir;
  const std::string path = (dir.path() / "t.dxf").string();
  auto r = run(with_three_lines({"--cmd", R"(trim {"handle":"100","pick":[1,0]})", "--cmd",
                                 R"(trim {"handle":"100","pick":[9,0]})", "--save", path}));
  ASSERT_EQ(r.code, 0) << r.err;
  const std::string listing = ezdxf_listing(path);
  if (listing.empty()) GTEST_SKIP() << "ezdxf is not installed";
  EXPECT_NE(listing.find("LINE 100 Cut 1 3.0 0.0 0.0 7.0 0.0 0.0\n"), std::string::npos) << listing;
  EXPECT_EQ(std::count(listing.begin(), listing.end(), '\n'), 3) << listing;
}

TEST(TrimRun, CircleBecomesTheArcAwayFromThePick) {
  cli_test::TempFolder dir;
  const std::string path = (dir.path() / "c.dxf").string();
  auto r = run({"run", "--cmd", R"(circle {"center":[0,0],"radius":5})", "--cmd",
                R"(line {"points":[[-10,0],[10,0]]})", "--cmd", R"(trim {"handle":"100","pick":[0,5]})", "--save",
                path});
  ASSERT_EQ(r.code, 0) << r.err;
  const std::string listing = ezdxf_listing(path);
  if (listing.empty()) GTEST_SKIP() << "ezdxf is not installed";
  EXPECT_NE(listing.find("ARC 100 0.0 0.0 0.0 5.0 180.0 0.0\n"), std::string::npos) << listing;
}

TEST(TrimRun, ExtendReachesTheBoundary) {
  cli_test::TempFolder dir;
  const std::string path = (dir.path() / "e.dxf").string();
  auto r = run({"run", "--cmd", R"(line {"points":[[0,0],[4,0]]})", "--cmd", R"(line {"points":[[10,-5],[10,5]]})",
                "--cmd", R"(extend {"handle":"100","pick":[3.5,0]})", "--save", path});
  ASSERT_EQ(r.code, 0) << r.err;
  const std::string listing = ezdxf_listing(path);
  if (listing.empty()) GTEST_SKIP() << "ezdxf is not installed";
  EXPECT_NE(listing.find("LINE 100 0 256 0.0 0.0 0.0 10.0 0.0 0.0\n"), std::string::npos) << listing;
}

// Every refusal exits 1, names what is wrong and writes no file.
TEST(TrimRun, RefusalsWriteNoFile) {
  const std::pair<const char*, const char*> cases[] = {
      {R"(trim {"handle":"100","pick":[5,0],"mode":"fast"})", "`mode` must be \"quick\" or \"standard\""},
      {R"(trim {"fence":[[5,-1]]})", "`fence` needs two or more points [[x,y], ...]"},
      {R"(trim {"crossing":[[0,0]]})", "`crossing` needs two corners [[x,y], [x,y]]"},
      {R"(trim {"pick":[5,0]})", "`handle` is required"},
      {R"(trim {"handle":"100"})", "`pick` ([x, y]) is required"},
      {R"(trim {"handle":"100","pick":[5,0],"edges":["101"]})",
       "The `pick` point is at a cutting intersection; pick a portion of the object away from that intersection."},
  };
  cli_test::TempFolder dir;
  for (const auto& [cmd, message] : cases) {
    const std::string path = (dir.path() / "refused.dxf").string();
    const auto r = run({"run", "--cmd", R"(line {"points":[[0,0],[10,0]]})", "--cmd",
                        R"(line {"points":[[5,-5],[5,5]]})", "--cmd", cmd, "--save", path});
    EXPECT_EQ(r.code, 1) << cmd << "\n" << r.out;
    EXPECT_NE(r.err.find(message), std::string::npos) << cmd << "\n" << r.err;
    EXPECT_FALSE(std::filesystem::exists(path)) << cmd;
  }
}

}  // namespace trim_run_tests
