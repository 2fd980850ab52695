// The polyline, spline, helix, face, wipeout and multiline readers, and multiline styles from the
// OBJECTS section.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "doc/kinds/curves.hpp"
#include "doc/kinds/mline.hpp"
#include "doc/kinds/surface.hpp"
#include "doc/kinds/unknown.hpp"
#include "dxf/sections.hpp"
#include "dxf_read_test_util.hpp"
#include "io/dxf_read/entity_reader.hpp"
#include "io/dxf_read/mline_styles.hpp"
#include "io/dxf_read/polyline_readers.hpp"
#include "io/dxf_read/shape_readers.hpp"
#include "io/save.hpp"

namespace dxf_read_shapes_tests {

using namespace dxf_read_test;
namespace doc = ovik::doc;
namespace io = ovik::io;
namespace geom = ovik::geom;
using doc::KindIndex;

constexpr double kPi = std::numbers::pi;

std::optional<doc::Entity> entity_of(std::string_view kind, const std::vector<DxfTag>& tags) {
  std::uint64_t cells = 4'000'000, hatch = 16'000'000, coarse = 0;
  return io::read_dxf_entity(kind, tags, cells, hatch, coarse);
}

// The tags followed by an extrusion.
std::vector<DxfTag> with_extrusion(std::vector<DxfTag> tags, geom::Vec3 e) {
  tags.push_back(R(210, e.x));
  tags.push_back(R(220, e.y));
  tags.push_back(R(230, e.z));
  return tags;
}

// ---- LWPOLYLINE --------------------------------------------------------------------------

TEST(DxfReadLwPolyline, VertexStreamAndFlags) {
  const auto e = entity_of("LWPOLYLINE", {T(100, "AcDbPolyline"), I(90, 7), I(70, 129), R(38, 2.5), R(43, 0.25), R(20, 99),
                                          R(10, 1), R(20, 2), R(10, 3), R(20, 4), R(42, 0.5), R(40, 1), R(41, 2), R(10, 5)});
  ASSERT_TRUE(e);
  const auto* pl = doc::kind_if<doc::LwPolyline>(e->kind);
  ASSERT_NE(pl, nullptr);
  ASSERT_EQ(pl->vertices.size(), 3u);  // the count in group 90 is not trusted
  EXPECT_EQ(pl->vertices[0], (geom::BulgeVertex{{1, 2}, 0, 0, 0}));  // the 20 before the first 10 is ignored
  EXPECT_EQ(pl->vertices[1], (geom::BulgeVertex{{3, 4}, 0.5, 1, 2}));
  EXPECT_EQ(pl->vertices[2], (geom::BulgeVertex{{5, 0}, 0, 0, 0}));
  EXPECT_TRUE(pl->closed);
  EXPECT_TRUE(pl->plinegen);
  EXPECT_EQ(pl->elevation, 2.5);
  EXPECT_EQ(pl->const_width, 0.25);
}

// The object-coordinate rule: an extrusion straight down mirrors in place and keeps the
// extrusion; any other tilted plane is projected onto world XY; an unusable extrusion leaves the
// shape as written.
TEST(DxfReadLwPolyline, ObjectCoordinateRules) {
  struct Case {
    const char* name;
    geom::Vec3 extrusion;
    geom::Vec3 want_extrusion;
    geom::BulgeVertex want_first;
    double want_elevation;
    double want_thickness;
  };
  const Case cases[] = {
      {"up", {0, 0, 1}, {0, 0, 1}, {{2, 3}, 0, 0, 0}, 5, 1},
      {"mirrored along -Z", {0, 0, -1}, {0, 0, -1}, {{-2, 3}, 0, 0, 0}, 5, 1},
      // Along +X the object's x runs along world Y, y along world Z and the elevation along world X.
      {"tilted onto +X", {1, 0, 0}, {0, 0, 1}, {{5, 2}, 0, 0, 0}, 3, 1},
      // Facing down on a tilted plane: projected, and the thickness follows the side.
      {"tilted and facing down", {0.6, 0, -0.8}, {0, 0, 1}, {{0, 0}, 0, 0, 0}, 0, -1},
      {"zero extrusion", {0, 0, 0}, {0, 0, 0}, {{2, 3}, 0, 0, 0}, 5, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto e = entity_of("LWPOLYLINE", with_extrusion({T(100, "AcDbPolyline"), R(38, 5), R(39, 1), R(10, 2), R(20, 3),
                                                           R(10, 6), R(20, 3)},
                                                          c.extrusion));
    ASSERT_TRUE(e);
    const auto* pl = doc::kind_if<doc::LwPolyline>(e->kind);
    ASSERT_NE(pl, nullptr);
    EXPECT_EQ(e->common.extrusion, c.want_extrusion);
    EXPECT_EQ(e->common.thickness, c.want_thickness);
    if (std::string_view(c.name) == "tilted and facing down") {
      // The world points are those of the object-to-world transform, at the mean world z.
      const geom::Mat4 m = geom::ocs_axes(c.extrusion);
      const auto world = [&](double x, double y, double z) {
        return geom::Vec3{m[0] * x + m[1] * y + m[2] * z, m[4] * x + m[5] * y + m[6] * z, m[8] * x + m[9] * y + m[10] * z};
      };
      const auto a = world(2, 3, 5);
      const auto b = world(6, 3, 5);
      ASSERT_EQ(pl->vertices.size(), 2u);
      EXPECT_NEAR(pl->vertices[0].p.x, a.x, 1e-12);
      EXPECT_NEAR(pl->vertices[0].p.y, a.y, 1e-12);
      EXPECT_NEAR(pl->vertices[1].p.x, b.x, 1e-12);
      EXPECT_NEAR(pl->elevation, (a.z + b.z) / 2, 1e-12);
      continue;
    }
    ASSERT_EQ(pl->vertices.size(), 2u);
    EXPECT_NEAR(pl->vertices[0].p.x, c.want_first.p.x, 1e-12);
    EXPECT_NEAR(pl->vertices[0].p.y, c.want_first.p.y, 1e-12);
    EXPECT_NEAR(pl->elevation, c.want_elevation, 1e-12);
  }
}

TEST(DxfReadLwPolyline, MirroredBulgeAndProjectedArcs) {
  // Seen from below the arc turns the other way.
  const auto down = entity_of("LWPOLYLINE", with_extrusion({T(100, "AcDbPolyline"), R(10, 2), R(20, 3), R(42, 0.5), R(10, 4),
                                                            R(20, 3)},
                                                           {0, 0, -1}));
  const auto* pl = doc::kind_if<doc::LwPolyline>(down->kind);
  ASSERT_NE(pl, nullptr);
  EXPECT_EQ(pl->vertices[0].bulge, -0.5);
  // In a tilted plane an arc becomes chords, with the widths spread along them.
  const auto tilted = entity_of("LWPOLYLINE", with_extrusion({T(100, "AcDbPolyline"), R(10, 0), R(20, 0), R(40, 0), R(41, 2),
                                                              R(42, 1), R(10, 10), R(20, 0)},
                                                             {1, 0, 0}));
  pl = doc::kind_if<doc::LwPolyline>(tilted->kind);
  ASSERT_NE(pl, nullptr);
  ASSERT_GT(pl->vertices.size(), 10u);
  for (const auto& v : pl->vertices) EXPECT_EQ(v.bulge, 0.0);
  EXPECT_EQ(pl->vertices.front().start_width, 0.0);
  EXPECT_NEAR(pl->vertices[pl->vertices.size() - 2].end_width, 2.0, 1e-12);
  EXPECT_NEAR(pl->vertices.back().p.y, 10.0, 1e-12);  // the last vertex lies at object x 10 = world y 10
}

TEST(DxfReadLwPolyline, ProgramRegionMarksMakeARegionOrNothing) {
  const auto region = entity_of("LWPOLYLINE", {T(100, "AcDbPolyline"), R(10, 0), R(20, 0), R(10, 1), R(20, 0),
                                               T(1001, "OVIK"), T(1000, "REGION")});
  ASSERT_TRUE(region);
  EXPECT_EQ(region->kind.index(), KindIndex::Region);
  EXPECT_FALSE(entity_of("LWPOLYLINE", {T(100, "AcDbPolyline"), R(10, 0), R(20, 0), R(10, 1), R(20, 0), T(1001, "OVIK"),
                                        T(1000, "REGIONPART")}));
  // The marks are compared exactly: another spelling leaves the polyline.
  const auto other = entity_of("LWPOLYLINE", {T(100, "AcDbPolyline"), R(10, 0), R(20, 0), R(10, 1), R(20, 0),
                                              T(1001, "OVIK"), T(1000, "region")});
  ASSERT_TRUE(other);
  EXPECT_EQ(other->kind.index(), KindIndex::LwPolyline);
}

// ---- POLYLINE sequences ----------------------------------------------------------------------

struct Sequence {
  std::vector<DxfTag> tags;
  std::vector<ovik::dxf::DxfRecord> records;

  // Records are written as (type, groups) pairs; the POLYLINE is the first.
  explicit Sequence(std::vector<std::pair<std::string, std::vector<DxfTag>>> recs) {
    for (auto& [type, groups] : recs) {
      tags.push_back(T(0, type));
      tags.insert(tags.end(), groups.begin(), groups.end());
    }
    records = ovik::dxf::split_dxf_records(tags);
  }
  std::optional<io::PolylineSequence> read(std::size_t& cursor) const {
    cursor = 1;
    return io::read_polyline_sequence(records, cursor, records[0].tags);
  }
};

std::pair<std::string, std::vector<DxfTag>> vertex(double x, double y, double z = 0, int flags = 0) {
  return {"VERTEX", {T(100, "AcDbVertex"), R(10, x), R(20, y), R(30, z), I(70, flags)}};
}
std::pair<std::string, std::vector<DxfTag>> face(int a, int b, int c, int d) {
  return {"VERTEX", {I(70, 128), I(71, a), I(72, b), I(73, c), I(74, d)}};
}

TEST(DxfReadPolylineSequence, VerticesEndAtSeqendOrAtAnyOtherRecord) {
  Sequence s({{"POLYLINE", {I(70, 8)}}, vertex(1, 2, 3), vertex(4, 5, 6, 16), vertex(7, 8, 9), {"LINE", {}}});
  std::size_t cursor = 0;
  const auto r = s.read(cursor);
  ASSERT_TRUE(r);
  EXPECT_EQ(cursor, 4u);  // left on the LINE
  const auto* pl = doc::kind_if<doc::Polyline3d>(r->kind);
  ASSERT_NE(pl, nullptr);
  EXPECT_EQ(pl->points, (std::vector<geom::Vec3>{{1, 2, 3}, {7, 8, 9}}));  // the spline frame point is skipped
  Sequence with_end({{"POLYLINE", {I(70, 9)}}, vertex(1, 2, 3), {"SEQEND", {}}, {"LINE", {}}});
  ASSERT_TRUE(with_end.read(cursor));
  EXPECT_EQ(cursor, 3u);
  EXPECT_TRUE(doc::kind_if<doc::Polyline3d>(with_end.read(cursor)->kind)->closed);
}

TEST(DxfReadPolylineSequence, PolyfaceKeepsValidFacesWithTheirInvisibleEdges) {
  Sequence s({{"POLYLINE", {I(70, 64)}}, vertex(0, 0, 0, 192), vertex(1, 0, 0, 192), vertex(1, 1, 0, 192),
              vertex(0, 1, 0, 192), face(1, -2, 3, 0), face(1, 2, 5, 0), face(-1, 3, -4, 0), face(0, 1, 2, 3),
              face(2, 0, 0, 0), face(3, -4, 0, 0), face(3, 9, 0, 0),
              {"VERTEX", {I(70, 128), I(71, 1), I(72, 2), I(73, 3), DxfTag(74, DxfValue::from_integer(5'000'000'000))}},
              {"SEQEND", {}}});
  std::size_t cursor = 0;
  const auto r = s.read(cursor);
  ASSERT_TRUE(r);
  const auto* mesh = doc::kind_if<doc::PolyfaceMesh>(r->kind);
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(mesh->vertices.size(), 4u);
  // Faces of one or two vertices (a point, an edge) are faces of the mesh too.
  EXPECT_EQ(mesh->faces, (std::vector<doc::PolyfaceFace>{{1, -2, 3, 0}, {-1, 3, -4, 0}, {2, 0, 0, 0}, {3, -4, 0, 0}}));
  // Without a valid face there is nothing to read: the caller keeps the records.
  Sequence bad({{"POLYLINE", {I(70, 64)}}, vertex(0, 0, 0, 192), face(1, 2, 5, 0), {"SEQEND", {}}});
  EXPECT_FALSE(bad.read(cursor));
}

TEST(DxfReadPolylineSequence, PolygonMeshSizesAndQuads) {
  struct Case {
    const char* name;
    int flags;
    std::vector<DxfTag> counts;
    int vertices;
    std::size_t faces;  // 0: nothing read
  };
  const Case cases[] = {
      {"3 x 4 open", 16, {I(71, 3), I(72, 4)}, 12, 6},
      {"3 x 4 closed both ways", 16 + 1 + 32, {I(71, 3), I(72, 4)}, 12, 12},
      {"densities when they fit", 16, {I(71, 3), I(72, 4), I(73, 5), I(74, 6)}, 30, 20},
      {"extra vertices unused", 16, {I(71, 3), I(72, 4), I(73, 5), I(74, 6)}, 14, 6},
      {"too few vertices", 16, {I(71, 3), I(72, 4)}, 11, 0},
      {"negative count", 16, {I(71, -3), I(72, 4)}, 12, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::pair<std::string, std::vector<DxfTag>>> recs;
    std::vector<DxfTag> head{I(70, c.flags)};
    head.insert(head.end(), c.counts.begin(), c.counts.end());
    recs.push_back({"POLYLINE", head});
    for (int i = 0; i < c.vertices; ++i) recs.push_back(vertex(i, i * 10, i * 100, 64));
    recs.push_back({"SEQEND", {}});
    Sequence s(recs);
    std::size_t cursor = 0;
    const auto r = s.read(cursor);
    if (c.faces == 0) {
      EXPECT_FALSE(r);
      continue;
    }
    ASSERT_TRUE(r);
    EXPECT_EQ(1 + r->further.size(), c.faces);
    const auto* first = doc::kind_if<doc::Face3d>(r->kind);
    ASSERT_NE(first, nullptr);
    const int n = c.vertices == 30 ? 6 : 4;
    // Quad (0, 0): vertices 0, 1, n + 1, n.
    EXPECT_EQ(first->corners[0], (geom::Vec3{0, 0, 0}));
    EXPECT_EQ(first->corners[2], (geom::Vec3{double(n + 1), (n + 1) * 10.0, (n + 1) * 100.0}));
    EXPECT_EQ(first->hidden_edges, 0);
  }
}

TEST(DxfReadPolylineSequence, TwoDimensionalPolylineWidthsAndPlane) {
  struct Case {
    const char* name;
    std::vector<DxfTag> head;
    double want_width;
    double want_first_x;
    double want_bulge;
    geom::Vec3 want_extrusion;
  };
  const Case cases[] = {
      {"widths 2 and 0.5", {R(40, 2), R(41, 0.5)}, 0.5, 1, 0.5, {0, 0, 1}},
      {"widths -1 and 3", {R(40, -1), R(41, 3)}, 0, 1, 0.5, {0, 0, 1}},
      {"mirrored along -Z", {R(210, 0), R(220, 0), R(230, -1)}, 0, -1, -0.5, {0, 0, -1}},
      {"zero extrusion", {R(210, 0), R(220, 0), R(230, 0)}, 0, 1, 0.5, {0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<DxfTag> head{I(70, 1), R(30, 4)};
    head.insert(head.end(), c.head.begin(), c.head.end());
    Sequence s({{"POLYLINE", head},
                {"VERTEX", {R(10, 1), R(20, 2), R(30, 77), R(42, 0.5)}},
                vertex(3, 2),
                {"SEQEND", {}}});
    std::size_t cursor = 0;
    const auto r = s.read(cursor);
    ASSERT_TRUE(r);
    const auto* pl = doc::kind_if<doc::LwPolyline>(r->kind);
    ASSERT_NE(pl, nullptr);
    EXPECT_EQ(pl->const_width, c.want_width);
    EXPECT_EQ(pl->elevation, 4.0);  // the POLYLINE's 30, not the vertex z
    EXPECT_TRUE(pl->closed);
    EXPECT_EQ(pl->vertices[0].p.x, c.want_first_x);
    EXPECT_EQ(pl->vertices[0].bulge, c.want_bulge);
    EXPECT_EQ(r->common.extrusion, c.want_extrusion);
  }
}

TEST(DxfReadPolylineSequence, SectionReaderMakesEntitiesAndKeepsWhatReadsAsNothing) {
  Dxf f;
  f.section("ENTITIES")
      .add({T(0, "POLYLINE"), T(5, "A1"), T(100, "AcDbEntity"), T(8, "Mesh"), I(66, 1), I(70, 16), I(71, 2), I(72, 3)});
  for (int i = 0; i < 6; ++i) f.add({T(0, "VERTEX"), T(5, "B" + std::to_string(i)), R(10, i), R(20, 0), I(70, 64)});
  f.add({T(0, "SEQEND"), T(5, "C0")});
  f.add({T(0, "POLYLINE"), T(5, "A2"), T(100, "AcDbEntity"), I(66, 1), I(70, 64), T(0, "VERTEX"), R(10, 0), I(70, 192),
         T(0, "VERTEX"), I(70, 128), I(71, 1), I(72, 2), I(73, 3), T(0, "SEQEND")});
  f.add(line("D1", "0", 0, 0, 1, 1)).endsec().eof();
  const auto d = read_ok(f.text()).drawing;
  EXPECT_EQ(count_kind(d.model_space, KindIndex::Face3d), 2u);
  EXPECT_EQ(count_kind(d.model_space, KindIndex::Line), 1u);
  std::vector<std::string> kept;
  for (const auto& e : d.model_space) {
    if (const auto* u = doc::kind_if<doc::Unknown>(e.kind)) kept.push_back(u->dxf_type);
    if (e.kind.index() == KindIndex::Face3d) EXPECT_EQ(e.common.layer, "Mesh");
  }
  EXPECT_EQ(kept, (std::vector<std::string>{"POLYLINE", "VERTEX", "VERTEX", "SEQEND"}));
  // The mesh's first face keeps the POLYLINE's handle.
  const doc::Entity* first = doc::store_find(d.model_space, doc::Handle{0xA1});
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->kind.index(), KindIndex::Face3d);
}

// ---- SPLINE ---------------------------------------------------------------------------------

std::vector<DxfTag> spline_tags(std::vector<double> knots, int fit_points, std::vector<DxfTag> extra = {}) {
  std::vector<DxfTag> t{T(100, "AcDbSpline")};
  t.insert(t.end(), extra.begin(), extra.end());
  for (double k : knots) t.push_back(R(40, k));
  const double ctrl[4][2] = {{0, 0}, {1, 2}, {3, 2}, {4, 0}};
  for (const auto& c : ctrl) {
    t.push_back(R(10, c[0]));
    t.push_back(R(20, c[1]));
    t.push_back(R(30, 0));
  }
  for (int i = 0; i < fit_points; ++i) {
    t.push_back(R(11, i));
    t.push_back(R(21, i % 2));
    t.push_back(R(31, 0));
  }
  return t;
}

TEST(DxfReadSpline, DegreeAndKnotRepair) {
  struct Case {
    const char* name;
    std::vector<DxfTag> tags;
    std::size_t want_degree;
    std::size_t want_control;
    std::size_t want_fit;
    bool want_closed;
    bool want_weights;
  };
  constexpr std::size_t kAny = SIZE_MAX;  // the fit decides the control points
  const std::vector<double> good{0, 0, 0, 0, 1, 1, 1, 1};
  const std::vector<double> short_knots{0, 0, 0, 0, 1, 1, 1};
  const std::vector<double> decreasing{0, 0, 0, 0, 0.5, 0.4, 1, 1, 1, 1};
  const Case cases[] = {
      {"usable knots kept as read", spline_tags(good, 0, {I(71, 3), R(41, 1), R(41, 2), R(41, 1), R(41, 1)}), 3, 4, 0, false, true},
      {"no 71 is degree 3", spline_tags(good, 0), 3, 4, 0, false, false},
      {"71 = 0 is degree 1", spline_tags({0, 0, 1, 2, 3, 3}, 0, {I(71, 0)}), 1, 4, 0, false, false},
      // Degree 10 does not fit four control points: the clamped-uniform rebuild lowers it.
      {"71 = 15 is degree 10, rebuilt", spline_tags(good, 0, {I(71, 15)}), 3, 4, 0, false, false},
      {"short knots with fit points: fitted", spline_tags(short_knots, 5, {I(71, 3)}), 3, kAny, 5, false, false},
      {"short knots without fit points: clamped uniform, closed lost", spline_tags(short_knots, 0, {I(70, 1), I(71, 3)}), 3, 4,
       0, false, false},
      {"decreasing knots are unusable", spline_tags(decreasing, 0, {I(71, 3)}), 3, 4, 0, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const geom::Spline s = io::read_dxf_spline(c.tags);
    EXPECT_EQ(s.degree, c.want_degree);
    if (c.want_control != kAny) EXPECT_EQ(s.control.size(), c.want_control);
    EXPECT_EQ(s.fit.size(), c.want_fit);
    EXPECT_EQ(s.closed, c.want_closed);
    EXPECT_EQ(!s.weights.empty(), c.want_weights);
    EXPECT_TRUE(geom::spline_is_valid(s));
  }
}

TEST(DxfReadSpline, PointsTangentsToleranceAndClosingFitPoint) {
  // Three 10 groups and two 20 groups give two control points.
  EXPECT_EQ(io::collect_dxf_points(std::vector<DxfTag>{R(10, 1), R(20, 2), R(10, 3), R(20, 4), R(10, 5)}, 10).size(), 2u);
  const auto closed_fit = [](std::vector<std::array<double, 2>> pts, std::vector<DxfTag> extra = {}) {
    std::vector<DxfTag> t{I(70, 1), I(71, 3)};
    t.insert(t.end(), extra.begin(), extra.end());
    for (const auto& p : pts) {
      t.push_back(R(11, p[0]));
      t.push_back(R(21, p[1]));
    }
    return io::read_dxf_spline(t);
  };
  // A, B, C, A: the repeated A goes before anything else.
  const geom::Spline four = closed_fit({{0, 0}, {4, 0}, {2, 3}, {0, 0}});
  EXPECT_TRUE(four.closed);
  EXPECT_EQ(four.fit.size(), 3u);
  // A, B, A: nothing removed (fewer than four fit points).
  const geom::Spline three = closed_fit({{0, 0}, {4, 0}, {0, 0}});
  EXPECT_EQ(three.fit.size(), 3u);

  struct TangentCase {
    const char* name;
    std::vector<DxfTag> groups;
    bool want_start;
  };
  const TangentCase tangents[] = {
      {"a tangent", {R(12, 1), R(22, 0)}, true},
      {"zero tangent", {R(12, 0), R(22, 0)}, false},
      {"22 without 12", {R(22, 1)}, false},
  };
  for (const auto& c : tangents) {
    std::vector<DxfTag> t{R(11, 0), R(21, 0), R(11, 1), R(21, 1), R(11, 2), R(21, 0)};
    t.insert(t.end(), c.groups.begin(), c.groups.end());
    EXPECT_EQ(io::read_dxf_spline(t).fit_opts.start_tangent.has_value(), c.want_start) << c.name;
  }
  EXPECT_EQ(io::read_dxf_spline(std::vector<DxfTag>{R(44, 1e-11)}).fit_opts.tolerance, 0.0);
  EXPECT_EQ(io::read_dxf_spline(std::vector<DxfTag>{T(44, "abc")}).fit_opts.tolerance, 0.0);
  EXPECT_EQ(io::read_dxf_spline(std::vector<DxfTag>{R(44, 0.01)}).fit_opts.tolerance, 0.01);
  // A closed spline through two fit points loses its tangents.
  const geom::Spline two = closed_fit({{0, 0}, {4, 0}}, {R(12, 1), R(22, 0), R(13, 1), R(23, 0)});
  EXPECT_FALSE(two.fit_opts.start_tangent);
  EXPECT_FALSE(two.fit_opts.end_tangent);
}

// A spline out of the plane z = 0 or a helix whose axis is not +Z would change shape as the
// planar kinds; such records are kept whole.
TEST(DxfReadSpline, NonPlanarSplineAndTiltedHelixAreKeptWhole) {
  struct Case {
    const char* name;
    std::string_view type;
    std::vector<DxfTag> tags;
    KindIndex want;
  };
  std::vector<DxfTag> lifted = spline_tags({0, 0, 0, 0, 1, 1, 1, 1}, 0);
  lifted[lifted.size() - 1] = R(30, 2.0);
  std::vector<DxfTag> lifted_fit{T(100, "AcDbSpline"), R(11, 0), R(21, 0), R(31, 0), R(11, 5), R(21, 0), R(31, 1e-3)};
  std::vector<DxfTag> far_but_flat{T(100, "AcDbSpline"), R(11, 1e9), R(21, 0), R(31, 1e-3), R(11, 5), R(21, 0), R(31, 0)};
  const std::vector<DxfTag> helix_head{T(100, "AcDbSpline"), R(10, 0), R(20, 0), R(30, 0), T(100, "AcDbHelix"),
                                       R(10, 0),             R(20, 0), R(30, 0), R(11, 5), R(21, 0), R(31, 0)};
  auto helix = [&](geom::Vec3 axis) {
    auto t = helix_head;
    t.insert(t.end(), {R(12, axis.x), R(22, axis.y), R(32, axis.z), R(41, 2), R(42, 1)});
    return t;
  };
  const Case cases[] = {
      {"control point off the plane", "SPLINE", lifted, KindIndex::Unknown},
      {"fit point off the plane", "SPLINE", lifted_fit, KindIndex::Unknown},
      {"within the coordinate scale", "SPLINE", far_but_flat, KindIndex::Spline},
      {"planar", "SPLINE", spline_tags({0, 0, 0, 0, 1, 1, 1, 1}, 0), KindIndex::Spline},
      {"axis +Z", "HELIX", helix({0, 0, 3}), KindIndex::Helix},
      {"axis tilted", "HELIX", helix({0, 1, 1}), KindIndex::Unknown},
      {"axis -Z", "HELIX", helix({0, 0, -1}), KindIndex::Unknown},
      {"no axis", "HELIX", helix_head, KindIndex::Helix},
  };
  for (const auto& c : cases) {
    const auto e = entity_of(c.type, c.tags);
    ASSERT_TRUE(e) << c.name;
    EXPECT_EQ(e->kind.index(), c.want) << c.name;
    if (const auto* u = doc::kind_if<doc::Unknown>(e->kind)) {
      EXPECT_EQ(u->dxf_type, c.type);
      EXPECT_EQ(u->tags.size(), c.tags.size()) << c.name;
    }
  }
}

// ---- HELIX ----------------------------------------------------------------------------------

TEST(DxfReadHelix, ParametersFromTheHelixPart) {
  struct Case {
    const char* name;
    std::vector<DxfTag> spline_part;
    std::vector<DxfTag> helix_part;
    double radius, top, height, turns, start;
    bool ccw;
    doc::HelixConstrain constrain;
  };
  using C = doc::HelixConstrain;
  const std::vector<DxfTag> base{R(10, 0), R(20, 0), R(30, 0), R(11, 5), R(21, 0), R(31, 0), R(12, 0), R(22, 0), R(32, 1)};
  auto with = [&](std::vector<DxfTag> more) {
    auto t = base;
    t.insert(t.end(), more.begin(), more.end());
    return t;
  };
  const Case cases[] = {
      {"turn height", {}, with({R(41, 3), R(42, 2)}), 5, 5, 6, 3, 0, true, C::Height},
      {"negative radius computed", {}, with({R(40, -1), R(41, 3), R(42, 2)}), 5, 5, 6, 3, 0, true, C::Height},
      {"height from the spline's end", {R(10, 1), R(20, 1), R(30, 1), R(10, 0), R(20, 4), R(30, 9)}, with({R(41, 3)}), 5, 4, 9,
       3, 0, true, C::Height},
      {"start angle a quarter turn", {}, {R(11, 0), R(21, 5), R(31, 0)}, 5, 5, 0, 1, kPi / 2, true, C::Height},
      {"start angle three quarters", {}, {R(11, 0), R(21, -5), R(31, 0)}, 5, 5, 0, 1, 3 * kPi / 2, true, C::Height},
      {"turns 0 clamps", {}, with({R(41, 0)}), 5, 5, 0, 0.001, 0, true, C::Height},
      {"turns 1000 clamps", {}, with({R(41, 1000)}), 5, 5, 0, 500, 0, true, C::Height},
      {"left-handed, turns constrained", {}, with({I(290, 0), I(280, 1)}), 5, 5, 0, 1, 0, false, C::Turns},
      {"unknown constraint", {}, with({I(280, 7)}), 5, 5, 0, 1, 0, true, C::Height},
      {"constraint turn height", {}, with({I(280, 0)}), 5, 5, 0, 1, 0, true, C::TurnHeight},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<DxfTag> tags{T(100, "AcDbSpline")};
    tags.insert(tags.end(), c.spline_part.begin(), c.spline_part.end());
    tags.push_back(T(100, "AcDbHelix"));
    tags.insert(tags.end(), c.helix_part.begin(), c.helix_part.end());
    const doc::Helix h = io::read_dxf_helix(tags);
    EXPECT_NEAR(h.baseRadius, c.radius, 1e-12);
    EXPECT_NEAR(h.topRadius, c.top, 1e-12);
    EXPECT_NEAR(h.height, c.height, 1e-12);
    EXPECT_NEAR(h.turns, c.turns, 1e-12);
    EXPECT_NEAR(h.startAngle, c.start, 1e-12);
    EXPECT_EQ(h.ccw, c.ccw);
    EXPECT_EQ(h.constrain, c.constrain);
  }
  // Without the helix marker: at the origin, radius 0, one turn, height from the last point.
  const doc::Helix bare = io::read_dxf_helix(std::vector<DxfTag>{R(10, 1), R(20, 0), R(30, 2), R(10, 3), R(20, 0), R(30, 7)});
  EXPECT_EQ(bare.baseRadius, 0.0);
  EXPECT_EQ(bare.turns, 1.0);
  EXPECT_EQ(bare.height, 7.0);
}

// ---- SOLID, TRACE, 3DFACE, WIPEOUT ---------------------------------------------------------------

TEST(DxfReadFaces, SolidTraceAndFace) {
  const auto solid = entity_of("SOLID", {R(10, 1), R(20, 2), R(11, 3), R(21, 4), R(12, 5), R(22, 6)});
  const auto* s = doc::kind_if<doc::Solid>(solid->kind);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->corners[3], s->corners[2]);  // a triangle repeats corner 3
  const auto below = entity_of("SOLID", {R(10, 1), R(20, 2), R(11, 3), R(21, 4), R(12, 5), R(22, 6), R(13, 7), R(23, 8),
                                         R(230, -1)});
  EXPECT_EQ(doc::kind_if<doc::Solid>(below->kind)->corners[0], (geom::Vec3{-1, 2, 0}));
  const auto trace = entity_of("TRACE", {R(10, 1), R(20, 2), R(11, 3), R(21, 4), R(12, 5), R(22, 6)});
  ASSERT_NE(doc::kind_if<doc::Trace>(trace->kind), nullptr);
  EXPECT_EQ(doc::kind_if<doc::Trace>(trace->kind)->corners, s->corners);

  const std::pair<std::int64_t, std::uint8_t> flags[] = {{5, 5}, {260, 4}, {0, 0}};
  for (const auto& [written, want] : flags) {
    const auto f = entity_of("3DFACE", {R(10, 1), R(20, 2), R(30, 3), I(70, written), R(230, -1)});
    const auto* face = doc::kind_if<doc::Face3d>(f->kind);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->hidden_edges, want);
    EXPECT_EQ(face->corners[0], (geom::Vec3{1, 2, 3}));  // as written, whatever the extrusion
    EXPECT_EQ(face->corners[3], (geom::Vec3{0, 0, 0}));
  }
}

TEST(DxfReadFaces, WipeoutBoundaryFromTheImageFrame) {
  const auto e = entity_of("WIPEOUT", {R(10, 10), R(20, 20), R(30, 0), R(11, 100), R(21, 0), R(31, 0), R(12, 0), R(22, 50),
                                       R(32, 0), R(14, -0.5), R(24, -0.5), R(14, 0.5), R(24, 0.5), R(14, 0.2)});
  const auto* w = doc::kind_if<doc::Wipeout>(e->kind);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->boundary, (std::vector<geom::Vec2>{{10, 70}, {110, 20}}));
  // A rectangular clip gives its two corners: the boundary is the rectangle, closed.
  const auto rect = entity_of("WIPEOUT", {R(10, 10), R(20, 20), R(11, 100), R(21, 0), R(12, 0), R(22, 50), I(71, 1),
                                          I(91, 2), R(14, -0.5), R(24, -0.5), R(14, 0.5), R(24, 0.5)});
  EXPECT_EQ(doc::kind_if<doc::Wipeout>(rect->kind)->boundary,
            (std::vector<geom::Vec2>{{10, 70}, {110, 70}, {110, 20}, {10, 20}, {10, 70}}));
}

// ---- MLINE -----------------------------------------------------------------------------------

std::vector<DxfTag> mline_tags(double scale, geom::Vec3 miter, std::vector<double> first_list = {0.5, 0},
                               std::vector<double> second_list = {-0.5, 0}) {
  std::vector<DxfTag> t{T(100, "AcDbMline"), T(2, "WALLS"), R(40, scale), I(70, 1), I(71, 1)};
  for (int v = 0; v < 2; ++v) {
    t.insert(t.end(), {R(11, v * 10.0), R(21, 0), R(31, 0), R(12, 1), R(22, 0), R(32, 0), R(13, miter.x), R(23, miter.y),
                       R(33, 0)});
    for (const auto* list : {&first_list, &second_list}) {
      t.push_back(I(74, static_cast<std::int64_t>(list->size())));
      for (double p : *list) t.push_back(R(41, p));
      t.push_back(I(75, 0));
    }
  }
  return t;
}

TEST(DxfReadMLine, StyleOffsetsFromTheFirstVertex) {
  struct Case {
    const char* name;
    double scale;
    geom::Vec3 miter;
    double want_top, want_bottom;
  };
  const Case cases[] = {
      {"scale 1", 1, {0, 1, 0}, 0.5, -0.5},
      {"scale 20", 20, {0, 1, 0}, 0.025, -0.025},
      {"miter turned down", 1, {0, -1, 0}, -0.5, 0.5},
      {"zero miter is the left normal", 1, {0, 0, 0}, 0.5, -0.5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const doc::MLine ml = io::read_dxf_mline(mline_tags(c.scale, c.miter));
    ASSERT_EQ(ml.def.elements.size(), 2u);
    EXPECT_NEAR(ml.def.elements[0].offset, c.want_top, 1e-15);
    EXPECT_NEAR(ml.def.elements[1].offset, c.want_bottom, 1e-15);
    EXPECT_EQ(ml.style, "WALLS");
    EXPECT_EQ(ml.def.name, "WALLS");
    EXPECT_EQ(ml.scale, c.scale);
    EXPECT_EQ(ml.justification, doc::MLineJust::Zero);
    EXPECT_EQ(ml.vertices.size(), 2u);
  }
}

TEST(DxfReadMLine, CutsFromTheElementParameters) {
  struct Case {
    const char* name;
    std::vector<double> list;
    std::vector<doc::MLineCut> want;
  };
  const Case cases[] = {
      {"no cut", {0.5, 0}, {}},
      {"one gap inside", {0.5, 0, 1, 2}, {{0, 1, 2}}},
      {"gap at the start and an open end", {0.5, 0.2, 1}, {{0, 0, 0.2}, {0, 1.2, 1e12}}},
      {"only the offset", {0.5}, {}},
  };
  for (const auto& c : cases) {
    const doc::MLine ml = io::read_dxf_mline(mline_tags(1, {0, 1, 0}, c.list));
    ASSERT_EQ(ml.vertices.size(), 2u);
    EXPECT_EQ(ml.vertices[0].cuts, c.want) << c.name;
  }
  // 41 groups before any 74 of a vertex are ignored; a 17th list of a vertex too.
  std::vector<DxfTag> t{T(100, "AcDbMline"), R(11, 0), R(21, 0), R(41, 9), I(74, 2), R(41, 0.5), R(41, 0)};
  for (int i = 0; i < 16; ++i) t.insert(t.end(), {I(74, 3), R(41, 0.1), R(41, 0), R(41, 1)});
  const doc::MLine many = io::read_dxf_mline(t);
  EXPECT_EQ(many.def.elements.size(), 16u);
  EXPECT_EQ(many.def.elements[0].offset, 0.5);
  EXPECT_EQ(many.vertices[0].cuts.size(), 15u);  // lists 1 .. 15 each give the open gap from 1
  // Flags and defaults.
  const doc::MLine flags = io::read_dxf_mline(std::vector<DxfTag>{I(70, 5), I(71, 6)});
  EXPECT_EQ(flags.justification, doc::MLineJust::Top);
  EXPECT_TRUE(flags.closed);
  EXPECT_TRUE(flags.noStartCaps);
  EXPECT_FALSE(flags.noEndCaps);
  EXPECT_EQ(flags.style, "STANDARD");
  EXPECT_EQ(flags.def.elements.size(), 1u);
}

// ---- MLINESTYLE ------------------------------------------------------------------------------

TEST(DxfReadMLineStyles, RecordsBecomeStylesMergedByName) {
  Dxf f;
  f.section("OBJECTS")
      .add({T(0, "MLINESTYLE"), T(5, "20"), T(100, "AcDbMlineStyle"), T(2, "standard"), I(70, 1 + 2 + 16 + 1024),
            T(3, "walls"), I(62, 5), R(51, 0), R(52, 180), I(71, 3), R(49, -0.5), I(62, 256), T(6, "bylayer"), R(49, 0.5),
            I(62, 0), T(6, "Continuous"), R(49, 0), I(62, 7), T(6, "")})
      .add({T(0, "MLINESTYLE"), T(2, "   ")})
      .add({T(0, "MLINESTYLE"), T(2, "DOORS"), I(70, 0), I(62, 3), T(51, "x")})
      .endsec()
      .eof();
  const auto d = read_ok(f.text()).drawing;
  ASSERT_EQ(d.mline_styles.size(), 2u);
  const doc::MLineStyle& s = d.mline_styles[0];  // replaces the drawing's STANDARD in its place
  EXPECT_EQ(s.name, "standard");
  EXPECT_EQ(s.description, "walls");
  ASSERT_EQ(s.elements.size(), 3u);
  EXPECT_EQ(s.elements[0].offset, 0.5);
  EXPECT_EQ(s.elements[0].color, doc::Color(ovik::colour::ByBlock{}));
  EXPECT_EQ(s.elements[0].linetype, "Continuous");
  EXPECT_EQ(s.elements[1].offset, 0.0);
  EXPECT_EQ(s.elements[1].color, doc::Color(ovik::colour::Index{7}));
  EXPECT_EQ(s.elements[1].linetype, "ByLayer");
  EXPECT_EQ(s.elements[2].color, doc::Color(ovik::colour::ByLayer{}));
  EXPECT_EQ(s.elements[2].linetype, "ByLayer");
  ASSERT_TRUE(s.fill);
  EXPECT_EQ(*s.fill, doc::Color(ovik::colour::Index{5}));
  EXPECT_TRUE(s.joints);
  EXPECT_TRUE(s.startCaps.line);
  EXPECT_TRUE(s.endCaps.outerArc);
  EXPECT_FALSE(s.endCaps.line);
  EXPECT_NEAR(s.startCaps.angle, 10 * kPi / 180, 1e-15);
  EXPECT_NEAR(s.endCaps.angle, 170 * kPi / 180, 1e-15);
  const doc::MLineStyle& doors = d.mline_styles[1];
  EXPECT_EQ(doors.name, "DOORS");
  EXPECT_FALSE(doors.fill);  // a fill colour without flag 1 is no fill
  ASSERT_EQ(doors.elements.size(), 1u);
  EXPECT_EQ(doors.elements[0].offset, 0.0);
  EXPECT_NEAR(doors.startCaps.angle, 10 * kPi / 180, 1e-15);
}

}  // namespace dxf_read_shapes_tests

namespace dxf_read_shapes_tests {

// Values that are not finite (binary files can hold them) never stop a reader or leave a
// non-finite value where the kind clamps its numbers.
TEST(DxfReadShapes, NonFiniteValuesAreRead) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    std::string_view type;
    std::vector<DxfTag> tags;
    KindIndex want;
  };
  const Case cases[] = {
      {"LWPOLYLINE", {R(10, nan), R(20, 1), R(42, nan), R(10, 1), R(20, inf), R(210, 1), R(220, 0), R(230, 0)}, KindIndex::LwPolyline},
      {"LWPOLYLINE", {R(10, 0), R(20, 0), R(42, inf), R(10, 1), R(20, 0), R(210, 0.6), R(220, 0), R(230, 0.8)}, KindIndex::LwPolyline},
      {"SPLINE", {I(71, 3), R(40, nan), R(10, inf), R(20, 0), R(11, nan), R(21, 0), R(11, 1), R(21, 1)}, KindIndex::Spline},
      {"HELIX", {T(100, "AcDbHelix"), R(10, nan), R(11, inf), R(12, nan), R(40, nan), R(41, inf), R(42, nan)}, KindIndex::Helix},
      {"SOLID", {R(10, nan), R(11, inf), R(210, nan)}, KindIndex::Solid},
      {"WIPEOUT", {R(11, inf), R(14, nan), R(24, 0)}, KindIndex::Wipeout},
      {"MLINE", {R(40, nan), R(11, 0), R(12, inf), R(13, nan), I(74, 2), R(41, nan), R(41, inf)}, KindIndex::MLine},
  };
  for (const auto& c : cases) {
    const auto e = entity_of(c.type, c.tags);
    ASSERT_TRUE(e) << c.type;
    EXPECT_EQ(e->kind.index(), c.want) << c.type;
  }
  const doc::Helix h = io::read_dxf_helix(cases[3].tags);
  for (double v : {h.baseRadius, h.topRadius, h.height, h.turns, h.startAngle, h.center.x, h.center.y})
    EXPECT_TRUE(std::isfinite(v));
}

// A kept spline or helix is written back from its kept groups, never dropped in silence.
TEST(DxfReadShapes, KeptSplineIsWrittenBackWhenSaved) {
  Dxf f;
  f.section("ENTITIES")
      .add({T(0, "SPLINE"), T(5, "40"), T(100, "AcDbEntity"), T(8, "0"), T(100, "AcDbSpline"), I(71, 1), R(40, 0), R(40, 0),
            R(40, 1), R(40, 1), R(10, 0), R(20, 0), R(30, 0), R(10, 1), R(20, 1), R(30, 5)})
      .endsec()
      .eof();
  const auto d = read_ok(f.text()).drawing;
  ASSERT_EQ(count_kind(d.model_space, KindIndex::Unknown), 1u);
  const auto saved = io::save_dxf_bytes(d, ovik::dxf::DxfVersion::AC1032, io::DxfFileFormat::Text);
  EXPECT_TRUE(saved.notes.empty()) << saved.notes.front();
  const auto again = read_ok(saved.bytes).drawing;
  ASSERT_EQ(count_kind(again.model_space, KindIndex::Unknown), 1u);
  const auto& back = *again.model_space.begin();
  EXPECT_EQ(back.handle, ovik::doc::Handle{0x40});
  EXPECT_EQ(ovik::doc::kind_if<ovik::doc::Unknown>(back.kind)->dxf_type, "SPLINE");
  EXPECT_EQ(ovik::doc::kind_if<ovik::doc::Unknown>(back.kind)->tags.size(),
            ovik::doc::kind_if<ovik::doc::Unknown>(d.model_space.begin()->kind)->tags.size() + 1);  // and its owner
}

}  // namespace dxf_read_shapes_tests
