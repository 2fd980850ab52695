// Through the program: UCS scripts saved and read back by ezdxf, quick select, select similar
// and hiding on a saved drawing, and the JSON form of texts, hatches and wipeouts of a drawing
// ezdxf made (the ezdxf checks skip when it is not installed).

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cli_test_util.hpp"
#include "doc/drawing.hpp"
#include "forms/entity.hpp"
#include "io/open.hpp"
#include "test_files.hpp"

namespace ucs_select_run_tests {

using cli_test::json_lines;
using cli_test::run;
using nlohmann::json;

std::string python(const std::string& py, const std::filesystem::path& dir, const std::string& program) {
  const std::filesystem::path file = dir / "check.py";
  {
    std::ofstream out(file);
    out << "import ezdxf\n" << program;
  }
  return ovik_test::run_shell(py + " " + file.string() + " 2>&1").output;
}

TEST(UcsRun, ScriptsReachTheSavedDrawing) {
  const std::string py = ovik_test::python_with_ezdxf();
  if (py.empty()) GTEST_SKIP() << "ezdxf is not installed";
  cli_test::TempFolder dir;
  const std::string moved = (dir.path() / "moved.dxf").string();
  auto r = run({"run", "--script", "ucs 5,5,0\n\nline 0,0 1,0\n\n", "--save", moved});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(python(py, dir.path(),
                   "d = ezdxf.readfile(r'" + moved + "')\n"
                   "l = d.modelspace().query('LINE')[0]\n"
                   "print(tuple(l.dxf.start), tuple(l.dxf.end), tuple(d.header['$UCSORG']))\n"),
            "(5.0, 5.0, 0.0) (6.0, 5.0, 0.0) (5.0, 5.0, 0.0)\n");

  const std::string named = (dir.path() / "named.dxf").string();
  r = run({"run", "--script", "ucs 0,0 0,1 -1,0\nucs na s Plan\n", "--save", named});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(python(py, dir.path(),
                   "d = ezdxf.readfile(r'" + named + "')\n"
                   "u = d.ucs.get('Plan')\n"
                   "print([round(c, 9) + 0.0 for c in u.dxf.xaxis], [round(c, 9) + 0.0 for c in u.dxf.yaxis], "
                   "d.header['$UCSNAME'])\n"),
            "[0.0, 1.0, 0.0] [-1.0, 0.0, 0.0] Plan\n");

  // Reopened: restored by name, then deleted; a bad name changes nothing.
  const std::string deleted = (dir.path() / "deleted.dxf").string();
  r = run({"run", named, "--script", "ucs w\nucs na r Plan\nucs na d Plan\nucs na r Plan\n\n", "--save", deleted});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE((r.out + r.err).find("Cannot find UCS \"Plan\"."), std::string::npos) << r.out << r.err;
  EXPECT_EQ(python(py, dir.path(),
                   "d = ezdxf.readfile(r'" + deleted + "')\n"
                   "print(d.ucs.has_entry('Plan'), [round(c, 9) + 0.0 for c in d.header['$UCSXDIR']])\n"),
            "False [0.0, 1.0, 0.0]\n");
}

TEST(SelectRun, QuickSelectAndHidingOnASavedDrawing) {
  cli_test::TempFolder dir;
  const std::string path = (dir.path() / "four.dxf").string();
  auto r = run({"run", "--cmd", R"(layer.new {"name":"A","current":true})", "--cmd",
                R"(line {"points":[[0,0],[1,0]]})", "--cmd", R"(line {"points":[[0,1],[1,1]]})", "--cmd",
                R"(circle {"center":[5,5],"radius":1})", "--cmd", R"(layer.new {"name":"B","current":true})", "--cmd",
                R"(line {"points":[[0,2],[1,2]]})", "--save", path});
  ASSERT_EQ(r.code, 0) << r.err;
  const std::string hidden = (dir.path() / "hidden.dxf").string();
  r = run({"run", path, "--cmd", R"(qselect {"type":"Line","layer":"A"})", "--cmd", "qselect.info {}", "--cmd",
           "hideobjects {}", "--cmd", R"(qselect {"type":"LINE"})", "--cmd", "selectsimilar {}", "--save", hidden});
  ASSERT_EQ(r.code, 0) << r.err;
  const std::vector<json> out = json_lines(r.out);
  ASSERT_GE(out.size(), 5u) << r.out;
  EXPECT_EQ(out[0]["selected"], 2);
  EXPECT_EQ(out[0]["message"], "2 item(s) selected");
  EXPECT_EQ(out[1]["types"], json::parse(R"([{"count":1,"type":"Circle"},{"count":3,"type":"Line"}])"));
  EXPECT_EQ(out[2], json::parse(R"({"hidden":2,"message":"2 objects hidden"})"));
  EXPECT_EQ(out[3]["selected"], 3);  // hidden objects are candidates of quick select
  EXPECT_EQ(out[4]["selected"], 1);  // but never of select similar: only the line on B
  // Hiding is not saved: the reopened drawing shows all four objects.
  r = run({"run", hidden, "--cmd", "drawing.inspect {}"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(json_lines(r.out).at(0)["entities"].size(), 4u);
}

TEST(FormsRun, TextsHatchesAndWipeoutsOfAnotherProgramsDrawing) {
  const std::string py = ovik_test::python_with_ezdxf();
  if (py.empty()) GTEST_SKIP() << "ezdxf is not installed";
  cli_test::TempFolder dir;
  const std::string path = (dir.path() / "annot.dxf").string();
  const std::string made = python(py, dir.path(),
                                  "d = ezdxf.new('R2018')\n"
                                  "m = d.modelspace()\n"
                                  "m.add_text('Hi', dxfattribs={'insert': (1, 2), 'height': 2.5, 'rotation': 90})\n"
                                  "m.add_mtext('A\\\\PB', dxfattribs={'insert': (3, 4), 'char_height': 1, "
                                  "'attachment_point': 5, 'width': 10})\n"
                                  "h = m.add_hatch(color=1)\n"
                                  "h.paths.add_polyline_path([(0, 0), (4, 0), (4, 4), (0, 4)], is_closed=True)\n"
                                  "m.add_wipeout([(0, 0), (2, 0), (2, 1)])\n"
                                  "d.saveas(r'" + path + "')\n"
                                  "print('ok')\n");
  ASSERT_EQ(made, "ok\n");
  const auto r = run({"run", path, "--cmd", "drawing.inspect {}"});
  ASSERT_EQ(r.code, 0) << r.err;
  const json inspected = json_lines(r.out).at(0);
  std::map<std::string, json> by_type;
  for (const json& e : inspected["entities"]) by_type[e["type"].get<std::string>()] = e["geometry"];
  ASSERT_EQ(by_type.size(), 4u) << inspected.dump();
  const json& text = by_type["Text"];
  EXPECT_EQ(text["type"], "text");
  EXPECT_EQ(text["value"], "Hi");
  EXPECT_EQ(text["height"], 2.5);
  EXPECT_NEAR(text["rotation"].get<double>(), 1.5707963267948966, 1e-12);
  EXPECT_EQ(text["halign"], "left");
  EXPECT_TRUE(text["alignPt"].is_null() || text["alignPt"].is_object());
  EXPECT_EQ(by_type["MText"]["attach"], 5);
  EXPECT_EQ(by_type["MText"]["contents"], "A\\PB");
  EXPECT_EQ(by_type["Hatch"]["loops"].size(), 1u);
  EXPECT_EQ(by_type["Hatch"]["loops"][0]["vertices"].size(), 4u);
  EXPECT_EQ(by_type["Wipeout"]["boundary"].size() >= 3u, true) << by_type["Wipeout"].dump();

  // The keys come in the form's order in the text writer.
  const std::string bytes = ovik_test::read_file_bytes(path);
  auto read = ovik::io::open_drawing(bytes, path);
  ASSERT_TRUE(read.has_value());
  std::map<std::string, std::vector<std::string>> keys;
  for (const ovik::doc::Entity& e : read->drawing.model_space) {
    std::string t;
    ovik::forms::append_entity_json(t, e.kind);
    const auto ordered = nlohmann::ordered_json::parse(t);
    for (const auto& [k, v] : ordered.items()) keys[ordered["type"].get<std::string>()].push_back(k);
  }
  EXPECT_EQ(keys["text"], (std::vector<std::string>{"type", "insert", "alignPt", "height", "value", "rotation",
                                                    "widthFactor", "oblique", "style", "halign", "valign"}));
  EXPECT_EQ(keys["mText"], (std::vector<std::string>{"type", "insert", "height", "width", "attach", "rotation", "style",
                                                     "contents", "lineSpacing", "lineSpacingExact"}));
  ASSERT_GE(keys["hatch"].size(), 12u);
  EXPECT_EQ(std::vector<std::string>(keys["hatch"].begin(), keys["hatch"].begin() + 12),
            (std::vector<std::string>{"type", "pattern", "solid", "loops", "scale", "angle", "associative", "style",
                                      "elevation", "gradient", "origin", "background"}));
  EXPECT_EQ(keys["wipeout"], (std::vector<std::string>{"type", "boundary"}));
}

}  // namespace ucs_select_run_tests
