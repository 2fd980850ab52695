// Block references: the block-to-drawing map, and associative arrays read back from the items
// their blocks hold.

#include <gtest/gtest.h>

#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "doc/array_params.hpp"
#include "doc/drawing.hpp"
#include "doc/entity/reference.hpp"
#include "doc/kinds/all.hpp"

using namespace ovik::doc;

namespace {

constexpr double kEps = 1e-9;

Entity item(const std::string& block) {
  Insert r;
  r.block = block;
  return entity_from_kind(make_kind(r));
}

ArrayParams rect(std::uint32_t cols, std::uint32_t rows, double col_spacing = 10, double row_spacing = 5) {
  ArrayParams p;
  p.source = "Src";
  p.kind = RectArray{cols, rows, col_spacing, row_spacing, 0, 0};
  p.levels = 1;
  return p;
}

std::vector<const Entity*> pointers(const std::vector<Entity>& v) {
  std::vector<const Entity*> out;
  for (const Entity& e : v) out.push_back(&e);
  return out;
}

// A drawing with an array block "*A1" holding the items and an item block of each name used.
Drawing array_drawing(const ArrayParams& params, const std::vector<Entity>& items) {
  Drawing d = new_drawing();
  Block b = new_block("*A1");
  std::uint64_t h = 0x900;
  for (Entity e : items) {
    e.handle = Handle{h++};
    EXPECT_TRUE(store_insert(b.entities, std::move(e)));
  }
  b.array = params;
  d.blocks.insert(std::move(b));
  return d;
}

}  // namespace

TEST(BlockRefTransform, BasePointScaleTurnAndInsertion) {
  Insert r;
  r.insert = {10, 5, 7};
  r.scale = {2, 3, 9};
  r.rotation = std::numbers::pi / 2;
  r.cols = 4;
  r.colSpacing = 100;  // plays no part
  const ovik::geom::Affine2 m = block_ref_transform(r, {1, 1});
  struct Case {
    Vec2 block, drawing;
  };
  for (const Case c : {Case{{1, 1}, {10, 5}}, Case{{2, 1}, {10, 7}}, Case{{1, 2}, {7, 5}}}) {
    const Vec2 got = m.apply(c.block);
    EXPECT_NEAR(got.x, c.drawing.x, kEps);
    EXPECT_NEAR(got.y, c.drawing.y, kEps);
  }
}

TEST(ArrayItems, RectangularAndPolarPlacement) {
  const auto t = array_item_transforms(rect(3, 2));
  ASSERT_TRUE(t);
  ASSERT_EQ(t->size(), 6u);
  const Vec2 want[] = {{0, 0}, {10, 0}, {20, 0}, {0, 5}, {10, 5}, {20, 5}};
  for (std::size_t k = 0; k < 6; ++k) {
    EXPECT_NEAR((*t)[k].offset.x, want[k].x, kEps) << k;
    EXPECT_NEAR((*t)[k].offset.y, want[k].y, kEps) << k;
  }
  EXPECT_EQ((*t)[4].i, 1u);
  EXPECT_EQ((*t)[4].j, 1u);

  ArrayParams turned = rect(3, 2);
  std::get<RectArray>(turned.kind).axisAngle = std::numbers::pi / 2;
  const auto u = array_item_transforms(turned);
  EXPECT_NEAR((*u)[2].offset.y, 20, kEps);
  EXPECT_NEAR((*u)[3].offset.x, -5, kEps);

  ArrayParams polar;
  polar.source = "Src";
  polar.levels = 1;
  polar.kind = PolarArray{{10, 0}, 4, 360, true, 1, 0, 0};
  const auto p = array_item_transforms(polar);
  ASSERT_EQ(p->size(), 4u);
  const Vec2 around[] = {{0, 0}, {10, -10}, {20, 0}, {10, 10}};
  for (std::size_t k = 0; k < 4; ++k) {
    EXPECT_NEAR((*p)[k].offset.x, around[k].x, kEps) << k;
    EXPECT_NEAR((*p)[k].offset.y, around[k].y, kEps) << k;
    EXPECT_NEAR((*p)[k].rotation, k * std::numbers::pi / 2, kEps) << k;
  }
  // Half a turn over four items steps 60 degrees: the last lies opposite the first.
  std::get<PolarArray>(polar.kind).fill = 180;
  EXPECT_NEAR(array_item_transforms(polar)->back().offset.x, 20, kEps);

  // Not valid: no columns, too many items, a blank source.
  EXPECT_FALSE(array_item_transforms(rect(0, 2)));
  EXPECT_FALSE(array_item_transforms(rect(10'000'001, 1)));
  EXPECT_TRUE(array_params_valid(rect(10'000'000, 1)));
  ArrayParams blank = rect(2, 2);
  blank.source = " \t";
  EXPECT_FALSE(array_params_valid(blank));
  ArrayParams wide = rect(2, 2, std::numeric_limits<double>::infinity());
  EXPECT_FALSE(array_params_valid(wide));
}

TEST(ArrayItems, SyncFromItems) {
  ArrayParams p = rect(3, 1);
  p.replaced = {ReplacedItem{1, 0, 0, "Old"}, ReplacedItem{5, 0, 0, "Outside"}};
  const std::vector<Entity> items{item("Src"), item("B2"), item("SRC")};
  ASSERT_TRUE(array_sync_from_items(p, pointers(items)));
  EXPECT_EQ(p.source, "Src");
  EXPECT_EQ(p.replaced[0].block, "B2");
  EXPECT_EQ(p.replaced[1].block, "Outside");

  ArrayParams q = rect(3, 1);
  q.replaced = {ReplacedItem{1, 0, 0, "Old"}};
  EXPECT_FALSE(array_sync_from_items(q, pointers({item("Src"), item("B2"), item("Other")})));
  EXPECT_FALSE(array_sync_from_items(q, pointers({item("Src"), item("Src")})));
  EXPECT_FALSE(array_sync_from_items(q, pointers({item("Src"), item("Src"), item("Src"), item("Src")})));
}

TEST(ReferenceArrayParams, ItemsCheckedAgainstTheParameters) {
  ArrayParams p = rect(3, 2);
  p.source = "stale";
  std::vector<Entity> six(6, item("Bolt"));
  six[1] = item("BOLT");
  {
    const Drawing d = array_drawing(p, six);
    const auto got = reference_array_params(d, item("*a1"));
    ASSERT_TRUE(got);
    EXPECT_EQ(got->source, "Bolt");
    EXPECT_EQ(d.blocks.find("*A1")->array->source, "stale");  // the block's copy stays
    EXPECT_FALSE(reference_array_params(d, entity_from_kind(make_kind(Line{}))));
    EXPECT_FALSE(reference_array_params(d, item("Missing")));
  }
  std::vector<Entity> five(six.begin(), six.begin() + 5);
  std::vector<Entity> seven = six;
  seven.push_back(item("Bolt"));
  std::vector<Entity> with_line = six;
  with_line[3] = entity_from_kind(make_kind(Line{}));
  std::vector<Entity> other = six;
  other[2] = item("Nut");
  for (const auto* items : {&five, &seven, &with_line, &other})
    EXPECT_FALSE(reference_array_params(array_drawing(p, *items), item("*A1")));

  Drawing plain = new_drawing();
  plain.blocks.insert(new_block("Plain"));
  EXPECT_FALSE(reference_array_params(plain, item("Plain")));
}
