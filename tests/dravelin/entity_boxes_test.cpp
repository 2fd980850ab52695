// The bounding box of every kind, as one table.

#include <gtest/gtest.h>

#include <limits>
#include <numbers>

#include "dravelin/src/entities/entity_type.hpp"
#include "geometry_expect.hpp"

namespace {

using namespace dravelin;
using dravelin_test::kDeg;

constexpr double kBoxNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kBoxPi = std::numbers::pi;

LineEntity line(const Vector3& a, const Vector3& b) {
  LineEntity e;
  e.start = a;
  e.end = b;
  return e;
}

CircleEntity circle(const Vector3& c, double r, const Vector3& n, double thickness = 0) {
  CircleEntity e;
  e.center = c;
  e.radius = r;
  e.normal = n;
  e.thickness = thickness;
  return e;
}

ArcEntity arc(double start, double end, double thickness = 0) {
  ArcEntity e;
  e.start_angle = start;
  e.end_angle = end;
  e.thickness = thickness;
  return e;
}

EllipseEntity ellipse(double ratio) {
  EllipseEntity e;
  e.major_axis = {3, 4, 0};
  e.axis_ratio = ratio;
  return e;
}

Polyline2D polyline_2d(std::vector<Vector3> points, const Vector3& normal, double elevation) {
  Polyline2D p = new_polyline_2d();
  for (const Vector3& v : points) p.vertices.push_back({.location = v});
  p.normal = normal;
  p.elevation = elevation;
  return p;
}

LwPolyline lw(std::vector<std::pair<double, double>> points, double elevation, const Vector3& normal) {
  LwPolyline p;
  for (auto [x, y] : points) p.vertices.push_back({.x = x, .y = y});
  p.elevation = elevation;
  p.normal = normal;
  return p;
}

TextEntity text(const std::string& value, double height, double width_factor = 1.0) {
  TextEntity t = new_text_entity();
  t.value = value;
  t.height = height;
  t.width_factor = width_factor;
  return t;
}

Solid flipped_solid() {
  Solid s = new_solid_from_corners({1, 0, 2}, {3, 0, 2}, {1, 1, 2}, {3, 1, 2});
  s.normal = {0, 0, -1};
  return s;
}

TEST(EntityBoxes, EveryKind) {
  TextEntity rotated = text("AB", 1);
  rotated.rotation = kBoxPi / 2;
  MText tall = new_mtext_entity();
  tall.rect_height = 5;
  tall.height = 3;
  UnknownEntity unknown = new_unknown_entity("X");
  unknown.raw_data = Bytes{1, 2, 3};
  Insert insert = new_insert("B", {1, 2, 3});
  insert.normal = {0, 0, -1};
  insert.scale = {5, 5, 5};
  PolyfaceMesh faces_only = new_polyface_mesh();
  faces_only.faces.push_back({});

  const struct {
    const char* what;
    EntityType entity;
    BoundingBox box;
  } cases[] = {
      {"line", line({1, 5, -2}, {3, -1, 4}), {{1, -1, -2}, {3, 5, 4}}},
      {"line with a NaN end x", line({1, 5, -2}, {kBoxNaN, -1, 4}), {{1, -1, -2}, {1, 5, 4}}},
      {"point", PointEntity{.common = {}, .location = {1, 2, 3}}, {{1, 2, 3}, {1, 2, 3}}},
      {"ray", new_ray_entity({}, {2, 0, 0}), {{0, 0, 0}, {1e10, 0, 0}}},
      {"xline", new_xline_entity({}, {1, 0, 0}), {{-1e10, 0, 0}, {1e10, 0, 0}}},
      {"circle", circle({1, 2, 3}, 2, {0, 0, 1}), {{-1, 0, 3}, {3, 4, 3}}},
      {"thick circle", circle({1, 2, 3}, 2, {0, 0, 1}, 5), {{-1, 0, 3}, {3, 4, 8}}},
      {"circle facing X", circle({}, 1, {1, 0, 0}), {{0, -1, -1}, {0, 1, 1}}},
      {"circle of radius 0", circle({1, 2, 3}, 0, {0, 0, 1}, 1), {{1, 2, 3}, {1, 2, 4}}},
      {"arc 0 to π/2", arc(0, kBoxPi / 2), {{0, 0, 0}, {1, 1, 0}}},
      {"arc 350° to 10°", arc(350 * kDeg, 10 * kDeg), {{std::cos(10 * kDeg), -std::sin(10 * kDeg), 0},
                                                       {1, std::sin(10 * kDeg), 0}}},
      {"arc with start = end", arc(kBoxPi, kBoxPi, 2), {{-1, 0, 0}, {-1, 0, 2}}},
      {"arc nearly whole", arc(0, 2 * kBoxPi - 1e-13), {{-1, -1, 0}, {1, 1, 0}}},
      {"arc −π/2 to π/2", arc(-kBoxPi / 2, kBoxPi / 2), {{0, -1, 0}, {1, 1, 0}}},
      {"arc 7 to 0", arc(7, 0), {{std::cos(7.0), 0, 0}, {1, std::sin(7.0), 0}}},
      {"ellipse", ellipse(0.5), {{-5, -5, 0}, {5, 5, 0}}},
      {"ellipse of ratio 2", ellipse(2), {{-10, -10, 0}, {10, 10, 0}}},
      {"empty 2D polyline", polyline_2d({}, {0, 1, 1}, 4), {}},
      {"one-vertex 2D polyline", polyline_2d({{2, 3, 1}}, {0, 0, -1}, 0), {{-2, 3, -1}, {-2, 3, -1}}},
      {"2D polyline", polyline_2d({{0, 0, 0}, {4, 2, 0}}, {0, 0, 1}, 0), {{0, 0, 0}, {4, 2, 0}}},
      {"empty lightweight polyline", lw({}, 5, {1, 0, 0}), {}},
      {"one-vertex lightweight polyline", lw({{2, 3}}, 5, {0, 0, 1}), {{2, 3, 5}, {2, 3, 5}}},
      {"empty 3D polyline", new_polyline_3d(), {}},
      {"polyface with faces only", faces_only, {}},
      {"default multiline text", new_mtext_entity(), {{0, 0, 0}, {10, 2, 0}}},
      {"multiline text with a rectangle height", tall, {{0, 0, 0}, {10, 5, 0}}},
      {"empty text", text("", 1), {{0, 0, 0}, {0, 1, 0}}},
      {"text ABCD", text("ABCD", 2.5), {{0, 0, 0}, {6, 2.5, 0}}},
      {"full-width letters", text("\xEF\xBC\xA1\xEF\xBC\xA2\xEF\xBC\xA3\xEF\xBC\xA4", 2.5), {{0, 0, 0}, {10, 2.5, 0}}},
      {"text ignores its rotation", rotated, {{0, 0, 0}, {1.2, 1, 0}}},
      {"negative width factor", text("AB", 1, -1), {{-1.2, 0, 0}, {0, 1, 0}}},
      {"attribute", new_attribute_entity("T", "ABCD"), {{0, 0, 0}, {6, 2.5, 0}}},
      {"insert", insert, {{1, 2, 3}, {1, 2, 3}}},
      {"block", new_block_entity("B", {4, 5, 6}), {{4, 5, 6}, {4, 5, 6}}},
      {"solid facing −Z", flipped_solid(), {{-3, 0, -2}, {-1, 1, -2}}},
      {"3D face", new_3dface({0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 0}), {{0, 0, 0}, {1, 1, 0}}},
      {"block end", BlockEnd{}, {}},
      {"sequence end", SequenceEnd{}, {}},
      {"unknown", unknown, {}},
  };
  for (const auto& c : cases) EXPECT_TRUE(dravelin_test::near_box(c.entity.bounding_box(), c.box, 1e-9)) << c.what;
}

TEST(EntityBoxes, OutlinesDropRepeatedCorners) {
  Solid s = new_solid_from_corners({}, {1, 0, 0}, {0, 1, 0}, {1e-11, 1, 0});
  EXPECT_EQ(solid_outline_points(s).size(), 3u);
  s.corner4 = {1e-9, 1, 0};
  EXPECT_EQ(solid_outline_points(s).size(), 4u);
  EXPECT_EQ(face3d_outline_points(new_3dface({0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 0})).size(), 3u);
  EXPECT_EQ(face3d_outline_points(new_3dface_from_three_corners({0, 0, 0}, {1, 0, 0}, {1, 1, 0})).size(), 3u);
  EXPECT_EQ(face3d_outline_points(new_3dface({1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1})).size(), 1u);
}

}  // namespace
