// Writing filled areas and sheet entities: HATCH and MPOLYGON records, regions as polylines,
// viewports with a layout's overall paper viewport, images and underlays with the plans and
// OBJECTS records of their definitions; and what reads back from them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "doc/kinds/curves.hpp"
#include "doc/kinds/hatch.hpp"
#include "doc/kinds/image.hpp"
#include "doc/kinds/viewport.hpp"
#include "dxf_read_test_util.hpp"
#include "dxf_write_check.hpp"
#include "dxf_write_test_util.hpp"
#include "io/dxf_write/area_records.hpp"
#include "io/dxf_write/driver.hpp"
#include "io/dxf_write/entity.hpp"
#include "io/dxf_write/sheet_records.hpp"
#include "io/save.hpp"

namespace dxf_write_areas_tests {

namespace doc = ovik::doc;
namespace io = ovik::io;
namespace geom = ovik::geom;
using namespace dxfw_test;
using Lines = std::vector<std::string>;

constexpr double kPi = std::numbers::pi;

// The record's groups from its subclass marker on (the head before it is the common one).
Lines body(const doc::Entity& e, const io::DxfWriteContext& ctx = {}, const doc::Drawing* drawing = nullptr,
           io::DxfTagWriter* writer = nullptr) {
  static const doc::Drawing imperial = doc::new_imperial_drawing();
  io::DxfTagWriter local;
  io::DxfTagWriter& w = writer ? *writer : local;
  w.tags.clear();
  io::write_dxf_entity(w, drawing ? *drawing : imperial, e, "1F", false, ctx);
  const Lines all = lines(w.tags);
  auto it = std::find_if(all.begin(), all.end(), [](const std::string& l) { return l.starts_with("100=AcDb") && l != "100=AcDbEntity"; });
  return Lines(it, all.end());
}

// The lines from the first one equal to `from` up to (not including) the first one equal to `to`.
Lines between(const Lines& all, std::string_view from, std::string_view to) {
  auto a = std::find(all.begin(), all.end(), from);
  auto b = a == all.end() ? all.end() : std::find(a + 1, all.end(), to);
  return Lines(a, b);
}

doc::BoundaryLoop square_loop(double size, bool outer) {
  doc::BoundaryLoop l;
  l.outer = outer;
  l.vertices = {{{0, 0}, 0, 0, 0}, {{size, 0}, 0, 0, 0}, {{size, size}, 0, 0, 0}, {{0, size}, 0, 0, 0}};
  return l;
}

// ---- HATCH ---------------------------------------------------------------------------------------

TEST(DxfWriteHatch, SolidFillWritesNoPatternGroups) {
  doc::Hatch h;
  h.pattern = "SOLID";
  h.solid = true;
  h.loops = {square_loop(1, true)};
  EXPECT_EQ(body(make_entity(doc::make_kind(h), 0x40)),
            (Lines{"100=AcDbHatch", "10=0.0", "20=0.0", "30=0.0", "210=0.0", "220=0.0", "230=1.0", "2=SOLID", "70=1", "71=0",
                   "91=1", "92=3", "72=0", "73=1", "93=4", "10=0.0", "20=0.0", "10=1.0", "20=0.0", "10=1.0", "20=1.0",
                   "10=0.0", "20=1.0", "97=0", "75=0", "76=1", "98=0"}));
}

TEST(DxfWriteHatch, LoopFlagsBulgesAndSources) {
  doc::Hatch h;
  h.pattern = "SOLID";
  h.solid = true;
  auto loop = square_loop(1, false);
  loop.vertices[2].bulge = 0.5;
  loop.boundary_flags = 1 + 4 + 16 + 32;  // outer bit from `outer` only; 32 is not written
  loop.sources = {doc::Handle{0x77}};
  h.loops = {loop};
  const Lines b = between(body(make_entity(doc::make_kind(h), 0x40)), "92=22", "75=0");
  // One bulge switches every vertex of the loop to 10, 20, 42; a hatch that is not associative
  // writes no source handle.
  EXPECT_EQ(b, (Lines{"92=22", "72=1", "73=1", "93=4", "10=0.0", "20=0.0", "42=0.0", "10=1.0", "20=0.0", "42=0.0", "10=1.0",
                      "20=1.0", "42=0.5", "10=0.0", "20=1.0", "42=0.0", "97=0"}));
}

TEST(DxfWriteHatch, PatternLinesPlacedByAngleScaleAndOrigin) {
  doc::Drawing metric = doc::new_metric_drawing();
  doc::Hatch h;
  h.pattern = "ANSI31";
  h.scale = 2;
  h.angle = kPi / 2;
  h.loops = {square_loop(1, true)};
  // No lines of its own: the library's ANSI31 (45 degrees, 0.125 apart in inches), turned by the
  // hatch angle and scaled, in millimetres in a metric drawing.
  Lines b = body(make_entity(doc::make_kind(h), 0x40), {}, &metric);
  const auto values = [](const Lines& part) {
    std::vector<double> out;
    for (const auto& l : part) out.push_back(std::stod(l.substr(l.find('=') + 1)));
    return out;
  };
  std::vector<double> v = values(between(b, "78=1", "98=0"));
  ASSERT_EQ(v.size(), 7u);  // 78, 53, 43, 44, 45, 46, 79
  EXPECT_NEAR(v[1], 135.0, 1e-9);
  EXPECT_NEAR(std::hypot(v[4], v[5]), 2 * 3.175, 1e-9);
  EXPECT_EQ(v[6], 0.0);
  // Lines of its own are written instead, placed at the origin.
  h.angle = 0;
  h.scale = 1;
  h.origin = {10, 20};
  h.patternLines = {doc::PatternLine{30, {1, 0}, {0, 2}, {0.5, -0.25}}};
  b = body(make_entity(doc::make_kind(h), 0x40));
  v = values(between(b, "78=1", "98=0"));
  const std::vector<double> want{1, 30, 11, 20, -1, std::sqrt(3.0), 2, 0.5, -0.25};
  ASSERT_EQ(v.size(), want.size());
  for (std::size_t i = 0; i < v.size(); ++i) EXPECT_NEAR(v[i], want[i], 1e-12) << i;
  // The pattern origin goes into the program's extended data.
  EXPECT_EQ(between(b, "1001=OVIK", "none"), (Lines{"1001=OVIK", "1000=HATCH", "1011=10.0", "1021=20.0", "1031=0.0", "1000="}));
}

TEST(DxfWriteHatch, GradientGroupsAndExtendedData) {
  doc::Hatch h;
  h.pattern = "SOLID";
  h.solid = true;
  h.loops = {square_loop(1, true)};
  doc::Gradient g;
  g.name = std::string(300, 'G');
  g.color1 = ovik::colour::Index{3};
  g.color2 = ovik::colour::True{{0, 128, 255}};
  g.angle = 0.5;
  g.centered = true;
  h.gradient = g;
  h.background = ovik::colour::Index{1};
  const Lines b = body(make_entity(doc::make_kind(h), 0x40));
  const Lines gradient = between(b, "450=1", "1001=OVIK");
  ASSERT_GE(gradient.size(), 13u);
  EXPECT_EQ(Lines(gradient.begin(), gradient.begin() + 12),
            (Lines{"450=1", "451=0", "460=0.5", "461=0.0", "452=0", "462=0.0", "453=2", "463=0.0", "63=3", "463=1.0",
                   "63=" + std::to_string(ovik::colour::nearest_palette_index({0, 128, 255})), "421=33023"}));
  EXPECT_EQ(gradient.back(), "470=" + std::string(300, 'G'));
  const Lines x = between(b, "1001=OVIK", "none");
  EXPECT_EQ(x[2], "1000=" + std::string(255, 'G'));
  EXPECT_EQ(x[4], "1070=1");
  EXPECT_EQ(x[7], "1000=HATCH");  // one application block holds both entries
  EXPECT_EQ(x.back(), "1000=Red");
}

TEST(DxfWriteHatch, AHatchOfTheProgramReadsBackTheSame) {
  doc::Drawing d = doc::new_imperial_drawing();
  doc::Hatch h;
  h.pattern = "USER";
  h.scale = 1.5;
  h.angle = 0.3;
  h.style = 1;
  h.origin = {2, 3};
  h.background = ovik::colour::Index{4};
  h.patternLines = {doc::PatternLine{45, {0.1, 0.2}, {0.3, 0.4}, {0.5, -0.1, 0}}, doc::PatternLine{-30, {}, {0, 1}, {}}};
  auto outer = square_loop(10, true);
  outer.vertices[1].bulge = -0.4;
  outer.boundary_flags = 1 + 2 + 16;
  h.loops = {outer, square_loop(2, false)};
  h.loops[1].boundary_flags = 2;
  doc::Gradient g{"CURVED", ovik::colour::True{{10, 20, 30}}, ovik::colour::ByBlock{}, 1.0, false};
  h.gradient = g;
  (void)add_to_model(d, doc::make_kind(h));
  for (auto format : {io::DxfFileFormat::Text, io::DxfFileFormat::Binary}) {
    const auto saved = io::save_dxf_bytes(d, DxfVersion::AC1018, format);
    const auto read = dxf_read_test::read_ok(saved.bytes);
    ASSERT_EQ(read.drawing.model_space.size(), 1u);
    const auto* back = doc::kind_if<doc::Hatch>(read.drawing.model_space.begin()->kind);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->loops, h.loops);
    EXPECT_EQ(back->gradient, h.gradient);
    EXPECT_EQ(back->origin, h.origin);
    EXPECT_EQ(back->background, h.background);
    EXPECT_EQ(back->style, 1);
    ASSERT_EQ(back->patternLines.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
      EXPECT_NEAR(back->patternLines[i].angle, h.patternLines[i].angle, 1e-9);
      EXPECT_NEAR(back->patternLines[i].origin.x, h.patternLines[i].origin.x, 1e-9);
      EXPECT_NEAR(back->patternLines[i].origin.y, h.patternLines[i].origin.y, 1e-9);
      EXPECT_NEAR(back->patternLines[i].delta.x, h.patternLines[i].delta.x, 1e-9);
      EXPECT_NEAR(back->patternLines[i].delta.y, h.patternLines[i].delta.y, 1e-9);
      ASSERT_EQ(back->patternLines[i].dashes.size(), h.patternLines[i].dashes.size());
      for (std::size_t k = 0; k < h.patternLines[i].dashes.size(); ++k)
        EXPECT_NEAR(back->patternLines[i].dashes[k], h.patternLines[i].dashes[k], 1e-12);
    }
  }
}

