#pragma once
// DIVIDE and MEASURE: marks along an object at equal divisions of its length or at every
// multiple of a length, as points or block references, at the command line and as the
// `divide` and `measure` tools. The command builds the tool's arguments from what was typed and
// runs the tool's handler, so both forms share one path.

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "doc/handle.hpp"
#include "engine/cmd/draw/segment_path.hpp"
#include "engine/command/command.hpp"
#include "engine/command/error.hpp"
#include "geom/vec.hpp"

namespace ovik::engine {

struct Session;

// At most this many marks; MEASURE refuses a length that would need more.
inline constexpr std::size_t kMaxMeasureMarks = 20000;

// The marks of a division into n: interior ones on an open path (n - 1), n from the start on a
// closed one.
std::vector<PathPoint> divide_stations(const SegmentPath& path, std::int64_t n);
// The marks at k × length for k = 1, 2, ... short of the end (1e-9), at most 20000.
std::vector<PathPoint> measure_stations(const SegmentPath& path, double length);

class DivideMeasureCommand final : public CommandMachine {
 public:
  explicit DivideMeasureCommand(bool measure) : measure(measure) {}

  // 0 select object, 1 count (DIVIDE) or length (MEASURE), 2 block name, 3 align question.
  std::uint8_t step = 0;
  std::optional<std::pair<doc::Handle, geom::Vec2>> picked;  // the object and where it was picked
  std::optional<std::string> block;
  bool align = true;
  bool measure = false;

  std::string machine_name() const override;
  Prompt machine_prompt(const Session& session) const override;
  StepResult machine_on_input(Session& session, CommandInput input) override;

  // The tool's arguments for what has been entered: handle, align, from and block.
  nlohmann::json tool_args() const;

 private:
  StepResult pick(Session& session, doc::Handle handle, geom::Vec2 point);
  StepResult run_tool(Session& session, nlohmann::json args);
};

MachinePtr new_divide_command();
MachinePtr new_measure_command();

// {handle, segments, block?, align?} -> {"handles": [...]}.
CommandResult<nlohmann::json> divide_action(Session& session, const nlohmann::json& args);
// {handle, length, block?, align?, from?} -> {"handles": [...]}.
CommandResult<nlohmann::json> measure_action(Session& session, const nlohmann::json& args);

}  // namespace ovik::engine
