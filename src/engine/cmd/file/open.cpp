#include "engine/cmd/file/open.hpp"

#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include <cmath>

#include "base/phase_times.hpp"
#include "base/strings.hpp"
#include "doc/drawing.hpp"
#include "doc/header.hpp"
#include "engine/cmd/file/new_drawing.hpp"
#include "engine/cmd/file/save.hpp"
#include "engine/command/hooks.hpp"
#include "engine/json_args.hpp"
#include "engine/session/document.hpp"
#include "engine/session/session.hpp"
#include "sys/file_access.hpp"
#include "sys/files.hpp"
#include "sys/paths.hpp"

namespace ovik::engine {
namespace {

constexpr std::string_view kOpenId = "open";
constexpr std::string_view kPdfMagic = "%PDF-";
constexpr std::string_view kNoVectorContent =
    "PDF page 1 has no editable vector content; scanned drawings need manual tracing";

bool starts_as_pdf(std::string_view bytes) { return bytes.size() >= kPdfMagic.size() && bytes.starts_with(kPdfMagic); }

// The PDF route: declines (none) unless the bytes are a PDF. Without the PDF import hook a PDF
// gets that answer rather than a drawing reader's complaint about its content.
std::optional<CommandResult<doc::Drawing>> try_open_pdf_as_drawing(std::string_view bytes) {
  if (!starts_as_pdf(bytes)) return std::nullopt;
  const PdfImportHook import = pdf_import_hook();
  if (!import) return CommandResult<doc::Drawing>(std::unexpected(invalid_params(kOpenId, kPdfImportUnavailable)));
  // Millimetres in one PDF point of 1/72 inch.
  const nlohmann::json options = {{"unit", 25.4 / 72.0}};
  base::Result<doc::Drawing> page = import(bytes, options);
  if (!page) return CommandResult<doc::Drawing>(std::unexpected(invalid_params_string(kOpenId, page.error().message)));
  if (page->model_space.empty()) {
    std::string message(kNoVectorContent);
    for (std::size_t i = 0; i < page->open_notes.size(); ++i) {
      message += i == 0 ? ". " : "; ";
      message += page->open_notes[i];
    }
    return CommandResult<doc::Drawing>(std::unexpected(invalid_params_string(kOpenId, std::move(message))));
  }
  return CommandResult<doc::Drawing>(std::move(*page));
}

// The file path a document records: only DXF, DWG and DWT files (no extension counts as DXF)
// whose content is not a PDF, so a quick save never writes a drawing over a file of another
// kind.
bool records_file_path(const std::filesystem::path& path, std::string_view bytes) {
  const sys::FileFormat format = sys::file_format_of_path(path);
  const bool drawing_kind =
      format == sys::FileFormat::Dxf || format == sys::FileFormat::Dwg || format == sys::FileFormat::Dwt;
  return drawing_kind && !starts_as_pdf(bytes);
}

int base64_value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+' || c == '-') return 62;
  if (c == '/' || c == '_') return 63;
  return -1;
}

}  // namespace

std::optional<std::string> decode_base64_lenient(std::string_view text) {
  std::string out;
  out.reserve(text.size() / 4 * 3 + 3);
  std::uint32_t acc = 0;
  int bits = 0;
  for (const char c : text) {
    if (c == '\n' || c == '\r' || c == ' ' || c == '\t' || c == '=') continue;
    const int v = base64_value(c);
    if (v < 0) return std::nullopt;
    acc = (acc << 6) | static_cast<std::uint32_t>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<char>((acc >> bits) & 0xFFu));
    }
  }
  return out;
}

base::Result<std::string> read_drawing_file(std::string_view path) {
  const sys::FileFormat format = sys::file_format_of_path(path);
  const bool dwg = format == sys::FileFormat::Dwg || format == sys::FileFormat::Dwt;
  const std::uint64_t limit = dwg ? 536870912u : 1073741824u;
  base::Result<std::string> bytes = sys::read_file_checked(std::filesystem::path(std::string(path)), limit);
  if (bytes) return bytes;
  const std::string& why = bytes.error().message;
  if (why == fmt::format("file is larger than the {}-byte limit", limit)) {
    return base::fail(fmt::format("{}: the drawing is larger than the {} MB limit for {} drawings", path,
                                  limit / 1048576u, dwg ? "DWG" : "DXF"));
  }
  return base::fail(fmt::format("{}: {}", path, why));
}