// ---- MPOLYGON ------------------------------------------------------------------------------------

TEST(DxfWriteMPolygon, LoopsAndTheProgramsData) {
  doc::MPolygon m;
  m.pattern = "SOLID";
  m.solid = true;
  m.fill = true;
  m.origin = {5, 6};
  auto hole = square_loop(1, false);
  hole.sources = {doc::Handle{0x33}};
  m.loops = {square_loop(4, true), hole};
  const Lines b = body(make_entity(doc::make_kind(m), 0x40));
  EXPECT_EQ(Lines(b.begin(), b.begin() + 14),
            (Lines{"100=AcDbMPolygon", "10=5.0", "20=6.0", "30=0.0", "210=0.0", "220=0.0", "230=1.0", "2=SOLID", "70=1",
                   "71=1", "41=0.0", "52=0.0", "91=2", "92=3"}));
  // Every source handle of a polygon is written.
  EXPECT_EQ(between(b, "92=2", "98=0").back(), "330=33");
  EXPECT_EQ(between(b, "1001=OVIK", "none"), (Lines{"1001=OVIK", "1000=MPOLYGON", "1070=1", "1011=5.0", "1021=6.0", "1031=0.0",
                                                    "1000=LOOPS", "1070=2", "1070=3", "1070=2"}));
  // Without loops it still ends with the program's data.
  m.loops.clear();
  EXPECT_EQ(between(body(make_entity(doc::make_kind(m), 0x40)), "1000=LOOPS", "none"), (Lines{"1000=LOOPS", "1070=0"}));
}

