#pragma once
// The `new` action (alias "qnew"): a new untitled drawing, imperial or metric, becomes the
// active document. It has no file path, so its first save needs a name.
//
// Result: {"index": the new document's index, "title": "Drawing<n>"}.

#include <nlohmann/json_fwd.hpp>

#include "engine/command/error.hpp"
#include "engine/command/registry.hpp"

namespace ovik::engine {

struct Session;

// `metric` when it is a boolean, else the session's MEASUREINIT. A `template` other than a text
// or null is refused; a named template is refused too, as this build cannot start a drawing from
// one ("." or blank text names none).
CommandResult<nlohmann::json> new_tool(Session& session, const nlohmann::json& args);

ActionDescriptor new_action_descriptor();

}  // namespace ovik::engine
