#pragma once
// A small PDF 1.7 document writer: numbered objects with a cross-reference table, Flate
// streams (zlib), pages with a media box and a page label, page content (paths, fills, strokes,
// clip paths, opacity through graphics-state dictionaries, transforms), embedded TrueType fonts
// as Type0/CIDFontType2 subset to the glyphs used (glyph ids kept, so a glyph id is its CID)
// with a ToUnicode map, and RGB images with an alpha plane as soft mask.
//
// The bytes depend only on what was drawn: no dates, no random identifiers; a font's subset tag
// is derived from its content. Coordinates are page points, y up from the lower-left corner.

#include <array>
#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ovik::plot {

// The failure of the PDF layer. The plot retries with text as outlines on Font and Internal.
struct PdfExportError {
  enum class Kind : std::uint8_t { Font, Internal, Other };
  Kind kind = Kind::Other;
  std::string message;
  friend bool operator==(const PdfExportError&, const PdfExportError&) = default;
};

struct PdfMetadata {
  std::string title;
  std::string creator;
  std::string producer;
};

// A font file's bytes (shared, never copied) and the face within it.
struct PdfFontSource {
  std::shared_ptr<const std::vector<std::uint8_t>> data;
  std::uint32_t index = 0;
};

class PdfDocument {
 public:
  PdfDocument(bool compress, PdfMetadata metadata);
  ~PdfDocument();
  PdfDocument(const PdfDocument&) = delete;
  PdfDocument& operator=(const PdfDocument&) = delete;

  // ---- pages and their content --------------------------------------------------------------
  void begin_page(float width, float height, std::string label);
  void end_page();

  void save();     // q
  void restore();  // Q
  void transform(double a, double b, double c, double d, double e, double f);  // cm
  void move_to(float x, float y);
  void line_to(float x, float y);
  void curve_to(float x1, float y1, float x2, float y2, float x3, float y3);
  void close_path();
  void rect(float x0, float y0, float w, float h);
  void fill(bool even_odd);
  void stroke();
  // Makes the current path the clip (and ends it without painting).
  void clip(bool even_odd);
  void set_fill_rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b);
  void set_stroke_rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b);
  void set_line_width(float w);
  // Round caps, round joins, miter limit 10.
  void set_round_style();
  // Stroke and fill opacity (0 to 1) through a shared graphics-state dictionary.
  void set_opacity(double opacity);

  // A TrueType face to embed: its index, or none when it cannot be read.
  std::optional<std::size_t> add_font(const PdfFontSource& face);
  // Draws one glyph at the origin of the current transform, font size 1, standing for the text.
  void glyph(std::size_t font, std::uint16_t glyph_id, char32_t character);

  // An RGB image (3 bytes a pixel) with an optional alpha plane (1 byte a pixel); identical
  // images are stored once. An error message when the sizes do not match.
  std::expected<std::size_t, std::string> add_image(std::uint32_t width, std::uint32_t height,
                                                    std::vector<std::uint8_t> rgb,
                                                    std::optional<std::vector<std::uint8_t>> alpha, bool interpolate);
  // Paints the image into the unit square of the current transform (first data row at the top).
  void image(std::size_t index);

  std::size_t page_count() const noexcept;

  // The whole file.
  std::expected<std::string, PdfExportError> finish();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// A PDF real number: at most 4 decimals, no exponent, trailing zeros removed.
std::string pdf_number(double v);
// A text string: literal when printable ASCII, else UTF-16BE with a byte-order mark.
std::string pdf_text_string(std::string_view utf8);

}  // namespace ovik::plot
