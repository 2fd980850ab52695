// Putting dimensions back on a style: the store step of the dimension-style update.

#include <gtest/gtest.h>

#include <cstdint>

#include "doc/dimstyle.hpp"
#include "doc/entity.hpp"
#include "doc/kinds/curves.hpp"
#include "doc/kinds/dimension.hpp"
#include "doc/store.hpp"

using namespace ovik::doc;

TEST(DimensionStyleReset, DimensionsLoseTheirOverridesAndKeepTheirGeometry) {
  Dimension dim;
  dim.style = "Old";
  dim.defpt = {1, 2, 0};
  dim.textMid = {3, 4, 0};
  dim.measurement = 12.5;
  dim.overrides = {{"DIMSCALE", 2.0}, {"DIMLTYPE", std::string("DASHED")}};
  EntityStore store;
  ASSERT_TRUE(store_insert(store, entity_from_kind(make_kind(dim), Handle{0x10})));
  ASSERT_TRUE(store_insert(store, entity_from_kind(make_kind(dim), Handle{0x11})));
  const Line line{{0, 0, 0}, {1, 1, 0}};
  ASSERT_TRUE(store_insert(store, entity_from_kind(make_kind(line), Handle{0x12})));
  const EntityStore before = store;

  std::uint64_t updated = 0;
  for (const std::uint64_t h : {0x10, 0x11, 0x12}) {
    EXPECT_TRUE(store_reset_dimension_style(store, Handle{h}, "Standard", updated));
  }
  EXPECT_EQ(updated, 2u);
  EXPECT_FALSE(store_reset_dimension_style(store, Handle{0x99}, "Standard", updated));
  EXPECT_EQ(updated, 2u);

  for (const std::uint64_t h : {0x10, 0x11}) {
    const Dimension* reset = kind_if<Dimension>(store_find(store, Handle{h})->kind);
    ASSERT_TRUE(reset);
    Dimension expected = dim;
    expected.style = "Standard";
    expected.overrides.clear();
    EXPECT_EQ(*reset, expected);
  }
  // The line is the very same record, and the copy taken before the update did not change.
  EXPECT_EQ(store_get(store, Handle{0x12}), store_get(before, Handle{0x12}));
  EXPECT_EQ(kind_if<Dimension>(store_find(before, Handle{0x10})->kind)->overrides.size(), 2u);
}
