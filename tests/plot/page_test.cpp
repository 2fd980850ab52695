// One sheet on its paper: the page setup in force, the paper in inches or millimetres, the
// printable area, the fitted and centred placement of model space, and the chord accuracy.

#include <gtest/gtest.h>

#include <cmath>

#include "doc/drawing.hpp"
#include "doc/header.hpp"
#include "doc/kinds/all.hpp"
#include "plot/page.hpp"
#include "../render/render_test_util.hpp"

namespace {

using namespace ovik;
using plot::PlotOptions;
using plot::PlotSheet;
using plot::Vec2;

doc::Drawing rectangle_drawing(bool metric) {
  doc::Drawing d = metric ? doc::new_metric_drawing() : doc::new_imperial_drawing();
  render_test::Adder a{d};
  a.add(doc::Line{{0, 0, 0}, {100, 0, 0}});
  a.add(doc::Line{{100, 0, 0}, {100, 50, 0}});
  a.add(doc::Line{{100, 50, 0}, {0, 50, 0}});
  a.add(doc::Line{{0, 50, 0}, {0, 0, 0}});
  return d;
}

void expect_near(Vec2 got, Vec2 want, double tol = 1e-9) {
  EXPECT_NEAR(got.x, want.x, tol);
  EXPECT_NEAR(got.y, want.y, tol);
}

TEST(PlotPage, ModelSpaceIsFittedAndCentredInThePrintableArea) {
  const doc::Drawing d = rectangle_drawing(false);
  const auto page = plot::render_plot_page(d, PlotSheet::model(), PlotOptions{}, {});
  ASSERT_TRUE(page) << page.error().text();
  // ANSI A landscape in inches, 0.25 in margins: 10.5 × 8 in printable; 100 units across.
  EXPECT_EQ(page->name, "Model");
  EXPECT_DOUBLE_EQ(page->mmPerUnit, 25.4);
  EXPECT_DOUBLE_EQ(page->pointsPerUnit, 72.0);
  expect_near(page->pageSize, {792, 612});
  expect_near(page->paperSize, {11, 8.5});
  expect_near(page->printableMin, {0.25, 0.25});
  expect_near(page->printableMax, {10.75, 8.25});
  EXPECT_NEAR(page->scale, 0.105, 1e-12);
  expect_near(page->drawingAnchor, {50, 25});
  expect_near(page->paperAnchor, {5.5, 4.25});
  expect_near(page->to_page({0, 0}), {18, 117});
  expect_near(page->to_page({100, 50}), {774, 495});
  expect_near(page->clipMin, {18, 18});
  expect_near(page->clipMax, {774, 594});
  EXPECT_EQ(page->displayList.items.size(), 4u);
  // Colour 7 is a foreground item, which the writers print black.
  EXPECT_TRUE(page->displayList.items.front().foreground);
}

TEST(PlotPage, MetricDrawingsPlotOnA4InMillimetres) {
  const doc::Drawing d = rectangle_drawing(true);
  const auto page = plot::render_plot_page(d, PlotSheet::model(), PlotOptions{}, {});
  ASSERT_TRUE(page);
  EXPECT_DOUBLE_EQ(page->mmPerUnit, 1.0);
  EXPECT_NEAR(page->pointsPerUnit, 2.834645669291339, 1e-15);
  expect_near(page->paperSize, {297, 210});
  EXPECT_NEAR(page->pageSize.x, 841.89, 0.005);
  EXPECT_NEAR(page->pageSize.y, 595.28, 0.005);
  // 284.3 mm across 100 units.
  EXPECT_NEAR(page->scale, (297 - 2 * 6.35) / 100, 1e-12);
}

TEST(PlotPage, OptionsOverrideThePaperAndTheMargins) {
  const doc::Drawing d = rectangle_drawing(false);
  struct Case {
    const char* request;
    const char* paper;
    double width, height;
    bool paper_mm;
  };
  for (const Case& c : {Case{R"({"paper": "A4"})", "ISO A4 (210.00 x 297.00 MM)", 210, 297, true},
                        Case{R"({"paper": "letter"})", "ANSI A (8.50 x 11.00 Inches)", 215.9, 279.4, false},
                        Case{R"({"width": 210, "height": 297})", "User (210.00 x 297.00 MM)", 210, 297, true},
                        // 297.005 is stored just below itself: rounded as stored. The custom size wins over a paper.
                        Case{R"({"width": 210.004, "height": 297.005, "paper": "A3"})", "User (210.00 x 297.00 MM)", 210.004, 297.005, true},
                        Case{R"({"width": 6000, "height": 100})", "User (6000.00 x 100.00 MM)", 5080, 100, true}}) {
    const PlotOptions o = plot::plot_options_from_json(nlohmann::json::parse(c.request));
    const auto setup = plot::resolve_page_setup(d, PlotSheet::model(), o);
    ASSERT_TRUE(setup) << c.request;
    EXPECT_EQ(setup->paper, c.paper) << c.request;
    EXPECT_DOUBLE_EQ(setup->widthMm, c.width) << c.request;
    EXPECT_DOUBLE_EQ(setup->heightMm, c.height) << c.request;
    EXPECT_EQ(setup->paperMm, std::optional<bool>{c.paper_mm}) << c.request;
  }
  const auto unknown = plot::resolve_page_setup(d, PlotSheet::model(), plot::plot_options_from_json({{"paper", "A4-size"}}));
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.error().text(), "unknown paper size `A4-size`");
  const auto nope = plot::resolve_page_setup(d, PlotSheet::named("Nope"), PlotOptions{});
  ASSERT_FALSE(nope);
  EXPECT_EQ(nope.error().text(), "no layout `Nope`");
  EXPECT_EQ(plot::render_plot_page(d, PlotSheet::named("Nope"), PlotOptions{}, {}).error().text(), "no layout `Nope`");

