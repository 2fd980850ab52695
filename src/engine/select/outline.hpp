#pragma once
// Outlines: where an object lies, as the hit-test shape that crossings, fences, polygons and
// picks work on. An outline is a list of point runs (polylines in drawing units, z dropped);
// text-like objects are their extents rectangle, curves are flattened to the caller's chord
// tolerance, and block references, dimensions and multileaders are what rendering draws of them.

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "doc/drawing.hpp"
#include "doc/entity/curves.hpp"
#include "doc/entity_fwd.hpp"
#include "geom/vec.hpp"

namespace ovik::engine {

// Consecutive points are joined by straight segments; a closed shape repeats its first point at
// the end. One point stands for that point; no points contribute nothing.
using PointRun = std::vector<geom::Vec2>;
using Outline = std::vector<PointRun>;

// A ray or construction line is outlined as a segment reaching this far along its direction.
inline constexpr double kInfiniteLineReach = 1e9;
// The most points an outline drawn by rendering may hold; a drawing that would give more (a
// block reference arrayed a billion times, blocks nested deep) is outlined by its extents
// rectangle instead, so a pick stays bounded in time and memory.
inline constexpr std::size_t kRenderedOutlinePointLimit = 1'000'000;

// The outline of an object with chord tolerance `tolerance`. Never fails: an object that cannot
// be measured has an empty outline.
Outline entity_outline_points(const doc::Drawing& d, const doc::Entity& e, double tolerance);

// One curve primitive as one run (possibly empty): lines and arcs flattened, circles from angle
// 0 in at most 4096 chords, ellipses and valid splines flattened (an invalid spline gives no
// points), a point twice, a ray or infinite line as a segment of reach 1e9, a polygon closed.
PointRun flatten_curve_primitive(const doc::CurvePrimitive& c, double tolerance);

// The closed five-point run (x0, y0), (x1, y0), (x1, y1), (x0, y1), (x0, y0) of a box; no run
// (an empty outline) for an empty box.
Outline extents_rectangle_outline(const geom::Box2& box);

// What rendering draws of a block reference, a dimension, a multileader or a proxy whose
// graphics hold a block reference, as outline runs within `kRenderedOutlinePointLimit` points.
// Until entity rendering exists, this is the object's extents rectangle.
Outline rendered_object_outline(const doc::Drawing& d, const doc::Entity& e, double tolerance);

// The distance between the first and the last point; 0 for no points.
double first_to_last_distance(std::span<const geom::Vec2> points);

}  // namespace ovik::engine
