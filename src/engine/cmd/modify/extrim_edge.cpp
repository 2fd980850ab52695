// The cutting edge of EXTRIM and the side of it a point lies on.

#include <fmt/core.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "doc/kinds/curves.hpp"
#include "engine/cmd/modify/extrim.hpp"
#include "engine/document/view.hpp"
#include "engine/select/extents.hpp"
#include "engine/select/outline.hpp"
#include "engine/select/selectable.hpp"
#include "engine/session/document.hpp"
#include "geom/spline.hpp"

namespace ovik::engine {

using geom::Vec2;

namespace {

CommandError extrim_error(std::string message) { return invalid_params_string("extrim", std::move(message)); }

bool is_edge_kind(const doc::EntityKind& kind) {
  return doc::kind_if<doc::Line>(kind) || doc::kind_if<doc::Circle>(kind) || doc::kind_if<doc::Arc>(kind) ||
         doc::kind_if<doc::Ellipse>(kind) || doc::kind_if<doc::LwPolyline>(kind) || doc::kind_if<doc::Spline>(kind);
}

double width_of(double lo, double hi) {
  if (!(hi >= lo)) return 0.0;
  const double w = hi - lo;
  return std::isinf(w) ? std::numeric_limits<double>::max() : w;
}

std::vector<Vec2> first_merged_run(const doc::Drawing& d, const doc::Entity& e, double tolerance) {
  Outline outline = entity_outline_points(d, e, tolerance);
  std::vector<std::vector<Vec2>> merged = merge_point_runs(std::move(outline), tolerance);
  if (merged.empty()) return {};
  return std::move(merged.front());
}

}  // namespace

bool curve_is_closed(const doc::Entity& entity) {
  if (doc::kind_if<doc::Circle>(entity.kind)) return true;
  if (const auto* e = doc::kind_if<doc::Ellipse>(entity.kind)) {
    double span = e->end - e->start;
    if (!std::isfinite(span)) span = 0.0;
    span = std::fmod(span, (2.0 * std::numbers::pi));
    if (span < 0.0) span += (2.0 * std::numbers::pi);
    return span <= 1e-9 || std::fabs(span - (2.0 * std::numbers::pi)) <= 1e-9;
  }
  if (const auto* p = doc::kind_if<doc::LwPolyline>(entity.kind)) return p->closed;
  if (const auto* s = doc::kind_if<doc::Spline>(entity.kind)) return s->closed;
  return false;
}

std::vector<std::vector<Vec2>> merge_point_runs(std::vector<std::vector<Vec2>> runs, double tolerance) {
  std::vector<std::vector<Vec2>> out;
  const bool merging = std::isfinite(tolerance) && tolerance >= 0.0;
  for (std::vector<Vec2>& run : runs) {
    if (run.size() < 2) continue;
    if (merging && !out.empty() && run.front().distance(out.back().back()) <= tolerance) {
      out.back().insert(out.back().end(), run.begin() + 1, run.end());
    } else {
      out.push_back(std::move(run));
    }
  }
  return out;
}

std::optional<NearestSegment> nearest_run_segment(std::span<const Vec2> run, Vec2 p) {
  std::optional<NearestSegment> best;
  for (std::size_t i = 0; i + 1 < run.size(); ++i) {
    const Vec2 a = run[i];
    const Vec2 b = run[i + 1];
    const Vec2 v = b - a;
    const double len2 = v.dot(v);
    const double t = len2 <= 1e-18 ? 0.0 : std::clamp((p - a).dot(v) / len2, 0.0, 1.0);
    const double dist = p.distance(a + v * (std::isnan(t) ? 0.0 : t));
    if (!best || dist < best->distance) best = NearestSegment{a, b, dist};
  }
  return best;
}

CommandResult<ExtrimEdge> build_extrim_edge(const Session& session, doc::Handle handle) {
  const DocumentSlot* slot = active_slot(session);
  if (!slot) return std::unexpected(no_active_document());
  const doc::Drawing& d = *slot->drawing;
  const std::shared_ptr<const doc::Entity> e = doc::find_entity(d, handle);
  if (!e) return std::unexpected(extrim_error("no object " + doc::handle_hex(handle)));
  if (!is_edge_kind(e->kind))
    return std::unexpected(extrim_error("the cutting edge must be a line, arc, circle, ellipse, polyline or spline"));
  const std::optional<doc::SpaceRef> space = doc::entity_space(d, handle);
  if (!space || !(*space == slot_current_space(*slot)) || !is_selectable(d, *e, {}))
    return std::unexpected(
        extrim_error(fmt::format("object {} is not a visible object of the current space", doc::handle_hex(handle))));
  const geom::Box2 box = displayed_extents(d, *e);
  const double size = width_of(box.min.x, box.max.x) + width_of(box.min.y, box.max.y);
  if (!std::isfinite(size) || !(size > 0.0)) return std::unexpected(extrim_error("the cutting edge has no length"));

  ExtrimEdge edge;
  edge.handle = handle;
  edge.closed = curve_is_closed(*e);
  double tol = std::max(1e-5 * size, 1e-9);
  std::vector<Vec2> run = first_merged_run(d, *e, tol / 20.0);
  for (int round = 0; round < 5 && run.size() > kMaxEdgePoints; ++round) {
    tol *= 4.0;
    run = first_merged_run(d, *e, tol / 20.0);
  }
  if (run.empty() || run.size() > kMaxEdgePoints) return std::unexpected(extrim_error("the cutting edge is too complex"));
  edge.points = std::move(run);
  edge.tolerance = tol;
  std::optional<Vec2> centre;
  if (!edge.closed) {
    if (const auto* arc = doc::kind_if<doc::Arc>(e->kind)) {
      edge.shape = edge_shapes::Arc{arc->center.xy(), arc->radius};
      centre = arc->center.xy();
    } else if (const auto* el = doc::kind_if<doc::Ellipse>(e->kind)) {
      edge.shape = edge_shapes::EllipticalArc{el->center.xy(), el->major.xy(), el->ratio};
      centre = el->center.xy();
    }
  }
  if (centre) {
    const std::size_t m = edge.points.size();
    const std::size_t i = m / 2 + (m < 2 ? 1 : 0);
    if (i < m && i >= 1) {
      const Vec2 a = edge.points[i - 1];
      const Vec2 dir = edge.points[i] - a;
      const Vec2 to = *centre - a;
      edge.centre_left = to.y * dir.x > to.x * dir.y;
    }
  }
  return edge;
}

std::optional<TrimSide> extrim_side_of_point(const ExtrimEdge& edge, Vec2 p) {
  if (!p.is_finite() || edge.points.size() < 2) return std::nullopt;
  const std::optional<NearestSegment> near = nearest_run_segment(edge.points, p);
  if (!near || near->distance <= edge.tolerance) return std::nullopt;
  const auto side = [](bool left) { return left ? TrimSide::Left : TrimSide::Right; };
  if (edge.closed) {
    const std::vector<Vec2>& pts = edge.points;
    bool inside = false;
    for (std::size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
      const Vec2 pi = pts[i];
      const Vec2 pj = pts[j];
      if ((p.y < pj.y) != (p.y < pi.y) && p.x < (p.y - pj.y) * (pi.x - pj.x) / (pi.y - pj.y) + pj.x) inside = !inside;
    }
    double area = 0.0;
    for (std::size_t i = 0; i + 1 < pts.size(); ++i) area += pts[i].cross(pts[i + 1]);
    return side(inside == (area > 0.0));
  }
  if (const auto* arc = std::get_if<edge_shapes::Arc>(&edge.shape)) {
    const bool inside = arc->radius > p.distance(arc->centre);
    return side(inside == edge.centre_left);
  }
  if (const auto* el = std::get_if<edge_shapes::EllipticalArc>(&edge.shape)) {
    const double a = el->major.length();
    const Vec2 u = a > 1e-9 ? el->major / a : Vec2{};
    const double b = std::fabs(el->ratio) * a;
    const Vec2 t = p - el->centre;
    const double x = t.dot(u);
    const double y = u.x * t.y - u.y * t.x;
    const bool inside = (a * b) * (a * b) > (b * x) * (b * x) + (a * y) * (a * y);
    return side(inside == edge.centre_left);
  }
  const Vec2 v = near->b - near->a;
  const double len2 = v.dot(v);
  const Vec2 q = len2 <= 1e-18 ? near->a : near->a + v * std::clamp((p - near->a).dot(v) / len2, 0.0, 1.0);
  const Vec2 w = p - q;
  return side(v.x * w.y - v.y * w.x > 0.0);
}

}  // namespace ovik::engine
