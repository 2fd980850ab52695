// The EXTRIM pass: each stretch found is trimmed away at its middle with the shared trim of one
// object at one pick, leftovers shorter than the tolerance are erased, and the result is
// reported.

#include <fmt/core.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

#include "doc/entity/curves.hpp"
#include "engine/cmd/modify/extrim.hpp"
#include "engine/cmd/modify/trim_extend.hpp"
#include "engine/document/edit.hpp"
#include "engine/document/view.hpp"
#include "engine/select/outline.hpp"
#include "engine/select/pick.hpp"
#include "engine/session/document.hpp"

namespace ovik::engine {

using geom::Vec2;

namespace {

// The distance from the point to the object, none when no object has the handle.
std::optional<double> distance_to_object(const Session& session, Vec2 p, double tolerance, doc::Handle handle) {
  const doc::Drawing* d = active_drawing(session);
  const std::shared_ptr<const doc::Entity> e = d ? doc::find_entity(*d, handle) : nullptr;
  if (!e) return std::nullopt;
  if (const auto segments = object_line_arc_segments(*e); segments && !segments->empty()) {
    const Vec2 start = geom::segment_nearest_point(segments->front(), p);
    return nearest_point_on_segments(*segments, start, p).distance(p);
  }
  return pick_distance(*d, *e, p.x, p.y, tolerance);
}

double outline_length(const Outline& outline) {
  double sum = 0.0;
  for (const PointRun& run : outline)
    for (std::size_t i = 1; i < run.size(); ++i) sum += run[i].distance(run[i - 1]);
  return sum;
}

void note_once(std::vector<doc::Handle>& list, doc::Handle h) {
  if (std::find(list.begin(), list.end(), h) == list.end()) list.push_back(h);
}

std::string extrim_message(std::size_t trimmed, std::size_t locked, std::size_t other, std::size_t uncut) {
  std::string out = fmt::format("{} object(s) trimmed.", trimmed);
  if (locked > 0) out += fmt::format(" {} on locked layers left as they are.", locked);
  if (other > 0) out += fmt::format(" {} that can't be trimmed (blocks, hatches, text…) left as they are.", other);
  if (uncut > 0) out += fmt::format(" {} could not be cut everywhere the edge crosses them.", uncut);
  return out;
}

}  // namespace

std::optional<std::vector<geom::PolylineSegment>> object_line_arc_segments(const doc::Entity& entity) {
  std::vector<geom::PolylineSegment> out;
  for (const doc::CurvePrimitive& c : doc::entity_curves(entity)) {
    if (const auto* s = std::get_if<doc::prim::Segment>(&c)) {
      out.push_back(s->segment);
    } else if (const auto* circle = std::get_if<doc::prim::Circle>(&c)) {
      out.push_back(geom::ArcSegment{geom::CircularArc{circle->center, circle->radius, 0.0, 2.0 * std::numbers::pi}, true});
    } else {
      return std::nullopt;
    }
  }
  if (out.empty()) return std::nullopt;
  return out;
}

Vec2 nearest_point_on_segments(std::span<const geom::PolylineSegment> segments, Vec2 start, Vec2 target) {
  Vec2 best = start;
  double best_d = start.distance(target);
  for (const geom::PolylineSegment& s : segments) {
    const Vec2 q = geom::segment_nearest_point(s, target);
    const double d = q.distance(target);
    if (d < best_d) {
      best = q;
      best_d = d;
    }
  }
  return best;
}

CommandResult<nlohmann::json> run_extended_trim(Session& session, const ExtrimEdge& edge, TrimSide side) {
  const DocumentSlot* slot = active_slot(session);
  if (!slot) return std::unexpected(no_active_document());
  CommandResult<TrimSearch> search = find_trim_pieces(*slot->drawing, slot_current_space(*slot), edge, side);
  if (!search) return std::unexpected(std::move(search.error()));
  const CuttingEdges only_edge{std::vector<doc::Handle>{edge.handle}, false};
  const double t = edge.tolerance / 20.0;
  const double reach = 3.0 * t;
  std::vector<doc::Handle> uncut = std::move(search->uncut);
  std::vector<std::string> made;
  std::size_t trimmed = 0;
  // The index of the space as it was: the objects cut since are followed by hand.
  BatchEdges batch(session);
  for (const TrimCandidate& candidate : search->candidates) {
    std::vector<doc::Handle> pieces{candidate.handle};
    std::optional<std::vector<geom::PolylineSegment>> segments;
    if (const doc::Drawing* d = active_drawing(session))
      if (const auto e = doc::find_entity(*d, candidate.handle)) segments = object_line_arc_segments(*e);
    bool cut = false;
    for (const TrimPiece& piece : candidate.pieces) {
      Vec2 pick = piece.point;
      if (segments && !segments->empty())
        pick = nearest_point_on_segments(*segments, geom::segment_nearest_point(segments->front(), piece.point), piece.point);
      std::optional<std::size_t> chosen;
      double best = 0.0;
      for (std::size_t i = 0; i < pieces.size(); ++i) {
        const std::optional<double> dist = distance_to_object(session, pick, t, pieces[i]);
        if (dist && *dist <= reach && (!chosen || *dist < best)) {
          chosen = i;
          best = *dist;
        }
      }
      if (!chosen) {
        note_once(uncut, candidate.handle);
        continue;
      }
      auto result = trim_object_at_pick(session, pieces[*chosen], pick, only_edge, &batch);
      if (!result) {
        note_once(uncut, candidate.handle);
        continue;
      }
      cut = true;
      pieces.erase(pieces.begin() + static_cast<std::ptrdiff_t>(*chosen));
      for (doc::Handle h : *result) {
        DocumentSlot* now = active_slot(session);
        const std::shared_ptr<const doc::Entity> e = now ? doc::find_entity(*now->drawing, h) : nullptr;
        if (e && outline_length(entity_outline_points(*now->drawing, *e, t)) <= t) {
          // A sliver between two crossings within the tolerance of each other.
          (void)doc::remove_entity(drawing_make_mut(*now), h);
          continue;
        }
        pieces.push_back(h);
      }
      batch.replaced(candidate.handle, pieces);
    }
    if (!cut) continue;
    ++trimmed;
    for (doc::Handle h : pieces)
      if (h != candidate.handle) made.push_back(doc::handle_hex(h));
  }
  nlohmann::json out = nlohmann::json::object();
  out["handles"] = made;
  out["message"] = extrim_message(trimmed, search->locked, search->other, uncut.size());
  out["skipped"] = {{"locked", search->locked}, {"other", search->other}, {"uncut", uncut.size()}};
  out["trimmed"] = trimmed;
  return out;
}

}  // namespace ovik::engine
