// A seeded property: a random rotation, uniform scaling or mirror, then its inverse, gives every
// kind its geometry back.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <type_traits>

#include "dravelin/src/entities/modification/transform.hpp"
#include "entity_samples.hpp"
#include "geometry_expect.hpp"

namespace {

using namespace dravelin;

// The numbers that fix a record's geometry; angles are marked to be compared modulo 2π.
struct GeometryNumbers {
  std::vector<double> values;
  std::vector<bool> is_angle;

  void add(double v, bool angle = false) {
    values.push_back(v);
    is_angle.push_back(angle);
  }
  void add(const Vector3& v) {
    add(v.x);
    add(v.y);
    add(v.z);
  }
  template <class T>
  void add_text_fields(const T& t) {
    add(t.insertion_point);
    add(t.height);
    add(t.rotation, true);
    add(t.normal);
  }
};

GeometryNumbers geometry_of(const EntityType& e) {
  GeometryNumbers g;
  std::visit(
      [&](const auto& held) {
        const auto& r = unbox(held);
        using R = std::remove_cvref_t<decltype(r)>;
        if constexpr (std::is_same_v<R, PointEntity>) {
          g.add(r.location);
          g.add(r.normal);
          g.add(r.x_axis_angle, true);
        } else if constexpr (std::is_same_v<R, LineEntity>) {
          g.add(r.start);
          g.add(r.end);
          g.add(r.normal);
        } else if constexpr (std::is_same_v<R, RayEntity> || std::is_same_v<R, XLineEntity>) {
          g.add(r.base_point);
          g.add(r.direction);
        } else if constexpr (std::is_same_v<R, CircleEntity>) {
          g.add(r.center);
          g.add(r.radius);
          g.add(r.normal);
        } else if constexpr (std::is_same_v<R, ArcEntity>) {
          g.add(r.center);
          g.add(r.radius);
          g.add(r.start_angle, true);
          g.add(r.end_angle, true);
          g.add(r.normal);
        } else if constexpr (std::is_same_v<R, EllipseEntity>) {
          g.add(r.center);
          g.add(r.major_axis);
          g.add(r.axis_ratio);
          g.add(r.start_parameter, true);
          g.add(r.end_parameter, true);
          g.add(r.normal);
        } else if constexpr (std::is_same_v<R, SimplePolyline3D> || std::is_same_v<R, Polyline3D>) {
          for (const auto& v : r.vertices) g.add(v.location);
        } else if constexpr (std::is_same_v<R, Polyline2D>) {
          for (const auto& v : r.vertices) {
            g.add(v.location);
            g.add(v.bulge);
          }
          g.add(r.elevation);
          g.add(r.normal);
        } else if constexpr (std::is_same_v<R, LwPolyline>) {
          for (const auto& v : r.vertices) {
            g.add(v.x);
            g.add(v.y);
            g.add(v.bulge);
          }
          g.add(r.elevation);
          g.add(r.normal);
        } else if constexpr (std::is_same_v<R, TextEntity>) {
          g.add_text_fields(r);
          g.add(r.alignment_point.value_or(Vector3{}));
        } else if constexpr (std::is_same_v<R, Attribute> || std::is_same_v<R, AttributeDefinition>) {
          g.add_text_fields(r);
          g.add(r.alignment_point);
        } else if constexpr (std::is_same_v<R, MText>) {
          g.add(r.insertion_point);
          g.add(r.height);
          g.add(r.rect_width);
          g.add(r.rect_height.value_or(0));
          g.add(mtext_effective_direction(r));
          g.add(r.normal);
        } else if constexpr (std::is_same_v<R, Solid> || std::is_same_v<R, Face3d>) {
          for (const Vector3& c : {r.corner1, r.corner2, r.corner3, r.corner4}) g.add(c);
          if constexpr (std::is_same_v<R, Solid>) g.add(r.normal);
        } else if constexpr (std::is_same_v<R, Insert>) {
          g.add(r.insertion_point);
          g.add(r.scale);
          g.add(r.rotation, true);
          g.add(r.normal);
          g.add(r.column_spacing);
          g.add(r.row_spacing);
          for (const Attribute& a : r.attributes) {
            g.add_text_fields(a);
            g.add(a.alignment_point);
          }
        } else if constexpr (std::is_same_v<R, BlockBegin>) {
          g.add(r.base_point);
        } else if constexpr (std::is_same_v<R, PolyfaceMesh> || std::is_same_v<R, PolygonMesh>) {
          for (const auto& v : r.vertices) g.add(v.location);
          g.add(r.normal);
        }
      },
      e.record());
  return g;
}

struct MatrixPair {
  const char* kind;
  Matrix4 forward;
  Matrix4 inverse;
};

MatrixPair random_matrix(std::mt19937_64& rng) {
  std::uniform_real_distribution<double> coordinate(-50, 50);
  std::uniform_real_distribution<double> unit(-1, 1);
  const Vector3 centre{coordinate(rng), coordinate(rng), coordinate(rng)};
  const Vector3 direction{unit(rng), unit(rng), unit(rng) + 0.05};
  switch (std::uniform_int_distribution<int>(0, 2)(rng)) {
    case 0: {
      const double angle = std::uniform_real_distribution<double>(-2 * std::numbers::pi, 2 * std::numbers::pi)(rng);
      return {"rotation", rotation_matrix_about_axis(direction, angle, centre),
              rotation_matrix_about_axis(direction, -angle, centre)};
    }
    case 1: {
      double s = std::uniform_real_distribution<double>(0.25, 4)(rng);
      if (std::bernoulli_distribution(0.3)(rng)) s = -s;
      return {"uniform scaling", scale_matrix_about_point({s, s, s}, centre),
              scale_matrix_about_point({1 / s, 1 / s, 1 / s}, centre)};
    }
    default: {
      const Matrix4 m = mirror_matrix_about_plane(centre, direction);
      return {"mirror", m, m};
    }
  }
}

TEST(EntityRoundTrip, InverseMatrixGivesTheGeometryBack) {
  std::mt19937_64 rng(0x5EED44);
  for (int trial = 0; trial < 200; ++trial) {
    const MatrixPair pair = random_matrix(rng);
    for (const auto& [name, original] : dravelin_test::geometric_samples()) {
      EntityType e = original;
      e.apply_matrix(pair.forward);
      e.apply_matrix(pair.inverse);
      const GeometryNumbers before = geometry_of(original);
      const GeometryNumbers back = geometry_of(e);
      ASSERT_EQ(back.values.size(), before.values.size()) << name;
      ASSERT_FALSE(before.values.empty()) << name;
      double size = 1.0;
      for (const double v : before.values) size = std::max(size, std::fabs(v));
      for (std::size_t i = 0; i < before.values.size(); ++i) {
        if (before.is_angle[i]) {
          EXPECT_TRUE(dravelin_test::same_angle(back.values[i], before.values[i], 1e-9))
              << name << " after a " << pair.kind << " and back, trial " << trial << ", number " << i;
        } else {
          EXPECT_NEAR(back.values[i], before.values[i], 1e-9 * size)
              << name << " after a " << pair.kind << " and back, trial " << trial << ", number " << i;
        }
      }
    }
  }
}

}  // namespace
