#pragma once
// A display list as one SVG document: one page seen through a window or the list's own bounds,
// 1600 pixels wide on white, every item one element (hairline polylines, triangle paths, dots,
// construction lines and rays, clipped raster pictures as PNG), coordinates in one number
// format whose precision follows the drawing's size.
//
// Pictures whose PNG passes 2 MiB go beside the output file when one is named: the writer does
// not write them itself but returns them with the document, which the caller assembles once it
// knows which of them it could write (the others are embedded).

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "doc/drawing.hpp"
#include "render/display_list.hpp"

namespace ovik::plot {

// Min x, min y, max x, max y in drawing units.
struct SvgView {
  double x0 = 0.0, y0 = 0.0, x1 = 0.0, y1 = 0.0;
};

// A picture meant to be written beside the SVG file, by bare file name.
struct SvgSideFile {
  std::string name;
  std::string bytes;
};

struct SvgDocument {
  // The text around the side files' references: one fragment more than there are side files.
  std::vector<std::string> fragments;
  std::vector<SvgSideFile> side_files;
  // Kinds the picture could not draw yet ("3 TEXT, 2 INSERT"), and whether the point budget ran
  // out; set by write_svg_plot.
  std::string undrawn;
  bool truncated = false;
  // What the picture left out and why, one sentence each; set by write_svg_plot.
  std::vector<std::string> warnings;

  // The document, each side file referenced by its name when `written` says so and embedded
  // otherwise (a missing entry counts as not written).
  std::string assemble(const std::vector<bool>& written) const;
  // Every picture embedded.
  std::string embedded() const { return assemble({}); }
  // The same, taking the text over when there is nothing to embed.
  std::string take_embedded() && {
    if (side_files.empty() && fragments.size() == 1) return std::move(fragments.front());
    return assemble({});
  }
};

// Pictures larger than this (width × height) are left out with a note.
inline constexpr std::uint64_t kMaxSvgPicturePixels = 16'000'000;
// PNG data larger than this goes beside the output file when there is one.
inline constexpr std::size_t kMaxEmbeddedPng = 2'097'152;
inline constexpr std::string_view kPictureLeftOut = "A raster image was left out: it is larger than 16 megapixels.";

// A complete 8-bit RGBA PNG (straight alpha, rows top to bottom) appended to `out`; false when
// the size is empty or does not match, or encoding failed.
bool encode_rgba_png(std::string& out, std::uint32_t width, std::uint32_t height, std::span<const std::uint8_t> rgba);

SvgDocument write_svg_display_list(const render::DisplayList& list, const std::optional<SvgView>& view,
                                   const std::optional<std::string>& output_path);
// Model space, drawn with the picture export's options (no line weights).
SvgDocument write_svg_plot(const doc::Drawing& drawing, const std::optional<SvgView>& window, bool plot_transparency,
                           const std::optional<std::string>& output_path);

}  // namespace ovik::plot
