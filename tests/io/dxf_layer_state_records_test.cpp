// Saved layer states written as records under the LAYER table: the handle plan, the groups of
// each record, and a save that the program and ezdxf read back.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "doc/layer_states.hpp"
#include "dxf_write_test_util.hpp"
#include "io/dxf_write/driver.hpp"
#include "io/dxf_write/layer_state_records.hpp"
#include "io/open.hpp"
#include "io/save.hpp"
#include "test_files.hpp"

namespace dxf_layer_state_record_tests {

namespace doc = ovik::doc;
namespace io = ovik::io;
namespace colour = ovik::colour;
using namespace dxfw_test;

doc::LayerState state_named(std::string name) { return doc::LayerState{std::move(name), {}, 2047, "0", ""}; }

TEST(LayerStatePlan, WhichStatesAreWrittenAndTheHandlesTheyTake) {
  struct Case {
    const char* what;
    std::vector<std::string> names;
    std::vector<std::size_t> written;  // positions
  };
  const Case cases[] = {
      {"none", {}, {}},
      {"names differing in case: the first only", {"Plan", "plan", "PLAN", "Site"}, {0, 3}},
      {"blank and anonymous names", {"  ", "", "*Temp", " *Lead", "Last"}, {3, 4}},
      {"all skipped", {"*A", " "}, {}},
  };
  for (const auto& c : cases) {
    std::vector<doc::LayerState> states;
    for (const auto& n : c.names) states.push_back(state_named(n));
    io::DxfTagWriter w;
    w.next_handle = 0x40;
    const io::LayerStatePlan plan = io::layer_state_plan(states, w);
    EXPECT_TRUE(plan.layer_table_handle.empty()) << c.what;
    if (c.written.empty()) {
      EXPECT_TRUE(plan.layer_table_xdict.empty()) << c.what;
      EXPECT_TRUE(plan.layer_states_dictionary.empty()) << c.what;
      EXPECT_TRUE(plan.state_records.empty()) << c.what;
      EXPECT_EQ(w.next_handle, 0x40u) << c.what << ": no handle is taken";
      continue;
    }
    // Extension dictionary, states dictionary, then one record per written state in order.
    EXPECT_EQ(plan.layer_table_xdict, "40") << c.what;
    EXPECT_EQ(plan.layer_states_dictionary, "41") << c.what;
    ASSERT_EQ(plan.state_records.size(), c.written.size()) << c.what;
    for (std::size_t i = 0; i < c.written.size(); ++i) {
      EXPECT_EQ(plan.state_records[i].first, c.written[i]) << c.what;
      EXPECT_EQ(plan.state_records[i].second, io::handle_text(0x42 + i)) << c.what;
    }
  }
}

// The groups of one layer of a state, after its 330 group, up to the next 330 or the end.
std::vector<std::string> layer_block(const std::vector<std::string>& record, std::string_view layer_handle) {
  const auto at = std::find(record.begin(), record.end(), "330=" + std::string(layer_handle));
  if (at == record.end()) return {};
  auto end = std::find_if(at + 1, record.end(), [](const std::string& l) { return l.starts_with("330="); });
  return {at + 1, end};
}

struct Fixture {
  io::LayerStatePlan plan;
  std::vector<doc::LayerState> states;
  io::NameHandleMap layers{{"WALLS", "A1"}, {"0", "A2"}, {"SITE|ROADS", "A3"}};
  io::NameHandleMap linetypes{{"CONTINUOUS", "B1"}, {"CENTER", "B2"}};
  io::NameHandleMap plot_styles{{"NORMAL", "C1"}, {"THICK", "C2"}};

