// Hatch-pattern definition files: headers, line families, and the warnings and limits that keep
// an untrusted file from doing harm.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dxf/hatch_pattern_file.hpp"

namespace hatch_pattern_file_tests {

using ovik::dxf::HatchPatternFile;
using ovik::dxf::parse_hatch_pattern_file;
using ovik::dxf::PatternLineFamily;
using Lines = std::vector<std::string>;

PatternLineFamily family(double angle, double x, double y, double dx, double dy, std::vector<double> dashes = {}) {
  return PatternLineFamily{angle, x, y, dx, dy, std::move(dashes)};
}

// The names of the patterns read.
std::vector<std::string> names(const HatchPatternFile& file) {
  std::vector<std::string> out;
  for (const auto& p : file.patterns) out.push_back(p.name);
  return out;
}

TEST(HatchPatternFile, PatternsAndTheirFamilies) {
  const auto ansi = parse_hatch_pattern_file("*ANSI31, ANSI Iron, Brick, Stone masonry\n45, 0,0, 0,.125\n");
  ASSERT_EQ(ansi.patterns.size(), 1u);
  EXPECT_EQ(ansi.patterns[0].name, "ANSI31");
  EXPECT_EQ(ansi.patterns[0].description, "ANSI Iron, Brick, Stone masonry");
  EXPECT_EQ(ansi.patterns[0].families, (std::vector{family(45, 0, 0, 0, 0.125)}));
  EXPECT_TRUE(ansi.warnings.empty());

  struct Case {
    const char* what;
    std::string text;
    std::vector<std::vector<PatternLineFamily>> families;  // per pattern stored
    Lines warnings;
  };
  const Case cases[] = {
      {"dashes and a comment", "*D\n0,0,0,0,.5, .25,-.25 ; dash and gap\n", {{family(0, 0, 0, 0, 0.5, {0.25, -0.25})}}, {}},
      {"a trailing comma", "*D\n0,0,0,0,.5,.25,-.25,\n", {{family(0, 0, 0, 0, 0.5, {0.25, -0.25})}}, {}},
      {"empty dash fields skipped", "*D\n0,0,0,0,.5,,0,\t,\n", {{family(0, 0, 0, 0, 0.5, {0.0})}}, {}},
      {"two families, comments and blank lines", "; a file\n\n*BRICK;x\n0,0,0,0,.25\n\n90,0,0,.25,.25,.25,-.25\n",
       {{family(0, 0, 0, 0, 0.25), family(90, 0, 0, 0.25, 0.25, {0.25, -0.25})}}, {}},
      {"byte-order mark and CR LF", "\xEF\xBB\xBF*D\r\n45,0,0,0,1\r\n", {{family(45, 0, 0, 0, 1)}}, {}},
      {"zero spacing drops the pattern", "*Z\n0,0,0,0,1\n0,0,0,0,0\n0,0,0,0,2\n*OK\n0,0,0,0,1\n", {{family(0, 0, 0, 0, 1)}},
       {"line 3: pattern Z: a line family with zero spacing (delta-y); skipped"}},
      {"spacing just above the limit", "*Z\n0,0,0,1,1e-9\n", {{family(0, 0, 0, 1, 1e-9)}}, {}},
      {"too few values", "*F\n45,0,0,0\n", {}, {"line 2: pattern F: a line family needs angle, x, y, delta-x and delta-y; skipped"}},
      {"an empty value among the first five", "*F\n45,0,,0,1\n", {}, {"line 2: pattern F: `` is not a number; skipped"}},
      {"not a number", "*F\n45,0,0,0,1,dash\n", {}, {"line 2: pattern F: `dash` is not a number; skipped"}},
      {"a number too large", "*F\n45,0,0,0,1000001\n", {}, {"line 2: pattern F: `1000001` is not a number; skipped"}},
      {"the largest number", "*F\n45,-1000000,0,0,1e6\n", {{family(45, -1e6, 0, 0, 1e6)}}, {}},
      {"header after header", "*ONE,first\n*TWO\n0,0,0,0,1\n", {{family(0, 0, 0, 0, 1)}},
       {"line 1: pattern ONE has no line families; skipped"}},
      {"header at the end", "*ONE\n0,0,0,0,1\n;note\n*LAST\n", {{family(0, 0, 0, 0, 1)}},
       {"line 4: pattern LAST has no line families; skipped"}},
      {"family before any header", "0,0,0,0,1\n*A\n0,0,0,0,1\n", {{family(0, 0, 0, 0, 1)}},
       {"line 1: line family without a *NAME line before it; skipped"}},
      {"no name", "*,desc\n0,0,0,0,1\n", {},
       {"line 1: a definition without a name; skipped", "line 2: line family without a *NAME line before it; skipped"}},
      {"a comment hides the name", "*;NAME\n0,0,0,0,1\n", {},
       {"line 1: a definition without a name; skipped", "line 2: line family without a *NAME line before it; skipped"}},
      {"name too long", "*" + std::string(256, 'N') + "\n0,0,0,0,1\n", {},
       {"line 1: a definition name that is too long or has control characters; skipped",
        "line 2: line family without a *NAME line before it; skipped"}},
      {"defined twice, names differing in case", "*Brick\n0,0,0,0,1\n*BRICK\n0,0,0,0,2\n", {{family(0, 0, 0, 0, 1)}},
       {"line 3: pattern BRICK is defined twice; the first definition is kept"}},
      {"a rejected pattern does not take its name", "*A\n0,0,0,0,0\n*a\n0,0,0,0,2\n", {{family(0, 0, 0, 0, 2)}},
       {"line 2: pattern A: a line family with zero spacing (delta-y); skipped"}},
  };
  for (const Case& c : cases) {
    const auto file = parse_hatch_pattern_file(c.text);
    ASSERT_EQ(file.patterns.size(), c.families.size()) << c.what;
    for (std::size_t i = 0; i < c.families.size(); ++i) EXPECT_EQ(file.patterns[i].families, c.families[i]) << c.what;
    EXPECT_EQ(file.warnings, c.warnings) << c.what;
  }
}

TEST(HatchPatternFile, NamesAreUpperCasedInAsciiOnly) {
  const auto file = parse_hatch_pattern_file("*mine,My own\n0,0,0,0,1\n*\xC3\xA9t\xC3\xA9\n0,0,0,0,1\n");
  EXPECT_EQ(names(file), (std::vector<std::string>{"MINE", "\xC3\xA9T\xC3\xA9"}));
  EXPECT_EQ(file.patterns[0].description, "My own");
}

TEST(HatchPatternFile, Limits) {
  const std::string five = "0,0,0,0,1";
  std::string dashes_256 = five;
  for (int i = 0; i < 256; ++i) dashes_256 += ",1";
  const auto longest = parse_hatch_pattern_file("*D\n" + dashes_256 + "\n");
  ASSERT_EQ(longest.patterns.size(), 1u);
  EXPECT_EQ(longest.patterns[0].families[0].dashes.size(), 256u);
  // 262 fields, or a comma after the 261st value: one dash too many.
  for (const std::string& extra : {std::string(",1"), std::string(",")}) {
    EXPECT_EQ(parse_hatch_pattern_file("*D\n" + dashes_256 + extra + "\n").warnings,
              Lines{"line 2: pattern D: more than 256 dashes in a line family; skipped"})
        << extra;
  }

  // 4096 characters after the comment is removed and the line trimmed.
  const std::string padded = "0,0,0,0," + std::string(4096 - 9, '0') + "1";
  ASSERT_EQ(padded.size(), 4096u);
  EXPECT_EQ(parse_hatch_pattern_file("*D\n  " + padded + "  ;" + std::string(5000, 'c') + "\n").patterns.size(), 1u);
  EXPECT_EQ(parse_hatch_pattern_file("*D\n0" + padded + "\n0,0,0,0,1\n").warnings, Lines{"line 2: line too long; skipped"});
  // Characters, not bytes.
  std::string wide_header = "*D,";
  for (int i = 0; i < 4093; ++i) wide_header += "\xE2\x82\xAC";
  EXPECT_TRUE(parse_hatch_pattern_file(wide_header + "\n" + five + "\n").warnings.empty());
  EXPECT_EQ(parse_hatch_pattern_file(wide_header + "x\n" + five + "\n").warnings,
            (Lines{"line 1: line too long; skipped", "line 2: line family without a *NAME line before it; skipped"}));

  // 1024 families; the 1025th rejects the whole pattern, and its later lines say nothing more.
  std::string families = "*MANY\n";
  for (int i = 0; i < 1024; ++i) families += five + "\n";
  EXPECT_EQ(parse_hatch_pattern_file(families).patterns.at(0).families.size(), 1024u);
  const auto too_many = parse_hatch_pattern_file(families + five + "\n" + five + "\n*NEXT\n" + five + "\n");
  EXPECT_EQ(names(too_many), std::vector<std::string>{"NEXT"});
  EXPECT_EQ(too_many.warnings, Lines{"line 1026: pattern MANY: more than 1024 line families; skipped"});

  // 4096 patterns; every later one is reported and skipped, and reading goes on.
  std::string patterns;
  for (int i = 0; i < 4098; ++i) patterns += "*P" + std::to_string(i) + "\n" + five + "\n";
  patterns += "0,0,0,0,0\n";  // a family of the last pattern, still read
  const auto capped = parse_hatch_pattern_file(patterns);
  EXPECT_EQ(capped.patterns.size(), 4096u);
  EXPECT_EQ(capped.patterns.back().name, "P4095");
  EXPECT_EQ(capped.warnings, (Lines{"line 8193: more than 4096 patterns; P4096 skipped",
                                    "line 8197: pattern P4097: a line family with zero spacing (delta-y); skipped"}));

  // At most 100 warnings, then one note.
  std::string bad;
  for (int i = 0; i < 150; ++i) bad += "0,0,0,0,1\n";
  const auto warned = parse_hatch_pattern_file(bad);
  ASSERT_EQ(warned.warnings.size(), 101u);
  EXPECT_EQ(warned.warnings.back(), "more problems not listed");
}

TEST(HatchPatternFile, NoInputMakesItFail) {
  for (const std::string text : {std::string(), std::string("\n\n"), std::string("*"), std::string(",,,,"),
                                 std::string("\0*\0\n\0", 5), std::string("*A\n\xFF\xFE,1,2,3,4\n"),
                                 std::string("*A\n1e999,0,0,0,1\n"), std::string("*A\nnan,0,0,0,1\n")}) {
    const auto file = parse_hatch_pattern_file(text);
    EXPECT_TRUE(file.patterns.empty());
  }
}

}  // namespace hatch_pattern_file_tests
