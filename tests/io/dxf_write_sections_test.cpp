// BLOCKS and ENTITIES, the entity orders of the writer, CLASS instance counts and the release
// filters on the finished list, and external-reference blocks.
#include <gtest/gtest.h>

#include "doc/kinds/curves.hpp"
#include "doc/kinds/viewport.hpp"
#include "dxf_write_check.hpp"
#include "dxf_write_test_util.hpp"
#include "io/dxf_write/blocks.hpp"
#include "io/dxf_write/classes.hpp"
#include "io/dxf_write/enumerate.hpp"
#include "io/save.hpp"

using namespace ovik;
using namespace dxfw_test;
using Lines = std::vector<std::string>;

namespace {

DxfTag text_tag(int code, std::string_view v) { return DxfTag(code, dxf::DxfValue::from_text(v)); }
DxfTag int_tag(int code, std::int64_t v) { return DxfTag(code, dxf::DxfValue::from_integer(v)); }

doc::Viewport viewport(std::uint32_t id) {
  doc::Viewport v;
  v.id = id;
  return v;
}

// The groups of the record that holds the group at `at`.
Lines enclosing_record(const std::vector<DxfTag>& tags, std::size_t at) {
  while (at > 0 && tags[at].code != 0) --at;
  return record(tags, str(tags[at]), at);
}

}  // namespace

TEST(DxfWriteSections, EntityOrders) {
  doc::Drawing d = doc::new_imperial_drawing();
  const doc::Handle m = add_to_model(d, doc::make_kind(doc::Line{}));
  auto paper = [&](const char* layout, doc::EntityKind k) {
    return *doc::add_entity(d, doc::SpaceRef::paper(layout), doc::entity_common_default(), std::move(k));
  };
  const doc::Handle v2 = paper("Layout1", doc::make_kind(viewport(2)));
  const doc::Handle l1 = paper("Layout1", doc::make_kind(doc::Line{}));
  const doc::Handle v1 = paper("Layout1", doc::make_kind(viewport(1)));
  const doc::Handle l2 = paper("Layout2", doc::make_kind(doc::Line{}));
  for (const char* name : {"B", "A"}) {
    doc::Block b = doc::new_block(name);
    (void)doc::store_insert(b.entities, make_entity(doc::make_kind(doc::Line{}), name[0] == 'A' ? 0x9001 : 0x9002));
    d.blocks.insert(std::move(b));
  }
  std::vector<std::uint64_t> order;
  for (const doc::Entity* e : io::all_drawing_entities(io::space_stores(d), d.blocks)) order.push_back(e->handle.value);
  EXPECT_EQ(order, (std::vector<std::uint64_t>{m.value, v2.value, l1.value, v1.value, l2.value, 0x9001, 0x9002}));
  order.clear();
  for (const doc::Entity* e : io::layout_entities_viewport_first(d.layouts[0].entities)) order.push_back(e->handle.value);
  EXPECT_EQ(order, (std::vector<std::uint64_t>{v1.value, v2.value, l1.value}));
}

TEST(DxfWriteSections, FirstLayoutInEntitiesOtherLayoutsInTheirBlocks) {
  doc::Drawing d = doc::new_imperial_drawing();
  add_to_model(d, doc::make_kind(doc::Line{}));
  const doc::Handle first = *doc::add_entity(d, doc::SpaceRef::paper("Layout1"), doc::entity_common_default(),
                                             doc::make_kind(doc::Circle{{0, 0, 0}, 1}));
  const doc::Handle second = *doc::add_entity(d, doc::SpaceRef::paper("Layout2"), doc::entity_common_default(),
                                              doc::make_kind(doc::Circle{{0, 0, 0}, 2}));
  const auto tags = io::save_dxf(d, DxfVersion::AC1032);
  const Lines in_entities = record(tags, "CIRCLE", find_group(tags, 2, "ENTITIES"));
  EXPECT_EQ(in_entities[1], "5=" + doc::handle_hex(first));
  EXPECT_EQ(in_entities[4], "67=1");
  const std::size_t block = find_group(tags, 2, "*Paper_Space0", find_group(tags, 2, "BLOCKS"));
  const Lines in_block = record(tags, "CIRCLE", block);
  EXPECT_EQ(in_block[1], "5=" + doc::handle_hex(second));
  EXPECT_EQ(std::count(in_block.begin(), in_block.end(), "67=1"), 0);
  const Lines begin = enclosing_record(tags, block);
  EXPECT_EQ(begin[0], "0=BLOCK");
  EXPECT_EQ(begin[4], "67=1");
  EXPECT_EQ(dxf_check::check_file(io::save_dxf_bytes(d, DxfVersion::AC1032, io::DxfFileFormat::Text).bytes, "AC1032"),
            Lines{});
}

