// Reading filled areas and sheet entities: hatch boundary paths (their structure, refusals and
// flattening budget), hatch and polygon records, viewports, raster images, PDF underlays, the
// links to their definitions and the program's regions.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <cmath>
#include <numbers>
#include <random>
#include <span>

#include "doc/kinds/hatch.hpp"
#include "doc/kinds/image.hpp"
#include "doc/kinds/unknown.hpp"
#include "doc/kinds/viewport.hpp"
#include "doc/placement.hpp"
#include "dxf/sections.hpp"
#include "dxf_read_test_util.hpp"
#include "test_files.hpp"
#include "io/dxf_read/definitions.hpp"
#include "io/dxf_read/entity_reader.hpp"
#include "io/dxf_read/hatch_readers.hpp"
#include "io/dxf_read/polyline_readers.hpp"
#include "io/dxf_read/post_read.hpp"
#include "io/dxf_read/sheet_readers.hpp"

namespace dxf_read_areas_tests {

using namespace dxf_read_test;
namespace doc = ovik::doc;
namespace io = ovik::io;
using Tags = std::vector<DxfTag>;
namespace geom = ovik::geom;

constexpr double kPi = std::numbers::pi;

struct Budget {
  std::uint64_t points = io::kHatchFileBudget;
  std::uint64_t coarse = 0;
  io::HatchBudget get() { return io::HatchBudget{points, coarse}; }
};

std::optional<io::HatchLoops> loops_of(const Tags& tags, Budget& b) { return io::read_hatch_loops(tags, b.get()); }
std::optional<io::HatchLoops> loops_of(const Tags& tags) {
  Budget b;
  return loops_of(tags, b);
}

Tags cat(std::initializer_list<Tags> parts) {
  Tags out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// One edge path: 92 = flags, 93 = edge count, then the edge groups.
Tags edge_path(std::int64_t flags, std::int64_t edges, Tags body) {
  return cat({{I(92, flags), I(93, edges)}, std::move(body)});
}
Tags line_edge(double x1, double y1, double x2, double y2) {
  return {I(72, 1), R(10, x1), R(20, y1), R(11, x2), R(21, y2)};
}

// ---- boundary paths ----------------------------------------------------------------------------

TEST(DxfHatchLoops, PathStructureAndRefusals) {
  struct Case {
    const char* name;
    Tags tags;
    std::optional<std::size_t> loops;  // none: refused
  };
  const Case cases[] = {
      {"no group 91", {I(92, 2), I(93, 0)}, std::nullopt},
      {"91 = 0", {I(91, 0)}, 0},
      {"91 negative", {I(91, -4)}, 0},
      {"two announced, one there", cat({{I(91, 2)}, edge_path(1, 1, line_edge(0, 0, 1, 0))}), std::nullopt},
      {"92 is the last group", {I(91, 1), I(92, 2)}, std::nullopt},
      {"no 93 after the 92", {I(91, 1), I(92, 2), I(72, 0), I(73, 1)}, std::nullopt},
      {"counted edge without its 72", cat({{I(91, 1)}, edge_path(1, 2, line_edge(0, 0, 1, 0))}), std::nullopt},
      {"vertex 20 missing", {I(91, 1), I(92, 2), I(72, 0), I(73, 1), I(93, 2), R(10, 0), R(20, 0), R(10, 1), R(30, 0)},
       std::nullopt},
      {"unknown edge type still counts", cat({{I(91, 1)}, edge_path(1, 2, cat({{I(72, 9)}, line_edge(0, 0, 1, 0)}))}), 1},
  };
  for (const auto& c : cases) {
    const auto got = loops_of(c.tags);
    ASSERT_EQ(got.has_value(), c.loops.has_value()) << c.name;
    if (got) EXPECT_EQ(got->loops.size(), *c.loops) << c.name;
  }
}

TEST(DxfHatchLoops, PolylineAndLineEdgePaths) {
  // A polyline path with bulges: each vertex as written, the bulge optional per vertex.
  auto got = loops_of({I(91, 1), I(92, 2), I(72, 1), I(73, 1), I(93, 3), R(10, 0), R(20, 0), R(42, 1), R(10, 1), R(20, 0),
                       R(10, 1), R(20, 1)});
  ASSERT_TRUE(got);
  const auto& v = got->loops.at(0).vertices;
  ASSERT_EQ(v.size(), 3u);
  EXPECT_EQ(v[0].bulge, 1.0);
  EXPECT_EQ(v[1].bulge, 0.0);
  EXPECT_EQ(got->loops[0].boundary_flags, 2);
  EXPECT_FALSE(got->loops[0].outer);
  // A polyline path whose last vertex repeats the first loses it.
  got = loops_of({I(91, 1), I(92, 3), I(72, 0), I(73, 1), I(93, 3), R(10, 0), R(20, 0), R(10, 1), R(20, 0), R(10, 0),
                  R(20, 0)});
  ASSERT_TRUE(got);
  EXPECT_EQ(got->loops[0].vertices.size(), 2u);
  EXPECT_TRUE(got->loops[0].outer);
  // Four line edges of a unit square, corner to corner: four vertices.
  got = loops_of(cat({{I(91, 1)}, edge_path(1, 4, cat({line_edge(0, 0, 1, 0), line_edge(1, 0, 1, 1), line_edge(1, 1, 0, 1),
                                                        line_edge(0, 1, 0, 0)}))}));
  ASSERT_TRUE(got);
  const auto& sq = got->loops[0].vertices;
  ASSERT_EQ(sq.size(), 4u);
  EXPECT_EQ(sq[2].p, (geom::Vec2{1, 1}));
}

TEST(DxfHatchLoops, CircularArcEdges) {
  // A full circle counter-clockwise: start, middle and end points, the first two bulged 1; the
  // end coincides with the start and is dropped.
  auto got = loops_of(cat({{I(91, 1)}, edge_path(1, 1, {I(72, 2), R(10, 0), R(20, 0), R(40, 2), R(50, 0), R(51, 360), I(73, 1)})}));
  ASSERT_TRUE(got);
  auto v = got->loops[0].vertices;
  ASSERT_EQ(v.size(), 2u);
  EXPECT_NEAR(v[0].bulge, 1.0, 1e-12);
  EXPECT_NEAR(v[1].bulge, 1.0, 1e-12);
  EXPECT_NEAR(v[1].p.x, -2.0, 1e-12);
  // Clockwise from 0 to 90 degrees: angles measured clockwise.
  got = loops_of(cat({{I(91, 1)}, edge_path(1, 1, {I(72, 2), R(10, 5), R(20, 5), R(40, 1), R(50, 0), R(51, 90), I(73, 0)})}));
  ASSERT_TRUE(got);
  v = got->loops[0].vertices;
  ASSERT_EQ(v.size(), 2u);
  EXPECT_EQ(v[0].p, (geom::Vec2{6, 5}));
  EXPECT_NEAR(v[1].p.x, 5.0, 1e-12);
  EXPECT_NEAR(v[1].p.y, 4.0, 1e-12);
  EXPECT_NEAR(v[0].bulge, std::tan(-kPi / 8), 1e-12);
}

TEST(DxfHatchLoops, EllipseAndSplineEdgesBecomeChordsWithinTheBudget) {
  const Tags ellipse = cat({{I(91, 1)}, edge_path(1, 1, {I(72, 3), R(10, 0), R(20, 0), R(11, 4), R(21, 0), R(40, 0.5),
                                                          R(50, 0), R(51, 360), I(73, 1)})});
  Budget plenty;
  auto got = loops_of(ellipse, plenty);
  ASSERT_TRUE(got);
  EXPECT_GT(got->loops[0].vertices.size(), 8u);
  EXPECT_FALSE(got->approximated);
  EXPECT_LT(plenty.points, io::kHatchFileBudget);
  for (const auto& v : got->loops[0].vertices) {
    EXPECT_EQ(v.bulge, 0.0);
    EXPECT_NEAR(v.p.x * v.p.x / 16 + v.p.y * v.p.y / 4, 1.0, 1e-9);
  }
  // With the budget used up: nine points (the ninth coincides with the first and is dropped by
  // the closing rule), and the record is counted as read coarsely.
  Budget none{0, 0};
  got = loops_of(ellipse, none);
  ASSERT_TRUE(got);
  EXPECT_TRUE(got->approximated);
  EXPECT_EQ(got->loops[0].vertices.size(), 8u);
  EXPECT_EQ(none.coarse, 1u);
  // A spline of four control points without valid knots: a clamped cubic through them, ending at
  // the last control point; with no budget, the control points themselves.
  const Tags spline = cat({{I(91, 1)}, edge_path(1, 1, {I(72, 4), I(94, 3), I(73, 0), I(74, 0), I(95, 0), I(96, 4), R(10, 0),
                                                         R(20, 0), R(10, 1), R(20, 2), R(10, 3), R(20, 2), R(10, 4),
                                                         R(20, 0)})});
  got = loops_of(spline);
  ASSERT_TRUE(got);
  EXPECT_GT(got->loops[0].vertices.size(), 4u);
  EXPECT_EQ(got->loops[0].vertices.back().p, (geom::Vec2{4, 0}));
  Budget spent{0, 0};
  got = loops_of(spline, spent);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->loops[0].vertices.size(), 4u);
}

TEST(DxfHatchLoops, SourceHandles) {
  const auto got = loops_of(cat({{I(91, 1)}, edge_path(1, 1, line_edge(0, 0, 1, 0)),
                                 {I(97, 3), T(330, "2A"), T(330, "0"), T(330, "xyz"), I(75, 0)}}));
  ASSERT_TRUE(got);
  EXPECT_EQ(got->loops[0].sources, (std::vector<doc::Handle>{doc::Handle{0x2A}}));
}

// ---- hatch records -------------------------------------------------------------------------------

const Tags kSquare = {I(91, 1), I(92, 3), I(72, 0), I(73, 1), I(93, 4), R(10, 0), R(20, 0), R(10, 1), R(20, 0),
                      R(10, 1), R(20, 1), R(10, 0), R(20, 1), I(97, 0)};

doc::Hatch hatch_of(const Tags& tags) {
  Budget b;
  auto h = io::read_dxf_hatch(tags, b.get());
  EXPECT_TRUE(h.has_value());
  return h ? *h : doc::Hatch{};
}

TEST(DxfHatchReader, PatternNameAndFill) {
  struct Case {
    Tags head;
    const char* pattern;
    bool solid;
  };
  const Case cases[] = {{{T(2, "ansi31"), I(70, 0)}, "ANSI31", false},
                        {{T(2, "Solid"), I(70, 0)}, "SOLID", true},
                        {{}, "SOLID", true},
                        {{T(2, "NET"), I(70, 1)}, "NET", true}};
  for (const auto& c : cases) {
    const auto h = hatch_of(cat({c.head, kSquare}));
    EXPECT_EQ(h.pattern, c.pattern);
    EXPECT_EQ(h.solid, c.solid) << c.pattern;
  }
  // A solid fill takes no pattern lines even when the record has some.
  const auto solid = hatch_of(cat({{T(2, "SOLID"), I(70, 1)}, kSquare, {I(78, 1), R(53, 45), R(43, 0), R(44, 0), R(45, 0), R(46, 1)}}));
  EXPECT_TRUE(solid.patternLines.empty());
}

TEST(DxfHatchReader, PatternLinesIntoThePatternFrame) {
  const auto h = hatch_of(cat({{T(2, "X"), I(70, 0)}, kSquare,
                               {R(52, 0), R(41, 2), I(77, 0), I(78, 1), R(53, 45), R(43, 1), R(44, 0), R(45, -0.5),
                                R(46, 0.5), I(79, 1), R(49, 0.25)}}));
  ASSERT_EQ(h.patternLines.size(), 1u);
  const auto& l = h.patternLines[0];
  EXPECT_DOUBLE_EQ(l.angle, 45.0);
  EXPECT_DOUBLE_EQ(l.origin.x, 0.5);
  EXPECT_NEAR(l.delta.x, 0.0, 1e-12);
  EXPECT_NEAR(l.delta.y, 0.3535533905932738, 1e-12);
  EXPECT_EQ(l.dashes, (std::vector<double>{0.125}));
  // A 78 not followed by a 53 gives no lines; the 257th dash of a line is not read.
  EXPECT_TRUE(hatch_of(cat({{T(2, "X")}, kSquare, {I(78, 1), R(43, 0), R(53, 0)}})).patternLines.empty());
  Tags many = cat({{T(2, "X")}, kSquare, {I(78, 1), R(53, 0), R(43, 0), R(44, 0), R(45, 0), R(46, 1), I(79, 300)}});
  for (int i = 0; i < 300; ++i) many.push_back(R(49, 1));
  EXPECT_EQ(hatch_of(many).patternLines.at(0).dashes.size(), 256u);
}

TEST(DxfHatchReader, Gradients) {
  // The standard groups: colour slots opened by 463; a 421 before any slot is ignored.
  auto h = hatch_of(cat({{T(2, "SOLID")}, kSquare,
                         {I(450, 1), R(460, 0.5), R(461, 1.0), T(470, "CYLINDER"), I(463, 0), I(63, 1), I(463, 1),
                          I(421, 16711680)}}));
  ASSERT_TRUE(h.gradient);
  EXPECT_EQ(h.gradient->name, "CYLINDER");
  EXPECT_EQ(h.gradient->angle, 0.5);
  EXPECT_FALSE(h.gradient->centered);
  EXPECT_EQ(h.gradient->color1, doc::Color(ovik::colour::Index{1}));
  EXPECT_EQ(h.gradient->color2, doc::Color(ovik::colour::True{{255, 0, 0}}));
  h = hatch_of(cat({{T(2, "SOLID")}, kSquare, {I(450, 1), I(421, 255)}}));
  ASSERT_TRUE(h.gradient);
  EXPECT_EQ(h.gradient->name, "LINEAR");
  EXPECT_EQ(h.gradient->color1, doc::Color(ovik::colour::Index{5}));
  EXPECT_EQ(h.gradient->color2, doc::Color(ovik::colour::Index{7}));
  // The program's extended data counts only without a group 450.
  const Tags xdata = {T(1001, "OVIK"), T(1000, "GRADIENT"), T(1000, "SPHERICAL"), T(1000, "red"), T(1000, "nonsense"),
                      R(1040, 1.25), I(1070, 0)};
  h = hatch_of(cat({{T(2, "SOLID")}, kSquare, {I(450, 0)}, xdata}));
  EXPECT_FALSE(h.gradient);
  h = hatch_of(cat({{T(2, "SOLID")}, kSquare, xdata}));
  ASSERT_TRUE(h.gradient);
  EXPECT_EQ(h.gradient->name, "SPHERICAL");
  EXPECT_EQ(h.gradient->color1, doc::Color(ovik::colour::Index{1}));
  EXPECT_EQ(h.gradient->color2, doc::Color(ovik::colour::Index{7}));
  EXPECT_EQ(h.gradient->angle, 1.25);
  EXPECT_FALSE(h.gradient->centered);
}

TEST(DxfHatchReader, OriginAndBackgroundFromTheProgramsData) {
  const auto h = hatch_of(cat({{T(2, "SOLID")}, kSquare,
                               {T(1001, "TESSARON"), T(1000, "HATCH"), R(1011, 2), R(1021, 3), R(1031, 0), T(1000, "blue")}}));
  EXPECT_EQ(h.origin, (geom::Vec2{2, 3}));
  EXPECT_EQ(h.background, doc::Color(ovik::colour::Index{5}));
}

TEST(DxfHatchReader, TiltedAndMirroredPlanes) {
  // Seen from below: mirrored in place, the pattern angle mirrored too.
  auto e = [](geom::Vec3 extrusion, double angle) {
    std::uint64_t cells = 1, budget = io::kHatchFileBudget, coarse = 0;
    Tags t = cat({{T(100, "AcDbEntity"), T(100, "AcDbHatch"), R(10, 0), R(20, 0), R(30, 5), R(210, extrusion.x),
                   R(220, extrusion.y), R(230, extrusion.z), T(2, "ANSI31"), I(70, 0)},
                  kSquare, {R(52, angle)}});
    return io::read_dxf_entity("HATCH", t, cells, budget, coarse);
  };
  auto down = e({0, 0, -1}, 0);
  ASSERT_TRUE(down);
  const auto* h = doc::kind_if<doc::Hatch>(down->kind);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->loops[0].vertices[1].p, (geom::Vec2{-1, 0}));
  EXPECT_DOUBLE_EQ(h->angle, kPi);
  EXPECT_EQ(down->common.extrusion.z, -1.0);
  // A tilted plane is projected: extrusion up, elevation the mean height.
  auto tilted = e({1, 0, 0}, 0);
  h = doc::kind_if<doc::Hatch>(tilted->kind);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(tilted->common.extrusion, (geom::Vec3{0, 0, 1}));
  EXPECT_NEAR(h->elevation, 0.5, 1e-9);
}