  const auto margins = plot::resolve_page_setup(d, PlotSheet::model(), plot::plot_options_from_json({{"margins", {1, 2, 3, 4}}}));
  EXPECT_EQ(margins->marginsMm, (std::array<double, 4>{1, 2, 3, 4}));
  // Margins that leave nothing make the whole sheet printable.
  const auto wide = plot::render_plot_page(
      d, PlotSheet::model(), plot::plot_options_from_json({{"paper", "A4"}, {"margins", {200, 0, 200, 0}}}), {});
  ASSERT_TRUE(wide);
  expect_near(wide->printableMin, {0, 0});
  expect_near(wide->printableMax, {297, 210});
  // Portrait on request.
  const auto portrait = plot::render_plot_page(d, PlotSheet::model(), plot::plot_options_from_json({{"landscape", false}}), {});
  expect_near(portrait->pageSize, {612, 792});
}

TEST(PlotPage, AWindowIsWhatIsFittedAndAnUncentredPlotIsOffset) {
  const doc::Drawing d = rectangle_drawing(true);
  const auto window = plot::render_plot_page(
      d, PlotSheet::model(), plot::plot_options_from_json(nlohmann::json::parse(R"({"window": [[0, 0], [50, 50]]})")), {});
  ASSERT_TRUE(window);
  // 50 units tall into 210 − 12.7 mm.
  EXPECT_NEAR(window->scale, (210 - 12.7) / 50, 1e-12);
  expect_near(window->drawingAnchor, {25, 25});
  expect_near(window->paperAnchor, {148.5, 105});

  const auto offset = plot::render_plot_page(
      d, PlotSheet::model(),
      plot::plot_options_from_json(nlohmann::json::parse(R"({"center": false, "offset": [10, 20], "fit": false, "scale": 2})")), {});
  ASSERT_TRUE(offset);
  EXPECT_DOUBLE_EQ(offset->scale, 2.0);
  expect_near(offset->drawingAnchor, {0, 0});
  // The drawn area's lower-left corner 10 mm right of and 20 mm above the printable corner.
  expect_near(offset->paperAnchor, {6.35 + 10, 6.35 + 20});
  expect_near(offset->to_page({0, 0}), {(6.35 + 10) * plot::kPointsPerMm, (6.35 + 20) * plot::kPointsPerMm});

  // On an inch sheet the offset stays in millimetres.
  const auto p = plot::plot_placement(PlotSheet::model(), {0, 0}, {1, 1}, false, {0.25, 0.25}, {10.75, 8.25},
                                      plot::plot_options_from_json(nlohmann::json::parse(R"({"center": false, "offset": [25.4, 0]})")),
                                      25.4);
  expect_near(p.paperAnchor, {1.25, 0.25});
  // A layout that is neither fitted nor windowed is placed unchanged.
  const auto layout = plot::plot_placement(PlotSheet::named("L"), {1, 1}, {3, 3}, false, {0, 0}, {10, 10}, PlotOptions{}, 1);
  EXPECT_EQ(layout, plot::PlotPlacement{});
}

