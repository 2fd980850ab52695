#include <gtest/gtest.h>

#include "render/paper.hpp"
#include "render_test_util.hpp"

namespace {

using namespace ovik;

TEST(Paper, NamesFindRows) {
  const std::vector<std::pair<std::string, std::optional<std::string_view>>> cases{
      {"iso-a4", "ISO A4 (210.00 x 297.00 MM)"},
      {"ISO A4", "ISO A4 (210.00 x 297.00 MM)"},
      {"isoa4", "ISO A4 (210.00 x 297.00 MM)"},
      {"  a 4 ", "ISO A4 (210.00 x 297.00 MM)"},
      {"a\xE2\x80\x83" "4", "ISO A4 (210.00 x 297.00 MM)"},  // an em space
      {"Letter", "ANSI A (8.50 x 11.00 Inches)"},
      {"a-size", "ANSI A (8.50 x 11.00 Inches)"},
      {"B-size", "ANSI B (11.00 x 17.00 Inches)"},
      {"ARCH E1 (30.00 x 42.00 Inches)", "ARCH E1 (30.00 x 42.00 Inches)"},
      {"A4-size", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [name, want] : cases) {
    SCOPED_TRACE(name);
    const auto p = render::find_paper(name);
    ASSERT_EQ(p.has_value(), want.has_value());
    if (p) EXPECT_EQ(p->name, *want);
  }
  EXPECT_EQ(render::paper_sizes().size(), 25u);
  EXPECT_DOUBLE_EQ(render::find_paper("ANSI E")->height_mm, 1117.6);
}

doc::Drawing with_layout(doc::PageSetup page) {
  doc::Drawing d = doc::new_drawing();
  doc::Layout l;
  l.name = "Sheet";
  l.page = page;
  d.layouts.push_back(std::move(l));
  return d;
}

TEST(Paper, LayoutSheets) {
  doc::PageSetup unset;
  unset.widthMm = 0;
  unset.heightMm = 0;
  unset.landscape = true;
  unset.paperMm = true;
  unset.marginsMm = {0, 0, 0, 0};
  auto p = render::layout_paper_size_mm(with_layout(unset), "sheet");  // ASCII case ignored
  ASSERT_TRUE(p);
  EXPECT_DOUBLE_EQ(p->sheet.x, 279.4);
  EXPECT_DOUBLE_EQ(p->sheet.y, 215.9);

  doc::PageSetup big = unset;
  big.widthMm = 250000;
  big.heightMm = 10;
  big.landscape = false;
  EXPECT_DOUBLE_EQ(render::layout_paper_size_mm(with_layout(big), "Sheet")->sheet.y, 100000);

  doc::PageSetup margins = unset;
  margins.widthMm = 210;
  margins.heightMm = 297;
  margins.landscape = false;
  margins.marginsMm = {0, 0, 300, 0};
  p = render::layout_paper_size_mm(with_layout(margins), "Sheet");
  EXPECT_EQ(p->printable_min, (render::Vec2{0, 0}));
  EXPECT_EQ(p->printable_max, (render::Vec2{210, 297}));
  margins.marginsMm = {5, 10, 15, -1};
  p = render::layout_paper_size_mm(with_layout(margins), "Sheet");
  EXPECT_EQ(p->printable_min, (render::Vec2{5, 10}));
  EXPECT_EQ(p->printable_max, (render::Vec2{195, 297}));

  doc::PageSetup inches = margins;
  inches.paperMm.reset();  // with MEASUREMENT 0 the units are inches
  doc::Drawing d = with_layout(inches);
  doc::set_header_int(d.header, "MEASUREMENT", 0);
  p = render::layout_paper_size_mm(d, "Sheet");
  EXPECT_NEAR(p->sheet.x, 8.2677, 1e-4);
  EXPECT_NEAR(p->sheet.y, 11.6929, 1e-4);
  EXPECT_EQ(p->mm_per_unit, 25.4);
  EXPECT_FALSE(render::layout_paper_size_mm(d, "Other"));
}

TEST(Paper, DefaultPageSetupFollowsUnits) {
  const auto paper_of = [](std::optional<std::int64_t> insunits, std::optional<std::int64_t> measurement) {
    doc::Drawing d = doc::new_drawing();
    doc::remove_header_var(d.header, "INSUNITS");
    doc::remove_header_var(d.header, "MEASUREMENT");
    if (insunits) doc::set_header_int(d.header, "INSUNITS", *insunits);
    if (measurement) doc::set_header_int(d.header, "MEASUREMENT", *measurement);
    const doc::PageSetup s = render::default_page_setup(d);
    EXPECT_EQ(s.paperMm, std::optional<bool>{!render::find_paper(s.paper)->inch});
    return s.paper;
  };
  EXPECT_EQ(paper_of(0, 1), "ISO A4 (210.00 x 297.00 MM)");
  EXPECT_EQ(paper_of(0, std::nullopt), "ANSI A (8.50 x 11.00 Inches)");
  EXPECT_EQ(paper_of(4, 0), "ISO A4 (210.00 x 297.00 MM)");
  EXPECT_EQ(paper_of(1, 1), "ANSI A (8.50 x 11.00 Inches)");
  EXPECT_EQ(paper_of(22, 1), "ANSI A (8.50 x 11.00 Inches)");
}

TEST(Paper, PlotAreas) {
  doc::PageSetup s;
  s.plotArea = "Window";
  s.plotWindow = {10, 10, 0, 0};
  s.scaleToFit = false;
  s.scale = 2;
  auto a = render::layout_plot_area(s);
  EXPECT_TRUE(a.window);
  EXPECT_EQ(a.min, (render::Vec2{0, 0}));
  EXPECT_TRUE(a.custom_scale);
  s.plotWindow = {0, 0, 0, 5};  // no extent in x: not usable
  s.scaleToFit = true;
  a = render::layout_plot_area(s);
  EXPECT_FALSE(a.window);
  EXPECT_FALSE(a.fit);
  s.plotArea = "EXTENTS";
  EXPECT_TRUE(render::layout_plot_area(s).fit);
  s.scaleToFit = false;
  s.scale = 1.0 + 1e-12;
  EXPECT_FALSE(render::layout_plot_area(s).custom_scale);
}

}  // namespace
