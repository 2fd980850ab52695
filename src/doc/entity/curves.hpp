#pragma once
// The plain geometry of an entity in the XY plane: line and arc segments, circles, elliptical
// arcs, splines, infinite lines and rays, closed outlines and single points. Object snap,
// selection, trimming, offsets, hatch boundaries, extents and rendering all work on this view;
// annotation kinds give only their reference point. 3D points lose their z.

#include <span>
#include <variant>
#include <vector>

#include "doc/entity.hpp"
#include "geom/polyline.hpp"
#include "geom/spline.hpp"
#include "geom/vec.hpp"

namespace ovik::doc {

namespace prim {

struct Segment {
  geom::PolylineSegment segment;
  friend bool operator==(const Segment&, const Segment&) = default;
};

struct Circle {
  Vec2 center;
  double radius = 0.0;
  friend bool operator==(const Circle&, const Circle&) = default;
};

// Runs counter-clockwise in the parameter from `start` to `end`.
struct Ellipse {
  Vec2 center;
  Vec2 major;
  double ratio = 1.0;
  double start = 0.0;
  double end = 0.0;
  friend bool operator==(const Ellipse&, const Ellipse&) = default;
};

struct Spline {
  geom::Spline spline;
  friend bool operator==(const Spline&, const Spline&) = default;
};

struct Point {
  Vec2 p;
  friend bool operator==(const Point&, const Point&) = default;
};

// `dir` is a unit vector, or (0, 0) when the stored direction is degenerate. A ray runs from
// `base` along `dir` only; otherwise the line is infinite both ways.
struct InfiniteLine {
  Vec2 base;
  Vec2 dir;
  bool ray = false;
  friend bool operator==(const InfiniteLine&, const InfiniteLine&) = default;
};

// A closed outline: the last point joins the first.
struct Polygon {
  std::vector<Vec2> points;
  friend bool operator==(const Polygon&, const Polygon&) = default;
};

}  // namespace prim

using CurvePrimitive = std::variant<prim::Segment, prim::Circle, prim::Ellipse, prim::Spline, prim::Point,
                                    prim::InfiniteLine, prim::Polygon>;

// The primitives of one entity's kind data, in a fixed order per kind. Never fails. The
// graphics of proxy entities nested more than 16 deep give nothing.
std::vector<CurvePrimitive> entity_curves(const EntityKind& kind);
inline std::vector<CurvePrimitive> entity_curves(const Entity& e) { return entity_curves(e.kind); }

namespace detail {
// Proxy graphics nested this deep give no primitives.
inline constexpr unsigned kMaxProxyDepth = 16;
// Appends the primitives of `kind`, which lies `depth` proxies deep.
void append_entity_curves(const EntityKind& kind, unsigned depth, std::vector<CurvePrimitive>& out);
// Appends the primitives of a proxy's graphics (not hatches when `skip_hatches`); the proxy
// itself lies `depth` proxies deep.
void append_proxy_curves(std::span<const Entity> graphics, unsigned depth, bool skip_hatches,
                         std::vector<CurvePrimitive>& out);
}  // namespace detail

}  // namespace ovik::doc
