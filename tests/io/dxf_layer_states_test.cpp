// Saved layer states read from the XRECORDs of ACAD_LAYERSTATES dictionaries.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dxf_read_fixtures.hpp"
#include "io/dxf_read/document.hpp"
#include "io/dxf_read/layer_states.hpp"
#include "io/open.hpp"
#include "io/save.hpp"
#include "dxf_write_test_util.hpp"

namespace dxf_layer_state_tests {

namespace doc = ovik::doc;
namespace io = ovik::io;
using namespace dxf_read_test;

doc::Layer walls() {
  doc::Layer l;
  l.name = "Walls";
  l.color = ovik::colour::Index{1};
  return l;
}

TEST(LayerStateRecord, GroupsOfOneRecord) {
  const doc::Layer base = walls();
  io::DxfReadState state;
  state.layer_handles = {{"10", "Walls"}};
  state.linetype_handles = {{"20", "DASHED"}};
  std::unordered_map<std::string, const doc::Layer*> layers{{"walls", &base}};
  const io::LayerStateContext ctx{state, layers, true};
  using G = std::vector<ovik::dxf::DxfTag>;
  const G head{T(0, "XRECORD"), T(330, "D2"), T(100, "AcDbXrecord")};
  const auto with = [&](G more) {
    G g = head;
    g.insert(g.end(), more.begin(), more.end());
    return g;
  };
  struct Case {
    const char* name;
    G groups;
    std::uint32_t mask;
    std::size_t layers;
    std::function<bool(const doc::Layer&)> check;
  };
  const auto colour_is = [](ovik::colour::Color c) { return [c](const doc::Layer& l) { return l.color == c; }; };
  const Case cases[] = {
      {"no marker", {T(0, "XRECORD"), T(91, "15"), T(330, "10")}, 2047, 0, nullptr},
      {"mask 15", with({T(91, "15")}), 15, 0, nullptr},
      {"mask -1", with({T(91, "-1")}), 2047, 0, nullptr},
      {"mask 1.5", with({T(91, "1.5")}), 2047, 0, nullptr},
      {"mask too big", with({T(91, "4294967296")}), 2047, 0, nullptr},
      {"unknown layer skipped, next read", with({T(330, "99"), I(62, 3), T(330, "10"), I(62, 4)}), 2047, 1,
       colour_is(ovik::colour::Index{4})},
      {"same handle twice", with({T(330, "10"), I(62, 5), I(90, 2), T(330, "10"), I(62, 6)}), 2047, 1,
       [](const doc::Layer& l) { return l.color == ovik::colour::Color{ovik::colour::Index{6}} && l.frozen; }},
      {"negative colour", with({T(330, "10"), I(62, -5)}), 2047, 1, colour_is(ovik::colour::Index{5})},
      {"colour 256 ignored", with({T(330, "10"), I(62, 256)}), 2047, 1, colour_is(ovik::colour::Index{1})},
      {"true colour", with({T(330, "10"), I(62, 5), I(92, static_cast<std::int32_t>(0xC2FF0000u))}), 2047, 1,
       colour_is(ovik::colour::True{{255, 0, 0}})},
      {"92 of another kind", with({T(330, "10"), I(62, 5), I(92, 0x01FF0000)}), 2047, 1, colour_is(ovik::colour::Index{5})},
      {"flags 0", with({T(330, "10"), I(90, 0)}), 2047, 1,
       [](const doc::Layer& l) { return l.on && !l.frozen && !l.locked && !l.plot && !l.vpFreezeNew; }},
      {"alpha 127", with({T(330, "10"), I(440, 0x0200007F)}), 2047, 1, [](const doc::Layer& l) { return l.transparency == 50; }},
      {"alpha 0", with({T(330, "10"), I(440, 0x02000000)}), 2047, 1, [](const doc::Layer& l) { return l.transparency == 90; }},
      {"weight 13, line type", with({T(330, "10"), I(370, 13), T(331, "20")}), 2047, 1,
       [](const doc::Layer& l) {
         return l.lineweight == doc::Lineweight{doc::LineweightMm100{13}} && l.linetype == "DASHED";
       }},
      {"weight 212", with({T(330, "10"), I(370, 212)}), 2047, 1,
       [](const doc::Layer& l) { return l.lineweight == doc::Lineweight{doc::LineweightByLayer{}}; }},
      {"plot style name ignored in colour mode", with({T(330, "10"), T(1, "Thick")}), 2047, 1,
       [](const doc::Layer& l) { return l.plotStyle == "Normal"; }},
  };
  for (const auto& c : cases) {
    std::uint64_t budget = io::kLayerStateBudget;
    std::uint64_t dropped = 0;
    const auto s = io::read_layer_state_record("S", c.groups, ctx, budget, dropped);
    EXPECT_EQ(s.mask, c.mask) << c.name;
    ASSERT_EQ(s.layers.size(), c.layers) << c.name;
    if (c.check) EXPECT_TRUE(c.check(s.layers[0])) << c.name;
  }
  // A budget for two layers keeps two and counts the rest.
  state.layer_handles["11"] = "Walls";
  state.layer_handles["12"] = "Walls";
  std::uint64_t budget = 2 * (112 + 5 + 10 + 6) + 10;
  std::uint64_t dropped = 0;
  const auto s = io::read_layer_state_record("S", with({T(330, "10"), T(330, "11"), T(330, "12")}), ctx, budget, dropped);
  EXPECT_EQ(s.layers.size(), 2u);
  EXPECT_EQ(dropped, 1u);
}

// Two ACAD_LAYERSTATES records (a layer off; a layer frozen with a colour) and a third listed
// under the first one's name in other case.
Dxf drawing_with_layer_states() {
  Dxf d;
  d.section("TABLES")
      .add({T(0, "TABLE"), T(2, "LAYER"), T(0, "LAYER"), T(5, "10"), T(2, "Walls"), I(62, 1), T(0, "LAYER"), T(5, "11"),
            T(2, "0"), I(62, 7), T(0, "ENDTAB")})
      .endsec();
  d.section("OBJECTS")
      .add({T(0, "DICTIONARY"), T(5, "C"), T(3, "ACAD_LAYERSTATES"), T(350, "D2")})
      .add({T(0, "DICTIONARY"), T(5, "D2"), T(330, "C"), T(3, "Off"), T(350, "E1"), T(3, "Frozen"), T(350, "E2"),
            T(3, "OFF"), T(350, "E3")})
      .add({T(0, "XRECORD"), T(5, "E1"), T(102, "{ACAD_REACTORS"), T(330, "77"), T(102, "}"), T(330, "D2"),
            T(100, "AcDbXrecord"), I(91, 2047), T(302, "0"), T(330, "10"), I(90, 1), I(62, -1)})
      .add({T(0, "XRECORD"), T(5, "E2"), T(330, "D2"), T(100, "AcDbXrecord"), I(91, 2047), T(302, "Walls"),
            T(330, "11"), I(90, 2), I(62, 3)})
      .add({T(0, "XRECORD"), T(5, "E3"), T(330, "D2"), T(100, "AcDbXrecord"), T(330, "11"), I(90, 4)})
      .endsec()
      .eof();
  return d;
}

TEST(LayerStateRead, RecordsReadAndKeptByASaveAtEveryRelease) {
  const auto read = read_ok(drawing_with_layer_states().text());
  const auto& states = read.drawing.layer_states;
  ASSERT_EQ(states.size(), 2u);
  // Listed twice under one name (case ignored): the first listing's spelling, the last one's groups.
  EXPECT_EQ(states[0].name, "Off");
  ASSERT_EQ(states[0].layers.size(), 1u);
  EXPECT_EQ(states[0].layers[0].name, "0");
  EXPECT_TRUE(states[0].layers[0].locked);
  EXPECT_EQ(states[1].name, "Frozen");
  EXPECT_EQ(states[1].current, "Walls");
  ASSERT_EQ(states[1].layers.size(), 1u);
  EXPECT_TRUE(states[1].layers[0].frozen);
  EXPECT_EQ(states[1].layers[0].color, ovik::colour::Color{ovik::colour::Index{3}});
  for (const auto release : dxfw_test::kAllReleases) {
    const auto saved = io::save_dxf_bytes(read.drawing, release, io::DxfFileFormat::Binary);
    auto again = io::open_drawing(saved.bytes, "states.dxf");
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(again->drawing.layer_states, states) << ovik::dxf::dxf_version_ac_name(release);
  }
}

}  // namespace dxf_layer_state_tests