TEST(DxfWriteMPolygon, APolygonWithAHoleReadsBackTheSame) {
  doc::Drawing d = doc::new_imperial_drawing();
  doc::MPolygon m;
  m.pattern = "NET";
  m.scale = 2;
  m.angle = 0.25;
  m.fill = false;
  m.origin = {1, 1};
  m.elevation = 3;
  m.patternLines = {doc::PatternLine{0, {0, 0}, {0, 0.125}, {}}};
  m.loops = {square_loop(4, true), square_loop(1, false)};
  m.loops[0].boundary_flags = 3;
  m.loops[1].boundary_flags = 2;
  (void)add_to_model(d, doc::make_kind(m));
  const auto read = dxf_read_test::read_ok(io::save_dxf_bytes(d, DxfVersion::AC1032, io::DxfFileFormat::Binary).bytes);
  const auto* back = doc::kind_if<doc::MPolygon>(read.drawing.model_space.begin()->kind);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->loops, m.loops);
  EXPECT_FALSE(back->fill);
  EXPECT_EQ(back->origin, m.origin);
  EXPECT_EQ(back->elevation, 3.0);
  EXPECT_NEAR(back->angle, 0.25, 1e-12);
  ASSERT_EQ(back->patternLines.size(), 1u);
  EXPECT_NEAR(back->patternLines[0].delta.y, 0.125, 1e-12);
}

