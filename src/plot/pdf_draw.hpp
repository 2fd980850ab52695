#pragma once
// Drawing rendered plot pages into a PDF document: the helpers that fix the output's limits and
// styles (single-precision coordinates within ±1e7 points, rectangles, batches of strokes, RGB
// images, the per-document cache of embedded fonts) and the page drawing itself.

#include <array>
#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "fonts/faces.hpp"
#include "plot/page.hpp"
#include "plot/pdf_document.hpp"
#include "render/display_list.hpp"

namespace ovik::plot {

// Largest page coordinate handed to the document, in points.
inline constexpr double kMaxPdfCoordinate = 10'000'000.0;
// Fonts one document embeds at most, and their bytes.
inline constexpr std::size_t kMaxPdfFonts = 64;
inline constexpr std::uint64_t kMaxPdfFontBytes = 268'435'456;

using PdfPoint = std::array<float, 2>;

// The points in single precision; none when a coordinate is NaN or beyond ±1e7.
std::optional<std::vector<PdfPoint>> pdf_points(std::span<const Vec2> points);

struct PdfRect {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  friend bool operator==(const PdfRect&, const PdfRect&) = default;
};
// A rectangle within range, not inverted; none otherwise.
std::optional<PdfRect> pdf_rect_path(double x0, double y0, double x1, double y1);

// Consecutive strokes of one width, colour and transparency, stroked as one path.
struct StrokeBatch {
  float width = 0;
  std::uint8_t red = 0, green = 0, blue = 0;
  std::uint8_t transparency = 0;  // percent, at most 90
  std::vector<std::vector<PdfPoint>> path;
};

// What the page drawing last set in the document's graphics state, so that unchanged settings
// are not written again.
struct PdfGraphicsState {
  std::optional<std::array<std::uint8_t, 3>> fill, stroke;
  std::optional<float> width;
  double opacity = 1.0;
};

// Strokes the batch (round caps and joins, miter limit 10, opacity (100 − min(t, 90)) / 100) and
// empties it.
void flush_pdf_stroke(PdfDocument& doc, PdfGraphicsState& state, StrokeBatch& batch);

// RGB bytes (3 a pixel) and optional alpha bytes (1 a pixel) as a document image.
std::expected<std::size_t, std::string> pdf_rgb_image(PdfDocument& doc, std::uint32_t width, std::uint32_t height,
                                                      std::vector<std::uint8_t> rgb,
                                                      std::optional<std::vector<std::uint8_t>> alpha,
                                                      bool interpolate);

// The fonts of one document: each face is decided once (embedded or refused).
class PdfFontCache {
 public:
  explicit PdfFontCache(bool embedding) : embedding_(embedding) {}
  std::size_t embedded() const noexcept { return count_; }

 private:
  friend std::optional<std::size_t> pdf_font_for_face(PdfFontCache& cache, PdfDocument& doc,
                                                      const fonts::FontFace& face);
  using Key = std::tuple<const void*, std::size_t, std::uint32_t>;
  bool embedding_;
  std::map<Key, std::optional<std::size_t>> answers_;
  std::size_t count_ = 0;
  std::uint64_t bytes_ = 0;
};

// The document's font for the face, or none: embedding off, 64 faces already embedded, the
// bytes would pass 256 MiB, the face may not be embedded, or the document cannot read it. A
// face is decided once per document; refused faces do not count towards the limits.
std::optional<std::size_t> pdf_font_for_face(PdfFontCache& cache, PdfDocument& doc, const fonts::FontFace& face);

// Draws one page; a message when the sheet has no area.
std::expected<void, std::string> draw_pdf_page(PdfDocument& doc, const RenderedPlotPage& page, PdfFontCache& fonts);

}  // namespace ovik::plot
