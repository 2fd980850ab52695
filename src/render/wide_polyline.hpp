#pragma once
// Polylines with widths as filled bands: one strip of quads per segment, the width running
// linearly from the segment's start width to its end width, with a mitred or bevelled wedge on
// the outer side of every turn; and the same band cut into dashes by a line type, its dots
// drawn as short strokes across the band.
//
// Every segment takes its widths from its start vertex (the constant width, when above 0,
// from the polyline). Arcs share a flattening budget of 4,000,000 points per polyline (later
// segments run straight between their ends), and a band holds at most 6,000,000 triangle
// points.

#include <optional>
#include <vector>

#include "doc/kinds/curves.hpp"
#include "doc/tables.hpp"
#include "geom/vec.hpp"

namespace ovik::render {

using geom::Vec2;

inline constexpr std::size_t kWideFlattenBudget = 4'000'000;
inline constexpr std::size_t kWideBandPointLimit = 6'000'000;

// Whether a polyline is drawn as a band: a constant width or a vertex width above 0.
bool polyline_has_width(const doc::LwPolyline& poly) noexcept;

// The band of the whole polyline with its corner wedges, three points a triangle.
std::vector<Vec2> wide_polyline_triangles(const doc::LwPolyline& poly, double tolerance);

struct WideBand {
  std::vector<Vec2> triangles;
  // One point: a dot on a band of no width; two points: a stroke across the band.
  std::vector<std::vector<Vec2>> dots;
  std::vector<std::vector<Vec2>> centre_lines;
};

// The band cut by a line type: with line-type generation the pattern runs on across vertices
// (fitted on closed polylines, starting one first segment's length in); without it every
// segment starts afresh.
WideBand render_wide_polyline(const doc::LwPolyline& poly, double tolerance, const doc::Linetype& linetype, double scale,
                              double min_pattern_length);

// The flattened length of the first segment (vertex 0 to 1, bulge included); 0 for fewer than
// two vertices.
double first_segment_length(const doc::LwPolyline& poly, double tolerance);

// One point of a spine: position, unit tangent (zero when undefined), half width and distance.
struct SpineRecord {
  Vec2 position;
  Vec2 tangent;
  double half_width = 0.0;
  double distance = 0.0;
};
std::optional<SpineRecord> spine_sample(const std::vector<SpineRecord>& spine, double distance);

}  // namespace ovik::render