// ---- regions -------------------------------------------------------------------------------------

TEST(DxfWriteRegion, LoopsAsPolylines) {
  doc::Region one;
  one.loops = {square_loop(1, true)};
  auto bodies = io::write_region_as_polylines(one);
  ASSERT_EQ(bodies.size(), 1u);
  EXPECT_EQ(lines(bodies[0]), (Lines{"90=4", "70=1", "10=0.0", "20=0.0", "10=1.0", "20=0.0", "10=1.0", "20=1.0", "10=0.0",
                                     "20=1.0", "1001=OVIK", "1000=REGION", "1002={", "1070=1", "1002=}"}));
  doc::Region two;
  two.loops = {square_loop(4, true), square_loop(1, false)};
  two.loops[1].vertices[0].bulge = std::nan("");
  bodies = io::write_region_as_polylines(two);
  ASSERT_EQ(bodies.size(), 2u);
  const Lines first = lines(bodies[0]);
  EXPECT_EQ(between(first, "1000=LOOP", "1002=}"),
            (Lines{"1000=LOOP", "1070=0", "1071=4", "1010=0.0", "1020=0.0", "1030=0.0", "1040=0.0", "1010=1.0", "1020=0.0",
                   "1030=0.0", "1040=0.0", "1010=1.0", "1020=1.0", "1030=0.0", "1040=0.0", "1010=0.0", "1020=1.0",
                   "1030=0.0", "1040=0.0"}));
  const Lines second = lines(bodies[1]);
  EXPECT_EQ(std::count_if(second.begin(), second.end(), [](const std::string& l) { return l.starts_with("42="); }), 0);
  EXPECT_EQ(Lines(second.end() - 2, second.end()), (Lines{"1001=OVIK", "1000=REGIONPART"}));
  // Later loops of more than 300 vertices together are plain polylines.
  doc::Region big;
  big.loops = {square_loop(4, true), doc::BoundaryLoop{}};
  for (int i = 0; i < 301; ++i) big.loops[1].vertices.push_back({{std::cos(i * 0.01), std::sin(i * 0.01)}, 0, 0, 0});
  bodies = io::write_region_as_polylines(big);
  ASSERT_EQ(bodies.size(), 2u);
  EXPECT_EQ(lines(bodies[0]).back(), "1002=}");
  EXPECT_EQ(lines(bodies[0])[lines(bodies[0]).size() - 2], "1070=1");
  EXPECT_EQ(lines(bodies[1]).back().substr(0, 3), "20=");
  EXPECT_TRUE(io::write_region_as_polylines(doc::Region{}).empty());
}

TEST(DxfWriteRegion, ARegionOfTheProgramReadsBackAsOneRegion) {
  doc::Drawing d = doc::new_imperial_drawing();
  doc::Region r;
  r.loops = {square_loop(10, true), square_loop(2, false)};
  r.loops[1].vertices[1].bulge = 0.25;
  doc::EntityCommon c = doc::entity_common_default();
  c.color = ovik::colour::Index{3};
  const doc::Handle h = *doc::add_entity(d, doc::SpaceRef::model(), c, doc::make_kind(r));
  for (auto v : kAllReleases) {
    for (auto format : {io::DxfFileFormat::Text, io::DxfFileFormat::Binary}) {
      const auto saved = io::save_dxf_bytes(d, v, format);
      EXPECT_TRUE(saved.warnings.empty());
      if (format == io::DxfFileFormat::Text)
        EXPECT_EQ(dxf_check::check_file(saved.bytes, std::string(ovik::dxf::dxf_version_ac_name(v))), Lines{});
      const auto read = dxf_read_test::read_ok(saved.bytes);
      ASSERT_EQ(read.drawing.model_space.size(), 1u);
      const doc::Entity& e = *read.drawing.model_space.begin();
      EXPECT_EQ(e.handle, h);
      EXPECT_EQ(e.common.color, c.color);
      const auto* back = doc::kind_if<doc::Region>(e.kind);
      ASSERT_NE(back, nullptr);
      EXPECT_EQ(back->loops, r.loops);
    }
  }
}

