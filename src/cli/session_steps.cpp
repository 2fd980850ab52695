// The steps the drawing sub-commands share: opening a file into the session, writing the active
// drawing, and the notes printed before an image export.

#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include <map>

#include "base/numeric.hpp"
#include "base/utf8.hpp"
#include "cli/lang.hpp"
#include "cli/router.hpp"
#include "cli/subcommands.hpp"
#include "doc/drawing.hpp"
#include "doc/extents.hpp"
#include "doc/kinds/unknown.hpp"
#include "engine/command/actions.hpp"
#include "engine/document/edit.hpp"

namespace ovik::cli {
namespace {


}  // namespace

CliResult open_drawing_into_session(engine::Session& session, std::string_view path) {
  if (!base::is_valid_utf8(path)) return base::fail(base::utf8_lossy(path) + ": " + std::string(tr("the file name is not valid Unicode")));
  engine::CommandResult<nlohmann::json> opened =
      engine::execute_action(session, "open", nlohmann::json{{"path", std::string(path)}});
  if (!opened) return base::fail(opened.error().to_string());
  return {};
}

CliResult write_active_drawing(engine::Session& session, std::string_view path, const std::optional<WindowRect>& frame,
                               OutputWriter& w) {
  const doc::Drawing* drawing = engine::active_drawing(session);
  if (!drawing) return base::fail(engine::no_active_document().to_string());
  FormatResult<OutputBytes> out = export_for_writing(*drawing, path, frame);
  if (!out) return base::fail(out.error().message());
  std::vector<std::string> beside;
  base::Result<std::optional<std::filesystem::path>> written = write_output_with_side_files(path, *out, beside);
  for (std::size_t i = 0; i < beside.size(); ++i)
    (void)print_stderr(w, fmt::format("wrote {}", base::utf8_lossy(beside[i])));
  if (!written) return std::unexpected(std::move(written.error()));
  if (*written) {
    (void)print_stderr(w, "created the folder " + base::utf8_lossy((*written)->native()) + ", which did not exist");
  }
  (void)print_stderr(w, fmt::format("wrote {} ({} bytes)", base::utf8_lossy(path), out->size()));
  // What the writer could not keep in this file.
  for (const std::string& note : out->notes) (void)print_stderr(w, note);
  return {};
}

// What the picture cannot draw is named by the picture's own note ("PNG: not drawn yet: ..."),
// one list for every kind; said here is only what that list does not tell: the OLE objects shown
// by their frames alone.
std::optional<std::string> proxy_export_notes(const doc::Drawing& drawing, std::string_view path) {
  std::uint64_t ole = 0;
  for (const doc::Entity& e : drawing.model_space) {
    const auto* proxy = doc::kind_if<doc::Unknown>(e.kind);
    if (proxy && doc::is_ole2frame(proxy->dxf_type) && doc::ole_frame_corners(proxy->tags)) ole = base::saturating_add(ole, 1);
  }
  if (ole == 0) return std::nullopt;
  return fmt::format("{}: {} OLE {} shown as the frame only (the OLE content is not drawn)", base::utf8_lossy(path), ole,
                     ole == 1 ? "object" : "objects");
}

}  // namespace ovik::cli
