// What each kind's transform does with its fields, mirrors above all.

#include <gtest/gtest.h>

#include <numbers>
#include <type_traits>

#include "dravelin/src/entities/entity_type.hpp"
#include "dravelin/src/entities/modification/transform.hpp"
#include "geometry_expect.hpp"

namespace {

using namespace dravelin;
using dravelin_test::kDeg;
using dravelin_test::near3;
using dravelin_test::same_angle;

constexpr double kPi = std::numbers::pi;

Matrix4 rotation_x(double deg) { return rotation_matrix_about_origin({1, 0, 0}, deg * kDeg); }
Matrix4 rotation_z(double deg) { return rotation_matrix_about_origin({0, 0, 1}, deg * kDeg); }
const Matrix4 kMirrorYz = Matrix4::diagonal(-1, 1, 1);
const Matrix4 kMirrorZx = Matrix4::diagonal(1, -1, 1);
const Matrix4 kMirrorXy = Matrix4::diagonal(1, 1, -1);
const TransformOptions kKeepMirrored{.text_width = std::nullopt, .keep_mirrored = true, .mirror_hatch_pattern = false};

template <class R>
R after(R record, const Matrix4& m) {
  apply_matrix(record, m);
  return record;
}

// --- Moves ---------------------------------------------------------------------------------

// What a move by a world offset does to the stored numbers of kinds kept in a flipped OCS
// (normal (0, 0, −1): the OCS X axis is −X and the OCS Z axis −Z), and to those kept in world
// coordinates whatever their normal.
TEST(EntityTransform, MovesInAFlippedOcs) {
  const Vector3 down{0, 0, -1};
  CircleEntity circle;
  circle.center = {1, 2, 3};
  circle.normal = down;
  ArcEntity arc;
  arc.center = {1, 2, 3};
  arc.normal = down;
  LwPolyline lw;
  lw.vertices = {{.x = 1, .y = 2}};
  lw.elevation = 3;
  lw.normal = down;
  TextEntity text = new_text_entity();
  text.insertion_point = {1, 2, 3};
  text.alignment_point = Vector3{4, 5, 6};
  text.normal = down;
  Attribute attribute = new_attribute_entity("T", "v");
  attribute.insertion_point = {1, 2, 3};
  attribute.normal = down;
  MText mtext = new_mtext_entity();
  mtext.insertion_point = {1, 2, 3};
  mtext.normal = down;
  EllipseEntity ellipse;
  ellipse.center = {1, 2, 3};
  ellipse.normal = down;

  const auto first_point = [](const EntityType& e) -> Vector3 {
    return std::visit(
        [](const auto& held) -> Vector3 {
          const auto& r = unbox(held);
          using R = std::remove_cvref_t<decltype(r)>;
          if constexpr (std::is_same_v<R, CircleEntity> || std::is_same_v<R, ArcEntity> ||
                        std::is_same_v<R, EllipseEntity>) {
            return r.center;
          } else if constexpr (std::is_same_v<R, LwPolyline>) {
            return {r.vertices[0].x, r.vertices[0].y, r.elevation};
          } else if constexpr (std::is_same_v<R, TextEntity> || std::is_same_v<R, Attribute> ||
                               std::is_same_v<R, MText>) {
            return r.insertion_point;
          } else {
            return {};
          }
        },
        e.record());
  };
  const struct {
    const char* what;
    EntityType entity;
    Vector3 offset;
    Vector3 moved;
  } cases[] = {
      {"circle", circle, {1, 0, 0}, {0, 2, 3}},
      {"arc", arc, {1, 0, 4}, {0, 2, -1}},
      {"lightweight polyline lowered", lw, {0, 0, 4}, {1, 2, -1}},
      {"text", text, {1, 1, 1}, {0, 3, 2}},
      {"attribute", attribute, {1, 1, 1}, {0, 3, 2}},
      {"multiline text: world coordinates", mtext, {1, 1, 1}, {2, 3, 4}},
      {"ellipse: world coordinates", ellipse, {1, 1, 1}, {2, 3, 4}},
  };
  for (const auto& c : cases) {
    EntityType e = c.entity;
    e.translate(c.offset);
    EXPECT_EQ(first_point(e), c.moved) << c.what;
  }
  EntityType t = text;
  t.translate({1, 1, 1});
  EXPECT_EQ(*std::get<TextEntity>(t.record()).alignment_point, (Vector3{3, 6, 5}));
}

// --- Curves -------------------------------------------------------------------------------

TEST(EntityTransform, LinesRaysAndCircles) {
  LineEntity line;
  line.start = {1, 2, 3};
  line.end = {4, 5, 6};
  Matrix4 w2 = Matrix4::identity();
  w2.m[15] = 2;
  const LineEntity halved = after(line, w2);
  EXPECT_TRUE(near3(halved.start, {0.5, 1, 1.5}));
  EXPECT_TRUE(near3(halved.end, {2, 2.5, 3}));

  const RayEntity ray = after(new_ray_entity({}, {0.6, 0.8, 0}), Matrix4::diagonal(2, 3, 4));
  EXPECT_TRUE(near3(ray.direction, {0.447214, 0.894427, 0}, 1e-6));
  EntityType doubled = new_ray_entity({1, 2, 3}, {0, 0, 5});
  doubled.scale_uniform(2);
  EXPECT_TRUE(near3(std::get<RayEntity>(doubled.record()).base_point, {2, 4, 6}));
  EXPECT_TRUE(near3(std::get<RayEntity>(doubled.record()).direction, {0, 0, 1}));

  CircleEntity c;
  c.center = {1, 2, 3};
  c.radius = 5;
  const CircleEntity scaled = after(c, Matrix4::diagonal(2, 3, 4));
  EXPECT_TRUE(near3(scaled.center, {2, 6, 12}));
  EXPECT_DOUBLE_EQ(scaled.radius, 10);
  const CircleEntity turned = after(c, rotation_x(90));
  EXPECT_TRUE(near3(turned.normal, {0, -1, 0}));
  EXPECT_TRUE(near3(turned.center, {1, 2, 3}));
  c.normal = {0, 0.6, 0.8};
  EXPECT_TRUE(near3(after(c, Matrix4::translation({10, 20, 30})).center, {-9, 4, 39}));

  PointEntity p;
  p.normal = {0, 0, 1};
  EntityType mirrored = p;
  mirrored.mirror_z();
  EXPECT_TRUE(near3(std::get<PointEntity>(mirrored.record()).normal, {0, 0, -1}));
  p.x_axis_angle = 400 * kDeg;
  EXPECT_NEAR(after(p, Matrix4::translation({1, 0, 0})).x_axis_angle, 40 * kDeg, 1e-12);
}

TEST(EntityTransform, ArcAnglesFollowTheirEnds) {
  ArcEntity a;
  a.center = {1, 2, 3};
  a.radius = 5;
  a.start_angle = 30 * kDeg;
  a.end_angle = 100 * kDeg;
  const struct {
    const char* what;
    Matrix4 m;
    Vector3 center;
    double start;
    double end;
    Vector3 normal;
  } cases[] = {
      {"mirror in YZ: ends exchanged", kMirrorYz, {-1, 2, 3}, 80, 150, {0, 0, 1}},
      {"mirror in XY", kMirrorXy, {-1, 2, 3}, 80, 150, {0, 0, -1}},
      {"rotation about Z", rotation_z(90), {-2, 1, 3}, 120, -170, {0, 0, 1}},
      {"half turn about X", rotation_x(180), {-1, -2, 3}, -150, -80, {0, 0, -1}},
  };
  for (const auto& c : cases) {
    const ArcEntity r = after(a, c.m);
    EXPECT_TRUE(near3(r.center, c.center)) << c.what;
    EXPECT_NEAR(r.start_angle, c.start * kDeg, 1e-9) << c.what;
    EXPECT_NEAR(r.end_angle, c.end * kDeg, 1e-9) << c.what;
    EXPECT_TRUE(near3(r.normal, c.normal)) << c.what;
    EXPECT_DOUBLE_EQ(r.radius, 5) << c.what;
  }
  const ArcEntity scaled = after(a, Matrix4::diagonal(2, 3, 4));
  EXPECT_DOUBLE_EQ(scaled.radius, 10);
  EXPECT_NEAR(scaled.start_angle / kDeg, 40.8934, 1e-4);
  EXPECT_NEAR(scaled.end_angle / kDeg, 96.7044, 1e-4);

  a.start_angle = 300 * kDeg;
  a.end_angle = 20 * kDeg;
  const ArcEntity moved = after(a, Matrix4::translation({1, 1, 1}));
  EXPECT_NEAR(moved.start_angle, -60 * kDeg, 1e-9);
  EXPECT_NEAR(moved.end_angle, 20 * kDeg, 1e-9);
  // A whole circle stored as an arc stays whole, mirrored or not.
  ArcEntity whole = a;
  whole.start_angle = 0;
  whole.end_angle = 2 * kPi;
  for (const Matrix4& m : {rotation_z(90), kMirrorYz}) {
    const ArcEntity r = after(whole, m);
    EXPECT_NEAR(r.end_angle - r.start_angle, 2 * kPi, 1e-12);
  }
  EXPECT_NEAR(after(whole, rotation_z(90)).start_angle, kPi / 2, 1e-12);

  a.radius = 0;
  const ArcEntity point = after(a, rotation_z(30));
  EXPECT_EQ(point.start_angle, 0.0);
  EXPECT_EQ(point.end_angle, 0.0);
}

TEST(EntityTransform, EllipseTakesThePrincipalAxesOfItsImage) {
  EllipseEntity e;
  e.center = {1, 2, 3};
  e.major_axis = {4, 0, 0};
  e.axis_ratio = 0.5;
  e.start_parameter = 30 * kDeg;
  e.end_parameter = 100 * kDeg;

  const EllipseEntity tall = after(e, Matrix4::diagonal(1, 4, 1));
  EXPECT_TRUE(near3(tall.major_axis, {0, 8, 0}));
  EXPECT_NEAR(tall.axis_ratio, 0.5, 1e-12);
  EXPECT_NEAR(tall.start_parameter, 300 * kDeg, 1e-9);
  EXPECT_NEAR(tall.end_parameter, 370 * kDeg, 1e-9);

  const EllipseEntity mirrored = after(e, kMirrorYz);
  EXPECT_TRUE(near3(mirrored.major_axis, {-4, 0, 0}));
  EXPECT_TRUE(near3(mirrored.normal, {0, 0, -1}));
  EXPECT_NEAR(mirrored.start_parameter, 30 * kDeg, 1e-12);
  EXPECT_NEAR(mirrored.end_parameter, 100 * kDeg, 1e-12);

  const EllipseEntity flat = after(e, Matrix4::diagonal(1, 0, 1));
  EXPECT_TRUE(near3(flat.center, {1, 0, 3}));
  EXPECT_TRUE(near3(flat.major_axis, {4, 0, 0}));
  EXPECT_EQ(flat.axis_ratio, 0.5);
  EXPECT_EQ(flat.start_parameter, 30 * kDeg);

  EllipseEntity whole = e;
  whole.start_parameter = 0;
  whole.end_parameter = 2 * kPi;
  const EllipseEntity turned = after(whole, rotation_x(37));
  EXPECT_EQ(turned.start_parameter, 0);
  EXPECT_EQ(turned.end_parameter, 2 * kPi);

  e.start_parameter = 300 * kDeg;
  e.end_parameter = 20 * kDeg;
  const EllipseEntity moved = after(e, Matrix4::translation({5, 5, 5}));
  EXPECT_NEAR(moved.start_parameter, 300 * kDeg, 1e-9);
  EXPECT_NEAR(moved.end_parameter, 380 * kDeg, 1e-9);
}

// --- Polylines and faces ------------------------------------------------------------------

LwPolyline sample_lw() {
  LwPolyline p;
  p.vertices = {{.x = 1, .y = 2, .bulge = 0.5, .start_width = 1, .end_width = 2},
                {.x = 4, .y = 2},
                {.x = 4, .y = 6, .bulge = -0.25}};
  p.elevation = 5;
  p.constant_width = 0.5;
  return p;
}

TEST(EntityTransform, LightweightPolyline) {
  const auto xy = [](const LwPolyline& p) {
    std::vector<std::pair<double, double>> out;
    for (const LwVertex& v : p.vertices) out.emplace_back(v.x, v.y);
    return out;
  };
  const auto bulges = [](const LwPolyline& p) {
    std::vector<double> out;
    for (const LwVertex& v : p.vertices) out.push_back(v.bulge);
    return out;
  };
  using Points = std::vector<std::pair<double, double>>;
  const struct {
    const char* what;
    Matrix4 m;
    Points points;
    double elevation;
    std::vector<double> bulges;
    Vector3 normal;
  } cases[] = {
      {"translation", Matrix4::translation({10, 20, 30}), {{11, 22}, {14, 22}, {14, 26}}, 35, {0.5, 0, -0.25},
       {0, 0, 1}},
      {"mirror in YZ", kMirrorYz, {{-1, 2}, {-4, 2}, {-4, 6}}, 5, {-0.5, 0, 0.25}, {0, 0, 1}},
      {"mirror in XY", kMirrorXy, {{-1, 2}, {-4, 2}, {-4, 6}}, 5, {-0.5, 0, 0.25}, {0, 0, -1}},
      {"scale", Matrix4::diagonal(2, 3, 4), {{2, 6}, {8, 6}, {8, 18}}, 20, {0.5, 0, -0.25}, {0, 0, 1}},
      {"quarter turn about X", rotation_x(90), {{1, 2}, {4, 2}, {4, 6}}, 5, {0.5, 0, -0.25}, {0, -1, 0}},
  };
  for (const auto& c : cases) {
    const LwPolyline r = after(sample_lw(), c.m);
    const Points got = xy(r);
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_NEAR(got[i].first, c.points[i].first, 1e-9) << c.what;
      EXPECT_NEAR(got[i].second, c.points[i].second, 1e-9) << c.what;
    }
    EXPECT_NEAR(r.elevation, c.elevation, 1e-9) << c.what;
    EXPECT_EQ(bulges(r), c.bulges) << c.what;
    EXPECT_TRUE(near3(r.normal, c.normal)) << c.what;
    EXPECT_EQ(r.constant_width, 0.5) << c.what;
    EXPECT_EQ(r.vertices[0].end_width, 2) << c.what;
  }
}

