#pragma once
// The interactive TRIM and EXTEND command: one machine for both, told apart by a flag fixed when
// it is made. Picks, fences and crossing windows trim or extend what they meet; the edges, the
// mode, the projection and the implied edge extension can be changed on the way; eRase removes
// objects (TRIM only); Undo takes back the last step without leaving the command. A front end
// also gets the rubber bands and the highlights of what a pick, fence or window would change.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "doc/drawing.hpp"
#include "doc/entity.hpp"
#include "doc/handle.hpp"
#include "engine/command/command.hpp"
#include "geom/polyline.hpp"
#include "geom/vec.hpp"

namespace ovik::engine {

namespace trim_states {
struct PickObjects {};
struct SelectEdges {
  std::vector<doc::Handle> handles;
};
struct Fence {
  std::vector<geom::Vec2> points;
};
struct QuickFence {
  geom::Vec2 start;
};
struct Crossing {
  std::optional<geom::Vec2> first;
};
struct ModeOption {};
struct ProjectionOption {};
struct EdgeOption {};
struct EraseObjects {
  std::vector<doc::Handle> handles;
};
}  // namespace trim_states

using TrimExtendState =
    std::variant<trim_states::PickObjects, trim_states::SelectEdges, trim_states::Fence, trim_states::QuickFence,
                 trim_states::Crossing, trim_states::ModeOption, trim_states::ProjectionOption,
                 trim_states::EdgeOption, trim_states::EraseObjects>;

class TrimExtendMachine final : public CommandMachine {
 public:
  explicit TrimExtendMachine(bool extend) : extend_(extend) {}

  std::string machine_name() const override;
  Prompt machine_prompt(const Session& session) const override;
  StepResult machine_on_input(Session& session, CommandInput input) override;
  StepResult machine_start(Session& session) override;
  // The rubber band of the fence or the window being drawn.
  std::vector<TransientItem> machine_preview(const Session& session, geom::Vec2 cursor) const override;
  // The drag highlight of the fence or window being drawn (entity JSON), none when there is none.
  std::optional<nlohmann::json> machine_pick_query(const Session& session, geom::Vec2 point, double radius,
                                                   bool flag) const override;
  // The hover highlight of the object under the cursor (entity JSON), none when there is none.
  std::optional<nlohmann::json> machine_hover_query(const Session& session, geom::Vec2 cursor) const override;

  // What a pick on the object at the cursor would remove (TRIM) or add (EXTEND); the whole
  // object where a Quick-mode pick would erase it. None outside the pick prompt, or when the
  // pick would fail or change nothing.
  std::optional<std::vector<TransientItem>> hover_preview(const Session& session, doc::Handle handle,
                                                          geom::Vec2 cursor) const;
  // What the fence or window being drawn, ending at the cursor, would remove or add; none above
  // 64 crossing points or outside a fence or window.
  std::optional<std::vector<TransientItem>> drag_preview(const Session& session, geom::Vec2 cursor) const;

  const TrimExtendState& state() const noexcept { return state_; }
  std::size_t undo_depth() const noexcept { return undo_.size(); }
  // How often the hover preview has gathered an object's cutting edges (it keeps the last).
  std::uint64_t hover_edge_gatherings() const noexcept { return hover_gatherings_; }

 private:
  StepResult pick_objects_input(Session& session, const CommandInput& input);
  StepResult option_input(Session& session, const CommandInput& input);
  StepResult undo(Session& session);
  void begin_edge_selection(Session& session);
  // Runs the operation under a snapshot of the drawing, kept for Undo when the drawing changed;
  // an error is printed.
  template <class Operation>
  void with_undo(Session& session, Operation&& operation);
  void run_fence(Session& session, std::span<const geom::Vec2> fence);
  void run_window(Session& session, geom::Vec2 first, geom::Vec2 opposite);

  // The hover cache: the cutting edges of one object, with what they were gathered for. The
  // drawing is held weakly and compared by identity of its shared block, which cannot be reused
  // while the cache names it; `generation` is the machine's input count.
  struct HoverKey {
    std::uint64_t generation = 0;
    std::weak_ptr<const doc::Drawing> drawing;
    doc::Handle handle;
    bool quick = false;
    bool implied = false;
  };
  struct HoverCache {
    HoverKey key;
    std::vector<geom::PolylineSegment> edges;
  };
  const std::vector<geom::PolylineSegment>* hover_edges(const Session& session, doc::Handle handle, bool quick,
                                                        bool implied) const;

  TrimExtendState state_;
  std::vector<std::shared_ptr<const doc::Drawing>> undo_;  // unbounded: snapshots share what they did not change
  std::optional<std::vector<doc::Handle>> edges_;
  mutable std::optional<HoverCache> hover_;
  mutable std::uint64_t hover_gatherings_ = 0;
  std::uint64_t generation_ = 0;
  bool extend_;
};

// Quick mode: TRIMEXTENDMODE absent or not 0.
bool trim_extend_quick(const Session& session);
// Edges reach beyond their ends: Standard mode with EDGEMODE not 0.
bool trim_extend_implied_extension(const Session& session);

MachinePtr new_trim_machine();
MachinePtr new_extend_machine();

// The parts of the object's outline (flattened at `tolerance`) that lie farther than three times
// the tolerance from every piece: what a trim to those pieces removes, or, with the object as
// the single piece and its extension as the object, what an extension adds. One open polyline
// per run.
std::vector<TransientItem> highlight_runs(const doc::Drawing& drawing, const doc::Entity& entity,
                                          std::span<const doc::EntityKind> pieces, double tolerance);
// Runs that start where the one before ends are appended to it, the shared point once.
std::vector<std::vector<geom::Vec2>> join_point_runs(std::vector<std::vector<geom::Vec2>> runs);

}  // namespace ovik::engine
