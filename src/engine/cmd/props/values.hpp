#pragma once
// The read-only property tools: "properties" (one flat record per object, or the properties new
// objects get when nothing is given) and "properties.describe" (the grouped rows).

#include <nlohmann/json_fwd.hpp>

#include <span>
#include <vector>

#include "doc/entity_fwd.hpp"
#include "doc/handle.hpp"
#include "engine/command/error.hpp"

namespace ovik::doc {
struct Drawing;
}

namespace ovik::engine {

struct Session;

// One object as a flat record by key: handle, type, the common properties, annotation scales
// (for the kinds that can be annotative), its JSON geometry, its bounds and a few measures of
// its kind (length and angle of a line, sizes of a circle, sweep of an arc, length and signed
// area of a polyline). Numbers that are not finite are null. Never fails.
nlohmann::json entity_property_values(const doc::Drawing& d, const doc::Entity& entity);

// The objects a property tool works on: `handles`, else `handle`, else the visible current
// selection of the active document.
CommandResult<std::vector<doc::Handle>> property_targets(const Session& session, const nlohmann::json& args);

CommandResult<nlohmann::json> properties_tool(Session& session, const nlohmann::json& args);
CommandResult<nlohmann::json> describe_properties_tool(Session& session, const nlohmann::json& args);

}  // namespace ovik::engine