TEST(DxfWriteSections, ClassInstanceCountsAndTheirRemovalAtAc1015) {
  std::vector<DxfTag> tags = {text_tag(91, "before"), text_tag(0, "CLASS"), text_tag(1, "SCALE"), int_tag(90, 0),
                              int_tag(280, 0),        text_tag(0, "CLASS"), text_tag(1, "TABLESTYLE"), int_tag(90, 1),
                              int_tag(91, 7),         text_tag(0, "scale"), text_tag(0, "SCALE"), text_tag(0, "DICTIONARY"),
                              int_tag(91, 3)};
  auto counted = tags;
  io::count_class_instances(counted);
  EXPECT_EQ(lines(counted), (Lines{"91=before", "0=CLASS", "1=SCALE", "90=0", "91=2", "280=0", "0=CLASS", "1=TABLESTYLE",
                                   "90=1", "91=0", "0=scale", "0=SCALE", "0=DICTIONARY", "91=3"}));
  io::strip_class_instance_counts(tags);
  EXPECT_EQ(lines(tags), (Lines{"91=before", "0=CLASS", "1=SCALE", "90=0", "280=0", "0=CLASS", "1=TABLESTYLE", "90=1",
                                "0=scale", "0=SCALE", "0=DICTIONARY", "91=3"}));
}

TEST(DxfWriteSections, ShadePlotFilter) {
  const std::vector<DxfTag> tags = {
      text_tag(0, "PLOTSETTINGS"), int_tag(76, 9),        text_tag(100, "AcDbPlotSettings"), int_tag(76, 0),
      int_tag(77, 2),              int_tag(78, 300),      text_tag(333, " 1f "),             text_tag(333, "+1F"),
      text_tag(333, "-1F"),        text_tag(333, "0"),    text_tag(333, "2A"),               text_tag(0, "LAYOUT"),
      text_tag(100, "AcDbLayout"), int_tag(76, 1),        text_tag(333, "1F"),               text_tag(0, "VIEWPORT"),
      text_tag(333, "77"),         text_tag(0, "layout"), text_tag(100, "AcDbPlotSettings"), int_tag(76, 1)};
  const std::unordered_set<std::uint64_t> objects = {0x1F};
  auto filtered = [&](std::uint8_t release) {
    auto t = tags;
    io::strip_shade_plot_groups(t, release, objects);
    return lines(t);
  };
  EXPECT_EQ(filtered(0), (Lines{"0=PLOTSETTINGS", "76=9", "100=AcDbPlotSettings", "0=LAYOUT", "100=AcDbLayout", "76=1",
                                "0=VIEWPORT", "333=77", "0=layout", "100=AcDbPlotSettings", "76=1"}));
  EXPECT_EQ(filtered(1), (Lines{"0=PLOTSETTINGS", "76=9", "100=AcDbPlotSettings", "76=0", "77=2", "78=300", "0=LAYOUT",
                                "100=AcDbLayout", "76=1", "0=VIEWPORT", "333=77", "0=layout", "100=AcDbPlotSettings",
                                "76=1"}));
  EXPECT_EQ(filtered(2), (Lines{"0=PLOTSETTINGS", "76=9", "100=AcDbPlotSettings", "76=0", "77=2", "78=300", "333= 1f ",
                                "333=+1F", "0=LAYOUT", "100=AcDbLayout", "76=1", "333=1F", "0=VIEWPORT", "333=77",
                                "0=layout", "100=AcDbPlotSettings", "76=1"}));
}

TEST(DxfWriteSections, ExternalReferenceBlocks) {
  doc::Drawing d = doc::new_imperial_drawing();
  doc::Block x = doc::new_block("Site");
  x.xrefPath = "site.dwg";
  x.xrefOverlay = true;
  d.blocks.insert(x);
  d.blocks.insert(doc::new_block("Plain"));
  const auto tags = io::save_dxf(d, DxfVersion::AC1032);
  const Lines site = enclosing_record(tags, find_group(tags, 3, "Site"));
  EXPECT_TRUE(std::find(site.begin(), site.end(), "70=12") != site.end());
  EXPECT_TRUE(std::find(site.begin(), site.end(), "1=site.dwg") != site.end());
  const Lines plain = enclosing_record(tags, find_group(tags, 3, "Plain"));
  EXPECT_TRUE(std::find(plain.begin(), plain.end(), "70=0") != plain.end());
}
