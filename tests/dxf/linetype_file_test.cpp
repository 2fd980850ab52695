// Line-type definition files: headers, pattern lines, embedded texts and the warnings of
// whatever cannot be used.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "dxf/linetype_file.hpp"

namespace linetype_file_tests {

using ovik::dxf::LinetypeElement;
using ovik::dxf::parse_linetype_file;
using Lines = std::vector<std::string>;

LinetypeElement dash(double length) { return LinetypeElement{.length = length}; }

TEST(LinetypeFile, DefinitionsAndTheirElements) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::vector<LinetypeElement>> elements;  // per line type read
    Lines warnings;
  };
  LinetypeElement gas = dash(-0.2);
  gas.text = "GAS";
  gas.style = "STANDARD";
  gas.scale = 0.1;
  gas.x_offset = -0.1;
  gas.y_offset = -0.05;
  LinetypeElement first_text = dash(0);
  first_text.text = "T";
  first_text.style = "S";
  LinetypeElement second_text = first_text;
  second_text.text = "U";
  const Case cases[] = {
      {"aligned", "*DASHED,Dashed __ __\nA,.5,-.25\n", {{dash(0.5), dash(-0.25)}}, {}},
      {"without alignment", "*DASHED,Dashed __ __\n.5,-.25\n", {{dash(0.5), dash(-0.25)}}, {}},
      {"other alignment", "*DASHED,Dashed\nB,.5,-.25\n", {}, {"line 2: linetype DASHED: unknown alignment `B` (expected A); skipped"}},
      {"embedded text on the gap before it",
       "*GAS,Gas line\nA,.5,-.2,[\"GAS\",STANDARD,S=.1,R=0.0,X=-0.1,Y=-.05],-.25\n",
       {{dash(0.5), gas, dash(-0.25)}}, {}},
      {"text first, then another text", "*T\nA,[\"T\",S],[\"U\",S],.5\n", {{first_text, second_text, dash(0.5)}}, {}},
      {"shape left out", "*BOXES\nA,.5,[BOX,ltypeshp.shx,x=-.1,s=.1],-.25\n", {{dash(0.5), dash(-0.25)}},
       {"line 2: linetype BOXES: shape BOX needs an SHX shape file, which is not supported here; left out"}},
      {"header after header", "*ONE,first\n*TWO\n.5\n", {{dash(0.5)}}, {"line 1: linetype ONE has no pattern line; skipped"}},
      {"header at the end", "*ONE\n.5\n;note\n\n*LAST\n", {{dash(0.5)}}, {"line 5: linetype LAST has no pattern line; skipped"}},
      {"defined twice", "*Dash\n.5\n*DASH\n.7\n", {{dash(0.5)}},
       {"line 4: linetype DASH is defined twice; the first definition is kept"}},
      {"second pattern line", "*D\n.5\n.7\n", {{dash(0.5)}}, {"line 3: pattern line without a *NAME line before it; skipped"}},
      {"byte-order mark and CR LF", "\xEF\xBB\xBF\xEF\xBB\xBF*D,Dash\r\nA,.5,-.25\r\n", {{dash(0.5), dash(-0.25)}}, {}},
      {"semicolon inside a line", "*D\nA,.5;x,-.25\n", {}, {"line 2: linetype D: `.5;x` is not a dash length; skipped"}},
      {"no name", "*,desc\n.5\n", {},
       {"line 1: a definition without a name; skipped", "line 2: pattern line without a *NAME line before it; skipped"}},
      {"name too long", "*" + std::string(256, 'N') + "\n.5\n", {},
       {"line 1: a definition name that is too long or has control characters; skipped",
        "line 2: pattern line without a *NAME line before it; skipped"}},
      {"empty fields skipped", "*D\nA,,.5,,\n", {{dash(0.5)}}, {}},
      {"only dots", "*D\nA,0,0\n", {}, {"line 2: linetype D: every element has zero length; skipped"}},
      {"no dashes", "*D\nA\n", {}, {"line 2: linetype D: no dashes; skipped"}},
      {"stray bracket", "*D\nA,.5]\n", {}, {"line 2: linetype D: a ] without its [; skipped"}},
      {"unclosed bracket", "*D\nA,[\"x\",S\n", {}, {"line 2: linetype D: an unclosed [ or \"; skipped"}},
      {"incomplete element", "*D\nA,[\"x\",S]x\n", {}, {"line 2: linetype D: `[\"x\",S]x` is not a complete [ ] element; skipped"}},
      {"dash too long", "*D\nA,1000001\n", {}, {"line 2: linetype D: `1000001` is not a dash length; skipped"}},
      {"no comma after the text", "*D\nA,.5,[\"x\" S]\n", {}, {"line 2: linetype D: text element: expected a comma after the text; skipped"}},
      {"no style", "*D\nA,.5,[\"x\"]\n", {}, {"line 2: linetype D: text element: the text style is missing; skipped"}},
      {"style is an option", "*D\nA,.5,[\"x\",S=1]\n", {}, {"line 2: linetype D: text element: the text style is missing; skipped"}},
      {"not key=value", "*D\nA,.5,[\"x\",S,fast]\n", {}, {"line 2: linetype D: text element: `fast` is not key=value; skipped"}},
      {"unknown option", "*D\nA,.5,[\"x\",S,zz=1]\n", {}, {"line 2: linetype D: text element: unknown option `ZZ`; skipped"}},
      {"bad scale", "*D\nA,.5,[\"x\",S,s=0]\n", {}, {"line 2: linetype D: text element: bad scale `0`; skipped"}},
      {"bad rotation", "*D\nA,.5,[\"x\",S,r= 9q]\n", {}, {"line 2: linetype D: text element: bad rotation ` 9q`; skipped"}},
      {"bad offsets", "*D\nA,.5,[\"x\",S,x=2e6]\n", {}, {"line 2: linetype D: text element: bad X offset `2e6`; skipped"}},
      {"bad y offset", "*D\nA,.5,[\"x\",S,Y=y]\n", {}, {"line 2: linetype D: text element: bad Y offset `y`; skipped"}},
      {"text with a control character", "*D\nA,.5,[\"a\tb\",S]\n", {},
       {"line 2: linetype D: embedded text that is too long or has control characters; skipped"}},
  };
  for (const auto& c : cases) {
    const auto file = parse_linetype_file(c.text);
    EXPECT_EQ(file.warnings, c.warnings) << c.what;
    ASSERT_EQ(file.linetypes.size(), c.elements.size()) << c.what;
    for (std::size_t i = 0; i < c.elements.size(); ++i) EXPECT_EQ(file.linetypes[i].elements, c.elements[i]) << c.what;
  }
  const auto dashed = parse_linetype_file("*DASHED,  Dashed \x01__ __  \nA,.5,-.25\n");
  ASSERT_EQ(dashed.linetypes.size(), 1u);
  EXPECT_EQ(dashed.linetypes[0].name, "DASHED");
  EXPECT_EQ(dashed.linetypes[0].description, "Dashed __ __");
}

