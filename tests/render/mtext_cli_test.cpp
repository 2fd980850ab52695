// Multiline texts in the program's pictures: `convert` of DXF multiline texts and multi-line
// attributes to PNG, the ink measured in drawing units region by region.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "render_test_util.hpp"
#include "test_files.hpp"
#include "test_paths.hpp"

namespace mtext_cli_tests {

namespace fs = std::filesystem;

std::string sh_quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

struct Dir {
  fs::path path;
  Dir() {
    path = fs::temp_directory_path() /
           ("ovik-mtext-cli-" + std::to_string(::getpid()) + "-" + std::to_string(reinterpret_cast<std::uintptr_t>(this)));
    fs::create_directories(path);
  }
  ~Dir() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

// The window -2,-4 to 12,10 at 2400 × 1600: 114.29 pixels per unit.
constexpr double kScale = 1600.0 / 14.0;
constexpr double kTwoPixels = 2.0 / kScale;

struct Ink {
  double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
  bool any() const { return x0 <= x1; }
};

// The ink inside a region of the drawing whose pixels pass the test, in drawing units (pixel
// edges).
Ink ink_in(const render_test::Image& img, double rx0, double ry0, double rx1, double ry1,
           const std::function<bool(const std::uint8_t*)>& take) {
  Ink ink;
  for (std::uint32_t y = 0; y < img.height; ++y)
    for (std::uint32_t x = 0; x < img.width; ++x) {
      const double dx = (x + 0.5 - 1200.0) / kScale + 5.0, dy = (800.0 - y - 0.5) / kScale + 3.0;
      if (dx < rx0 || dx > rx1 || dy < ry0 || dy > ry1) continue;
      if (!render_test::inked(img, x, y) || !take(img.at(x, y))) continue;
      ink.x0 = std::min(ink.x0, (x - 1200.0) / kScale + 5.0);
      ink.x1 = std::max(ink.x1, (x + 1 - 1200.0) / kScale + 5.0);
      ink.y1 = std::max(ink.y1, (800.0 - y) / kScale + 3.0);
      ink.y0 = std::min(ink.y0, (800.0 - y - 1) / kScale + 3.0);
    }
  return ink;
}

bool red(const std::uint8_t* p) { return p[0] > 200 && p[1] < 80 && p[2] < 80; }
bool white(const std::uint8_t* p) { return p[0] > 200 && p[1] > 200 && p[2] > 200; }
bool anything(const std::uint8_t*) { return true; }

std::optional<render_test::Image> convert(const Dir& dir, const std::string& dxf, std::string* output = nullptr) {
  const fs::path in = dir.path / "m.dxf", out = dir.path / "m.png";
  std::ofstream(in, std::ios::trunc) << dxf;
  const auto r = ovik_test::run_shell("OVIK_LOCALE=en " + sh_quote(ovik_test::cli_exe()) + " convert " +
                                      sh_quote(in.string()) + " " + sh_quote(out.string()) +
                                      " --window=-2,-4,12,10 2>&1");
  EXPECT_EQ(r.status, 0) << r.output;
  if (output) *output = r.output;
  return render_test::read_png(ovik_test::read_file_bytes(out));
}

TEST(MtextPictures, TwoParagraphsWithAnInlineColour) {
  // Height 1 at (0, 8): the first paragraph red on the first line (baseline 7), the second white
  // one line pitch (5/3 of the height) lower.
  const std::string dxf =
      "0\nSECTION\n2\nENTITIES\n0\nMTEXT\n8\n0\n10\n0.0\n20\n8.0\n30\n0.0\n40\n1.0\n41\n0.0\n71\n1\n"
      "1\n{\\C1;AB}\\PCD\n0\nENDSEC\n0\nEOF\n";
  Dir dir;
  std::string output;
  const auto img = convert(dir, dxf, &output);
  ASSERT_TRUE(img);
  EXPECT_EQ(output.find("not drawn yet"), std::string::npos) << output;
  const Ink first = ink_in(*img, -2, -4, 12, 10, red);
  ASSERT_TRUE(first.any());
  EXPECT_NEAR(first.y0, 7, kTwoPixels);
  EXPECT_NEAR(first.y1, 8, kTwoPixels);
  EXPECT_NEAR(first.x0, 0, kTwoPixels);
  const Ink second = ink_in(*img, -2, -4, 12, 10, white);
  ASSERT_TRUE(second.any());
  EXPECT_NEAR(second.y0, 8 - 1 - 5.0 / 3.0, kTwoPixels);
  EXPECT_NEAR(second.y1, 8 - 5.0 / 3.0, kTwoPixels);
  EXPECT_NEAR(second.x0, 0, kTwoPixels);
}

TEST(MtextPictures, MultiLineAttributeIsDrawnFromItsMultiLineForm) {
  // A reference with one multi-line attribute: its single-line data stands at (0, -3), its
  // multi-line form at (6, 2) with two lines.
  const std::string dxf =
      "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n8\n0\n2\nB\n70\n2\n10\n0.0\n20\n0.0\n30\n0.0\n3\nB\n0\nENDBLK\n8\n0\n"
      "0\nENDSEC\n"
      "0\nSECTION\n2\nENTITIES\n0\nINSERT\n8\n0\n66\n1\n2\nB\n10\n0.0\n20\n0.0\n30\n0.0\n"
      "0\nATTRIB\n8\n0\n10\n0.0\n20\n-3.0\n30\n0.0\n40\n1.0\n1\nX\n2\nNOTE\n70\n0\n"
      "101\nEmbedded Object\n10\n6.0\n20\n2.0\n30\n0.0\n40\n1.0\n41\n0.0\n71\n1\n1\nX\\PY\n"
      "0\nSEQEND\n8\n0\n0\nENDSEC\n0\nEOF\n";
  Dir dir;
  std::string output;
  const auto img = convert(dir, dxf, &output);
  ASSERT_TRUE(img);
  EXPECT_EQ(output.find("not drawn yet"), std::string::npos) << output;
  const Ink upper = ink_in(*img, 5, 0.5, 12, 10, anything);
  ASSERT_TRUE(upper.any());
  EXPECT_NEAR(upper.x0, 6, kTwoPixels);
  EXPECT_NEAR(upper.y0, 1, kTwoPixels);
  EXPECT_NEAR(upper.y1, 2, kTwoPixels);
  const Ink lower = ink_in(*img, 5, -4, 12, 0.5, anything);
  ASSERT_TRUE(lower.any());
  EXPECT_NEAR(lower.y0, 1 - 5.0 / 3.0, kTwoPixels);
  EXPECT_NEAR(lower.y1, 2 - 5.0 / 3.0, kTwoPixels);
  // Nothing at the single-line position.
  EXPECT_FALSE(ink_in(*img, -2, -4, 4, 0, anything).any());
}

}  // namespace mtext_cli_tests
