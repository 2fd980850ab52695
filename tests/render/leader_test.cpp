// Leaders in display lists: the vertex path, and the arrowhead at the first vertex sized by the
// dimension style and DIMSCALE.
#include <gtest/gtest.h>

#include "doc/header.hpp"
#include "render/build.hpp"
#include "render_test_util.hpp"

namespace {

using namespace ovik;

TEST(LeaderItems, PathAndArrowhead) {
  struct Case {
    const char* name;
    bool arrow;
    std::optional<double> dimscale;
    double style_scale;
    double size;  // 0: no arrowhead
  } cases[] = {
      {"no arrow", false, std::nullopt, 1, 0},
      {"style scale", true, std::nullopt, 1, 0.18},
      {"style scale 2", true, 10.0, 2, 0.36},
      {"DIMSCALE when the style's scale is unusable", true, 10.0, 0, 1.8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    doc::Drawing d = doc::new_drawing();
    if (c.dimscale) doc::set_header_real(d.header, "DIMSCALE", *c.dimscale);
    doc::DimStyle ds;
    ds.name = "LeaderStyle";
    ds.scale = c.style_scale;
    d.dim_styles.push_back(ds);
    render_test::Adder a{d};
    doc::Leader l;
    l.vertices = {{0, 0, 0}, {10, 0, 0}, {10, 5, 0}};
    l.style = "leaderstyle";
    l.arrow = c.arrow;
    a.add(l);
    const render::DisplayList list = render::build_display_list(d, render::RenderOptions{}, false, render::BuildMode::Sequential);
    EXPECT_TRUE(list.undrawn.empty());
    ASSERT_GE(list.items.size(), 1u);
    EXPECT_EQ(list.items[0].kind, render::ItemKind::Stroke);
    EXPECT_EQ(list.items[0].count, 3u);
    if (c.size == 0) {
      EXPECT_EQ(list.items.size(), 1u);
      continue;
    }
    ASSERT_EQ(list.items.size(), 2u);
    const render::DisplayItem& fill = list.items[1];
    ASSERT_EQ(fill.kind, render::ItemKind::Fill);
    ASSERT_EQ(fill.count, 3u);
    // The tip at the first vertex, the body toward the second.
    EXPECT_EQ(list.fill_points[fill.first], (geom::Vec2{0, 0}));
    EXPECT_NEAR(list.fill_points[fill.first + 1].x, c.size, 1e-12);
    EXPECT_NEAR(list.fill_points[fill.first + 2].x, c.size, 1e-12);
  }
}

}  // namespace
