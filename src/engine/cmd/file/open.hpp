#pragma once
// The `open` action: a drawing file, given as a path on disk or as Base64 data with a display
// name, becomes a new open document of the session and the active one. A PDF (recognised by
// its content) goes through the PDF import hook, page 1 only; everything else through the open
// hook, which picks DXF, DWG or SVG by content and name. The reader's notes are printed to the
// session output and returned as "warnings".
//
// Result: {"index": the new document's index, "entities": model-space plus layout objects (only
// when opened from a path), "warnings": the notes, "saved_view": the header holds a usable view}.

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "engine/command/error.hpp"
#include "engine/command/registry.hpp"

namespace ovik::engine {

struct Session;

// The descriptor of "open" (title "Open...", menu File > Open..., shortcut Cmd+O).
ActionDescriptor open_action_descriptor();

// The file family's registrar: new, open, qsave and saveas so far.
std::vector<ActionDescriptor> register_file_commands();

CommandResult<nlohmann::json> open_tool(Session& session, const nlohmann::json& args);

// Reads the drawing in `bytes` into a new, active document titled with the last component of
// `name`; `file_path` is recorded for DXF, DWG and DWT files that are not PDFs. The notes are
// printed. The new document's index. The bytes are let go once read.
CommandResult<std::size_t> open_drawing_bytes(Session& session, std::string bytes, std::string_view name,
                                              const std::optional<std::filesystem::path>& file_path);

nlohmann::json open_result(const Session& session, std::size_t index, bool from_path);

// The whole file, at most 512 MiB for a .dwg or .dwt name and 1 GiB otherwise; or the failure
// text "<path>: <why>" ("<path>: the drawing is larger than the N MB limit for DWG drawings" when
// the file is over the limit, which is checked before anything is read).
base::Result<std::string> read_drawing_file(std::string_view path);

// Standard or URL-safe Base64; line breaks, spaces and "=" are skipped wherever they stand and
// leftover bits at the end are dropped. None for any other character.
std::optional<std::string> decode_base64_lenient(std::string_view text);

}  // namespace ovik::engine
