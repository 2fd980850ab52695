// The program's PDF output end to end: convert and run --export through the built executable,
// the files checked with qpdf and poppler (page size, metadata, where the drawing lands, colours
// and line weights), reproducible bytes, and a failed convert that leaves an existing file alone.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "plot_test_util.hpp"
#include "test_files.hpp"
#include "test_paths.hpp"

namespace {

namespace fs = std::filesystem;
using plot_test::quoted;

using plot_test::cli;

// A 100 × 50 rectangle in colour 7 with a red circle of radius 10 (line weight 0.5 mm) in it;
// LWDEFAULT 0.25 mm.
std::string rectangle_dxf(bool metric) {
  std::string s = "0\nSECTION\n2\nHEADER\n9\n$INSUNITS\n70\n";
  s += metric ? "4\n9\n$MEASUREMENT\n70\n1\n" : "1\n9\n$MEASUREMENT\n70\n0\n";
  s += "9\n$LWDEFAULT\n370\n25\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
  const double pts[5][2] = {{0, 0}, {100, 0}, {100, 50}, {0, 50}, {0, 0}};
  for (int i = 0; i < 4; ++i)
    s += "0\nLINE\n5\n" + std::to_string(0x100 + i) + "\n8\n0\n62\n7\n10\n" + std::to_string(pts[i][0]) + "\n20\n" +
         std::to_string(pts[i][1]) + "\n30\n0\n11\n" + std::to_string(pts[i + 1][0]) + "\n21\n" +
         std::to_string(pts[i + 1][1]) + "\n31\n0\n";
  s += "0\nCIRCLE\n5\n200\n8\n0\n62\n1\n370\n50\n10\n50\n20\n25\n30\n0\n40\n10\n0\nENDSEC\n0\nEOF\n";
  return s;
}

class CliPdf : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!plot_test::have_pdf_tools()) GTEST_SKIP() << "qpdf and poppler-utils are not installed";
  }
  fs::path write(const std::string& name, const std::string& text) {
    const fs::path p = dir_.path() / name;
    std::ofstream(p, std::ios::binary) << text;
    return p;
  }
  std::string convert(const fs::path& in, const std::string& out_name, const std::string& extra = "") {
    const fs::path out = dir_.path() / out_name;
    const auto r = cli("convert " + quoted(in.string()) + " " + quoted(out.string()) + extra);
    EXPECT_EQ(r.status, 0) << r.output;
    return ovik_test::read_file_bytes(out);
  }
  ovik_test::TempFolder dir_;
};

TEST_F(CliPdf, AnInchDrawingFillsALetterPage) {
  const std::string pdf = convert(write("in.dxf", rectangle_dxf(false)), "out.pdf");
  ASSERT_FALSE(pdf.empty());
  EXPECT_TRUE(plot_test::qpdf_ok(pdf));
  const std::string info = plot_test::run_on_pdf(pdf, "pdfinfo").output;
  for (const char* line : {"Pages:           1\n", "Page size:       792 x 612 pts (letter)\n", "Title:           Model\n",
                           "Creator:         Ovik\n", "Producer:        Ovik\n", "PDF version:     1.7\n"})
    EXPECT_NE(info.find(line), std::string::npos) << line << info;

  // 0.105 in a unit, centred in the 0.25 in margins: x 18 to 774, y 117 to 495.
  const auto pic = plot_test::rasterise(pdf, 72);
  ASSERT_TRUE(pic);
  ASSERT_EQ(pic->width, 792);
  ASSERT_EQ(pic->height, 612);
  // The right edge lies on the printable area's border: the half of its width inside is drawn.
  EXPECT_TRUE(pic->dark(18, 306));
  EXPECT_FALSE(pic->white(774, 306));
  EXPECT_TRUE(pic->dark(396, 117));
  EXPECT_TRUE(pic->dark(396, 495));
  EXPECT_TRUE(pic->white(776, 306));
  EXPECT_TRUE(pic->white(14, 306));
  EXPECT_TRUE(pic->white(396, 112));
  EXPECT_TRUE(pic->white(396, 500));
  EXPECT_TRUE(pic->white(300, 306));
  // Colour 7 prints black, the circle red (centre (396, 306), radius 75.6).
  const std::uint8_t* edge = pic->at(18, 306);
  EXPECT_LT(edge[0] + edge[1] + edge[2], 150);
  bool red = false;
  for (int x = 468; x <= 474; ++x) {
    const std::uint8_t* p = pic->at(x, 306);
    red = red || (p[0] > 200 && p[1] < 80 && p[2] < 80);
  }
  EXPECT_TRUE(red);
  // Line weights: LWDEFAULT for the lines, the circle's own 0.5 mm.
  const std::string content = plot_test::uncompressed(pdf);
  EXPECT_NE(content.find("\n0.7087 w\n"), std::string::npos);
  EXPECT_NE(content.find("\n1.4173 w\n"), std::string::npos);
}

