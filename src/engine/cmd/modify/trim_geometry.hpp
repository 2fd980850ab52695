#pragma once
// The geometry of TRIM: what remains of one object's kind data when the portion under a pick,
// between the nearest cutting edges on either side, is removed. Reads nothing from the drawing.
// Pieces lie in the XY plane (z 0); the caller carries over what they cannot know.

#include <cstddef>
#include <span>
#include <vector>

#include "doc/entity.hpp"
#include "doc/kinds/curves.hpp"
#include "engine/cmd/modify/trim_outcome.hpp"
#include "geom/polyline.hpp"
#include "geom/vec.hpp"

namespace ovik::engine {

// A cut closer than this to the pick, along the object, does not bound the removed portion.
inline constexpr double kPickOnCutDistance = 5e-7;
// The self-crossing search of a polyline examines at most this many segment pairs ...
inline constexpr std::uint64_t kMaxSelfCutPairs = 16'777'216;
// ... and records at most this many crossings.
inline constexpr std::size_t kMaxSelfCrossings = 65'536;

// Trims the object at the pick against the edges. `self_cutting`: the object is one of the
// cutting edges itself (only a polyline uses it: it is then also cut at its own corners and
// where it crosses itself). Lines, arcs, circles and polylines here; ellipses and splines
// through trim_ellipse_or_spline.
TrimOutcome trim_geometry(const doc::EntityKind& kind, geom::Vec2 pick, bool self_cutting,
                          std::span<const geom::PolylineSegment> edges);
// Ellipses (closed or arcs) and splines; every other kind fails with "Cannot trim that object.".
TrimOutcome trim_ellipse_or_spline(const doc::EntityKind& kind, std::span<const geom::PolylineSegment> edges,
                                   geom::Vec2 pick);
// The polyline branch of trim_geometry.
TrimOutcome trim_polyline(const doc::LwPolyline& poly, geom::Vec2 pick, bool self_cutting,
                          std::span<const geom::PolylineSegment> edges);

// One segment of a polyline chain with the widths at its two ends.
struct ChainSegment {
  geom::PolylineSegment segment;
  double start_width = 0.0;
  double end_width = 0.0;
};
// The segments of a polyline in vertex order (the closing one last when closed), with the
// vertex widths they run between; pieces skipped as polyline_segments skips them.
std::vector<ChainSegment> polyline_chain(const doc::LwPolyline& poly);

// The vertices of the part of the chain between two distances from its start. Widths are
// interpolated along each segment at the cuts.
std::vector<geom::BulgeVertex> polyline_sub_range(std::span<const ChainSegment> chain, double from, double to);
// The same for plain segments: every width 0.
std::vector<geom::BulgeVertex> sub_polyline(std::span<const geom::PolylineSegment> segments, double from, double to);
// Polyline kind data of the vertices: closed, without its repeated last vertex, when its ends
// meet (more than three vertices, or three with a bulge on the first or second).
doc::LwPolyline polyline_piece_from_vertices(std::vector<geom::BulgeVertex> vertices);

// Each point moved by `distance` along the left normal of its local direction (a negative
// distance moves right). A closed run repeats its first point last.
std::vector<geom::Vec2> offset_point_run(std::span<const geom::Vec2> points, double distance, bool closed);

}  // namespace ovik::engine
