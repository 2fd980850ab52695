#pragma once
// "properties.set": named properties of any selection in one call. Every argument that can fail
// is checked before the drawing changes; objects on locked layers (or, during an in-place
// reference edit, outside its working set) are left out and counted; keys no object took are
// reported as `ignored`.

#include <nlohmann/json_fwd.hpp>

#include "colour/color.hpp"
#include "engine/command/command.hpp"

namespace ovik::engine {

struct Session;

CommandResult<nlohmann::json> set_properties(Session& session, const nlohmann::json& args);

// The `color` argument value for a colour the user typed: an index as a number, a true colour
// as "r,g,b", ByLayer and ByBlock by name.
nlohmann::json color_json_value(const colour::Color& color);

// One input of a select-objects step that leaves out picked objects that may not be edited,
// printing "1 was on a locked layer." (or "N were on a locked layer.") once the step took the
// rest. Removals pass unchanged.
CommandResult<SelectOutcome> select_skipping_locked(Session& session, SelectObjectsState& state,
                                                    const CommandInput& input);

}  // namespace ovik::engine
