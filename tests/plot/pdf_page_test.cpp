// Drawing display lists into PDF pages: stroke batches, widths, colours and opacity, dots,
// fills, clipping of far geometry, glyphs from embedded subset fonts (and when they fall back to
// their outline fills), and raster images; checked in the page content and with qpdf and
// poppler.

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "plot/page.hpp"
#include "plot/pdf_document.hpp"
#include "plot/pdf_draw.hpp"
#include "plot_test_util.hpp"

namespace {

using namespace ovik;
using plot::Vec2;
using render::DisplayItem;
using render::ItemKind;

struct PageBuilder {
  plot::RenderedPlotPage page;

  explicit PageBuilder(double w = 200, double h = 100) {
    page.name = "Model";
    page.pageSize = {w, h};
    page.scale = 1.0;
    page.pointsPerUnit = 1.0;
    page.clipMin = {0, 0};
    page.clipMax = {w, h};
  }
  render::DisplayList& list() { return page.displayList; }

  DisplayItem& add(ItemKind kind, std::vector<Vec2> pts, std::array<std::uint8_t, 3> rgb = {255, 0, 0},
                   float width_mm = 0.25f) {
    render::DisplayList& l = list();
    std::vector<Vec2>& into = kind == ItemKind::Fill || kind == ItemKind::Mask ? l.fill_points : l.stroke_points;
    DisplayItem item;
    item.kind = kind;
    item.first = static_cast<std::uint32_t>(into.size());
    item.count = static_cast<std::uint32_t>(pts.size());
    item.red = rgb[0], item.green = rgb[1], item.blue = rgb[2];
    item.width_mm = width_mm;
    into.insert(into.end(), pts.begin(), pts.end());
    l.items.push_back(item);
    return l.items.back();
  }
  DisplayItem& line(double x0, double y0, double x1, double y1, std::array<std::uint8_t, 3> rgb = {255, 0, 0}) {
    return add(ItemKind::Stroke, {{x0, y0}, {x1, y1}}, rgb);
  }
};

// The file of one page, streams uncompressed unless asked.
std::string write_page(const plot::RenderedPlotPage& page, bool embedding = true, bool compress = false) {
  plot::PdfDocument doc(compress, plot::PdfMetadata{"T", "Ovik", "Ovik"});
  plot::PdfFontCache fonts(embedding);
  EXPECT_TRUE(plot::draw_pdf_page(doc, page, fonts).has_value());
  auto bytes = doc.finish();
  EXPECT_TRUE(bytes.has_value());
  return bytes ? *bytes : std::string();
}

// The lines of the content that equal the operator text.
std::size_t count_lines(const std::string& pdf, const std::string& line) {
  std::istringstream in(pdf);
  std::size_t n = 0;
  for (std::string l; std::getline(in, l);)
    if (l == line) ++n;
  return n;
}

std::size_t count_of(const std::string& s, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + what.size())) ++n;
  return n;
}

TEST(PdfPage, StrokesOfOneStyleShareOnePath) {
  struct Case {
    std::vector<std::array<std::uint8_t, 3>> colours;
    std::vector<std::uint8_t> transparency;
    std::size_t strokes;
  };
  const std::array<std::uint8_t, 3> red{255, 0, 0}, blue{0, 0, 255};
  for (const Case& c : {Case{{red, red, red}, {0, 0, 0}, 1}, Case{{red, blue, red}, {0, 0, 0}, 3},
                        Case{{red, red, red}, {0, 30, 0}, 3}}) {
    PageBuilder b;
    for (std::size_t i = 0; i < c.colours.size(); ++i)
      b.line(10, 10 + 10.0 * i, 50, 10 + 10.0 * i, c.colours[i]).transparency = c.transparency[i];
    const std::string pdf = write_page(b.page);
    EXPECT_EQ(count_lines(pdf, "S"), c.strokes);
    EXPECT_TRUE(plot_test::have("qpdf") ? plot_test::qpdf_ok(pdf) : true);
    if (c.transparency[1] == 30) {
      EXPECT_NE(pdf.find("/CA 0.7 /ca 0.7"), std::string::npos);
      // The opaque strokes after it set full opacity again.
      EXPECT_NE(pdf.find("/CA 1 /ca 1"), std::string::npos);
    }
  }
}