TEST(EntityTransform, TwoDimensionalPolylineKeepsItsElevationInStep) {
  Polyline2D p = new_polyline_2d();
  p.vertices = {{.location = {1, 2, 3}, .bulge = 0.5}, {.location = {4, 2, 3}, .bulge = 0}};
  p.elevation = 3;

  EntityType moved = p;
  moved.translate({0, 0, 5});
  EXPECT_EQ(std::get<Polyline2D>(moved.record()).elevation, 8);
  EXPECT_EQ(std::get<Polyline2D>(moved.record()).vertices[0].location.z, 8);
  EXPECT_EQ(after(p, Matrix4::translation({0, 0, 5})).elevation, 8);
  // In a flipped OCS a move along world X goes the other way, the elevation with the vertices.
  Polyline2D flipped = p;
  flipped.normal = {0, 0, -1};
  EntityType f = flipped;
  f.translate({1, 0, 1});
  const auto& fr = std::get<Polyline2D>(f.record());
  EXPECT_EQ(fr.vertices[0].location, (Vector3{0, 2, 2}));
  EXPECT_EQ(fr.elevation, 2);

  const Polyline2D mirrored = after(p, kMirrorYz);
  EXPECT_EQ(mirrored.vertices[0].bulge, -0.5);
  EXPECT_TRUE(near3(mirrored.vertices[0].location, {-1, 2, 3}));
  EXPECT_TRUE(near3(mirrored.normal, {0, 0, 1}));
  const Polyline2D turned = after(p, rotation_x(90));
  EXPECT_TRUE(near3(turned.normal, {0, -1, 0}));
  EXPECT_NEAR(turned.elevation, 3, 1e-12);
  EXPECT_TRUE(near3(turned.vertices[0].location, {1, 2, 3}));
  // A projection (determinant 0) negates no bulge.
  EXPECT_EQ(after(p, Matrix4::diagonal(1, 1, 0)).vertices[0].bulge, 0.5);
}