TEST(DxfHatchReader, ARefusedBoundaryKeepsTheRecordWhole) {
  std::uint64_t cells = 1, budget = io::kHatchFileBudget, coarse = 0;
  for (const char* kind : {"HATCH", "MPOLYGON"}) {
    const Tags t = {T(100, "AcDbEntity"), T(8, "Walls"), T(2, "SOLID"), I(91, 2), I(92, 2), I(93, 0)};
    const auto e = io::read_dxf_entity(kind, t, cells, budget, coarse);
    ASSERT_TRUE(e) << kind;
    const auto* u = doc::kind_if<doc::Unknown>(e->kind);
    ASSERT_NE(u, nullptr) << kind;
    EXPECT_EQ(u->dxf_type, kind);
    EXPECT_EQ(u->tags.size(), t.size());
  }
}

TEST(DxfHatchReader, ARefusedBoundaryIsNamedInTheReadNotes) {
  Dxf f;
  f.section("ENTITIES")
      .add({T(0, "HATCH"), T(5, "30"), T(100, "AcDbEntity"), T(8, "0"), T(100, "AcDbHatch"), T(2, "SOLID"), I(91, 3)})
      .endsec()
      .eof();
  const auto read = read_ok(f.text());
  EXPECT_EQ(read.drawing.model_space.size(), 1u);
  EXPECT_NE(std::find(read.notes.begin(), read.notes.end(),
                      "DXF: 1 hatch or polygon has a boundary Ovik cannot read; it is kept as written."),
            read.notes.end());
}

