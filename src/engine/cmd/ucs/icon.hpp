#pragma once
// The UCS icon setting of a drawing, UCSICON: bit 1 the icon is shown, bit 2 it sits at the UCS
// origin when that is on screen. The UCSICON command and the `ucsicon` action change it; drawing
// the icon is not done here.

#include <nlohmann/json_fwd.hpp>

#include <optional>

#include "engine/command/command.hpp"
#include "engine/command/error.hpp"

namespace ovik::engine {

struct Session;

// UCSICON read as an integer and clamped to 0..3; 3 without a document or a readable value.
int ucs_icon_setting(const Session& session);
// Sets or clears the two bits (an absent flag keeps its bit); writes UCSICON only when the value
// changes. {"on", "origin"} afterwards, or NoActiveDocument when a change needs a document.
CommandResult<nlohmann::json> set_ucs_icon(Session& session, std::optional<bool> on, std::optional<bool> origin);
// {on?: bool, origin?: bool}: InvalidParams "`on` must be true or false, got 1" for another value.
CommandResult<nlohmann::json> ucsicon_action(Session& session, const nlohmann::json& args);
MachinePtr new_ucsicon_command();

}  // namespace ovik::engine
