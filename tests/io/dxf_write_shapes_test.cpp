// The records of polylines, polyface meshes, splines, helixes, solids, traces, 3D faces,
// wipeouts and multilines, and what reading them back gives.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <unistd.h>

#include "doc/kinds/curves.hpp"
#include "doc/kinds/mline.hpp"
#include "doc/kinds/surface.hpp"
#include "doc/mline_style.hpp"
#include "geom/spline_fit.hpp"
#include "dxf/sections.hpp"
#include "dxf_write_check.hpp"
#include "dxf_write_test_util.hpp"
#include "io/dxf_read/shape_readers.hpp"
#include "io/dxf_write/entity.hpp"
#include "io/dxf_write/shape_records.hpp"
#include "io/open.hpp"
#include "io/save.hpp"
#include "test_files.hpp"
#include "test_util.hpp"

using namespace ovik;
using namespace dxfw_test;
using Lines = std::vector<std::string>;

namespace {

io::DxfWriteContext context_with_styles() {
  io::DxfWriteContext ctx;
  ctx.mline_styles.dictionary_handle = "30";
  ctx.mline_styles.planned_styles.push_back(io::MlineStyleEntry{doc::standard_mline_style(), "31"});
  doc::MLineStyle walls = doc::standard_mline_style();
  walls.name = "Walls";
  ctx.mline_styles.planned_styles.push_back(io::MlineStyleEntry{walls, "32"});
  return ctx;
}

std::vector<dxf::DxfTag> write_tags(const doc::Entity& e, io::DxfTagWriter& w,
                                    const io::DxfWriteContext& ctx = io::DxfWriteContext{}) {
  static const doc::Drawing d = doc::new_imperial_drawing();
  w.tags.clear();
  w.next_handle = 0x100;
  io::write_dxf_entity(w, d, e, "1F", false, ctx);
  return w.tags;
}

Lines write_shape(const doc::Entity& e, const io::DxfWriteContext& ctx = io::DxfWriteContext{}) {
  io::DxfTagWriter w;
  return lines(write_tags(e, w, ctx));
}

// The groups after the subclass marker `subclass`.
Lines body(const Lines& all, std::string_view subclass) {
  const auto at = std::find(all.begin(), all.end(), "100=" + std::string(subclass));
  return at == all.end() ? Lines{} : Lines(at + 1, all.end());
}

std::vector<std::string> record_types(const Lines& all) {
  std::vector<std::string> out;
  for (const auto& l : all)
    if (l.starts_with("0=")) out.push_back(l.substr(2));
  return out;
}

doc::Entity polyline_entity(doc::LwPolyline pl, geom::Vec3 extrusion = {0, 0, 1}) {
  doc::Entity e = make_entity(doc::make_kind(std::move(pl)), 0x2A);
  e.common.extrusion = extrusion;
  return e;
}

}  // namespace

TEST(DxfWriteShapes, LightweightPolylineGroups) {
  struct Case {
    const char* name;
    doc::LwPolyline pl;
    geom::Vec3 extrusion;
    Lines want;
  };
  const geom::BulgeVertex plain{{1, 2}, 0, 0, 0};
  const geom::BulgeVertex widened{{3, 4}, 0, 0, 2};
  const geom::BulgeVertex arc{{5, 6}, 0.5, 0, 0};
  const Case cases[] = {
      {"closed with line-type generation", {{plain}, true, 0, 0, true}, {0, 0, 1}, {"90=1", "70=129", "10=1.0", "20=2.0"}},
      {"widths and bulge", {{widened, arc}, false, 0, 0, false}, {0, 0, 1},
       {"90=2", "70=0", "10=3.0", "20=4.0", "40=0.0", "41=2.0", "10=5.0", "20=6.0", "42=0.5"}},
      {"elevation seen from below", {{}, false, 0.25, 3, false}, {0, 0, -1}, {"90=0", "70=0", "43=0.25", "38=-3.0"}},
      {"elevation 0", {{}, false, -1, 0, false}, {0, 0, 1}, {"90=0", "70=0"}},
  };
  for (const auto& c : cases) EXPECT_EQ(body(write_shape(polyline_entity(c.pl, c.extrusion)), "AcDbPolyline"), c.want) << c.name;
}

