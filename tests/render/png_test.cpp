#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "render/png.hpp"
#include "render_test_util.hpp"
#include "test_files.hpp"

namespace {

using namespace ovik::render;

Pixmap gradient(std::uint32_t w, std::uint32_t h) {
  Pixmap p{w, h, std::vector<std::uint8_t>(std::size_t{w} * h * 4)};
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x) {
      std::uint8_t* q = &p.rgba[(std::size_t{y} * w + x) * 4];
      q[0] = static_cast<std::uint8_t>(x * 7 + y);
      q[1] = static_cast<std::uint8_t>(y * 3);
      q[2] = static_cast<std::uint8_t>((x ^ y) & 0xFF);
      q[3] = 255;
    }
  return p;
}

TEST(PngEncode, RoundTripsPixelsThroughEveryFilter) {
  for (auto [w, h] : {std::pair<std::uint32_t, std::uint32_t>{1, 1}, {3, 2}, {1000, 300}, {37, 131}}) {
    SCOPED_TRACE(w);
    const Pixmap p = gradient(w, h);
    const auto png = encode_pixmap_png(p);
    ASSERT_TRUE(png);
    const auto img = render_test::read_png(*png);
    ASSERT_TRUE(img);
    EXPECT_EQ(img->width, w);
    EXPECT_EQ(img->height, h);
    EXPECT_EQ(img->rgba, p.rgba);
  }
}

TEST(PngEncode, OneByOneIsSignatureHeaderOneIdatAndEnd) {
  const auto png = encode_pixmap_png(Pixmap{1, 1, {1, 2, 3, 255}});
  ASSERT_TRUE(png);
  std::vector<std::string> chunks;
  for (std::size_t at = 8; at + 8 <= png->size();) {
    const std::uint32_t len = render_test::be32(*png, at);
    chunks.push_back(png->substr(at + 4, 4));
    if (chunks.back() == "IDAT") {
      EXPECT_EQ(static_cast<unsigned char>((*png)[at + 8]), 0x78);
      EXPECT_EQ(static_cast<unsigned char>((*png)[at + 9]), 0x9C);
    }
    at += 12 + len;
  }
  EXPECT_EQ(chunks, (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));
}

TEST(PngEncode, AlphaIsUndone) {
  const auto png = encode_pixmap_png(Pixmap{2, 1, {64, 64, 64, 128, 5, 6, 7, 0}});
  ASSERT_TRUE(png);
  const auto img = render_test::read_png(*png);
  ASSERT_TRUE(img);
  EXPECT_EQ(img->rgba, (std::vector<std::uint8_t>{128, 128, 128, 128, 0, 0, 0, 0}));
}

TEST(PngEncode, ThreadCountDoesNotChangeTheBytes) {
  const Pixmap p = gradient(300, 700);
  const std::span<const std::uint8_t> rows(p.rgba);
  const auto one = compress_png_rows(rows, std::nullopt, 1200, 4, 50, 6, true, 1);
  const auto many = compress_png_rows(rows, std::nullopt, 1200, 4, 50, 6, true, 8);
  ASSERT_TRUE(one && many);
  ASSERT_EQ(one->size(), 14u);
  for (std::size_t i = 0; i < one->size(); ++i) {
    EXPECT_EQ((*one)[i].bytes, (*many)[i].bytes);
    EXPECT_EQ((*one)[i].adler, (*many)[i].adler);
    EXPECT_EQ((*one)[i].filtered_length, 50u * 1201);
  }
}

TEST(PngBands, WriterRefusesWrongBandsAndShortImages) {
  std::string out;
  EXPECT_EQ(BandedPngWriter::begin(out, 0, 5).error(), "cannot encode an empty image");
  auto w = BandedPngWriter::begin(out, 1000, 20);
  ASSERT_TRUE(w);
  const std::vector<std::uint8_t> narrow(999 * 4), row(1000 * 4);
  EXPECT_EQ(w->write_band(narrow).error(), "a 999 px wide band for a 1000 px wide image");
  for (int i = 0; i < 10; ++i) ASSERT_TRUE(w->write_band(row));
  EXPECT_EQ(w->finish().error(), "10 of the image's 20 rows were written");
  const std::vector<std::uint8_t> eleven(1000 * 4 * 11);
  EXPECT_EQ(w->write_band(eleven).error(), "more than the image's 20 rows");
}

