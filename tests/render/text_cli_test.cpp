// Texts in the program's pictures: `convert` of DXF texts to PNG, the ink measured in drawing
// units.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "render_test_util.hpp"
#include "test_files.hpp"
#include "test_paths.hpp"

namespace {

namespace fs = std::filesystem;

std::string sh_quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

struct TextDir {
  fs::path path;
  TextDir() {
    path = fs::temp_directory_path() /
           ("ovik-text-cli-" + std::to_string(::getpid()) + "-" + std::to_string(reinterpret_cast<std::uintptr_t>(this)));
    fs::create_directories(path);
  }
  ~TextDir() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

// A TEXT entity's groups after its layer: the value, the height, then any extra groups.
std::string text_dxf(const std::string& value, const std::string& extra = "", const std::string& tables = "") {
  std::string s;
  if (!tables.empty()) s += "0\nSECTION\n2\nTABLES\n" + tables + "0\nENDSEC\n";
  s += "0\nSECTION\n2\nENTITIES\n0\nTEXT\n8\n0\n10\n0.0\n20\n0.0\n30\n0.0\n40\n6.0\n1\n" + value + "\n" + extra;
  return s + "0\nENDSEC\n0\nEOF\n";
}

struct Ink {
  double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
  bool white = false;
};

// The ink of a picture of the window -2,-4 to 12,10 at 2400 × 1600 (114.29 pixels per unit), in
// drawing units: pixel edges, so a stroke's ink runs a little past its points.
Ink picture_ink(const std::string& png) {
  const auto img = render_test::read_png(png);
  Ink ink;
  if (!img) return ink;
  const double s = 1600.0 / 14.0, cx = 5.0, cy = 3.0;
  for (std::uint32_t y = 0; y < img->height; ++y)
    for (std::uint32_t x = 0; x < img->width; ++x) {
      if (!render_test::inked(*img, x, y)) continue;
      const std::uint8_t* p = img->at(x, y);
      ink.white = ink.white || (p[0] > 200 && p[1] > 200 && p[2] > 200);
      ink.x0 = std::min(ink.x0, (x - 1200.0) / s + cx);
      ink.x1 = std::max(ink.x1, (x + 1 - 1200.0) / s + cx);
      ink.y1 = std::max(ink.y1, (800.0 - y) / s + cy);
      ink.y0 = std::min(ink.y0, (800.0 - y - 1) / s + cy);
    }
  return ink;
}

ovik_test::ShellOutput convert(const fs::path& in, const fs::path& out) {
  return ovik_test::run_shell("OVIK_LOCALE=en " + sh_quote(ovik_test::cli_exe()) + " convert " + sh_quote(in.string()) +
                              " " + sh_quote(out.string()) + " --window=-2,-4,12,10 2>&1");
}

TEST(TextPictures, InkWhereTheTextIs) {
  const std::string missing_style =
      "0\nTABLE\n2\nSTYLE\n70\n1\n0\nSTYLE\n2\nMissing\n70\n0\n40\n0.0\n41\n1.0\n50\n0.0\n71\n0\n42\n2.5\n3\n"
      "nosuchfont.shx\n4\n\n0\nENDTAB\n";
  struct Case {
    const char* name;
    std::string dxf;
    double x0, y0, x1, y1;
  } cases[] = {
      {"left", text_dxf("AB"), 0, 0, 9.6, 6},
      {"center on its second point", text_dxf("AB", "72\n1\n11\n0.0\n21\n0.0\n31\n0.0\n"), -4.8, 0, 4.8, 6},
      // Its cap height reaches x = -6, past the picture's left edge at -5.5.
      {"rotated 90", text_dxf("AB", "50\n90.0\n"), -5.5, 0, 0, 9.6},
      {"underlined", text_dxf("%%uAB"), 0, -1.2, 9.6, 6},
      {"style font missing", text_dxf("AB", "7\nMissing\n", missing_style), 0, 0, 9.6, 6},
      {"right, top", text_dxf("AB", "72\n2\n73\n3\n11\n9.6\n21\n6.0\n31\n0.0\n"), 0, 0, 9.6, 6},
  };
  TextDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path in = dir.path / "t.dxf", out = dir.path / "t.png";
    std::ofstream(in, std::ios::trunc) << c.dxf;
    const auto r = convert(in, out);
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.output.find("not drawn yet"), std::string::npos) << r.output;
    const Ink ink = picture_ink(ovik_test::read_file_bytes(out));
    EXPECT_TRUE(ink.white);
    constexpr double kTwoPixels = 2.0 / (1600.0 / 14.0);
    EXPECT_NEAR(ink.x0, c.x0, kTwoPixels);
    EXPECT_NEAR(ink.y0, c.y0, kTwoPixels);
    EXPECT_NEAR(ink.x1, c.x1, kTwoPixels);
    EXPECT_NEAR(ink.y1, c.y1, kTwoPixels);
  }
}

TEST(TextPictures, LongAndAnnotativeTexts) {
  TextDir dir;
  const fs::path in = dir.path / "long.dxf", out = dir.path / "long.png";
  std::ofstream(in) << text_dxf(std::string(10'001, 'M'));
  const auto r = convert(in, out);
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_TRUE(render_test::read_png(ovik_test::read_file_bytes(out)));

  // An annotative style: drawn as stored, and the conversion says so.
  const std::string anno_style =
      "0\nTABLE\n2\nSTYLE\n70\n1\n0\nSTYLE\n2\nAnno\n70\n0\n40\n0.0\n41\n1.0\n50\n0.0\n71\n0\n42\n2.5\n3\n"
      "txt\n4\n\n1001\nAcadAnnotative\n1000\nAnnotativeData\n1002\n{\n1070\n1\n1070\n1\n1002\n}\n0\nENDTAB\n";
  const fs::path ai = dir.path / "anno.dxf", ao = dir.path / "anno.png";
  std::ofstream(ai) << text_dxf("AB", "7\nAnno\n", anno_style);
  const auto ar = convert(ai, ao);
  ASSERT_EQ(ar.status, 0) << ar.output;
  const Ink ink = picture_ink(ovik_test::read_file_bytes(ao));
  EXPECT_NEAR(ink.x1, 9.6, 0.02);
  EXPECT_NE(ar.output.find("annotative texts are drawn at their stored size"), std::string::npos) << ar.output;
}

}  // namespace
