// The library's hatch patterns for a drawing's units: millimetres in a metric drawing.

#include <gtest/gtest.h>

#include "doc/drawing.hpp"
#include "doc/hatch_patterns.hpp"
#include "doc/header.hpp"

namespace hatch_pattern_units_tests {

namespace doc = ovik::doc;

TEST(HatchPatternUnits, MetricDrawingsGetMillimetres) {
  struct Case {
    const char* name;
    std::optional<doc::HeaderValue> measurement;
    double spacing;
  };
  const Case cases[] = {{"metric", doc::HeaderValue{std::int64_t{1}}, 3.175},
                        {"imperial", doc::HeaderValue{std::int64_t{0}}, 0.125},
                        {"unreadable", doc::HeaderValue{std::string("1.5")}, 0.125},
                        {"absent", std::nullopt, 0.125}};
  for (const auto& c : cases) {
    doc::Drawing d = doc::new_drawing();
    if (c.measurement) doc::set_header_var(d.header, "MEASUREMENT", *c.measurement);
    else (void)doc::remove_header_var(d.header, "MEASUREMENT");
    const auto p = doc::builtin_hatch_pattern_for_units(d, "ansi31");
    ASSERT_TRUE(p) << c.name;
    ASSERT_EQ(p->lines.size(), 1u) << c.name;
    EXPECT_NEAR(p->lines[0].delta.y, c.spacing, 1e-12) << c.name;
    EXPECT_EQ(p->lines[0].angle, 45.0) << c.name;
    const auto solid = doc::builtin_hatch_pattern_for_units(d, "SOLID");
    ASSERT_TRUE(solid) << c.name;
    EXPECT_TRUE(solid->lines.empty()) << c.name;
  }
  EXPECT_FALSE(doc::builtin_hatch_pattern_for_units(doc::new_drawing(), "NO-SUCH-PATTERN"));
}

}  // namespace hatch_pattern_units_tests
