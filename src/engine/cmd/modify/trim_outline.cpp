#include "engine/cmd/modify/trim_outline.hpp"

#include <algorithm>
#include <cmath>

namespace ovik::engine {

using geom::Vec2;

OutlineRunsOfKinds::OutlineRunsOfKinds(const doc::Drawing& drawing, const doc::Entity& object,
                                       std::span<const doc::EntityKind> kinds, double tolerance)
    : drawing_(drawing), object_(object), kinds_(kinds), tolerance_(tolerance) {}

std::optional<PointRun> OutlineRunsOfKinds::next() {
  while (run_ >= current_.size()) {
    if (kind_ >= kinds_.size()) return std::nullopt;
    doc::Entity stand_in = object_;
    stand_in.kind = kinds_[kind_++];
    current_ = entity_outline_points(drawing_, stand_in, tolerance_);
    run_ = 0;
  }
  return std::move(current_[run_++]);
}

std::optional<BoundedSegment> OutlineSegments::next() {
  while (run_ < runs_.size()) {
    const PointRun& run = runs_[run_];
    if (point_ + 1 < run.size()) {
      const Vec2 a = run[point_];
      const Vec2 b = run[point_ + 1];
      ++point_;
      geom::Box2 box = geom::Box2::empty();
      box.add(a);
      box.add(b);
      return BoundedSegment{a, b, box, run.front(), run.back()};
    }
    ++run_;
    point_ = 0;
  }
  return std::nullopt;
}

std::optional<SegmentCrossing> cross_finite_segments(Vec2 p, Vec2 q, Vec2 c, Vec2 d) noexcept {
  const Vec2 r = q - p;
  const Vec2 f = d - c;
  const double denom = r.cross(f);
  if (!(std::fabs(denom) >= std::max(r.length() * f.length(), 1e-300) * 1e-14)) return std::nullopt;
  const Vec2 w = c - p;
  const double s = w.cross(r) / denom;
  const double t = w.cross(f) / denom;
  if (!(s >= -1e-9 && s <= 1.0 + 1e-9 && t >= -1e-9 && t <= 1.0 + 1e-9)) return std::nullopt;
  return SegmentCrossing{s, t};
}

std::optional<Vec2> FenceCrossings::next() {
  const bool filter = std::isfinite(tolerance_) && tolerance_ >= 0.0;
  while (std::optional<BoundedSegment> seg = segments_.next()) {
    const std::optional<SegmentCrossing> x = cross_finite_segments(seg->start, seg->end, c_, d_);
    if (!x) continue;
    const Vec2 point = c_ + (d_ - c_) * x->s;
    if (filter && std::any_of(known_.begin(), known_.end(), [&](Vec2 k) { return !(k.distance(point) > tolerance_); }))
      continue;
    return point;
  }
  return std::nullopt;
}

}  // namespace ovik::engine
