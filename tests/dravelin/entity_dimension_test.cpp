// Dimensions of the codec model: the nine kinds' defaults and constructors, the text accessor,
// boxes, moves, and the matrix transform that carries the points and angles along and measures
// again.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "dravelin/src/entities/entity_type.hpp"

using namespace dravelin;

namespace entity_dimension_test {

constexpr double kDeg = std::numbers::pi / 180;

void near(const Vector3& a, const Vector3& b, const std::string& what, double tol = 1e-9) {
  EXPECT_NEAR(a.x, b.x, tol) << what;
  EXPECT_NEAR(a.y, b.y, tol) << what;
  EXPECT_NEAR(a.z, b.z, tol) << what;
}

TEST(DimensionModel, NewDimensionOfEachKind) {
  const std::vector<std::pair<std::uint8_t, std::size_t>> codes = {{0, 1}, {1, 0}, {2, 4}, {3, 3}, {4, 2},
                                                                   {5, 5}, {6, 6}, {8, 7}, {9, 8}};
  const std::vector<std::string> names = {"DIMENSION_LINEAR",         "DIMENSION_ALIGNED",  "DIMENSION_ANGULAR_2LINE",
                                          "DIMENSION_DIAMETER",       "DIMENSION_RADIUS",   "DIMENSION_ANGULAR_3POINT",
                                          "DIMENSION_ORDINATE",       "ARC_DIMENSION",      "LARGE_RADIAL_DIMENSION"};
  for (std::size_t i = 0; i < codes.size(); ++i) {
    const auto [code, index] = codes[i];
    const DimensionType d = new_dimension_entity(code);
    EXPECT_EQ(d.kind.index(), index) << int(code);
    const DimensionGeometry& g = dimension_geometry(d);
    EXPECT_EQ(g.dimension_type, code);
    EXPECT_EQ(g.style_name, "Standard");
    EXPECT_EQ(g.attachment_point, 5);
    EXPECT_EQ(g.line_spacing_style, 1);
    EXPECT_EQ(g.line_spacing_factor, 1.0);
    EXPECT_EQ(g.normal, kWorldZ);
    EXPECT_EQ(g.insertion_scale, (Vector3{1, 1, 1}));
    EXPECT_EQ(g.dwg_flags, 1);
    EXPECT_FALSE(g.user_text_position);
    EXPECT_EQ(EntityType(d).type_name(), names[i]);
    EXPECT_EQ(EntityType(d).layer(), "0");
  }
}

TEST(DimensionModel, KindConstructorsMeasure) {
  const Vector3 a{0, 0, 0}, b{3, 4, 0};
  const DimensionType linear = new_dimension_linear(a, b, 0.25);
  EXPECT_EQ(dimension_geometry(linear).measurement, 5.0);  // the distance, not its projection
  EXPECT_EQ(std::get<LinearDimension>(linear.kind).rotation, 0.25);
  EXPECT_EQ(dimension_geometry(new_dimension_aligned(a, b)).measurement, 5.0);
  const DimensionType radius = new_dimension_radius(a, b);
  EXPECT_EQ(std::get<RadialDimension>(radius.kind).center, a);
  EXPECT_EQ(dimension_geometry(radius).definition_point, b);
  const DimensionType diameter = new_dimension_diameter(a, b);
  EXPECT_EQ(dimension_geometry(diameter).definition_point, b);
  EXPECT_EQ(dimension_geometry(diameter).measurement, 5.0);
  for (const bool x_type : {true, false}) {
    const DimensionType ordinate = new_dimension_ordinate({-3, -1, 0}, {9, 9, 0}, x_type);
    EXPECT_EQ(std::get<OrdinateDimension>(ordinate.kind).origin, a);
    EXPECT_EQ(dimension_geometry(ordinate).measurement, x_type ? 3.0 : 1.0);  // never negative
  }
}

TEST(DimensionModel, OrdinateMeasurementFollowsThePlaneAndDirection) {
  struct Case {
    const char* what;
    Vector3 normal, feature;
    double direction;
    double x, y;
  };
  const std::vector<Case> cases = {
      {"plan", {0, 0, 1}, {3, 4, 0}, 0.0, 3, 4},
      {"turned a quarter", {0, 0, 1}, {3, 4, 0}, std::numbers::pi / 2, 4, 3},
      {"seen from below", {0, 0, -1}, {3, 4, 0}, 0.0, 3, 4},
      {"at the origin", {0, 0, 1}, {0, 0, 0}, 0.3, 0, 0},
      {"a zero normal is kept", {0, 0, 0}, {3, 4, 0}, 0.0, 0, 0},
  };
  for (const auto& c : cases) {
    for (const bool x_type : {true, false}) {
      OrdinateDimension d = std::get<OrdinateDimension>(new_dimension_entity(6).kind);
      d.geometry.normal = c.normal;
      d.geometry.horizontal_direction = c.direction;
      d.feature_location = c.feature;
      d.x_type = x_type;
      EXPECT_NEAR(ordinate_measurement(d), x_type ? c.x : c.y, 1e-12) << c.what << " " << x_type;
    }
  }
}

TEST(DimensionModel, EffectiveText) {
  DimensionGeometry g;
  EXPECT_FALSE(effective_text(g));
  g.text = "<> mm";
  EXPECT_EQ(effective_text(g), "<> mm");
  g.text_override = "";
  EXPECT_EQ(effective_text(g), "");  // present and empty stands for the text too
}

// One dimension of each kind, every point distinct and off the axes.
std::vector<DimensionType> every_kind() {
  std::vector<DimensionType> out;
  const auto p = [](double i) { return Vector3{i, 2 * i + 1, 0.5 * i}; };
  {
    DimensionType d = new_dimension_aligned(p(1), p(2));
    std::get<AlignedDimension>(d.kind).dimension_line_point = p(3);
    out.push_back(d);
  }
  {
    DimensionType d = new_dimension_linear(p(1), p(2), 20 * kDeg);
    std::get<LinearDimension>(d.kind).dimension_line_point = p(3);
    std::get<LinearDimension>(d.kind).oblique_angle = 30 * kDeg;
    out.push_back(d);
  }
  out.push_back(new_dimension_radius(p(1), p(4)));
  out.push_back(new_dimension_diameter(p(1), p(5)));
  {
    DimensionType d = new_dimension_entity(2);
    auto& k = std::get<Angular2LineDimension>(d.kind);
    k.first_line_start = p(1), k.first_line_end = {5, 0, 0}, k.second_line_start = p(2), k.second_line_end = {0, 6, 1},
    k.arc_point = p(4);
    out.push_back(d);
  }
  {
    DimensionType d = new_dimension_entity(5);
    auto& k = std::get<Angular3PointDimension>(d.kind);
    k.vertex = p(1), k.first_point = {4, 0, 0}, k.second_point = {0, 7, 0}, k.arc_point = p(3);
    out.push_back(d);
  }
  {
    DimensionType d = new_dimension_ordinate(p(3), p(5), true);
    std::get<OrdinateDimension>(d.kind).origin = p(1);
    out.push_back(d);
  }
  {
    DimensionType d = new_dimension_entity(8);
    auto& k = std::get<ArcDimension>(d.kind);
    k.arc_center = {1, 1, 0}, k.first_point = {3, 1, 0}, k.second_point = {1, 3, 0}, k.arc_point = p(2);
    k.start_parameter = 0, k.end_parameter = std::numbers::pi / 2;
    k.first_leader_point = p(6), k.second_leader_point = p(7);
    out.push_back(d);
  }
  {
    DimensionType d = new_dimension_entity(9);
    auto& k = std::get<LargeRadialDimension>(d.kind);
    k.center = p(1), k.chord_point = p(4), k.jog_point = p(5), k.override_center = p(6), k.leader_length = 2;
    out.push_back(d);
  }
  for (DimensionType& d : out) {
    DimensionGeometry& g = dimension_geometry(d);
    g.definition_point = primary_point(d);
    g.text_middle_point = {5, 6, 0};
    g.insertion_point = {7, 8, 0};
    g.text_rotation = 10 * kDeg;
    g.horizontal_direction = 5 * kDeg;
    g.measurement = dimension_measurement(d);
  }
  return out;
}

// Every point a kind holds, with the shared ones.
std::vector<Vector3> points_of(const DimensionType& d) {
  std::vector<Vector3> out;
  std::visit(
      [&](const auto& k) {
        using K = std::remove_cvref_t<decltype(k)>;
        if constexpr (requires { k.first_point; }) out.push_back(k.first_point), out.push_back(k.second_point);
        if constexpr (requires { k.dimension_line_point; }) out.push_back(k.dimension_line_point);
        if constexpr (requires { k.center; }) out.push_back(k.center);
        if constexpr (requires { k.chord_point; }) out.push_back(k.chord_point);
        if constexpr (requires { k.far_chord_point; }) out.push_back(k.far_chord_point);
        if constexpr (requires { k.arc_point; }) out.push_back(k.arc_point);
        if constexpr (std::is_same_v<K, Angular2LineDimension>) {
          out.insert(out.end(), {k.first_line_start, k.first_line_end, k.second_line_start, k.second_line_end});
        }
        if constexpr (requires { k.vertex; }) out.push_back(k.vertex);
        if constexpr (requires { k.origin; }) out.insert(out.end(), {k.origin, k.feature_location, k.leader_end});
        if constexpr (requires { k.arc_center; }) {
          out.insert(out.end(), {k.arc_center, k.first_leader_point, k.second_leader_point});
        }
        if constexpr (requires { k.jog_point; }) out.insert(out.end(), {k.jog_point, k.override_center});
        out.insert(out.end(), {k.geometry.definition_point, k.geometry.text_middle_point, k.geometry.insertion_point});
      },
      d.kind);
  return out;
}

TEST(DimensionModel, TransformThenTheInverseGivesThePointsBack) {
  struct Case {
    const char* what;
    Matrix4 forward, back;
  };
  const Vector3 c{2, -1, 3};
  const std::vector<Case> cases = {
      {"rotation about a tilted axis", rotation_matrix_about_axis({1, 2, 3}, 0.7, c),
       rotation_matrix_about_axis({1, 2, 3}, -0.7, c)},
      {"rotation about Z", rotation_matrix_about_axis(kWorldZ, 1.2, c), rotation_matrix_about_axis(kWorldZ, -1.2, c)},
      {"uniform scale", scale_matrix_about_point({2.5, 2.5, 2.5}, c), scale_matrix_about_point({0.4, 0.4, 0.4}, c)},
      {"mirror", mirror_matrix_about_plane(c, {1, 1, 0}), mirror_matrix_about_plane(c, {1, 1, 0})},
  };
  for (const auto& tc : cases) {
    for (const DimensionType& original : every_kind()) {
      const std::string what = std::string(tc.what) + " " + std::string(dimension_type_name(original));
      EntityType e(original);
      e.common_mut().raw_record = std::make_shared<RawRecordCache>();
      e.transform(tc.forward);
      const DimensionType& moved = *std::get<Boxed<DimensionType>>(e.record());
      EXPECT_FALSE(e.common().raw_record) << what;
      EXPECT_EQ(dimension_geometry(moved).definition_point, primary_point(moved)) << what;
      EXPECT_NEAR(dimension_geometry(moved).measurement, dimension_measurement(moved), 1e-9) << what;
      e.transform(tc.back);
      const DimensionType& back = *std::get<Boxed<DimensionType>>(e.record());
      const auto want = points_of(original), got = points_of(back);
      ASSERT_EQ(want.size(), got.size());
      for (std::size_t i = 0; i < want.size(); ++i) near(got[i], want[i], what + " point " + std::to_string(i));
      EXPECT_NEAR(dimension_geometry(back).measurement, dimension_geometry(original).measurement, 1e-9) << what;
    }
  }
}

TEST(DimensionModel, TransformCarriesTheAngles) {
  {  // an aligned dimension turned a quarter about Z
    DimensionType d = new_dimension_aligned({1, 0, 0}, {2, 0, 0});
    auto& k = std::get<AlignedDimension>(d.kind);
    k.dimension_line_point = {3, 1, 0};
    k.oblique_angle = 0.2;
    k.geometry.text_middle_point = {5, 6, 0};
    k.geometry.insertion_point = {7, 8, 0};
    k.geometry.text_rotation = 10 * kDeg;
    k.geometry.horizontal_direction = 5 * kDeg;
    k.geometry.insertion_rotation = 15 * kDeg;
    apply_matrix(d, rotation_matrix_about_origin(kWorldZ, std::numbers::pi / 2));
    const auto& t = std::get<AlignedDimension>(d.kind);
    near(t.first_point, {0, 1, 0}, "13");
    near(t.second_point, {0, 2, 0}, "14");
    near(t.dimension_line_point, {-1, 3, 0}, "10");
    near(t.geometry.definition_point, {-1, 3, 0}, "definition");
    near(t.geometry.text_middle_point, {-6, 5, 0}, "11");
    near(t.geometry.insertion_point, {-8, 7, 0}, "12");
    EXPECT_NEAR(t.geometry.text_rotation, 100 * kDeg, 1e-12);
    EXPECT_NEAR(t.geometry.horizontal_direction, 95 * kDeg, 1e-12);
    EXPECT_NEAR(t.geometry.insertion_rotation, 105 * kDeg, 1e-12);
    EXPECT_NEAR(t.geometry.measurement, 1, 1e-12);
    EXPECT_EQ(t.oblique_angle, 0.2);
  }
  {  // a linear dimension turned and mirrored; a text rotation of 0 stays 0
    DimensionType d = new_dimension_linear({1, 0, 0}, {2, 0, 0}, 20 * kDeg);
    auto& k = std::get<LinearDimension>(d.kind);
    k.oblique_angle = 30 * kDeg;
    k.geometry.text_rotation = 10 * kDeg;
    k.geometry.horizontal_direction = 5 * kDeg;
    k.geometry.insertion_rotation = 15 * kDeg;
    k.geometry.insertion_point = {7, 8, 0};
    DimensionType turned = d;
    apply_matrix(turned, rotation_matrix_about_origin(kWorldZ, 30 * kDeg));
    const auto& t = std::get<LinearDimension>(turned.kind);
    EXPECT_NEAR(t.rotation, 50 * kDeg, 1e-12);
    EXPECT_NEAR(t.oblique_angle, 60 * kDeg, 1e-12);
    EXPECT_NEAR(t.geometry.measurement, std::cos(20 * kDeg), 1e-12);
    DimensionType mirrored = d;
    apply_matrix(mirrored, Matrix4::diagonal(-1, 1, 1));
    const auto& m = std::get<LinearDimension>(mirrored.kind);
    EXPECT_NEAR(m.geometry.text_rotation, 10 * kDeg, 1e-12);
    EXPECT_NEAR(m.geometry.horizontal_direction, 5 * kDeg, 1e-12);
    EXPECT_NEAR(m.geometry.insertion_rotation, 165 * kDeg, 1e-12);
    EXPECT_NEAR(m.rotation, 160 * kDeg, 1e-12);
    EXPECT_NEAR(m.oblique_angle, 150 * kDeg, 1e-12);
    near(m.geometry.insertion_point, {-7, 8, 0}, "clone point");
    DimensionType zero = new_dimension_linear({1, 0, 0}, {2, 0, 0});
    apply_matrix(zero, rotation_matrix_about_origin(kWorldZ, 30 * kDeg));
    EXPECT_EQ(dimension_geometry(zero).text_rotation, 0.0);
    EXPECT_NEAR(dimension_geometry(zero).horizontal_direction, 30 * kDeg, 1e-12);
    // A mirror in the XY plane turns the normal and leaves the world text point.
    DimensionType flat = new_dimension_linear({1, 0, 0}, {2, 0, 0});
    dimension_geometry(flat).text_middle_point = {5, 6, 0};
    apply_matrix(flat, Matrix4::diagonal(1, 1, -1));
    EXPECT_EQ(dimension_geometry(flat).normal, (Vector3{0, 0, -1}));
    near(dimension_geometry(flat).text_middle_point, {5, 6, 0}, "11");
  }
  {  // an ordinate dimension keeps its measurement and text angle under a rotation
    DimensionType d = new_dimension_ordinate({5, 2, 0}, {9, 9, 0}, false);
    auto& k = std::get<OrdinateDimension>(d.kind);
    k.geometry.horizontal_direction = 40 * kDeg;
    k.geometry.text_rotation = 10 * kDeg;
    k.geometry.measurement = ordinate_measurement(k);
    const double before = k.geometry.measurement;
    apply_matrix(d, rotation_matrix_about_origin(kWorldZ, 30 * kDeg));
    const auto& t = std::get<OrdinateDimension>(d.kind);
    EXPECT_NEAR(t.geometry.horizontal_direction, 10 * kDeg, 1e-12);
    EXPECT_NEAR(t.geometry.text_rotation, 10 * kDeg, 1e-12);
    EXPECT_NEAR(t.geometry.measurement, before, 1e-12);
    DimensionType q = new_dimension_ordinate({5, 2, 0}, {9, 9, 0}, false);
    dimension_geometry(q).horizontal_direction = 5 * kDeg;
    apply_matrix(q, rotation_matrix_about_origin(kWorldZ, 90 * kDeg));
    EXPECT_NEAR(dimension_geometry(q).horizontal_direction, -85 * kDeg, 1e-12);
  }
  {  // the angular kinds measure in degrees; radial kinds keep their leader length
    DimensionType d = new_dimension_entity(5);
    auto& k = std::get<Angular3PointDimension>(d.kind);
    k.first_point = {1, 0, 0}, k.second_point = {0, 1, 0}, k.arc_point = {0.5, 0.5, 0};
    apply_matrix(d, Matrix4::multiply(Matrix4::translation({4, 5, 6}),
                                      rotation_matrix_about_origin(kWorldZ, 30 * kDeg)));
    EXPECT_NEAR(dimension_geometry(d).measurement, 90, 1e-9);
    for (DimensionType r : {new_dimension_radius({0, 0, 0}, {3, 4, 0}), new_dimension_entity(9)}) {
      if (auto* l = std::get_if<LargeRadialDimension>(&r.kind)) l->chord_point = {3, 4, 0}, l->leader_length = 1.5;
      if (auto* l = std::get_if<RadialDimension>(&r.kind)) l->leader_length = 1.5;
      apply_matrix(r, Matrix4::diagonal(2, 2, 2));
      EXPECT_NEAR(dimension_geometry(r).measurement, 10, 1e-12);
      std::visit([](const auto& k) {
        if constexpr (requires { k.leader_length; }) EXPECT_EQ(k.leader_length, 1.5);
      }, r.kind);
    }
  }
}

TEST(DimensionModel, BoxesAndMoves) {
  struct Case {
    DimensionType d;
    BoundingBox want;
  };
  DimensionType ordinate = new_dimension_ordinate({1, 2, 0}, {3, 5, 0}, true);
  std::get<OrdinateDimension>(ordinate.kind).origin = {-1000, -1000, -1000};  // far away, not in the box
  DimensionType arc = new_dimension_entity(8);
  std::get<ArcDimension>(arc.kind).second_leader_point = {7, -2, 1};
  DimensionType large = new_dimension_entity(9);
  std::get<LargeRadialDimension>(large.kind).jog_point = {-3, 4, std::nan("")};
  const std::vector<Case> cases = {
      {ordinate, {{1, 2, 0}, {3, 5, 0}}},
      {new_dimension_diameter({1, 1, 1}, {-1, 2, 0}), {{-1, 1, 0}, {1, 2, 1}}},
      {arc, {{0, -2, 0}, {7, 0, 1}}},
      {large, {{-3, 0, 0}, {0, 4, 0}}},
  };
  for (const auto& c : cases) EXPECT_EQ(EntityType(c.d).bounding_box(), c.want) << dimension_type_name(c.d);

  EntityType radial(new_dimension_radius({0, 0, 0}, {3, 4, 0}));
  dimension_geometry(*std::get<Boxed<DimensionType>>(radial.record_mut())).insertion_point = {1, 1, 0};
  dimension_geometry(*std::get<Boxed<DimensionType>>(radial.record_mut())).text_middle_point = {2, 2, 0};
  radial.translate({10, 0, 0});
  const auto& k = std::get<RadialDimension>(std::get<Boxed<DimensionType>>(radial.record())->kind);
  EXPECT_EQ(k.chord_point, (Vector3{13, 4, 0}));
  EXPECT_EQ(k.center, (Vector3{10, 0, 0}));
  EXPECT_EQ(k.geometry.definition_point, k.chord_point);
  EXPECT_EQ(k.geometry.text_middle_point, (Vector3{12, 2, 0}));
  EXPECT_EQ(k.geometry.insertion_point, (Vector3{1, 1, 0}));  // a matrix transform moves it, a move does not
  EXPECT_EQ(k.geometry.measurement, 5);
}

}  // namespace entity_dimension_test
