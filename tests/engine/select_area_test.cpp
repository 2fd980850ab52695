#include "engine/select/area.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "doc/kinds/reference.hpp"
#include "doc/store.hpp"
#include "engine/select/outline.hpp"
#include "select_test_util.hpp"
#include "test_util.hpp"

using namespace select_test;
using ovik::engine::area_tolerance;
using ovik::engine::pick_at_point;
using ovik::engine::pick_at_point_all_layers;
using ovik::engine::segments_cross;
using ovik::engine::select_fence_all_layers;
using ovik::engine::select_in_polygon;
using ovik::engine::select_in_rect;
using ovik::engine::select_in_rect_all_layers;

namespace {

using Handles = std::vector<Handle>;
const SpaceRef kModel = SpaceRef::model();

Handles window(const Drawing& d, Box2 r) { return select_in_rect_all_layers(d, kModel, r, false); }
Handles crossing(const Drawing& d, Box2 r) { return select_in_rect_all_layers(d, kModel, r, true); }
Handles polygon(const Drawing& d, std::vector<Vec2> p, bool cross) { return select_in_polygon(d, kModel, {}, p, cross); }
Handles fence(const Drawing& d, std::vector<Vec2> p) { return select_fence_all_layers(d, kModel, p); }

}  // namespace

TEST(AreaSelection, SegmentCrossingRule) {
  EXPECT_TRUE(segments_cross({0, 0}, {2, 2}, {0, 2}, {2, 0}));
  EXPECT_TRUE(segments_cross({0, 0}, {1, 0}, {1, -1}, {1, 1}));     // an end on the other segment
  EXPECT_FALSE(segments_cross({0, 0}, {1, 0}, {1.01, -1}, {1.01, 1}));
  EXPECT_FALSE(segments_cross({0, 0}, {2, 0}, {1, 0}, {3, 0}));     // collinear overlap
  EXPECT_FALSE(segments_cross({0, 0}, {2, 0}, {0, 1}, {2, 1}));     // parallel
  EXPECT_FALSE(segments_cross({0, 0}, {2, 2}, {kNaN, 2}, {2, 0}));
  EXPECT_EQ(area_tolerance(Box2::empty()), 5e-13);
  EXPECT_EQ(area_tolerance(Box2::of({0, 0}, {3, 1})), 4.0 / 2000);
  // A span that overflows between finite ends counts as the largest double.
  EXPECT_EQ(area_tolerance(Box2::of({-1.5e308, 0}, {1.5e308, 0})), std::numeric_limits<double>::max() / 2000);
}

TEST(AreaSelection, WindowAndCrossingRectangles) {
  Drawing d = ovik::doc::new_drawing();
  const Handle inside = add_to(d, line_kind({1, 1}, {2, 2}));
  const Handle leaving = add_to(d, line_kind({3, 3}, {20, 3}));
  const Handle circle = add_to(d, circle_kind({50, 50}, 10));
  const Handle solid = add_to(d, solid_kind({100, 0}, {110, 0}, {100, 10}, {110, 10}));
  const Handle touching = add_to(d, line_kind({10, 5}, {12, 5}));  // starts on the right edge

  EXPECT_EQ(window(d, Box2::of({0, 0}, {10, 10})), (Handles{inside}));
  EXPECT_EQ(crossing(d, Box2::of({0, 0}, {10, 10})), (Handles{inside, leaving, touching}));
  // Drawn inside a circle's area without touching it: not the circle; inside a 2D solid: the solid.
  EXPECT_TRUE(crossing(d, Box2::of({48, 48}, {52, 52})).empty());
  EXPECT_EQ(crossing(d, Box2::of({104, 4}, {106, 6})), (Handles{solid}));
  // A window whose edges touch the box is enough (boundaries included).
  EXPECT_EQ(window(d, Box2::of({1, 1}, {2, 2})), (Handles{inside}));
  // A reversed rectangle selects nothing bounded.
  EXPECT_TRUE(crossing(d, Box2{{10, 10}, {0, 0}}).empty());
  // Excluded layers leave objects out.
  Drawing e = ovik::doc::new_drawing();
  add_to(e, line_kind({1, 1}, {2, 2}), "Frozen Here");
  const Handle kept = add_to(e, line_kind({1, 1}, {2, 2}), "other");
  const std::vector<std::string> excluded{"FROZEN HERE"};
  EXPECT_EQ(select_in_rect(e, kModel, excluded, Box2::of({0, 0}, {3, 3}), false), (Handles{kept}));
}

