// The modify commands through the program: the catalogue's order and aliases, typed scripts
// with their refusals in the transcript, the tools and their errors (exit 1, no file written),
// objects on a locked layer read from a DXF, ERASE and OOPS, one undo step per command, and the
// saved DXF read back by ezdxf when it is installed.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cli_test_util.hpp"
#include "doc/drawing.hpp"
#include "doc/kinds/curves.hpp"
#include "doc/placement.hpp"
#include "doc/tables.hpp"
#include "io/save.hpp"
#include "test_files.hpp"

namespace modify_run_tests {

using cli_test::json_lines;
using cli_test::run;
using nlohmann::json;

// The model-space lines of a drawing.inspect result, as [x0, y0, x1, y1].
std::vector<std::array<double, 4>> lines_of(const json& inspected) {
  std::vector<std::array<double, 4>> out;
  for (const json& e : inspected["entities"]) {
    if (e["type"] != "Line") continue;
    const json& g = e["geometry"];
    out.push_back({g["a"]["x"].get<double>(), g["a"]["y"].get<double>(), g["b"]["x"].get<double>(),
                   g["b"]["y"].get<double>()});
  }
  return out;
}

void expect_lines(const json& inspected, const std::vector<std::array<double, 4>>& expected) {
  const auto got = lines_of(inspected);
  ASSERT_EQ(got.size(), expected.size()) << inspected.dump();
  for (std::size_t i = 0; i < got.size(); ++i) {
    for (std::size_t k = 0; k < 4; ++k) EXPECT_NEAR(got[i][k], expected[i][k], 1e-9) << "line " << i << " value " << k;
  }
}

TEST(ModifyRun, CatalogueOrderAndAliases) {
  const auto r = run({"commands", "--compact"});
  ASSERT_EQ(r.code, 0) << r.err;
  const json list = json::parse(r.out);
  const std::vector<std::string> order = {"extrim", "erase", "oops",    "move",    "copy",  "rotate",
                                          "scale",  "mirror", "stretch", "offset", "trim",  "extend",
                                          "fillet", "chamfer", "explode", "break",  "breakatpoint", "join"};
  auto first = std::find_if(list.begin(), list.end(), [](const json& e) { return e["id"] == "extrim"; });
  ASSERT_NE(first, list.end());
  ASSERT_GE(list.end() - first, static_cast<std::ptrdiff_t>(order.size()));
  for (std::size_t i = 0; i < order.size(); ++i) {
    const json& e = *(first + static_cast<std::ptrdiff_t>(i));
    EXPECT_EQ(e["id"], order[i]);
    if (order[i] == "erase") EXPECT_EQ(e["aliases"], json::parse(R"(["e","delete"])"));
    if (order[i] == "copy") EXPECT_EQ(e["aliases"], json::parse(R"(["co","cp"])"));
    if (order[i] == "oops") {
      EXPECT_EQ(e["menu"], json::array());
      EXPECT_EQ(e["aliases"], json::array());
      EXPECT_EQ(e["interactive"], false);
    }
  }
}

// Scripts with a refused entry: the refusal is in the transcript, the command carries on and the
// drawing holds what the other entries made, with one undo step per command.
TEST(ModifyRun, ScriptsWithRefusedEntries) {
  struct Case {
    const char* script;
    const char* message;
    std::vector<std::array<double, 4>> lines;
    json undo;
  };
  const Case cases[] = {
      {"line 0,0 10,0  copy l  0,0 a abc 4 30,0\n\n",
       "Requires an integer between 2 and 32767.",
       {{0, 0, 10, 0}, {30, 0, 40, 0}, {60, 0, 70, 0}, {90, 0, 100, 0}},
       json::parse(R"(["Copy","Line"])")},
      {"line 0,0 10,0  mirror l  0,0 0,0 0,1 yep\n",
       "Mirror line points must differ.",
       {{0, 0, -10, 0}},
       json::parse(R"(["Mirror","Line"])")},
      {"line 1,0 2,0  rotate l  0,0 90 move l  2,3  scale l  0,0 -2 2\n",
       "Requires a positive number.",
       {{4, 8, 4, 10}},
       json::parse(R"(["Scale","Move","Rotate","Line"])")},
  };
  for (const Case& c : cases) {
    const auto r = run({"run", "--script", c.script, "--cmd", "drawing.inspect {}"});
    ASSERT_EQ(r.code, 0) << c.script << r.err;
    const std::string all = r.out + r.err;
    EXPECT_NE(all.find(c.message), std::string::npos) << c.script << "\n" << all;
    const std::vector<json> out = json_lines(r.out);
    ASSERT_EQ(out.size(), 1u) << r.out;
    expect_lines(out[0], c.lines);
    EXPECT_EQ(out[0]["undo"], c.undo) << c.script;
  }
}

TEST(ModifyRun, EraseThenOopsTwice) {
  const auto r = run({"run", "--cmd", R"(line {"points":[[0,0],[1,0],[1,1],[0,1]]})", "--cmd",
                      R"(erase {"handles":["101","100"]})", "--cmd", "oops {}", "--cmd", "oops {}", "--cmd",
                      "drawing.inspect {}"});
  ASSERT_EQ(r.code, 0) << r.err;
  const std::vector<json> out = json_lines(r.out);
  ASSERT_EQ(out.size(), 5u) << r.out;
  EXPECT_EQ(out[1], json::parse(R"({"erased":2})"));
  EXPECT_EQ(out[2], json::parse(R"({"restored":2})"));
  EXPECT_EQ(out[3], json::parse(R"({"restored":0})"));
  std::vector<std::string> handles;
  for (const json& e : out[4]["entities"]) handles.push_back(e["handle"]);
  EXPECT_EQ(handles, (std::vector<std::string>{"100", "101", "102"}));
  expect_lines(out[4], {{0, 0, 1, 0}, {1, 0, 1, 1}, {1, 1, 0, 1}});
  EXPECT_EQ(out[4]["undo"], json::parse(R"(["Oops","Erase","Line"])"));
}

// Rotate, copy as an array of three and explode a closed polyline; saved and read back.
TEST(ModifyRun, ToolsAndTheSavedDrawing) {
  cli_test::TempFolder dir;
  const std::string path = (dir.path() / "m.dxf").string();
  const auto r = run({"run", "--cmd", R"(line {"points":[[1,0],[2,0]]})", "--cmd",
                      R"(rotate {"handles":["{last}"],"base":[0,0],"angle":90})", "--cmd",
                      R"(copy {"handles":["{last}"],"delta":[10,0],"count":3})", "--cmd",
                      R"(pline {"vertices":[[0,0],[4,0],[4,4],[0,4]],"closed":true})", "--cmd",
                      R"(explode {"handles":["{last}"]})", "--cmd", "drawing.inspect {}", "--save", path});
  ASSERT_EQ(r.code, 0) << r.err;
  const std::vector<json> out = json_lines(r.out);
  ASSERT_EQ(out.size(), 6u) << r.out;
  EXPECT_EQ(out[1], json::parse(R"({"handles":["100"]})"));
  EXPECT_EQ(out[2], json::parse(R"({"handles":["101","102","103"]})"));
  EXPECT_EQ(out[3], json::parse(R"({"handle":"104"})"));
  EXPECT_EQ(out[4], json::parse(R"({"handles":["105","106","107","108"]})"));
  EXPECT_EQ(out[5]["counts"], json::parse(R"({"Line":8})"));
  expect_lines(out[5], {{0, 1, 0, 2},
                        {10, 1, 10, 2},
                        {20, 1, 20, 2},
                        {30, 1, 30, 2},
                        {0, 0, 4, 0},
                        {4, 0, 4, 4},
                        {4, 4, 0, 4},
                        {0, 4, 0, 0}});
  EXPECT_EQ(out[5]["undo"], json::parse(R"(["Explode","Polyline","Copy","Rotate","Line"])"));

  const std::string py = ovik_test::python_with_ezdxf();
  if (py.empty()) GTEST_SKIP() << "ezdxf is not installed";
  const auto checked = ovik_test::run_shell(
      py + " -c \"import ezdxf\nfor e in ezdxf.readfile('" + path +
      "').modelspace(): print(e.dxftype(), e.dxf.handle, *(round(v, 9) + 0.0 for v in (*e.dxf.start, *e.dxf.end)))\"");
  ASSERT_EQ(checked.status, 0) << checked.output;
  EXPECT_EQ(checked.output,
            "LINE 100 0.0 1.0 0.0 0.0 2.0 0.0\n"
            "LINE 101 10.0 1.0 0.0 10.0 2.0 0.0\n"
            "LINE 102 20.0 1.0 0.0 20.0 2.0 0.0\n"
            "LINE 103 30.0 1.0 0.0 30.0 2.0 0.0\n"
            "LINE 105 0.0 0.0 0.0 4.0 0.0 0.0\n"
            "LINE 106 4.0 0.0 0.0 4.0 4.0 0.0\n"
            "LINE 107 4.0 4.0 0.0 0.0 4.0 0.0\n"
            "LINE 108 0.0 4.0 0.0 0.0 0.0 0.0\n");
}

// A refused tool exits 1, names what is wrong and writes no file.
TEST(ModifyRun, ToolErrorsWriteNoFile) {
  const std::pair<const char*, const char*> cases[] = {
      {R"(copy {"handles":["{last}"],"delta":[1,0],"count":2.5})",
       "invalid parameters for `copy`: `count` must be an integer from 1 to 10000"},
      {R"(scale {"handles":["{last}"],"base":[0,0],"factor":-1})", "invalid parameters for `scale`: factor must be positive"},
      {R"(mirror {"handles":["{last}"],"p1":[1,1],"p2":[1,1]})",
       "invalid parameters for `mirror`: mirror line points coincide"},
      {R"(scale {"handles":["{last}"],"base":[0,0,"x"],"factor":2})",
       "invalid parameters for `scale`: `base` Z must be a number"},
      {R"(move {"handles":["{last}"],"to":[1,1]})", "invalid parameters for `move`: `from` ([x, y]) is required"},
  };
  cli_test::TempFolder dir;
  for (const auto& [cmd, message] : cases) {
    const std::string path = (dir.path() / "refused.dxf").string();
    const auto r = run({"run", "--cmd", R"(line {"points":[[1,0],[2,0]]})", "--cmd", cmd, "--save", path});
    EXPECT_EQ(r.code, 1) << cmd;
    EXPECT_NE(r.err.find(message), std::string::npos) << cmd << "\n" << r.err;
    EXPECT_FALSE(std::filesystem::exists(path)) << cmd;
  }
}

TEST(ModifyRun, LockedLayerReadFromADrawing) {
  cli_test::TempFolder dir;
  ovik::doc::Drawing d = ovik::doc::new_imperial_drawing();
  ovik::doc::ensure_layer(d, "Locked");
  ovik::doc::layer_mut_by_name(d.layers, "Locked")->locked = true;
  ovik::doc::EntityCommon locked;
  locked.layer = "Locked";
  ASSERT_TRUE(ovik::doc::add_entity(d, ovik::doc::SpaceRef::model(), locked,
                                    ovik::doc::make_kind(ovik::doc::Line{{0, 0, 0}, {1, 0, 0}})));
  ASSERT_TRUE(ovik::doc::add_entity(d, ovik::doc::SpaceRef::model(), ovik::doc::EntityCommon{},
                                    ovik::doc::make_kind(ovik::doc::Line{{0, 1, 0}, {1, 1, 0}})));
  const std::string path = (dir.path() / "locked.dxf").string();
  {
    std::ofstream out(path, std::ios::binary);
    out << ovik::io::save_dxf_bytes(d, std::nullopt, ovik::io::DxfFileFormat::Text).bytes;
  }
  const auto r = run({"run", path, "--cmd", R"(move {"handles":["100","101"],"delta":[5,0]})", "--cmd",
                      R"(erase {"handles":["100"]})", "--cmd", R"(copy {"handles":["100"],"delta":[0,5]})", "--cmd",
                      "drawing.inspect {}"});
  ASSERT_EQ(r.code, 0) << r.err;
  const std::vector<json> out = json_lines(r.out);
  ASSERT_EQ(out.size(), 4u) << r.out;
  EXPECT_EQ(out[0], json::parse(R"({"moved":1})"));
  EXPECT_EQ(out[1], json::parse(R"({"erased":0})"));
  ASSERT_EQ(out[2]["handles"].size(), 1u);
  expect_lines(out[3], {{0, 0, 1, 0}, {5, 1, 6, 1}, {0, 5, 1, 5}});
  EXPECT_EQ(out[3]["entities"][2]["layer"], "Locked");
  // The refused erase changed nothing and recorded nothing.
  EXPECT_EQ(out[3]["undo"], json::parse(R"(["Copy","Move"])"));
}

}  // namespace modify_run_tests