TEST(PdfPage, WidthsColoursAndOpacityFollowTheItem) {
  PageBuilder b;
  b.add(ItemKind::Stroke, {{0, 0}, {10, 0}}, {10, 20, 30}, 0.0f);
  b.add(ItemKind::Stroke, {{0, 5}, {10, 5}}, {10, 20, 30}, 200.0f);
  DisplayItem& fg = b.add(ItemKind::Stroke, {{0, 10}, {10, 10}}, {255, 255, 255}, 1.0f);
  fg.foreground = true;
  DisplayItem& grey = b.add(ItemKind::Stroke, {{0, 15}, {10, 15}}, {0, 0, 255}, 1.0f);
  grey.screening = 0;
  DisplayItem& half = b.add(ItemKind::Stroke, {{0, 20}, {10, 20}}, {0, 0, 0}, 1.0f);
  half.foreground = true;
  half.screening = 50;
  DisplayItem& faint = b.add(ItemKind::Stroke, {{0, 25}, {10, 25}}, {0, 9, 0}, 1.0f);
  faint.transparency = 95;
  DisplayItem& mask = b.add(ItemKind::Mask, {{0, 0}, {5, 0}, {0, 5}}, {1, 2, 3});
  mask.transparency = 60;
  mask.screening = 0;
  const std::string pdf = write_page(b.page);
  EXPECT_EQ(count_lines(pdf, "0 w"), 1u);
  EXPECT_EQ(count_lines(pdf, "100 w"), 1u);  // 200 mm is capped at 100 points
  EXPECT_EQ(count_lines(pdf, "2.8346 w"), 1u);
  EXPECT_EQ(count_lines(pdf, "0 0 0 RG"), 1u);                 // colour 7 prints black
  EXPECT_EQ(count_lines(pdf, "0.502 0.502 0.502 RG"), 1u);     // screening 0: grey 128
  EXPECT_EQ(count_lines(pdf, "0.251 0.251 0.251 RG"), 1u);     // black at screening 50: 64
  EXPECT_NE(pdf.find("/CA 0.1 /ca 0.1"), std::string::npos);   // 95 % is drawn as 90 %
  EXPECT_EQ(count_lines(pdf, "1 1 1 rg"), 1u);                 // white fills ignore screening
  EXPECT_EQ(count_lines(pdf, "1 J 1 j 10 M"), 1u);
}

TEST(PdfPage, DotsAndDegeneratePolylines) {
  PageBuilder b;
  b.add(ItemKind::Dot, {{20, 20}}, {0, 0, 0}, 0.0f);
  b.add(ItemKind::Stroke, {{30, 30}}, {0, 0, 0}, 0.0f);                       // one point: nothing
  b.add(ItemKind::Stroke, {{40, 40}, {40, 40}, {40, 40}}, {0, 0, 0}, 0.0f);   // a filled circle
  b.add(ItemKind::Fill, {{0, 0}, {1, 0}, {0, 1}, {2, 2}, {3, 2}, {2, 3}, {9, 9}}, {0, 0, 0});
  const std::string pdf = write_page(b.page);
  EXPECT_EQ(count_lines(pdf, "19.75 19.75 0.5 0.5 re"), 1u);
  EXPECT_EQ(count_lines(pdf, "40.125 40 m"), 1u);
  EXPECT_EQ(count_of(pdf, " c\n"), 4u);
  EXPECT_EQ(count_lines(pdf, "S"), 0u);
  // The fill of seven points is two triangles.
  EXPECT_EQ(count_lines(pdf, "h"), 1u + 2u);
}