TEST(AreaSelection, RaysAndConstructionLines) {
  Drawing d = ovik::doc::new_drawing();
  const Handle ray = add_to(d, ray_kind({0, 0}, {1, 0}));
  const Handle xline = add_to(d, xline_kind({0, 0}, {0, 1}));
  EXPECT_TRUE(window(d, Box2::of({-1e12, -1e12}, {1e12, 1e12})).empty());
  // Far from the base point, wherever the outline segment passes.
  EXPECT_EQ(crossing(d, Box2::of({1e6, -1}, {1e6 + 1, 1})), (Handles{ray}));
  EXPECT_EQ(crossing(d, Box2::of({-1, -1e6}, {1, -1e6 + 1})), (Handles{xline}));
  EXPECT_TRUE(crossing(d, Box2::of({-10, -10}, {-5, -5})).empty());
  EXPECT_EQ(fence(d, {{5e5, -1}, {5e5, 1}}), (Handles{ray}));
  const std::vector<Vec2> around{{-2, -2}, {2, -2}, {2, 2}, {-2, 2}};
  EXPECT_TRUE(polygon(d, around, false).empty());
  EXPECT_EQ(polygon(d, around, true), (Handles{ray, xline}));
}

TEST(AreaSelection, FencesAndPolygons) {
  Drawing d = ovik::doc::new_drawing();
  const Handle line = add_to(d, line_kind({0, 0}, {10, 0}));
  EXPECT_TRUE(fence(d, {{2, 0}, {8, 0}}).empty());  // lying along the line
  EXPECT_TRUE(fence(d, {{5, -1}}).empty());
  EXPECT_EQ(fence(d, {{5, -1}, {5, 1}}), (Handles{line}));
  EXPECT_TRUE(fence(d, {{5, -1}, {6, -1}, {6, -0.5}}).empty());  // open: no closing segment

  // A U-shaped window polygon holding both ends of a line that its notch cuts.
  const std::vector<Vec2> u_shape{{-1, -1}, {11, -1}, {11, 2}, {6, 2}, {6, -0.5}, {4, -0.5}, {4, 2}, {-1, 2}};
  EXPECT_TRUE(polygon(d, u_shape, false).empty());
  EXPECT_EQ(polygon(d, u_shape, true), (Handles{line}));
  EXPECT_EQ(polygon(d, {{-1, -1}, {11, -1}, {11, 1}, {-1, 1}}, false), (Handles{line}));
  EXPECT_TRUE(polygon(d, {{-1, -1}, {11, -1}}, true).empty());
  // A crossing polygon holding a point of the outline selects without cutting it.
  const Handle small = add_to(d, circle_kind({50, 50}, 1));
  EXPECT_EQ(polygon(d, {{45, 45}, {55, 45}, {55, 55}, {45, 55}}, true), (Handles{small}));
  EXPECT_EQ(polygon(d, {{45, 45}, {55, 45}, {55, 55}, {45, 55}}, false), (Handles{small}));
}

