// The property commands through the program: the records of "properties", the current colour
// reaching the saved DXF, "properties.set" refusing bad values without writing a file, objects
// on a locked layer read from a DXF, the LTSCALE prompt and THICKNESS typed inside LINE, and the
// -UNITS dialogue. Saved files are read back by ezdxf when it is installed.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>

#include "cli_test_util.hpp"
#include "doc/drawing.hpp"
#include "doc/kinds/curves.hpp"
#include "doc/placement.hpp"
#include "doc/tables.hpp"
#include "io/save.hpp"
#include "test_files.hpp"

namespace props_run_tests {

using cli_test::json_lines;
using cli_test::run;
using nlohmann::json;

TEST(PropsRun, RecordsOfObjectsAndOfNewObjects) {
  const auto r = run({"run", "--cmd", R"(line {"points":[[0,0],[0,-1]]})", "--cmd",
                      R"(properties {"handles":["{last}","FFFFFF"]})"});
  ASSERT_EQ(r.code, 0) << r.err;
  const std::vector<json> lines = json_lines(r.out);
  ASSERT_EQ(lines.size(), 2u) << r.out;
  EXPECT_EQ(lines[1]["count"], 1);
  const json& line = lines[1]["objects"][0];
  EXPECT_EQ(line["type"], "Line");
  EXPECT_EQ(line["length"], 1.0);
  EXPECT_EQ(line["angle"], 270.0);
  EXPECT_FALSE(line.contains("annotative"));

  cli_test::TempFolder dir;
  const std::string path = (dir.path() / "c.dxf").string();
  const auto c = run({"run", "--cmd", "properties {}", "--cmd", R"(color {"color":"255,0,0"})", "--cmd",
                      "properties {}", "--save", path});
  ASSERT_EQ(c.code, 0) << c.err;
  const std::vector<json> records = json_lines(c.out);
  ASSERT_EQ(records.size(), 2u) << c.out;
  EXPECT_EQ(records[0]["selection"], "No selection");
  EXPECT_EQ(records[0]["layer"], "0");
  EXPECT_EQ(records[0]["color"], "ByLayer");
  EXPECT_EQ(records[1]["color"], "255,0,0");
  const std::string py = ovik_test::python_with_ezdxf();
  if (py.empty()) GTEST_SKIP() << "ezdxf is not installed";
  const auto checked = ovik_test::run_shell(py + " -c \"import ezdxf; print(ezdxf.readfile('" + path +
                                            "').header['\\$CECOLOR'])\"");
  EXPECT_EQ(checked.output, "1\n");
}

TEST(PropsRun, SetPropertiesSavesOrRefusesWithoutWriting) {
  cli_test::TempFolder dir;
  const std::string path = (dir.path() / "s.dxf").string();
  const auto r = run({"run", "--cmd", R"(line {"points":[[0,0],[1,0]]})", "--cmd",
                      R"(properties.set {"handle":"{last}","layer":"Walls","color":"red","radius":5})", "--save",
                      path});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find(R"({"changed":1,"ignored":["radius"],"locked":0})"), std::string::npos) << r.out;

  for (const auto& [args, message] :
       {std::pair{R"({"handle":"{last}","color":7.0})", "bad colour"},
        std::pair{R"({"handle":"{last}","layer":"a/b"})", "invalid layer name"}}) {
    const std::string refused_path = (dir.path() / "refused.dxf").string();
    const auto refused = run({"run", "--cmd", R"(line {"points":[[0,0],[1,0]]})", "--cmd",
                              std::string("properties.set ") + args, "--save", refused_path});
    EXPECT_EQ(refused.code, 1);
    EXPECT_NE(refused.err.find(std::string("invalid parameters for `properties.set`: ") + message), std::string::npos)
        << refused.err;
    EXPECT_FALSE(std::filesystem::exists(refused_path));
  }

  const std::string py = ovik_test::python_with_ezdxf();
  if (py.empty()) GTEST_SKIP() << "ezdxf is not installed";
  const auto checked = ovik_test::run_shell(
      py + " -c \"import ezdxf; e = list(ezdxf.readfile('" + path + "').modelspace())[0]; print(e.dxf.layer, e.dxf.color)\"");
  EXPECT_EQ(checked.output, "Walls 1\n");
}

TEST(PropsRun, LockedLayerReadFromADrawing) {
  cli_test::TempFolder dir;
  ovik::doc::Drawing d = ovik::doc::new_imperial_drawing();
  ovik::doc::ensure_layer(d, "Locked");
  ovik::doc::layer_mut_by_name(d.layers, "Locked")->locked = true;
  ovik::doc::EntityCommon common;
  common.layer = "Locked";
  ASSERT_TRUE(ovik::doc::add_entity(d, ovik::doc::SpaceRef::model(), common,
                                    ovik::doc::make_kind(ovik::doc::Line{{0, 0, 0}, {1, 1, 0}})));
  const std::string path = (dir.path() / "locked.dxf").string();
  {
    std::ofstream out(path, std::ios::binary);
    out << ovik::io::save_dxf_bytes(d, std::nullopt, ovik::io::DxfFileFormat::Text).bytes;
  }
  const auto r = run({"run", path, "--cmd", R"(properties.set {"handles":["100"],"color":1})"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out,
            "{\"changed\":0,\"ignored\":[],\"locked\":1,\"message\":\"1 object was on a locked layer. Nothing was "
            "changed.\"}\n");
}

TEST(PropsRun, LtscalePromptAndTransparentThickness) {
  cli_test::TempFolder dir;
  const std::string path = (dir.path() / "t.dxf").string();
  const auto r = run({"run", "--script", "ltscale\n-1\n0.5\nline 0,0 'thickness 3\n1,1\n\n", "--save", path});
  ASSERT_EQ(r.code, 0) << r.err;
  const std::string all = r.out + r.err;
  for (const char* line : {"Requires a positive number.", "Regenerating model.", "Resuming LINE command."}) {
    EXPECT_NE(all.find(line), std::string::npos) << line << "\n" << all;
  }
  const std::string py = ovik_test::python_with_ezdxf();
  if (py.empty()) GTEST_SKIP() << "ezdxf is not installed";
  const auto checked = ovik_test::run_shell(py + " -c \"import ezdxf; d = ezdxf.readfile('" + path +
                                            "'); print(d.header['\\$LTSCALE'], [e.dxf.thickness for e in d.modelspace()])\"");
  EXPECT_EQ(checked.output, "0.5 [3.0]\n");
}

TEST(PropsRun, DashUnitsDialogue) {
  const auto r = run({"run", "--script=-units\n7\n4\n+8\n\n\n\n\n", "--cmd", "units {}"});
  ASSERT_EQ(r.code, 0) << r.err;
  const std::string all = r.out + r.err;
  EXPECT_NE(all.find("Requires an integer between 1 and 5."), std::string::npos) << all;
  EXPECT_NE(all.find("Report formats:      (Examples)\n  1.  Scientific      1.55E+01\n"), std::string::npos) << all;
  EXPECT_NE(all.find("Direction for angle 0:\n   East    3 o'clock  =  0\n   North  12 o'clock  =  90\n"),
            std::string::npos)
      << all;
  const std::vector<json> lines = json_lines(r.out);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back()["lunits"], 4);
  EXPECT_EQ(lines.back()["luprec"], 3);
}

}  // namespace props_run_tests
