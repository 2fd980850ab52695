#pragma once
// The two save actions: `saveas` (the active drawing to a given path, optionally at a chosen
// release or as binary DXF) and `qsave` (to the document's own file, or to `path`). Both go
// through one pipeline: the file's bytes from the engine's file-format hooks, the automation
// write policy, then an atomic write that creates missing folders. A save to a drawing format
// (DXF, DWG, DWT, or a path without extension) makes the file the document's own: its path,
// title and saved state follow it. Other formats are exports and leave the document as it was.
//
// Result: {"path", "bytes"} and, for `saveas` to a drawing format, "version", "binary" and
// "portableFonts".

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string_view>
#include <vector>

#include "engine/command/error.hpp"
#include "engine/command/hooks.hpp"
#include "engine/command/registry.hpp"

namespace ovik::engine {

struct Session;

// The six release names in release order: "2000" ... "2018".
std::string_view release_name(ReleaseIndex release);
// A release from its name or its header code, trimmed, an optional leading "R", any case.
std::optional<ReleaseIndex> parse_release_name(std::string_view text);

// `version`, `binary` and `portableFonts` of the arguments, read in that order.
CommandResult<SaveOptions> read_save_options(std::string_view action, const nlohmann::json& args);

// The path names a drawing format: DXF, DWG or DWT, or has no extension.
bool is_drawing_format_path(std::string_view path);

CommandResult<nlohmann::json> saveas_tool(Session& session, const nlohmann::json& args);
CommandResult<nlohmann::json> qsave_tool(Session& session, const nlohmann::json& args);

ActionDescriptor qsave_action_descriptor();
ActionDescriptor saveas_action_descriptor();

}  // namespace ovik::engine