// ---- polygons ------------------------------------------------------------------------------------

doc::MPolygon mpolygon_of(const Tags& tags) {
  Budget b;
  auto m = io::read_dxf_mpolygon(tags, b.get());
  EXPECT_TRUE(m.has_value());
  return m ? *m : doc::MPolygon{};
}

TEST(DxfMPolygonReader, FillOriginAndLoopFlags) {
  const Tags two = {I(91, 2),  I(92, 3),  I(72, 0),  I(73, 1), I(93, 3), R(10, 0), R(20, 0), R(10, 9), R(20, 0),
                    R(10, 9),  R(20, 9),  I(92, 2),  I(72, 0), I(73, 1), I(93, 3), R(10, 1), R(20, 1), R(10, 2),
                    R(20, 1),  R(10, 2),  R(20, 2)};
  const Tags head = {T(2, "SOLID"), I(70, 1), R(10, 7), R(20, 8), R(30, 0)};
  struct Case {
    const char* name;
    Tags tags;
    bool fill;
    geom::Vec2 origin;
    std::int64_t flags0, flags1;
  };
  const Tags marker_without_loops = {T(1001, "OVIK"), T(1000, "MPOLYGON"), I(1070, 0), R(1011, 5), R(1021, 6)};
  const Tags marker_with_loops = {T(1001, "OVIK"), T(1000, "MPOLYGON"), I(1070, 1), R(1011, 5), R(1021, 6), R(1031, 0),
                                  T(1000, "LOOPS"), I(1070, 2), I(1070, 1), I(1070, 0)};
  const Tags three_flags = {T(1001, "OVIK"), T(1000, "MPOLYGON"), I(1070, 1), R(1011, 5), R(1021, 6), R(1031, 0),
                            T(1000, "LOOPS"), I(1070, 3), I(1070, 1), I(1070, 0), I(1070, 0)};
  const Case cases[] = {
      {"71 absent", cat({head, two}), true, {7, 8}, 3, 2},
      {"71 = 0", cat({head, {I(71, 0)}, two}), false, {7, 8}, 3, 2},
      {"marker without LOOPS", cat({head, {I(71, 1)}, two, marker_without_loops}), true, {7, 8}, 3, 2},
      {"marker with LOOPS", cat({head, {I(71, 0)}, two, marker_with_loops}), true, {5, 6}, 1, 0},
      {"LOOPS of another length", cat({head, two, three_flags}), true, {5, 6}, 3, 2},
  };
  for (const auto& c : cases) {
    const auto m = mpolygon_of(c.tags);
    EXPECT_EQ(m.fill, c.fill) << c.name;
    EXPECT_EQ(m.origin, c.origin) << c.name;
    ASSERT_EQ(m.loops.size(), 2u) << c.name;
    EXPECT_EQ(m.loops[0].boundary_flags, c.flags0) << c.name;
    EXPECT_EQ(m.loops[1].boundary_flags, c.flags1) << c.name;
    EXPECT_EQ(m.loops[0].outer, (c.flags0 & 1) != 0) << c.name;
    EXPECT_TRUE(m.solid);
    EXPECT_TRUE(m.patternLines.empty());
  }
}

