#include "engine/cmd/draw/revcloud_geometry.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

#include "base/strings.hpp"
#include "doc/drawing.hpp"
#include "doc/entity.hpp"
#include "doc/kinds/curves.hpp"
#include "doc/placement.hpp"
#include "engine/cmd/draw/segment_path.hpp"
#include "engine/document/edit.hpp"
#include "geom/ellipse.hpp"
#include "geom/spline_measure.hpp"

namespace ovik::engine {

namespace {

constexpr std::string_view kRevcloudApp = "RevcloudProps";

// Twice the signed area of the loop, taken relative to its first point.
double twice_signed_area(std::span<const geom::Vec2> pts) {
  double sum = 0.0;
  for (std::size_t i = 1; i + 1 < pts.size(); ++i) sum += (pts[i] - pts[0]).cross(pts[i + 1] - pts[0]);
  return sum;
}

// The outline without non-finite points, repeats and a closing point equal to the first; none
// when fewer than three points remain.
std::optional<std::vector<geom::Vec2>> clean_outline(std::span<const geom::Vec2> outline) {
  std::vector<geom::Vec2> pts;
  pts.reserve(outline.size());
  for (const geom::Vec2 p : outline) {
    if (!p.is_finite()) continue;
    if (!pts.empty() && p.distance(pts.back()) <= 1e-9) continue;
    pts.push_back(p);
  }
  if (pts.size() < 2) return std::nullopt;
  while (pts.back().distance(pts.front()) <= 1e-9) {
    if (pts.size() <= 2) return std::nullopt;
    pts.pop_back();
  }
  if (pts.size() < 3) return std::nullopt;
  return pts;
}

std::size_t rounded_count(double v, std::size_t lo, std::size_t hi) {
  const double r = std::round(v);
  if (!(r >= static_cast<double>(lo))) return lo;
  if (!(r <= static_cast<double>(hi))) return hi;
  return static_cast<std::size_t>(r);
}

std::vector<geom::Vec2> circle_outline(geom::Vec2 centre, double radius) {
  const double r = std::fabs(radius);
  std::size_t h = 1;
  if (std::isfinite(r) && r > 1e-9) {
    const double t = std::min(std::max(0.001 * r, 1e-6 * r), r);
    const double step = 2.0 * std::acos(1.0 - t / r);
    h = step <= 1e-6 ? geom::kMaxChords : std::clamp<std::size_t>(static_cast<std::size_t>(std::ceil(geom::kTwoPi / step)), 1, geom::kMaxChords);
  }
  std::vector<geom::Vec2> out;
  out.reserve(h + 1);
  for (std::size_t i = 0; i <= h; ++i) {
    const double a = geom::kTwoPi * static_cast<double>(i) / static_cast<double>(h);
    out.push_back(centre + geom::Vec2{std::cos(a), std::sin(a)} * r);
  }
  return out;
}

bool is_revcloud_section(const doc::DxfGroup& g) {
  return g.code == 1001 && base::iequals_ascii(g.value, kRevcloudApp);
}

}  // namespace

std::optional<std::vector<geom::BulgeVertex>> revcloud_arcs(std::span<const geom::Vec2> outline, double arc_length,
                                                            bool per_edge, bool reverse) {
  std::optional<std::vector<geom::Vec2>> cleaned = clean_outline(outline);
  if (!cleaned) return std::nullopt;
  std::vector<geom::Vec2>& pts = *cleaned;
  const double area2 = twice_signed_area(pts);
  if (!(std::fabs(area2) / 2.0 >= 1e-12)) return std::nullopt;
  if (area2 < 0.0) std::reverse(pts.begin(), pts.end());
  if (!(arc_length > 0.0) || !std::isfinite(arc_length)) return std::nullopt;

  const std::size_t n = pts.size();
  double perimeter = 0.0;
  for (std::size_t i = 0; i < n; ++i) perimeter += pts[i].distance(pts[(i + 1) % n]);
  const double k = std::max(arc_length, perimeter / static_cast<double>(kMaxCloudArcs));

  std::vector<geom::Vec2> stations;
  if (per_edge) {
    for (std::size_t i = 0; i < n; ++i) {
      const geom::Vec2 a = pts[i];
      const geom::Vec2 b = pts[(i + 1) % n];
      const std::size_t c = rounded_count(a.distance(b) / k, 1, kMaxCloudArcs);
      for (std::size_t s = 0; s < c; ++s) stations.push_back(a + (b - a) * (static_cast<double>(s) / static_cast<double>(c)));
    }
  } else {
    SegmentPath loop;
    loop.closed = true;
    loop.segments.reserve(n);
    for (std::size_t i = 0; i < n; ++i) loop.segments.push_back(geom::LineSegment{pts[i], pts[(i + 1) % n]});
    const std::vector<double> cum = path_cumulative_lengths(loop);
    const std::size_t m = rounded_count(perimeter / k, 3, kMaxCloudArcs);
    stations.reserve(m);
    for (std::size_t j = 0; j < m; ++j) {
      const double d = static_cast<double>(j) * perimeter / static_cast<double>(m);
      if (const auto p = path_point_at_distance(loop, cum, d)) stations.push_back(p->point);
    }
  }

  const double bulge = reverse ? -0.5 : 0.5;
  std::vector<geom::BulgeVertex> out;
  out.reserve(stations.size());
  for (const geom::Vec2 p : stations) out.push_back({p, bulge, 0.0, 0.0});
  return out;
}

CommandResult<std::vector<geom::Vec2>> revcloud_boundary_of(const Session& session, doc::Handle handle) {
  CommandResult<doc::Entity> entity = entity_by_handle_cloned(session, handle);
  if (!entity) return std::unexpected(std::move(entity.error()));
  const doc::EntityKind& kind = entity->kind;
  if (const auto* c = doc::kind_if<doc::Circle>(kind)) return circle_outline(c->center.xy(), c->radius);
  if (const auto* e = doc::kind_if<doc::Ellipse>(kind)) {
    std::vector<geom::Vec2> out;
    geom::flatten_ellipse(geom::EllipticArc{e->center.xy(), e->major.xy(), e->ratio, e->start, e->end},
                          0.001 * e->major.length(), out);
    return out;
  }
  if (const auto* pl = doc::kind_if<doc::LwPolyline>(kind); pl && pl->closed) {
    std::size_t budget = geom::kDefaultFlattenBudget;
    return geom::flatten_polyline(geom::BulgePolyline{pl->vertices, true}, 0.001, budget);
  }
  if (const auto* s = doc::kind_if<doc::Spline>(kind); s && s->closed) return geom::flatten_spline(*s, 0.001);
  return std::unexpected(failed("Select a closed polyline, circle, ellipse or closed spline."));
}

std::string revcloud_length_text(double arc_length) {
  char buf[400];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, arc_length, std::chars_format::fixed);
  if (ec != std::errc{}) return "0";
  return std::string(buf, end);
}

