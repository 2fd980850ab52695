#include "engine/document/segments.hpp"

#include <cmath>

#include "doc/entity.hpp"
#include "doc/kinds/curves.hpp"

namespace ovik::engine {

namespace {

void tally_skip(SkipTally& tally, std::string_view kind, std::string_view reason) {
  auto it = tally.find(kind);
  if (it == tally.end()) it = tally.emplace(std::string(kind), SkipEntry{}).first;
  ++it->second.count;
  it->second.reasons.emplace(reason);
}

std::optional<LineArcSegment> line_segment(SkipTally& tally, const doc::Entity& entity, const doc::Line& line) {
  const geom::Vec2 a = line.a.xy();
  const geom::Vec2 b = line.b.xy();
  if (line.a.is_finite() && line.b.is_finite() && (b - a).length() > 1e-9) {
    LineArcSegment s;
    s.kind = LineArcSegment::Kind::Line;
    s.handle = entity.handle;
    s.start = a;
    s.end = b;
    return s;
  }
  tally_skip(tally, "Line", "zero length");
  return std::nullopt;
}

std::optional<LineArcSegment> arc_segment(SkipTally& tally, const doc::Entity& entity, const doc::Arc& arc) {
  const geom::Vec2 c = arc.center.xy();
  const double r = std::fabs(arc.radius);
  if (arc.center.is_finite() && std::isfinite(r) && r > 1e-9 && std::isfinite(arc.start) && std::isfinite(arc.end)) {
    LineArcSegment s;
    s.kind = LineArcSegment::Kind::Arc;
    s.handle = entity.handle;
    s.center = c;
    s.radius = r;
    s.start_angle = geom::normalize_angle(arc.start);
    s.end_angle = geom::normalize_angle(arc.end);
    s.start = c + geom::Vec2{std::cos(s.start_angle), std::sin(s.start_angle)} * r;
    s.end = c + geom::Vec2{std::cos(s.end_angle), std::sin(s.end_angle)} * r;
    if (s.start.is_finite() && s.end.is_finite()) return s;
  }
  tally_skip(tally, "Arc", "degenerate");
  return std::nullopt;
}

}  // namespace

std::optional<LineArcSegment> line_arc_segment(SkipTally& tally, const doc::Entity& entity) {
  if (const auto* line = doc::kind_if<doc::Line>(entity.kind)) return line_segment(tally, entity, *line);
  if (const auto* arc = doc::kind_if<doc::Arc>(entity.kind)) return arc_segment(tally, entity, *arc);
  return std::nullopt;
}

std::optional<LineArcSegment> segment_by_index(std::span<const LineArcSegment> segments, std::size_t index) {
  if (index >= segments.size()) return std::nullopt;
  return segments[index];
}

std::optional<OrientedSegment> oriented_segment(std::span<const LineArcSegment> segments, std::size_t index,
                                                std::uint8_t end) {
  const std::optional<LineArcSegment> s = segment_by_index(segments, index);
  if (!s) return std::nullopt;
  OrientedSegment o;
  const bool to_end = end == 1;
  o.from = to_end ? s->start : s->end;
  o.to = to_end ? s->end : s->start;
  if (s->kind == LineArcSegment::Kind::Arc) {
    o.center = s->center;
    o.radius = s->radius;
    o.start_angle = s->start_angle;
    o.end_angle = s->end_angle;
    o.direction = to_end ? 1 : 0;
  }
  return o;
}

bool first_occurrence(std::unordered_set<doc::Handle>& seen, doc::Handle handle) { return seen.insert(handle).second; }

std::optional<EllipseData> ellipse_data(const doc::Entity& entity) {
  const auto* e = doc::kind_if<doc::Ellipse>(entity.kind);
  if (!e) return std::nullopt;
  return EllipseData{entity.handle, e->center.xy(), e->major.xy(), e->ratio, e->start, e->end};
}

}  // namespace ovik::engine
