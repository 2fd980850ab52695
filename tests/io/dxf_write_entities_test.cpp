// The entity writer: the common head of every record, the simple curve records, and entities
// that cannot be written yet, which a save reports instead of dropping them silently.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "doc/kinds/curves.hpp"
#include "doc/kinds/dimension.hpp"
#include "doc/kinds/hatch.hpp"
#include "doc/kinds/table.hpp"
#include "doc/kinds/text.hpp"
#include "doc/kinds/unknown.hpp"
#include "dxf_write_check.hpp"
#include "dxf_write_test_util.hpp"
#include "io/dxf_write/entity.hpp"
#include "io/open.hpp"
#include "io/save.hpp"
#include "test_util.hpp"

using namespace ovik;
using namespace dxfw_test;
using Lines = std::vector<std::string>;

namespace {

Lines write_one(const doc::Entity& e, bool paper = false, io::DxfTagWriter* writer = nullptr) {
  static const doc::Drawing d = doc::new_imperial_drawing();
  io::DxfTagWriter local;
  io::DxfTagWriter& w = writer ? *writer : local;
  w.tags.clear();
  io::DxfWriteContext ctx;
  io::write_dxf_entity(w, d, e, "1F", paper, ctx);
  return lines(w.tags);
}

doc::Entity line_entity() { return make_entity(doc::make_kind(doc::Line{{1, 2, 0}, {3, 4, 0}}), 0x2A); }

// The head's groups between 330 and the subclass marker.
Lines head_middle(const doc::Entity& e, bool paper = false, io::DxfTagWriter* w = nullptr) {
  Lines all = write_one(e, paper, w);
  Lines out;
  bool in = false;
  for (const auto& l : all) {
    if (l == "100=AcDbLine") break;
    if (in) out.push_back(l);
    if (l == "100=AcDbEntity") in = true;
  }
  return out;
}

}  // namespace

TEST(DxfWriteEntities, DefaultLineIsHeadAndPoints) {
  EXPECT_EQ(write_one(line_entity()), (Lines{"0=LINE", "5=2A", "330=1F", "100=AcDbEntity", "8=0", "100=AcDbLine", "10=1.0",
                                             "20=2.0", "30=0.0", "11=3.0", "21=4.0", "31=0.0"}));
}

