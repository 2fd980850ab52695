#pragma once
// The sub-commands that drive an engine session (info, convert, run, commands) and the steps
// they share: opening a drawing into the session, writing the active drawing through the router
// with its report lines, the notes before an image export, the frame of an image export, and the
// handle chaining of `run --cmd` steps.
//
// A sub-command gives success or its error, whose message the program prints after "error: ".

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "cli/app.hpp"
#include "cli/args.hpp"
#include "doc/handle.hpp"

namespace ovik::doc {
struct Drawing;
}
namespace ovik::engine {
struct Session;
}

namespace ovik::cli {

using CliResult = base::Result<void>;

CliResult cmd_info(const InfoArgs& args, OutputWriter& w);
CliResult cmd_commands(const CommandsArgs& args, OutputWriter& w);
CliResult cmd_convert(const ConvertArgs& args, OutputWriter& w);
CliResult cmd_run(const RunArgs& args, OutputWriter& w);
// Serves MCP on standard input and output until the input ends.
CliResult cmd_mcp(const McpArgs& args, OutputWriter& w);

// Runs the engine's "open" action with {"path": path}; its JSON result is dropped. A path that
// is not valid UTF-8 fails with "<path>: the file name is not valid Unicode" (translated).
CliResult open_drawing_into_session(engine::Session& session, std::string_view path);

// Writes the active drawing through the router, then reports on standard error: the created
// folder, "wrote <path> (<n> bytes)", and what the writer left out.
CliResult write_active_drawing(engine::Session& session, std::string_view path, const std::optional<WindowRect>& frame,
                               OutputWriter& w);

// What a picture of model space cannot show: proxy objects without graphics, by record name,
// and OLE objects drawn as their frame only. Lines joined by line feeds; none when nothing.
std::optional<std::string> proxy_export_notes(const doc::Drawing& drawing, std::string_view path);

// ---- framing -------------------------------------------------------------------------------

struct ModelView {
  double cx = 0.0, cy = 0.0, height = 0.0, twist = 0.0;
};

// The model-space view of one document before the steps of `run`.
struct ViewSnapshot {
  std::uint64_t document_id = 0;
  std::optional<ModelView> view;
};

std::vector<ViewSnapshot> snapshot_model_views(const engine::Session& session);

// The frame of an image export: the window, none for the extents, or the current view (always
// for Current; for Auto only when the active document's view changed since its snapshot).
// Without snapshots (convert) Auto fits the extents.
base::Result<std::optional<WindowRect>> resolve_export_frame(const engine::Session& session, Framing framing,
                                                             const std::optional<WindowRect>& window,
                                                             const std::vector<ViewSnapshot>* snapshots);

// ---- --cmd chaining ------------------------------------------------------------------------

// The 18 member names whose values are searched for handles.
bool is_handle_key(std::string_view name);

// A copy of the arguments with every string "{last}" replaced by the remembered handle; fails
// ("--cmd <id>: `{last}` needs an earlier --cmd in this run to have returned a handle") when
// there is none to stand for it.
base::Result<nlohmann::json> substitute_last_handle(const nlohmann::json& args, std::optional<doc::Handle> remembered,
                                                    std::string_view id);

// The handles a step's result names that exist in the active drawing, in walk order.
std::vector<doc::Handle> collect_result_handles(const engine::Session& session, const nlohmann::json& result);

// The handle kept after a step: dropped when the active document changed, replaced by the last
// collected handle when there is one.
std::optional<doc::Handle> update_remembered_handle(std::optional<doc::Handle> remembered,
                                                    std::optional<std::uint64_t> before,
                                                    std::optional<std::uint64_t> after,
                                                    const std::vector<doc::Handle>* collected);

}  // namespace ovik::cli