TEST(EntityTransform, SolidsAndFaces) {
  const Solid s = new_solid_from_corners({1, 2, 3}, {4, 5, 3}, {6, 7, 3}, {8, 9, 3});
  const Solid turned = after(s, rotation_x(90));
  EXPECT_TRUE(near3(turned.normal, {0, -1, 0}));
  EXPECT_TRUE(near3(turned.corner1, s.corner1));
  EXPECT_TRUE(near3(turned.corner4, s.corner4));
  Solid flipped = s;
  flipped.normal = {0, 0, -1};
  EntityType moved = flipped;
  moved.translate({1, 0, 0});
  EXPECT_EQ(std::get<Solid>(moved.record()).corner1, (Vector3{0, 2, 3}));

  Face3d face = new_3dface({1, 1, 1}, {2, 1, 1}, {2, 2, 1}, {1, 2, 1});
  face.invisible_edges = 0b1001;  // edges 1 and 4 hidden
  const Face3d scaled = after(face, Matrix4::diagonal(2, 3, 4));
  EXPECT_EQ(scaled.corner3, (Vector3{4, 6, 4}));
  EXPECT_EQ(scaled.invisible_edges, 0b1001);

  EntityType mirrored = face;
  mirrored.mirror_x();
  const auto& m = std::get<Face3d>(mirrored.record());
  EXPECT_EQ(m.corner1, (Vector3{-1, 2, 1}));
  EXPECT_EQ(m.corner2, (Vector3{-2, 2, 1}));
  EXPECT_EQ(m.corner4, (Vector3{-1, 1, 1}));
  EXPECT_EQ(m.invisible_edges, 0b1100);  // edge 1 is now edge 3; edge 4 stays
  // The same matrix unchecked keeps order and flags.
  const Face3d plain = after(face, kMirrorYz);
  EXPECT_EQ(plain.corner1, (Vector3{-1, 1, 1}));
  EXPECT_EQ(plain.invisible_edges, 0b1001);
}