TEST(DxfWriteShapes, ThreeDimensionalPolylineIsASequenceWithFreshHandles) {
  doc::Entity e = make_entity(doc::make_kind(doc::Polyline3d{{{1, 2, 3}, {4, 5, 6}}, true}), 0x2A);
  const Lines all = write_shape(e);
  EXPECT_EQ(record_types(all), (std::vector<std::string>{"POLYLINE", "VERTEX", "VERTEX", "SEQEND"}));
  EXPECT_TRUE(has(all, "70=9"));
  EXPECT_TRUE(has(all, "66=1"));
  std::set<std::string> handles;
  std::size_t owners = 0;
  for (std::size_t i = 0; i + 1 < all.size(); ++i) {
    if (all[i].starts_with("5=")) handles.insert(all[i]);
    if (all[i] == "330=2A") ++owners;
  }
  EXPECT_EQ(handles.size(), 4u);  // the polyline's and three fresh ones
  EXPECT_EQ(owners, 3u);
  EXPECT_TRUE(has(all, "100=AcDb3dPolylineVertex"));
  EXPECT_TRUE(has(all, "70=32"));
}

TEST(DxfWriteShapes, PolyfaceFacesAndTheLargeMeshWrittenAsFaces) {
  doc::PolyfaceMesh mesh;
  mesh.vertices = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  mesh.faces = {{1, 2, -3, 0}, {0, 1, 2, 3}, {1, 2, 9, 0}, {1, -4, 0, 0}};
  const Lines all = write_shape(make_entity(doc::make_kind(mesh), 0x2A));
  EXPECT_EQ(record_types(all),
            (std::vector<std::string>{"POLYLINE", "VERTEX", "VERTEX", "VERTEX", "VERTEX", "VERTEX", "VERTEX", "SEQEND"}));
  EXPECT_TRUE(has(all, "71=4"));
  EXPECT_TRUE(has(all, "72=2"));  // the faces naming vertex 0 first or vertex 9 are not written
  const auto face_start = std::find(all.begin(), all.end(), "100=AcDbFaceRecord");
  ASSERT_NE(face_start, all.end());
  EXPECT_EQ(Lines(face_start + 1, face_start + 8),
            (Lines{"10=0.0", "20=0.0", "30=0.0", "70=128", "71=1", "72=2", "73=-3"}));

  // Past 32,767 vertices the sequence form cannot count them: one 3DFACE per face, the first
  // under the mesh's handle.
  for (const std::size_t n : {std::size_t{32767}, std::size_t{32768}}) {
    doc::PolyfaceMesh big;
    big.vertices.resize(n);
    for (std::size_t i = 0; i < n; ++i) big.vertices[i] = {double(i), double(i % 7), 0};
    big.faces = {{1, 2, 3, 0}, {-4, 5, 6, 7}, {8, 9, 0, 0}};
    io::DxfTagWriter w;
    const auto tags = write_tags(make_entity(doc::make_kind(big), 0x2A), w);
    const Lines out = lines(tags);
    const auto types = record_types(out);
    if (n == 32767) {
      EXPECT_EQ(types.front(), "POLYLINE");
      EXPECT_EQ(types.size(), n + 3 + 2);
      continue;
    }
    EXPECT_EQ(types, (std::vector<std::string>{"3DFACE", "3DFACE", "3DFACE"}));
    EXPECT_EQ(record(tags, "3DFACE")[1], "5=2A");
    const Lines second = record(tags, "3DFACE", 2);
    EXPECT_TRUE(has(second, "70=1")) << "the edge from a negative first number is hidden";
    // The edge face repeats its last corner.
    const auto third_at = find_group(tags, 0, "3DFACE", find_group(tags, 0, "3DFACE", 1) + 1);
    const Lines third = record(tags, "3DFACE", third_at);
    EXPECT_TRUE(has(third, "13=8.0"));
  }
}

