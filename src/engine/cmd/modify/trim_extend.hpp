#pragma once
// TRIM and EXTEND applied to the drawing: one object at one pick, and every object a fence or a
// crossing window meets. Objects, edges and picks are taken in world x and y.

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <span>
#include <vector>

#include "doc/entity.hpp"
#include "doc/handle.hpp"
#include "engine/cmd/modify/trim_edges.hpp"
#include "engine/cmd/modify/trim_outcome.hpp"
#include "engine/command/error.hpp"
#include "engine/select/outline.hpp"
#include "geom/vec.hpp"

namespace ovik::engine {

struct Session;

// The trim of an object's geometry at a pick against the given edges, after the lock test and
// the lookup (model space, then the layouts). "The object is on a locked layer.", "no such
// object", NoActiveDocument.
CommandResult<TrimOutcome> trim_object_by_handle(const Session& session, doc::Handle handle, geom::Vec2 pick,
                                                 const CuttingEdges& edge_choice,
                                                 std::span<const geom::PolylineSegment> edges);
// The extended geometry of an object, after the same lock test and lookup.
CommandResult<doc::EntityKind> extend_object_by_handle(const Session& session, doc::Handle handle, geom::Vec2 pick,
                                                       std::span<const geom::PolylineSegment> edges);
// Extends the object in the drawing, keeping its handle and properties.
// `batch`: the edges of a run over many objects (a fence or a window), else gathered afresh.
CommandResult<void> extend_object_in_drawing(Session& session, doc::Handle handle, geom::Vec2 pick,
                                             const CuttingEdges& edge_choice, const BatchEdges* batch = nullptr);
CommandResult<void> extend_at_pick(Session& session, doc::Handle handle, geom::Vec2 pick, const CuttingEdges& edge_choice);

// A trim that failed: the error shown, and the reason when the trim geometry gave it.
struct TrimPickError {
  CommandError error;
  std::optional<TrimFailure> reason;
};
// Trims the object at the pick and writes the result: the handles that stand for it (its own,
// kept and reshaped, then the new pieces), or none when nothing of it remains.
std::expected<std::vector<doc::Handle>, TrimPickError> trim_object_at_pick(Session& session, doc::Handle handle,
                                                                           geom::Vec2 pick, const CuttingEdges& edge_choice,
                                                                           const BatchEdges* batch = nullptr);
CommandResult<std::vector<doc::Handle>> trim_at_pick(Session& session, doc::Handle handle, geom::Vec2 pick,
                                                     const CuttingEdges& edge_choice);

// The object replaced by its pieces: the first keeps its handle and properties, the others
// become new objects with a copy of its properties beside it; dimensions associated with it
// follow the piece that holds their point. No pieces: the object is removed. The handles that
// stand for it afterwards.
// `batch`: the run this replacement belongs to, which knows the objects dimensions may name.
CommandResult<std::vector<doc::Handle>> replace_object_with_pieces(Session& session, doc::Handle handle,
                                                                   std::vector<doc::EntityKind> pieces,
                                                                   const BatchEdges* batch = nullptr);
CommandResult<std::vector<doc::Handle>> replace_with_pieces(Session& session, doc::Handle handle,
                                                            std::vector<doc::EntityKind> pieces);
// The piece with what it cannot know taken from the object: a line's z along the object, an
// arc's centre z, an ellipse's centre and axis z, a polyline's width, elevation and plinegen.
doc::EntityKind carry_over_piece_fields(const doc::EntityKind& object, doc::EntityKind piece);

// Replaces the generic failure of a trim or extend of a line by advice on the pick.
CommandError explain_trim_extend_failure(const Session& session, doc::Handle handle, geom::Vec2 pick,
                                         const CuttingEdges& edge_choice, bool extending, CommandError failure);

// One pick: extending gives [handle]; trimming gives the handles of trim_at_pick, and in Quick
// mode erases an object that reaches no cutting edge (an empty list).
std::expected<std::vector<doc::Handle>, TrimPickError> trim_extend_at_pick(Session& session, doc::Handle handle,
                                                                           geom::Vec2 pick, bool extend,
                                                                           const CuttingEdges& edge_choice, bool quick,
                                                                           const BatchEdges* batch = nullptr);

// An object a fence or window meets, with the points at which to pick it, in order.
struct CrossingHit {
  doc::Handle handle;
  std::vector<geom::Vec2> points;
  // The chord tolerance its outline was flattened with (at least the result's tolerance).
  double tolerance = 0.0;
};
struct CrossingResult {
  std::vector<CrossingHit> hits;
  double tolerance = 0.0;
};
// An object's outline is flattened no finer than this fraction of its size, so a small fence over
// a huge curve stays cheap.
inline constexpr double kCrossingRelativeTolerance = 1e-4;
// The object's outline flattened at the tolerance, but never finer than that fraction of its
// size and coarsened while it holds more than a million points; with the tolerance used.
std::pair<Outline, double> crossing_outline(const doc::Drawing& d, const doc::Entity& e, double tolerance);
CommandResult<CrossingResult> fence_crossings(const Session& session, std::span<const geom::Vec2> fence);
CommandResult<CrossingResult> window_crossings(const Session& session, geom::Vec2 first, geom::Vec2 opposite);
// The number of successful single-object operations; "No objects found." when none succeeded
// and none failed.
CommandResult<std::size_t> trim_extend_crossings(Session& session, const CrossingResult& crossings, bool extend,
                                                 const CuttingEdges& edge_choice, bool quick);
CommandResult<std::size_t> trim_extend_window(Session& session, geom::Vec2 first, geom::Vec2 opposite, bool extend,
                                              const CuttingEdges& edge_choice, bool quick);

// The automation handlers: {handle, pick} | {fence} | {crossing}, with edges, mode, edgeMode.
CommandResult<nlohmann::json> trim_action(Session& session, const nlohmann::json& args);
CommandResult<nlohmann::json> extend_action(Session& session, const nlohmann::json& args);

}  // namespace ovik::engine
