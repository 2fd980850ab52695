#pragma once
// The interactive side of ERASE, MOVE, COPY, ROTATE, SCALE, MIRROR and EXPLODE: one command
// state that gathers the objects (the pick-first set or "Select objects"), then asks for the
// kind's own points and values and hands the work to the shared editing cores.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "doc/handle.hpp"
#include "engine/command/command.hpp"
#include "geom/vec.hpp"

namespace ovik::engine {

enum class ModifyKind : std::uint8_t { Erase = 0, Move = 1, Copy = 2, Rotate = 3, Scale = 4, Mirror = 5, Explode = 6, Join = 7 };

// "ERASE", "MOVE", ...
std::string_view modify_kind_name(ModifyKind kind) noexcept;

// "Requires a positive number." and "Requires an angle or point."
CommandError positive_number_error();
CommandError angle_or_point_error();

class SelectThenCommand : public CommandMachine {
 public:
  explicit SelectThenCommand(ModifyKind kind) : kind(kind) {}

  std::string machine_name() const override;
  Prompt machine_prompt(const Session& session) const override;
  StepResult machine_on_input(Session& session, CommandInput input) override;
  StepResult machine_start(Session& session) override;

  // ROTATE and SCALE Reference: the reference angle (radians) and length once known, and the
  // first of two points picked for either (in ROTATE's Points mode, for the new angle).
  std::optional<double> reference_angle;
  std::optional<geom::Vec2> reference_first;
  std::optional<double> reference_length;
  SelectObjectsState select;
  std::vector<doc::Handle> selection;
  // The base point first (MIRROR: the mirror line's two points).
  std::vector<geom::Vec2> points;
  // COPY: the copies of each placement, newest last, for its Undo.
  std::vector<std::vector<doc::Handle>> copy_groups;
  // COPY Array: 0 none, 1 asking the number of items, 2 number known.
  std::uint8_t array_state = 0;
  bool fit = false;
  std::uint16_t item_count = 0;
  bool reference_mode = false;
  bool points_mode = false;
  bool copy = false;    // ROTATE or SCALE Copy
  bool single = false;  // COPY makes one copy and ends
  bool mirror_question = false;
  ModifyKind kind;

 protected:
  // Selection, then the base point, then the kind's own steps.
  StepResult select_then_step(Session& session, const CommandInput& input);
  Prompt select_then_prompt(const Session& session) const;

 private:
  StepResult after_selection(Session& session);
  StepResult mirror_step(Session& session, const CommandInput& input);
  StepResult rotate_step(Session& session, const CommandInput& input);
  StepResult rotate_reference_step(Session& session, const CommandInput& input);
  StepResult scale_step(Session& session, const CommandInput& input);
  StepResult scale_reference_step(Session& session, const CommandInput& input);
  StepResult scale_by_factor(Session& session, double factor);
  StepResult rotate_by(Session& session, double radians);
  StepResult move_second_point(Session& session, const CommandInput& input);
  StepResult copy_second_point_step(Session& session, const CommandInput& input);
  StepResult copy_by(Session& session, geom::Vec2 displacement);
};

// MOVE and COPY: the select-then state with the Displacement entry and COPY's copy mode.
class MoveCopyCommand : public SelectThenCommand {
 public:
  explicit MoveCopyCommand(ModifyKind kind) : SelectThenCommand(kind) {}

  Prompt machine_prompt(const Session& session) const override;
  StepResult machine_on_input(Session& session, CommandInput input) override;
  StepResult machine_start(Session& session) override;

  bool displacement_entry = false;
  bool copy_mode_entry = false;
};

MachinePtr new_erase_machine();
MachinePtr new_move_machine();
MachinePtr new_copy_machine();
MachinePtr new_rotate_machine();
MachinePtr new_scale_machine();
MachinePtr new_mirror_machine();
MachinePtr new_explode_machine();

}  // namespace ovik::engine
