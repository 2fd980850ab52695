// The program's SVG output end to end: exact documents for small drawings, every shared-corpus
// drawing accepted by xmllint and drawn by rsvg-convert with its ink where the PNG picture puts
// it, reproducible bytes, and a failed convert that leaves an existing file alone.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "../render/render_test_util.hpp"
#include "plot_test_util.hpp"
#include "test_files.hpp"
#include "test_paths.hpp"

namespace {

namespace fs = std::filesystem;
using plot_test::quoted;

using plot_test::cli;

const char* kRedLine =
    "0\nSECTION\n2\nENTITIES\n0\nLINE\n5\n100\n8\n0\n62\n1\n10\n0\n20\n0\n30\n0\n11\n100\n21\n50\n31\n0\n"
    "0\nENDSEC\n0\nEOF\n";

class CliSvg : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!plot_test::have("xmllint") || !plot_test::have("rsvg-convert")) GTEST_SKIP() << "xmllint or rsvg-convert missing";
  }
  fs::path write(const std::string& name, const std::string& text) {
    const fs::path p = dir_.path() / name;
    std::ofstream(p, std::ios::binary) << text;
    return p;
  }
  bool readable(const fs::path& svg) {
    return ovik_test::run_shell("xmllint --noout " + quoted(svg.string()) + " 2>&1").status == 0 &&
           ovik_test::run_shell("rsvg-convert " + quoted(svg.string()) + " -o " + quoted(svg.string() + ".png") + " 2>&1")
                   .status == 0;
  }
  ovik_test::TempFolder dir_;
};

TEST_F(CliSvg, ANewDrawingIsTheBackgroundAlone) {
  const fs::path out = dir_.path() / "e.svg";
  const auto r = cli("run --export " + quoted(out.string()));
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(ovik_test::read_file_bytes(out),
            "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 1.0400000 1.0400000\" width=\"1600\" "
            "height=\"1600\"><rect width=\"100%\" height=\"100%\" fill=\"white\"/></svg>");
}

TEST_F(CliSvg, ARedLineAndAWindow) {
  const fs::path in = write("line.dxf", kRedLine);
  const fs::path out = dir_.path() / "line.svg";
  auto r = cli("convert " + quoted(in.string()) + " " + quoted(out.string()));
  ASSERT_EQ(r.status, 0) << r.output;
  const std::string svg = ovik_test::read_file_bytes(out);
  EXPECT_EQ(svg,
            "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 104.000000 54.000000\" width=\"1600\" "
            "height=\"831\"><rect width=\"100%\" height=\"100%\" fill=\"white\"/><polyline fill=\"none\" "
            "stroke=\"#ff0000\" stroke-width=\"0.069333\" stroke-linecap=\"round\" stroke-linejoin=\"round\" "
            "points=\"2.000000,52.000000 102.000000,2.000000 \"/></svg>");
  EXPECT_TRUE(readable(out));
  r = cli("convert " + quoted(in.string()) + " " + quoted(out.string()) + " --window=0,0,150,100");
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_TRUE(ovik_test::read_file_bytes(out).starts_with(
      "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 150.000000 100.000000\" width=\"1600\" height=\"1067\">"));
  // Colour 7 prints black.
  std::string white = kRedLine;
  white.replace(white.find("62\n1\n"), 5, "62\n7\n");
  const fs::path in7 = write("seven.dxf", white);
  ASSERT_EQ(cli("convert " + quoted(in7.string()) + " " + quoted(out.string())).status, 0);
  EXPECT_NE(ovik_test::read_file_bytes(out).find("stroke=\"#000000\""), std::string::npos);
}

// Coordinates near the largest double: the view box stays finite and readable, the document's
// units scaled so that the view is 1600 of them; the line still runs corner to corner.
TEST_F(CliSvg, HugeCoordinatesGiveAValidViewBox) {
  struct Case {
    const char* a;
    const char* b;
    std::string view_box, points;
  };
  const std::vector<Case> cases = {
      {"-1e308", "1e308", "viewBox=\"0 0 1600.000000 1600.000000\"", "points=\"30.769231,1569.230769 1569.230769,30.769231 \""},
      {"-1.7e308", "1.7e308", "viewBox=\"0 0 1600.000000 1600.000000\"", "points=\"30.769231,1569.230769 1569.230769,30.769231 \""},
      {"1e300", "3e300", "viewBox=\"0 0 1600.000000 1600.000000\"", "points=\"30.769231,1569.230769 1569.230769,30.769231 \""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.a);
    const std::string dxf = std::string("0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n") + c.a + "\n20\n" + c.a +
                            "\n11\n" + c.b + "\n21\n" + c.b + "\n0\nENDSEC\n0\nEOF\n";
    const fs::path in = write("huge.dxf", dxf);
    const fs::path out = dir_.path() / "huge.svg";
    const auto r = cli("convert " + quoted(in.string()) + " " + quoted(out.string()));
    ASSERT_EQ(r.status, 0) << r.output;
    const std::string svg = ovik_test::read_file_bytes(out);
    EXPECT_NE(svg.find(c.view_box), std::string::npos) << svg;
    EXPECT_NE(svg.find("height=\"1600\""), std::string::npos) << svg;
    EXPECT_NE(svg.find(c.points), std::string::npos) << svg;
    EXPECT_TRUE(readable(out)) << svg;
  }
}