// ---- viewports -----------------------------------------------------------------------------------

doc::Viewport viewport_of(const Tags& tags) { return io::read_dxf_viewport(tags); }

TEST(DxfViewportReader, SizesViewCentreAndTwist) {
  auto vp = viewport_of({});
  EXPECT_EQ(vp.width, 1.0);
  EXPECT_EQ(vp.height, 1.0);
  EXPECT_EQ(vp.viewHeight, 1.0);
  EXPECT_TRUE(vp.on);
  EXPECT_EQ(viewport_of({T(40, "wide")}).width, 0.0);
  struct Twist {
    double degrees, radians;
  };
  for (const Twist t : {Twist{-90, 3 * kPi / 2}, Twist{720, 0}, Twist{30, kPi / 6}})
    EXPECT_NEAR(viewport_of({R(51, t.degrees)}).twist, t.radians, 1e-12) << t.degrees;
  vp = viewport_of({R(12, 10), R(22, 0), R(17, 5), R(27, 5), R(51, 90)});
  EXPECT_NEAR(vp.viewCenter.x, 5.0, 1e-12);
  EXPECT_NEAR(vp.viewCenter.y, -5.0, 1e-12);
}

TEST(DxfViewportReader, IdentifierAndStatus) {
  struct Case {
    Tags tags;
    std::uint32_t id;
    bool locked, on;
    std::optional<doc::Handle> clip;
  };
  const Case cases[] = {
      {{I(69, 0)}, 0, false, true, std::nullopt},
      {{I(69, 40000)}, 0, false, true, std::nullopt},
      {{I(69, 2)}, 2, false, true, std::nullopt},
      {{I(90, 16384)}, 0, true, true, std::nullopt},
      {{I(90, 131072)}, 0, false, false, std::nullopt},
      {{I(90, 65536), T(340, "2A")}, 0, false, true, doc::Handle{0x2A}},
      {{I(90, 65536)}, 0, false, true, std::nullopt},
      {{I(90, 0), T(340, "2A")}, 0, false, true, std::nullopt},
  };
  for (const auto& c : cases) {
    const auto vp = viewport_of(c.tags);
    EXPECT_EQ(vp.id, c.id);
    EXPECT_EQ(vp.locked, c.locked);
    EXPECT_EQ(vp.on, c.on);
    EXPECT_EQ(vp.clip, c.clip);
  }
}