TEST(PdfPage, FarGeometryIsClippedAndNearGeometryIsNot) {
  PageBuilder b;
  b.line(10, 10, 5e7, 10);                   // beyond 1e7 points: clipped to the grown clip
  b.line(-50, 50, 250, 50, {0, 0, 255});     // outside the page but in range: left whole
  DisplayItem& ray = b.add(ItemKind::InfiniteLine, {{100, 20}, {1, 0}}, {0, 255, 0});
  ray.one_sided = 1;
  b.add(ItemKind::InfiniteLine, {{100, 80}, {1, 0}}, {0, 255, 0});
  const std::string pdf = write_page(b.page);
  EXPECT_EQ(count_lines(pdf, "201.7087 10 l"), 1u);  // 200 + 0.25 mm + 1
  EXPECT_EQ(count_lines(pdf, "250 50 l"), 1u);
  EXPECT_EQ(count_lines(pdf, "100 20 m"), 1u);       // the ray starts at its base
  EXPECT_EQ(count_lines(pdf, "200 20 l"), 1u);
  EXPECT_EQ(count_lines(pdf, "0 80 m"), 1u);         // the line runs edge to edge
  EXPECT_EQ(count_lines(pdf, "200 80 l"), 1u);
}

TEST(PdfPage, ASheetWithoutAreaFails) {
  PageBuilder b(0, 100);
  plot::PdfDocument doc(true, {});
  plot::PdfFontCache fonts(true);
  const auto drawn = plot::draw_pdf_page(doc, b.page, fonts);
  ASSERT_FALSE(drawn);
  EXPECT_EQ(drawn.error(), "the sheet has no area");
  EXPECT_EQ(doc.page_count(), 0u);
}

TEST(PdfPage, CoordinatesAndRectanglesStayInRange) {
  EXPECT_FALSE(plot::pdf_points(std::vector<Vec2>{{0, 0}, {10000001, 0}}));
  EXPECT_TRUE(plot::pdf_points(std::vector<Vec2>{{0, 0}, {10000000, 0}}));
  EXPECT_FALSE(plot::pdf_points(std::vector<Vec2>{{0, std::numeric_limits<double>::quiet_NaN()}}));
  EXPECT_TRUE(plot::pdf_points(std::vector<Vec2>{})->empty());
  EXPECT_FALSE(plot::pdf_rect_path(5, 0, 1, 1));
  EXPECT_FALSE(plot::pdf_rect_path(0, 0, 1e8, 1));
  EXPECT_EQ(plot::pdf_rect_path(0, 1, 2, 3), (plot::PdfRect{0, 1, 2, 3}));
}

TEST(PdfPage, ImageErrorsNameThePlaneThatDoesNotMatch) {
  plot::PdfDocument doc(true, {});
  EXPECT_EQ(plot::pdf_rgb_image(doc, 2, 2, std::vector<std::uint8_t>(12), std::vector<std::uint8_t>(3), false).error(),
            "alpha channel length doesn't match the image dimensions");
  EXPECT_EQ(plot::pdf_rgb_image(doc, 2, 2, std::vector<std::uint8_t>(11), std::nullopt, false).error(),
            "color channel length doesn't match the image dimensions");
  EXPECT_EQ(plot::pdf_rgb_image(doc, 0xFFFFFFFFu, 0xFFFFFFFFu, {}, std::nullopt, false).error(),
            "image dimensions are too large");
  // Identical images are stored once.
  const auto a = plot::pdf_rgb_image(doc, 1, 1, {1, 2, 3}, std::nullopt, false);
  const auto b = plot::pdf_rgb_image(doc, 1, 1, {1, 2, 3}, std::nullopt, false);
  const auto c = plot::pdf_rgb_image(doc, 1, 1, {1, 2, 4}, std::nullopt, false);
  EXPECT_EQ(*a, *b);
  EXPECT_NE(*a, *c);
}