TEST_F(CliSvg, TheSameDrawingGivesTheSameBytesAndAFailureKeepsTheOldFile) {
  const fs::path in = write("line.dxf", kRedLine);
  const fs::path a = dir_.path() / "a.svg", b = dir_.path() / "b.svg";
  ASSERT_EQ(cli("convert " + quoted(in.string()) + " " + quoted(a.string())).status, 0);
  ASSERT_EQ(cli("convert " + quoted(in.string()) + " " + quoted(b.string())).status, 0);
  EXPECT_EQ(ovik_test::read_file_bytes(a), ovik_test::read_file_bytes(b));

  const fs::path bad = write("bad.dxf", "not a drawing\n");
  const fs::path old = write("out.svg", "the old file");
  const auto r = cli("convert " + quoted(bad.string()) + " " + quoted(old.string()));
  EXPECT_EQ(r.status, 256) << r.output;
  EXPECT_EQ(ovik_test::read_file_bytes(old), "the old file");
  for (const auto& entry : fs::directory_iterator(dir_.path()))
    EXPECT_EQ(entry.path().filename().string().find(".ovik-tmp-"), std::string::npos) << entry.path();
}

// The window of the drawing's extents widened to 3 : 2 around their centre, so that the
// 1600-pixel SVG and the 2400 × 1600 PNG show the same area.
std::optional<std::array<double, 4>> framing(const fs::path& dxf) {
  const auto info = cli("info " + quoted(dxf.string()));
  const std::size_t brace = info.output.find('{');
  if (info.status != 0 || brace == std::string::npos) return std::nullopt;
  const nlohmann::json j = nlohmann::json::parse(info.output.substr(brace, info.output.rfind('}') - brace + 1), nullptr, false);
  if (!j.is_object() || !j.contains("extents") || !j["extents"].is_array()) return std::nullopt;
  const double x0 = j["extents"][0][0], y0 = j["extents"][0][1], x1 = j["extents"][1][0], y1 = j["extents"][1][1];
  if (!(x1 > x0) || !(y1 > y0)) return std::nullopt;
  double w = (x1 - x0) * 1.1, h = (y1 - y0) * 1.1;
  if (w < h * 1.5) w = h * 1.5;
  else h = w / 1.5;
  const double cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
  return std::array<double, 4>{cx - w / 2, cy - h / 2, cx + w / 2, cy + h / 2};
}

TEST_F(CliSvg, EveryCorpusDrawingIsReadableAndInkedWhereThePictureIs) {
  std::size_t compared = 0;
  for (const auto& entry : fs::directory_iterator(ovik_test::corpus_dxf_dir())) {
    const fs::path dxf = entry.path();
    const fs::path svg = dir_.path() / "c.svg", png = dir_.path() / "c.png";
    const auto r = cli("convert " + quoted(dxf.string()) + " " + quoted(svg.string()));
    ASSERT_EQ(r.status, 0) << dxf << r.output;
    EXPECT_TRUE(readable(svg)) << dxf;

    const auto window = framing(dxf);
    if (!window) continue;
    std::ostringstream wtext;
    wtext.precision(17);
    wtext << "--window=" << (*window)[0] << ',' << (*window)[1] << ',' << (*window)[2] << ',' << (*window)[3];
    const std::string w = wtext.str();
    ASSERT_EQ(cli("convert " + quoted(dxf.string()) + " " + quoted(svg.string()) + " " + w).status, 0) << dxf;
    ASSERT_EQ(cli("convert " + quoted(dxf.string()) + " " + quoted(png.string()) + " " + w).status, 0) << dxf;
    ASSERT_EQ(ovik_test::run_shell("rsvg-convert -w 2400 -h 1600 " + quoted(svg.string()) + " -o " +
                                   quoted((dir_.path() / "s.png").string()))
                  .status,
              0);
    const auto a = render_test::read_png(ovik_test::read_file_bytes(png));
    const auto b = render_test::read_png(ovik_test::read_file_bytes(dir_.path() / "s.png"));
    ASSERT_TRUE(a && b) << dxf;
    ASSERT_EQ(a->width, b->width);
    ASSERT_EQ(a->height, b->height);
    static const std::uint8_t kWhite[3] = {255, 255, 255};
    const auto near_ink = [](const render_test::Image& img, int x, int y, const std::uint8_t* bg) {
      for (int dy = -3; dy <= 3; ++dy)
        for (int dx = -3; dx <= 3; ++dx) {
          const int px = x + dx, py = y + dy;
          if (px >= 0 && py >= 0 && px < static_cast<int>(img.width) && py < static_cast<int>(img.height) &&
              render_test::inked(img, px, py, bg))
            return true;
        }
      return false;
    };
    std::size_t png_ink = 0, png_matched = 0, svg_ink = 0, svg_matched = 0;
    for (std::uint32_t y = 0; y < a->height; y += 3)
      for (std::uint32_t x = 0; x < a->width; x += 3) {
        if (render_test::inked(*a, x, y)) {
          ++png_ink;
          png_matched += near_ink(*b, static_cast<int>(x), static_cast<int>(y), kWhite);
        }
        if (render_test::inked(*b, x, y, kWhite)) {
          ++svg_ink;
          svg_matched += near_ink(*a, static_cast<int>(x), static_cast<int>(y), nullptr);
        }
      }
    if (png_ink == 0 && svg_ink == 0) continue;
    EXPECT_GE(png_matched, png_ink * 95 / 100) << dxf << ": " << png_matched << " of " << png_ink;
    EXPECT_GE(svg_matched, svg_ink * 95 / 100) << dxf << ": " << svg_matched << " of " << svg_ink;
    ++compared;
  }
  EXPECT_GT(compared, 5u);
}

}  // namespace
