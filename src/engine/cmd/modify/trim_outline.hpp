#pragma once
// Flattened outlines for the previews and fences of TRIM and EXTEND: the point runs of the pieces
// a trim would leave, the segments of runs with their boxes for quick rejection, and the points
// where an outline crosses one fence segment. Each is a sequence drawn one item at a time, so a
// caller that stops early pays only for what it took.

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "doc/drawing.hpp"
#include "doc/entity.hpp"
#include "engine/select/outline.hpp"
#include "geom/vec.hpp"

namespace ovik::engine {

// The outline runs of each kind data in turn, drawn as if it were the object itself (its handle
// and common properties).
class OutlineRunsOfKinds {
 public:
  OutlineRunsOfKinds(const doc::Drawing& drawing, const doc::Entity& object, std::span<const doc::EntityKind> kinds,
                     double tolerance);
  std::optional<PointRun> next();

 private:
  const doc::Drawing& drawing_;
  const doc::Entity& object_;
  std::span<const doc::EntityKind> kinds_;
  double tolerance_;
  std::size_t kind_ = 0;
  Outline current_;
  std::size_t run_ = 0;
};

// One segment of a run with its box and the first and last points of its run.
struct BoundedSegment {
  geom::Vec2 start;
  geom::Vec2 end;
  geom::Box2 box;  // of the finite ones of the two points; empty when neither is
  geom::Vec2 run_first;
  geom::Vec2 run_last;
};

// Every pair of consecutive points of each run; nothing joins one run to the next.
class OutlineSegments {
 public:
  explicit OutlineSegments(std::span<const PointRun> runs) : runs_(runs) {}
  std::optional<BoundedSegment> next();

 private:
  std::span<const PointRun> runs_;
  std::size_t run_ = 0;
  std::size_t point_ = 0;
};

// The points where the runs cross the fence segment c→d, in run order, leaving out a point within
// `tolerance` of one already listed in `known` (a negative or non-finite tolerance lists every
// point).
class FenceCrossings {
 public:
  FenceCrossings(std::span<const PointRun> runs, geom::Vec2 c, geom::Vec2 d, std::span<const geom::Vec2> known,
                 double tolerance)
      : segments_(runs), c_(c), d_(d), known_(known), tolerance_(tolerance) {}
  std::optional<geom::Vec2> next();

 private:
  OutlineSegments segments_;
  geom::Vec2 c_;
  geom::Vec2 d_;
  std::span<const geom::Vec2> known_;
  double tolerance_;
};

// The crossing of the finite segments p→q and c→d as the parameters along c→d (s) and p→q (t),
// each allowed 1e-9 beyond its ends; none when they are parallel.
struct SegmentCrossing {
  double s = 0.0;
  double t = 0.0;
};
std::optional<SegmentCrossing> cross_finite_segments(geom::Vec2 p, geom::Vec2 q, geom::Vec2 c, geom::Vec2 d) noexcept;

}  // namespace ovik::engine