// An image item of 2 × 2 pixels, 20 units a pixel, its first row red and its second blue.
void add_image(PageBuilder& b, std::uint8_t alpha = 255, std::uint8_t screening = 100) {
  auto raster = std::make_shared<render::RgbaImage>();
  raster->width = 2;
  raster->height = 2;
  raster->pixels = {255, 0, 0, alpha, 255, 0, 0, 255, 0, 0, 255, 255, 0, 0, 255, 255};
  render::DisplayImage img;
  img.pixels = raster;
  img.origin = {50, 20};
  img.u = {20, 0};
  img.v = {0, 20};
  img.contrast = screening;
  b.list().images.push_back(img);
  DisplayItem& item = b.add(ItemKind::Image, {{50, 20}, {90, 20}, {90, 60}, {50, 60}});
  item.image_index = 0;
}

TEST(PdfPage, ImagesPutTheirFirstRowAtTheOrigin) {
  if (!plot_test::have_pdf_tools()) GTEST_SKIP() << "qpdf and poppler-utils are not installed";
  PageBuilder b;
  add_image(b);
  const std::string pdf = write_page(b.page);
  EXPECT_TRUE(plot_test::qpdf_ok(pdf));
  EXPECT_EQ(pdf.find("/SMask"), std::string::npos);  // opaque: no alpha plane
  const auto pic = plot_test::rasterise(pdf);
  ASSERT_TRUE(pic);
  ASSERT_EQ(pic->width, 200);
  // Page y 20..40 (the first row) is picture row 60..80.
  const std::uint8_t* first = pic->at(60, 70);
  const std::uint8_t* second = pic->at(60, 50);
  EXPECT_GT(first[0], 200);
  EXPECT_LT(first[2], 60);
  EXPECT_GT(second[2], 200);
  EXPECT_LT(second[0], 60);
  EXPECT_TRUE(pic->white(60, 90));
  EXPECT_TRUE(pic->white(60, 30));
}

TEST(PdfPage, TranslucentAndScreenedImages) {
  if (!plot_test::have_pdf_tools()) GTEST_SKIP() << "qpdf and poppler-utils are not installed";
  PageBuilder b;
  add_image(b, 0, 0);
  const std::string pdf = write_page(b.page);
  EXPECT_TRUE(plot_test::qpdf_ok(pdf));
  EXPECT_NE(pdf.find("/SMask"), std::string::npos);
  const auto pic = plot_test::rasterise(pdf);
  ASSERT_TRUE(pic);
  // Screening 0 turns every pixel grey 128; the transparent pixel shows the paper.
  EXPECT_TRUE(pic->white(60, 70));
  const std::uint8_t* grey = pic->at(80, 70);
  EXPECT_NEAR(grey[0], 128, 3);
  EXPECT_NEAR(grey[2], 128, 3);
}

// ---- text --------------------------------------------------------------------------------

// "Hello" as glyph records over little fill items, 10 points an em, from the face.
void add_text(PageBuilder& b, const fonts::FontFace& face, const std::string& text, Vec2 at = {20, 40}) {
  double x = at.x;
  for (char c : text) {
    DisplayItem& item = b.add(ItemKind::Fill, {{x, at.y}, {x + 5, at.y}, {x, at.y + 7}}, {0, 0, 0});
    item.foreground = true;
    render::GlyphRecord g;
    g.face = face.file;
    g.face_index = face.index;
    const std::vector<std::uint8_t>* bytes = face.file ? &face.file->bytes : nullptr;
    g.glyph_id = bytes ? plot_test::glyph_of(*bytes, static_cast<unsigned char>(c)) : 1;
    if (g.glyph_id == 0) g.glyph_id = 1;
    g.layout_value = static_cast<unsigned char>(c);
    g.layout_flags = 1;
    g.origin = {x, at.y};
    g.matrix[0] = g.matrix[3] = 10.0 / 1000.0;
    g.matrix[1] = g.matrix[2] = 0.0;
    g.item = static_cast<std::uint32_t>(b.list().items.size() - 1);
    b.list().glyphs.push_back(g);
    x += bytes && g.glyph_id ? plot_test::advance_em(*bytes, static_cast<std::uint16_t>(g.glyph_id)) * 10 : 7;
  }
}

struct FontsListed {
  std::size_t count = 0;
  std::vector<std::string> rows;
};