TEST(DxfViewportReader, LayerSettingsFromTheProgramsData) {
  const auto vp = viewport_of({T(1001, "tessaron"), T(1000, "VPFROZEN"), T(1002, "{"), T(1000, "Walls"), T(1000, "Doors"),
                               T(1002, "}"), T(1000, "VPCOLORS"), T(1002, "{"), T(1000, "Walls"), T(1000, "1"),
                               T(1000, "Doors"), T(1000, "nonsense"), T(1000, "Extra"), T(1002, "}")});
  EXPECT_EQ(vp.frozenLayers, (std::vector<std::string>{"Walls", "Doors"}));
  ASSERT_EQ(vp.layerColors.size(), 1u);
  EXPECT_EQ(vp.layerColors[0].first, "Walls");
  EXPECT_EQ(vp.layerColors[0].second, doc::Color(ovik::colour::Index{1}));
}

TEST(DxfViewportReader, FrozenLayersByHandleComeFirstOnceEach) {
  io::DxfReadState state;
  state.layer_handles = {{"A1", "Walls"}, {"A2", "Doors"}, {"A3", "Hidden"}};
  doc::Viewport vp;
  vp.frozenLayers = {"WALLS", "Roof"};
  doc::EntityKind kind = doc::make_kind(vp);
  const Tags tags = {T(102, "{ACAD_REACTORS"), T(331, "A3"), T(102, "}"), T(331, "a1"), T(341, "A2"), T(1001, "OVIK"),
                     T(331, "A3")};
  io::post_read_entity("VIEWPORT", tags, doc::Handle{0x50}, kind, state);
  EXPECT_EQ(doc::kind_if<doc::Viewport>(kind)->frozenLayers, (std::vector<std::string>{"Walls", "Doors", "Roof"}));
}

// ---- raster images and PDF underlays ---------------------------------------------------------------

TEST(DxfImageReader, DefaultsRangesAndClip) {
  auto im = io::read_dxf_image(Tags{});
  EXPECT_EQ(im.size, (geom::Vec2{1, 1}));
  EXPECT_EQ(im.display, 7);
  EXPECT_EQ(im.brightness, 50);
  EXPECT_EQ(im.contrast, 50);
  EXPECT_EQ(im.fade, 0);
  EXPECT_FALSE(im.clipping);
  EXPECT_TRUE(im.clip.empty());
  struct Case {
    Tags tags;
    int brightness;
    int display;
  };
  for (const Case& c : {Case{{I(281, 150), I(70, 70000)}, 100, 7}, Case{{I(281, -5), I(70, 15)}, 0, 15}}) {
    im = io::read_dxf_image(c.tags);
    EXPECT_EQ(im.brightness, c.brightness);
    EXPECT_EQ(im.display, c.display);
  }
  const Tags four = {R(14, 0), R(24, 0), R(14, 9), R(24, 0), R(14, 9), R(24, 9), R(14, 0), R(24, 9)};
  EXPECT_EQ(io::read_dxf_image(cat({{I(71, 1)}, four})).clip.size(), 2u);
  EXPECT_EQ(io::read_dxf_image(cat({{I(71, 2)}, four})).clip.size(), 4u);
  EXPECT_EQ(io::read_dxf_image(Tags{R(14, 0), R(24, 0), R(14, 1), R(24, 1), R(14, 2)}).clip.size(), 2u);
  // Groups of an earlier subclass are not read once the image's marker is there.
  im = io::read_dxf_image(Tags{R(10, 5), T(100, "AcDbRasterImage"), R(20, 1)});
  EXPECT_EQ(im.insert, (geom::Vec3{0, 1, 0}));
}