// ---- viewports -----------------------------------------------------------------------------------

TEST(DxfWriteViewport, StatusTwistAndViewCentre) {
  doc::Viewport vp;
  vp.center = {5, 4, 0};
  vp.width = 10;
  vp.height = 8;
  vp.viewCenter = {1, 0};
  vp.viewHeight = 3;
  vp.twist = -kPi / 2;
  vp.on = true;
  const Lines b = body(make_entity(doc::make_kind(vp), 0x40));
  EXPECT_EQ(Lines(b.begin(), b.begin() + 8), (Lines{"100=AcDbViewport", "10=5.0", "20=4.0", "30=0.0", "40=10.0", "41=8.0", "68=1", "69=0"}));
  ASSERT_GE(b.size(), 13u);
  EXPECT_NEAR(std::stod(b[8].substr(3)), 0.0, 1e-12);
  EXPECT_NEAR(std::stod(b[9].substr(3)), -1.0, 1e-12);
  EXPECT_EQ(b[10], "45=3.0");
  EXPECT_NEAR(std::stod(b[11].substr(3)), 270.0, 1e-9);
  EXPECT_TRUE(b[11].starts_with("51="));
  EXPECT_EQ(b[12], "90=32768");
  // Off, locked, and a clip entity that is its own handle: no 340.
  vp.on = false;
  vp.locked = true;
  vp.twist = 0;
  vp.clip = doc::Handle{0x40};
  const Lines off = body(make_entity(doc::make_kind(vp), 0x40));
  EXPECT_TRUE(has(off, "68=0"));
  EXPECT_TRUE(has(off, "90=" + std::to_string(32768 + 16384 + 131072)));
  EXPECT_FALSE(std::any_of(off.begin(), off.end(), [](const std::string& l) { return l.starts_with("340=") || l.starts_with("51="); }));
}

TEST(DxfWriteViewport, FrozenLayersAndColours) {
  doc::Viewport vp;
  vp.on = true;
  vp.frozenLayers = {"walls", "Ghost"};
  vp.layerColors = {{"Doors", ovik::colour::Index{1}}};
  io::DxfTagWriter w;
  w.layer_handles["WALLS"] = "5A";
  io::DxfWriteContext ctx;
  Lines b = body(make_entity(doc::make_kind(vp), 0x40), ctx, nullptr, &w);
  EXPECT_TRUE(has(b, "331=5A"));
  EXPECT_EQ(between(b, "1001=OVIK", "none"), (Lines{"1001=OVIK", "1000=VPFROZEN", "1002={", "1000=Ghost", "1002=}", "1000=VPCOLORS",
                                                    "1002={", "1000=Doors", "1000=Red", "1002=}"}));
  ctx.ac1015_forms = true;
  w.layer_handles["WALLS"] = "5A";
  b = body(make_entity(doc::make_kind(vp), 0x40), ctx, nullptr, &w);
  EXPECT_TRUE(has(b, "341=5A"));
}

TEST(DxfWriteViewport, TheOverallPaperViewportOfALayoutWithoutOne) {
  struct Case {
    double scale;
    bool fit;
    Lines sizes;  // 10, 20, 40, 41, 12, 22, 45
  };
  const Case cases[] = {
      {2, false, {"10=105.0", "20=74.25", "40=210.0", "41=148.5", "12=105.0", "22=74.25", "45=148.5"}},
      {2, true, {"10=210.0", "20=148.5", "40=420.0", "41=297.0", "12=210.0", "22=148.5", "45=297.0"}},
      {0, false, {"10=210.0", "20=148.5", "40=420.0", "41=297.0", "12=210.0", "22=148.5", "45=297.0"}},
  };
  for (const auto& c : cases) {
    doc::Drawing d = doc::new_metric_drawing();
    doc::Layout& l = d.layouts.records_mut().front();
    l.page.widthMm = 297;
    l.page.heightMm = 420;
    l.page.landscape = true;
    l.page.paperMm = true;
    l.page.scale = c.scale;
    l.page.scaleToFit = c.fit;
    doc::Viewport vp;
    vp.on = true;
    vp.id = 2;
    const doc::Entity e = make_entity(doc::make_kind(vp), 0x40);
    io::DxfWriteContext ctx;
    ctx.fallback_overall_viewports[0x40] = 0;
    io::DxfTagWriter w;
    w.next_handle = 0x500;
    io::write_dxf_entity(w, d, e, "1F", true, ctx);
    const Lines all = lines(w.tags);
    const Lines& z = c.sizes;
    EXPECT_EQ(between(all, "0=VIEWPORT", "1001=OVIK"),
              (Lines{"0=VIEWPORT", "5=500", "330=1F", "100=AcDbEntity", "67=1", "8=0", "100=AcDbViewport", z[0], z[1],
                     "30=0.0", z[2], z[3], "68=1", "69=1", z[4], z[5], z[6], "90=32768"}))
        << c.scale << " " << c.fit;
    EXPECT_EQ(between(all, "1001=OVIK", "0=VIEWPORT"), (Lines{"1001=OVIK", "1000=PAPERVIEW"}));
    EXPECT_EQ(std::count(all.begin(), all.end(), "0=VIEWPORT"), 2);
  }
}