// pdffonts' rows below its two header lines.
FontsListed pdffonts(const std::string& pdf) {
  FontsListed f;
  std::istringstream in(plot_test::run_on_pdf(pdf, "pdffonts").output);
  std::string line;
  for (int i = 0; i < 2 && std::getline(in, line);) ++i;
  while (std::getline(in, line))
    if (!line.empty()) f.rows.push_back(line);
  f.count = f.rows.size();
  return f;
}

TEST(PdfText, TrueTypeTextIsEmbeddedSubsetAndSearchable) {
  if (!plot_test::have_pdf_tools()) GTEST_SKIP() << "qpdf and poppler-utils are not installed";
  const auto dejavu = plot_test::dejavu_sans();
  if (!dejavu) GTEST_SKIP() << "DejaVu Sans is not installed";
  PageBuilder b;
  add_text(b, {dejavu, 0}, "Hello");
  const std::string pdf = write_page(b.page, true, true);
  EXPECT_TRUE(plot_test::qpdf_ok(pdf));
  const FontsListed fonts = pdffonts(pdf);
  ASSERT_EQ(fonts.count, 1u);
  const std::string& row = fonts.rows[0];
  EXPECT_NE(row.find("DejaVuSans"), std::string::npos) << row;
  EXPECT_NE(row.find("CID TrueType"), std::string::npos) << row;
  EXPECT_NE(row.find("Identity-H"), std::string::npos) << row;
  EXPECT_NE(row.find("yes yes yes"), std::string::npos) << row;  // emb, sub, uni
  EXPECT_EQ(plot_test::run_on_pdf(pdf, "pdftotext", "-").output.substr(0, 5), "Hello");
  // The subset holds a handful of glyphs: far smaller than the face.
  EXPECT_LT(pdf.size(), dejavu->bytes.size() / 10);
  // The same page gives the same bytes, font included.
  EXPECT_EQ(pdf, write_page(b.page, true, true));
  // And the glyphs are drawn: ink where the H is.
  const auto pic = plot_test::rasterise(pdf, 288);
  ASSERT_TRUE(pic);
  bool ink = false;
  for (int x = 20 * 4; x < 27 * 4; ++x)
    for (int y = (100 - 47) * 4; y < (100 - 40) * 4; ++y) ink = ink || pic->dark(x, y);
  EXPECT_TRUE(ink);
}

TEST(PdfText, FacesThatCannotBeEmbeddedAreDrawnAsOutlines) {
  if (!plot_test::have_pdf_tools()) GTEST_SKIP() << "qpdf and poppler-utils are not installed";
  const auto dejavu = plot_test::dejavu_sans();
  if (!dejavu) GTEST_SKIP() << "DejaVu Sans is not installed";
  // A PostScript-flavoured face: the permission check refuses it before anything reads it.
  std::vector<std::uint8_t> otto{'O', 'T', 'T', 'O'};
  otto.resize(12);
  struct Case {
    const char* what;
    fonts::FontFace face;
    bool embedding;
  };
  for (const Case& c : {Case{"text as outlines", {dejavu, 0}, false},
                        Case{"restricted licence", {plot_test::with_fs_type(*dejavu, 0x0002), 0}, true},
                        Case{"no subsetting", {plot_test::with_fs_type(*dejavu, 0x0100), 0}, true},
                        Case{"CFF outlines", {plot_test::font_file(otto), 0}, true},
                        Case{"no such face", {dejavu, 3}, true}}) {
    PageBuilder b;
    add_text(b, c.face, "Hi");
    const std::string pdf = write_page(b.page, c.embedding);
    EXPECT_TRUE(plot_test::qpdf_ok(pdf)) << c.what;
    EXPECT_EQ(pdffonts(pdf).count, 0u) << c.what;
    EXPECT_EQ(count_of(pdf, "Tj"), 0u) << c.what;
    EXPECT_EQ(count_lines(pdf, "f"), 2u) << c.what;  // each glyph's outline fill
  }
}

