#pragma once
// The save and export router: every file the program writes (convert, run, and the engine's
// own saves through its hooks) is made here from a drawing. The lower-cased extension of the
// output path picks the format: DXF (also for no or an empty extension) at the release the
// drawing's $ACADVER names (2018 otherwise), text in the drawing's code page for 2000 and 2004
// and UTF-8 from 2007 on; a template (.dwt) is a DWG file under its own name. PNG and PDF show
// model space, and so does SVG; DWG, EPS and WMF are recognised, but their writers are not
// part of this build; svgz and unknown extensions are unsupported. The router only reads the drawing and only produces
// bytes; putting them on disk and showing notes belongs to the callers.
//
// Also here: the file opener behind the engine's open hook, the writer that puts output bytes
// on disk (missing folders made, the file replaced atomically), and install_engine_hooks.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "cli/args.hpp"

namespace ovik::doc {
struct Drawing;
}

namespace ovik::cli {

// The error of the router and of the file opener.
struct FormatError {
  enum class Kind : std::uint8_t { Format, Unsupported };
  Kind kind = Kind::Format;
  std::string text;  // the message, or the lower-cased extension of an unsupported file type

  static FormatError format(std::string message) { return {Kind::Format, std::move(message)}; }
  static FormatError unsupported(std::string extension) { return {Kind::Unsupported, std::move(extension)}; }
  // The message, or "unsupported file type `svgz`".
  std::string message() const;
  friend bool operator==(const FormatError&, const FormatError&) = default;
};

template <class T>
using FormatResult = std::expected<T, FormatError>;

// The bytes of an output file and what its writer had to say about it (records it left out),
// one line each.
struct OutputBytes {
  std::string bytes;
  std::vector<std::string> notes;
  // Files meant to go beside the output (an SVG's large pictures), by bare name; `bytes`
  // embeds them all. Once the caller knows which it wrote, `assemble` gives the file that
  // refers to those by name and embeds the others.
  struct SideFile {
    std::string name;
    std::string bytes;
  };
  std::vector<SideFile> side_files;
  std::function<std::string(const std::vector<bool>& written)> assemble;
  // Output made while it is written (a large DXF file): `bytes` stays empty, and `stream`
  // hands the file to a sink piece by piece, in order (false when the sink refused a piece).
  // The writers below count what it wrote in `streamed_size`.
  std::function<bool(const std::function<bool(std::string_view)>&)> stream;
  std::uint64_t streamed_size = 0;
  // The size of the file: the bytes held, or those streamed.
  std::uint64_t size() const { return stream ? streamed_size : bytes.size(); }
};

// Release indexes 0 (AC1015, 2000) to 5 (AC1032, 2018).
using ReleaseIndex = std::uint8_t;

// The release a name gives: AC1015 ... AC1032 or 2000 ... 2018, white space trimmed, ASCII case
// ignored; none for anything else.
std::optional<ReleaseIndex> release_from_name(std::string_view name);
// The release of the drawing's $ACADVER when it holds such a name, else 5 (2018).
ReleaseIndex header_release(const doc::Drawing& drawing);

// The file for the path's extension, with the window (image output only) checked first.
FormatResult<OutputBytes> export_by_extension(const doc::Drawing& drawing, std::string_view path,
                                              const std::optional<WindowRect>& window);
// The same for a file about to be written: DXF output comes as a `stream`, formatted while it is
// written, so that a large drawing's file is never held whole.
FormatResult<OutputBytes> export_for_writing(const doc::Drawing& drawing, std::string_view path,
                                             const std::optional<WindowRect>& window);
// DXF or DWG at the header release.
FormatResult<OutputBytes> save_at_header_release(const doc::Drawing& drawing, std::string_view path);
// DXF text or binary at the chosen release (the header release when none); other formats as
// export_by_extension, which binary output refuses.
FormatResult<OutputBytes> save_drawing_at_version(const doc::Drawing& drawing, std::string_view path, bool binary,
                                                  std::optional<ReleaseIndex> release);

// Reads a drawing from the whole file; the reader's notes and unread-record counts go into the
// drawing.
FormatResult<doc::Drawing> open_drawing_file(std::string_view bytes, std::string_view path);

// Writes the bytes to the path: an existing path is resolved through its links first; missing
// folders are created ("the folder F could not be created: ..."); the file is replaced
// atomically, so a failed write leaves an existing file as it was. Gives the outermost folder it
// had to create, or none; an error reads "<path as given>: <why>".
base::Result<std::optional<std::filesystem::path>> write_output_file(std::string_view path, std::string_view bytes);

// Writes the output to the path as write_output_file does: its bytes, or its stream.
base::Result<std::optional<std::filesystem::path>> write_output_file(std::string_view path, OutputBytes& out);

// Writes the output's side files beside the path first (each atomically; one that cannot be
// written is embedded in the output instead, through `assemble`), then the output itself as
// write_output_file does. A folder in the output's place is refused before anything is written.
// The side files written are listed in `beside`, with their sizes: "path (N bytes)".
base::Result<std::optional<std::filesystem::path>> write_output_with_side_files(std::string_view path, OutputBytes& out,
                                                                                std::vector<std::string>& beside);

// Fills the engine's hook slots (those whose subsystem is part of this build); a slot already
// filled keeps its value.
void install_engine_hooks();

}  // namespace ovik::cli
