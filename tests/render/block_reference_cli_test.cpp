// Block references in the program's pictures: a reference read from DXF lands where its
// transform puts it, and the references of the shared-corpus drawings agree with an
// independent picture drawn from ezdxf's expansion of the same references.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "render_test_util.hpp"
#include "test_files.hpp"
#include "test_paths.hpp"

namespace block_cli {

namespace fs = std::filesystem;

std::string quoted(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

struct TempDir {
  fs::path path;
  TempDir() {
    path = fs::temp_directory_path() / ("ovik-blocks-cli-" + std::to_string(::getpid()) + "-" +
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

// A block B of a red line (0,0)-(10,0) and, when asked, a reference to it.
std::string reference_dxf(const std::string& insert_groups) {
  return "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n8\n0\n2\nB\n70\n0\n10\n0\n20\n0\n30\n0\n"
         "0\nLINE\n8\n0\n62\n1\n10\n0\n20\n0\n30\n0\n11\n10\n21\n0\n31\n0\n0\nENDBLK\n8\n0\n0\nENDSEC\n"
         "0\nSECTION\n2\nENTITIES\n0\nINSERT\n8\n0\n2\nB\n" +
         insert_groups + "0\nENDSEC\n0\nEOF\n";
}

// Whether the picture of the window 0,0 to 100,100 (2400 × 1600, 16 pixels a unit, centred) is
// red at the drawing point (x, y).
bool red_at(const render_test::Image& img, double x, double y) {
  const auto px = static_cast<std::uint32_t>(1200.0 + 16.0 * (x - 50.0));
  const auto py = static_cast<std::uint32_t>(800.0 - 16.0 * (y - 50.0));
  for (std::uint32_t dy = py > 2 ? py - 2 : 0; dy <= py + 2 && dy < img.height; ++dy)
    for (std::uint32_t dx = px > 2 ? px - 2 : 0; dx <= px + 2 && dx < img.width; ++dx) {
      const std::uint8_t* p = img.at(dx, dy);
      // A hairline is blended with the screen: red is the channel that stands out.
      if (render_test::inked(img, dx, dy) && p[0] > p[1] + 40 && p[0] > p[2] + 40) return true;
    }
  return false;
}

TEST(BlockReferencePictures, AReferenceLandsWhereItsTransformPutsIt) {
  struct Case {
    const char* name;
    const char* groups;
    std::vector<std::pair<double, double>> inked, clear;
  };
  const Case cases[] = {
      {"at 50,50, scale 2, turned 90 degrees",
       "10\n50\n20\n50\n30\n0\n41\n2\n42\n2\n50\n90\n",
       {{50, 52}, {50, 60}, {50, 68}},
       {{55, 50}, {60, 50}, {50, 75}}},
      {"a 2 x 3 grid turned 90 degrees, spacings 10 and 20",
       "10\n50\n20\n20\n30\n0\n50\n90\n70\n3\n71\n2\n44\n10\n45\n20\n",
       // Cell (r, c) starts at (50 - 20r, 20 + 10c) and runs 10 units up.
       {{50, 25}, {50, 35}, {50, 45}, {30, 25}, {30, 35}, {30, 45}},
       {{40, 25}, {70, 25}, {50, 55}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const fs::path in = dir.path / "in.dxf", out = dir.path / "out.png";
    std::ofstream(in) << reference_dxf(c.groups);
    const auto r = cli("convert " + quoted(in.string()) + " " + quoted(out.string()) + " --window=0,0,100,100");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.output.find("INSERT"), std::string::npos) << r.output;  // not named as not drawn
    const auto img = render_test::read_png(ovik_test::read_file_bytes(out));
    ASSERT_TRUE(img);
    ASSERT_EQ(img->width, 2400u);
    for (auto [x, y] : c.inked) EXPECT_TRUE(red_at(*img, x, y)) << x << "," << y;
    for (auto [x, y] : c.clear) EXPECT_FALSE(red_at(*img, x, y)) << x << "," << y;
  }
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

TEST(BlockReferencePictures, CorpusReferencesAgreeWithEzdxfExpansion) {
  const fs::path corpus = ovik_test::corpus_dxf_dir();
  if (!fs::is_directory(corpus)) GTEST_SKIP() << "no corpus at " << corpus;
  std::string python;
  for (const char* py : {"/usr/bin/python3", "python3"})
    if (ovik_test::run_shell(std::string(py) + " -c 'import ezdxf' >/dev/null 2>&1").status == 0) {
      python = py;
      break;
    }
  if (python.empty()) GTEST_SKIP() << "ezdxf is not installed";
  const std::string script = (fs::path(ovik_test::source_dir()) / "tests/render/data/ezdxf_reference_ink.py").string();
  TempDir dir;
  int compared = 0;
  for (const auto& entry : fs::directory_iterator(corpus)) {
    const std::string name = entry.path().filename().string();
    if (entry.path().extension() != ".dxf" || !name.starts_with("ldwg_example_")) continue;
    SCOPED_TRACE(name);
    const auto ref = ovik_test::run_shell(python + " " + quoted(script) + " " + quoted(entry.path().string()) + " 2400 1600 20");
    ASSERT_EQ(ref.status, 0) << ref.output;
    std::istringstream lines(ref.output);
    std::string window, ink_line, mask_line;
    std::getline(lines, window);
    std::getline(lines, ink_line);
    std::getline(lines, mask_line);
    if (window == "none") continue;
    std::istringstream w(window);
    double x0, y0, x1, y1;
    w >> x0 >> y0 >> x1 >> y1;
    std::ostringstream framing;
    framing.precision(17);
    framing << " --window=" << x0 << "," << y0 << "," << x1 << "," << y1;
    const fs::path out = dir.path / (entry.path().stem().string() + ".png");
    const auto r = cli("convert " + quoted(entry.path().string()) + " " + quoted(out.string()) + framing.str());
    ASSERT_EQ(r.status, 0) << r.output;
    const auto img = render_test::read_png(ovik_test::read_file_bytes(out));
    ASSERT_TRUE(img);
    constexpr int kCols = 120, kRows = 80;
    std::vector<char> ours(kCols * kRows, 0);
    for (std::uint32_t y = 0; y < img->height; ++y)
      for (std::uint32_t x = 0; x < img->width; ++x)
        if (render_test::inked(*img, x, y)) ours[(y / 20) * kCols + x / 20] = 1;
    const auto ref_ink = parse_cells(ink_line), mask = parse_cells(mask_line);
    std::size_t ref_n = 0, ref_hit = 0;
    for (const auto& c : ref_ink)
      if (!mask.contains(c)) ++ref_n, ref_hit += ours[c.second * kCols + c.first];
    if (ref_n == 0) continue;
    ++compared;
    EXPECT_GE(ref_hit, ref_n * 0.9) << ref_hit << " of " << ref_n << " reference cells inked";
  }
  EXPECT_GT(compared, 0);
}

}  // namespace block_cli