TEST(DxfUnderlayReader, StandardGroups) {
  auto u = io::read_dxf_pdf_underlay(Tags{});
  EXPECT_EQ(u.page, 1u);
  EXPECT_EQ(u.u, (geom::Vec3{1, 0, 0}));
  EXPECT_EQ(u.v, (geom::Vec3{0, 1, 0}));
  EXPECT_TRUE(u.on);
  EXPECT_EQ(u.contrast, 100);
  EXPECT_EQ(u.size, (geom::Vec2{1, 1}));
  EXPECT_FALSE(u.sized);
  u = io::read_dxf_pdf_underlay(Tags{R(50, 90), R(41, 2), R(42, 3), I(281, 250), I(282, -5)});
  EXPECT_NEAR(u.u.y, 2.0, 1e-12);
  EXPECT_NEAR(u.v.x, -3.0, 1e-12);
  EXPECT_EQ(u.contrast, 100);
  EXPECT_EQ(u.fade, 0);
  const Tags four = {R(11, 0), R(21, 0), R(11, 9), R(21, 0), R(11, 9), R(21, 9), R(11, 0), R(21, 9)};
  u = io::read_dxf_pdf_underlay(cat({{I(280, 3)}, four}));
  EXPECT_TRUE(u.clipping);
  EXPECT_EQ(u.clip.size(), 4u);
  EXPECT_TRUE(io::read_dxf_pdf_underlay(cat({{I(280, 2)}, four})).clip.empty());
  struct Page {
    const char* text;
    std::uint32_t page;
  };
  for (const Page p : {Page{"Page 12", 12}, Page{"abc", 1}, Page{"0", 1}, Page{" 7 ", 7}, Page{"99999999999", 1}})
    EXPECT_EQ(io::page_number_from_text(p.text), p.page) << p.text;
}

TEST(DxfUnderlayReader, ProgramsExtendedData) {
  struct Case {
    const char* name;
    Tags xdata;
    std::uint32_t page;
    geom::Vec2 size;
    std::size_t clip;
    geom::Vec3 u;
  };
  const Case cases[] = {
      {"page 0", {T(1000, "PAGE"), I(1070, 0)}, 1, {1, 1}, 0, {1, 0, 0}},
      {"size", {T(1000, "size"), R(1040, 612), R(1040, 792)}, 1, {612, 792}, 0, {1, 0, 0}},
      {"zero height", {T(1000, "SIZE"), R(1040, 612), R(1040, 0)}, 1, {1, 1}, 0, {1, 0, 0}},
      {"clip of three", {T(1000, "CLIP"), I(1070, 3), R(1010, 0), R(1020, 0), R(1010, 1), R(1020, 0), R(1010, 1), R(1020, 1)},
       1, {1, 1}, 3, {1, 0, 0}},
      {"clip without its count", {T(1000, "CLIP"), R(1040, 3)}, 1, {1, 1}, 0, {1, 0, 0}},
      {"u with a wrong group", {T(1000, "U"), R(1010, 4), R(1040, 5), T(1000, "PAGE"), I(1070, 4)}, 4, {1, 1}, 0, {1, 0, 0}},
      {"u", {T(1000, "U"), R(1010, 4), R(1020, 5)}, 1, {1, 1}, 0, {4, 5, 0}},
  };
  for (const auto& c : cases) {
    const auto u = io::read_dxf_pdf_underlay(cat({{T(1001, "ovik_pdf")}, c.xdata}));
    EXPECT_EQ(u.page, c.page) << c.name;
    EXPECT_EQ(u.size, c.size) << c.name;
    EXPECT_EQ(u.clip.size(), c.clip) << c.name;
    EXPECT_EQ(u.u, c.u) << c.name;
  }
}

