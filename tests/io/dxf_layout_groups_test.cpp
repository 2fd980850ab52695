// Layout views, layout UCS and groups, given to the drawing after its layouts and entities exist.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "doc/store.hpp"
#include "dxf_read_fixtures.hpp"
#include "io/dxf_read/layout_groups.hpp"
#include "io/dxf_read/document.hpp"
#include "io/open.hpp"
#include "io/save.hpp"
#include "test_files.hpp"

namespace dxf_layout_group_tests {

namespace doc = ovik::doc;
namespace io = ovik::io;
using namespace dxf_read_test;
using ovik::geom::Vec3;

// The sample drawing's layouts: "Model", then two named "Sheet" (the first one indexed).
doc::Drawing sample() { return read_ok(sample_drawing().text()).drawing; }

std::size_t first_sheet(const doc::Drawing& d) {
  const auto& r = d.layouts.records();
  for (std::size_t i = 0; i < r.size(); ++i)
    if (r[i].name == "Sheet") return i;
  return SIZE_MAX;
}

TEST(LayoutViews, ExactNameFirstLayoutOnly) {
  doc::Drawing d = sample();
  const std::size_t sheet = first_sheet(d);
  ASSERT_NE(sheet, SIZE_MAX);
  io::apply_layout_views(d, {{"sheet", 1, 1, 1}, {"Sheet", 5, 6, 7}, {"Nowhere", 2, 2, 2}});
  const auto& r = d.layouts.records();
  ASSERT_TRUE(r[sheet].view.has_value());
  EXPECT_EQ(*r[sheet].view, (doc::LayoutView{{5, 6}, 7}));
  for (std::size_t i = 0; i < r.size(); ++i)
    if (i != sheet) EXPECT_FALSE(r[i].view.has_value()) << r[i].name;
}

TEST(LayoutUcs, ValidityWorldAndNames) {
  const doc::NamedUcs front{"Front", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  const doc::NamedUcs tilted{"Tilted", {5, 5, 0}, {0, 1, 0}, {-1, 0, 0}};
  struct Case {
    const char* name;
    io::LayoutUcsRecord record;
    std::optional<doc::NamedUcs> ucs;  // the layout's UCS after
  };
  const Case cases[] = {
      {"zero X axis", {"Sheet", {1, 2, 0}, {0, 0, 0}, {0, 1, 0}, {}}, std::nullopt},
      {"parallel axes", {"Sheet", {1, 2, 0}, {1, 0, 0}, {2, 0, 0}, {}}, std::nullopt},
      {"unnamed world", {"Sheet", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {}}, std::nullopt},
      {"world naming a matching UCS", {"Sheet", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, "a1"},
       doc::NamedUcs{"Front", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}}},
      {"unknown handle, not world", {"Sheet", {1, 2, 0}, {1, 0, 0}, {0, 1, 0}, "FF"},
       doc::NamedUcs{"", {1, 2, 0}, {1, 0, 0}, {0, 1, 0}}},
      {"named UCS with other axes", {"Sheet", {5, 5, 0}, {1, 0, 0}, {0, 1, 0}, " a2 "},
       doc::NamedUcs{"", {5, 5, 0}, {1, 0, 0}, {0, 1, 0}}},
      {"named UCS matching", {"Sheet", {5, 5, 0}, {0, 1, 0}, {-1, 0, 0}, "A2"}, tilted},
      {"other case layout", {"SHEET", {1, 2, 0}, {1, 0, 0}, {0, 1, 0}, {}}, std::nullopt},
  };
  io::DxfReadState state;
  state.ucs_handles = {{"A1", "FRONT"}, {"A2", "Tilted"}};
  for (const auto& c : cases) {
    doc::Drawing d = sample();
    d.ucs_list = {front, tilted};
    io::apply_layout_ucs(d, {c.record}, state);
    EXPECT_EQ(d.layouts.records()[first_sheet(d)].ucs, c.ucs) << c.name;
  }
}

TEST(Groups, NamesMembersDescriptionAndSelectable) {
  doc::Drawing d = sample();
  d.groups.push_back(doc::Group{"doors", "old", {}, false});
  io::DxfObjectIndex index;
  // 0x90 is a model-space line, 0x91 a paper-space circle, 0x80 only in block Door.
  index.groups = {
      {"G1", {T(300, "front doors"), T(340, "90"), T(340, "80"), T(340, "ZZ"), T(340, "1234"), T(340, "91")}},
      {"G2", {I(71, 0), T(340, "92")}},
      {"G3", {T(340, "93")}},  // listed under an empty name
      {"G4", {T(340, "94")}},  // listed by no dictionary
  };
  index.entry_names = {{"G1", "DOORS"}, {"G2", "Roofs"}, {"G3", ""}};
  io::apply_groups(d, index);
  ASSERT_EQ(d.groups.size(), 2u);
  EXPECT_EQ(d.groups[0], (doc::Group{"DOORS", "front doors", {doc::Handle{0x90}, doc::Handle{0x91}}, true}));
  EXPECT_EQ(d.groups[1], (doc::Group{"Roofs", "", {doc::Handle{0x92}}, false}));
}

// The corpus drawing's group *A1 of seven lines and its seventeen scales survive a conversion.
TEST(Groups, CorpusGroupAndScalesSurviveAConversion) {
  const auto path = ovik_test::corpus_dxf_dir() / "ldwg_example_2018.dxf";
  if (!std::filesystem::exists(path)) GTEST_SKIP() << "no corpus";
  auto opened = io::open_drawing(ovik_test::read_file_bytes(path), path.string());
  ASSERT_TRUE(opened.has_value());
  const auto saved = io::save_dxf_bytes(opened->drawing, std::nullopt, io::DxfFileFormat::Text);
  auto again = io::open_drawing(saved.bytes, "again.dxf");
  ASSERT_TRUE(again.has_value());
  const auto& groups = again->drawing.groups;
  const auto a1 = std::find_if(groups.begin(), groups.end(), [](const doc::Group& g) { return g.name == "*A1"; });
  ASSERT_NE(a1, groups.end());
  EXPECT_EQ(a1->members.size(), 7u);
  EXPECT_EQ(a1->members, std::find_if(opened->drawing.groups.begin(), opened->drawing.groups.end(),
                                      [](const doc::Group& g) { return g.name == "*A1"; })->members);
  EXPECT_EQ(again->drawing.anno_scales.size(), 17u);
  std::size_t scale_records = 0;
  for (std::size_t at = saved.bytes.find("  0\r\nSCALE\r\n"); at != std::string::npos;
       at = saved.bytes.find("  0\r\nSCALE\r\n", at + 1))
    ++scale_records;
  EXPECT_EQ(scale_records, 17u);
}

}  // namespace dxf_layout_group_tests
