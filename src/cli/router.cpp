#include "cli/router.hpp"

#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include <array>
#include <system_error>

#include "base/strings.hpp"
#include "base/utf8.hpp"
#include "doc/drawing.hpp"
#include "doc/header.hpp"
#include "dxf/release.hpp"
#include "engine/command/hooks.hpp"
#include "io/dxf_write/entity_groups.hpp"
#include "io/open.hpp"
#include "io/save.hpp"
#include "plot/plan.hpp"
#include "plot/svg_plot.hpp"
#include "plot/options.hpp"
#include "render/export_png.hpp"
#include "sys/files.hpp"

namespace ovik::cli {
namespace {

namespace fs = std::filesystem;

constexpr ReleaseIndex kNewestRelease = 5;

// The writers this build does not have answer in one form.
FormatError format_not_in_build(std::string_view what) {
  return FormatError::format(fmt::format("{} output is not available in this build", what));
}

std::string_view unbuilt_format_name(OutputFormat f) {
  switch (f) {
    case OutputFormat::Dwg: return "DWG";
    case OutputFormat::Svg: return "SVG";
    case OutputFormat::Png: return "PNG";
    case OutputFormat::Pdf: return "PDF";
    case OutputFormat::Eps: return "EPS";
    case OutputFormat::Wmf: return "WMF";
    default: return "this";
  }
}

// Whether DXF output is held whole or made while it is written.
enum class DxfOutput : std::uint8_t { Whole, Streamed };

FormatResult<OutputBytes> dxf_bytes_at(const doc::Drawing& drawing, ReleaseIndex release, io::DxfFileFormat format,
                                       DxfOutput how = DxfOutput::Whole) {
  OutputBytes out;
  if (how == DxfOutput::Streamed) {
    io::DxfSaveStream saved = io::save_dxf_stream(drawing, static_cast<dxf::DxfVersion>(release), format);
    out.stream = std::move(saved.write_into);
    out.notes = std::move(saved.notes);
    return out;
  }
  io::DxfSaveResult saved = io::save_dxf_bytes(drawing, static_cast<dxf::DxfVersion>(release), format);
  out.bytes = std::move(saved.bytes);
  out.notes = std::move(saved.notes);
  return out;
}

// save_drawing_at_version with the DXF held whole or made while it is written.
FormatResult<OutputBytes> drawing_output_at_version(const doc::Drawing& drawing, std::string_view path, bool binary,
                                                    std::optional<ReleaseIndex> release, DxfOutput how);

// The DWG writer goes through the conversion worker, which is not part of this build.
FormatResult<OutputBytes> dwg_bytes_at(const doc::Drawing&, ReleaseIndex) {
  return std::unexpected(format_not_in_build("DWG"));
}

// A DWG save at the header release writes 2004 for a 2000 drawing: the oldest DWG release the
// conversion writes by default.
ReleaseIndex dwg_header_release(const doc::Drawing& drawing) {
  const ReleaseIndex r = header_release(drawing);
  return r == 0 ? ReleaseIndex{1} : r;
}

std::string format_error_text(const FormatError& e) { return e.message(); }

// Model space as a 2400 × 1600 picture; kinds it cannot draw yet are named in one note.
FormatResult<OutputBytes> png_bytes(const doc::Drawing& drawing, const std::optional<WindowRect>& window) {
  std::optional<render::ExportWindow> framing;
  if (window) framing = render::ExportWindow{window->x0, window->y0, window->x1, window->y1};
  auto png = render::export_drawing_png(drawing, 2400, 1600, framing);
  if (!png) return std::unexpected(FormatError::format(png.error()));
  OutputBytes out;
  out.bytes = std::move(png->bytes);
  if (!png->undrawn.empty()) out.notes.push_back("PNG: not drawn yet: " + png->undrawn);
  if (png->truncated) out.notes.push_back("PNG: the drawing has more points than one picture takes; some were left out");
  for (const std::string& w : png->warnings) out.notes.push_back("PNG: " + w);
  return out;
}

// Model space on the paper of the drawing's default page setup, fitted to the extents or the
// framing window; kinds it cannot draw yet are named in the notes.
FormatResult<OutputBytes> pdf_bytes(const doc::Drawing& drawing, const std::optional<WindowRect>& window) {
  plot::PlotOptions options = plot::plot_options_from_json(nlohmann::json::object());
  if (window) options.window = plot::PlotWindow{window->x0, window->y0, window->x1, window->y1};
  auto pdf = plot::plan_plot_pages(drawing, {plot::PlotSheet::model()}, options);
  if (!pdf) return std::unexpected(FormatError::format(pdf.error().text()));
  OutputBytes out;
  out.bytes = std::move(pdf->bytes);
  out.notes = std::move(pdf->notes);
  return out;
}

// Model space as one SVG document, fitted to the extents or the framing window; pictures too
// large to embed are offered as files beside the output.
FormatResult<OutputBytes> svg_bytes(const doc::Drawing& drawing, std::string_view path,
                                    const std::optional<WindowRect>& window) {
  std::optional<plot::SvgView> view;
  if (window) view = plot::SvgView{window->x0, window->y0, window->x1, window->y1};
  auto doc = std::make_shared<plot::SvgDocument>(plot::write_svg_plot(drawing, view, true, std::string(path)));
  OutputBytes out;
  if (doc->side_files.empty()) {
    std::string undrawn = std::move(doc->undrawn);
    const bool truncated = doc->truncated;
    out.bytes = std::move(*doc).take_embedded();
    const std::vector<std::string> warnings = std::move(doc->warnings);
    if (!undrawn.empty()) out.notes.push_back("SVG: not drawn yet: " + undrawn);
    if (truncated) out.notes.push_back("SVG: the drawing has more points than one picture takes; some were left out");
    for (const std::string& w : warnings) out.notes.push_back("SVG: " + w);
    return out;
  }
  out.bytes = doc->embedded();
  if (!doc->undrawn.empty()) out.notes.push_back("SVG: not drawn yet: " + doc->undrawn);
  if (doc->truncated) out.notes.push_back("SVG: the drawing has more points than one picture takes; some were left out");
  for (const std::string& w : doc->warnings) out.notes.push_back("SVG: " + w);
  if (!doc->side_files.empty()) {
    for (const plot::SvgSideFile& f : doc->side_files) out.side_files.push_back({f.name, f.bytes});
    out.assemble = [doc](const std::vector<bool>& written) { return doc->assemble(written); };
  }
  return out;
}

// ---- the engine's hooks -------------------------------------------------------------------

// The drawing of a read, with the read's notes and unread counts moved into it, or its error.
FormatResult<doc::Drawing> drawing_of(io::OpenResult opened) {
  if (!opened) {
    if (const auto* u = std::get_if<io::OpenError::UnsupportedFileType>(&opened.error().kind))
      return std::unexpected(FormatError::unsupported(u->extension));
    return std::unexpected(FormatError::format(opened.error().text()));
  }
  doc::Drawing drawing = std::move(opened->drawing);
  for (std::string& note : opened->notes) drawing.open_notes.push_back(std::move(note));
  for (const auto& [section, n] : opened->unread_counts) drawing.unread_counts[section] += n;
  return drawing;
}

base::Result<doc::Drawing> hook_open_file(std::string bytes, std::string_view path) {
  FormatResult<doc::Drawing> opened = drawing_of(io::open_drawing(std::move(bytes), path));
  if (!opened) return base::fail(format_error_text(opened.error()));
  return std::move(*opened);
}

// The file the engine writes: a DXF made while it is written, anything else whole, with the notes
// of what it could not keep.
base::Result<engine::SavedFile> saved_file_of(FormatResult<OutputBytes> out) {
  if (!out) return base::fail(format_error_text(out.error()));
  if (!out->stream) return engine::whole_saved_file(std::move(out->bytes), std::move(out->notes));
  engine::SavedFile file;
  file.write_into = std::move(out->stream);
  file.notes = std::move(out->notes);
  return file;
}

base::Result<engine::SavedFile> hook_save_by_extension(const doc::Drawing& drawing, std::string_view path) {
  return saved_file_of(export_for_writing(drawing, path, std::nullopt));
}

base::Result<engine::SavedFile> hook_save_at_version(const doc::Drawing& drawing, std::string_view path,
                                                     const engine::SaveOptions& options) {
  return saved_file_of(drawing_output_at_version(drawing, path, options.binary, options.release, DxfOutput::Streamed));
}

engine::KindCounts hook_unwritable_records(const doc::Drawing& drawing, engine::ReleaseIndex release) {
  return io::count_dxf_unwritable_objects(drawing, static_cast<dxf::DxfVersion>(std::min<engine::ReleaseIndex>(release, 5)));
}

std::vector<std::string> hook_dwg_save_notes(const doc::Drawing& drawing) { return io::dwg_save_notes(drawing); }

}  // namespace

std::string FormatError::message() const {
  if (kind == Kind::Unsupported) return "unsupported file type `" + text + "`";
  return text;
}

std::optional<ReleaseIndex> release_from_name(std::string_view name) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 6> kNames{{
      {"AC1015", "2000"},
      {"AC1018", "2004"},
      {"AC1021", "2007"},
      {"AC1024", "2010"},
      {"AC1027", "2013"},
      {"AC1032", "2018"},
  }};
  const std::string_view t = base::trim(name);
  for (std::size_t i = 0; i < kNames.size(); ++i) {
    if (base::iequals_ascii(t, kNames[i].first) || t == kNames[i].second) return static_cast<ReleaseIndex>(i);
  }
  return std::nullopt;
}

