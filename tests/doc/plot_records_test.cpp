#include <gtest/gtest.h>

#include "doc/plot_records.hpp"

using namespace ovik::doc;
namespace colour = ovik::colour;

namespace {

PlotStyle named(const char* name) {
  PlotStyle s;
  s.name = name;
  return s;
}

}  // namespace

TEST(BuiltinPlotStyleTables, Lookup) {
  for (const char* n : {"default", "Default.CTB", "  default.ctb "}) {
    auto t = builtin_plot_style_tables(n);
    ASSERT_TRUE(t) << n;
    EXPECT_EQ(t->name, "default.ctb");
  }
  for (const char* n : {"", "mono.ctb", "grayscale.stb"}) EXPECT_FALSE(builtin_plot_style_tables(n)) << n;

  const auto ctb = *builtin_plot_style_tables("default.ctb");
  ASSERT_EQ(ctb.styles.size(), 255u);
  EXPECT_EQ(ctb.styles.front().name, "Color_1");
  EXPECT_EQ(ctb.styles.back().name, "Color_255");
  EXPECT_EQ(ctb.styles[7], named("Color_8"));

  auto grey = *builtin_plot_style_tables("grayscale.ctb");
  auto mono = *builtin_plot_style_tables("MONOCHROME");
  EXPECT_EQ(mono.name, "monochrome.ctb");
  for (std::size_t i = 0; i < 255; ++i) {
    EXPECT_TRUE(grey.styles[i].grayscale);
    EXPECT_EQ(mono.styles[i].color, colour::Color(colour::True{{0, 0, 0}}));
    grey.styles[i].grayscale = false;
    mono.styles[i].color.reset();
  }
  EXPECT_EQ(grey.styles, ctb.styles);
  EXPECT_EQ(mono.styles, ctb.styles);

  const auto stb = *builtin_plot_style_tables("default.stb");
  EXPECT_EQ(stb.kind, PlotStyleKind::Named);
  ASSERT_EQ(stb.styles.size(), 4u);
  EXPECT_EQ(stb.styles[0], named("Normal"));
  EXPECT_EQ(stb.styles[1].color, colour::Color(colour::True{{0, 0, 0}}));
  EXPECT_EQ(stb.styles[2].screening, 50);
  PlotStyle thick = named("Thick");
  thick.lineweight = 50;
  EXPECT_EQ(stb.styles[3], thick);

  const auto mstb = *builtin_plot_style_tables("monochrome.stb");
  ASSERT_EQ(mstb.styles.size(), 2u);
  EXPECT_EQ(mstb.styles[0].name, "Normal");
  EXPECT_TRUE(mstb.styles[0].color && mstb.styles[1].color);
  EXPECT_EQ(mstb.styles[1].screening, 50);
}