TEST(DxfDefinitions, ImagesAndUnderlaysTakeTheirDefinitions) {
  Dxf f;
  f.section("ENTITIES")
      .add({T(0, "IMAGE"), T(5, "40"), T(100, "AcDbEntity"), T(8, "0"), T(100, "AcDbRasterImage"), R(10, 1), R(20, 2), R(30, 0),
            R(11, 1), R(21, 0), R(31, 0), R(12, 0), R(22, 1), R(32, 0), R(13, 640), R(23, 480), T(340, " a0 ")})
      .add({T(0, "IMAGE"), T(5, "41"), T(100, "AcDbEntity"), T(8, "0"), T(100, "AcDbRasterImage"), R(13, 10), R(23, 10),
            T(340, "A9")})
      .add({T(0, "PDFUNDERLAY"), T(5, "42"), T(100, "AcDbEntity"), T(8, "0"), T(100, "AcDbUnderlayReference"), T(340, "B0")})
      .endsec()
      .section("OBJECTS")
      .add({T(0, "DICTIONARY"), T(5, "C"), T(3, "Plan"), T(350, "A0"), T(3, "Sheet"), T(350, "B0")})
      .add({T(0, "DICTIONARY"), T(5, "D"), T(3, "Later"), T(350, "A0"), T(3, "Second"), T(350, "B0")})
      .add({T(0, "IMAGEDEF"), T(5, "A0"), T(100, "AcDbRasterImageDef"), T(1, "c:\\plans\\plan.png"), R(10, 640), R(20, 480),
            R(11, 0.5), R(21, 0), I(281, 2)})
      .add({T(0, "PDFDEFINITION"), T(5, "B0"), T(100, "AcDbUnderlayDefinition"), T(100, "AcDbPdfDefinition"),
            T(1, "sheets.pdf"), T(2, "page 3")})
      .endsec()
      .eof();
  const auto read = read_ok(f.text());
  std::vector<const doc::Image*> images;
  const doc::PdfUnderlay* underlay = nullptr;
  for (const auto& e : read.drawing.model_space) {
    if (const auto* im = doc::kind_if<doc::Image>(e.kind)) images.push_back(im);
    if (const auto* u = doc::kind_if<doc::PdfUnderlay>(e.kind)) underlay = u;
  }
  ASSERT_EQ(images.size(), 2u);
  ASSERT_NE(underlay, nullptr);
  // The later dictionary names an image definition; the first one a PDF definition.
  EXPECT_EQ(images[0]->path, "c:\\plans\\plan.png");
  EXPECT_EQ(images[0]->name, "Later");
  EXPECT_EQ(images[0]->resolutionUnits, 2);
  // A pixel size with a zero side is no pixel size; the image keeps its own size in pixels.
  EXPECT_EQ(images[0]->pixelSize, (geom::Vec2{1, 1}));
  EXPECT_EQ(images[0]->size, (geom::Vec2{640, 480}));
  EXPECT_TRUE(images[1]->path.empty());
  EXPECT_EQ(underlay->path, "sheets.pdf");
  EXPECT_EQ(underlay->name, "Sheet");
  EXPECT_EQ(underlay->page, 3u);
}

TEST(DxfDefinitions, PathsPastTheTextBudgetAreCountedNotLostSilently) {
  std::vector<DxfTag> objects = {T(0, "IMAGEDEF"), T(5, "A0"), T(100, "AcDbRasterImageDef"), T(1, std::string(30000, 'p'))};
  const auto sections_of = [](const std::vector<DxfTag>& tags) { return ovik::dxf::split_dxf_sections(tags); };
  std::vector<DxfTag> all = {T(0, "SECTION"), T(2, "OBJECTS")};
  all.insert(all.end(), objects.begin(), objects.end());
  all.push_back(T(0, "ENDSEC"));
  doc::Drawing d = doc::new_drawing();
  io::DefinitionLinks links;
  for (std::uint64_t h = 0x100; h < 0x100 + 3; ++h) {
    doc::Image im;
    (void)doc::store_insert(d.model_space, doc::entity_from_kind(doc::make_kind(im), doc::Handle{h}));
    links.emplace(h, "A0");
  }
  // Room for two paths: the third image is counted.
  EXPECT_EQ(io::resolve_image_definitions(sections_of(all), d, links, 60000), 1u);
  std::size_t with_path = 0;
  for (const auto& e : d.model_space) with_path += doc::kind_if<doc::Image>(e.kind)->path.empty() ? 0 : 1;
  EXPECT_EQ(with_path, 2u);
}

// ---- regions -------------------------------------------------------------------------------------

TEST(DxfRegionReader, LoopsFromTheProgramsData) {
  doc::LwPolyline pl;
  pl.closed = true;
  pl.vertices = {{{0, 0}, 0, 0, 0}, {{9, 0}, 0, 0, 0}, {{9, 9}, 0, 0, 0}};
  const Tags tags = {T(1001, "OVIK"),  T(1000, "REGION"), T(1002, "{"),   I(1070, 1),   T(1000, "LOOP"),
                     I(1070, 0),       I(1071, 3),        R(1020, 7),     R(1010, 1),   R(1020, 1),
                     R(1030, 0),       R(1040, 0.5),      R(1010, 2),     R(1020, 1),   R(1010, 2),
                     R(1020, 2),       T(1000, "LOOP"),   R(1010, 5),     T(1000, "LOOP"), R(1010, 3),
                     R(1020, 3),       R(1010, 4),        R(1020, 4),     T(1002, "}")};
  const auto kind = io::resolve_region_polyline(tags, pl);
  ASSERT_TRUE(kind);
  const auto* r = doc::kind_if<doc::Region>(*kind);
  ASSERT_NE(r, nullptr);
  // The one-vertex loop is dropped; a LOOP without a 1070 is not outer.
  ASSERT_EQ(r->loops.size(), 3u);
  EXPECT_TRUE(r->loops[0].outer);
  EXPECT_EQ(r->loops[0].vertices.size(), 3u);
  EXPECT_FALSE(r->loops[1].outer);
  ASSERT_EQ(r->loops[1].vertices.size(), 3u);
  EXPECT_EQ(r->loops[1].vertices[0].bulge, 0.5);
  EXPECT_EQ(r->loops[1].vertices[0].p, (geom::Vec2{1, 1}));
  EXPECT_FALSE(r->loops[2].outer);
  EXPECT_EQ(r->loops[2].vertices.size(), 2u);
}

}  // namespace dxf_read_areas_tests