CommandResult<doc::Handle> add_revision_cloud(Session& session, std::vector<geom::BulgeVertex> vertices,
                                              bool calligraphy, double arc_length,
                                              std::optional<doc::Handle> source) {
  // The cloud takes the object's place: an object that may not be edited stays as it is.
  if (source && entity_is_locked(session, *source)) return std::unexpected(failed("The object is on a locked layer."));
  if (calligraphy) {
    for (geom::BulgeVertex& v : vertices) {
      v.start_width = 0.0;
      v.end_width = 0.15 * arc_length;
    }
  }
  doc::LwPolyline cloud;
  cloud.vertices = std::move(vertices);
  cloud.closed = true;
  CommandResult<doc::Handle> handle = session_add_entity(session, doc::make_kind(std::move(cloud)));
  if (!handle) return std::unexpected(std::move(handle.error()));

  CommandResult<doc::Entity> from = entity_by_handle_cloned(session, source.value_or(*handle));
  if (!from) return std::unexpected(std::move(from.error()));
  doc::EntityCommon common = std::move(from->common);
  std::vector<doc::DxfGroup> kept;
  bool in_section = false;
  for (doc::DxfGroup& g : common.xdata_mut()) {
    if (g.code == 1001) in_section = is_revcloud_section(g);
    if (!in_section) kept.push_back(std::move(g));
  }
  kept.push_back({1001, std::string(kRevcloudApp)});
  kept.push_back({1070, "0"});
  kept.push_back({1040, revcloud_length_text(arc_length)});
  common.xdata_mut() = std::move(kept);

  CommandResult<doc::Entity*> made = entity_for_editing(session, *handle);
  if (!made) return std::unexpected(std::move(made.error()));
  (*made)->common = std::move(common);
  if (source) {
    CommandResult<doc::Drawing*> drawing = active_drawing_mut(session);
    if (!drawing) return std::unexpected(std::move(drawing.error()));
    doc::remove_entity(**drawing, *source);
  }
  return *handle;
}

}  // namespace ovik::engine