  std::vector<DxfTag> write(bool colour_mode) {
    io::LayerStateRecordsInput in;
    in.plan = &plan;
    in.layer_table_handle = "2";
    in.states = &states;
    in.layers = &layers;
    in.linetypes = &linetypes;
    in.plot_styles = &plot_styles;
    in.colour_plot_styles = colour_mode;
    return io::write_layer_state_records(in);
  }
};

TEST(LayerStateRecords, DictionariesAndRecordHead) {
  Fixture f;
  f.states = {state_named("Plan"), state_named("*Hidden")};
  f.states[0].mask = 15;
  f.states[0].current = "Walls";
  f.states[0].description = "For plotting";
  EXPECT_TRUE(f.write(true).empty()) << "no entries: no dictionary at all";

  // A record whose position lies past the list is left out of the dictionary and the records.
  f.plan = io::LayerStatePlan{"", "10", "11", {{0, "12"}, {7, "13"}}};
  const auto tags = f.write(true);
  EXPECT_EQ(lines(tags), (std::vector<std::string>{
                             "0=DICTIONARY", "5=10", "330=2", "100=AcDbDictionary", "280=1", "281=1",
                             "3=ACAD_LAYERSTATES", "360=11",
                             "0=DICTIONARY", "5=11", "102={ACAD_REACTORS", "330=10", "102=}", "330=10",
                             "100=AcDbDictionary", "281=1", "3=Plan", "350=12",
                             "0=XRECORD", "5=12", "102={ACAD_REACTORS", "330=11", "102=}", "330=11",
                             "100=AcDbXrecord", "280=1", "91=15", "301=For plotting", "290=0", "302=Walls"}));
}

TEST(LayerStateRecords, LayerGroups) {
  const auto layer = [](std::string name, auto setup) {
    doc::Layer l;
    l.name = std::move(name);
    setup(l);
    return l;
  };
  struct Case {
    const char* what;
    doc::Layer layer;
    bool colour_mode;
    std::string handle;                  // the layer's handle in the record; "" when it is skipped
    std::vector<std::string> groups;     // after the 330 group
  };
  const Case cases[] = {
      {"defaults, colour plot styles", layer("Walls", [](doc::Layer&) {}), true, "A1",
       {"90=8", "62=7", "370=-3", "331=B1", "1=Color_7", "440=0"}},
      {"named plot style, case and blanks ignored", layer("walls", [](doc::Layer& l) { l.plotStyle = " thick "; }),
       false, "A1", {"90=8", "62=7", "370=-3", "331=B1", "390=C2", "440=0"}},
      {"unknown plot style falls back to Normal", layer("Walls", [](doc::Layer& l) { l.plotStyle = "Wide"; }), false,
       "A1", {"90=8", "62=7", "370=-3", "331=B1", "390=C1", "440=0"}},
      {"off, frozen, locked, not plotted, frozen in new viewports",
       layer("Walls", [](doc::Layer& l) {
         l.on = false;
         l.frozen = true;
         l.locked = true;
         l.plot = false;
         l.vpFreezeNew = true;
       }),
       true, "A1", {"90=23", "62=7", "370=-3", "331=B1", "1=Color_7", "440=0"}},
      {"ByLayer colour, known line type, weight capped",
       layer("Walls", [](doc::Layer& l) {
         l.color = colour::ByLayer{};
         l.linetype = "center";
         l.lineweight = doc::LineweightMm100{250};
       }),
       true, "A1", {"90=8", "62=255", "370=211", "331=B2", "1=Color_255", "440=0"}},
      {"colour 0, missing line type, ByBlock weight",
       layer("Walls", [](doc::Layer& l) {
         l.color = colour::Index{0};
         l.linetype = "Dashed";
         l.lineweight = doc::LineweightByBlock{};
       }),
       true, "A1", {"90=8", "62=1", "370=-2", "331=B1", "1=Color_1", "440=0"}},
      {"red true colour, transparency 50",
       layer("Walls", [](doc::Layer& l) {
         l.color = colour::True{{255, 0, 0}};
         l.transparency = 50;
       }),
       true, "A1",
       {"90=8", "62=1", "370=-3", "331=B1", "1=Color_1", "440=33554559",
        "92=" + std::to_string(static_cast<std::int32_t>(0xC2FF0000u))}},
      {"transparency 95 written as 90", layer("Walls", [](doc::Layer& l) { l.transparency = 95; }), true, "A1",
       {"90=8", "62=7", "370=-3", "331=B1", "1=Color_7", "440=33554457"}},
      {"layer of an external reference",
       layer("Site|Roads", [](doc::Layer& l) { l.lineweight = doc::LineweightByLayer{}; }), true, "A3",
       {"90=8", "62=7", "370=-1", "93=0", "331=B1", "1=Color_7", "440=0"}},
      {"layer the file lacks", layer("Gone", [](doc::Layer&) {}), true, "", {}},
  };
  for (const auto& c : cases) {
    Fixture f;
    // A second layer after the tested one shows that a skipped layer does not stop the record.
    f.states = {doc::LayerState{"S", {c.layer, layer("0", [](doc::Layer&) {})}, 2047, "0", ""}};
    f.plan = io::LayerStatePlan{"", "10", "11", {{0, "12"}}};
    const auto tags = f.write(c.colour_mode);
    const auto rec = record(tags, "XRECORD");
    if (c.handle.empty()) {
      EXPECT_EQ(std::count_if(rec.begin(), rec.end(), [](const std::string& l) { return l.starts_with("330="); }), 3)
          << c.what << ": only the owner groups and layer 0";
    } else {
      EXPECT_EQ(layer_block(rec, c.handle), c.groups) << c.what;
    }
    EXPECT_FALSE(layer_block(rec, "A2").empty()) << c.what;
  }
  // Without Continuous the line type group is left out; without Normal the plot style group.
  Fixture f;
  f.linetypes.clear();
  f.plot_styles.erase("NORMAL");
  f.states = {doc::LayerState{"S", {layer("Walls", [](doc::Layer& l) { l.plotStyle = "Wide"; })}, 2047, "0", ""}};
  f.plan = io::LayerStatePlan{"", "10", "11", {{0, "12"}}};
  EXPECT_EQ(layer_block(record(f.write(false), "XRECORD"), "A1"),
            (std::vector<std::string>{"90=8", "62=7", "370=-3", "440=0"}));
}

// Two states (a layer off; a layer frozen with a colour) in a drawing with a layer the LAYER
// table gets an extension dictionary for.
doc::Drawing drawing_with_states() {
  doc::Drawing d = doc::new_drawing();
  doc::Layer walls;
  walls.name = "Walls";
  walls.color = colour::Index{1};
  d.layers.records_mut().push_back(walls);
  doc::Layer off = walls;
  off.on = false;
  doc::Layer frozen = d.layers.records().front();
  frozen.frozen = true;
  frozen.color = colour::Index{3};
  d.layer_states = {doc::LayerState{"Off", {off}, 2047, "0", "Walls hidden"},
                    doc::LayerState{"Frozen", {frozen}, 12, "Walls", ""}};
  return d;
}

TEST(LayerStateRecords, SavedUnderTheLayerTableAndReadBackAtEveryRelease) {
  const doc::Drawing d = drawing_with_states();
  for (const auto release : kAllReleases)
    for (const auto format : {io::DxfFileFormat::Text, io::DxfFileFormat::Binary}) {
      const std::string where = std::string(ovik::dxf::dxf_version_ac_name(release)) +
                                (format == io::DxfFileFormat::Text ? " text" : " binary");
      const auto saved = io::save_dxf_bytes(d, release, format);
      for (const auto& note : saved.notes) EXPECT_EQ(note.find("LAYERSTATES"), std::string::npos) << where << note;
      auto read = io::open_drawing(saved.bytes, "states.dxf");
      ASSERT_TRUE(read.has_value()) << where;
      EXPECT_TRUE(read->drawing.layer_states == d.layer_states) << where;
      // The records are the drawing's own again: nothing of them is named lost.
      for (const auto& note : read->notes) {
        EXPECT_EQ(note.find("DICTIONARY"), std::string::npos) << where << ": " << note;
        EXPECT_EQ(note.find("XRECORD"), std::string::npos) << where << ": " << note;
      }
      // Saved again and read, the states stay the same.
      auto again = io::open_drawing(io::save_dxf_bytes(read->drawing, release, format).bytes, "again.dxf");
      ASSERT_TRUE(again.has_value()) << where;
      EXPECT_TRUE(again->drawing.layer_states == d.layer_states) << where;
    }
}

TEST(LayerStateRecords, EzdxfFindsThemUnderTheLayerTable) {
  const std::string py = ovik_test::python_with_ezdxf();
  if (py.empty()) GTEST_SKIP() << "python3 with ezdxf is not installed";
  const ovik_test::TempFolder dir;
  const doc::Drawing d = drawing_with_states();
  std::string files;
  for (const auto release : kAllReleases)
    for (const auto format : {io::DxfFileFormat::Text, io::DxfFileFormat::Binary}) {
      const auto path = dir.path() / (std::string(ovik::dxf::dxf_version_ac_name(release)) +
                                      (format == io::DxfFileFormat::Text ? "t" : "b") + ".dxf");
      std::ofstream(path, std::ios::binary) << io::save_dxf_bytes(d, release, format).bytes;
      files += " '" + path.string() + "'";
    }
  const auto script = dir.path() / "check.py";
  std::ofstream(script) << R"(import sys, ezdxf
bad = 0
for f in sys.argv[1:]:
    doc = ezdxf.readfile(f)
    audit = doc.audit()
    xdict = doc.layers.head.get_extension_dict()
    states = xdict['ACAD_LAYERSTATES']
    names = [name for name, _ in states.items()]
    walls = doc.layers.get('Walls').dxf.handle
    off = states['Off']
    tags = [(t.code, t.value) for t in off.tags]
    if (audit.has_errors or audit.has_fixes or names != ['Off', 'Frozen'] or
            (330, walls) not in tags or (90, 9) not in tags or (301, 'Walls hidden') not in tags):
        bad += 1
        print(f, [str(e.message) for e in audit.errors + audit.fixes], names, tags)
sys.exit(1 if bad else 0)
)";
  const auto ran = ovik_test::run_shell(py + " '" + script.string() + "'" + files + " 2>&1");
  EXPECT_EQ(ran.status, 0) << ran.output;
}

}  // namespace dxf_layer_state_record_tests
