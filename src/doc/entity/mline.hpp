#pragma once
// Multiline geometry: the element lines of a multiline at their offsets from the path, its end
// caps, joints, fill outlines and the gaps its cuts leave; new multilines from a style and the
// clean-up of a style before it is stored. Nothing here fails: degenerate input gives less
// geometry.

#include <cstddef>
#include <span>
#include <utility>
#include <vector>

#include "doc/kinds/mline.hpp"
#include "geom/polyline.hpp"
#include "geom/vec.hpp"

namespace ovik::doc {

// One drawn stretch of one element line (`element` indexes the style's elements).
struct MLinePiece {
  Vec2 start;
  std::size_t element = 0;
  Vec2 end;
  friend bool operator==(const MLinePiece&, const MLinePiece&) = default;
};

struct MLineGeometry {
  std::vector<MLinePiece> pieces;
  // Caps first (start, then end), then joints.
  std::vector<geom::PolylineSegment> segments;
  // Closed outlines (the last point joins the first).
  std::vector<std::vector<Vec2>> fill;
  friend bool operator==(const MLineGeometry&, const MLineGeometry&) = default;
};

// Empty lists for fewer than two vertices or a vertex with a non-finite x or y.
MLineGeometry mline_geometry(const MLine& ml);
// Every piece as a line segment, then the cap and joint segments.
std::vector<geom::PolylineSegment> mline_curve_segments(const MLine& ml);

// The (x, y) of every vertex.
std::vector<Vec2> mline_vertex_positions(const MLine& ml);
// The unit direction of each path segment ((0, 0) for one of length at most 1e-9): n − 1 for
// an open multiline of n vertices, n for a closed one, none with fewer than two vertices.
std::vector<Vec2> mline_segment_directions(const MLine& ml);

// One miter vector per vertex: an element at offset t passes through vertex + t · miter.
std::vector<Vec2> mline_miters(const MLine& ml);
// The miters of the vertices first .. last − 1, from the segment directions of a path of
// `vertex_count` vertices and the two cap angles (radians, against the path).
std::vector<Vec2> mline_miters(std::span<const Vec2> directions, std::size_t vertex_count, bool closed,
                               double start_angle, double end_angle, std::size_t first, std::size_t last);

// The element numbers sorted by offset, smallest first (IEEE total order, stable).
std::vector<std::size_t> mline_element_order(std::span<const double> offsets);
// One effective offset per style element (justification and scale applied), in style order.
std::vector<double> mline_element_offsets(const MLine& ml);
// The points first .. last − 1 of the element at `offset`: point i lies at vertex (i mod n)
// + offset · miter (i mod n); a missing vertex or miter reads as (0, 0).
std::vector<Vec2> mline_element_points(std::span<const Vec2> vertices, std::span<const Vec2> miters,
                                       double offset, std::size_t first, std::size_t last);
// The gaps that a vertex's cuts leave in one element along its segment of length `length`,
// clipped to [0, length], in the order of the cuts.
std::vector<std::pair<double, double>> mline_cut_intervals(std::span<const MLineCut> cuts,
                                                           std::size_t element, double length);

MLine new_mline(const MLineStyle& style, std::span<const Vec2> points, bool closed, MLineJust justification,
                double scale);
// Drops elements with a non-finite offset, keeps at most 16, adds a default element when none is
// left, sorts by offset (largest first) and brings the cap angles into 10°..170° (90° if not finite).
MLineStyle sanitize_mline_style(MLineStyle style);

}  // namespace ovik::doc