TEST(PlotPage, AccuracyOutsideItsRangeIsTheDefault) {
  EXPECT_DOUBLE_EQ(plot::plot_accuracy_mm(20.0), 0.05);
  EXPECT_DOUBLE_EQ(plot::plot_accuracy_mm(0.0001), 0.05);
  EXPECT_DOUBLE_EQ(plot::plot_accuracy_mm(std::nullopt), 0.05);
  EXPECT_DOUBLE_EQ(plot::plot_accuracy_mm(0.001), 0.001);
  EXPECT_DOUBLE_EQ(plot::plot_accuracy_mm(10.0), 10.0);
  // On paper: 0.05 mm at 0.105 in per unit.
  EXPECT_NEAR(plot::plot_chord_tolerance(std::nullopt, 25.4, 0.105), 0.05 / 25.4 / 0.105, 1e-15);
  EXPECT_DOUBLE_EQ(plot::plot_chord_tolerance(std::nullopt, 1.0, std::numeric_limits<double>::infinity()), 0.001);
}

TEST(PlotPage, FittingNeedsAnAreaAndRoom) {
  EXPECT_DOUBLE_EQ(plot::fit_plot_scale({0, 0}, {10, 5}, {0, 0}, {20, 20}), 2.0);
  // An inverted area or printable area gives 1.
  EXPECT_DOUBLE_EQ(plot::fit_plot_scale({1, 1}, {0, 0}, {0, 0}, {20, 20}), 1.0);
  EXPECT_DOUBLE_EQ(plot::fit_plot_scale({0, 0}, {10, 5}, {5, 5}, {0, 0}), 1.0);
  // A point is fitted as a tiny area, not divided by zero.
  EXPECT_TRUE(std::isfinite(plot::fit_plot_scale({3, 3}, {3, 3}, {0, 0}, {1, 1})));
}

TEST(PlotPage, LayoutOptionsComeFromThePageSetup) {
  doc::Drawing d = rectangle_drawing(false);
  doc::Layout l = doc::new_layout("Sheet9", 7);
  l.page.plotArea = "window";
  l.page.plotWindow = {10, 20, 0, 0};
  l.page.scaleToFit = true;
  l.page.center = true;
  d.layouts.push_back(std::move(l));
  const PlotSheet sheet = PlotSheet::named("SHEET9");
  const PlotOptions o = plot::effective_page_options(d, sheet, plot::plot_options_from_json({{"window", {{0, 0}, {1, 1}}}}));
  EXPECT_EQ(o.window, (plot::PlotWindow{0, 0, 10, 20}));
  EXPECT_EQ(o.fit, std::optional<bool>{true});
  EXPECT_EQ(o.center, std::optional<bool>{true});
  // fit false without a scale ignores the layout's window.
  EXPECT_FALSE(plot::effective_page_options(d, sheet, plot::plot_options_from_json({{"fit", false}})).window);
  // Paper-space display lists are not built yet: the layout says so instead of plotting nothing.
  const auto page = plot::render_plot_page(d, sheet, PlotOptions{}, {});
  ASSERT_FALSE(page);
  EXPECT_EQ(page.error().text(), "plotting a layout is not available in this build");
}

TEST(PlotPage, LinkAreasCoverTheLinkedEntityWithinTheClip) {
  doc::Drawing d = rectangle_drawing(false);
  render_test::Adder a{d, 0x500};
  const doc::Handle inside = a.add(doc::Line{{40, 20, 0}, {60, 30, 0}});
  const doc::Handle far = a.add(doc::Line{{40, 20, 0}, {41, 21, 0}});
  const std::vector<plot::PlotLink> links{{inside, "https://a"}, {doc::Handle{0x999}, "https://none"}, {inside, "https://b"}};
  const auto page = plot::render_plot_page(d, PlotSheet::model(), PlotOptions{}, links);
  ASSERT_TRUE(page);
  ASSERT_EQ(page->linkRects.size(), 2u);
  const Vec2 lo = page->to_page({40, 20}), hi = page->to_page({60, 30});
  EXPECT_NEAR(page->linkRects[0].x0, lo.x - 2, 1e-9);
  EXPECT_NEAR(page->linkRects[0].y1, hi.y + 2, 1e-9);
  EXPECT_EQ(page->linkRects[1].url, "https://b");
  (void)far;
}

}  // namespace
