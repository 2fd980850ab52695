#pragma once
// The engine's file machinery, reached only through nine process-wide hook slots. The engine
// depends on no file format, plotter, image decoder or PDF reader: the program that embeds it
// fills the slots once at start-up (the command-line program does so before any command runs)
// and the commands that need a slot find it there. Each slot is filled at most once: a second
// fill is ignored, and nothing ever empties a slot. While a slot is empty, the command that
// needs it answers with that slot's "not available in this build" message below.
//
// The operations are plain functions (no captured state). The file operations return values
// (a drawing, file bytes or a saved file made while it is written, an image, page content); the
// engine writes the files to disk itself.

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.hpp"

namespace ovik::doc {
struct Drawing;
struct Entity;
struct SpaceRef;
struct DecodedImage;
}  // namespace ovik::doc

namespace ovik::dxf {
struct DxfTag;
}

namespace ovik::engine {

// The answers of commands whose slot is empty.
inline constexpr std::string_view kFileFormatsUnavailable = "file formats are not available in this build";
inline constexpr std::string_view kPlottingUnavailable = "plotting is not available in this build";
inline constexpr std::string_view kImageFilesUnavailable = "image files can't be read in this build";
inline constexpr std::string_view kSaveAtVersionUnavailable =
    "saving at a chosen version or as binary DXF is not available in this build";
inline constexpr std::string_view kPdfImportUnavailable = "PDF import is not available in this build";
inline constexpr std::string_view kPdfReadingUnavailable = "PDF reading is not available in this build";
inline constexpr std::string_view kBinaryDxfUnavailable = "binary DXF writing is not available in this build";
inline constexpr std::string_view kEntityListsUnavailable = "entity lists are not available in this build";

// Release indexes: 0 AC1015 (2000), 1 AC1018 (2004), 2 AC1021 (2007), 3 AC1024 (2010),
// 4 AC1027 (2013), 5 AC1032 (2018).
using ReleaseIndex = std::uint8_t;

// What a save at a chosen release is asked for.
struct SaveOptions {
  bool binary = false;          // binary DXF
  bool portable_fonts = false;  // Windows fonts written for Linux ones, in this file
  std::optional<ReleaseIndex> release;
};

// Per-kind counts, in the operation's order.
using KindCounts = std::vector<std::pair<std::string, std::uint64_t>>;

// A file a save writes, made while it is written: `write_into` hands its bytes to the sink piece
// by piece, in order, and answers false when the sink refused a piece or the bytes could not be
// made. `notes` name what the file could not keep, one sentence each.
struct SavedFile {
  std::function<bool(const std::function<bool(std::string_view)>&)> write_into;
  std::vector<std::string> notes;
};
// A file whose bytes are already made.
SavedFile whole_saved_file(std::string bytes, std::vector<std::string> notes = {});

// Slot 1: open, save by extension, plot (the last may be absent).
struct FileFormatHooks {
  // The whole file and its path (which picks the reader and names the file in messages): the
  // drawing with its open notes, or a message. The bytes are handed over, so that the reader can
  // let them go as soon as it has read them.
  base::Result<doc::Drawing> (*open_file)(std::string bytes, std::string_view path) = nullptr;
  // The output file the path's extension names, or a message.
  base::Result<SavedFile> (*save_by_extension)(const doc::Drawing& drawing, std::string_view path) = nullptr;
  // The plot output of a space with the plot options, or a message. Optional.
  base::Result<std::string> (*plot_drawing)(const doc::Drawing& drawing, const doc::SpaceRef& space,
                                            const nlohmann::json& options) = nullptr;
};

// Slot 5: a drawing's entity as DXF groups, and DXF groups as an entity.
struct EntityGroupsHooks {
  std::vector<dxf::DxfTag> (*entity_to_groups)(const doc::Drawing& drawing, const doc::Entity& entity) = nullptr;
  base::Result<doc::Entity> (*groups_to_entity)(std::span<const dxf::DxfTag> groups) = nullptr;
};

using RasterImageHook = base::Result<doc::DecodedImage> (*)(std::string_view bytes);
using SaveAtVersionHook = base::Result<SavedFile> (*)(const doc::Drawing& drawing, std::string_view path,
                                                     const SaveOptions& options);
// The PDF bytes and the import options: the page content as a drawing, with the import's notes
// as its open notes.
using PdfImportHook = base::Result<doc::Drawing> (*)(std::string_view bytes, const nlohmann::json& options);
// The drawing's non-graphical records, each as its DXF group list (as written for 2018).
using ObjectGroupsHook = std::vector<std::vector<dxf::DxfTag>> (*)(const doc::Drawing& drawing);
// Per record kind, what the DXF writer cannot write at the release.
using UnwritableRecordsHook = KindCounts (*)(const doc::Drawing& drawing, ReleaseIndex release);
// Per kind, what a save at the release will not keep.
using ReleaseLossesHook = KindCounts (*)(const doc::Drawing& drawing, ReleaseIndex release);
// The note lines a DWG save of the drawing must show.
using DwgSaveNotesHook = std::vector<std::string> (*)(const doc::Drawing& drawing);

// Fillers: true when this call filled the slot, false when it was already filled (the value
// given is then dropped).
bool set_file_format_hooks(const FileFormatHooks& hooks);
bool set_raster_image_hook(RasterImageHook hook);
bool set_save_at_version_hook(SaveAtVersionHook hook);
bool set_pdf_import_hook(PdfImportHook hook);
bool set_entity_groups_hooks(const EntityGroupsHooks& hooks);
bool set_object_groups_hook(ObjectGroupsHook hook);
bool set_unwritable_records_hook(UnwritableRecordsHook hook);
bool set_release_losses_hook(ReleaseLossesHook hook);
bool set_dwg_save_notes_hook(DwgSaveNotesHook hook);

// Readers: the slot's value, or null (or none) while it is empty. Reading needs no lock.
const FileFormatHooks* file_format_hooks() noexcept;
RasterImageHook raster_image_hook() noexcept;
SaveAtVersionHook save_at_version_hook() noexcept;
PdfImportHook pdf_import_hook() noexcept;
const EntityGroupsHooks* entity_groups_hooks() noexcept;
ObjectGroupsHook object_groups_hook() noexcept;
UnwritableRecordsHook unwritable_records_hook() noexcept;
ReleaseLossesHook release_losses_hook() noexcept;
DwgSaveNotesHook dwg_save_notes_hook() noexcept;

}  // namespace ovik::engine
