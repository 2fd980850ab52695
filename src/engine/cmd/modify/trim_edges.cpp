#include "engine/cmd/modify/trim_edges.hpp"

#include <algorithm>
#include <cmath>

#include "doc/drawing.hpp"
#include "doc/entity/curves.hpp"
#include "doc/kinds/curves.hpp"
#include "doc/kinds/dimension.hpp"
#include "doc/placement.hpp"
#include "doc/visibility.hpp"
#include "engine/document/edit.hpp"
#include "engine/document/view.hpp"
#include "engine/select/area.hpp"
#include "engine/session/document.hpp"
#include "engine/spatial/index.hpp"
#include "geom/ellipse.hpp"
#include "geom/spline_measure.hpp"

namespace ovik::engine {

using geom::ArcSegment;
using geom::CircularArc;
using geom::LineSegment;
using geom::PolylineSegment;
using geom::Vec2;

namespace {

PolylineSegment edge_full_circle(Vec2 centre, double radius) {
  return ArcSegment{CircularArc{centre, std::fabs(radius), 0.0, kFullCircleEndAngle}, true};
}

// The unit vector from a to b, or zero when they are within 1e-9.
Vec2 edge_direction(Vec2 a, Vec2 b) {
  const Vec2 d = b - a;
  const double len = d.length();
  return len > 1e-9 ? d / len : Vec2{};
}

void append_edge_run(std::span<const Vec2> points, bool closed, std::vector<PolylineSegment>& out) {
  for (std::size_t i = 0; i + 1 < points.size(); ++i) out.push_back(LineSegment{points[i], points[i + 1]});
  if (closed && points.size() >= 2) out.push_back(LineSegment{points.back(), points.front()});
}

// An open polyline lengthened at both ends: a straight end reaches far along its own direction,
// an arc end becomes its whole circle.
bool append_extended_polyline(const doc::LwPolyline& poly, std::vector<PolylineSegment>& out) {
  geom::BulgePolyline open{poly.vertices, false};
  std::vector<PolylineSegment> segs = geom::polyline_segments(open);
  if (segs.empty()) return false;
  const auto stretch = [](PolylineSegment& s, bool at_start, bool at_end) {
    if (auto* arc = std::get_if<ArcSegment>(&s)) {
      s = edge_full_circle(arc->arc.center, arc->arc.radius);
      return;
    }
    auto& line = std::get<LineSegment>(s);
    const Vec2 u = edge_direction(line.start, line.end);
    if (at_start) line.start = line.start - u * kEdgeReach;
    if (at_end) line.end = line.end + u * kEdgeReach;
  };
  if (segs.size() == 1) {
    stretch(segs.front(), true, true);
  } else {
    stretch(segs.front(), true, false);
    stretch(segs.back(), false, true);
  }
  out.insert(out.end(), segs.begin(), segs.end());
  return true;
}

}  // namespace

void entity_edge_segments(bool extend_edges, std::vector<PolylineSegment>& out, const doc::EntityKind& kind) {
  if (extend_edges) {
    if (const auto* line = doc::kind_if<doc::Line>(kind)) {
      const Vec2 a = line->a.xy();
      const Vec2 b = line->b.xy();
      const Vec2 u = edge_direction(a, b);
      out.push_back(LineSegment{a - u * kEdgeReach, b + u * kEdgeReach});
      return;
    }
    if (const auto* arc = doc::kind_if<doc::Arc>(kind)) {
      out.push_back(edge_full_circle(arc->center.xy(), arc->radius));
      return;
    }
    if (const auto* poly = doc::kind_if<doc::LwPolyline>(kind); poly && !poly->closed) {
      if (append_extended_polyline(*poly, out)) return;
    }
  }
  for (const doc::CurvePrimitive& c : doc::entity_curves(kind)) {
    if (const auto* seg = std::get_if<doc::prim::Segment>(&c)) {
      out.push_back(seg->segment);
    } else if (const auto* circle = std::get_if<doc::prim::Circle>(&c)) {
      out.push_back(edge_full_circle(circle->center, circle->radius));
    } else if (const auto* e = std::get_if<doc::prim::Ellipse>(&c)) {
      std::vector<Vec2> pts;
      const geom::EllipticArc arc{e->center, e->major, e->ratio, e->start, e->end};
      geom::flatten_ellipse(arc, 1e-4 * e->major.length(), pts);
      append_edge_run(pts, false, out);
    } else if (const auto* s = std::get_if<doc::prim::Spline>(&c)) {
      append_edge_run(geom::flatten_spline(s->spline, 1e-4), false, out);
    } else if (const auto* inf = std::get_if<doc::prim::InfiniteLine>(&c)) {
      // A ray cuts only along itself, never behind its base point.
      const Vec2 behind = inf->ray ? inf->base : inf->base - inf->dir * kEdgeReach;
      out.push_back(LineSegment{behind, inf->base + inf->dir * kEdgeReach});
    } else if (const auto* poly = std::get_if<doc::prim::Polygon>(&c)) {
      append_edge_run(poly->points, true, out);
    }
  }
}

CommandResult<std::vector<PolylineSegment>> collect_cutting_edges(const Session& session, const CuttingEdges& edge_choice,
                                                                   doc::Handle excluded, const StagedPieces& staged,
                                                                   const std::optional<geom::Box2>& reach) {
  const DocumentSlot* slot = active_slot(session);
  if (!slot) return std::unexpected(no_active_document());
  const doc::Drawing& d = *slot->drawing;
  const doc::SpaceRef space = slot_current_space(*slot);
  const doc::EntityStore* store = doc::space_store(d, space);
  if (!store) return std::unexpected(no_active_document());
  std::vector<PolylineSegment> out;
  if (edge_choice.edges && edge_choice.edges->empty()) return out;
  const auto listed = [&](doc::Handle h) {
    return !edge_choice.edges || std::find(edge_choice.edges->begin(), edge_choice.edges->end(), h) != edge_choice.edges->end();
  };
  const auto take = [&](const doc::Entity& e) {
    if (!doc::entity_visible(d, e)) return;
    if (const auto it = staged.find(e.handle); it != staged.end()) {
      for (const auto& [h, kind] : it->second)
        if (h != excluded && listed(h)) entity_edge_segments(edge_choice.extend_edges, out, kind);
      return;
    }
    if (e.handle != excluded && listed(e.handle)) entity_edge_segments(edge_choice.extend_edges, out, e.kind);
  };
  // Extended edges reach anywhere, and staged pieces may lie where their object did not.
  if (reach && reach->is_valid() && !edge_choice.extend_edges && staged.empty()) {
    const std::shared_ptr<const SpatialIndex> index = spatial_index_for_space(d, space);
    for (const SelectionCandidate& c : selection_candidates(d, space, index.get(), *reach, true, false)) take(*c.entity);
    return out;
  }
  for (const doc::Entity& e : *store) take(e);
  return out;
}

BatchEdges::BatchEdges(const Session& session) {
  const DocumentSlot* slot = active_slot(session);
  if (!slot) return;
  index_ = spatial_index_for_space(*slot->drawing, slot_current_space(*slot));
  const auto note = [&](const doc::EntityStore& store) {
    for (const doc::Entity& e : store)
      if (const auto* dim = doc::kind_if<doc::Dimension>(e.kind))
        for (const doc::DimAssoc& a : dim->assoc) dimensioned_.insert(a.handle);
  };
  note(slot->drawing->model_space);
  for (const doc::Layout& layout : slot->drawing->layouts) note(layout.entities);
}

BatchEdges::~BatchEdges() = default;

void BatchEdges::replaced(doc::Handle original, std::vector<doc::Handle> now) { stand_for_[original] = std::move(now); }

void BatchEdges::grown(doc::Handle handle) {
  if (grown_set_.emplace(handle, true).second) grown_.push_back(handle);
}

CommandResult<std::vector<PolylineSegment>> BatchEdges::gather(const Session& session, const CuttingEdges& edge_choice,
                                                                doc::Handle excluded,
                                                                const std::optional<geom::Box2>& reach) const {
  const DocumentSlot* slot = active_slot(session);
  if (!slot) return std::unexpected(no_active_document());
  // Without an index (a small space) or a reach, the current space is scanned as it is.
  if (!index_ || !reach || !reach->is_valid() || edge_choice.extend_edges)
    return collect_cutting_edges_unstaged(session, edge_choice, excluded, reach);
  const doc::Drawing& d = *slot->drawing;
  if (!doc::space_store(d, slot_current_space(*slot))) return std::unexpected(no_active_document());
  std::vector<PolylineSegment> out;
  if (edge_choice.edges && edge_choice.edges->empty()) return out;
  const auto take = [&](const doc::Entity& e) {
    if (e.handle == excluded || !doc::entity_visible(d, e)) return;
    if (edge_choice.edges && std::find(edge_choice.edges->begin(), edge_choice.edges->end(), e.handle) == edge_choice.edges->end()) return;
    entity_edge_segments(false, out, e.kind);
  };
  const std::optional<std::vector<std::uint32_t>> positions = spatial_query_rect(*index_, *reach, true);
  if (!positions) return collect_cutting_edges_unstaged(session, edge_choice, excluded, reach);
  // Edge order decides nothing here: equal candidates along one reach are the same point.
  for (std::uint32_t pos : *positions) {
    const std::optional<SpatialEntry> entry = spatial_entry_at(*index_, pos);
    if (!entry || !entry->entity) continue;
    if (grown_set_.contains(entry->entity->handle)) continue;  // taken as it is now, below
    const auto it = stand_for_.find(entry->entity->handle);
    if (it == stand_for_.end()) {
      take(*entry->entity);
      continue;
    }
    for (doc::Handle h : it->second)
      if (const std::shared_ptr<const doc::Entity> now = doc::find_entity(d, h)) take(*now);
  }
  // An extended object may now reach where its old box did not.
  for (doc::Handle h : grown_)
    if (const std::shared_ptr<const doc::Entity> now = doc::find_entity(d, h)) take(*now);
  return out;
}

CommandResult<std::vector<PolylineSegment>> collect_cutting_edges_unstaged(const Session& session,
                                                                           const CuttingEdges& edge_choice,
                                                                           doc::Handle excluded,
                                                                           const std::optional<geom::Box2>& reach) {
  static const StagedPieces none;
  return collect_cutting_edges(session, edge_choice, excluded, none, reach);
}

}  // namespace ovik::engine
