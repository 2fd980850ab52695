#pragma once
// The automation handlers of the layer tools: listing, creating, setting and renaming, making
// current and deleting layers by name; saved layer states, the previous layer state and layer
// isolation. Each takes the session and its JSON arguments and answers a JSON result.

#include <nlohmann/json_fwd.hpp>

#include "engine/command/error.hpp"

namespace ovik::engine {

struct Session;

CommandResult<nlohmann::json> layer_list_tool(Session& session, const nlohmann::json& args);
CommandResult<nlohmann::json> layer_new_tool(Session& session, const nlohmann::json& args);
CommandResult<nlohmann::json> layer_set_tool(Session& session, const nlohmann::json& args);
CommandResult<nlohmann::json> layer_current_tool(Session& session, const nlohmann::json& args);
CommandResult<nlohmann::json> layer_delete_tool(Session& session, const nlohmann::json& args);

CommandResult<nlohmann::json> layerstate_save_tool(Session& session, const nlohmann::json& args);
CommandResult<nlohmann::json> layerstate_restore_tool(Session& session, const nlohmann::json& args);
CommandResult<nlohmann::json> layerstate_list_tool(Session& session, const nlohmann::json& args);
CommandResult<nlohmann::json> layerstate_delete_tool(Session& session, const nlohmann::json& args);
CommandResult<nlohmann::json> layerstate_rename_tool(Session& session, const nlohmann::json& args);
CommandResult<nlohmann::json> layerp_tool(Session& session, const nlohmann::json& args);
CommandResult<nlohmann::json> layiso_tool(Session& session, const nlohmann::json& args);
CommandResult<nlohmann::json> layuniso_tool(Session& session, const nlohmann::json& args);

}  // namespace ovik::engine
