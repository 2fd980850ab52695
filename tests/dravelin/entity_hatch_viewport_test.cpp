// Hatches and viewports of the codec model: their boxes, moves and transforms, the pattern origin
// kept in the hatch's extended data, the view settings old releases keep in a viewport's "MVIEW"
// data, and the fix-ups of release-12 records.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "dravelin/src/document/cad_document.hpp"
#include "dravelin/src/entities/entity_type.hpp"
#include "dravelin/src/entities/modification/transform.hpp"
#include "dravelin/src/io/dwg/r12/r12_fixups.hpp"
#include "dravelin/src/xdata/viewport_xdata.hpp"
#include "geometry_expect.hpp"

using namespace dravelin;
using dravelin_test::kDeg;
using dravelin_test::near3;
using dravelin_test::near_box;
using dravelin_test::same_angle;

namespace entity_hatch_viewport_test {

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

Hatch hatch_with(std::vector<HatchEdge> edges) {
  Hatch h = new_hatch_entity();
  HatchBoundaryPath p;
  p.flags = 1;
  p.edges = std::move(edges);
  h.boundary_paths.push_back(std::move(p));
  return h;
}

ExtendedDataEntry acad(std::vector<ExtendedDataValue> values, std::string name = "ACAD") {
  return {std::move(name), std::move(values)};
}

::testing::AssertionResult near2(const Vector2& a, const Vector2& b, double tol = 1e-9) {
  return near3({a.x, a.y, 0}, {b.x, b.y, 0}, tol);
}

TEST(HatchModel, NewHatchAndBoxes) {
  const Hatch h = new_hatch_entity();
  EXPECT_EQ(h.pattern.name, "SOLID");
  EXPECT_TRUE(h.solid_fill);
  EXPECT_EQ(h.pattern_type, 1);
  EXPECT_EQ(h.pattern_scale, 1.0);
  EXPECT_EQ(h.normal, kWorldZ);
  EXPECT_TRUE(h.boundary_paths.empty() && h.seed_points.empty() && h.pattern.lines.empty());
  EXPECT_TRUE(h.gradient_colors.empty());

  struct Case {
    const char* what;
    Hatch hatch;
    BoundingBox want;
  };
  Hatch empty_path = hatch_with({});
  Hatch arc = hatch_with({CircularArcEdge{{1, 1}, 2, 0, 10 * kDeg, true}});
  arc.elevation = 3;
  Hatch ellipse = hatch_with({EllipticArcEdge{{0, 0}, {3, 4}, 0.1, 0, 1, true}});
  SplineEdge spline;
  spline.control_points = {{0, 0, 100}, {2, 1, 0.01}};
  spline.fit_points = {{50, 50}};
  Hatch flipped = hatch_with({LineEdge{{1, 2}, {3, 4}}});
  flipped.elevation = 5;
  flipped.normal = {0, 0, -1};
  Hatch with_nan = hatch_with({LineEdge{{kNan, 1}, {2, 3}}, LineEdge{{0, 0}, {1, 1}}});
  const Case cases[] = {
      {"new", new_hatch_entity(), {}},
      {"paths without edges", empty_path, {}},
      {"a 10° arc gives its whole circle", arc, {{-1, -1, 3}, {3, 3, 3}}},
      {"an ellipse gives its major length each way", ellipse, {{-5, -5, 0}, {5, 5, 0}}},
      {"a spline gives its control points alone", hatch_with({spline}), {{0, 0, 0}, {2, 1, 0}}},
      {"a polyline its vertices, bulges aside", hatch_with({PolylineEdge{{{1, 1, 5}, {-1, 2, -5}}, true}}),
       {{-1, 1, 0}, {1, 2, 0}}},
      {"the OCS of (0, 0, -1)", flipped, {{-3, 2, -5}, {-1, 4, -5}}},
      {"a NaN never wins", with_nan, {{0, 0, 0}, {2, 3, 0}}},
  };
  for (const Case& c : cases) EXPECT_TRUE(near_box(bounding_box(c.hatch), c.want)) << c.what;
  // The multi-polygon's second paths take no part.
  Hatch mpolygon = hatch_with({LineEdge{{0, 0}, {1, 1}}});
  mpolygon.degenerate_paths = hatch_with({LineEdge{{0, 0}, {100, 100}}}).boundary_paths;
  mpolygon.is_mpolygon = true;
  EXPECT_TRUE(near_box(EntityType(Boxed<Hatch>(mpolygon)).bounding_box(), {{0, 0, 0}, {1, 1, 0}}));
  EXPECT_EQ(EntityType(Boxed<Hatch>(mpolygon)).type_name(), "HATCH");
  EXPECT_EQ(entity_class_name(EntityType(Boxed<Hatch>(mpolygon))), "MPOLYGON");
}

TEST(HatchModel, PatternOrigin) {
  Hatch h = new_hatch_entity();
  EXPECT_FALSE(hatch_origin_point(h));
  EXPECT_EQ(hatch_origin_from_xdata(h), (Vector2{0, 0}));
  // The first point outside the brace groups; the other point kinds never count.
  h.common.extended_data.entries = {
      acad({ExtendedDataValue::control("{"), ExtendedDataValue::point({9, 9, 0}), ExtendedDataValue::control("}"),
            ExtendedDataValue::world_position({8, 8, 0}), ExtendedDataValue::point({1, 2, 7}),
            ExtendedDataValue::point({3, 4, 0})})};
  EXPECT_EQ(hatch_origin_from_xdata(h), (Vector2{1, 2}));
  // A "}" never takes the depth below 0.
  Hatch unbalanced = new_hatch_entity();
  unbalanced.common.extended_data.entries = {
      acad({ExtendedDataValue::control("}"), ExtendedDataValue::point({5, 6, 0})})};
  EXPECT_EQ(hatch_origin_from_xdata(unbalanced), (Vector2{5, 6}));
  // A NaN in the first point: no origin, the later points not consulted.
  Hatch nan = new_hatch_entity();
  nan.common.extended_data.entries = {acad({ExtendedDataValue::point({kNan, 1, 0}), ExtendedDataValue::point({3, 4, 0})})};
  EXPECT_FALSE(hatch_origin_point(nan));
  EXPECT_EQ(hatch_origin_from_xdata(nan), (Vector2{0, 0}));
  // Other applications' data and a lower-case name are not the origin's.
  Hatch other = new_hatch_entity();
  other.common.extended_data.entries = {acad({ExtendedDataValue::point({1, 1, 0})}, "acad")};
  EXPECT_FALSE(hatch_origin_point(other));

  // Setting: an infinite coordinate is refused; a hatch without data gets one "ACAD" entry, after
  // the others; one with it has its point replaced in place.
  Hatch fresh = new_hatch_entity();
  fresh.common.extended_data.entries = {acad({ExtendedDataValue::int16(1)}, "OTHER")};
  EXPECT_FALSE(set_hatch_origin_xdata(fresh, kInf, 1));
  EXPECT_EQ(fresh.common.extended_data.entries.size(), 1u);
  EXPECT_TRUE(set_hatch_origin_xdata(fresh, 1, 2));
  ASSERT_EQ(fresh.common.extended_data.entries.size(), 2u);
  EXPECT_EQ(fresh.common.extended_data.entries[1], acad({ExtendedDataValue::point({1, 2, 0})}));
  EXPECT_TRUE(set_hatch_origin_xdata(h, 10, 20));
  EXPECT_EQ(h.common.extended_data.entries[0].values[4], ExtendedDataValue::point({10, 20, 0}));
  EXPECT_EQ(h.common.extended_data.entries[0].values.size(), 6u);

  // Moving the origin moves the pattern lines with it; nothing moves when a base would overflow.
  Hatch pattern = new_hatch_entity();
  pattern.pattern.lines = {{0, 1, 1, 0, 1, {}}, {0, -2, 0, 0, 1, {}}};
  EXPECT_TRUE(set_hatch_origin(pattern, 1, 2));
  EXPECT_EQ(pattern.pattern.lines[0].base_x, 2);
  EXPECT_EQ(pattern.pattern.lines[1].base_y, 2);
  EXPECT_EQ(hatch_origin_from_xdata(pattern), (Vector2{1, 2}));
  Hatch huge = pattern;
  huge.pattern.lines[1].base_x = std::numeric_limits<double>::max();
  const Hatch before = huge;
  EXPECT_FALSE(set_hatch_origin(huge, 1e308, 0));
  EXPECT_EQ(huge, before);
  EXPECT_FALSE(set_hatch_origin(huge, kNan, 0));
}

TEST(HatchModel, Translation) {
  SplineEdge spline;
  spline.control_points = {{1, 1, 0.5}};
  spline.fit_points = {{2, 2}};
  spline.start_tangent = {1, 0};
  Hatch h = hatch_with({LineEdge{{0, 0}, {1, 0}}, CircularArcEdge{{1, 1}, 1, 0, 1, true},
                        EllipticArcEdge{{2, 2}, {1, 0}, 0.5, 0, 1, true}, spline,
                        PolylineEdge{{{0, 0, 0.5}}, true}});
  h.seed_points = {{5, 5}};
  h.pattern.lines = {{0, 1, 1, 0, 1, {}}};
  h.degenerate_paths = hatch_with({LineEdge{{0, 0}, {1, 0}}}).boundary_paths;
  h.mpolygon_offset = {7, 7};
  EntityType e = Boxed<Hatch>(h);
  e.translate({1, 2, 3});
  const Hatch& t = *std::get<Boxed<Hatch>>(e.record());
  const auto& edges = t.boundary_paths[0].edges;
  EXPECT_EQ(std::get<LineEdge>(edges[0]).end, (Vector2{2, 2}));
  EXPECT_EQ(std::get<CircularArcEdge>(edges[1]).center, (Vector2{2, 3}));
  EXPECT_EQ(std::get<EllipticArcEdge>(edges[2]).center, (Vector2{3, 4}));
  EXPECT_EQ(std::get<SplineEdge>(edges[3]).control_points[0], (HatchSplinePoint{2, 3, 0.5}));
  EXPECT_EQ(std::get<SplineEdge>(edges[3]).fit_points[0], (Vector2{3, 4}));
  EXPECT_EQ(std::get<SplineEdge>(edges[3]).start_tangent, (Vector2{1, 0}));
  EXPECT_EQ(std::get<PolylineEdge>(edges[4]).vertices[0], (HatchVertex{1, 2, 0.5}));
  EXPECT_EQ(t.seed_points[0], (Vector2{6, 7}));
  EXPECT_EQ(t.pattern.lines[0].base_x, 2);
  EXPECT_EQ(t.pattern.lines[0].base_y, 3);
  EXPECT_EQ(t.elevation, 3);
  // A hatch without an origin gains one, holding the move.
  EXPECT_EQ(hatch_origin_point(t), (Vector2{1, 2}));
  EXPECT_EQ(t.degenerate_paths, h.degenerate_paths);
  EXPECT_EQ(t.mpolygon_offset, (Vector2{7, 7}));

  // In the OCS of (0, 0, −1) the X axis is world −X and the plane's height runs down.
  Hatch down = hatch_with({LineEdge{{0, 0}, {1, 0}}});
  down.normal = {0, 0, -1};
  translate_hatch(down, {1, 2, 3});
  EXPECT_EQ(std::get<LineEdge>(down.boundary_paths[0].edges[0]).start, (Vector2{-1, 2}));
  EXPECT_EQ(down.elevation, -3);
}

// Part of the transforms: rotations, mirrors and scales of each edge kind and the pattern.
TEST(HatchModel, Transforms) {
  Hatch h = hatch_with({LineEdge{{1, 2}, {4, 2}}, CircularArcEdge{{1, 2}, 5, 30 * kDeg, 100 * kDeg, true},
                        CircularArcEdge{{1, 2}, 5, 30 * kDeg, 100 * kDeg, false},
                        EllipticArcEdge{{0, 0}, {4, 0}, 0.5, 30 * kDeg, 100 * kDeg, true},
                        PolylineEdge{{{0, 0, 0.5}, {1, 0, -0.25}}, true}});
  h.seed_points = {{1, 2}};
  h.pattern.lines = {{45 * kDeg, 0, 0, 0, 3, {1, -0.5}}};

  {  // translation: a stored origin moves, a missing one is created at the move
    Hatch t = h;
    set_hatch_origin_xdata(t, 1, 1);
    transform_hatch(t, Matrix4::translation({10, 20, 30}));
    EXPECT_EQ(std::get<LineEdge>(t.boundary_paths[0].edges[0]).start, (Vector2{11, 22}));
    EXPECT_EQ(t.seed_points[0], (Vector2{11, 22}));
    EXPECT_EQ(t.elevation, 30);
    EXPECT_EQ(hatch_origin_point(t), (Vector2{11, 21}));
    Hatch bare = h;
    transform_hatch(bare, Matrix4::translation({10, 20, 30}));
    EXPECT_EQ(hatch_origin_point(bare), (Vector2{10, 20}));
  }
  {  // rotation by 90° about Z
    Hatch t = h;
    transform_hatch(t, rotation_matrix_about_origin(kWorldZ, std::numbers::pi / 2));
    const auto& ccw = std::get<CircularArcEdge>(t.boundary_paths[0].edges[1]);
    EXPECT_TRUE(near2(ccw.center, {-2, 1}));
    EXPECT_NEAR(ccw.start_angle, 120 * kDeg, 1e-12);
    EXPECT_NEAR(ccw.end_angle, 190 * kDeg, 1e-12);
    const auto& cw = std::get<CircularArcEdge>(t.boundary_paths[0].edges[2]);
    EXPECT_FALSE(cw.counter_clockwise);
    EXPECT_NEAR(cw.start_angle, 300 * kDeg, 1e-12);
    EXPECT_NEAR(cw.end_angle, 370 * kDeg, 1e-12);
    EXPECT_NEAR(t.pattern_angle, std::numbers::pi / 2, 1e-12);
    EXPECT_NEAR(t.pattern.lines[0].angle, 135 * kDeg, 1e-12);
    EXPECT_TRUE(near2({t.pattern.lines[0].offset_x, t.pattern.lines[0].offset_y}, {-3, 0}));
  }
  {  // mirror across the YZ plane
    Hatch t = h;
    transform_hatch(t, Matrix4::diagonal(-1, 1, 1));
    const auto& arc = std::get<CircularArcEdge>(t.boundary_paths[0].edges[1]);
    EXPECT_FALSE(arc.counter_clockwise);
    EXPECT_NEAR(arc.start_angle, 210 * kDeg, 1e-12);
    EXPECT_NEAR(arc.end_angle, 280 * kDeg, 1e-12);
    const auto& el = std::get<EllipticArcEdge>(t.boundary_paths[0].edges[3]);
    EXPECT_TRUE(near2(el.major_axis, {-4, 0}));
    EXPECT_FALSE(el.counter_clockwise);
    EXPECT_NEAR(el.start_angle, 330 * kDeg, 1e-12);
    EXPECT_NEAR(el.end_angle, 400 * kDeg, 1e-12);
    const auto& poly = std::get<PolylineEdge>(t.boundary_paths[0].edges[4]);
    EXPECT_EQ(poly.vertices[0].bulge, -0.5);
    EXPECT_EQ(poly.vertices[1].bulge, 0.25);
    EXPECT_NEAR(t.pattern_angle, std::numbers::pi, 1e-12);
  }
  {  // rotation by 180° about X: the normal turns, bulges and senses stay
    Hatch t = h;
    transform_hatch(t, rotation_matrix_about_origin({1, 0, 0}, std::numbers::pi));
    EXPECT_TRUE(near3(t.normal, {0, 0, -1}));
    EXPECT_EQ(std::get<PolylineEdge>(t.boundary_paths[0].edges[4]).vertices[0].bulge, 0.5);
    EXPECT_TRUE(std::get<CircularArcEdge>(t.boundary_paths[0].edges[1]).counter_clockwise);
  }
  {  // a uniform scale keeps arcs; pattern scale, dashes and offsets grow
    Hatch t = h;
    transform_hatch(t, Matrix4::diagonal(2, 2, 2));
    EXPECT_EQ(std::get<CircularArcEdge>(t.boundary_paths[0].edges[1]).radius, 10);
    EXPECT_EQ(t.pattern_scale, 2);
    EXPECT_EQ(t.pattern.lines[0].dashes, (std::vector<double>{2, -1}));
    EXPECT_TRUE(near2({t.pattern.lines[0].offset_x, t.pattern.lines[0].offset_y}, {0, 6}));
  }
  {  // scale (2, 3, 1): a circular arc becomes an elliptic one
    Hatch t = h;
    transform_hatch(t, Matrix4::diagonal(2, 3, 1));
    const auto& el = std::get<EllipticArcEdge>(t.boundary_paths[0].edges[1]);
    EXPECT_TRUE(near2(el.center, {2, 6}));
    EXPECT_TRUE(near2(el.major_axis, {0, 15}));
    EXPECT_NEAR(el.minor_ratio, 2.0 / 3, 1e-12);
    EXPECT_NEAR(el.start_angle, 300 * kDeg, 1e-12);
    EXPECT_NEAR(el.end_angle, 370 * kDeg, 1e-12);
    const auto& ellipse = std::get<EllipticArcEdge>(t.boundary_paths[0].edges[3]);
    EXPECT_TRUE(near2(ellipse.major_axis, {8, 0}));
    EXPECT_NEAR(ellipse.minor_ratio, 0.75, 1e-12);
    EXPECT_EQ(t.pattern_scale, 2);
  }
  {  // a plane flattened onto its Y axis: the arcs keep a form that is all numbers
    Hatch t = h;
    transform_hatch(t, Matrix4::diagonal(0, 2, 1));
    const auto& arc = std::get<CircularArcEdge>(t.boundary_paths[0].edges[1]);
    EXPECT_EQ(arc.radius, 10);
    EXPECT_TRUE(std::isfinite(arc.start_angle) && std::isfinite(arc.end_angle));
  }
  {  // the gradient angle turns only with a gradient
    Hatch t = h;
    t.gradient_angle = 0;
    transform_hatch(t, rotation_matrix_about_origin(kWorldZ, std::numbers::pi / 2));
    EXPECT_EQ(t.gradient_angle, 0);
    t.gradient = true;
    transform_hatch(t, rotation_matrix_about_origin(kWorldZ, std::numbers::pi / 2));
    EXPECT_NEAR(t.gradient_angle, std::numbers::pi / 2, 1e-12);
  }
}

TEST(HatchModel, CheckedTransformsAndMirrors) {
  Hatch h = hatch_with({LineEdge{{1, 0}, {2, 0}}});
  h.solid_fill = false;
  h.pattern.lines = {{0.25, 1, 1, 0, 1, {1}}};
  h.pattern_angle = 0.5;
  h.pattern_scale = 3;
  h.gradient = true;
  h.gradient_angle = 0.75;
  h.common.raw_record = std::make_shared<RawRecordCache>();
  EntityType e = Boxed<Hatch>(h);
  // The identity and a matrix that is not finite change nothing, the raw record included.
  e.transform(Matrix4::identity());
  Matrix4 nan = Matrix4::diagonal(2, 2, 2);
  nan.m[3] = kNan;
  e.transform(nan);
  EXPECT_EQ(*std::get<Boxed<Hatch>>(e.record()), h);
  EXPECT_NE(e.common().raw_record, nullptr);

  // A mirror keeps the pattern, its angle and scale, the gradient angle and the (missing) origin;
  // the boundary is mirrored.
  e.mirror_x();
  const Hatch& m = *std::get<Boxed<Hatch>>(e.record());
  EXPECT_EQ(std::get<LineEdge>(m.boundary_paths[0].edges[0]).start, (Vector2{-1, 0}));
  EXPECT_EQ(m.pattern, h.pattern);
  EXPECT_EQ(m.pattern_angle, 0.5);
  EXPECT_EQ(m.pattern_scale, 3);
  EXPECT_EQ(m.gradient_angle, 0.75);
  EXPECT_TRUE(m.common.extended_data.empty());
  EXPECT_EQ(m.common.raw_record, nullptr);

  // Allowed to mirror the pattern, only the pattern angle stays.
  Hatch allowed = h;
  TransformOptions options;
  options.mirror_hatch_pattern = true;
  transform_hatch_checked(allowed, Matrix4::diagonal(-1, 1, 1), options);
  EXPECT_EQ(allowed.pattern_angle, 0.5);
  EXPECT_NE(allowed.pattern.lines, h.pattern.lines);
  EXPECT_NE(allowed.gradient_angle, 0.75);

  // A stored origin stays where it was under a mirror that keeps the pattern, and moves with a
  // rotation; a hatch without one keeps its extended data as it was through a rotation.
  Hatch origin = h;
  set_hatch_origin_xdata(origin, 2, 0);
  Hatch mirrored = origin;
  transform_hatch_default(mirrored, Matrix4::diagonal(-1, 1, 1));
  EXPECT_EQ(hatch_origin_point(mirrored), (Vector2{2, 0}));
  Hatch turned = origin;
  transform_hatch_default(turned, rotation_matrix_about_origin(kWorldZ, std::numbers::pi / 2));
  EXPECT_TRUE(near2(*hatch_origin_point(turned), {0, 2}));
  Hatch plain = h;
  plain.common.extended_data.entries = {acad({ExtendedDataValue::text("kept")}, "OTHER")};
  transform_hatch_default(plain, rotation_matrix_about_origin(kWorldZ, std::numbers::pi / 2));
  EXPECT_EQ(plain.common.extended_data, (ExtendedData{{acad({ExtendedDataValue::text("kept")}, "OTHER")}, {}}));
  // apply_matrix itself checks nothing: the identity leaves an explicit origin behind.
  EntityType unchecked = Boxed<Hatch>(h);
  unchecked.apply_matrix(Matrix4::identity());
  EXPECT_TRUE(hatch_origin_point(*std::get<Boxed<Hatch>>(unchecked.record())));
}

TEST(ViewportModel, BoxMoveAndTransform) {
  const Viewport d = new_viewport_entity();
  EXPECT_TRUE(near_box(bounding_box(d), {{-148.5, -105, 0}, {148.5, 105, 0}}));
  EXPECT_TRUE(d.status[viewport_status::always_enabled]);
  EXPECT_EQ(std::count(d.status.begin(), d.status.end(), true), 1);
  Viewport v = d;
  v.center = {10, 20, 5};
  EXPECT_TRUE(near_box(bounding_box(v), {{-138.5, -85, 0}, {158.5, 125, 0}}));
  EntityType e = Boxed<Viewport>(v);
  e.translate({1, 1, 1});
  const Viewport& moved = *std::get<Boxed<Viewport>>(e.record());
  EXPECT_EQ(moved.center, (Vector3{11, 21, 6}));
  EXPECT_EQ(moved.view_center, v.view_center);
  EXPECT_EQ(moved.view_target, v.view_target);
  EXPECT_EQ(e.type_name(), "VIEWPORT");

  Viewport t = d;
  t.view_direction = {0, 0, 2};
  t.ucs_origin = {1, 0, 0};
  transform_viewport(t, Matrix4::multiply(Matrix4::translation({5, 0, 0}),
                                          rotation_matrix_about_origin(kWorldZ, std::numbers::pi / 2)));
  EXPECT_NEAR(t.width, 297, 1e-9);
  EXPECT_TRUE(near3(t.center, {5, 0, 0}));
  EXPECT_TRUE(near3(t.ucs_origin, {5, 1, 0}));
  EXPECT_TRUE(near3(t.view_direction, {0, 0, 1}));
  EXPECT_TRUE(near3(t.ucs_x_axis, {0, 1, 0}));
  Viewport scaled = d;
  transform_viewport(scaled, Matrix4::diagonal(2, 2, 2));
  EXPECT_EQ(scaled.width, 594);
  EXPECT_EQ(scaled.height, 420);
  EXPECT_EQ(split_viewport_status_flags(0x400000), ViewportStatus{});
  EXPECT_EQ(split_viewport_status_flags(0x200001)[21], true);
}

// The MVIEW group of 30 items and more: "MVIEW", "{", the version, the view, the modes, snap and
// grid, then the frozen layers in their own braces.
std::vector<ExtendedDataValue> mview(std::vector<std::string> frozen = {}, std::int16_t version = 16,
                                     double twist = 90) {
  using V = ExtendedDataValue;
  std::vector<V> items = {V::text("MVIEW"), V::control("{"), V::int16(version), V::point({1, 2, 3}),
                          V::point({0, 0, 1}), V::real(twist), V::real(2), V::real(10), V::real(20), V::real(50),
                          V::real(0.5), V::real(0.25), V::int16(3), V::int16(500), V::int16(1), V::int16(3),
                          V::int16(1), V::int16(0), V::int16(1), V::int16(2), V::real(45), V::real(1),
                          V::real(2), V::real(3), V::real(4), V::real(5), V::real(6), V::int16(1), V::control("{")};
  for (const std::string& name : frozen) items.push_back(V::layer_name(name));
  items.push_back(V::control("}"));
  items.push_back(V::control("}"));
  return items;
}

SymbolTable<LayerRecord> layers_ab() {
  SymbolTable<LayerRecord> layers;
  LayerRecord a("A"), b("b");
  a.handle = 0x10;
  b.handle = 0x11;
  layers.insert(a);
  layers.insert(b);
  return layers;
}

TEST(ViewportModel, LegacyViewData) {
  const SymbolTable<LayerRecord> layers = layers_ab();
  const MviewLayerLookup lookup = layer_table_lookup(layers);
  const auto applied = [&](std::vector<ExtendedDataEntry> entries, MviewAngleUnit unit = MviewAngleUnit::degrees) {
    Viewport v = new_viewport_entity();
    v.height = 1;
    v.status[18] = true;
    v.common.extended_data.entries = std::move(entries);
    apply_legacy_viewport_xdata(v, unit, lookup);
    return v;
  };
  // Found under "acad" in any letter case; its values set.
  const Viewport v = applied({acad({ExtendedDataValue::text("first")}, "OTHER"), acad(mview({"B", "a", "none"}), "AcAd")});
  EXPECT_EQ(v.view_target, (Vector3{1, 2, 3}));
  EXPECT_NEAR(v.twist_angle, std::numbers::pi / 2, 1e-15);
  EXPECT_EQ(v.view_height, 2);
  EXPECT_EQ(v.custom_scale, 0.5);
  EXPECT_EQ(v.view_center, (Vector3{10, 20, 0}));
  EXPECT_EQ(v.circle_sides, 500);
  EXPECT_NEAR(v.snap_angle, std::numbers::pi / 4, 1e-15);
  EXPECT_EQ(v.grid_spacing, (Vector3{5, 6, 0}));
  namespace vs = viewport_status;
  EXPECT_TRUE(v.status[vs::perspective] && v.status[vs::front_clip] && !v.status[vs::back_clip]);
  EXPECT_TRUE(v.status[vs::always_enabled] && v.status[vs::fast_zoom] && v.status[vs::snap]);
  EXPECT_TRUE(v.status[vs::ucs_icon_visible] && v.status[vs::ucs_icon_at_origin]);
  EXPECT_TRUE(!v.status[vs::grid] && v.status[vs::isometric_snap] && v.status[vs::hide_plot]);
  EXPECT_TRUE(!v.status[vs::iso_pair_top] && v.status[vs::iso_pair_right]);
  EXPECT_TRUE(v.status[18]);  // bits 18 to 21 keep theirs
  // Names found ignoring ASCII letter case, in the group's order; unknown names dropped.
  EXPECT_EQ(v.frozen_layers, (std::vector<Handle>{0x11, 0x10}));
  // The angles as they stand for the DXF reader.
  EXPECT_EQ(applied({acad(mview())}, MviewAngleUnit::as_stored).twist_angle, 90);

  // Left alone: a longer application name, a group without its version 16, a group closing
  // before 30 items, an item of the wrong kind.
  const Viewport untouched = applied({});
  std::vector<ExtendedDataValue> short_group = mview();
  short_group.erase(short_group.begin() + 26);
  std::vector<ExtendedDataValue> wrong_kind = mview();
  wrong_kind[6] = ExtendedDataValue::distance(2);
  for (const auto& entries : {std::vector{acad(mview(), "acadx")}, std::vector{acad(mview({}, 15))},
                              std::vector{acad(short_group)}, std::vector{acad(wrong_kind)}}) {
    Viewport got = applied(entries);
    got.common.extended_data = {};
    EXPECT_EQ(got, untouched);
  }
  // A view height of 0 leaves the scale as it was.
  std::vector<ExtendedDataValue> flat = mview();
  flat[6] = ExtendedDataValue::real(0);
  EXPECT_EQ(applied({acad(flat)}).custom_scale, 1.0);

  // The group's braces: only one-character control strings count; an unclosed group is none.
  EXPECT_EQ(find_xdata_brace_group(mview()), (std::pair<std::size_t, std::size_t>{0, 31}));
  std::vector<ExtendedDataValue> nested = {ExtendedDataValue::text("x"), ExtendedDataValue::text("MVIEW"),
                                           ExtendedDataValue::control("{"), ExtendedDataValue::control("{}"),
                                           ExtendedDataValue::control("{"), ExtendedDataValue::control("}"),
                                           ExtendedDataValue::control("}"), ExtendedDataValue::text("y")};
  EXPECT_EQ(find_xdata_brace_group(nested), (std::pair<std::size_t, std::size_t>{1, 7}));
  nested.pop_back();
  nested.pop_back();
  EXPECT_FALSE(find_xdata_brace_group(nested));
}

TEST(ViewportModel, BuildingLegacyViewData) {
  const SymbolTable<LayerRecord> layers = layers_ab();
  Viewport v = new_viewport_entity();
  v.twist_angle = std::numbers::pi / 2;
  v.frozen_layers = {0x11, 0x10, 0x99};
  namespace vs = viewport_status;
  v.status[vs::perspective] = v.status[vs::back_clip] = v.status[vs::ucs_icon_at_origin] = true;
  v.status[vs::iso_pair_top] = v.status[vs::iso_pair_right] = true;
  const ExtendedDataEntry built = build_legacy_viewport_xdata(v, layers);
  EXPECT_EQ(built.application, "ACAD");
  ASSERT_EQ(built.values.size(), 33u);
  EXPECT_EQ(built.values[5], ExtendedDataValue::real(90));
  EXPECT_EQ(built.values[12], ExtendedDataValue::int16(5));
  EXPECT_EQ(built.values[15], ExtendedDataValue::int16(2));
  EXPECT_EQ(built.values[19], ExtendedDataValue::int16(2));
  // Frozen layers named in the table's order, B then A giving A then b.
  EXPECT_EQ(built.values[29], ExtendedDataValue::layer_name("A"));
  EXPECT_EQ(built.values[30], ExtendedDataValue::layer_name("b"));
  EXPECT_EQ(legacy_viewport_xdata(v, layers).values[5], ExtendedDataValue::real(std::numbers::pi / 2));
  // Applied back, the viewport is what it was (the unknown layer aside).
  Viewport back = new_viewport_entity();
  back.common.extended_data.entries = {built};
  apply_legacy_viewport_xdata(back, MviewAngleUnit::degrees, layer_table_lookup(layers));
  EXPECT_NEAR(back.twist_angle, v.twist_angle, 1e-15);
  EXPECT_EQ(back.frozen_layers, (std::vector<Handle>{0x10, 0x11}));
  back.status[vs::iso_pair_top] = true;  // the pair holds one of the two
  EXPECT_EQ(back.status, v.status);

  // An entry that holds a group and other items keeps them and has only the group replaced; its
  // name keeps its letter case.
  Viewport kept = v;
  std::vector<ExtendedDataValue> items = {ExtendedDataValue::text("before")};
  for (const auto& x : mview()) items.push_back(x);
  items.push_back(ExtendedDataValue::text("after"));
  kept.common.extended_data.entries = {acad(items, "acad")};
  const ExtendedDataEntry replaced = build_legacy_viewport_xdata(kept, layers);
  EXPECT_EQ(replaced.application, "acad");
  ASSERT_EQ(replaced.values.size(), 35u);
  EXPECT_EQ(replaced.values.front(), ExtendedDataValue::text("before"));
  EXPECT_EQ(replaced.values[6], ExtendedDataValue::real(90));
  EXPECT_EQ(replaced.values.back(), ExtendedDataValue::text("after"));
}

TEST(Release12Records, SeqendHandlesAndViewportData) {
  CadDocument doc;
  PolyfaceMesh mesh = new_polyface_mesh();
  mesh.common.handle = 0x20;
  mesh.seqend_handle = 0x2F;
  Insert plain = new_insert("B", {});
  plain.common.handle = 0x21;
  ASSERT_TRUE(doc.add_entity_to_space(mesh));
  ASSERT_TRUE(doc.add_entity_to_space(plain));
  const auto record = [](std::string name, std::vector<R12RawGroup> groups) {
    return R12RawRecord{std::move(name), std::move(groups)};
  };
  std::vector<R12RawRecord> records = {
      record("POLYLINE", {{5, "20"}}), record("VERTEX", {{5, "30"}}), record("VERTEX", {{5, "31"}}),
      record("SEQEND", {{5, "0"}, {8, "L"}}), record("INSERT", {{5, "21"}}), record("SEQEND", {{5, "40"}}),
      record("SEQEND", {{5, "41"}}), record("POLYLINE", {{5, "-20"}}), record("SEQEND", {{5, "42"}}),
      record("POLYLINE", {{5, "2G"}}), record("SEQEND", {{5, "43"}})};
  fix_r12_seqend_handles(doc, records);
  EXPECT_EQ(records[3].groups, (std::vector<R12RawGroup>{{8, "L"}, {5, "2F"}}));
  for (std::size_t i : {5u, 6u, 8u, 10u}) EXPECT_EQ(records[i].groups.size(), 1u) << i;
  EXPECT_EQ(records[8].groups[0].second, "42");
  // The handle texts: a "+" first is allowed; a sign otherwise, a letter past F or too many digits
  // count as 0.
  const auto handle_of = [&](const std::string& text) { return r12_record_handle(record("X", {{5, text}})); };
  EXPECT_EQ(handle_of("+2f"), 0x2Fu);
  EXPECT_EQ(handle_of("-1"), 0u);
  EXPECT_EQ(handle_of("G"), 0u);
  EXPECT_EQ(handle_of("+"), 0u);
  EXPECT_EQ(handle_of("1FFFFFFFFFFFFFFFF"), 0u);

  // A VIEWPORT record keeps its other groups and the other applications' data; the "ACAD" data
  // it had goes and the new follows last. A record whose handle names a line is left alone.
  Viewport v = new_viewport_entity();
  v.common.handle = 0x50;
  v.twist_angle = 0.5;
  ASSERT_TRUE(doc.add_entity_to_space(Boxed<Viewport>(v)));
  LineEntity line;
  line.common.handle = 0x51;
  ASSERT_TRUE(doc.add_entity_to_space(line));
  std::vector<R12RawRecord> viewports = {
      record("VIEWPORT", {{5, "50"}, {40, "1.0"}, {1001, "acad"}, {1000, "MVIEW"}, {1001, "OTHER"}, {1070, "3"}}),
      record("VIEWPORT", {{5, "51"}, {1001, "ACAD"}})};
  ASSERT_TRUE(refresh_r12_viewport_xdata(doc, viewports));
  const auto& g = viewports[0].groups;
  ASSERT_GT(g.size(), 6u);
  EXPECT_EQ(std::vector<R12RawGroup>(g.begin(), g.begin() + 5),
            (std::vector<R12RawGroup>{{5, "50"}, {40, "1.0"}, {1001, "OTHER"}, {1070, "3"}, {1001, "ACAD"}}));
  EXPECT_EQ(g[5], (R12RawGroup{1000, "MVIEW"}));
  EXPECT_EQ(g[14], (R12RawGroup{1040, "0.5"}));  // the twist in radians, as the viewport holds it
  EXPECT_EQ(g.back(), (R12RawGroup{1002, "}"}));
  EXPECT_EQ(viewports[1].groups, (std::vector<R12RawGroup>{{5, "51"}, {1001, "ACAD"}}));
}

}  // namespace entity_hatch_viewport_test
