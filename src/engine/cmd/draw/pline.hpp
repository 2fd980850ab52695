#pragma once
// The interactive PLINE command: one lightweight polyline drawn vertex by vertex, with straight
// and arc segments, widths and half-widths, Undo and Close. The polyline is in the drawing from
// its second vertex on and is updated in place after every change, so each vertex costs the
// same whatever the polyline's length.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "doc/handle.hpp"
#include "engine/cmd/draw/pline_arc.hpp"
#include "engine/command/command.hpp"
#include "geom/polyline.hpp"

namespace ovik::engine {

class PlineCommand final : public CommandMachine {
 public:
  enum class WidthStep : std::uint8_t { None, Start, End };

  std::optional<doc::Handle> handle;         // the polyline in the drawing, from two vertices on
  std::optional<PlineArcStep> option_step;   // an arc or length option being answered
  std::vector<geom::BulgeVertex> vertices;   // a vertex's bulge and widths are its segment's
  double elevation = 0.0;
  double start_width = 0.0;                  // what the next segment gets
  double end_width = 0.0;
  bool arc_mode = false;
  bool half_width = false;
  WidthStep width_step = WidthStep::None;

  std::string machine_name() const override;
  Prompt machine_prompt(const Session& session) const override;
  StepResult machine_start(Session& session) override;
  StepResult machine_on_input(Session& session, CommandInput input) override;
  std::vector<TransientItem> machine_preview(const Session& session, geom::Vec2 cursor) const override;

  // Brings the drawing's polyline up to the vertex list: added at two vertices, updated in
  // place from the first vertex that can have changed, removed below two.
  CommandResult<void> sync_pline_entity(Session& session, bool closed);

  // The direction of travel at the last vertex: (1, 0) with one vertex, else that of the last
  // segment (zero when it is degenerate).
  geom::Vec2 end_direction() const;

 private:
  // What the drawing's polyline holds: its vertex count, closed flag and width form.
  std::size_t synced_count_ = 0;
  bool synced_closed_ = false;
  std::optional<double> synced_uniform_;  // the constant width when every segment has it
  // How many leading segment-start vertices were compared with `counted_width_`, and how many
  // of them differ from it.
  std::size_t counted_ = 0;
  std::size_t mismatches_ = 0;
  double counted_width_ = 0.0;

  std::optional<double> uniform_width(bool closed);
};

MachinePtr new_pline_command();

}  // namespace ovik::engine
