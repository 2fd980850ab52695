// Display items clipped on their way from a sub-list into a list: each kind against a rectangle,
// the inside and the outside of a polygon; and the merge that keeps layers, plot-style
// treatments and glyph records in step with the items the clip makes.
#include <gtest/gtest.h>

#include <memory>

#include "render/clip_items.hpp"

namespace clip_items_test {

using namespace ovik;
using render::BandedPolygon;
using render::ClipBounds;
using render::DisplayItem;
using render::DisplayList;
using render::ItemKind;
using render::Vec2;

// A source list holding one item of the kind over the points.
DisplayList one_item(ItemKind kind, std::vector<Vec2> pts, std::uint8_t one_sided = 0) {
  DisplayList l;
  DisplayItem item;
  item.source = 0x42;
  item.kind = kind;
  item.one_sided = one_sided;
  item.red = 200;
  item.width_mm = 0.5f;
  item.count = static_cast<std::uint32_t>(pts.size());
  auto& target = kind == ItemKind::Fill || kind == ItemKind::Mask ? l.fill_points : l.stroke_points;
  target = std::move(pts);
  l.items.push_back(item);
  return l;
}

std::vector<Vec2> points(const DisplayList& l, const DisplayItem& it) {
  const auto& v = l.points_of(it);
  return {v.begin() + it.first, v.begin() + it.first + it.count};
}

BandedPolygon square() {
  const Vec2 pts[4] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  return *BandedPolygon::build(pts);
}

render::DisplayList clip(const DisplayList& src, const render::ClipRegion& region) {
  render::DisplayListBuilder b;
  for (const DisplayItem& it : src.items) render::clip_display_item(b, src, it, region);
  return std::move(b.list);
}

TEST(ClipItems, EachKindAgainstEachRegion) {
  const BandedPolygon sq = square();
  const ClipBounds rect{0, 0, 10, 10};
  const render::ClipRegion inside = render::KeepInside{&sq}, outside = render::KeepOutside{&sq};
  struct Case {
    const char* name;
    DisplayList source;
    render::ClipRegion region;
    std::vector<ItemKind> kinds;  // of the items that come out
  };
  const std::vector<Vec2> in_out_in = {{-5, 2}, {15, 2}, {15, 8}, {-5, 8}};
  const std::vector<Vec2> half_fill = {{5, 2}, {15, 2}, {5, 8}};
  const Case cases[] = {
      {"a stroke crossing a rectangle twice gives two strokes", one_item(ItemKind::Stroke, in_out_in), rect,
       {ItemKind::Stroke, ItemKind::Stroke}},
      {"the same inside a polygon", one_item(ItemKind::Stroke, in_out_in), inside, {ItemKind::Stroke, ItemKind::Stroke}},
      {"outside the polygon three runs", one_item(ItemKind::Stroke, in_out_in), outside,
       {ItemKind::Stroke, ItemKind::Stroke, ItemKind::Stroke}},
      {"a half-outside fill stays one fill", one_item(ItemKind::Fill, half_fill), rect, {ItemKind::Fill}},
      {"a mask stays a mask", one_item(ItemKind::Mask, half_fill), inside, {ItemKind::Mask}},
      {"outside, a straddling triangle is kept whole", one_item(ItemKind::Fill, half_fill), outside, {ItemKind::Fill}},
      {"a dot on the rectangle's edge is kept", one_item(ItemKind::Dot, {{10, 5}}), rect, {ItemKind::Dot}},
      {"a dot on the polygon's right side is not inside", one_item(ItemKind::Dot, {{10, 5}}), inside, {}},
      {"a dot inside is dropped by an inverted clip", one_item(ItemKind::Dot, {{5, 5}}), outside, {}},
      {"an infinite line becomes one stroke", one_item(ItemKind::InfiniteLine, {{5, 5}, {1, 0}}), rect, {ItemKind::Stroke}},
      {"the same inside a polygon", one_item(ItemKind::InfiniteLine, {{5, 5}, {1, 0}}), inside, {ItemKind::Stroke}},
      {"outside, a line keeps its two ends", one_item(ItemKind::InfiniteLine, {{5, 5}, {1, 0}}), outside,
       {ItemKind::Stroke, ItemKind::Stroke}},
      {"outside, a ray from inside keeps one", one_item(ItemKind::InfiniteLine, {{5, 5}, {1, 0}}, 1), outside,
       {ItemKind::Stroke}},
      {"a ray pointing away misses", one_item(ItemKind::InfiniteLine, {{20, 5}, {1, 0}}, 1), rect, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DisplayList out = clip(c.source, c.region);
    std::vector<ItemKind> kinds;
    for (const DisplayItem& it : out.items) {
      kinds.push_back(it.kind);
      // Cut items keep what the item carried.
      EXPECT_EQ(it.source, 0x42u);
      EXPECT_EQ(it.red, 200);
      EXPECT_EQ(it.width_mm, 0.5f);
      EXPECT_EQ(it.one_sided, 0);
    }
    EXPECT_EQ(kinds, c.kinds);
  }
  // The runs of the twice-crossing stroke lie on the rectangle's sides.
  const DisplayList two = clip(one_item(ItemKind::Stroke, in_out_in), rect);
  ASSERT_EQ(two.items.size(), 2u);
  EXPECT_EQ(points(two, two.items[0]), (std::vector<Vec2>{{0, 2}, {10, 2}}));
  EXPECT_EQ(points(two, two.items[1]), (std::vector<Vec2>{{10, 8}, {0, 8}}));
  const DisplayList line = clip(one_item(ItemKind::InfiniteLine, {{5, 5}, {1, 0}}), rect);
  EXPECT_EQ(points(line, line.items[0]), (std::vector<Vec2>{{0, 5}, {10, 5}}));
}

TEST(ClipItems, ItemsPastTheirPointsGiveNothing) {
  DisplayList src = one_item(ItemKind::Stroke, {{1, 1}, {2, 2}});
  src.items[0].count = 5;
  EXPECT_TRUE(clip(src, ClipBounds{0, 0, 10, 10}).items.empty());
  src.items[0].first = 0xFFFFFFFFu;
  src.items[0].count = 2;
  EXPECT_TRUE(clip(src, ClipBounds{0, 0, 10, 10}).items.empty());
}

TEST(ClipItems, ImagesKeepTheirPixelsAndCollectOutlines) {
  const BandedPolygon sq = square();
  DisplayList src = one_item(ItemKind::Image, {{5, 5}, {25, 5}, {25, 25}, {5, 25}});
  render::DisplayImage image;
  image.pixels = std::make_shared<const render::RgbaImage>();
  image.clip = {{{0, 0}, {1, 0}, {1, 1}}};
  src.images.push_back(image);
  struct Case {
    const char* name;
    render::ClipRegion region;
    std::size_t outlines;
    Vec2 bounds_min, bounds_max;
  } cases[] = {
      {"rectangle: its outline added, bounds only the overlap", ClipBounds{0, 0, 10, 10}, 2, {5, 5}, {10, 10}},
      {"polygon: its ring added", render::KeepInside{&sq}, 2, {5, 5}, {10, 10}},
      {"inverted: unchanged", render::KeepOutside{&sq}, 1, {5, 5}, {25, 25}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DisplayList out = clip(src, c.region);
    ASSERT_EQ(out.items.size(), 1u);
    EXPECT_EQ(out.items[0].kind, ItemKind::Image);
    EXPECT_EQ(points(out, out.items[0]), points(src, src.items[0]));
    ASSERT_EQ(out.images.size(), 1u);
    EXPECT_EQ(out.images[0].pixels, image.pixels);
    EXPECT_EQ(out.images[0].clip.size(), c.outlines);
    EXPECT_EQ(out.images[0].clip[0], image.clip[0]);
    EXPECT_EQ(out.bounds_min, c.bounds_min);
    EXPECT_EQ(out.bounds_max, c.bounds_max);
  }
  // Disjoint from the clip, or naming no image: dropped.
  EXPECT_TRUE(clip(src, ClipBounds{50, 50, 60, 60}).items.empty());
  src.items[0].image_index = 3;
  EXPECT_TRUE(clip(src, ClipBounds{0, 0, 10, 10}).items.empty());
}

TEST(ClipItems, MergeCarriesLayersStylesAndWholeGlyphs) {
  const BandedPolygon sq = square();
  DisplayList sub;
  const auto add = [&](ItemKind kind, std::vector<Vec2> pts) {
    DisplayItem it;
    it.kind = kind;
    auto& target = kind == ItemKind::Fill ? sub.fill_points : sub.stroke_points;
    it.first = static_cast<std::uint32_t>(target.size());
    it.count = static_cast<std::uint32_t>(pts.size());
    target.insert(target.end(), pts.begin(), pts.end());
    sub.items.push_back(it);
  };
  add(ItemKind::Stroke, {{-5, 2}, {15, 2}, {15, 8}, {-5, 8}});  // 0: two runs
  add(ItemKind::Stroke, {{20, 20}, {30, 30}});                  // 1: wholly outside
  add(ItemKind::Fill, {{1, 1}, {3, 1}, {1, 3}});                // 2: a glyph wholly inside
  add(ItemKind::Fill, {{8, 1}, {12, 1}, {8, 3}});               // 3: a glyph the boundary cuts
  add(ItemKind::Fill, {{4, 4}, {6, 4}, {4, 6}});                // 4: a glyph record marked unmatched
  sub.item_layers = {7, 8, 9, 10, 11};
  sub.item_styles = {{1, 0, 0}, {}, {}, {0, 2, 0}};
  for (std::uint32_t i : {2u, 3u}) {
    render::GlyphRecord g;
    g.item = i;
    g.glyph_id = 100 + i;
    sub.glyphs.push_back(g);
  }
  render::GlyphRecord unmatched;
  unmatched.item = 0xFFFFFFFEu;
  sub.glyphs.push_back(unmatched);
  sub.warnings = {"seen before"};

  render::DisplayListBuilder b;
  b.list.warnings = {"seen before"};
  // One item already in the list, without layers or styles.
  b.list.items.push_back(DisplayItem{});
  b.list.stroke_points = {{0, 0}, {1, 1}};
  b.list.items[0].count = 2;
  render::merge_clipped_sublist(b, sub, render::KeepInside{&sq});

  // 1 earlier item + two stroke runs + three fills.
  ASSERT_EQ(b.list.items.size(), 6u);
  EXPECT_EQ(b.list.item_layers, (std::vector<std::uint32_t>{render::kNoLayer, 7, 7, 9, 10, 11}));
  // Styles padded up to each cut of a styled item; unstyled items add nothing after.
  EXPECT_EQ(b.list.item_styles,
            (std::vector<render::ItemStyle>{{}, {1, 0, 0}, {1, 0, 0}, {}, {0, 2, 0}}));
  // Only the whole glyph keeps its record, re-indexed.
  ASSERT_EQ(b.list.glyphs.size(), 1u);
  EXPECT_EQ(b.list.glyphs[0].glyph_id, 102u);
  EXPECT_EQ(b.list.glyphs[0].item, 3u);
  // Warnings are appended as they are.
  EXPECT_EQ(b.list.warnings, (std::vector<std::string>{"seen before", "seen before"}));

  // Without side tables: the same items, no layers, styles or glyphs.
  render::DisplayListBuilder plain;
  render::merge_clipped_items(plain, sub, render::KeepInside{&sq});
  EXPECT_EQ(plain.list.items.size(), 5u);
  EXPECT_TRUE(plain.list.item_layers.empty());
  EXPECT_TRUE(plain.list.item_styles.empty());
  EXPECT_TRUE(plain.list.glyphs.empty());
}

}  // namespace clip_items_test
