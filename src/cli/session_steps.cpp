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

std::optional<std::string> proxy_export_notes(const doc::Drawing& drawing, std::string_view path) {
  std::map<std::string, std::uint64_t> not_drawn;
  std::uint64_t total = 0;
  std::uint64_t ole = 0;
  for (const doc::Entity& e : drawing.model_space) {
    const auto* proxy = doc::kind_if<doc::Unknown>(e.kind);
    if (!proxy) continue;
    if (doc::is_ole2frame(proxy->dxf_type) && doc::ole_frame_corners(proxy->tags)) {
      ole = base::saturating_add(ole, 1);
    } else if (proxy->graphics.empty()) {
      std::uint64_t& n = not_drawn[proxy->dxf_type];
      n = base::saturating_add(n, 1);
      total = base::saturating_add(total, 1);
    }
  }
  const std::string name = base::utf8_lossy(path);
  std::vector<std::string> lines;
  if (total > 0) {
    std::string kinds;
    for (const auto& [kind, n] : not_drawn) {
      if (!kinds.empty()) kinds += ", ";
      kinds += fmt::format("{}: {}", kind, n);
    }
    lines.push_back(fmt::format("{}: {} {} not drawn ({})", name, total, total == 1 ? "entity" : "entities", kinds));
  }
  if (ole > 0) {
    lines.push_back(fmt::format("{}: {} OLE {} shown as the frame only (the OLE content is not drawn)", name, ole,
                                ole == 1 ? "object" : "objects"));
  }
  if (lines.empty()) return std::nullopt;
  std::string text = lines.front();
  for (std::size_t i = 1; i < lines.size(); ++i) text += "\n" + lines[i];
  return text;
}

}  // namespace ovik::cli