TEST(LinetypeFile, RotationsOfEmbeddedTexts) {
  struct Case {
    const char* options;
    double rotation;
    bool absolute;
  };
  const Case cases[] = {
      {"R=90", std::numbers::pi / 2, false}, {"R=100g", std::numbers::pi / 2, false}, {"U=1.5r", 1.5, false},
      {"A=45", std::numbers::pi / 4, true},  {"A=45,R=10", std::numbers::pi / 18, false}, {"r = 30 D", std::numbers::pi / 6, false},
  };
  for (const auto& c : cases) {
    const auto file = parse_linetype_file(std::string("*T\nA,.5,[\"x\",S,") + c.options + "]\n");
    ASSERT_EQ(file.linetypes.size(), 1u) << c.options << ": " << (file.warnings.empty() ? "" : file.warnings[0]);
    const auto& e = file.linetypes[0].elements[0];
    EXPECT_NEAR(e.rotation, c.rotation, 1e-12) << c.options;
    EXPECT_EQ(e.absolute_rotation, c.absolute) << c.options;
  }
  EXPECT_FALSE(ovik::dxf::parse_lin_angle("100001"));
  EXPECT_TRUE(ovik::dxf::parse_lin_angle("100000"));
}

TEST(LinetypeFile, LimitsOfLinesFieldsWarningsAndLinetypes) {
  // More than 512 fields.
  std::string many = "*MANY\nA";
  for (int i = 0; i < 600; ++i) many += ",.1";
  EXPECT_EQ(parse_linetype_file(many).warnings, Lines{"line 2: linetype MANY: more than 256 elements; skipped"});
  // 257 dashes: past the element limit though within the field limit.
  std::string long_pattern = "*LONG\nA";
  for (int i = 0; i < 257; ++i) long_pattern += ",.1";
  EXPECT_EQ(parse_linetype_file(long_pattern).warnings, Lines{"line 2: linetype LONG: more than 256 elements; skipped"});
  // A line of 4097 characters; one of 4096 is read.
  EXPECT_EQ(parse_linetype_file("*D\nA," + std::string(4094, '0') + "5\n").warnings,
            (Lines{"line 2: line too long; skipped", "line 1: linetype D has no pattern line; skipped"}));
  const auto longest = parse_linetype_file("*D\nA," + std::string(4093, '0') + "5\n");
  ASSERT_EQ(longest.linetypes.size(), 1u);
  EXPECT_EQ(longest.linetypes[0].elements, std::vector<LinetypeElement>{dash(5)});
  // 150 bad lines: 100 warnings and one more.
  std::string bad;
  for (int i = 0; i < 150; ++i) bad += ".5\n";
  const auto warned = parse_linetype_file(bad);
  ASSERT_EQ(warned.warnings.size(), 101u);
  EXPECT_EQ(warned.warnings[99], "line 100: pattern line without a *NAME line before it; skipped");
  EXPECT_EQ(warned.warnings[100], "more problems not listed");
  // 4097 line types: reading stops at the one past the limit.
  std::string types;
  for (int i = 0; i < 4098; ++i) types += "*L" + std::to_string(i) + "\n.5\n";
  const auto capped = parse_linetype_file(types);
  EXPECT_EQ(capped.linetypes.size(), 4096u);
  EXPECT_EQ(capped.warnings, Lines{"line 8194: more than 4096 linetypes; the rest are skipped"});
}

TEST(LinetypeFile, LinesAndNumbers) {
  const auto lines = ovik::dxf::file_lines("\xEF\xBB\xBF" "a\r\nb\n\nc\n");
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], (std::pair<std::size_t, std::string_view>{1, "a"}));
  EXPECT_EQ(lines[2].second, "");
  EXPECT_EQ(lines[3], (std::pair<std::size_t, std::string_view>{4, "c"}));
  EXPECT_EQ(ovik::dxf::parse_bounded_real(" -1e6 "), std::optional<double>(-1e6));
  EXPECT_FALSE(ovik::dxf::parse_bounded_real("1e7"));
  EXPECT_FALSE(ovik::dxf::parse_bounded_real("0x10"));
}

}  // namespace linetype_file_tests