TEST(DxfWriteViewport, ViewportsReadBackTheSame) {
  doc::Drawing d = doc::new_imperial_drawing();
  const doc::Handle clip = *doc::add_entity(d, doc::SpaceRef::paper("Layout1"), doc::entity_common_default(),
                                            doc::make_kind(doc::Circle{{5, 5, 0}, 2}));
  doc::Viewport vp;
  vp.center = {5, 5, 0};
  vp.width = 6;
  vp.height = 4;
  vp.viewCenter = {100, 50};
  vp.viewHeight = 25;
  vp.twist = 0.4;
  vp.id = 2;
  vp.on = true;
  vp.locked = true;
  vp.clip = clip;
  vp.frozenLayers = {"0", "Nowhere"};
  vp.layerColors = {{"0", ovik::colour::True{{1, 2, 3}}}};
  (void)doc::add_entity(d, doc::SpaceRef::paper("Layout1"), doc::entity_common_default(), doc::make_kind(vp));
  const auto read = dxf_read_test::read_ok(io::save_dxf_bytes(d, DxfVersion::AC1024, io::DxfFileFormat::Text).bytes);
  const doc::Layout* l = doc::find_layout(read.drawing.layouts, "Layout1");
  ASSERT_NE(l, nullptr);
  const doc::Viewport* back = nullptr;
  for (const auto& e : l->entities)
    if (const auto* v = doc::kind_if<doc::Viewport>(e.kind)) back = v;
  ASSERT_NE(back, nullptr);
  EXPECT_NEAR(back->viewCenter.x, 100, 1e-9);
  EXPECT_NEAR(back->viewCenter.y, 50, 1e-9);
  EXPECT_NEAR(back->twist, 0.4, 1e-12);
  EXPECT_EQ(back->clip, clip);
  EXPECT_TRUE(back->locked);
  EXPECT_EQ(back->id, 2u);
  EXPECT_EQ(back->frozenLayers, vp.frozenLayers);
  EXPECT_EQ(back->layerColors, vp.layerColors);
}

// ---- images and underlays ------------------------------------------------------------------------

doc::Image image_of(std::string path, std::string name = {}) {
  doc::Image im;
  im.path = std::move(path);
  im.name = std::move(name);
  im.size = {640, 480};
  im.u = {0.01, 0, 0};
  im.v = {0, 0.01, 0};
  im.pixelSize = {1, 1};
  im.display = 7;
  im.brightness = 150;
  im.contrast = 50;
  return im;
}

TEST(DxfWriteImage, DefinitionNamesAreMadeUnique) {
  std::vector<doc::Entity> owned;
  const auto add = [&](doc::EntityKind k) { owned.push_back(make_entity(std::move(k), 0x100 + owned.size())); };
  add(doc::make_kind(image_of("a/plan.png")));
  add(doc::make_kind(image_of("a/plan.png")));  // the same file, no name: the same definition
  add(doc::make_kind(image_of("b\\PLAN.jpg")));
  add(doc::make_kind(image_of("c/")));
  add(doc::make_kind(image_of("d/plan.tif", "plan_2")));
  doc::PdfUnderlay u;
  u.path = "sheets/plan.pdf";
  u.page = 2;
  add(doc::make_kind(u));
  u.page = 0;
  add(doc::make_kind(u));
  u.name = "Cover";
  u.page = 3;
  add(doc::make_kind(u));
  std::vector<const doc::Entity*> entities;
  for (const auto& e : owned) entities.push_back(&e);
  io::DxfTagWriter w;
  w.next_handle = 0x1000;
  io::DxfWriteContext ctx;
  io::plan_image_and_underlay_definitions(entities, w, ctx);
  std::vector<std::string> names;
  for (const auto& def : ctx.image_definitions) names.push_back(def.name);
  EXPECT_EQ(names, (std::vector<std::string>{"plan", "PLAN_2", "Image", "plan_2_2"}));
  EXPECT_EQ(ctx.image_definitions[0].users.size(), 2u);
  EXPECT_EQ(ctx.image_map.size(), 5u);
  names.clear();
  for (const auto& def : ctx.pdf_definitions) names.push_back(def.name);
  EXPECT_EQ(names, (std::vector<std::string>{"plan_p2", "plan_p1", "Cover"}));
  EXPECT_FALSE(ctx.image_dictionary.empty());
  EXPECT_FALSE(ctx.pdf_dictionary.empty());
}

