#pragma once
// Point and curve kinds: lines, points, circles, arcs, ellipses, lightweight and 3D polylines,
// splines (the Spline kind holds the geometry's spline value directly), helixes, rays and
// construction lines.

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "doc/entity.hpp"
#include "geom/polyline.hpp"
#include "geom/spline.hpp"

namespace ovik::doc {

using geom::BulgeVertex;

struct Line {
  Vec3 a, b;
  friend bool operator==(const Line&, const Line&) = default;
};

struct Point {
  Vec3 p;
  double angle = 0.0;
  friend bool operator==(const Point&, const Point&) = default;
};

struct Circle {
  Vec3 center;
  double radius = 0.0;
  friend bool operator==(const Circle&, const Circle&) = default;
};

struct Arc {
  Vec3 center;
  double radius = 0.0;
  double start = 0.0;
  double end = 0.0;
  friend bool operator==(const Arc&, const Arc&) = default;
};

struct Ellipse {
  Vec3 center;
  Vec3 major;
  double ratio = 0.0;
  double start = 0.0;
  double end = 0.0;
  friend bool operator==(const Ellipse&, const Ellipse&) = default;
};

struct LwPolyline {
  std::vector<BulgeVertex> vertices;
  bool closed = false;
  double const_width = 0.0;
  double elevation = 0.0;
  bool plinegen = false;
  friend bool operator==(const LwPolyline&, const LwPolyline&) = default;
};

struct Polyline3d {
  std::vector<Vec3> points;
  bool closed = false;
  friend bool operator==(const Polyline3d&, const Polyline3d&) = default;
};

enum class HelixConstrain : std::uint8_t { TurnHeight, Turns, Height };

struct Helix {
  Vec3 center;
  double baseRadius = 0.0;
  double topRadius = 0.0;
  double height = 0.0;
  double turns = 0.0;
  double startAngle = 0.0;
  bool ccw = false;
  HelixConstrain constrain = HelixConstrain::TurnHeight;
  friend bool operator==(const Helix&, const Helix&) = default;
};

struct Ray {
  Vec3 base;
  Vec3 dir;
  friend bool operator==(const Ray&, const Ray&) = default;
};

struct XLine {
  Vec3 base;
  Vec3 dir;
  friend bool operator==(const XLine&, const XLine&) = default;
};

// The handle and a copy of the vertices of a closed lightweight polyline.
std::optional<std::pair<Handle, std::vector<BulgeVertex>>> closed_lwpolyline_vertices(const Entity& e);

}  // namespace ovik::doc