ReleaseIndex header_release(const doc::Drawing& drawing) {
  if (const doc::HeaderValue* v = doc::header_var(drawing.header, "ACADVER"))
    if (const auto* text = std::get_if<std::string>(v))
      if (const auto r = release_from_name(*text)) return *r;
  return kNewestRelease;
}

namespace {

FormatResult<OutputBytes> header_release_output(const doc::Drawing& drawing, std::string_view path, DxfOutput how) {
  if (output_format_from_extension(path) == OutputFormat::Dwg) return dwg_bytes_at(drawing, dwg_header_release(drawing));
  return dxf_bytes_at(drawing, header_release(drawing), io::DxfFileFormat::Text, how);
}

FormatResult<OutputBytes> output_by_extension(const doc::Drawing& drawing, std::string_view path,
                                              const std::optional<WindowRect>& window, DxfOutput how) {
  const OutputFormat format = output_format_from_extension(path);
  switch (format) {
    case OutputFormat::Dwt:
      // A template is a DWG file under its own name.
      return output_by_extension(drawing, std::string(path) + ".dwg", std::nullopt, how);
    case OutputFormat::Dxf:
    case OutputFormat::Dwg:
      return header_release_output(drawing, path, how);
    case OutputFormat::Svg:
    case OutputFormat::Png:
    case OutputFormat::Pdf:
    case OutputFormat::Eps:
    case OutputFormat::Wmf:
      if (window) {
        if (base::Result<void> ok = validate_export_window(window->x0, window->y0, window->x1, window->y1); !ok)
          return std::unexpected(FormatError::format(std::move(ok.error().message)));
      }
      if (format == OutputFormat::Png) return png_bytes(drawing, window);
      if (format == OutputFormat::Pdf) return pdf_bytes(drawing, window);
      if (format == OutputFormat::Svg) return svg_bytes(drawing, path, window);
      return std::unexpected(format_not_in_build(unbuilt_format_name(format)));
    case OutputFormat::Svgz:
    case OutputFormat::Unknown:
      break;
  }
  return std::unexpected(FormatError::unsupported(extension_text(path)));
}

FormatResult<OutputBytes> drawing_output_at_version(const doc::Drawing& drawing, std::string_view path, bool binary,
                                                    std::optional<ReleaseIndex> release, DxfOutput how) {
  const OutputFormat format = output_format_from_extension(path);
  if (format == OutputFormat::Dxf) {
    const ReleaseIndex r = release ? std::min<ReleaseIndex>(*release, kNewestRelease) : header_release(drawing);
    return dxf_bytes_at(drawing, r, binary ? io::DxfFileFormat::Binary : io::DxfFileFormat::Text, how);
  }
  if (binary) {
    return std::unexpected(
        FormatError::format("binary output is for DXF files, not `" + extension_text(path) + "`"));
  }
  if (format == OutputFormat::Dwg) {
    return dwg_bytes_at(drawing, release ? std::min<ReleaseIndex>(*release, kNewestRelease) : dwg_header_release(drawing));
  }
  return output_by_extension(drawing, path, std::nullopt, how);
}

}  // namespace