TEST_F(CliPdf, AMetricDrawingPlotsOnA4) {
  const std::string pdf = convert(write("in.dxf", rectangle_dxf(true)), "out.pdf");
  EXPECT_TRUE(plot_test::qpdf_ok(pdf));
  EXPECT_NE(plot_test::run_on_pdf(pdf, "pdfinfo").output.find("Page size:       841.89 x 595.28 pts (A4)\n"),
            std::string::npos);
}

TEST_F(CliPdf, TheSameDrawingGivesTheSameBytes) {
  const fs::path in = write("in.dxf", rectangle_dxf(false));
  const std::string a = convert(in, "a.pdf"), b = convert(in, "b.pdf");
  ASSERT_FALSE(a.empty());
  EXPECT_EQ(a, b);
}

TEST_F(CliPdf, RunExportsTheFramingWindow) {
  const fs::path in = write("in.dxf", rectangle_dxf(false));
  const fs::path out = dir_.path() / "sub" / "w.pdf";
  const auto r = cli("run " + quoted(in.string()) + " --export " + quoted(out.string()) + " --window=0,0,50,50");
  ASSERT_EQ(r.status, 0) << r.output;
  const std::string pdf = ovik_test::read_file_bytes(out);
  EXPECT_TRUE(plot_test::qpdf_ok(pdf));
  // 50 units tall into 8 in: the left edge of the rectangle lands at 396 − 4 × 72.
  const auto pic = plot_test::rasterise(pdf, 72);
  ASSERT_TRUE(pic);
  EXPECT_TRUE(pic->dark(108, 300));
  EXPECT_TRUE(pic->white(100, 300));
  // A window without an area is refused before anything is written.
  const auto bad = cli("convert " + quoted(in.string()) + " " + quoted((dir_.path() / "z.pdf").string()) + " --window=0,0,0,5");
  EXPECT_NE(bad.status, 0) << bad.output;
  EXPECT_FALSE(fs::exists(dir_.path() / "z.pdf"));
}

TEST_F(CliPdf, StrokeFontTextEmbedsNoFontAndIsDrawn) {
  const fs::path in = write("text.dxf",
                            "0\nSECTION\n2\nENTITIES\n0\nTEXT\n5\n100\n8\n0\n10\n0\n20\n0\n30\n0\n40\n6\n1\nAB\n"
                            "0\nENDSEC\n0\nEOF\n");
  const std::string pdf = convert(in, "text.pdf");
  EXPECT_TRUE(plot_test::qpdf_ok(pdf));
  const std::string fonts = plot_test::run_on_pdf(pdf, "pdffonts").output;
  EXPECT_EQ(std::count(fonts.begin(), fonts.end(), '\n'), 2) << fonts;  // the two header lines only
  const std::string content = plot_test::uncompressed(pdf);
  EXPECT_GE(plot_test::run_shell_count(content, " l\n"), 5u);
  EXPECT_GE(plot_test::run_shell_count(content, "\nS\n"), 1u);
}

TEST_F(CliPdf, AFileThatIsNoDrawingLeavesTheOutputAsItWas) {
  const fs::path in = write("bad.dxf", "this is not a drawing\n");
  const fs::path out = write("out.pdf", "the old file");
  const auto r = cli("convert " + quoted(in.string()) + " " + quoted(out.string()));
  EXPECT_EQ(r.status, 256) << r.output;  // exit code 1
  EXPECT_EQ(ovik_test::read_file_bytes(out), "the old file");
  for (const auto& entry : fs::directory_iterator(dir_.path()))
    EXPECT_EQ(entry.path().filename().string().find(".ovik-tmp-"), std::string::npos) << entry.path();
}

}  // namespace