TEST(DxfWriteEntities, CommonPropertiesOfTheHead) {
  struct Case {
    const char* name;
    void (*change)(doc::EntityCommon&);
    bool paper;
    Lines want;
  };
  const Case cases[] = {
      {"linetype bylayer", [](doc::EntityCommon& c) { c.linetype = "bylayer"; }, false, {"8=0"}},
      {"linetype continuous", [](doc::EntityCommon& c) { c.linetype = "Continuous"; }, false, {"8=0", "6=Continuous"}},
      {"scale within 1e-12", [](doc::EntityCommon& c) { c.ltscale = 1.0 + 1e-13; }, false, {"8=0"}},
      {"scale beyond 1e-12", [](doc::EntityCommon& c) { c.ltscale = 1.0 + 1e-11; }, false, {"8=0", "48=1.00000000001"}},
      {"infinite scale", [](doc::EntityCommon& c) { c.ltscale = kInf; }, false, {"8=0", "48=0.0"}},
      {"NaN scale", [](doc::EntityCommon& c) { c.ltscale = kNaN; }, false, {"8=0"}},
      {"weight 250", [](doc::EntityCommon& c) { c.lineweight = doc::LineweightMm100{250}; }, false, {"8=0", "370=211"}},
      {"weight default", [](doc::EntityCommon& c) { c.lineweight = doc::LineweightDefault{}; }, false, {"8=0", "370=-3"}},
      {"true red", [](doc::EntityCommon& c) { c.color = colour::True{{255, 0, 0}}; }, false, {"8=0", "62=1", "420=16711680"}},
      {"by block colour", [](doc::EntityCommon& c) { c.color = colour::ByBlock{}; }, false, {"8=0", "62=0"}},
      {"transparency 95", [](doc::EntityCommon& c) { c.transparency = doc::TransparencyPercent{95}; }, false,
       {"8=0", "440=33554457"}},
      {"transparency 50", [](doc::EntityCommon& c) { c.transparency = doc::TransparencyPercent{50}; }, false,
       {"8=0", "440=33554559"}},
      {"plot style byblock", [](doc::EntityCommon& c) { c.plotStyle = " byblock "; }, false, {"8=0", "380=1"}},
      {"invisible", [](doc::EntityCommon& c) { c.visible = false; }, false, {"8=0", "60=1"}},
      {"paper space", [](doc::EntityCommon&) {}, true, {"67=1", "8=0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    doc::Entity e = line_entity();
    c.change(e.common);
    EXPECT_EQ(head_middle(e, c.paper), c.want);
  }
}

TEST(DxfWriteEntities, PlotStyleHandleAndReactorsFromTheWriter) {
  io::DxfTagWriter w;
  w.plot_style_handles["GRAY"] = "3C";
  w.reactors[0x2A] = {"77", "78"};
  doc::Entity e = line_entity();
  e.common.plotStyle = " Gray ";
  const Lines all = write_one(e, false, &w);
  EXPECT_EQ(Lines(all.begin(), all.begin() + 10),
            (Lines{"0=LINE", "5=2A", "102={ACAD_REACTORS", "330=77", "330=78", "102=}", "330=1F", "100=AcDbEntity", "8=0",
                   "390=3C"}));
}

TEST(DxfWriteEntities, SimpleCurveRecords) {
  auto body = [](doc::EntityKind k, void (*change)(doc::EntityCommon&) = nullptr) {
    doc::Entity e = make_entity(std::move(k), 0x2A);
    if (change) change(e.common);
    Lines all = write_one(e);
    // Drop the head up to the layer.
    auto at = std::find(all.begin(), all.end(), "8=0");
    return Lines(at + 1, all.end());
  };
  EXPECT_EQ(body(doc::make_kind(doc::Line{{0, 0, 0}, {1, 0, 0}}),
                 [](doc::EntityCommon& c) { c.extrusion = {0, 0, 2}; }),
            (Lines{"100=AcDbLine", "10=0.0", "20=0.0", "30=0.0", "11=1.0", "21=0.0", "31=0.0"}));
  EXPECT_EQ(body(doc::make_kind(doc::Line{{0, 0, 0}, {1, 0, 0}}),
                 [](doc::EntityCommon& c) {
                   c.extrusion = {0, 0, -1};
                   c.thickness = 5;
                 }),
            (Lines{"100=AcDbLine", "39=5.0", "10=0.0", "20=0.0", "30=0.0", "11=1.0", "21=0.0", "31=0.0", "210=0.0", "220=0.0",
                   "230=-1.0"}));
  EXPECT_EQ(body(doc::make_kind(doc::Line{{0, 0, 0}, {1, 0, 0}}), [](doc::EntityCommon& c) { c.extrusion = {0, kNaN, 1}; }),
            (Lines{"100=AcDbLine", "10=0.0", "20=0.0", "30=0.0", "11=1.0", "21=0.0", "31=0.0"}));
  EXPECT_EQ(body(doc::make_kind(doc::Circle{{1, 2, 3}, 4}),
                 [](doc::EntityCommon& c) {
                   c.extrusion = {0, 0, -1};
                   c.thickness = 5;
                 }),
            (Lines{"100=AcDbCircle", "39=-5.0", "10=1.0", "20=2.0", "30=3.0", "40=4.0"}));
  EXPECT_EQ(body(doc::make_kind(doc::Point{{1, 2, 3}, 0.0})), (Lines{"100=AcDbPoint", "10=1.0", "20=2.0", "30=3.0"}));
  EXPECT_EQ(body(doc::make_kind(doc::Point{{1, 2, 3}, 1.5707963267948966})),
            (Lines{"100=AcDbPoint", "10=1.0", "20=2.0", "30=3.0", "50=90.0"}));
  EXPECT_EQ(body(doc::make_kind(doc::Arc{{0, 0, 0}, 2, 0.0, 1.5707963267948966})),
            (Lines{"100=AcDbCircle", "10=0.0", "20=0.0", "30=0.0", "40=2.0", "100=AcDbArc", "50=0.0", "51=90.0"}));
  EXPECT_EQ(body(doc::make_kind(doc::Ellipse{{0, 0, 0}, {2, 0, 0}, kNaN, 0.0, 1.0})),
            (Lines{"100=AcDbEllipse", "10=0.0", "20=0.0", "30=0.0", "11=2.0", "21=0.0", "31=0.0", "40=0.0", "41=0.0",
                   "42=1.0"}));
  EXPECT_EQ(body(doc::make_kind(doc::Ray{{0, 0, 0}, {1, 0, 0}})),
            (Lines{"100=AcDbRay", "10=0.0", "20=0.0", "30=0.0", "11=1.0", "21=0.0", "31=0.0"}));
  EXPECT_EQ(write_one(make_entity(doc::make_kind(doc::XLine{{0, 0, 0}, {1, 0, 0}}), 1)).front(), "0=XLINE");
}

TEST(DxfWriteEntities, EntitiesWithoutWriterAreReportedNotDroppedSilently) {
  doc::Drawing d = doc::new_imperial_drawing();
  add_to_model(d, doc::make_kind(doc::Line{{0, 0, 0}, {1, 1, 0}}));
  // Every kind has a writer now; a table made here has no graphics block to write yet.
  doc::Table t;
  t.rowHeights = {1.0};
  t.colWidths = {1.0};
  add_to_model(d, doc::make_kind(t));
  add_to_model(d, doc::make_kind(t));
  (void)doc::add_entity(d, doc::SpaceRef::paper("Layout2"), doc::entity_common_default(), doc::make_kind(t));
  // A proxy whose class the file written has no number for cannot be written back.
  doc::Unknown u;
  u.dxf_type = "ACAD_PROXY_ENTITY";
  const doc::Handle proxy = add_to_model(d, doc::make_kind(u));

  const auto saved = io::save_dxf_bytes(d, DxfVersion::AC1032, io::DxfFileFormat::Text);
  // In the order met: the second layout's entities sit in a block, written before ENTITIES.
  // The tables of both spaces are counted together.
  ASSERT_EQ(saved.warnings.size(), 2u);
  EXPECT_EQ(saved.warnings[0].record_type, "ACAD_TABLE");
  EXPECT_EQ(saved.warnings[0].count, 3u);
  EXPECT_EQ(saved.warnings[0].reason, io::UnwrittenReason::NoWriter);
  EXPECT_EQ(saved.warnings[1].record_type, "ACAD_PROXY_ENTITY");
  EXPECT_EQ(saved.warnings[1].reason, io::UnwrittenReason::KeptEntity);
  EXPECT_EQ(saved.warnings[1].first_handle, proxy);
  EXPECT_EQ(saved.notes,
            (Lines{"DXF: Ovik doesn't write these yet, so they were left out: 3 ACAD_TABLE",
                   "DXF: this release can't carry these records kept from the file this drawing was read from, so they "
                   "were left out: 1 ACAD_PROXY_ENTITY"}));
  EXPECT_EQ(dxf_check::check_file(saved.bytes, "AC1032"), Lines{});
}

TEST(DxfWriteEntities, ReactorsOfAssociativeHatchesAreWrittenBothWays) {
  // The boundary of an associative hatch names the hatch as a reactor, and the hatch names the
  // boundary among its sources; a source that is not in the drawing is named by neither.
  doc::Drawing d = doc::new_imperial_drawing();
  const doc::Handle boundary = add_to_model(d, doc::make_kind(doc::Circle{{0, 0, 0}, 1}));
  doc::Hatch h;
  h.pattern = "SOLID";
  h.solid = true;
  h.associative = true;
  doc::BoundaryLoop loop;
  loop.vertices = {{{1, 0}, 1.0, 0, 0}, {{-1, 0}, 1.0, 0, 0}};
  loop.sources = {boundary, doc::Handle{0xFFFF0}};
  h.loops = {loop};
  const doc::Handle hatch = add_to_model(d, doc::make_kind(h));
  const auto saved = io::save_dxf_bytes(d, DxfVersion::AC1032, io::DxfFileFormat::Text);
  EXPECT_NE(saved.bytes.find("{ACAD_REACTORS\r\n330\r\n" + doc::handle_hex(hatch)), std::string::npos);
  EXPECT_NE(saved.bytes.find("97\r\n1\r\n330\r\n" + doc::handle_hex(boundary) + "\r\n"), std::string::npos);
  EXPECT_EQ(saved.bytes.find("FFFF0"), std::string::npos);
  EXPECT_EQ(dxf_check::check_file(saved.bytes, "AC1032"), Lines{});
}

// Extended data the drawing gave an entity (a command, a tool or Lisp set it) is written with it,
// its application registered; a handle in it names the drawing's entity as it is.
TEST(DxfWriteEntities, TheDrawingsOwnExtendedDataIsWritten) {
  doc::Drawing d = doc::new_drawing();
  doc::Entity target = make_entity(doc::make_kind(doc::Line{{0, 0, 0}, {1, 0, 0}}), 0x200);
  doc::Entity tagged = make_entity(doc::make_kind(doc::Circle{{5, 5, 0}, 1.0}), 0x201);
  tagged.common.xdata_mut() = {{1001, "MyApp"}, {1000, "hello"}, {1040, "2.5"}, {1005, "200"}};
  ASSERT_TRUE(doc::store_insert(d.model_space, target));
  ASSERT_TRUE(doc::store_insert(d.model_space, tagged));
  d.handle_seed = 0x300;
  for (const auto format : {io::DxfFileFormat::Text, io::DxfFileFormat::Binary}) {
    const auto saved = io::save_dxf_bytes(d, std::nullopt, format);
    auto back = io::open_drawing(saved.bytes, "x.dxf");
    ASSERT_TRUE(back.has_value());
    const doc::Entity* e = doc::store_find(back->drawing.model_space, doc::Handle{0x201});
    ASSERT_NE(e, nullptr);
    std::vector<std::pair<int, std::string>> got;
    for (const auto& g : e->raw_groups()) got.emplace_back(g.code, g.text);
    EXPECT_EQ(got, (std::vector<std::pair<int, std::string>>{{1001, "MyApp"}, {1000, "hello"}, {1040, "2.5"}, {1005, "200"}}));
    ASSERT_TRUE(back->drawing.objects);
    const auto& apps = back->drawing.objects->appids;
    EXPECT_NE(std::find(apps.begin(), apps.end(), "MyApp"), apps.end());
  }
}