FormatResult<OutputBytes> save_at_header_release(const doc::Drawing& drawing, std::string_view path) {
  return header_release_output(drawing, path, DxfOutput::Whole);
}

FormatResult<OutputBytes> export_by_extension(const doc::Drawing& drawing, std::string_view path,
                                              const std::optional<WindowRect>& window) {
  return output_by_extension(drawing, path, window, DxfOutput::Whole);
}

FormatResult<OutputBytes> export_for_writing(const doc::Drawing& drawing, std::string_view path,
                                             const std::optional<WindowRect>& window) {
  return output_by_extension(drawing, path, window, DxfOutput::Streamed);
}

FormatResult<OutputBytes> save_drawing_at_version(const doc::Drawing& drawing, std::string_view path, bool binary,
                                                  std::optional<ReleaseIndex> release) {
  return drawing_output_at_version(drawing, path, binary, release, DxfOutput::Whole);
}

FormatResult<doc::Drawing> open_drawing_file(std::string_view bytes, std::string_view path) {
  return drawing_of(io::open_drawing(bytes, path));
}

namespace {

base::Result<std::optional<fs::path>> write_generated_output(std::string_view path, const sys::FileGenerator& generate) {
  const fs::path given{std::string(path)};
  std::error_code ec;
  fs::path target = given;
  if (fs::exists(given, ec)) {
    const fs::path resolved = fs::canonical(given, ec);
    if (!ec) target = resolved;
  }
  const auto named = [&](std::string_view why) {
    return base::fail(fmt::format("{}: {}", base::utf8_lossy(path), why));
  };
  base::Result<std::optional<fs::path>> created = sys::create_missing_folders(target);
  if (!created) return named(created.error().message);
  if (base::Result<void> written = sys::write_file_atomic(target, generate); !written)
    return named(written.error().message);
  return *created;
}

}  // namespace