TEST(DxfWriteShapes, SolidTraceAndFace) {
  const std::array<geom::Vec3, 4> corners{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}};
  doc::Entity solid = make_entity(doc::make_kind(doc::Solid{corners}), 0x2A);
  solid.common.thickness = 2;
  solid.common.extrusion = {0, 0, -1};
  doc::Entity trace = make_entity(doc::make_kind(doc::Trace{corners}), 0x2A);
  trace.common = solid.common;
  Lines s = write_shape(solid);
  Lines t = write_shape(trace);
  EXPECT_EQ(s.front(), "0=SOLID");
  EXPECT_EQ(t.front(), "0=TRACE");
  EXPECT_EQ(Lines(s.begin() + 1, s.end()), Lines(t.begin() + 1, t.end()));
  EXPECT_EQ(s.back(), "39=-2.0");
  EXPECT_EQ(write_shape(make_entity(doc::make_kind(doc::Face3d{corners, 0}), 0x2A)).back(), "70=0");
}

TEST(DxfWriteShapes, WipeoutFrameAndClipPolygon) {
  struct Case {
    const char* name;
    std::vector<geom::Vec2> boundary;
    Lines want_frame;  // 10, 11, 12 and 91
    std::size_t clip_points;
  };
  const Case cases[] = {
      {"rectangle", {{0, 0}, {4, 0}, {4, 2}, {0, 2}}, {"10=0.0", "11=4.0", "22=2.0", "91=5"}, 5},
      {"already closed", {{0, 0}, {4, 0}, {4, 2}, {0, 0}}, {"10=0.0", "11=4.0", "22=2.0", "91=4"}, 4},
      {"one vertical line", {{3, 0}, {3, 5}}, {"10=3.0", "11=1.0", "22=5.0", "91=3"}, 3},
      {"empty", {}, {"10=0.0", "11=1.0", "22=1.0", "91=0"}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Lines all = write_shape(make_entity(doc::make_kind(doc::Wipeout{c.boundary}), 0x2A));
    for (const auto& l : c.want_frame) EXPECT_TRUE(has(all, l)) << l;
    EXPECT_EQ(std::count_if(all.begin(), all.end(), [](const std::string& l) { return l.starts_with("14="); }),
              static_cast<long>(c.clip_points));
  }
  const Lines rect = body(write_shape(make_entity(doc::make_kind(doc::Wipeout{cases[0].boundary}), 0x2A)), "AcDbWipeout");
  const Lines clip(std::find(rect.begin(), rect.end(), "91=5") + 1, rect.end());
  EXPECT_EQ(clip, (Lines{"14=-0.5", "24=0.5", "14=0.5", "24=0.5", "14=0.5", "24=-0.5", "14=-0.5", "24=-0.5", "14=-0.5",
                         "24=0.5"}));
  // Reading the frame back gives the boundary, closed.
  io::DxfTagWriter w;
  const auto tags = write_tags(make_entity(doc::make_kind(doc::Wipeout{{{1, 1}, {5, 1}, {5, 3}}}), 0x2A), w);
  const doc::Wipeout back = io::read_dxf_wipeout(std::span(tags).subspan(1));
  EXPECT_EQ(back.boundary, (std::vector<geom::Vec2>{{1, 1}, {5, 1}, {5, 3}, {1, 1}}));
}

TEST(DxfWriteShapes, SplineFlagsCountsAndClosingFitPoint) {
  struct Case {
    const char* name;
    geom::Spline spline;
    Lines want;      // groups that must be there
    Lines missing;   // groups that must not
  };
  geom::Spline open;
  open.degree = 3;
  open.control = {{0, 0}, {1, 2}, {3, 2}, {4, 0}};
  open.knots = {0, 0, 0, 0, 1, 1, 1, 1};
  geom::Spline weighted = open;
  weighted.weights = {1, 2};
  geom::Spline closed4 = geom::fit_spline({{0, 0}, {4, 0}, {4, 4}, {0, 4}}, true, geom::FitOptions{});
  geom::Spline closed3 = open;
  closed3.closed = true;
  closed3.fit = {{0, 0}, {2, 2}, {0, 0}};
  const Case cases[] = {
      {"open without fit points", open, {"70=8", "71=3", "72=8", "73=4", "74=0"}, {"44=0.0", "11=0.0", "41=1.0"}},
      {"weights on the first control points", weighted, {"70=12", "41=1.0", "41=2.0"}, {}},
      {"closed through four fit points", closed4, {"74=5"}, {}},
      {"closed, first and last fit points equal", closed3, {"74=3"}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Lines all = write_shape(make_entity(doc::make_kind(c.spline), 0x2A));
    for (const auto& l : c.want) EXPECT_TRUE(has(all, l)) << l;
    for (const auto& l : c.missing) EXPECT_FALSE(has(all, l)) << l;
  }
  // The closing fit point repeats the first; a closed fit spline carries computed tangents.
  const Lines c4 = write_shape(make_entity(doc::make_kind(closed4), 0x2A));
  EXPECT_EQ(std::count_if(c4.begin(), c4.end(), [](const std::string& l) { return l.starts_with("11="); }), 5);
  EXPECT_EQ(Lines(c4.end() - 3, c4.end()), (Lines{"11=0.0", "21=0.0", "31=0.0"}));
  EXPECT_TRUE(std::any_of(c4.begin(), c4.end(), [](const std::string& l) { return l.starts_with("12="); }));
  EXPECT_TRUE(std::any_of(c4.begin(), c4.end(), [](const std::string& l) { return l.starts_with("13="); }));
  // The knot and control-point tolerances.
  const auto tol = std::find_if(c4.begin(), c4.end(), [](const std::string& l) { return l.starts_with("42="); });
  ASSERT_NE(tol, c4.end());
  EXPECT_EQ(std::stod(tol->substr(3)), 1e-10);
  EXPECT_EQ(std::stod((tol + 1)->substr(3)), 1e-10);
  // Weights come after their control points.
  const Lines w = write_shape(make_entity(doc::make_kind(weighted), 0x2A));
  const auto first = std::find(w.begin(), w.end(), "41=1.0");
  EXPECT_EQ(*(first - 1), "30=0.0");
}

TEST(DxfWriteShapes, HelixParameters) {
  doc::Helix h;
  h.center = {1, 2, 3};
  h.baseRadius = 5;
  h.topRadius = 5;
  h.height = 8;
  h.turns = 4;
  h.startAngle = 1.5707963267948966;
  h.ccw = false;
  h.constrain = doc::HelixConstrain::Turns;
  const Lines all = body(write_shape(make_entity(doc::make_kind(h), 0x2A)), "AcDbHelix");
  EXPECT_EQ(all[0], "90=29");
  EXPECT_TRUE(has(all, "40=5.0"));
  EXPECT_TRUE(has(all, "41=4.0"));
  EXPECT_TRUE(has(all, "42=2.0"));
  EXPECT_TRUE(has(all, "290=0"));
  EXPECT_TRUE(has(all, "280=1"));
  EXPECT_TRUE(has(all, "32=1.0"));
  // Read back, the helix is the same.
  io::DxfTagWriter w;
  const auto tags = write_tags(make_entity(doc::make_kind(h), 0x2A), w);
  const doc::Helix back = io::read_dxf_helix(std::span(tags).subspan(1));
  EXPECT_EQ(back.center, h.center);
  EXPECT_NEAR(back.baseRadius, 5, 1e-12);
  EXPECT_NEAR(back.topRadius, 5, 1e-6);
  EXPECT_NEAR(back.height, 8, 1e-12);
  EXPECT_EQ(back.turns, 4);
  EXPECT_NEAR(back.startAngle, h.startAngle, 1e-12);
  EXPECT_EQ(back.ccw, false);
  EXPECT_EQ(back.constrain, doc::HelixConstrain::Turns);
  h.turns = 0;
  const Lines none = body(write_shape(make_entity(doc::make_kind(h), 0x2A)), "AcDbHelix");
  EXPECT_TRUE(has(none, "41=0.0"));
  EXPECT_TRUE(has(none, "42=0.0"));
}

namespace {

doc::MLine two_vertex_mline(std::vector<doc::MLineCut> cuts, bool closed = false) {
  doc::MLine ml;
  ml.style = "STANDARD";
  ml.def = doc::standard_mline_style();
  ml.scale = 1;
  ml.justification = doc::MLineJust::Zero;
  ml.closed = closed;
  ml.vertices = {{{0, 0, 0}, std::move(cuts)}, {{10, 0, 0}, {}}};
  if (closed) ml.vertices.push_back({{10, 10, 0}, {}});
  return ml;
}

// The 74 lists of the record, in order, each as its 41 values.
std::vector<std::vector<double>> parameter_lists(const std::vector<dxf::DxfTag>& tags) {
  std::vector<std::vector<double>> out;
  for (const auto& t : tags) {
    if (t.code == 74) out.emplace_back();
    if (t.code == 41 && !out.empty()) out.back().push_back(dxf::dxf_value_as_f64(t.value));
  }
  return out;
}

}  // namespace

TEST(DxfWriteShapes, MultilineParametersCarryTheCutsBackToTheReader) {
  struct Case {
    const char* name;
    std::vector<doc::MLineCut> cuts;
    std::vector<double> want_first;  // the first element's list at vertex 0
    std::vector<doc::MLineCut> want_back;
  };
  const Case cases[] = {
      {"no cut", {}, {0.5, 0}, {}},
      {"a cut inside", {{0, 2, 3}}, {0.5, 0, 2, 3}, {{0, 2, 3}}},
      {"the whole segment", {{0, 0, 10}}, {0.5, 10}, {{0, 0, 10}}},
      {"from the start and to the end", {{0, 0, 2}, {0, 6, 10}}, {0.5, 2, 4}, {{0, 0, 2}, {0, 6, 1e12}}},
      {"reversed and overlapping cuts", {{0, 5, 4}, {0, 4.5, 7}}, {0.5, 0, 4, 7}, {{0, 4, 7}}},
      {"a cut of the second element", {{1, 1, 2}}, {0.5, 0}, {{1, 1, 2}}},
  };
  const io::DxfWriteContext ctx = context_with_styles();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    io::DxfTagWriter w;
    const auto tags = write_tags(make_entity(doc::make_kind(two_vertex_mline(c.cuts)), 0x2A), w, ctx);
    const auto lists = parameter_lists(tags);
    ASSERT_EQ(lists.size(), 4u);
    EXPECT_EQ(lists[0], c.want_first);
    EXPECT_EQ(lists[2], (std::vector<double>{0.5, 0}));  // no segment starts at the last vertex
    const doc::MLine back = io::read_dxf_mline(std::span(tags).subspan(1));
    ASSERT_EQ(back.vertices.size(), 2u);
    EXPECT_EQ(back.vertices[0].cuts, c.want_back);
    EXPECT_EQ(back.def.elements.size(), 2u);
    EXPECT_EQ(back.def.elements[0].offset, 0.5);
    EXPECT_EQ(back.def.elements[1].offset, -0.5);
  }
  // Head groups: the style's handle, flags and counts; a closed one writes one list per element
  // per vertex, the last one on the closing segment.
  const Lines closed = write_shape(make_entity(doc::make_kind(two_vertex_mline({}, true)), 0x2A), ctx);
  EXPECT_TRUE(has(closed, "340=31"));
  EXPECT_TRUE(has(closed, "71=3"));
  EXPECT_TRUE(has(closed, "72=3"));
  EXPECT_TRUE(has(closed, "73=2"));
  EXPECT_EQ(std::count(closed.begin(), closed.end(), "74=2"), 6);
}

TEST(DxfWriteShapes, MultilineStyleHandles) {
  const io::DxfWriteContext ctx = context_with_styles();
  EXPECT_EQ(io::mline_style_handle(ctx, " walls "), "32");
  EXPECT_EQ(io::mline_style_handle(ctx, "Doors"), "31");  // STANDARD's
  EXPECT_EQ(io::mline_style_handle(io::DxfWriteContext{}, "Doors"), "0");
  doc::MLine ml = two_vertex_mline({});
  ml.style = std::string(40, 'W');
  EXPECT_TRUE(has(write_shape(make_entity(doc::make_kind(ml), 0x2A), ctx), "2=" + std::string(32, 'W')));
}

// A drawing of every kind here, saved at every release as text and binary: the file checker and
// ezdxf find each record, ezdxf's audit finds nothing to repair, and opening the file again gives
// the kinds back.
TEST(DxfWriteShapes, EveryKindAtEveryReleaseReadsBack) {
  doc::Drawing d = doc::new_metric_drawing();
  add_to_model(d, doc::make_kind(doc::LwPolyline{{{{0, 0}, 0.5, 0, 1}, {{4, 0}, 0, 1, 0}, {{4, 3}, 0, 0, 0}}, true, 0, 2, false}));
  add_to_model(d, doc::make_kind(doc::Polyline3d{{{0, 0, 0}, {1, 1, 1}, {2, 0, 3}}, false}));
  doc::PolyfaceMesh mesh;
  mesh.vertices = {{0, 0, 0}, {1, 0, 0}, {1, 1, 1}, {0, 1, 1}};
  mesh.faces = {{1, 2, 3, -4}, {1, 3, 0, 0}};
  add_to_model(d, doc::make_kind(mesh));
  add_to_model(d, doc::make_kind(geom::fit_spline({{0, 0}, {3, 4}, {6, 0}, {9, 4}}, false, geom::FitOptions{})));
  doc::Helix helix;
  helix.baseRadius = helix.topRadius = 2;
  helix.height = 6;
  helix.turns = 3;
  helix.ccw = true;
  add_to_model(d, doc::make_kind(helix));
  const std::array<geom::Vec3, 4> corners{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}};
  add_to_model(d, doc::make_kind(doc::Solid{corners}));
  add_to_model(d, doc::make_kind(doc::Trace{corners}));
  add_to_model(d, doc::make_kind(doc::Face3d{corners, 4}));
  add_to_model(d, doc::make_kind(doc::Wipeout{{{0, 0}, {4, 0}, {4, 2}, {0, 2}}}));
  doc::MLine ml = two_vertex_mline({{0, 2, 3}});
  ml.style = "Walls";
  add_to_model(d, doc::make_kind(ml));

  const std::vector<std::string> want_types{"3DFACE",   "HELIX",      "LWPOLYLINE", "MLINE", "POLYLINE",
                                            "POLYLINE", "SOLID",      "SPLINE",     "TRACE", "WIPEOUT"};
  const auto dir = std::filesystem::temp_directory_path() / ("ovik_dxfw_shapes_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::string files;
  for (DxfVersion v : kAllReleases) {
    for (auto format : {io::DxfFileFormat::Text, io::DxfFileFormat::Binary}) {
      SCOPED_TRACE(std::string(dxf::dxf_version_ac_name(v)) + (format == io::DxfFileFormat::Text ? " text" : " binary"));
      const auto saved = io::save_dxf_bytes(d, v, format);
      EXPECT_EQ(saved.notes, Lines{});
      EXPECT_EQ(dxf_check::check_file(saved.bytes, std::string(dxf::dxf_version_ac_name(v))), Lines{});
      const auto again = io::open_drawing(saved.bytes, "again.dxf");
      ASSERT_TRUE(again.has_value());
      std::vector<doc::KindIndex> kinds;
      for (const auto& e : again->drawing.model_space) kinds.push_back(e.kind.index());
      std::vector<doc::KindIndex> want;
      for (const auto& e : d.model_space) want.push_back(e.kind.index());
      EXPECT_EQ(kinds, want);
      const auto path = dir / (std::string(dxf::dxf_version_ac_name(v)) + (format == io::DxfFileFormat::Text ? "t" : "b") + ".dxf");
      std::ofstream(path, std::ios::binary) << saved.bytes;
      files += " '" + path.string() + "'";
    }
  }
  const std::string py = ovik_test::python_with_ezdxf();
  if (!py.empty()) {
    const auto script = dir / "check.py";
    std::string want_list;
    for (const auto& t : want_types) want_list += (want_list.empty() ? "'" : ", '") + t + "'";
    std::ofstream(script) << R"(import sys, ezdxf
bad = 0
for f in sys.argv[1:]:
    doc = ezdxf.readfile(f)
    audit = doc.audit()
    types = sorted(e.dxftype() for e in doc.modelspace())
    ml = doc.modelspace().query('MLINE').first
    style = doc.entitydb.get(ml.dxf.style_handle)
    if audit.has_errors or audit.has_fixes or types != [)" << want_list << R"(] or style is None or style.dxf.name != 'Walls':
        bad += 1
        print(f, [str(e.message) for e in audit.errors + audit.fixes], types, style)
sys.exit(1 if bad else 0)
)";
    const auto ran = ovik_test::run_shell(py + " '" + script.string() + "'" + files + " 2>&1");
    EXPECT_EQ(ran.status, 0) << ran.output;
  }
  std::filesystem::remove_all(dir);
}
