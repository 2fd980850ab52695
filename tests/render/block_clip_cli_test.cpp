// Clipped block references read from DXF and drawn by `convert`: the clip boundary of the
// reference's spatial filter cuts the block's line, and XCLIPFRAME decides the frame.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "render_test_util.hpp"
#include "test_files.hpp"
#include "test_paths.hpp"

namespace block_clip_cli_test {

namespace fs = std::filesystem;

std::string quoted(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

std::string group(int code, const std::string& value) { return std::to_string(code) + "\n" + value + "\n"; }

// Block "B" holds a red line from (-10, 5) to (30, 5); one reference at the origin carries a
// spatial filter over the rectangle (0, 0)-(10, 10), switched on or off.
std::string clipped_reference_dxf(std::optional<int> xclipframe, bool enabled) {
  std::ostringstream s;
  s << group(0, "SECTION") << group(2, "HEADER") << group(9, "$ACADVER") << group(1, "AC1032");
  if (xclipframe) s << group(9, "$XCLIPFRAME") << group(280, std::to_string(*xclipframe));
  s << group(0, "ENDSEC");
  s << group(0, "SECTION") << group(2, "BLOCKS") << group(0, "BLOCK") << group(5, "20") << group(8, "0")
    << group(2, "B") << group(70, "0") << group(10, "0") << group(20, "0") << group(30, "0") << group(3, "B");
  s << group(0, "LINE") << group(5, "21") << group(8, "0") << group(62, "1") << group(10, "-10") << group(20, "5")
    << group(30, "0") << group(11, "30") << group(21, "5") << group(31, "0");
  s << group(0, "ENDBLK") << group(5, "22") << group(8, "0") << group(0, "ENDSEC");
  s << group(0, "SECTION") << group(2, "ENTITIES") << group(0, "INSERT") << group(5, "100")
    << group(102, "{ACAD_XDICTIONARY") << group(360, "200") << group(102, "}") << group(8, "0") << group(2, "B")
    << group(10, "0") << group(20, "0") << group(30, "0") << group(0, "ENDSEC");
  s << group(0, "SECTION") << group(2, "OBJECTS");
  s << group(0, "DICTIONARY") << group(5, "C") << group(100, "AcDbDictionary");
  s << group(0, "DICTIONARY") << group(5, "200") << group(330, "100") << group(100, "AcDbDictionary")
    << group(3, "ACAD_FILTER") << group(360, "201");
  s << group(0, "DICTIONARY") << group(5, "201") << group(330, "200") << group(100, "AcDbDictionary")
    << group(3, "SPATIAL") << group(360, "202");
  s << group(0, "SPATIAL_FILTER") << group(5, "202") << group(330, "201") << group(100, "AcDbFilter")
    << group(100, "AcDbSpatialFilter") << group(70, "2") << group(10, "0") << group(20, "0") << group(10, "10")
    << group(20, "10") << group(210, "0") << group(220, "0") << group(230, "1") << group(11, "0") << group(21, "0")
    << group(31, "0") << group(71, enabled ? "1" : "0") << group(72, "0") << group(73, "0");
  for (int m = 0; m < 2; ++m)
    for (const char* v : {"1", "0", "0", "0", "0", "1", "0", "0", "0", "0", "1", "0"}) s << group(40, v);
  s << group(0, "ENDSEC") << group(0, "EOF");
  return s.str();
}

TEST(BlockClipPictures, TheSpatialFilterClipsAndXclipframeFrames) {
  struct Case {
    const char* name;
    std::optional<int> xclipframe;
    bool enabled;
    bool clipped, frame;
  } cases[] = {
      {"XCLIPFRAME absent: clipped and framed", std::nullopt, true, true, true},
      {"XCLIPFRAME 0: clipped, no frame", 0, true, true, false},
      {"XCLIPFRAME 1: clipped and framed", 1, true, true, true},
      {"clip switched off: whole line, no frame", 1, false, false, false},
  };
  const fs::path dir = fs::temp_directory_path() / ("ovik-block-clip-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path in = dir / "clip.dxf", out = dir / "clip.png";
    std::ofstream(in) << clipped_reference_dxf(c.xclipframe, c.enabled);
    // 60 × 40 units on 2400 × 1600 pixels: 40 pixels a unit.
    const auto r = ovik_test::run_shell("OVIK_LOCALE=en " + quoted(ovik_test::cli_exe()) + " convert " +
                                        quoted(in.string()) + " " + quoted(out.string()) +
                                        " --window=-20,-15,40,25 2>&1");
    ASSERT_EQ(r.status, 0) << r.output;
    const auto img = render_test::read_png(ovik_test::read_file_bytes(out));
    ASSERT_TRUE(img);
    ASSERT_EQ(img->width, 2400u);
    // Ink within two pixels of the drawing point, across the line's direction.
    const auto ink = [&](double x, double y, bool vertical_line) {
      const int px = static_cast<int>((x + 20.0) * 40.0), py = static_cast<int>((25.0 - y) * 40.0);
      for (int d = -2; d <= 2; ++d)
        if (render_test::inked(*img, static_cast<std::uint32_t>(vertical_line ? px + d : px),
                               static_cast<std::uint32_t>(vertical_line ? py : py + d)))
          return true;
      return false;
    };
    EXPECT_TRUE(ink(5, 5, false));
    EXPECT_EQ(ink(20, 5, false), !c.clipped);
    EXPECT_EQ(ink(-5, 5, false), !c.clipped);
    EXPECT_EQ(ink(0, 8, true), c.frame);
    EXPECT_EQ(ink(10, 2, true), c.frame);
  }
  std::error_code ec;
  fs::remove_all(dir, ec);
}

}  // namespace block_clip_cli_test