base::Result<std::optional<fs::path>> write_output_file(std::string_view path, std::string_view bytes) {
  return write_generated_output(path, [bytes](sys::FileSink& sink) { return sink.write(bytes); });
}

base::Result<std::optional<fs::path>> write_output_file(std::string_view path, OutputBytes& out) {
  if (!out.stream) return write_output_file(path, out.bytes);
  return write_generated_output(path, [&out](sys::FileSink& sink) -> base::Result<void> {
    out.streamed_size = 0;
    base::Result<void> failure;
    const bool done = out.stream([&](std::string_view piece) {
      if (base::Result<void> r = sink.write(piece); !r) {
        failure = std::move(r);
        return false;
      }
      out.streamed_size += piece.size();
      return true;
    });
    if (!failure) return failure;
    if (!done) return base::fail("the output could not be made");
    return {};
  });
}

base::Result<std::optional<fs::path>> write_output_with_side_files(std::string_view path, OutputBytes& out,
                                                                   std::vector<std::string>& beside) {
  if (!out.side_files.empty() && out.assemble) {
    std::error_code ec;
    if (fs::is_directory(fs::path(std::string(path)), ec))
      return base::fail(fmt::format("{}: is a folder, not a file", base::utf8_lossy(path)));
    const fs::path folder = fs::path(std::string(path)).parent_path();
    std::vector<bool> written;
    std::optional<fs::path> created;
    for (const OutputBytes::SideFile& f : out.side_files) {
      const std::string side = (folder / f.name).string();
      base::Result<std::optional<fs::path>> ok = write_output_file(side, f.bytes);
      written.push_back(ok.has_value());
      if (!ok) continue;
      if (*ok && !created) created = *ok;
      beside.push_back(fmt::format("{} ({} bytes)", side, f.bytes.size()));
    }
    out.bytes = out.assemble(written);
    base::Result<std::optional<fs::path>> main = write_output_file(path, out.bytes);
    if (main && !*main) return created;
    return main;
  }
  return write_output_file(path, out);
}

// An entity as DXF groups, group 0 (its record type) first, and back.
std::vector<dxf::DxfTag> hook_entity_to_groups(const doc::Drawing& drawing, const doc::Entity& entity) {
  auto [type, groups] = io::entity_to_dxf_groups(drawing, entity);
  groups.insert(groups.begin(), dxf::DxfTag(0, dxf::DxfValue::from_text(type)));
  return groups;
}

base::Result<doc::Entity> hook_groups_to_entity(std::span<const dxf::DxfTag> groups) {
  if (groups.empty() || groups.front().code != 0) return base::fail("the entity's groups do not begin with its type (group 0)");
  auto e = io::entity_from_dxf_groups(dxf::dxf_value_to_string(groups.front().value), groups.subspan(1));
  if (!e) return base::fail("these groups make no entity");
  return std::move(*e);
}

std::vector<std::vector<dxf::DxfTag>> hook_object_groups(const doc::Drawing& drawing) {
  std::vector<std::vector<dxf::DxfTag>> out;
  for (auto& g : io::read_object_groups(drawing)) {
    g.groups.insert(g.groups.begin(), dxf::DxfTag(0, dxf::DxfValue::from_text(g.kind)));
    out.push_back(std::move(g.groups));
  }
  return out;
}

void install_engine_hooks() {
  // Filled in the engine's slot order. Slots whose subsystem is not part of this build (plot
  // output, raster images, PDF import, release losses) stay empty, and the commands that need
  // them say the feature is not available in this build.
  engine::FileFormatHooks formats;
  formats.open_file = hook_open_file;
  formats.save_by_extension = hook_save_by_extension;
  (void)engine::set_file_format_hooks(formats);
  (void)engine::set_save_at_version_hook(hook_save_at_version);
  (void)engine::set_entity_groups_hooks(engine::EntityGroupsHooks{hook_entity_to_groups, hook_groups_to_entity});
  (void)engine::set_object_groups_hook(hook_object_groups);
  (void)engine::set_unwritable_records_hook(hook_unwritable_records);
  (void)engine::set_dwg_save_notes_hook(hook_dwg_save_notes);
}

}  // namespace ovik::cli
