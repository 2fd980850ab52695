#pragma once
// EXTRIM: every object that crosses one chosen cutting edge is trimmed, in one pass, on one side
// of that edge. The edge is flattened into one point run whose fineness follows its size; a
// fence drawn beside the edge on the chosen side finds the objects and tells which stretches
// between crossings lie on that side; each stretch is then trimmed away at its middle.

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "doc/drawing.hpp"
#include "doc/entity.hpp"
#include "doc/handle.hpp"
#include "doc/placement.hpp"
#include "engine/command/command.hpp"
#include "engine/command/error.hpp"
#include "geom/polyline.hpp"
#include "geom/vec.hpp"

namespace ovik::engine {

struct Session;

// ---- the cutting edge and its sides ----------------------------------------------------------

namespace edge_shapes {
// An open circular arc: its sides are the inside and the outside of its circle.
struct Arc {
  geom::Vec2 centre;
  double radius = 0.0;
};
// An elliptical arc that is not a whole ellipse: the inside and the outside of its ellipse.
struct EllipticalArc {
  geom::Vec2 centre;
  geom::Vec2 major;
  double ratio = 1.0;
};
// Every other edge: its sides come from the point run alone.
struct Path {};
}  // namespace edge_shapes
using EdgeShape = std::variant<edge_shapes::Arc, edge_shapes::EllipticalArc, edge_shapes::Path>;

// The points of the edge's run never number more than this.
inline constexpr std::size_t kMaxEdgePoints = 10000;

struct ExtrimEdge {
  EdgeShape shape = edge_shapes::Path{};
  // Arcs: the centre lies left of the run's direction at its middle.
  bool centre_left = true;
  std::vector<geom::Vec2> points;
  doc::Handle handle;
  // The size tolerance; the run is flattened at a twentieth of it.
  double tolerance = 0.0;
  bool closed = false;
};

enum class TrimSide : std::uint8_t { Left, Right };

// The edge made of the object: InvalidParams (command "extrim") "no object …", "the cutting edge
// must be a line, arc, circle, ellipse, polyline or spline", "object … is not a visible object
// of the current space", "the cutting edge has no length", "the cutting edge is too complex";
// NoActiveDocument.
CommandResult<ExtrimEdge> build_extrim_edge(const Session& session, doc::Handle handle);
// The side of the edge the point lies on; none on the edge (within its tolerance) or for a point
// that cannot be placed.
std::optional<TrimSide> extrim_side_of_point(const ExtrimEdge& edge, geom::Vec2 p);
// Circles, whole ellipses, and closed polylines and splines.
bool curve_is_closed(const doc::Entity& entity);
// Runs of fewer than two points dropped; a run starting within `tolerance` of the end of the one
// kept before it is appended to that one.
std::vector<std::vector<geom::Vec2>> merge_point_runs(std::vector<std::vector<geom::Vec2>> runs, double tolerance);
// The segment of the run nearest the point (the earlier on ties), with its distance.
struct NearestSegment {
  geom::Vec2 a;
  geom::Vec2 b;
  double distance = 0.0;
};
std::optional<NearestSegment> nearest_run_segment(std::span<const geom::Vec2> run, geom::Vec2 p);

// ---- the stretches to remove -------------------------------------------------------------------

inline constexpr std::size_t kMaxExtrimObjects = 10000;
inline constexpr std::size_t kMaxExtrimStretches = 10000;

// A uniform grid over the segments of one point run.
struct SegmentGrid {
  std::vector<std::pair<geom::Vec2, geom::Vec2>> segments;
  std::vector<geom::Box2> boxes;
  geom::Box2 box;
  std::size_t n = 1;
  std::vector<std::vector<std::uint32_t>> cells;
};
SegmentGrid build_segment_grid(std::span<const geom::Vec2> run);
// The cells (row × n + column) the box touches, row by row.
std::vector<std::size_t> grid_cells_of_box(const SegmentGrid& grid, const geom::Box2& box);
// The distances along the run (cumulative lengths `lengths`) where it crosses the grid's
// segments, sorted, without repeats closer than a billionth of the run's length.
std::vector<double> run_crossing_positions(std::span<const geom::Vec2> run, std::span<const double> lengths,
                                           const SegmentGrid& grid);
// The part of the run between two distances along it.
std::vector<geom::Vec2> sub_run_between(std::span<const geom::Vec2> run, std::span<const double> lengths, double a,
                                        double b);

// One stretch to remove: one part, or two when it runs over a closed object's start.
struct TrimPiece {
  std::vector<std::vector<geom::Vec2>> parts;
  geom::Vec2 point;
};
struct TrimCandidate {
  doc::Handle handle;
  std::vector<TrimPiece> pieces;
};
struct TrimSearch {
  std::vector<TrimCandidate> candidates;
  std::vector<doc::Handle> uncut;
  std::size_t locked = 0;
  std::size_t other = 0;
};
// Every object of the space the edge's offset fence crosses, with its stretches on the side.
// InvalidParams when more than 10,000 objects or stretches would be trimmed.
CommandResult<TrimSearch> find_trim_pieces(const doc::Drawing& drawing, const doc::SpaceRef& space,
                                           const ExtrimEdge& edge, TrimSide side);

// ---- the pass ---------------------------------------------------------------------------------

// Trims every stretch: {trimmed, handles (new pieces), skipped: {locked, other, uncut}, message}.
CommandResult<nlohmann::json> run_extended_trim(Session& session, const ExtrimEdge& edge, TrimSide side);
// The object's geometry as line and arc segments (a circle as one whole arc); none when it has
// any other curve.
std::optional<std::vector<geom::PolylineSegment>> object_line_arc_segments(const doc::Entity& entity);
geom::Vec2 nearest_point_on_segments(std::span<const geom::PolylineSegment> segments, geom::Vec2 start,
                                     geom::Vec2 target);

// ---- the command and the tool -------------------------------------------------------------------

CommandResult<nlohmann::json> extrim_action(Session& session, const nlohmann::json& args);

class ExtrimMachine final : public CommandMachine {
 public:
  std::string machine_name() const override { return "EXTRIM"; }
  Prompt machine_prompt(const Session& session) const override;
  StepResult machine_on_input(Session& session, CommandInput input) override;
  StepResult machine_start(Session& session) override;
  // The stretches the side under the cursor would remove, drawn three pixels wide.
  std::vector<TransientItem> machine_preview_secondary(const Session& session, geom::Vec2 cursor) const override;

  const std::optional<ExtrimEdge>& edge() const noexcept { return edge_; }
  // How often the preview has searched for stretches (once per side per edge).
  std::size_t preview_searches() const noexcept { return searches_; }

 private:
  void set_edge(Session& session, doc::Handle handle);

  std::optional<ExtrimEdge> edge_;
  mutable std::optional<std::vector<TransientItem>> left_cache_;
  mutable std::optional<std::vector<TransientItem>> right_cache_;
  mutable std::size_t searches_ = 0;
};

MachinePtr new_extrim_machine();

}  // namespace ovik::engine
