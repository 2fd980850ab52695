// Point figures (PDMODE) and their size (PDSIZE), alone and through display lists.
#include <gtest/gtest.h>

#include <numbers>

#include "doc/header.hpp"
#include "render/build.hpp"
#include "render/point_style.hpp"
#include "render_test_util.hpp"

namespace {

using namespace ovik;

TEST(PointStyle, Figures) {
  struct Case {
    int mode;
    bool dot;
    std::vector<std::size_t> sizes;  // points of each polyline
  } cases[] = {
      {0, true, {}},          {1, false, {}},           {2, false, {2, 2}},    {3, false, {2, 2}},
      {4, false, {2}},        {5, true, {}},            {31, true, {}},        {64, true, {5}},
      {66, false, {2, 2, 5}}, {33 + 0, false, {0}},     {35, false, {2, 2, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    const render::PointSymbol s = render::point_style_symbol(c.mode, 2.0, 10, 20, 0, 0.01);
    EXPECT_EQ(s.dot, c.dot);
    ASSERT_EQ(s.polylines.size(), c.sizes.size());
    for (std::size_t i = 0; i < c.sizes.size(); ++i)
      if (c.sizes[i]) EXPECT_EQ(s.polylines[i].size(), c.sizes[i]);
  }
  // 98: plus, circle of radius 1 (closed), square of half-side 1.
  const render::PointSymbol s = render::point_style_symbol(98, 2.0, 10, 20, 0, 0.001);
  ASSERT_EQ(s.polylines.size(), 4u);
  const auto& circle = s.polylines[2];
  EXPECT_EQ(circle.front(), circle.back());
  for (geom::Vec2 p : circle) EXPECT_NEAR(std::hypot(p.x - 10, p.y - 20), 1.0, 1e-12);
  EXPECT_EQ(s.polylines[3][0], (geom::Vec2{9, 19}));
  EXPECT_EQ(s.polylines[3][2], (geom::Vec2{11, 21}));
  // A size of 0: the dot, except for figure 1.
  for (int mode : {0, 2, 3, 34, 98}) EXPECT_TRUE(render::point_style_symbol(mode, 0, 0, 0, 0, 0.01).dot) << mode;
  EXPECT_FALSE(render::point_style_symbol(33, 0, 0, 0, 0, 0.01).dot);
  EXPECT_TRUE(render::point_style_symbol(33, NAN, 0, 0, 0, 0.01).polylines.empty());
  // The tick turns with the point: at π/2 it points along -x.
  const auto tick = render::point_style_symbol(4, 2, 0, 0, std::numbers::pi / 2, 0.01).polylines.at(0);
  EXPECT_NEAR(tick[1].x, -1, 1e-12);
  EXPECT_NEAR(tick[1].y, 0, 1e-12);
  // A tiny tolerance still gives a bounded circle: the tolerance is at least 1e-4 of the radius.
  const std::size_t n = render::point_style_symbol(32, 2e6, 0, 0, 0, 1e-300).polylines.at(0).size();
  EXPECT_EQ(n, render::point_style_symbol(32, 2, 0, 0, 0, 0).polylines.at(0).size());
  EXPECT_LE(n, 4097u);
}

render::DisplayList points_list(std::optional<double> pdsize, int pdmode, double reference) {
  doc::Drawing d = doc::new_drawing();
  if (pdsize) doc::set_header_real(d.header, "PDSIZE", *pdsize);
  else (void)doc::remove_header_var(d.header, "PDSIZE");
  doc::set_header_int(d.header, "PDMODE", pdmode);
  render_test::Adder a{d};
  a.add(doc::Point{{0, 0, 0}, 0});
  a.add(doc::Line{{0, 0, 0}, {100, 50, 0}});
  render::RenderOptions o;
  o.point_reference = reference;
  return render::build_display_list(d, o, false, render::BuildMode::Sequential);
}

// The width of a point's figure: its first stroke (the plus's horizontal bar).
double figure_width(const render::DisplayList& l) {
  for (const render::DisplayItem& it : l.items)
    if (it.source == 0x100 && it.kind == render::ItemKind::Stroke)
      return l.stroke_points[it.first + 1].x - l.stroke_points[it.first].x;
  return -1;
}

TEST(PointStyle, SizesInDisplayLists) {
  struct Case {
    std::optional<double> pdsize;
    double reference;
    double width;
  } cases[] = {
      {-10, 200, 20}, {0, 200, 10}, {3, 200, 3}, {std::nullopt, 200, 10},
      // No reference given: the space's height (50) or a thousandth of its width.
      {0, 0, 2.5}, {-20, 0, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.pdsize.value_or(-999) << " / " << c.reference);
    EXPECT_NEAR(figure_width(points_list(c.pdsize, 2, c.reference)), c.width, 1e-9);
  }
  // PDMODE 0 draws the dot, 1 nothing, 34 a plus and a circle of radius PDSIZE / 2.
  const render::DisplayList dot = points_list(4, 0, 0);
  EXPECT_EQ(dot.items.front().kind, render::ItemKind::Dot);
  EXPECT_EQ(points_list(4, 1, 0).items.size(), 1u);  // only the line
  const render::DisplayList p34 = points_list(4, 34, 0);
  std::size_t strokes = 0;
  for (const auto& it : p34.items) strokes += it.source == 0x100;
  EXPECT_EQ(strokes, 3u);
  const render::DisplayItem& circle = p34.items[2];
  EXPECT_NEAR(p34.stroke_points[circle.first].x, 2, 1e-12);
  EXPECT_TRUE(p34.undrawn.empty());
}

}  // namespace