namespace dxf_read_areas_tests {

// Records of random groups from the codes these readers look at, numbers and texts mixed: every
// reader answers (a refusal at most) without reading past the record. Each record is read twice:
// alone in a buffer of its exact size (the sanitizer build catches a read past it), and as the
// head of a longer run of random groups, which must not change any answer.
TEST(DxfAreaReaders, RandomRecordsNeverReadPastTheirGroups) {
  std::mt19937 rng(22);
  const std::int32_t codes[] = {2,  10, 11, 12, 13, 14, 20, 21, 22, 23, 24, 40, 41, 42, 43, 44, 45, 46,
                                49, 50, 51, 52, 53, 63, 69, 70, 71, 72, 73, 74, 75, 78, 79, 90, 91, 92,
                                93, 94, 95, 96, 97, 100, 280, 281, 330, 340, 421, 450, 463, 1000, 1001, 1002,
                                1010, 1011, 1020, 1021, 1040, 1070};
  const char* texts[] = {"OVIK", "OVIK_PDF", "HATCH", "GRADIENT", "MPOLYGON", "LOOPS", "REGION", "LOOP", "{", "}",
                         "CLIP", "PAGE", "SIZE", "U", "NAME", "VPFROZEN", "VPCOLORS", "2A", "x", ""};
  std::uniform_int_distribution<std::size_t> pick_code(0, std::size(codes) - 1), pick_text(0, std::size(texts) - 1);
  std::uniform_int_distribution<int> small(-3, 12), kind(0, 2), length(0, 120);
  const auto random_groups = [&](int n) {
    Tags t;
    for (int i = 0; i < n; ++i) {
      const std::int32_t code = codes[pick_code(rng)];
      switch (kind(rng)) {
        case 0: t.push_back(I(code, small(rng))); break;
        case 1: t.push_back(R(code, small(rng) * 0.75)); break;
        default: t.push_back(T(code, texts[pick_text(rng)])); break;
      }
    }
    return t;
  };
  int answered = 0;
  for (int round = 0; round < 3000; ++round) {
    const Tags t = random_groups(length(rng));
    Tags longer = t;
    const Tags tail = random_groups(1 + length(rng));
    longer.insert(longer.end(), tail.begin(), tail.end());
    const std::span<const DxfTag> alone(t), head = std::span<const DxfTag>(longer).first(t.size());
    const std::uint64_t points = round % 3 == 0 ? 0u : 1000u;
    Budget b1{points, 0}, b2{points, 0};
    const auto hatch = io::read_dxf_hatch(alone, b1.get());
    EXPECT_EQ(hatch, io::read_dxf_hatch(head, b2.get())) << "round " << round;
    Budget b3{points, 0}, b4{points, 0};
    const auto polygon = io::read_dxf_mpolygon(alone, b3.get());
    EXPECT_EQ(polygon, io::read_dxf_mpolygon(head, b4.get())) << "round " << round;
    EXPECT_EQ(io::read_dxf_viewport(alone), io::read_dxf_viewport(head)) << "round " << round;
    EXPECT_EQ(io::read_dxf_image(alone), io::read_dxf_image(head)) << "round " << round;
    EXPECT_EQ(io::read_dxf_pdf_underlay(alone), io::read_dxf_pdf_underlay(head)) << "round " << round;
    doc::LwPolyline pl;
    pl.vertices = {{{0, 0}, 0, 0, 0}, {{1, 0}, 0, 0, 0}};
    const auto region = io::resolve_region_polyline(alone, pl);
    EXPECT_EQ(region, io::resolve_region_polyline(head, pl)) << "round " << round;
    answered += hatch.has_value() + polygon.has_value() + region.has_value();
  }
  // The records are not all refused: the comparisons above saw real answers.
  EXPECT_GT(answered, 0);
}

}  // namespace dxf_read_areas_tests

namespace dxf_read_areas_tests {

// The corpus drawings of other programs: their hatches and viewports are read as such, none of
// them kept as a record of its own.
TEST(DxfAreaReaders, CorpusHatchesAndViewportsAreReadAsTheirKinds) {
  const auto dir = ovik_test::corpus_dxf_dir();
  if (!std::filesystem::is_directory(dir)) GTEST_SKIP() << "no corpus at " << dir;
  const auto count = [](const doc::EntityStore& s, doc::KindIndex k) {
    return std::count_if(s.begin(), s.end(), [&](const doc::Entity& e) { return e.kind.index() == k; });
  };
  const auto kept_of_ours = [](const doc::EntityStore& s) {
    return std::count_if(s.begin(), s.end(), [](const doc::Entity& e) {
      const auto* u = doc::kind_if<doc::Unknown>(e.kind);
      return u && (u->dxf_type == "HATCH" || u->dxf_type == "MPOLYGON" || u->dxf_type == "VIEWPORT" ||
                   u->dxf_type == "IMAGE" || u->dxf_type == "PDFUNDERLAY");
    });
  };
  for (const char* name : {"ldwg_example_2018.dxf", "ldwg_example_2018_binary.dxf", "ezdxf_EntitiesOnLayouts_2004.dxf",
                           "ezdxf_hatches_2.dxf"}) {
    const auto read = read_ok(ovik_test::read_file_bytes(dir / name));
    std::ptrdiff_t viewports = 0, kept = kept_of_ours(read.drawing.model_space);
    for (const auto& l : read.drawing.layouts) {
      viewports += count(l.entities, doc::KindIndex::Viewport);
      kept += kept_of_ours(l.entities);
    }
    EXPECT_EQ(kept, 0) << name;
    if (std::string_view(name).starts_with("ldwg_example_2018"))
      EXPECT_EQ(count(read.drawing.model_space, doc::KindIndex::Hatch), 1) << name;
    if (std::string_view(name) == "ezdxf_EntitiesOnLayouts_2004.dxf") EXPECT_GE(viewports, 6) << name;
    if (std::string_view(name) == "ezdxf_hatches_2.dxf") EXPECT_EQ(count(read.drawing.model_space, doc::KindIndex::Hatch), 2);
  }
}

}  // namespace dxf_read_areas_tests
