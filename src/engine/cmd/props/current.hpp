#pragma once
// The values new objects and the display take from the drawing: the current colour (COLOR),
// line weight (LWEIGHT), the global line-type scale (LTSCALE) and the 3D thickness of new
// objects (THICKNESS). The colour itself is written by set_current_color
// (engine/document/props.hpp), which every change of CECOLOR goes through.

#include <nlohmann/json_fwd.hpp>

#include <optional>

#include "colour/color.hpp"
#include "engine/command/command.hpp"

namespace ovik::engine {

struct Session;

// A colour given as a JSON argument: an integer 0..256 (0 ByBlock, 256 ByLayer, else that
// index) or a text parse_color reads. None for anything else: a fraction or an exponent (1.0
// too), a negative or larger number, another JSON type.
std::optional<colour::Color> color_from_arg(const nlohmann::json& value);

// {color} -> null; CECOLOR (and CECOLOR_RGB for a true colour).
CommandResult<nlohmann::json> color_tool(Session& session, const nlohmann::json& args);
// {lineweight: mm | "ByLayer" | "ByBlock" | "Default"} -> null; CELWEIGHT.
CommandResult<nlohmann::json> lweight_tool(Session& session, const nlohmann::json& args);
// {scale} -> {"message": "Regenerating model."}; LTSCALE.
CommandResult<nlohmann::json> ltscale_tool(Session& session, const nlohmann::json& args);
// {thickness} -> {thickness}; THICKNESS, within -1e12..1e12.
CommandResult<nlohmann::json> thickness_tool(Session& session, const nlohmann::json& args);

CommandResult<MachinePtr> new_ltscale_machine(Session& session);
CommandResult<MachinePtr> new_thickness_machine(Session& session);

}  // namespace ovik::engine
