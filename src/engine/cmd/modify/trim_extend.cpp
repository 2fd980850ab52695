#include "engine/cmd/modify/trim_extend.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <variant>

#include "doc/drawing.hpp"
#include "doc/kinds/curves.hpp"
#include "doc/kinds/dimension.hpp"
#include "doc/placement.hpp"
#include "engine/cmd/modify/extend_geometry.hpp"
#include "engine/cmd/modify/trim_geometry.hpp"
#include "engine/cmd/modify/trim_outline.hpp"
#include "engine/document/edit.hpp"
#include "engine/document/view.hpp"
#include "engine/select/area.hpp"
#include "engine/select/extents.hpp"
#include "engine/select/outline.hpp"
#include "engine/select/pick.hpp"
#include "engine/session/document.hpp"
#include "geom/ellipse.hpp"
#include "geom/intersect.hpp"
#include "geom/spline.hpp"

namespace ovik::engine {

using geom::LineSegment;
using geom::PolylineSegment;
using geom::Vec2;

namespace {

constexpr std::string_view kTrimMiss = "Object does not intersect a cutting edge.";
constexpr std::string_view kTrimOnCut = "The pick is on the cut: nothing to trim.";

CommandError locked_error() { return failed("The object is on a locked layer."); }

// The object for a trim or extend by handle: the lock test first, then the lookup.
CommandResult<doc::Entity> editable_object(const Session& session, doc::Handle handle) {
  if (entity_is_locked(session, handle)) return std::unexpected(locked_error());
  if (!active_slot(session)) return std::unexpected(no_active_document());
  return entity_by_handle_cloned(session, handle);
}

// Where the object's own geometry lies: edges whose boxes miss it cannot cut it.
std::optional<geom::Box2> object_box(const Session& session, const doc::Entity& e) {
  const doc::Drawing* d = active_drawing(session);
  if (!d) return std::nullopt;
  const geom::Box2 box = displayed_extents(*d, e);
  if (!box.is_valid()) return std::nullopt;
  return box;
}

// ---- dimensions that follow the pieces ----------------------------------------------------

std::optional<Vec2> polyline_vertex(const doc::LwPolyline& p, std::size_t i) {
  if (i >= p.vertices.size()) return std::nullopt;
  return p.vertices[i].p;
}

// The point of a kind of association on the object's geometry; none for the kinds that name no
// single point of it (on the circle, an intersection with another object).
std::optional<Vec2> associated_point(const doc::EntityKind& kind, const doc::AssocSnap& snap) {
  const bool start = std::holds_alternative<doc::SnapStart>(snap);
  const bool end = std::holds_alternative<doc::SnapEnd>(snap);
  const bool mid = std::holds_alternative<doc::SnapMid>(snap);
  if (const auto* line = doc::kind_if<doc::Line>(kind)) {
    if (start) return line->a.xy();
    if (end) return line->b.xy();
    if (mid) return (line->a.xy() + line->b.xy()) / 2.0;
    return std::nullopt;
  }
  if (const auto* arc = doc::kind_if<doc::Arc>(kind)) {
    const Vec2 c = arc->center.xy();
    const double r = std::fabs(arc->radius);
    const auto at = [&](double a) { return c + Vec2{std::cos(a), std::sin(a)} * r; };
    if (start) return at(arc->start);
    if (end) return at(arc->end);
    if (mid) return at(arc->start + geom::ccw_sweep(arc->start, arc->end) / 2.0);
    return std::nullopt;
  }
  if (const auto* poly = doc::kind_if<doc::LwPolyline>(kind)) {
    if (poly->vertices.empty()) return std::nullopt;
    if (start) return poly->vertices.front().p;
    if (end) return poly->closed ? poly->vertices.front().p : poly->vertices.back().p;
    if (const auto* v = std::get_if<doc::SnapVertex>(&snap)) return polyline_vertex(*poly, v->index);
    return std::nullopt;
  }
  if (const auto* ellipse = doc::kind_if<doc::Ellipse>(kind)) {
    const geom::EllipticArc e{ellipse->center.xy(), ellipse->major.xy(), ellipse->ratio, ellipse->start, ellipse->end};
    if (start) return geom::ellipse_point(e, e.start_param);
    if (end) return geom::ellipse_point(e, e.end_param);
    return std::nullopt;
  }
  if (const auto* spline = doc::kind_if<doc::Spline>(kind)) {
    if (!geom::spline_is_valid(*spline)) return std::nullopt;
    const geom::SplineDomain dom = geom::spline_domain(*spline);
    if (start) return geom::spline_point_at(*spline, dom.lo);
    if (end) return geom::spline_point_at(*spline, dom.hi);
    return std::nullopt;
  }
  return std::nullopt;
}

// The record moved to the first of the handles whose object has a point of the record's kind
// where the old object had it; otherwise as it was.
doc::DimAssoc reassociate_dimension_record(const doc::DimAssoc& record, const doc::Drawing& d,
                                           const doc::EntityKind& object, doc::Handle object_handle,
                                           std::span<const doc::Handle> handles) {
  if (record.handle != object_handle) return record;
  const std::optional<Vec2> p = associated_point(object, record.snap);
  if (!p || !p->is_finite()) return record;
  const double tol = (std::max(std::fabs(p->x), std::fabs(p->y)) + 1.0) * 1e-6;
  for (doc::Handle h : handles) {
    const std::shared_ptr<const doc::Entity> e = doc::find_entity(d, h);
    if (!e) continue;
    const std::optional<Vec2> q = associated_point(e->kind, record.snap);
    if (q && q->distance(*p) <= tol) {
      doc::DimAssoc moved = record;
      moved.handle = h;
      return moved;
    }
  }
  return record;
}

void reassociate_dimensions_to_pieces(doc::Drawing& d, const doc::EntityKind& object,
                                      std::span<const doc::Handle> handles) {
  if (handles.empty()) return;
  const doc::Handle own = handles.front();
  struct Noted {
    doc::SpaceRef space;
    doc::Handle dimension;
    std::vector<doc::DimAssoc> records;
  };
  std::vector<Noted> noted;
  const auto visit = [&](const doc::EntityStore& store, const doc::SpaceRef& space) {
    for (const doc::Entity& e : store) {
      const auto* dim = doc::kind_if<doc::Dimension>(e.kind);
      if (!dim) continue;
      const bool names = std::any_of(dim->assoc.begin(), dim->assoc.end(),
                                     [&](const doc::DimAssoc& a) { return a.handle == own; });
      if (!names) continue;
      std::vector<doc::DimAssoc> records;
      records.reserve(dim->assoc.size());
      for (const doc::DimAssoc& a : dim->assoc) records.push_back(reassociate_dimension_record(a, d, object, own, handles));
      if (records != dim->assoc) noted.push_back(Noted{space, e.handle, std::move(records)});
    }
  };
  visit(d.model_space, doc::SpaceRef::model());
  for (const doc::Layout& layout : d.layouts) visit(layout.entities, doc::SpaceRef::paper(layout.name));
  for (Noted& n : noted) {
    if (doc::EntityStore* store = doc::space_store_mut(d, n.space))
      (void)store_replace_dimension_records(*store, n.dimension, std::move(n.records));
  }
}

// ---- explanations --------------------------------------------------------------------------

bool names_generic_failure(const CommandError& e, bool extending) {
  const auto* f = e.get_if<CommandError::Failed>();
  if (!f) return false;
  if (extending) return is_no_edge_intersection(e);
  return f->message == kTrimMiss || f->message == kTrimOnCut;
}

// ---- fences and windows --------------------------------------------------------------------

// The points where the outline crosses the fence segment c→d, in outline order.
std::vector<Vec2> outline_fence_crossings(const Outline& runs, Vec2 c, Vec2 d) {
  std::vector<Vec2> out;
  FenceCrossings crossings(runs, c, d, {}, -1.0);
  while (std::optional<Vec2> p = crossings.next()) out.push_back(*p);
  return out;
}

double span_of(double lo, double hi) {
  const double s = hi - lo;
  return (std::isinf(s) && std::isfinite(lo) && std::isfinite(hi)) ? std::numeric_limits<double>::max() : s;
}

// Points an outline may hold before it is flattened again more coarsely.
constexpr std::size_t kMaxCrossingOutlinePoints = 1'000'000;

std::size_t outline_size(const Outline& o) {
  std::size_t n = 0;
  for (const PointRun& r : o) n += r.size();
  return n;
}

}  // namespace

// The object's outline at the area's tolerance, but never finer than a small fraction of the
// object's own size, and coarsened while it holds too many points.
std::pair<Outline, double> crossing_outline(const doc::Drawing& d, const doc::Entity& e, double t) {
  double tol = t;
  const geom::Box2 box = displayed_extents(d, e);
  if (box.is_valid()) {
    const double size = std::max(span_of(box.min.x, box.max.x), span_of(box.min.y, box.max.y));
    if (std::isfinite(size)) tol = std::max(tol, size * kCrossingRelativeTolerance);
  }
  Outline outline = entity_outline_points(d, e, tol);
  for (int round = 0; round < 8 && outline_size(outline) > kMaxCrossingOutlinePoints; ++round) {
    tol *= 16.0;
    outline = entity_outline_points(d, e, tol);
  }
  return {std::move(outline), tol};
}


CommandResult<TrimOutcome> trim_object_by_handle(const Session& session, doc::Handle handle, Vec2 pick,
                                                 const CuttingEdges& edge_choice, std::span<const PolylineSegment> edges) {
  CommandResult<doc::Entity> e = editable_object(session, handle);
  if (!e) return std::unexpected(std::move(e.error()));
  const bool self_cutting =
      !edge_choice.edges || std::find(edge_choice.edges->begin(), edge_choice.edges->end(), handle) != edge_choice.edges->end();
  return trim_geometry(e->kind, pick, self_cutting, edges);
}

CommandResult<doc::EntityKind> extend_object_by_handle(const Session& session, doc::Handle handle, Vec2 pick,
                                                       std::span<const PolylineSegment> edges) {
  CommandResult<doc::Entity> e = editable_object(session, handle);
  if (!e) return std::unexpected(std::move(e.error()));
  return extend_geometry(e->kind, pick, edges);
}

CommandResult<void> extend_object_in_drawing(Session& session, doc::Handle handle, Vec2 pick,
                                             const CuttingEdges& edge_choice, const BatchEdges* batch) {
  std::optional<geom::Box2> reach;
  if (const std::shared_ptr<const doc::Entity> e = active_drawing(session) ? doc::find_entity(*active_drawing(session), handle) : nullptr)
    reach = extend_reach_box(e->kind, pick);
  CommandResult<std::vector<PolylineSegment>> edges =
      batch ? batch->gather(session, edge_choice, handle, reach) : collect_cutting_edges_unstaged(session, edge_choice, handle, reach);
  if (!edges) return std::unexpected(std::move(edges.error()));
  CommandResult<doc::EntityKind> kind = extend_object_by_handle(session, handle, pick, *edges);
  if (!kind) return std::unexpected(std::move(kind.error()));
  DocumentSlot* slot = active_slot(session);
  if (!slot) return std::unexpected(no_active_document());
  doc::Drawing& d = drawing_make_mut(*slot);
  if (auto r = replace_kind_in_space(d, handle, std::move(*kind)); !r) return std::unexpected(failed(doc::store_error_text(r.error())));
  return {};
}

CommandResult<void> extend_at_pick(Session& session, doc::Handle handle, Vec2 pick, const CuttingEdges& edge_choice) {
  return extend_object_in_drawing(session, handle, pick, edge_choice);
}

std::expected<std::vector<doc::Handle>, TrimPickError> trim_object_at_pick(Session& session, doc::Handle handle,
                                                                           Vec2 pick, const CuttingEdges& edge_choice,
                                                                           const BatchEdges* batch) {
  std::optional<geom::Box2> reach;
  if (const doc::Drawing* d = active_drawing(session))
    if (const std::shared_ptr<const doc::Entity> e = doc::find_entity(*d, handle)) reach = object_box(session, *e);
  CommandResult<std::vector<PolylineSegment>> edges =
      batch ? batch->gather(session, edge_choice, handle, reach) : collect_cutting_edges_unstaged(session, edge_choice, handle, reach);
  if (!edges) return std::unexpected(TrimPickError{std::move(edges.error()), std::nullopt});
  CommandResult<TrimOutcome> outcome = trim_object_by_handle(session, handle, pick, edge_choice, *edges);
  if (!outcome) return std::unexpected(TrimPickError{std::move(outcome.error()), std::nullopt});
  if (std::holds_alternative<TrimOutcome::Nothing>(outcome->value)) return std::vector<doc::Handle>{handle};
  if (const auto* f = std::get_if<TrimOutcome::Failure>(&outcome->value))
    return std::unexpected(TrimPickError{failed(f->message()), f->reason});
  auto& pieces = std::get<TrimOutcome::Pieces>(outcome->value);
  CommandResult<std::vector<doc::Handle>> handles =
      replace_object_with_pieces(session, handle, std::move(pieces.kinds), batch);
  if (!handles) return std::unexpected(TrimPickError{std::move(handles.error()), std::nullopt});
  return std::move(*handles);
}

CommandResult<std::vector<doc::Handle>> trim_at_pick(Session& session, doc::Handle handle, Vec2 pick,
                                                     const CuttingEdges& edge_choice) {
  auto r = trim_object_at_pick(session, handle, pick, edge_choice);
  if (!r) return std::unexpected(std::move(r.error().error));
  return std::move(*r);
}

doc::EntityKind carry_over_piece_fields(const doc::EntityKind& object, doc::EntityKind piece) {
  if (const auto* line = doc::kind_if<doc::Line>(object)) {
    auto* p = doc::kind_if<doc::Line>(piece);
    const Vec2 a = line->a.xy();
    const Vec2 d = line->b.xy() - a;
    const double len2 = d.dot(d);
    if (p && len2 > 0.0) {
      const auto z_at = [&](const geom::Vec3& q) {
        const double t = len2 <= 1e-18 ? 0.0 : (q.xy() - a).dot(d) / len2;
        return line->a.z + (line->b.z - line->a.z) * t;
      };
      p->a.z = z_at(p->a);
      p->b.z = z_at(p->b);
    }
    return piece;
  }
  const std::optional<double> centre_z = doc::kind_if<doc::Circle>(object)
                                             ? std::optional(doc::kind_if<doc::Circle>(object)->center.z)
                                         : doc::kind_if<doc::Arc>(object)
                                             ? std::optional(doc::kind_if<doc::Arc>(object)->center.z)
                                             : std::nullopt;
  if (centre_z) {
    if (auto* p = doc::kind_if<doc::Arc>(piece)) p->center.z = *centre_z;
    return piece;
  }
  if (const auto* ellipse = doc::kind_if<doc::Ellipse>(object)) {
    if (auto* p = doc::kind_if<doc::Ellipse>(piece)) {
      p->center.z = ellipse->center.z;
      p->major.z = ellipse->major.z;
    }
    return piece;
  }
  if (const auto* poly = doc::kind_if<doc::LwPolyline>(object)) {
    if (auto* p = doc::kind_if<doc::LwPolyline>(piece)) {
      p->const_width = poly->const_width;
      p->elevation = poly->elevation;
      p->plinegen = poly->plinegen;
    }
  }
  return piece;
}

CommandResult<std::vector<doc::Handle>> replace_object_with_pieces(Session& session, doc::Handle handle,
                                                                   std::vector<doc::EntityKind> pieces,
                                                                   const BatchEdges* batch) {
  DocumentSlot* slot = active_slot(session);
  if (!slot) return std::unexpected(no_active_document());
  doc::Drawing& d = drawing_make_mut(*slot);
  if (pieces.empty()) {
    (void)doc::remove_entity(d, handle);
    return std::vector<doc::Handle>{};
  }
  const std::optional<doc::SpaceRef> space = doc::entity_space(d, handle);
  const std::shared_ptr<const doc::Entity> object = doc::find_entity(d, handle);
  if (!space || !object) return std::unexpected(failed("no such object"));
  const doc::Entity source = *object;
  if (auto r = replace_kind_in_space(d, handle, carry_over_piece_fields(source.kind, std::move(pieces.front()))); !r)
    return std::unexpected(failed(doc::store_error_text(r.error())));
  std::vector<doc::Handle> out{handle};
  for (std::size_t i = 1; i < pieces.size(); ++i) {
    doc::EntityKind piece = carry_over_piece_fields(source.kind, std::move(pieces[i]));
    if (!doc::space_store(d, *space)) continue;
    doc::StoreResult<doc::Handle> added = doc::add_entity(d, *space, source.common, std::move(piece));
    if (added) out.push_back(*added);
  }
  if (!batch || batch->may_be_dimensioned(handle)) {
    reassociate_dimensions_to_pieces(d, source.kind, out);
    if (batch) batch->note_dimensioned(out);
  }
  // Geometric constraints of this drawing name no objects yet, so none can refer to the object.
  return out;
}

CommandResult<std::vector<doc::Handle>> replace_with_pieces(Session& session, doc::Handle handle,
                                                            std::vector<doc::EntityKind> pieces) {
  return replace_object_with_pieces(session, handle, std::move(pieces));
}

CommandError explain_trim_extend_failure(const Session& session, doc::Handle handle, Vec2 pick,
                                         const CuttingEdges& edge_choice, bool extending, CommandError failure) {
  if (!names_generic_failure(failure, extending)) return failure;
  const doc::Drawing* d = active_drawing(session);
  if (!d) return failure;
  const std::shared_ptr<const doc::Entity> e = doc::find_entity(*d, handle);
  const doc::Line* line = e ? doc::kind_if<doc::Line>(e->kind) : nullptr;
  if (!line) return failure;
  const CommandResult<std::vector<PolylineSegment>> edges = collect_cutting_edges_unstaged(session, edge_choice, handle);
  if (!edges) return failure;
  const Vec2 a = line->a.xy();
  const Vec2 b = line->b.xy();
  const Vec2 ab = b - a;
  const double len2 = ab.dot(ab);
  if (!extending) {
    const PolylineSegment seg{LineSegment{a, b}};
    bool interior = false;
    for (const PolylineSegment& edge : *edges) {
      for (Vec2 q : geom::intersect_curve_pair(seg, edge, false)) {
        if (len2 <= 1e-18) continue;
        const double t = (q - a).dot(ab) / len2;
        if (t > 1e-9 && t < 0.999999999) interior = true;
      }
    }
    if (!interior) return failed("No usable cutting-edge intersection in the interior of the object to trim.");
    double t = len2 <= 1e-18 ? 0.0 : (pick - a).dot(ab) / len2;
    if (std::isnan(t)) return failure;
    t = std::clamp(t, 0.0, 1.0);
    const double tol = std::max((std::max({pick.length(), a.length(), b.length()}) + 1.0) * 1.4210854715202004e-14, 1e-9);
    if (!std::isfinite(tol) || pick.distance(a + ab * t) > tol)
      return failed(
          "The `pick` point is off the line and projects onto a cutting intersection; pick away from that "
          "intersection.");
    return failed("The `pick` point is at a cutting intersection; pick a portion of the object away from that intersection.");
  }
  const bool pick_nearer_end = pick.distance(b) < pick.distance(a);
  const Vec2 far = pick_nearer_end ? a : b;
  const Vec2 other = pick_nearer_end ? b : a;
  const Vec2 dv = far - other;
  const Vec2 u = dv.length() > 1e-9 ? dv / dv.length() : Vec2{};
  const PolylineSegment ray{LineSegment{far, far + u * kEdgeReach}};
  for (const PolylineSegment& edge : *edges)
    for (Vec2 q : geom::intersect_curve_pair(ray, edge, false))
      if ((q - far).dot(u) > 1e-9)
        return failed(
            "The `pick` point selects an end with no boundary ahead; choose `pick` toward the boundary to extend to.");
  return failed("No usable boundary intersection was found for either end of the object to extend.");
}

std::expected<std::vector<doc::Handle>, TrimPickError> trim_extend_at_pick(Session& session, doc::Handle handle,
                                                                           Vec2 pick, bool extend,
                                                                           const CuttingEdges& edge_choice, bool quick,
                                                                           const BatchEdges* batch) {
  if (extend) {
    CommandResult<void> r = extend_object_in_drawing(session, handle, pick, edge_choice, batch);
    if (!r) return std::unexpected(TrimPickError{std::move(r.error()), std::nullopt});
    return std::vector<doc::Handle>{handle};
  }
  auto r = trim_object_at_pick(session, handle, pick, edge_choice, batch);
  if (r || !quick || !r.error().reason || !misses_all_edges(*r.error().reason)) return r;
  // Quick mode: an object that reaches no cutting edge goes as a whole.
  DocumentSlot* slot = active_slot(session);
  if (!slot) return std::unexpected(TrimPickError{no_active_document(), std::nullopt});
  (void)doc::remove_entity(drawing_make_mut(*slot), handle);
  return std::vector<doc::Handle>{};
}

CommandResult<CrossingResult> fence_crossings(const Session& session, std::span<const Vec2> fence) {
  const DocumentSlot* slot = active_slot(session);
  if (!slot) return std::unexpected(no_active_document());
  const doc::Drawing& d = *slot->drawing;
  geom::Box2 box = geom::Box2::empty();
  for (Vec2 p : fence) {
    if (!p.is_finite()) continue;
    box = box.is_valid() ? geom::Box2{{std::min(box.min.x, p.x), std::min(box.min.y, p.y)},
                                      {std::max(box.max.x, p.x), std::max(box.max.y, p.y)}}
                         : geom::Box2{p, p};
  }
  const double w = box.is_valid() ? span_of(box.min.x, box.max.x) : 0.0;
  const double h = box.is_valid() ? span_of(box.min.y, box.max.y) : 0.0;
  CrossingResult out;
  out.tolerance = std::max(w + h, 1e-9) / 2000.0;
  const double t = out.tolerance;
  const std::vector<std::string> frozen = viewport_frozen_layers(session);
  for (doc::Handle handle : select_fence(d, slot_current_space(*slot), frozen, fence)) {
    const std::shared_ptr<const doc::Entity> e = doc::find_entity(d, handle);
    if (!e) continue;
    auto [outline, tol] = crossing_outline(d, *e, t);
    CrossingHit hit{handle, {}, tol};
    for (std::size_t i = 0; i + 1 < fence.size(); ++i) {
      std::vector<Vec2> pts = outline_fence_crossings(outline, fence[i], fence[i + 1]);
      if (pts.size() > 1) {
        const Vec2 c = fence[i];
        std::stable_sort(pts.begin(), pts.end(), [&](Vec2 p, Vec2 q) { return p.distance(c) < q.distance(c); });
        std::vector<Vec2> kept;
        for (Vec2 p : pts)
          if (kept.empty() || p.distance(kept.back()) > t) kept.push_back(p);
        pts = std::move(kept);
      }
      hit.points.insert(hit.points.end(), pts.begin(), pts.end());
    }
    out.hits.push_back(std::move(hit));
  }
  return out;
}

CommandResult<CrossingResult> window_crossings(const Session& session, Vec2 first, Vec2 opposite) {
  const DocumentSlot* slot = active_slot(session);
  if (!slot) return std::unexpected(no_active_document());
  const doc::Drawing& d = *slot->drawing;
  const auto pick_coord = [](double a, double b, bool low) {
    if (std::isnan(a)) return b;
    if (std::isnan(b)) return a;
    return low ? std::min(a, b) : std::max(a, b);
  };
  const geom::Box2 rect{{pick_coord(first.x, opposite.x, true), pick_coord(first.y, opposite.y, true)},
                        {pick_coord(first.x, opposite.x, false), pick_coord(first.y, opposite.y, false)}};
  CrossingResult out;
  out.tolerance = std::max(span_of(rect.min.x, rect.max.x) + span_of(rect.min.y, rect.max.y), 1e-9) / 2000.0;
  const double t = out.tolerance;
  const geom::Box2 grown{{rect.min.x - t, rect.min.y - t}, {rect.max.x + t, rect.max.y + t}};
  const std::array<std::pair<Vec2, Vec2>, 4> sides{{{rect.min, {rect.max.x, rect.min.y}},
                                                    {{rect.max.x, rect.min.y}, rect.max},
                                                    {rect.max, {rect.min.x, rect.max.y}},
                                                    {{rect.min.x, rect.max.y}, rect.min}}};
  const Vec2 reference = opposite;
  const std::vector<std::string> frozen = viewport_frozen_layers(session);
  for (doc::Handle handle : select_in_rect(d, slot_current_space(*slot), frozen, rect, true)) {
    const std::shared_ptr<const doc::Entity> e = doc::find_entity(d, handle);
    if (!e) continue;
    auto [outline, tol] = crossing_outline(d, *e, t);
    std::optional<Vec2> best;
    double best_d = 0.0;
    const auto consider = [&](Vec2 p) {
      if (!grown.contains(p)) return;
      const double dist = p.distance(reference);
      if (!best || dist < best_d) {
        best = p;
        best_d = dist;
      }
    };
    for (const PointRun& run : outline) {
      for (std::size_t i = 0; i + 1 < run.size(); ++i) {
        const Vec2 o = run[i];
        const Vec2 op = run[i + 1] - o;
        const double len = op.length();
        const double q = len > 0.0 ? std::min(std::min(t, 1e-6) / len, 0.5) : 0.5;
        const double len2 = op.dot(op);
        double c = len2 <= 1e-18 ? 0.0 : (reference - o).dot(op) / len2;
        c = std::clamp(std::isnan(c) ? 0.0 : c, q, 1.0 - q);
        consider(o + op * q);
        consider(o + op * (1.0 - q));
        consider(o + op * c);
        for (const auto& [s0, s1] : sides) {
          const Vec2 f = s1 - s0;
          const double denom = op.cross(f);
          if (!(std::fabs(denom) >= 1e-14 * std::max(len * f.length(), 1e-300))) continue;
          const Vec2 wv = s0 - o;
          const double ta = wv.cross(f) / denom;
          const double tb = wv.cross(op) / denom;
          if (ta < -1e-9 || ta > 1.0 + 1e-9 || tb < -1e-9 || tb > 1.0 + 1e-9) continue;
          consider(o + op * ta);
        }
      }
    }
    if (best) out.hits.push_back(CrossingHit{handle, {*best}, tol});
  }
  return out;
}

CommandResult<std::size_t> trim_extend_crossings(Session& session, const CrossingResult& crossings, bool extend,
                                                 const CuttingEdges& edge_choice, bool quick) {
  std::size_t count = 0;
  std::optional<CommandError> remembered;
  const double t = crossings.tolerance;
  BatchEdges batch(session);
  for (const CrossingHit& hit : crossings.hits) {
    std::vector<doc::Handle> pieces{hit.handle};
    // A crossing on a coarsened outline lies within its own tolerance of the object.
    const double reach = 3.0 * std::max(t, hit.tolerance);
    for (Vec2 p : hit.points) {
      const doc::Drawing* d = active_drawing(session);
      if (!d) return std::unexpected(no_active_document());
      std::optional<std::size_t> chosen;
      double best = 0.0;
      for (std::size_t i = 0; i < pieces.size(); ++i) {
        const std::shared_ptr<const doc::Entity> e = doc::find_entity(*d, pieces[i]);
        if (!e) continue;
        const double dist = pick_distance(*d, *e, p.x, p.y, std::max(t, hit.tolerance));
        if (dist <= reach && (!chosen || dist < best)) {
          chosen = i;
          best = dist;
        }
      }
      if (!chosen) continue;
      const doc::Handle target = pieces[*chosen];
      auto r = trim_extend_at_pick(session, target, p, extend, edge_choice, quick, &batch);
      if (r) {
        pieces.erase(pieces.begin() + static_cast<std::ptrdiff_t>(*chosen));
        pieces.insert(pieces.end(), r->begin(), r->end());
        if (extend) {
          batch.grown(target);
        } else {
          batch.replaced(hit.handle, pieces);
        }
        ++count;
      } else {
        remembered = std::move(r.error().error);
      }
      if (extend) break;
    }
  }
  if (count > 0) return count;
  if (remembered) return std::unexpected(std::move(*remembered));
  return std::unexpected(failed("No objects found."));
}

CommandResult<std::size_t> trim_extend_window(Session& session, Vec2 first, Vec2 opposite, bool extend,
                                              const CuttingEdges& edge_choice, bool quick) {
  CommandResult<CrossingResult> crossings = window_crossings(session, first, opposite);
  if (!crossings) return std::unexpected(std::move(crossings.error()));
  return trim_extend_crossings(session, *crossings, extend, edge_choice, quick);
}

}  // namespace ovik::engine
