#pragma once
// Lines and arcs as plain segments with known end points, for the tools that chain them end to
// end (the loops inquiry, the curve edits): the conversion of an object, with the degenerate
// ones counted by kind so they can be reported, taking a segment by index and walking it in
// either direction, dropping repeated handles, and an ellipse's data.

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <unordered_set>

#include "doc/entity_fwd.hpp"
#include "doc/handle.hpp"
#include "geom/vec.hpp"

namespace ovik::engine {

// A line, or an arc running counter-clockwise from its start angle to its end angle.
struct LineArcSegment {
  enum class Kind : std::uint8_t { Line, Arc };
  Kind kind = Kind::Line;
  // Arcs only: the centre, |radius|, and both angles in [0, 2π).
  geom::Vec2 center;
  double radius = 0.0;
  double start_angle = 0.0;
  double end_angle = 0.0;
  doc::Handle handle;
  geom::Vec2 start;
  geom::Vec2 end;
  friend bool operator==(const LineArcSegment&, const LineArcSegment&) = default;
};

// The objects left out, by the display name of their kind ("Line", "Arc"): how many, and why.
struct SkipEntry {
  std::uint64_t count = 0;
  std::set<std::string> reasons;
  friend bool operator==(const SkipEntry&, const SkipEntry&) = default;
};
using SkipTally = std::map<std::string, SkipEntry, std::less<>>;

// A segment walked towards one of its ends. Arcs keep their data; `direction` is 0 when walked
// towards the start point, 1 towards the end point, and 2 for a line.
struct OrientedSegment {
  geom::Vec2 from;
  geom::Vec2 to;
  std::optional<geom::Vec2> center;
  double radius = 0.0;
  double start_angle = 0.0;
  double end_angle = 0.0;
  std::uint8_t direction = 2;
  friend bool operator==(const OrientedSegment&, const OrientedSegment&) = default;
};

struct EllipseData {
  doc::Handle handle;
  geom::Vec2 center;
  geom::Vec2 major;
  double ratio = 0.0;
  double start = 0.0;
  double end = 0.0;
  friend bool operator==(const EllipseData&, const EllipseData&) = default;
};

// A line whose finite ends lie more than 1e-9 apart (else "Line" is tallied with "zero length");
// an arc with a finite centre, angles and end points and a radius whose magnitude is finite and
// above 1e-9 (else "Arc" is tallied with "degenerate"). None, and no tally, for other kinds.
std::optional<LineArcSegment> line_arc_segment(SkipTally& tally, const doc::Entity& entity);
// The segment at the index; none past the end.
std::optional<LineArcSegment> segment_by_index(std::span<const LineArcSegment> segments, std::size_t index);
// The segment at the index walked from its other end to `end` (0 its start, 1 its end).
std::optional<OrientedSegment> oriented_segment(std::span<const LineArcSegment> segments, std::size_t index,
                                                std::uint8_t end);
// True the first time a handle is met (it is added to `seen`), false for a repeat.
bool first_occurrence(std::unordered_set<doc::Handle>& seen, doc::Handle handle);
// The data of an ellipse; none for other kinds.
std::optional<EllipseData> ellipse_data(const doc::Entity& entity);

}  // namespace ovik::engine
