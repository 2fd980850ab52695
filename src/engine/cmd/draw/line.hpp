#pragma once
// LINE and PLINE as automation tools, and the interactive LINE command: a chain of separate
// lines, with Undo and Close, whose ends may be tangent or perpendicular picks that are solved
// once the other end of the line is known.

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "doc/handle.hpp"
#include "engine/command/command.hpp"
#include "engine/command/error.hpp"
#include "geom/vec.hpp"

namespace ovik::engine {

struct Session;

// {"points": [[x,y],...], "closed"?: true} -> {"handles": [...]}: one line per pair of
// consecutive points (repeats dropped), and a closing line when asked with three or more points.
CommandResult<nlohmann::json> line_tool(Session& session, const nlohmann::json& args);
// {"vertices" (or "points"): [...], "closed"?, "width"?} -> {"handle": ...}: one lightweight
// polyline with bulges and widths.
CommandResult<nlohmann::json> pline_tool(Session& session, const nlohmann::json& args);

using DeferredSnap = CommandInput::DeferredSnap;
// One end of a line: a point, or a pick that becomes a point once the other end is known.
using LineEnd = std::variant<geom::Vec2, DeferredSnap>;

// The two ends of the line between a and b, or none when no admissible line exists: the
// candidate nearest the picks wins.
std::optional<std::pair<geom::Vec2, geom::Vec2>> resolve_line_ends(const LineEnd& a, const LineEnd& b);
// Where a line at this angle (radians) touches the picked circle or arc, nearer the pick; none
// for a segment or when no touching point lies on the arc.
std::optional<geom::Vec2> tangent_point_at_angle(const DeferredSnap& end, double angle);

class LineCommand final : public CommandMachine {
 public:
  std::vector<geom::Vec2> points;         // the chain so far; the last is the next line's start
  std::vector<doc::Handle> lines;         // the lines drawn, in order (for Undo)
  std::optional<DeferredSnap> first_end;  // a picked first end not solved yet (only without points)

  std::string machine_name() const override;
  Prompt machine_prompt(const Session& session) const override;
  StepResult machine_on_input(Session& session, CommandInput input) override;
  std::vector<TransientItem> machine_preview(const Session& session, geom::Vec2 cursor) const override;
};

// Solves the deferred first end against the second end; on success draws the line, records it,
// makes the chain exactly its two ends and moves the session's last point to its end.
StepResult complete_deferred_line(LineCommand& command, Session& session, const DeferredSnap& first,
                                  const LineEnd& second);

MachinePtr new_line_command();

}  // namespace ovik::engine