TEST(EntityTransform, MeshesKeepTheirFacingUnderMirrors) {
  PolyfaceMesh mesh = new_polyface_mesh();
  for (int i = 0; i < 7; ++i) mesh.vertices.push_back({.common = {}, .location = {double(i), 1, 0}, .flags = 192});
  mesh.faces.push_back({.common = {}, .color = {}, .flags = 128, .indices = {1, 2, 3, 4}});
  mesh.faces.push_back({.common = {}, .color = {}, .flags = 128, .indices = {5, 6, 7, 7}});
  mesh.faces.push_back({.common = {}, .color = {}, .flags = 128, .indices = {1, -2, 3, 0}});
  mesh.faces.push_back({.common = {}, .color = {}, .flags = 128, .indices = {-1, 2, 3, -4}});
  mesh.vertices[0].common.raw_record = std::make_shared<const RawRecordCache>();
  EntityType mirrored = mesh;
  mirrored.mirror_x();
  const auto& faces = std::get<PolyfaceMesh>(mirrored.record()).faces;
  using Idx = std::array<std::int16_t, 4>;
  EXPECT_EQ(faces[0].indices, (Idx{4, 3, 2, 1}));
  EXPECT_EQ(faces[1].indices, (Idx{7, 6, 5, 0}));
  EXPECT_EQ(faces[2].indices, (Idx{-3, 2, 1, 0}));
  EXPECT_EQ(faces[3].indices, (Idx{4, 3, -2, -1}));
  EXPECT_EQ(std::get<PolyfaceMesh>(mirrored.record()).vertices[0].location, (Vector3{0, 1, 0}));
  EXPECT_FALSE(std::get<PolyfaceMesh>(mirrored.record()).vertices[0].common.raw_record);

  EntityType rotated = mesh;
  rotated.rotate_z_about_point({}, 1.0);
  EXPECT_EQ(std::get<PolyfaceMesh>(rotated.record()).faces, mesh.faces);

  const auto grid = [](std::uint16_t rows, std::uint16_t columns, int vertices) {
    PolygonMesh g = new_polygon_mesh();
    g.m_vertex_count = rows;
    g.n_vertex_count = columns;
    for (int i = 0; i < vertices; ++i) g.vertices.push_back({.common = {}, .location = {double(i), 0, 0}, .flags = 0});
    return g;
  };
  const auto order_after_mirror = [](PolygonMesh g) {
    EntityType e = g;
    e.mirror_x();
    std::vector<int> order;
    for (const auto& v : std::get<PolygonMesh>(e.record()).vertices) order.push_back(int(-v.location.x));
    return order;
  };
  EXPECT_EQ(order_after_mirror(grid(2, 3, 6)), (std::vector<int>{2, 1, 0, 5, 4, 3}));
  EXPECT_EQ(order_after_mirror(grid(3, 2, 6)), (std::vector<int>{1, 0, 3, 2, 5, 4}));
  EXPECT_EQ(order_after_mirror(grid(2, 3, 7)), (std::vector<int>{2, 1, 0, 5, 4, 3, 6}));
  EXPECT_EQ(order_after_mirror(grid(2, 0, 3)), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(order_after_mirror(grid(2, 0x8001, 3)), (std::vector<int>{0, 1, 2}));  // negative as signed
}

// --- Text ----------------------------------------------------------------------------------

TextEntity text_ab(std::uint8_t horizontal = 0, std::uint8_t vertical = 0) {
  TextEntity t = new_text_entity();
  t.value = "AB";  // estimated width 1.2 at height 1
  t.horizontal_alignment = horizontal;
  t.vertical_alignment = vertical;
  return t;
}

TEST(EntityTransform, TextFollowsTheMatrix) {
  TextEntity t = new_text_entity();
  t.insertion_point = {1, 2, 0};
  t.alignment_point = Vector3{3, 2, 0};
  t.height = 2.5;
  const TextEntity turned = after(t, rotation_z(90));
  EXPECT_TRUE(near3(turned.insertion_point, {-2, 1, 0}));
  EXPECT_TRUE(near3(*turned.alignment_point, {-2, 3, 0}));
  EXPECT_NEAR(turned.rotation, kPi / 2, 1e-12);
  EXPECT_EQ(turned.height, 2.5);

  const TextEntity yz = after(t, kMirrorYz);
  EXPECT_TRUE(near3(yz.insertion_point, {-1, 2, 0}));
  EXPECT_NEAR(yz.rotation, kPi, 1e-12);
  t.rotation = 20 * kDeg;
  EXPECT_NEAR(after(t, kMirrorZx).rotation, -20 * kDeg, 1e-12);
  const TextEntity xy = after(t, kMirrorXy);
  EXPECT_TRUE(near3(xy.normal, {0, 0, -1}));
  EXPECT_TRUE(near3(xy.insertion_point, {-1, 2, 0}));
  EXPECT_NEAR(xy.rotation, 160 * kDeg, 1e-12);
  const TextEntity scaled = after(t, Matrix4::diagonal(2, 3, 1));
  EXPECT_EQ(scaled.height, 5.0);
  EXPECT_TRUE(near3(scaled.insertion_point, {2, 6, 0}));
  EXPECT_EQ(after(t, Matrix4::diagonal(0, 0, 1)).rotation, 20 * kDeg);
}

TEST(EntityTransform, MirroredTextStaysReadable) {
  const double w = 1.2;
  TextEntity right = text_ab(2);
  right.alignment_point = Vector3{5, 0, 0};
  TextEntity aligned = text_ab(3);
  aligned.alignment_point = Vector3{5, 0, 0};
  TextEntity fit = text_ab(5);
  fit.alignment_point = Vector3{5, 0, 0};
  TextEntity left_with_point = text_ab();
  left_with_point.alignment_point = Vector3{7, 7, 7};
  TextEntity upside_down = text_ab();
  upside_down.generation_flags = kTextUpsideDown;

  const struct {
    const char* what;
    TextEntity text;
    Matrix4 m;
    TransformOptions options;
    Vector3 insertion;
    std::optional<Vector3> alignment;
    double rotation;
    std::int16_t flags;
  } cases[] = {
      {"left, mirrored in X", text_ab(), kMirrorYz, {}, {-w, 0, 0}, std::nullopt, 0, 0},
      {"kept mirrored", text_ab(), kMirrorYz, kKeepMirrored, {0, 0, 0}, std::nullopt, 0, kTextBackward},
      {"given width", text_ab(), kMirrorYz, TransformOptions{.text_width = 4.0}, {-4, 0, 0}, std::nullopt, 0, 0},
      {"negative width ignored", text_ab(), kMirrorYz, TransformOptions{.text_width = -4.0}, {-w, 0, 0}, std::nullopt, 0, 0},
      {"right", right, kMirrorYz, {}, {-w, 0, 0}, Vector3{-5 + w, 0, 0}, 0, 0},
      {"aligned: points exchanged", aligned, kMirrorYz, {}, {-5, 0, 0}, Vector3{0, 0, 0}, 0, 0},
      {"fit: points exchanged", fit, kMirrorYz, {}, {-5, 0, 0}, Vector3{0, 0, 0}, 0, 0},
      {"left keeps an unused alignment point", left_with_point, kMirrorYz, {}, {-w, 0, 0}, Vector3{7, 7, 7}, 0, 0},
      {"baseline, mirrored in Y", text_ab(), kMirrorZx, {}, {0, -1, 0}, std::nullopt, 0, 0},
      {"top, mirrored in Y", text_ab(0, 3), kMirrorZx, {}, {0, 1, 0}, std::nullopt, 0, 0},
      {"middle, mirrored in Y", text_ab(0, 2), kMirrorZx, {}, {0, 0, 0}, std::nullopt, 0, 0},
      {"horizontal middle, mirrored in Y", text_ab(4), kMirrorZx, {}, {0, 0, 0}, std::nullopt, 0, 0},
      {"upside down, mirrored in Y", upside_down, kMirrorZx, {}, {0, 1, 0}, std::nullopt, 0, kTextUpsideDown},
  };
  for (const auto& c : cases) {
    TextEntity t = c.text;
    t.common.raw_record = std::make_shared<const RawRecordCache>();
    transform_text_checked(t, c.m, c.options);
    EXPECT_TRUE(near3(t.insertion_point, c.insertion)) << c.what;
    ASSERT_EQ(t.alignment_point.has_value(), c.alignment.has_value()) << c.what;
    if (c.alignment) {
      EXPECT_TRUE(near3(*t.alignment_point, *c.alignment)) << c.what;
    }
    EXPECT_TRUE(same_angle(t.rotation, c.rotation)) << c.what;
    EXPECT_GE(t.rotation, 0.0) << c.what;
    EXPECT_EQ(t.generation_flags, c.flags) << c.what;
    EXPECT_FALSE(t.common.raw_record) << c.what;
  }
  // The entity's mirror is the checked transform with the default options.
  EntityType e = text_ab();
  e.mirror_x();
  EXPECT_TRUE(near3(std::get<TextEntity>(e.record()).insertion_point, {-w, 0, 0}));
}

TEST(EntityTransform, AttributesTakeTheTextRules) {
  Attribute a = new_attribute_entity("T", "AB");
  a.height = 1;
  a.width_factor = 2;
  a.oblique_angle = 0.1;
  a.alignment_point = {9, 9, 9};
  a.embedded_mtext = new_text_entity_from_parts("AB", {0, 0, 0});
  EntityType e = a;
  e.mirror_x();
  const auto& r = std::get<Attribute>(e.record());
  EXPECT_TRUE(near3(r.insertion_point, {-2.4, 0, 0}));  // |width factor| · estimate
  EXPECT_EQ(r.alignment_point, (Vector3{9, 9, 9}));     // no alignment code uses it
  EXPECT_EQ(r.width_factor, 2);
  EXPECT_EQ(r.oblique_angle, 0.1);
  ASSERT_TRUE(r.embedded_mtext);
  EXPECT_EQ((*r.embedded_mtext)->attachment_point, 3);  // mirrored along with it

  const Attribute scaled = after(a, Matrix4::diagonal(2, 3, 1));
  EXPECT_EQ(scaled.height, 2);
  EXPECT_EQ(scaled.alignment_point, (Vector3{18, 27, 9}));  // the plain transform maps it always
  EXPECT_EQ(*scaled.embedded_mtext, *a.embedded_mtext);     // and leaves the embedded text

  AttributeDefinition d = new_attribute_definition("T", "P", "AB");
  d.horizontal_alignment = 3;
  d.insertion_point = {0, 0, 0};
  d.alignment_point = {5, 0, 0};
  EntityType de = d;
  de.mirror_x();
  EXPECT_EQ(std::get<AttributeDefinition>(de.record()).insertion_point, (Vector3{-5, 0, 0}));
}

TEST(EntityTransform, MultilineText) {
  MText m = new_mtext_entity();
  m.rotation = 0.5;
  const MText turned = after(m, rotation_z(90));
  ASSERT_TRUE(turned.x_direction);
  EXPECT_TRUE(near3(*turned.x_direction, rotation_z(90).transform_vector({std::cos(0.5), std::sin(0.5), 0})));
  EXPECT_NEAR(turned.rotation, 0.5 + kPi / 2, 1e-12);
  EXPECT_NEAR(length(*after(m, Matrix4::diagonal(2, 2, 2)).x_direction), 2, 1e-12);
  EXPECT_EQ(after(m, Matrix4::diagonal(2, 3, 1)).rect_width, 20);
  EXPECT_FALSE(after(m, Matrix4::diagonal(2, 3, 1)).rect_height);

  MText disagreeing = m;
  disagreeing.x_direction = Vector3{0, 1, 0};
  EXPECT_TRUE(near3(*after(disagreeing, Matrix4::translation({1, 1, 1})).x_direction,
                    {std::cos(0.5), std::sin(0.5), 0}));
  MText along_z = m;
  along_z.x_direction = Vector3{0, 0, 1};
  EXPECT_EQ(after(along_z, Matrix4::translation({1, 1, 1})).rotation, 0);

  const struct {
    const char* what;
    Matrix4 matrix;
    TransformOptions options;
    std::uint8_t attachment_before;
    std::uint8_t attachment;
    Vector3 direction;
    Vector3 normal;
  } mirrors[] = {
      {"mirror in Y axis", kMirrorYz, {}, 1, 3, {1, 0, 0}, {0, 0, 1}},
      {"mirror in X axis", kMirrorZx, {}, 1, 7, {1, 0, 0}, {0, 0, 1}},
      {"kept mirrored", kMirrorYz, kKeepMirrored, 1, 1, {-1, 0, 0}, {0, 0, -1}},
      {"attachment out of range", kMirrorYz, {}, 12, 9, {1, 0, 0}, {0, 0, 1}},
      {"middle centre stays", kMirrorZx, {}, 5, 5, {1, 0, 0}, {0, 0, 1}},
      {"bottom right, mirror in X axis", kMirrorZx, {}, 9, 3, {1, 0, 0}, {0, 0, 1}},
  };
  for (const auto& c : mirrors) {
    MText t = new_mtext_entity();
    t.attachment_point = c.attachment_before;
    transform_mtext_checked(t, c.matrix, c.options);
    EXPECT_EQ(t.attachment_point, c.attachment) << c.what;
    ASSERT_TRUE(t.x_direction) << c.what;
    EXPECT_TRUE(near3(*t.x_direction, c.direction)) << c.what;
    EXPECT_TRUE(same_angle(t.rotation, std::atan2(c.direction.y, c.direction.x))) << c.what;
    EXPECT_TRUE(near3(t.normal, c.normal)) << c.what;
  }
}

// --- Block references ------------------------------------------------------------------------

TEST(EntityTransform, InsertPlacement) {
  Insert at = new_insert("B", {1, 2, 0});
  const Insert turned = after(at, rotation_z(90));
  EXPECT_TRUE(near3(turned.insertion_point, {-2, 1, 0}));
  EXPECT_NEAR(turned.rotation, kPi / 2, 1e-12);
  EXPECT_TRUE(near3(turned.scale, {1, 1, 1}));

  Insert r20 = new_insert("B", {});
  r20.rotation = 20 * kDeg;
  const struct {
    const char* what;
    Matrix4 m;
    double rotation;
    Vector3 scale;
    Vector3 normal;
  } mirrors[] = {
      {"YZ", kMirrorYz, 160, {1, -1, 1}, {0, 0, 1}},
      {"ZX", kMirrorZx, -20, {1, -1, 1}, {0, 0, 1}},
      {"XY", kMirrorXy, 160, {1, -1, 1}, {0, 0, -1}},
  };
  for (const auto& c : mirrors) {
    const Insert r = after(r20, c.m);
    EXPECT_NEAR(r.rotation, c.rotation * kDeg, 1e-12) << c.what;
    EXPECT_TRUE(near3(r.scale, c.scale)) << c.what;
    EXPECT_TRUE(near3(r.normal, c.normal)) << c.what;
  }

  Insert scales = new_insert("B", {1, 1, 1});
  scales.scale = {1, 2, 3};
  const Insert doubled = after(scales, Matrix4::diagonal(2, 2, 2));
  EXPECT_TRUE(near3(doubled.scale, {2, 4, 6}));
  EXPECT_TRUE(near3(doubled.insertion_point, {2, 2, 2}));
  scales.scale = {-2, 1, 1};
  EXPECT_TRUE(near3(after(scales, Matrix4::translation({3, 4, 5})).scale, {-2, 1, 1}));

  Insert r45 = new_insert("B", {});
  r45.rotation = 45 * kDeg;
  const Insert skewed = after(r45, Matrix4::diagonal(2, 3, 1));
  EXPECT_NEAR(skewed.rotation / kDeg, 56.31, 1e-2);
  EXPECT_NEAR(skewed.scale.x, 3.530, 1e-3);
  EXPECT_NEAR(skewed.scale.y, 2.353, 1e-3);

  const Insert squashed = after(new_insert("B", {}), Matrix4::diagonal(0, 1, 1));
  EXPECT_EQ(squashed.scale.x, 1e-12);
  EXPECT_EQ(squashed.normal, (Vector3{0, 0, 1}));

  Insert array = new_insert("B", {});
  array.column_count = 3;
  array.row_count = 2;
  array.column_spacing = -5;
  array.row_spacing = 3;
  // The columns that ran the negative way still do: a move or turn never folds the array over.
  const Insert spaced = after(array, rotation_z(30));
  EXPECT_NEAR(spaced.column_spacing, -5, 1e-12);
  EXPECT_NEAR(spaced.row_spacing, 3, 1e-12);
  EXPECT_NEAR(after(array, Matrix4::translation({1, 2, 3})).column_spacing, -5, 1e-12);
  const Insert wide = after(array, Matrix4::diagonal(2, 3, 1));
  EXPECT_NEAR(wide.column_spacing, -10, 1e-12);
  EXPECT_NEAR(wide.row_spacing, 9, 1e-12);
  // Under a mirror the plain transform carries the reflection in the Y factor: the rows, now
  // counted along the flipped block Y, change sign and stay where they were.
  const Insert mirrored = after(array, kMirrorYz);
  EXPECT_NEAR(mirrored.column_spacing, -5, 1e-12);
  EXPECT_NEAR(mirrored.row_spacing, -3, 1e-12);
  EXPECT_EQ(wide.column_count, 3);
}

TEST(EntityTransform, CheckedInsertCarriesAMirrorInTheXScale) {
  Insert i = new_insert("B", {});
  i.attributes.push_back(new_attribute_entity("A", "AB"));
  i.attributes.push_back(new_attribute_entity("B", "CD"));
  i.attributes[1].insertion_point = {0, 5, 0};
  i.column_spacing = -5;
  i.row_spacing = 3;
  EntityType checked = i;
  checked.mirror_x();
  const auto& c = std::get<Insert>(checked.record());
  EXPECT_NEAR(c.rotation, 0, 1e-12);
  EXPECT_TRUE(near3(c.scale, {-1, 1, 1}));
  EXPECT_NEAR(c.column_spacing, 5, 1e-12);  // signed, along the new X: the mirrored columns run +X
  EXPECT_NEAR(c.row_spacing, 3, 1e-12);
  ASSERT_EQ(c.attributes.size(), 2u);
  // Readable, as attributes are: shifted back over their estimated width (2 · 0.6 · 2.5).
  EXPECT_TRUE(near3(c.attributes[0].insertion_point, {-3, 0, 0}));
  EXPECT_TRUE(near3(c.attributes[1].insertion_point, {-3, 5, 0}));

  EntityType plain = i;
  plain.apply_matrix(kMirrorYz);
  const auto& p = std::get<Insert>(plain.record());
  EXPECT_NEAR(p.rotation, kPi, 1e-12);
  EXPECT_TRUE(near3(p.scale, {1, -1, 1}));
  EXPECT_TRUE(near3(p.attributes[0].insertion_point, {0, 0, 0}));  // plain: no readable shift

  Insert thin = new_insert("B", {});
  thin.scale = {1e-13, 1, 1};
  EntityType t = thin;
  t.mirror_x();
  // Brought up to 1e-12 by the transform, then negated with the mirror.
  EXPECT_EQ(std::get<Insert>(t.record()).scale.x, -1e-12);
}

TEST(EntityTransform, InsertMovesInItsOwnOcsWithItsAttributes) {
  Insert i = new_insert("B", {1, 2, 3});
  i.normal = {0, 0, -1};
  Attribute a = new_attribute_entity("T", "v");
  a.normal = {1, 0, 0};
  a.insertion_point = {1, 1, 1};
  a.alignment_point = {2, 2, 2};
  i.attributes.push_back(a);
  EntityType e = i;
  e.translate({1, 0, 0});
  const auto& r = std::get<Insert>(e.record());
  EXPECT_EQ(r.insertion_point, (Vector3{0, 2, 3}));
  // (1, 0, 0) is the attribute's own normal: the move adds to its OCS z.
  EXPECT_EQ(r.attributes[0].insertion_point, (Vector3{1, 1, 2}));
  EXPECT_EQ(r.attributes[0].alignment_point, (Vector3{2, 2, 3}));

  EntityType block = new_block_entity("B", {1, 1, 1});
  block.mirror_z();
  EXPECT_EQ(std::get<BlockBegin>(block.record()).base_point, (Vector3{1, 1, -1}));
}

}  // namespace