TEST(PdfText, AFarOrDegenerateGlyphIsDrawnAsItsFill) {
  if (!plot_test::have_pdf_tools()) GTEST_SKIP() << "qpdf and poppler-utils are not installed";
  const auto dejavu = plot_test::dejavu_sans();
  if (!dejavu) GTEST_SKIP() << "DejaVu Sans is not installed";
  PageBuilder b;
  add_text(b, {dejavu, 0}, "abcd");
  b.list().glyphs[0].origin = {5e7, 40};                          // placed out of range
  b.list().glyphs[1].matrix[2] = b.list().glyphs[1].matrix[0];    // y em parallel to x em
  b.list().glyphs[1].matrix[3] = b.list().glyphs[1].matrix[1];
  b.list().glyphs[3].layout_flags = 0;                            // not a glyph the layout vouches for
  const std::string pdf = write_page(b.page);
  EXPECT_TRUE(plot_test::qpdf_ok(pdf));
  EXPECT_EQ(count_of(pdf, "Tj"), 1u);
  EXPECT_EQ(count_lines(pdf, "f"), 3u);
  // Mirrored text (y em pointing down) is drawn as a glyph.
  PageBuilder m;
  add_text(m, {dejavu, 0}, "d");
  m.list().glyphs[0].matrix[3] = -0.01;
  EXPECT_EQ(count_of(write_page(m.page), "Tj"), 1u);
}

TEST(PdfText, TheSixtyFifthFaceIsDrawnAsOutlines) {
  if (!plot_test::have_pdf_tools()) GTEST_SKIP() << "qpdf and poppler-utils are not installed";
  const auto dejavu = plot_test::dejavu_sans();
  if (!dejavu) GTEST_SKIP() << "DejaVu Sans is not installed";
  PageBuilder b;
  // A refused face first: it does not count towards the 64.
  add_text(b, {plot_test::with_fs_type(*dejavu, 0x0002), 0}, "x", {5, 5});
  for (int i = 0; i < 65; ++i) {
    auto copy = plot_test::font_file(dejavu->bytes);
    add_text(b, {copy, 0}, "A", {5.0 + (i % 20) * 9, 15.0 + (i / 20) * 15});
  }
  plot::PdfDocument doc(false, {});
  plot::PdfFontCache fonts(true);
  ASSERT_TRUE(plot::draw_pdf_page(doc, b.page, fonts));
  EXPECT_EQ(fonts.embedded(), 64u);
  const auto bytes = doc.finish();
  ASSERT_TRUE(bytes);
  EXPECT_TRUE(plot_test::qpdf_ok(*bytes));
  EXPECT_EQ(count_of(*bytes, "/FontFile2"), 64u);
  EXPECT_EQ(count_of(*bytes, "Tj"), 64u);
  EXPECT_EQ(count_lines(*bytes, "f"), 2u);  // the refused face and the 65th
}

TEST(PdfText, EachFaceIsDecidedOncePerDocument) {
  const auto dejavu = plot_test::dejavu_sans();
  if (!dejavu) GTEST_SKIP() << "DejaVu Sans is not installed";
  plot::PdfDocument doc(true, {});
  plot::PdfFontCache fonts(true);
  const auto first = plot::pdf_font_for_face(fonts, doc, {dejavu, 0});
  ASSERT_TRUE(first);
  EXPECT_EQ(plot::pdf_font_for_face(fonts, doc, {dejavu, 0}), first);
  EXPECT_EQ(fonts.embedded(), 1u);
  // The same bytes in another buffer are another face; the same buffer's face 1 does not exist.
  EXPECT_NE(plot::pdf_font_for_face(fonts, doc, {plot_test::font_file(dejavu->bytes), 0}), first);
  EXPECT_FALSE(plot::pdf_font_for_face(fonts, doc, {dejavu, 1}));
  EXPECT_EQ(fonts.embedded(), 2u);
  // With embedding off nothing is embedded.
  plot::PdfFontCache off(false);
  EXPECT_FALSE(plot::pdf_font_for_face(off, doc, {dejavu, 0}));
}

}  // namespace
