// The file opener's DWG route: converted hatch angles and the program's own words.

#include <gtest/gtest.h>

#include <string>

#include "io/dwg_open.hpp"
#include "io/dwg_words.hpp"

namespace ovik::io {
namespace {

TEST(DwgOpenRoute, HatchAnglesOfEllipticEdgesBecomeDegrees) {
  struct Case {
    const char* what;
    std::string in;
    std::string want;
  };
  const Case cases[] = {
      {"elliptic edge", "  0\r\nHATCH\r\n 72\r\n3\r\n 50\r\n1.5707963267948966\r\n 51\r\n  -0.5235987755982988 \r\n",
       "  0\r\nHATCH\r\n 72\r\n3\r\n 50\r\n90\r\n 51\r\n-29.999999999999996 \r\n"},
      {"circular edge keeps radians", "  0\r\nHATCH\r\n 72\r\n2\r\n 50\r\n1.5\r\n",
       "  0\r\nHATCH\r\n 72\r\n2\r\n 50\r\n1.5\r\n"},
      {"outside a hatch", "  0\r\nARC\r\n 72\r\n3\r\n 50\r\n1.5\r\n  0\r\nHATCH\r\n",
       "  0\r\nARC\r\n 72\r\n3\r\n 50\r\n1.5\r\n  0\r\nHATCH\r\n"},
      {"a new path ends the edge", "  0\nHATCH\n 72\n3\n 92\n1\n 50\n1.5\n", "  0\nHATCH\n 72\n3\n 92\n1\n 50\n1.5\n"},
      {"not a number", "  0\nHATCH\n 72\n3\n 50\nnan\n 51\nx\n", "  0\nHATCH\n 72\n3\n 50\nnan\n 51\nx\n"},
      {"last line without a line end", "  0\nHATCH\n 72\n3\n 50\n3.141592653589793",
       "  0\nHATCH\n 72\n3\n 50\n180"},
      {"binary DXF", "AutoCAD Binary DXF\r\n\x1a HATCH 72 3", "AutoCAD Binary DXF\r\n\x1a HATCH 72 3"},
  };
  for (const Case& c : cases) EXPECT_EQ(fix_converted_hatch_angles(c.in), c.want) << c.what;
}

TEST(DwgOpenRoute, BridgeWordsBecomeTheProgramsOwn) {
  const std::pair<const char*, const char*> cases[] = {
      {"DWG: the file is 600 MB, larger than the 512 MB accepted by this bridge",
       "DWG: the file is 600 MB, larger than the 512 MB Ovik opens"},
      {"DWG: 2 objects of types this bridge can't preserve were left out (A \u00d7 2)",
       "DWG: 2 objects of types Ovik doesn't keep were left out (A \u00d7 2)"},
      {"DWG version `x` can't be written (this bridge writes 2000)", "DWG version `x` can't be written (Ovik writes 2000)"},
      {"larger than accepted for DWG conversion, twice accepted for DWG conversion",
       "larger than Ovik converts to DWG, twice Ovik converts to DWG"},
      {"nothing to change", "nothing to change"},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(reword_dwg_bridge_message(in), want);
}

}  // namespace
}  // namespace ovik::io