TEST(DxfWriteImage, ImageRecordAndClipBoundary) {
  io::DxfWriteContext ctx;
  ctx.image_map[0x40] = {"A0", "A1"};
  doc::Image im = image_of("p.png");
  Lines b = body(make_entity(doc::make_kind(im), 0x40), ctx);
  EXPECT_TRUE(has(b, "340=A0"));
  EXPECT_TRUE(has(b, "360=A1"));
  EXPECT_TRUE(has(b, "281=100"));
  EXPECT_EQ(between(b, "71=1", "none"), (Lines{"71=1", "91=2", "14=-0.5", "24=-0.5", "14=639.5", "24=479.5"}));
  im.clip = {{0, 0}, {5, 0}, {0, 5}};
  b = body(make_entity(doc::make_kind(im), 0x40), ctx);
  EXPECT_EQ(between(b, "71=2", "none"), (Lines{"71=2", "91=3", "14=0.0", "24=0.0", "14=5.0", "24=0.0", "14=0.0", "24=5.0"}));
  // Without a planned definition nothing is written.
  EXPECT_TRUE(body(make_entity(doc::make_kind(im), 0x41), ctx).empty());
}

TEST(DxfWriteUnderlay, UnderlayRecordAndExtendedData) {
  io::DxfWriteContext ctx;
  ctx.underlay_map[0x40] = "B0";
  doc::PdfUnderlay u;
  u.u = {3, 4, 0};
  u.v = {-4, 3, 0};
  u.size = {10, 0};
  u.page = 0;
  u.on = true;
  u.clip = {{0, 0}, {1, 1}};
  Lines b = body(make_entity(doc::make_kind(u), 0x40), ctx);
  EXPECT_TRUE(has(b, "340=B0"));
  EXPECT_TRUE(has(b, "41=0.5"));
  EXPECT_TRUE(has(b, "42=1.0"));
  EXPECT_TRUE(has(b, "50=53.13010235415598"));
  EXPECT_TRUE(has(b, "280=2"));
  EXPECT_FALSE(has(b, "11=0.0"));
  EXPECT_EQ(between(b, "1001=OVIK_PDF", "none"),
            (Lines{"1001=OVIK_PDF", "1000=PAGE", "1070=1", "1000=SIZE", "1040=10.0", "1040=0.0", "1000=U", "1010=3.0",
                   "1020=4.0", "1000=V", "1010=-4.0", "1020=3.0", "1000=CLIP", "1070=0", "1000=BG", "1070=0"}));
  u.clipping = true;
  u.name = "Sheet";
  b = body(make_entity(doc::make_kind(u), 0x40), ctx);
  EXPECT_TRUE(has(b, "11=1.0"));
  EXPECT_EQ(between(b, "1000=CLIP", "1000=BG"), (Lines{"1000=CLIP", "1070=2", "1010=0.0", "1020=0.0", "1010=1.0", "1020=1.0"}));
  EXPECT_EQ(b.back(), "1000=Sheet");
}

