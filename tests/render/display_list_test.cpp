#include <gtest/gtest.h>

#include <cmath>

#include "render/build.hpp"
#include "render/display_list.hpp"
#include "render_test_util.hpp"
#include "test_util.hpp"

namespace {

using namespace ovik;
using render::DisplayListBuilder;
using render::ItemKind;
using render::RenderFrame;
using render::Vec2;

const render::ColorWord kRed{false, 255, 0, 0, 1};

TEST(DisplayList, EmptyListHasNoExtents) {
  const render::DisplayList list;
  EXPECT_FALSE(list.bounds_valid());
  EXPECT_TRUE(std::isinf(list.bounds_min.x) && list.bounds_min.x > 0);
  EXPECT_TRUE(std::isinf(list.bounds_max.y) && list.bounds_max.y < 0);
}

TEST(DisplayList, AppendingKeepsKindMinimumsAndBounds) {
  DisplayListBuilder b;
  RenderFrame f;
  f.source = 42;
  const Vec2 one[1] = {{1, 1}};
  render::push_stroke(b, f, one, kRed, 0.5f);  // a stroke of one point is not drawn
  const Vec2 two[2] = {{0, 0}, {2, kNaN}};
  render::push_stroke(b, f, two, kRed, 0.5f);  // stored, but the NaN point leaves the bounds alone
  const std::vector<std::vector<Vec2>> two_point_ring{{{0, 0}, {1, 1}}};
  render::push_fill(b, f, two_point_ring, kRed);  // a ring of two points fills nothing
  render::push_infinite_line(b, f, {5, 5}, {1e-12, 0}, false, kRed);
  render::push_infinite_line(b, f, {-1, 3}, {0, 10}, true, kRed);
  render::push_dot(b, f, {3, -2}, kRed);

  const auto& l = b.list;
  ASSERT_EQ(l.items.size(), 4u);
  EXPECT_EQ(l.items[0].kind, ItemKind::Stroke);
  EXPECT_EQ(l.items[0].count, 2u);
  EXPECT_EQ(l.items[0].source, 42u);
  EXPECT_EQ(l.items[0].width_mm, 0.0f);  // line weights are off unless asked for
  EXPECT_EQ(l.items[1].kind, ItemKind::InfiniteLine);
  EXPECT_EQ(l.stroke_points[l.items[1].first + 1], (Vec2{0, 0}));  // a degenerate direction is zero
  EXPECT_EQ(l.items[2].one_sided, 1);
  EXPECT_EQ(l.stroke_points[l.items[2].first + 1], (Vec2{0, 1}));
  EXPECT_EQ(l.items[3].kind, ItemKind::Dot);
  // Bounds: (0, 0), the two base points and the dot; never a direction vector.
  EXPECT_EQ(l.bounds_min, (Vec2{-1, -2}));
  EXPECT_EQ(l.bounds_max, (Vec2{5, 5}));
  EXPECT_EQ(b.points_used->load(), 2u + 2 + 2 + 1);
}

TEST(DisplayList, FramesTransformPoints) {
  DisplayListBuilder b;
  RenderFrame f;
  f.transform = render::Transform2{0, 1, -1, 0, 10, 0};  // a quarter turn, then 10 along x
  const Vec2 pts[2] = {{1, 0}, {2, 0}};
  render::push_stroke(b, f, pts, kRed, 0);
  ASSERT_EQ(b.list.stroke_points.size(), 2u);
  EXPECT_EQ(b.list.stroke_points[0], (Vec2{10, 1}));
  EXPECT_EQ(b.list.stroke_points[1], (Vec2{10, 2}));
}

TEST(DisplayList, FillsAreTriangles) {
  DisplayListBuilder b;
  const std::vector<std::vector<Vec2>> ring{{{0, 0}, {4, 0}, {4, 2}, {0, 2}}};
  render::push_fill(b, RenderFrame{}, ring, kRed);
  ASSERT_EQ(b.list.items.size(), 1u);
  EXPECT_EQ(b.list.items[0].kind, ItemKind::Fill);
  EXPECT_EQ(b.list.items[0].count % 3, 0u);
  EXPECT_EQ(b.list.fill_points.size(), b.list.items[0].count);
}

TEST(DisplayList, BudgetStopsMidEntityAndKeepsWhatFits) {
  DisplayListBuilder b;
  b.point_limit = 5;
  const Vec2 three[3] = {{0, 0}, {1, 0}, {1, 1}};
  render::push_stroke(b, RenderFrame{}, three, kRed, 0);
  EXPECT_FALSE(b.list.truncated);
  render::push_stroke(b, RenderFrame{}, three, kRed, 0);  // 6 > 5: refused
  EXPECT_TRUE(b.list.truncated);
  render::push_dot(b, RenderFrame{}, {9, 9}, kRed);  // the counter stays raised: refused too
  EXPECT_EQ(b.list.items.size(), 1u);
}

TEST(DisplayList, WarningsAreKeptOnce) {
  DisplayListBuilder b;
  b.add_warning("a");
  b.add_warning("b");
  b.add_warning("a");
  EXPECT_EQ(b.list.warnings, (std::vector<std::string>{"a", "b"}));
}

TEST(DisplayList, MergeShiftsIndicesAndCombines) {
  DisplayListBuilder a, b;
  const Vec2 s[2] = {{0, 0}, {1, 1}};
  render::push_stroke(a, RenderFrame{}, s, kRed, 0);
  const std::vector<std::vector<Vec2>> ring{{{5, 5}, {6, 5}, {6, 6}}};
  render::push_fill(a, RenderFrame{}, ring, kRed);
  const Vec2 s2[3] = {{-3, 0}, {0, 0}, {0, 9}};
  render::push_stroke(b, RenderFrame{}, s2, kRed, 0);
  render::push_fill(b, RenderFrame{}, ring, kRed);
  b.list.truncated = true;
  b.list.nested_entity_count = std::numeric_limits<std::uint64_t>::max();
  a.list.nested_entity_count = 3;
  b.list.item_styles.push_back({1, 2, 3});
  b.add_warning("w");

  render::DisplayList main = a.list;
  const std::size_t fills_before = main.fill_points.size();
  render::merge_display_list(main, render::DisplayList(b.list));
  ASSERT_EQ(main.items.size(), 4u);
  EXPECT_EQ(main.items[2].first, 2u);
  EXPECT_EQ(main.items[3].first, fills_before);
  EXPECT_EQ(main.stroke_points[main.items[2].first], (Vec2{-3, 0}));
  EXPECT_EQ(main.bounds_min, (Vec2{-3, 0}));
  EXPECT_EQ(main.bounds_max, (Vec2{6, 9}));
  EXPECT_TRUE(main.truncated);
  EXPECT_EQ(main.nested_entity_count, std::numeric_limits<std::uint64_t>::max());
  ASSERT_EQ(main.item_styles.size(), 3u);  // padded to the main list's two items first
  EXPECT_EQ(main.item_styles[2], (render::ItemStyle{1, 2, 3}));
  EXPECT_EQ(main.warnings, (std::vector<std::string>{"w"}));
}

doc::Drawing mixed_drawing(std::size_t n) {
  doc::Drawing d = doc::new_drawing();
  render_test::add_layer(d, "Off", colour::Index{1}, false);
  render_test::Adder a{d};
  for (std::size_t i = 0; i < n; ++i) {
    const double x = static_cast<double>(i);
    switch (i % 6) {
      case 0: a.add(doc::Line{{x, 0, 0}, {x + 1, 2, 0}}, colour::Index{static_cast<std::uint8_t>(1 + i % 200)}); break;
      case 1: a.add(doc::Circle{{x, 5, 0}, 0.5 + (i % 7)}); break;
      case 2: a.add(doc::Arc{{x, -5, 0}, 2, 0.1, 2.5}, colour::Index{3}, "Off"); break;
      case 3: a.add(doc::Solid{{geom::Vec3{x, 0, 0}, {x + 1, 0, 0}, {x, 1, 0}, {x + 1, 1, 0}}}); break;
      case 4: a.add(doc::Ray{{x, 1, 0}, {0, 1, 0}}); break;
      default:
        if (i % 12 == 5) {
          doc::MText t;
          t.contents = "x";
          a.add(t);
        } else {
          a.add(doc::Dimension{});  // no block: not drawn yet, named in the note
        }
    }
  }
  return d;
}

TEST(BuildDisplayList, ParallelRunsGiveTheSequentialList) {
  for (std::size_t n : {std::size_t{511}, std::size_t{512}, std::size_t{1500}}) {
    SCOPED_TRACE(n);
    const doc::Drawing d = mixed_drawing(n);
    const render::RenderOptions o;
    const render::DisplayList seq = render::build_display_list(d, o, false, render::BuildMode::Sequential);
    const render::DisplayList par = render::build_display_list(d, o, false, render::BuildMode::Parallel);
    const render::DisplayList aut = render::build_display_list(d, o);
    EXPECT_EQ(seq.items, par.items);
    EXPECT_EQ(seq.stroke_points, par.stroke_points);
    EXPECT_EQ(seq.fill_points, par.fill_points);
    EXPECT_EQ(seq.item_layers, par.item_layers);
    EXPECT_EQ(seq.undrawn, par.undrawn);
    EXPECT_EQ(seq, aut);
    ASSERT_EQ(seq.undrawn.size(), 1u);
    EXPECT_EQ(seq.undrawn[0].kind, "DIMENSION");
  }
}

TEST(BuildDisplayList, PointBudgetSetsTruncatedInBothModes) {
  const doc::Drawing d = mixed_drawing(1200);
  render::RenderOptions o;
  o.point_budget = 2000;
  for (auto mode : {render::BuildMode::Sequential, render::BuildMode::Parallel}) {
    const render::DisplayList l = render::build_display_list(d, o, false, mode);
    EXPECT_TRUE(l.truncated);
    EXPECT_LE(l.stroke_points.size() + l.fill_points.size(), 2000u);
  }
  EXPECT_FALSE(render::build_display_list(d, render::RenderOptions{}).truncated);
}

TEST(BuildDisplayList, CancelledBuildIsEmptyAndNotTruncated) {
  const doc::Drawing d = mixed_drawing(600);
  render::RenderOptions o;
  o.cancel = std::make_shared<std::atomic<bool>>(true);
  const render::DisplayList l = render::build_display_list(d, o);
  EXPECT_TRUE(l.items.empty());
  EXPECT_FALSE(l.truncated);
}

TEST(BuildDisplayList, NonFinitePointsSplitStrokes) {
  doc::Drawing d = doc::new_drawing();
  render_test::Adder a{d};
  doc::Polyline3d p;
  p.points = {{0, 0, 0}, {1, 0, 0}, {kNaN, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, kInf, 0}, {5, 0, 0}};
  a.add(p);
  const render::DisplayList l = render::build_display_list(d, render::RenderOptions{});
  ASSERT_EQ(l.items.size(), 3u);
  EXPECT_EQ(l.items[0].count, 2u);
  EXPECT_EQ(l.items[1].count, 2u);
  EXPECT_EQ(l.items[2].kind, ItemKind::Dot);
  for (Vec2 p : l.stroke_points) EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
}

TEST(BuildDisplayList, ColoursFollowLayersAndBlocks) {
  doc::Drawing d = doc::new_drawing();
  render_test::add_layer(d, "Blue", colour::Index{5});
  render_test::add_layer(d, "Odd", colour::ByBlock{});
  render_test::Adder a{d};
  const doc::Line l{{0, 0, 0}, {1, 0, 0}};
  a.add(l, colour::ByLayer{}, "Blue");
  a.add(l, colour::ByLayer{}, "Missing");  // a missing layer counts as colour 7
  a.add(l, colour::ByBlock{});              // ByBlock at top level is colour 7
  a.add(l, colour::True{{10, 20, 30}});
  a.add(l, colour::ByLayer{}, "Odd");  // a layer colour that is itself ByBlock counts as 7
  const render::DisplayList list = render::build_display_list(d, render::RenderOptions{});
  ASSERT_EQ(list.items.size(), 5u);
  const auto rgbf = [&](std::size_t i) {
    const auto& it = list.items[i];
    return std::tuple<int, int, int, bool>{it.red, it.green, it.blue, it.foreground};
  };
  EXPECT_EQ(rgbf(0), (std::tuple<int, int, int, bool>{0, 0, 255, false}));
  EXPECT_EQ(rgbf(1), (std::tuple<int, int, int, bool>{255, 255, 255, true}));
  EXPECT_EQ(rgbf(2), (std::tuple<int, int, int, bool>{255, 255, 255, true}));
  EXPECT_EQ(rgbf(3), (std::tuple<int, int, int, bool>{10, 20, 30, false}));
  EXPECT_EQ(rgbf(4), (std::tuple<int, int, int, bool>{255, 255, 255, true}));
}

TEST(BuildDisplayList, ImagesWithoutPixelsDrawTheirCrossedFrame) {
  doc::Drawing d = doc::new_drawing();
  render_test::Adder a{d};
  doc::Image img;
  img.insert = {0, 0, 0};
  img.u = {0.5, 0, 0};
  img.v = {0, 0.5, 0};
  img.size = {20, 10};
  a.add(img);
  const render::DisplayList l = render::build_display_list(d, render::RenderOptions{});
  ASSERT_EQ(l.items.size(), 3u);  // frame and the two diagonals
  EXPECT_EQ(l.items[0].count, 5u);
  EXPECT_EQ(l.bounds_max, (Vec2{10, 5}));
  EXPECT_TRUE(l.undrawn.empty());
}

}  // namespace
