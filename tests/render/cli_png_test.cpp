// The program's PNG output end to end: convert and run --export through the built executable,
// the files checked with pngcheck and compared with an independent picture made from ezdxf's
// geometry of every shared-corpus drawing.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "render_test_util.hpp"
#include "test_files.hpp"
#include "test_paths.hpp"

namespace {

namespace fs = std::filesystem;

std::string quoted(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

struct TempDir {
  fs::path path;
  TempDir() {
    path = fs::temp_directory_path() / ("ovik-render-cli-" + std::to_string(::getpid()) + "-" +
                                        std::to_string(reinterpret_cast<std::uintptr_t>(this)));
    fs::create_directories(path);
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

ovik_test::ShellOutput cli(const std::string& args) {
  return ovik_test::run_shell("OVIK_LOCALE=en " + quoted(ovik_test::cli_exe()) + " " + args + " 2>&1");
}

bool have(const char* tool) { return ovik_test::run_shell(std::string("command -v ") + tool + " >/dev/null 2>&1").status == 0; }

bool pngcheck_ok(const fs::path& p) {
  return ovik_test::run_shell("pngcheck -q " + quoted(p.string()) + " >/dev/null 2>&1").status == 0;
}

const char* kLineDxf =
    "0\nSECTION\n2\nENTITIES\n0\nLINE\n5\n100\n8\n0\n62\n1\n10\n0\n20\n0\n30\n0\n11\n100\n21\n0\n31\n0\n"
    "0\nCIRCLE\n5\n101\n8\n0\n62\n3\n10\n50\n20\n25\n30\n0\n40\n20\n0\nENDSEC\n0\nEOF\n";

TEST(CliPng, ConvertWritesACheckedPicture) {
  TempDir dir;
  const fs::path in = dir.path / "in.dxf", out = dir.path / "out.png";
  std::ofstream(in) << kLineDxf;
  const auto r = cli("convert " + quoted(in.string()) + " " + quoted(out.string()) + " --window=-25,-25,125,75");
  ASSERT_EQ(r.status, 0) << r.output;
  const std::string bytes = ovik_test::read_file_bytes(out);
  EXPECT_NE(r.output.find("wrote " + out.string() + " (" + std::to_string(bytes.size()) + " bytes)"), std::string::npos)
      << r.output;
  const auto img = render_test::read_png(bytes);
  ASSERT_TRUE(img);
  EXPECT_EQ(img->width, 2400u);
  EXPECT_EQ(img->height, 1600u);
  EXPECT_TRUE(render_test::inked(*img, 1200, 1200));  // the red line
  EXPECT_TRUE(render_test::inked(*img, 1520, 800));   // the green circle
  if (have("pngcheck")) EXPECT_TRUE(pngcheck_ok(out));

  // The same input twice gives the same bytes.
  const fs::path again = dir.path / "again.png";
  ASSERT_EQ(cli("convert " + quoted(in.string()) + " " + quoted(again.string()) + " --window=-25,-25,125,75").status, 0);
  EXPECT_TRUE(ovik_test::read_file_bytes(again) == bytes);
}

TEST(CliPng, RunExportDrawsTheCommandsResult) {
  TempDir dir;
  const fs::path out = dir.path / "c.png";
  const auto r = cli("run --cmd " + quoted(R"(circle {"center":[0,0],"radius":5})") + " --export " + quoted(out.string()));
  ASSERT_EQ(r.status, 0) << r.output;
  const auto img = render_test::read_png(ovik_test::read_file_bytes(out));
  ASSERT_TRUE(img);
  // Extents framing: the circle's 10 units fill 0.95 of the 1600 rows, 152 pixels per unit.
  EXPECT_TRUE(render_test::inked(*img, 1200 + 760, 800));
  EXPECT_TRUE(render_test::inked(*img, 1200, 800 - 760));
  EXPECT_FALSE(render_test::inked(*img, 1200, 800));
}

TEST(CliPng, FailedConvertsLeaveTheOldFile) {
  TempDir dir;
  const fs::path in = dir.path / "in.dxf", out = dir.path / "out.png";
  std::ofstream(in) << kLineDxf;
  std::ofstream(out) << "old picture";
  for (const std::string& args : {"convert " + quoted(in.string()) + " " + quoted(out.string()) + " --window=0,0,0,5",
                                  "convert " + quoted(in.string()) + " " + quoted(out.string()) + " --window=0,0,2e12,1",
                                  "convert " + quoted((dir.path / "missing.dxf").string()) + " " + quoted(out.string())}) {
    SCOPED_TRACE(args);
    const auto r = cli(args);
    EXPECT_NE(r.status, 0) << r.output;
    EXPECT_TRUE(ovik_test::read_file_bytes(out) == "old picture");
  }
  for (const auto& e : fs::directory_iterator(dir.path))
    EXPECT_EQ(e.path().filename().string().find(".ovik-tmp-"), std::string::npos) << e.path();
}

TEST(CliPng, WindowRefusalsAreKept) {
  TempDir dir;
  const std::string out = quoted((dir.path / "w.png").string());
  const std::string run = "run --cmd " + quoted(R"(circle {"center":[0,0],"radius":5})") + " --export " + out;
  const auto zero = cli(run + " --window=0,0,0,5");
  EXPECT_NE(zero.status, 0);
  const auto far = cli(run + " --window=0,0,2e12,1");
  EXPECT_NE(far.status, 0);
  EXPECT_NE(far.output.find("1000000000000"), std::string::npos) << far.output;
  EXPECT_FALSE(fs::exists(dir.path / "w.png"));
}

std::set<std::pair<int, int>> parse_cells(const std::string& line) {
  std::set<std::pair<int, int>> cells;
  std::istringstream in(line);
  std::string item;
  while (in >> item) {
    const auto comma = item.find(',');
    cells.insert({std::stoi(item.substr(0, comma)), std::stoi(item.substr(comma + 1))});
  }
  return cells;
}

TEST(CliPng, CorpusDrawingsAgreeWithAnIndependentPicture) {
  const fs::path corpus = ovik_test::corpus_dxf_dir();
  if (!fs::is_directory(corpus)) GTEST_SKIP() << "no corpus at " << corpus;
  const bool check = have("pngcheck");
  std::string python;
  for (const char* py : {"/usr/bin/python3", "python3"})
    if (ovik_test::run_shell(std::string(py) + " -c 'import ezdxf' >/dev/null 2>&1").status == 0) {
      python = py;
      break;
    }
  const std::string script = (fs::path(ovik_test::source_dir()) / "tests/render/data/ezdxf_ink.py").string();
  TempDir dir;
  int compared = 0;
  for (const auto& entry : fs::directory_iterator(corpus)) {
    if (entry.path().extension() != ".dxf") continue;
    SCOPED_TRACE(entry.path().filename().string());
    if (python.empty()) {
      const fs::path out = dir.path / (entry.path().stem().string() + ".png");
      const auto r = cli("convert " + quoted(entry.path().string()) + " " + quoted(out.string()));
      ASSERT_EQ(r.status, 0) << r.output;
      if (check) EXPECT_TRUE(pngcheck_ok(out));
      continue;
    }
    // The same window for both pictures: the reference's, given to the program.
    const auto ref = ovik_test::run_shell(python + " " + quoted(script) + " " + quoted(entry.path().string()) + " 2400 1600 20");
    ASSERT_EQ(ref.status, 0) << ref.output;
    std::istringstream lines(ref.output);
    std::string window, ink_line, mask_line;
    std::getline(lines, window);
    std::getline(lines, ink_line);
    std::getline(lines, mask_line);
    std::string framing;
    if (window != "none") {
      std::istringstream w(window);
      double x0, y0, x1, y1;
      w >> x0 >> y0 >> x1 >> y1;
      std::ostringstream win;
      win.precision(17);
      win << " --window=" << x0 << "," << y0 << "," << x1 << "," << y1;
      framing = win.str();
    }
    const fs::path out = dir.path / (entry.path().stem().string() + ".png");
    const auto r = cli("convert " + quoted(entry.path().string()) + " " + quoted(out.string()) + framing);
    ASSERT_EQ(r.status, 0) << r.output;
    if (check) EXPECT_TRUE(pngcheck_ok(out));
    if (framing.empty()) continue;
    const auto img = render_test::read_png(ovik_test::read_file_bytes(out));
    ASSERT_TRUE(img);
    const auto ref_ink = parse_cells(ink_line), mask = parse_cells(mask_line);
    constexpr int kCols = 120, kRows = 80;
    std::vector<char> ours(kCols * kRows, 0);
    for (std::uint32_t y = 0; y < img->height; ++y)
      for (std::uint32_t x = 0; x < img->width; ++x)
        if (render_test::inked(*img, x, y)) ours[(y / 20) * kCols + x / 20] = 1;
    std::size_t ref_n = 0, ref_hit = 0, our_n = 0, our_hit = 0;
    for (const auto& c : ref_ink)
      if (!mask.contains(c)) ++ref_n, ref_hit += ours[c.second * kCols + c.first];
    for (int r = 0; r < kRows; ++r)
      for (int c = 0; c < kCols; ++c)
        if (ours[r * kCols + c] && !mask.contains({c, r})) ++our_n, our_hit += ref_ink.contains({c, r});
    if (ref_n == 0 && our_n == 0) continue;
    ++compared;
    EXPECT_GE(ref_hit, ref_n * 0.9) << ref_hit << " of " << ref_n << " reference cells inked";
    EXPECT_GE(our_hit, our_n * 0.9) << our_hit << " of " << our_n << " inked cells in the reference";
  }
  if (!python.empty()) EXPECT_GT(compared, 0);
}

// The two solid hatches of a shared-corpus drawing (boundaries of lines, arcs, an elliptic arc
// and a spline; and an 800-vertex polyline) fill their areas in their own colours.
TEST(CliPng, CorpusHatchAreasCarryInk) {
  const fs::path in = ovik_test::corpus_dxf_dir() / "ezdxf_hatches_2.dxf";
  if (!fs::is_regular_file(in)) GTEST_SKIP() << "no corpus drawing " << in;
  TempDir dir;
  const fs::path out = dir.path / "hatches.png";
  // 165 × 110 units on 2400 × 1600 pixels.
  const auto r = cli("convert " + quoted(in.string()) + " " + quoted(out.string()) + " --window=-5,-40,160,70");
  ASSERT_EQ(r.status, 0) << r.output;
  if (have("pngcheck")) {
    EXPECT_TRUE(pngcheck_ok(out));
  }
  const auto img = render_test::read_png(ovik_test::read_file_bytes(out));
  ASSERT_TRUE(img);
  ASSERT_EQ(img->width, 2400u);
  ASSERT_EQ(img->height, 1600u);
  const double scale = 2400.0 / 165.0;
  enum Expect { Background, Green, Red };
  struct Probe {
    double x, y;
    Expect expect;
  } probes[] = {
      {20, 25, Green},  {40, 30, Green},  {66, 22, Green},  {18, 37, Green},  // colour 114
      {110, 30, Red},   {130, 22, Red},   {150, 32, Red},   {104, 20, Red},   // colour 242
      {85, 25, Background}, {8, 25, Background}, {40, 5, Background}, {125, 48, Background},
  };
  for (const Probe& p : probes) {
    SCOPED_TRACE(testing::Message() << "at (" << p.x << ", " << p.y << ")");
    const auto px = static_cast<std::uint32_t>((p.x + 5.0) * scale);
    const auto py = static_cast<std::uint32_t>((70.0 - p.y) * scale);
    const std::uint8_t* c = img->at(px, py);
    switch (p.expect) {
      case Background: EXPECT_FALSE(render_test::inked(*img, px, py)); break;
      case Green: EXPECT_TRUE(c[1] > c[0] + 40 && c[1] > c[2] + 40) << int(c[0]) << "," << int(c[1]) << "," << int(c[2]); break;
      case Red: EXPECT_TRUE(c[0] > c[1] + 40 && c[0] > c[2] + 40) << int(c[0]) << "," << int(c[1]) << "," << int(c[2]); break;
    }
  }
}

}  // namespace