TEST(DxfWriteImage, DefinitionRecords) {
  io::DxfWriteContext ctx;
  ctx.image_dictionary = "D1";
  ctx.image_variables = "D2";
  io::DefinitionEntry used;
  used.handle = "A0";
  used.name = "plan";
  used.path = "plan.png";
  used.users = {{"R1", 0x3C}, {"R2", 0x41}};
  used.size_u = 640;
  used.size_v = 480;
  used.pixel_u = std::numeric_limits<double>::infinity();
  io::DefinitionEntry unused;
  unused.handle = "A5";
  unused.name = "spare";
  ctx.image_definitions = {used, unused};
  const Lines all = lines(io::write_image_definition_records(ctx, "C"));
  EXPECT_EQ(between(all, "0=IMAGEDEF", "100=AcDbRasterImageDef"),
            (Lines{"0=IMAGEDEF", "5=A0", "102={ACAD_REACTORS", "330=D1", "330=R1", "330=R2", "102=}", "330=D1"}));
  EXPECT_TRUE(has(all, "11=0.0"));
  // Both reactors follow their definition, before the next one, whose reactor group holds only
  // the dictionary.
  const auto first_reactor = std::find(all.begin(), all.end(), "0=IMAGEDEF_REACTOR");
  const auto second_def = std::find(all.begin(), all.end(), "5=A5");
  EXPECT_LT(first_reactor, second_def);
  EXPECT_EQ(std::count(all.begin(), all.end(), "0=IMAGEDEF_REACTOR"), 2);
  EXPECT_EQ(Lines(second_def, second_def + 4), (Lines{"5=A5", "102={ACAD_REACTORS", "330=D1", "102=}"}));
  EXPECT_EQ(std::count(all.begin(), all.end(), "0=RASTERVARIABLES"), 1);

  io::DxfWriteContext pdf;
  EXPECT_TRUE(io::write_pdf_definition_records(pdf, "C").empty());
  pdf.pdf_dictionary = "E1";
  io::DefinitionEntry sheet;
  sheet.handle = "B0";
  sheet.name = "sheet_p12";
  sheet.path = "sheet.pdf";
  sheet.page = 12;
  sheet.users = {{"", 0x3C}, {"", 0x41}};
  pdf.pdf_definitions = {sheet};
  const Lines p = lines(io::write_pdf_definition_records(pdf, "C"));
  EXPECT_EQ(between(p, "0=PDFDEFINITION", "none"),
            (Lines{"0=PDFDEFINITION", "5=B0", "102={ACAD_REACTORS", "330=E1", "330=3C", "330=41", "102=}", "330=E1",
                   "100=AcDbUnderlayDefinition", "1=sheet.pdf", "2=12", "280=0"}));
}

TEST(DxfWriteImage, ImagesAndUnderlaysReadBackWithTheirFiles) {
  doc::Drawing d = doc::new_imperial_drawing();
  doc::Image im = image_of("images/site.png");
  im.clipping = true;
  im.clip = {{0, 0}, {100, 0}, {50, 80}};
  im.resolutionUnits = 2;
  (void)add_to_model(d, doc::make_kind(im));
  doc::PdfUnderlay u;
  u.path = "sheets/plan.pdf";
  u.page = 2;
  u.size = {612, 792};
  u.sized = true;
  u.u = {0, 2, 0};
  u.v = {-2, 0, 0};
  u.insert = {1, 2, 0};
  u.on = true;
  u.contrast = 80;
  (void)add_to_model(d, doc::make_kind(u));
  for (auto v : kAllReleases) {
    const auto saved = io::save_dxf_bytes(d, v, io::DxfFileFormat::Text);
    EXPECT_TRUE(saved.warnings.empty());
    EXPECT_EQ(dxf_check::check_file(saved.bytes, std::string(ovik::dxf::dxf_version_ac_name(v))), Lines{});
    const auto read = dxf_read_test::read_ok(saved.bytes);
    const doc::Image* ib = nullptr;
    const doc::PdfUnderlay* ub = nullptr;
    for (const auto& e : read.drawing.model_space) {
      if (const auto* x = doc::kind_if<doc::Image>(e.kind)) ib = x;
      if (const auto* x = doc::kind_if<doc::PdfUnderlay>(e.kind)) ub = x;
    }
    ASSERT_TRUE(ib && ub);
    EXPECT_EQ(ib->path, im.path);
    EXPECT_EQ(ib->name, "site");
    EXPECT_EQ(ib->clip, im.clip);
    EXPECT_EQ(ib->resolutionUnits, 2);
    EXPECT_EQ(ib->brightness, 100);
    EXPECT_EQ(ub->path, u.path);
    EXPECT_EQ(ub->page, 2u);
    EXPECT_EQ(ub->name, "plan_p2");
    EXPECT_EQ(ub->size, u.size);
    EXPECT_EQ(ub->u, u.u);
    EXPECT_EQ(ub->v, u.v);
    EXPECT_EQ(ub->contrast, 80);
  }
}

}  // namespace dxf_write_areas_tests