TEST(PngBands, IdatChunksAppearOncePerJobOfRows) {
  // 4000 row bytes: 131 rows per job, so nothing is written before the 131st row arrives.
  std::string out;
  auto w = BandedPngWriter::begin(out, 1000, 200);
  ASSERT_TRUE(w);
  const std::vector<std::uint8_t> row(4000, 7);
  const std::size_t header = out.size();
  for (int i = 0; i < 130; ++i) ASSERT_TRUE(w->write_band(row));
  EXPECT_EQ(out.size(), header);
  ASSERT_TRUE(w->write_band(row));
  EXPECT_GT(out.size(), header);
}

TEST(PngEncode, PngcheckAccepts) {
  if (ovik_test::run_shell("command -v pngcheck >/dev/null 2>&1").status != 0) GTEST_SKIP() << "pngcheck is not installed";
  const auto png = encode_pixmap_png(gradient(640, 480));
  ASSERT_TRUE(png);
  const auto path = std::filesystem::temp_directory_path() / ("ovik-render-png-" + std::to_string(::getpid()) + ".png");
  std::ofstream(path, std::ios::binary) << *png;
  const auto r = ovik_test::run_shell("pngcheck " + path.string() + " 2>&1");
  std::filesystem::remove(path);
  EXPECT_EQ(r.status, 0) << r.output;
}

TEST(PaintOutsideRect, WhitensOnlyOutside) {
  Pixmap p{4, 3, std::vector<std::uint8_t>(4 * 3 * 4, 0)};
  paint_outside_rect(p, 0.6, 0.4, 3.4, 2.5);  // rounds to 1, 0, 3, 3 (halves away from zero)
  for (std::uint32_t y = 0; y < 3; ++y)
    for (std::uint32_t x = 0; x < 4; ++x) {
      const bool inside = x >= 1 && x < 3;
      EXPECT_EQ(p.rgba[(y * 4 + x) * 4], inside ? 0 : 255) << x << "," << y;
    }
  Pixmap q{2, 2, std::vector<std::uint8_t>(16, 9)};
  paint_outside_rect(q, -5, -5, 50, 50);
  EXPECT_EQ(q.rgba, std::vector<std::uint8_t>(16, 9));
}

}  // namespace

namespace {

// The compressed stream does not depend on how the rows are handed over (only its division into
// IDAT chunks does).
std::string idat_stream(const std::string& png) {
  std::string data;
  for (std::size_t at = 8; at + 12 <= png.size();) {
    const std::uint32_t len = render_test::be32(png, at);
    if (png.compare(at + 4, 4, "IDAT") == 0) data += png.substr(at + 8, len);
    at += 12 + len;
  }
  return data;
}

TEST(PngBands, BandSizesGiveTheSameStream) {
  using namespace ovik::render;
  const std::uint32_t w = 700, h = 900;  // 2800 row bytes: 187 rows per job
  std::vector<std::uint8_t> rows(std::size_t{w} * h * 4);
  for (std::size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<std::uint8_t>((i * 2654435761u) >> 13);
  std::vector<std::string> files;
  for (std::size_t band : {std::size_t{1}, std::size_t{187}, std::size_t{500}, std::size_t{900}}) {
    std::string out;
    auto writer = BandedPngWriter::begin(out, w, h);
    ASSERT_TRUE(writer);
    for (std::size_t y = 0; y < h; y += band) {
      const std::size_t n = std::min<std::size_t>(band, h - y);
      ASSERT_TRUE(writer->write_band(std::span<const std::uint8_t>(rows).subspan(y * w * 4, n * w * 4)));
    }
    ASSERT_TRUE(writer->finish());
    files.push_back(std::move(out));
  }
  for (std::size_t i = 1; i < files.size(); ++i)
    EXPECT_TRUE(idat_stream(files[i]) == idat_stream(files[0])) << "band set " << i;
  const auto img = render_test::read_png(files[0]);
  ASSERT_TRUE(img);
  EXPECT_TRUE(img->rgba == rows);
}

}  // namespace