CommandResult<std::size_t> open_drawing_bytes(Session& session, std::string bytes, std::string_view name,
                                              const std::optional<std::filesystem::path>& file_path) {
  // Decided before the read, which takes the bytes.
  const bool record_path = file_path && records_file_path(*file_path, bytes);
  std::optional<CommandResult<doc::Drawing>> pdf = try_open_pdf_as_drawing(bytes);
  CommandResult<doc::Drawing> read = std::unexpected(failed(""));
  if (pdf) {
    read = std::move(*pdf);
  } else {
    const FileFormatHooks* hooks = file_format_hooks();
    if (!hooks || !hooks->open_file) return std::unexpected(invalid_params(kOpenId, kFileFormatsUnavailable));
    base::PhaseTimes times("open-hook");
    base::Result<doc::Drawing> opened = hooks->open_file(std::move(bytes), name);
    times.lap("hook");
    if (!opened) return std::unexpected(invalid_params_string(kOpenId, std::move(opened.error().message)));
    read = std::move(*opened);
  }
  if (!read) return std::unexpected(std::move(read.error()));

  std::optional<std::filesystem::path> recorded;
  if (record_path) recorded = *file_path;
  std::vector<std::string> notes = read->open_notes;
  base::PhaseTimes times("open-document");
  const std::size_t index =
      open_document(session, std::move(*read), sys::file_display_name(std::filesystem::path(std::string(name))),
                    std::move(recorded));
  for (std::string& note : notes) print_line(session, std::move(note));
  return index;
}

nlohmann::json open_result(const Session& session, std::size_t index, bool from_path) {
  nlohmann::json result = nlohmann::json::object();
  result["index"] = index;
  if (index >= session.documents.size()) return result;
  const doc::Drawing& d = *session.documents[index].drawing;
  if (from_path) {
    std::uint64_t entities = d.model_space.size();
    for (const doc::Layout& layout : d.layouts) {
      const std::uint64_t n = layout.entities.size();
      entities = entities > UINT64_MAX - n ? UINT64_MAX : entities + n;
    }
    result["entities"] = entities;
  }
  result["warnings"] = d.open_notes;
  const std::optional<doc::HeaderView> view = doc::header_view(d.header);
  result["saved_view"] = view && std::isfinite(view->x) && std::isfinite(view->y) && std::isfinite(view->size) &&
                         view->size > 1e-12;
  return result;
}

CommandResult<nlohmann::json> open_tool(Session& session, const nlohmann::json& args) {
  const bool from_path = args.is_object() && args.contains("path") && args["path"].is_string();
  CommandResult<std::size_t> index = std::unexpected(failed(""));
  if (from_path) {
    const std::string& path = args["path"].get_ref<const std::string&>();
    const std::filesystem::path fs_path(path);
    if (base::Result<void> allowed = sys::check_read_access(fs_path); !allowed) {
      return std::unexpected(invalid_params_string(kOpenId, std::move(allowed.error().message)));
    }
    base::PhaseTimes times("open");
    base::Result<std::string> bytes = read_drawing_file(path);
    if (!bytes) return std::unexpected(invalid_params_string(kOpenId, std::move(bytes.error().message)));
    times.lap("file");
    index = open_drawing_bytes(session, std::move(*bytes), path, fs_path);
    times.lap("read");
  } else {
    const std::optional<std::string_view> data = string_arg(args, "data");
    if (!data) return std::unexpected(invalid_params(kOpenId, "`path` or `data` (base64) is required"));
    std::optional<std::string> bytes = decode_base64_lenient(*data);
    if (!bytes) return std::unexpected(invalid_params(kOpenId, "invalid base64"));
    const std::string name(string_arg(args, "name").value_or("Drawing.dxf"));
    index = open_drawing_bytes(session, std::move(*bytes), name, std::nullopt);
  }
  if (!index) return std::unexpected(std::move(index.error()));
  return open_result(session, *index, from_path);
}

ActionDescriptor open_action_descriptor() {
  ActionDescriptor d;
  d.shortcut = "Cmd+O";
  d.id = kOpenId;
  d.title = "Open...";
  d.menu = {"File", "Open..."};
  d.params = "{path} | {data: base64, name} → {index, entities?, warnings: what reading left out}";
  d.availability = always_available;
  d.handler = open_tool;
  return d;
}

std::vector<ActionDescriptor> register_file_commands() {
  return {new_action_descriptor(), open_action_descriptor(), qsave_action_descriptor(), saveas_action_descriptor()};
}

}  // namespace ovik::engine
