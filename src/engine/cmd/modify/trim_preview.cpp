// The transient graphics of TRIM and EXTEND: the rubber band of a fence or window, and the
// highlights of what a pick, fence or window would remove or add. Nothing here changes the
// drawing.

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

#include "doc/header.hpp"
#include "doc/placement.hpp"
#include "engine/cmd/modify/extend_geometry.hpp"
#include "engine/cmd/modify/trim_extend.hpp"
#include "engine/cmd/modify/trim_geometry.hpp"
#include "engine/cmd/modify/trim_machine.hpp"
#include "engine/cmd/modify/trim_outline.hpp"
#include "engine/document/edit.hpp"
#include "engine/document/view.hpp"
#include "engine/select/cursor.hpp"
#include "engine/select/extents.hpp"
#include "engine/select/pick.hpp"
#include "engine/session/document.hpp"
#include "engine/session/session.hpp"
#include "forms/entity.hpp"

namespace ovik::engine {

using geom::Vec2;
using namespace trim_states;

namespace {

// More crossing points than this and a fence or window shows no highlight.
constexpr std::size_t kMaxDragCrossings = 64;

doc::EntityKind segment_line(Vec2 a, Vec2 b) { return doc::make_kind(doc::Line{{a.x, a.y, 0.0}, {b.x, b.y, 0.0}}); }

doc::EntityKind open_polyline(std::span<const Vec2> points) {
  doc::LwPolyline p;
  p.vertices.reserve(points.size());
  for (Vec2 q : points) p.vertices.push_back(geom::BulgeVertex{q});
  return doc::make_kind(std::move(p));
}

double near_scale(Vec2 p) { return 1e-12 * (p.length() + 1.0); }

// The nearest point to q on the segment a→b.
Vec2 nearest_on_segment(Vec2 a, Vec2 b, Vec2 q) {
  const Vec2 v = b - a;
  const double len2 = v.dot(v);
  if (!(len2 > 1e-18)) return a;
  const double t = std::clamp((q - a).dot(v) / len2, 0.0, 1.0);
  return a + v * t;
}

std::optional<nlohmann::json> items_json(const std::optional<std::vector<TransientItem>>& items) {
  if (!items) return std::nullopt;
  nlohmann::json out = nlohmann::json::array();
  for (const TransientItem& item : *items) out.push_back(forms::entity_to_json(item));
  return out;
}

}  // namespace

std::vector<std::vector<Vec2>> join_point_runs(std::vector<std::vector<Vec2>> runs) {
  std::vector<std::vector<Vec2>> out;
  for (std::vector<Vec2>& run : runs) {
    if (!out.empty() && !out.back().empty() && !run.empty() &&
        run.front().distance(out.back().back()) <= near_scale(run.front())) {
      out.back().insert(out.back().end(), run.begin() + 1, run.end());
    } else {
      out.push_back(std::move(run));
    }
  }
  return out;
}

std::vector<TransientItem> highlight_runs(const doc::Drawing& drawing, const doc::Entity& entity,
                                          std::span<const doc::EntityKind> pieces, double tolerance) {
  const auto [own_outline, t] = crossing_outline(drawing, entity, tolerance);
  const std::vector<PointRun> own = join_point_runs(own_outline);
  std::vector<PointRun> piece_runs;
  {
    OutlineRunsOfKinds runs(drawing, entity, pieces, t);
    while (std::optional<PointRun> r = runs.next()) piece_runs.push_back(std::move(*r));
    piece_runs = join_point_runs(std::move(piece_runs));
  }
  std::vector<BoundedSegment> piece_segments;
  {
    OutlineSegments segments(piece_runs);
    while (std::optional<BoundedSegment> s = segments.next()) piece_segments.push_back(*s);
  }
  const double reach = 3.0 * t;
  const auto near_box = [&](const geom::Box2& box, Vec2 p) {
    return box.is_valid() && p.x >= box.min.x - reach && p.x <= box.max.x + reach && p.y >= box.min.y - reach &&
           p.y <= box.max.y + reach;
  };
  // Whether the point lies on a piece, away from the ends of that piece's run.
  const auto covered = [&](Vec2 m) {
    for (const BoundedSegment& s : piece_segments) {
      if (!near_box(s.box, m)) continue;
      const Vec2 n = nearest_on_segment(s.start, s.end, m);
      if (n.distance(m) > reach) continue;
      if (n.distance(s.run_first) <= near_scale(n) || n.distance(s.run_last) <= near_scale(n)) continue;
      return true;
    }
    return false;
  };

  std::vector<TransientItem> out;
  std::vector<Vec2> current;
  const auto emit = [&] {
    if (current.size() >= 2) out.push_back(open_polyline(current));
    current.clear();
  };
  for (const PointRun& run : own) {
    emit();
    for (std::size_t i = 0; i + 1 < run.size(); ++i) {
      const Vec2 a = run[i];
      const Vec2 b = run[i + 1];
      const Vec2 v = b - a;
      const double len = v.length();
      if (!(len > 0.0)) continue;
      std::vector<double> params{0.0, 1.0};
      for (const PointRun& pr : piece_runs) {
        if (pr.empty()) continue;
        for (Vec2 end : {pr.front(), pr.back()}) {
          const Vec2 n = nearest_on_segment(a, b, end);
          if (n.distance(end) > reach) continue;
          const double u = std::clamp((end - a).dot(v) / (len * len), 0.0, 1.0);
          if (!std::isnan(u)) params.push_back(u);
        }
      }
      std::sort(params.begin(), params.end());
      std::vector<double> kept;
      const double gap = 1e-9 * (a.length() + 1.0);
      for (double u : params)
        if (kept.empty() || (u - kept.back()) * len > gap) kept.push_back(u);
      for (std::size_t k = 0; k + 1 < kept.size(); ++k) {
        const Vec2 p0 = a + v * kept[k];
        const Vec2 p1 = a + v * kept[k + 1];
        if (covered((p0 + p1) / 2.0)) {
          emit();
          continue;
        }
        if (current.empty() || current.back().distance(p0) > near_scale(p0)) current.push_back(p0);
        current.push_back(p1);
      }
    }
  }
  emit();
  return out;
}

// ---- the machine's previews ------------------------------------------------------------------

std::vector<TransientItem> TrimExtendMachine::machine_preview(const Session&, Vec2 cursor) const {
  std::vector<TransientItem> out;
  if (const auto* f = std::get_if<Fence>(&state_)) {
    if (f->points.empty()) return out;
    for (std::size_t i = 0; i + 1 < f->points.size(); ++i) out.push_back(segment_line(f->points[i], f->points[i + 1]));
    out.push_back(segment_line(f->points.back(), cursor));
  } else if (const auto* q = std::get_if<QuickFence>(&state_)) {
    out.push_back(segment_line(q->start, cursor));
  } else if (const auto* c = std::get_if<Crossing>(&state_); c && c->first) {
    const Vec2 a = *c->first;
    doc::LwPolyline rect;
    for (Vec2 p : {a, Vec2{cursor.x, a.y}, cursor, Vec2{a.x, cursor.y}}) rect.vertices.push_back(geom::BulgeVertex{p});
    rect.closed = true;
    out.push_back(doc::make_kind(std::move(rect)));
  }
  return out;
}

const std::vector<geom::PolylineSegment>* TrimExtendMachine::hover_edges(const Session& session, doc::Handle handle,
                                                                          bool quick, bool implied) const {
  const DocumentSlot* slot = active_slot(session);
  if (!slot) return nullptr;
  const std::shared_ptr<const doc::Drawing>& drawing = slot->drawing;
  if (hover_) {
    const HoverKey& k = hover_->key;
    const bool same_drawing = !k.drawing.owner_before(drawing) && !drawing.owner_before(k.drawing) && !k.drawing.expired();
    if (same_drawing && k.generation == generation_ && k.handle == handle && k.quick == quick && k.implied == implied)
      return &hover_->edges;
  }
  hover_.reset();
  const std::shared_ptr<const doc::Entity> e = doc::find_entity(*drawing, handle);
  if (!e) return nullptr;
  // Trimming needs only the edges near the object; an extension may reach any of them.
  std::optional<geom::Box2> reach;
  if (!extend_) {
    const geom::Box2 box = displayed_extents(*drawing, *e);
    if (box.is_valid()) reach = box;
  }
  ++hover_gatherings_;
  CommandResult<std::vector<geom::PolylineSegment>> edges =
      collect_cutting_edges_unstaged(session, CuttingEdges{edges_, implied}, handle, reach);
  if (!edges) return nullptr;
  hover_ = HoverCache{HoverKey{generation_, drawing, handle, quick, implied}, std::move(*edges)};
  return &hover_->edges;
}

std::optional<std::vector<TransientItem>> TrimExtendMachine::hover_preview(const Session& session, doc::Handle handle,
                                                                           Vec2 cursor) const {
  if (!std::holds_alternative<PickObjects>(state_)) return std::nullopt;
  const bool quick = trim_extend_quick(session);
  const bool implied = trim_extend_implied_extension(session);
  const std::vector<geom::PolylineSegment>* edges = hover_edges(session, handle, quick, implied);
  if (!edges) return std::nullopt;
  const doc::Drawing* d = active_drawing(session);
  const std::shared_ptr<const doc::Entity> e = d ? doc::find_entity(*d, handle) : nullptr;
  if (!e) return std::nullopt;
  const double t = std::max(0.5 * pixel_size(session), 1e-9);
  std::vector<TransientItem> out;
  if (extend_) {
    CommandResult<doc::EntityKind> grown = extend_object_by_handle(session, handle, cursor, *edges);
    if (!grown) return std::nullopt;
    doc::Entity extended = *e;
    extended.kind = std::move(*grown);
    const std::array<doc::EntityKind, 1> before{e->kind};
    out = highlight_runs(*d, extended, before, t);
  } else {
    CommandResult<TrimOutcome> outcome =
        trim_object_by_handle(session, handle, cursor, CuttingEdges{edges_, implied}, *edges);
    if (!outcome) return std::nullopt;
    if (const auto* pieces = std::get_if<TrimOutcome::Pieces>(&outcome->value)) {
      out = highlight_runs(*d, *e, pieces->kinds, t);
    } else if (const auto* f = std::get_if<TrimOutcome::Failure>(&outcome->value)) {
      if (!(quick && misses_all_edges(f->reason))) return std::nullopt;
      out.push_back(e->kind);
    }
  }
  if (out.empty()) return std::nullopt;
  return out;
}

std::optional<std::vector<TransientItem>> TrimExtendMachine::drag_preview(const Session& session, Vec2 cursor) const {
  CommandResult<CrossingResult> crossings = std::unexpected(failed(""));
  if (const auto* f = std::get_if<Fence>(&state_); f && !f->points.empty()) {
    std::vector<Vec2> fence = f->points;
    fence.push_back(cursor);
    crossings = fence_crossings(session, fence);
  } else if (const auto* q = std::get_if<QuickFence>(&state_)) {
    const std::array<Vec2, 2> fence{q->start, cursor};
    crossings = fence_crossings(session, fence);
  } else if (const auto* c = std::get_if<Crossing>(&state_); c && c->first) {
    crossings = window_crossings(session, *c->first, cursor);
  } else {
    return std::nullopt;
  }
  if (!crossings) return std::nullopt;
  std::size_t total = 0;
  for (const CrossingHit& hit : crossings->hits) total += hit.points.size();
  if (total > kMaxDragCrossings) return std::nullopt;
  const doc::Drawing* d = active_drawing(session);
  if (!d) return std::nullopt;
  const double shown = std::max(0.5 * pixel_size(session), 1e-9);
  const bool quick = trim_extend_quick(session);
  const CuttingEdges edge_choice{edges_, trim_extend_implied_extension(session)};
  EditLockTest locks(*d);
  std::vector<TransientItem> out;
  for (const CrossingHit& hit : crossings->hits) {
    const std::shared_ptr<const doc::Entity> e = doc::find_entity(*d, hit.handle);
    if (!e || locks.locked(*e)) continue;
    const double t = std::max(crossings->tolerance, hit.tolerance);
    const bool self_cutting = !edges_ || std::find(edges_->begin(), edges_->end(), hit.handle) != edges_->end();
    std::optional<geom::Box2> reach;
    if (!extend_) {
      const geom::Box2 box = displayed_extents(*d, *e);
      if (box.is_valid()) reach = box;
    }
    CommandResult<std::vector<geom::PolylineSegment>> edges =
        collect_cutting_edges_unstaged(session, edge_choice, hit.handle, reach);
    if (!edges) continue;
    std::vector<doc::Entity> copies{*e};
    for (Vec2 p : hit.points) {
      std::optional<std::size_t> chosen;
      double best = 0.0;
      for (std::size_t i = 0; i < copies.size(); ++i) {
        const double dist = pick_distance(*d, copies[i], p.x, p.y, t);
        if (dist <= 3.0 * t && (!chosen || dist < best)) {
          chosen = i;
          best = dist;
        }
      }
      if (!chosen) continue;
      // The copy at the crossing gives way to what the operation leaves of it, in its place.
      const doc::Entity copy = copies[*chosen];
      const auto at = copies.begin() + static_cast<std::ptrdiff_t>(*chosen);
      if (extend_) {
        CommandResult<doc::EntityKind> grown = extend_geometry(copy.kind, p, *edges);
        if (!grown) continue;
        doc::Entity extended = copy;
        extended.kind = std::move(*grown);
        const std::array<doc::EntityKind, 1> before{copy.kind};
        for (TransientItem& item : highlight_runs(*d, extended, before, shown)) out.push_back(std::move(item));
        *at = std::move(extended);
        continue;
      }
      const TrimOutcome outcome = trim_geometry(copy.kind, p, self_cutting, *edges);
      if (const auto* pieces = std::get_if<TrimOutcome::Pieces>(&outcome.value)) {
        for (TransientItem& item : highlight_runs(*d, copy, pieces->kinds, shown)) out.push_back(std::move(item));
        std::vector<doc::Entity> made;
        for (const doc::EntityKind& k : pieces->kinds) {
          doc::Entity piece = copy;
          piece.kind = k;
          made.push_back(std::move(piece));
        }
        copies.erase(at);
        copies.insert(copies.begin() + static_cast<std::ptrdiff_t>(*chosen), made.begin(), made.end());
      } else if (const auto* f = std::get_if<TrimOutcome::Failure>(&outcome.value);
                 f && quick && misses_all_edges(f->reason)) {
        out.push_back(copy.kind);
        copies.erase(at);
      }
    }
  }
  return out;
}

std::optional<nlohmann::json> TrimExtendMachine::machine_pick_query(const Session& session, Vec2 point, double,
                                                                    bool) const {
  return items_json(drag_preview(session, point));
}

std::optional<nlohmann::json> TrimExtendMachine::machine_hover_query(const Session& session, Vec2 cursor) const {
  const std::optional<doc::Handle> handle = pick_at_cursor(session, cursor);
  if (!handle) return std::nullopt;
  return items_json(hover_preview(session, *handle, cursor));
}

}  // namespace ovik::engine
