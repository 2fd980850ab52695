// convert IN OUT: read one drawing, write it in the format OUT's extension names. Everything it
// prints goes to standard error.

#include <fmt/core.h>

#include "base/numeric.hpp"
#include "base/utf8.hpp"
#include "cli/subcommands.hpp"
#include "doc/drawing.hpp"
#include "engine/document/edit.hpp"
#include "engine/session/session.hpp"

namespace ovik::cli {

CliResult cmd_convert(const ConvertArgs& args, OutputWriter& w) {
  const Framing framing = framing_from_args(args.framing);
  engine::Session session = engine::new_session();
  if (CliResult opened = open_drawing_into_session(session, args.input); !opened) return opened;
  const doc::Drawing* drawing = engine::active_drawing(session);
  if (!drawing) return base::fail(engine::no_active_document().to_string());

  const std::string in = base::utf8_lossy(args.input);
  for (const std::string& note : drawing->open_notes) (void)print_stderr(w, in + ": " + note);
  if (!drawing->unread_counts.empty()) {
    std::uint64_t total = 0;
    std::string kinds;
    for (const auto& [kind, n] : drawing->unread_counts) {
      total = base::saturating_add(total, n);
      if (!kinds.empty()) kinds += ", ";
      kinds += kind;
    }
    if (total > 0) {
      (void)print_stderr(w, fmt::format("{}: {} {} could not be read and are left out ({})", in, total,
                                        total == 1 ? "record" : "records", kinds));
    }
  }

  if (is_image_format(output_format_from_extension(args.output))) {
    if (const auto notes = proxy_export_notes(*drawing, args.input)) (void)print_stderr(w, *notes);
  }
  base::Result<std::optional<WindowRect>> frame = resolve_export_frame(session, framing, args.framing.window, nullptr);
  if (!frame) return std::unexpected(std::move(frame.error()));
  return write_active_drawing(session, args.output, *frame, w);
}

}  // namespace ovik::cli
