#include "engine/cmd/file/save.hpp"

#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include <array>
#include <filesystem>
#include <memory>

#include "base/strings.hpp"
#include "doc/drawing.hpp"
#include "doc/header.hpp"
#include "engine/document/edit.hpp"
#include "engine/json_args.hpp"
#include "engine/session/document.hpp"
#include "engine/session/session.hpp"
#include "sys/file_access.hpp"
#include "sys/files.hpp"
#include "sys/paths.hpp"

namespace ovik::engine {
namespace {

struct ReleaseRow {
  std::string_view name;
  std::string_view code;
};

constexpr std::array<ReleaseRow, 6> kReleaseRows{{
    {"2000", "AC1015"},
    {"2004", "AC1018"},
    {"2007", "AC1021"},
    {"2010", "AC1024"},
    {"2013", "AC1027"},
    {"2018", "AC1032"},
}};

constexpr ReleaseIndex kLatestRelease = 5;

bool is_dxf_path(std::string_view path) { return sys::file_format_of_path(path) == sys::FileFormat::Dxf; }

// A flag argument: absent or null is false.
CommandResult<bool> read_flag(std::string_view action, const nlohmann::json& args, const char* key) {
  const auto it = args.find(key);
  if (it == args.end() || it->is_null()) return false;
  if (it->is_boolean()) return it->get<bool>();
  return std::unexpected(invalid_params_string(action, fmt::format("`{}` must be true or false", key)));
}

// The release of the drawing's $ACADVER, 2018 when it names none; never 2000 for a file that
// is not DXF (DWG starts at 2004).
ReleaseIndex release_for_save(const Session& session, std::string_view path) {
  ReleaseIndex release = kLatestRelease;
  if (const doc::Drawing* d = active_drawing(session)) {
    const std::string code = doc::header_text(d->header, "ACADVER", "");
    for (std::size_t i = 0; i < kReleaseRows.size(); ++i) {
      if (base::iequals_ascii(base::trim(code), kReleaseRows[i].code)) release = static_cast<ReleaseIndex>(i);
    }
  }
  if (release == 0 && !is_dxf_path(path)) release = 1;
  return release;
}

CommandResult<SavedFile> drawing_file_for_path(const Session& session, std::string_view action, std::string_view path,
                                               const SaveOptions& options) {
  const FileFormatHooks* hooks = file_format_hooks();
  if (!hooks || !hooks->save_by_extension) return std::unexpected(invalid_params(action, kFileFormatsUnavailable));
  if (options.binary && !is_dxf_path(path)) {
    return std::unexpected(invalid_params(action, "binary applies to DXF files only"));
  }
  const doc::Drawing* drawing = active_drawing(session);
  if (!drawing) return std::unexpected(no_active_document());
  // Writing Windows font names in place of Linux ones needs the font catalogue's mapping, which
  // this build does not have; saying so beats writing a file that silently lacks it.
  if (options.portable_fonts && is_drawing_format_path(path)) {
    return std::unexpected(invalid_params(action, "portable fonts are not available in this build"));
  }
  base::Result<SavedFile> file = std::unexpected(base::Error{});
  if (options.binary || options.release) {
    const SaveAtVersionHook at_version = save_at_version_hook();
    if (!at_version) return std::unexpected(invalid_params(action, kSaveAtVersionUnavailable));
    file = at_version(*drawing, path, options);
  } else {
    file = hooks->save_by_extension(*drawing, path);
  }
  if (!file) return std::unexpected(invalid_params_string(action, std::move(file.error().message)));
  if (!file->write_into) return std::unexpected(invalid_params_string(action, "the output could not be made"));
  return std::move(*file);
}

// The file, policy, atomic write (the bytes made while they are written), then the document
// takes the file as its own and what the file could not keep is printed. Nothing in the
// document changes before the bytes are on disk.
CommandResult<std::uint64_t> save_document(Session& session, std::string_view action, std::string_view path,
                                           const SaveOptions& options) {
  if (!active_slot(session)) return std::unexpected(no_active_document());
  if (active_drawing(session)->ref_edit) {
    return std::unexpected(invalid_params(
        action, "A block reference is being edited in place: finish with REFCLOSE (Save or Discard) before saving."));
  }
  CommandResult<SavedFile> file = drawing_file_for_path(session, action, path, options);
  if (!file) return std::unexpected(std::move(file.error()));
  const std::filesystem::path target{std::string(path)};
  if (base::Result<void> allowed = sys::check_write_access(target); !allowed) {
    return std::unexpected(invalid_params_string("save", std::move(allowed.error().message)));
  }
  std::uint64_t size = 0;
  const auto generate = [&](sys::FileSink& sink) -> base::Result<void> {
    size = 0;
    base::Result<void> failure;
    const bool made = file->write_into([&](std::string_view piece) {
      if (base::Result<void> r = sink.write(piece); !r) {
        failure = std::move(r);
        return false;
      }
      size += piece.size();
      return true;
    });
    if (!failure) return failure;
    if (!made) return base::fail("the output could not be made");
    return {};
  };
  if (base::Result<void> written = sys::write_file_checked(target, generate, true); !written) {
    return std::unexpected(invalid_params_string("save", fmt::format("{}: {}", path, written.error().message)));
  }
  if (is_drawing_format_path(path)) {
    DocumentSlot& slot = *active_slot(session);
    if (options.release) {
      const std::string_view code = kReleaseRows[*options.release].code;
      if (doc::header_text(slot.drawing->header, "ACADVER", "") != code) {
        doc::set_header_text(drawing_make_mut(slot).header, "ACADVER", std::string(code));
      }
    }
    slot.saved_drawing = slot.drawing;
    slot.path = target;
    slot.name = sys::file_display_name(target);
  }
  for (std::string& note : file->notes) print_line(session, std::move(note));
  return size;
}

nlohmann::json save_result(std::string_view path, std::uint64_t bytes) {
  return nlohmann::json{{"path", std::string(path)}, {"bytes", bytes}};
}

constexpr std::string_view kSaveAsParams =
    "{path, version?: 2000|2004|2007|2010|2013|2018, binary?: bool, portableFonts?: bool (Windows fonts for Linux "
    "ones, in this file)}";

}  // namespace

std::string_view release_name(ReleaseIndex release) {
  return kReleaseRows[release < kReleaseRows.size() ? release : kLatestRelease].name;
}

std::optional<ReleaseIndex> parse_release_name(std::string_view text) {
  std::string_view t = base::trim(text);
  if (!t.empty() && (t.front() == 'R' || t.front() == 'r')) t.remove_prefix(1);
  for (std::size_t i = 0; i < kReleaseRows.size(); ++i) {
    if (t == kReleaseRows[i].name || base::iequals_ascii(t, kReleaseRows[i].code)) return static_cast<ReleaseIndex>(i);
  }
  return std::nullopt;
}

bool is_drawing_format_path(std::string_view path) {
  const sys::FileFormat format = sys::file_format_of_path(path);
  return format == sys::FileFormat::Dxf || format == sys::FileFormat::Dwg || format == sys::FileFormat::Dwt;
}

CommandResult<SaveOptions> read_save_options(std::string_view action, const nlohmann::json& args) {
  SaveOptions options;
  if (!args.is_object() || args.empty()) return options;
  if (const auto it = args.find("version"); it != args.end() && !it->is_null()) {
    std::string text;
    if (it->is_string()) {
      text = it->get<std::string>();
    } else if (it->is_number()) {
      text = it->dump();
    }
    options.release = parse_release_name(text);
    if (!options.release) {
      std::string names;
      for (const ReleaseRow& row : kReleaseRows) names += (names.empty() ? "" : ", ") + std::string(row.name);
      return std::unexpected(invalid_params_string(
          action, fmt::format("unknown version `{}` (use {})", base::utf8_prefix(text, 40), names)));
    }
  }
  CommandResult<bool> binary = read_flag(action, args, "binary");
  if (!binary) return std::unexpected(std::move(binary.error()));
  options.binary = *binary;
  CommandResult<bool> portable = read_flag(action, args, "portableFonts");
  if (!portable) return std::unexpected(std::move(portable.error()));
  options.portable_fonts = *portable;
  return options;
}

CommandResult<nlohmann::json> saveas_tool(Session& session, const nlohmann::json& args) {
  CommandResult<SaveOptions> options = read_save_options("saveas", args);
  if (!options) return std::unexpected(std::move(options.error()));
  const std::optional<std::string_view> path = string_arg(args, "path");
  if (!path) return std::unexpected(invalid_params("saveas", "`path` is required"));
  const std::string given(*path);
  CommandResult<std::uint64_t> n = save_document(session, "saveas", given, *options);
  if (!n) return std::unexpected(std::move(n.error()));
  nlohmann::json result = save_result(given, *n);
  if (is_drawing_format_path(given)) {
    result["version"] = release_name(options->release ? *options->release : release_for_save(session, given));
    result["binary"] = options->binary;
    result["portableFonts"] = options->portable_fonts;
  }
  return result;
}

CommandResult<nlohmann::json> qsave_tool(Session& session, const nlohmann::json& args) {
  std::string path;
  if (const std::optional<std::string_view> given = string_arg(args, "path")) {
    path = std::string(*given);
  } else {
    const DocumentSlot* slot = active_slot(session);
    if (!slot) return std::unexpected(no_active_document());
    if (!slot->path) return std::unexpected(invalid_params("qsave", "drawing has no file name yet; use saveas {path}"));
    path = slot->path->native();
  }
  // The document keeps no record of a binary DXF file yet, so a quick save writes text DXF.
  CommandResult<std::uint64_t> n = save_document(session, "save", path, SaveOptions{});
  if (!n) return std::unexpected(std::move(n.error()));
  return save_result(path, *n);
}

ActionDescriptor qsave_action_descriptor() {
  ActionDescriptor d;
  d.shortcut = "Cmd+S";
  d.id = "qsave";
  d.title = "Save";
  d.menu = {"File", "Save"};
  d.aliases = {"save"};
  d.params = "{path?}";
  d.availability = require_open_drawing;
  d.handler = qsave_tool;
  return d;
}

ActionDescriptor saveas_action_descriptor() {
  ActionDescriptor d;
  d.shortcut = "Cmd+Shift+S";
  d.id = "saveas";
  d.title = "Save As...";
  d.menu = {"File", "Save As..."};
  d.params = kSaveAsParams;
  d.availability = require_open_drawing;
  d.handler = saveas_tool;
  return d;
}

}  // namespace ovik::engine
