#pragma once
// An object's outline as a chain of straight and circular pieces, and what DIVIDE, MEASURE,
// REVCLOUD and extension do with it: lengths, the point and tangent at a distance along it, the
// parameter of the nearest point, reversal and the end points. Pure geometry on values.

#include <optional>
#include <span>
#include <vector>

#include "doc/entity_fwd.hpp"
#include "geom/polyline.hpp"
#include "geom/vec.hpp"

namespace ovik::geom {
struct Spline;
}

namespace ovik::engine {

// The pieces in travel order; a closed path returns to its start (its closing piece, when it
// has one, is one of the pieces).
struct SegmentPath {
  std::vector<geom::PolylineSegment> segments;
  bool closed = false;
  friend bool operator==(const SegmentPath&, const SegmentPath&) = default;
};

// Lines, circles (two half arcs from angle 0), arcs, ellipses and splines (flattened within
// 1e-4 of their size), 2D and 3D polylines; none for other kinds or when nothing is left.
std::optional<SegmentPath> entity_to_segments(const doc::EntityKind& kind);

double path_length(const SegmentPath& path);
// Entry i: the length of pieces 0 to i; the last entry is the total.
std::vector<double> path_cumulative_lengths(const SegmentPath& path);

struct PathPoint {
  geom::Vec2 point;
  geom::Vec2 tangent;  // unit, or zero on a degenerate piece
  friend bool operator==(const PathPoint&, const PathPoint&) = default;
};
// The point at a distance along the path (a binary search over the cumulative lengths; a joint
// belongs to the earlier piece); past the end, the end with the last piece's end tangent; none
// for an empty path.
std::optional<PathPoint> path_point_at_distance(const SegmentPath& path, std::span<const double> cumulative,
                                                double distance);

std::optional<geom::Vec2> path_start_point(const SegmentPath& path);
std::optional<geom::Vec2> path_end_point(const SegmentPath& path);

// Piece index plus the position (0 to 1, in travel order) of the point nearest to p; 0 for an
// empty path.
double path_nearest_param(const SegmentPath& path, geom::Vec2 p);

// The pieces in reverse order, each travelled the other way; the closed flag kept.
SegmentPath reverse_path(SegmentPath path);

// One edge of a polyline: its ends and the bulge between them.
struct PolylineEdge {
  geom::Vec2 start;
  geom::Vec2 end;
  double bulge = 0.0;
};
// path_nearest_param over polyline edges; edges of at most 1e-9 are skipped but keep their
// index; 0 without a usable edge.
double edges_nearest_param(std::span<const PolylineEdge> edges, geom::Vec2 p);

// The spline parameter nearest to p, else the middle of the spline's parameter range.
double spline_param_near(const geom::Spline& spline, geom::Vec2 p);

}  // namespace ovik::engine
