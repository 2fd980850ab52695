#pragma once
// The ARC command in all its variants, and the three circle forms that share its machine: the
// arc (or circle) from values picked or typed one by one, the construction chosen by a code
// that option keywords switch on the way; and the arc that continues tangentially from the end
// of the most recent line, arc or polyline. Their automation twins take JSON arguments.

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "doc/entity.hpp"
#include "engine/cmd/draw/arc_construct.hpp"
#include "engine/command/command.hpp"
#include "engine/command/error.hpp"
#include "geom/vec.hpp"

namespace ovik::engine {

struct Session;

// Where a continued arc starts and the unit direction it leaves in.
struct ArcContinuation {
  geom::Vec2 start;
  geom::Vec2 tangent;
  friend bool operator==(const ArcContinuation&, const ArcContinuation&) = default;
};

// The end and end direction of the most recent line longer than 1e-9, arc or polyline of the
// space the active document works in; none without one.
std::optional<ArcContinuation> last_line_or_arc(const Session& session);

// The construction codes: 0 three points; 1 start, end, centre; 2 start, centre, end; 3 start,
// centre, angle; 4 start, centre, chord; 5 start, end, angle; 6 start, end, direction; 7 start,
// end, radius; 8 centre, start, end; 9 centre, start, angle; 10 centre, start, chord; circles:
// 11 centre and diameter, 12 two points on a diameter, 13 three points.
class ArcCircleCommand final : public CommandMachine {
 public:
  using Value = std::variant<geom::Vec2, double>;

  explicit ArcCircleCommand(std::uint8_t code) : code(code) {}

  std::uint8_t code = 0;
  std::vector<Value> values;                   // given so far, in step order
  std::optional<ArcContinuation> continuation;  // Enter at the first prompt turned ARC into this

  std::string machine_name() const override;
  Prompt machine_prompt(const Session& session) const override;
  StepResult machine_on_input(Session& session, CommandInput input) override;
  std::vector<TransientItem> machine_preview(const Session& session, geom::Vec2 cursor) const override;
};

// The arc tangent to the end of the last line or arc, to a picked end point.
class ArcContinueCommand final : public CommandMachine {
 public:
  std::optional<ArcContinuation> from;

  std::string machine_name() const override;
  Prompt machine_prompt(const Session& session) const override;
  StepResult machine_start(Session& session) override;
  StepResult machine_on_input(Session& session, CommandInput input) override;
  std::vector<TransientItem> machine_preview(const Session& session, geom::Vec2 cursor) const override;
};

// The arc or circle a complete set of values gives for the code; none when they make none
// (or an arc that would not read back as drawn).
std::variant<std::monostate, ArcGeom, geom::Circle2> arc_circle_solve(std::uint8_t code,
                                                                     const std::vector<ArcCircleCommand::Value>& values);

// The Arc the drawing stores for an arc of the constructions (z 0).
doc::EntityKind arc_entity_kind(const ArcGeom& arc);

// The machine of a construction code (0 to 13) with nothing given yet; the three-point ARC.
MachinePtr new_arc_circle_machine(std::uint8_t mode);
MachinePtr new_arc_machine();
MachinePtr new_arc_continue_command();

// The nine lettered variants: the arguments present choose the construction -> {"handle"}.
CommandResult<nlohmann::json> arc_variant_action(Session& session, const nlohmann::json& args);
// {end} from the last line or arc, or {start, direction, end} -> {"handle"}.
CommandResult<nlohmann::json> arc_continue_action(Session& session, const nlohmann::json& args);

}  // namespace ovik::engine
