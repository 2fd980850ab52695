// The built-in hatch-pattern library and its lookup by name.

#include "doc/hatch_patterns.hpp"

#include <gtest/gtest.h>

#include <set>

namespace hatch_pattern_tests {

using namespace ovik::doc;

TEST(HatchPatterns, LibraryOrderAndNames) {
  const std::vector<HatchPattern> all = builtin_hatch_patterns();
  ASSERT_EQ(all.size(), 48u);
  EXPECT_EQ(all.front().name, "SOLID");
  EXPECT_TRUE(all.front().lines.empty());
  EXPECT_EQ(all[1].name, "ANSI31");
  EXPECT_EQ(all.back().name, "AR-SAND");
  std::set<std::string> names;
  for (const HatchPattern& p : all) {
    EXPECT_TRUE(names.insert(p.name).second) << p.name;
    EXPECT_FALSE(p.description.empty()) << p.name;
    EXPECT_FALSE(p.category.empty()) << p.name;
    EXPECT_EQ(p.lines.empty(), p.name == "SOLID") << p.name;
  }
}

TEST(HatchPatterns, LookupIgnoresAsciiCase) {
  const auto ansi31 = builtin_hatch_pattern("ansi31");
  ASSERT_TRUE(ansi31);
  EXPECT_EQ(ansi31->name, "ANSI31");
  EXPECT_EQ(ansi31->description, "Iron, brick, stone masonry");
  ASSERT_EQ(ansi31->lines.size(), 1u);
  EXPECT_EQ(ansi31->lines[0], (PatternLine{45.0, {0.0, 0.0}, {0.0, 0.125}, {}}));

  const auto diag = builtin_hatch_pattern("ovik-diag30");
  ASSERT_TRUE(diag);
  EXPECT_EQ(diag->name, "OVIK-DIAG30");

  const auto grass = builtin_hatch_pattern("Grass");
  ASSERT_TRUE(grass);
  ASSERT_EQ(grass->lines.size(), 3u);
  EXPECT_EQ(grass->lines[0].delta, (Vec2{0.7071067811865476, 0.7071067811865476}));
  EXPECT_EQ(grass->lines[0].dashes, (std::vector<double>{0.1875, -1.226}));

  const auto sand = builtin_hatch_pattern("AR-SAND");
  ASSERT_TRUE(sand);
  EXPECT_EQ(sand->lines[2], (PatternLine{-32.5, {0.0, 0.0}, {1.456, 2.0992}, {0.0, -4.32, 0.0, -1.76}}));

  EXPECT_EQ(builtin_hatch_pattern("nosuch"), std::nullopt);
  EXPECT_EQ(builtin_hatch_pattern(""), std::nullopt);
  EXPECT_EQ(builtin_hatch_pattern(" ANSI31"), std::nullopt);
  // Only ASCII letters fold: the first of two names that differ in case wins.
  std::vector<HatchPattern> two = {{"a", "first", "", {}}, {"A", "second", "", {}}};
  EXPECT_EQ(hatch_pattern_by_name(two, "A")->description, "first");
}

}  // namespace hatch_pattern_tests