TEST(AreaSelection, PicksTakeTheLatestObjectWithinTheRadius) {
  Drawing d = ovik::doc::new_drawing();
  add_to(d, circle_kind({0, 0}, 5));
  const Handle later = add_to(d, circle_kind({0.1, 0}, 5));
  const Handle solid = add_to(d, solid_kind({20, 0}, {30, 0}, {20, 10}, {30, 10}));
  EXPECT_EQ(pick_at_point_all_layers(d, kModel, 5, 0, 0.2), later);
  EXPECT_EQ(pick_at_point_all_layers(d, kModel, 25, 5, 0.0), solid);  // radius 0: areas only
  EXPECT_FALSE(pick_at_point_all_layers(d, kModel, 0, 0, 0.0));
  EXPECT_FALSE(pick_at_point_all_layers(d, kModel, kNaN, 0, 1.0));
  EXPECT_FALSE(pick_at_point_all_layers(d, kModel, 5, 0, -1.0));
  EXPECT_FALSE(pick_at_point_all_layers(d, kModel, 5, 0, kNaN));
}

TEST(AreaSelection, LayoutsAreNamedExactly) {
  Drawing d = ovik::doc::new_drawing();
  d.layouts.push_back(ovik::doc::new_layout("Sheet", 1));
  const Handle on_paper = add_to(d, line_kind({0, 0}, {1, 1}), "0", SpaceRef::paper("Sheet"));
  ASSERT_NE(on_paper, Handle{});
  const Box2 all = Box2::of({-5, -5}, {5, 5});
  EXPECT_EQ(select_in_rect_all_layers(d, SpaceRef::paper("Sheet"), all, true), (Handles{on_paper}));
  EXPECT_TRUE(select_in_rect_all_layers(d, SpaceRef::paper("SHEET"), all, true).empty());
  EXPECT_TRUE(select_in_rect_all_layers(d, kModel, all, true).empty());
  EXPECT_FALSE(pick_at_point_all_layers(d, SpaceRef::paper("sheet"), 0, 0, 1));
}

TEST(AreaSelection, BlankTextFrames) {
  Drawing d = ovik::doc::new_drawing();
  const Handle blank = add_to(d, blank_mtext_kind({10, 10}, 2.5, 0, 1));
  // A window around the frame, a crossing drawn inside it, and a pick inside it.
  EXPECT_EQ(window(d, Box2::of({9, 7}, {13, 11})), (Handles{blank}));
  EXPECT_EQ(crossing(d, Box2::of({11, 8}, {11.5, 9})), (Handles{blank}));
  EXPECT_EQ(pick_at_point_all_layers(d, kModel, 11, 8, 0), blank);
  EXPECT_TRUE(window(d, Box2::of({9, 8}, {13, 11})).empty());
}

TEST(AreaSelection, CraftedBlocksStayBounded) {
  // Thirty blocks, each holding a line and an array of a billion by a billion references to the
  // next, under a reference arrayed a billion times: outlines and picks must not unfold them.
  Drawing d = ovik::doc::new_drawing();
  for (int i = 0; i < 30; ++i) {
    ovik::doc::Block b = ovik::doc::new_block("B" + std::to_string(i));
    ovik::doc::Insert inner;
    inner.block = "B" + std::to_string(i + 1);
    inner.cols = inner.rows = 1'000'000'000;
    inner.colSpacing = inner.rowSpacing = 1.0;
    (void)ovik::doc::store_insert(b.entities, ovik::doc::entity_from_kind(line_kind({0, 0}, {1, 1}), *ovik::doc::next_handle(d)));
    (void)ovik::doc::store_insert(b.entities, ovik::doc::entity_from_kind(ovik::doc::make_kind(inner), *ovik::doc::next_handle(d)));
    d.blocks.insert(std::move(b));
  }
  ovik::doc::Insert top;
  top.block = "B0";
  top.cols = 1'000'000'000;
  top.colSpacing = 2.0;
  const Handle h = add_to(d, ovik::doc::make_kind(top));

  const auto e = ovik::doc::find_entity(d, h);
  std::size_t points = 0;
  for (const auto& run : ovik::engine::entity_outline_points(d, *e, 0.01)) points += run.size();
  EXPECT_LE(points, ovik::engine::kRenderedOutlinePointLimit);
  EXPECT_EQ(pick_at_point_all_layers(d, kModel, 0, 0, 0.5), h);
  EXPECT_EQ(crossing(d, Box2::of({-0.5, -0.5}, {0.5, 0.5})), (Handles{h}));
}
