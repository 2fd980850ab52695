#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "doc/insert_clip.hpp"
#include "doc/kinds/curves.hpp"
#include "doc/store.hpp"

namespace insert_clip_tests {

using namespace ovik::doc;

constexpr double kClipInf = std::numeric_limits<double>::infinity();
constexpr double kClipNaN = std::numeric_limits<double>::quiet_NaN();

TEST(InsertClip, BoundaryPointsByCase) {
  std::vector<Vec2> many(kInsertClipPointLimit + 1, Vec2{1, 1});
  std::vector<Vec2> at_limit(kInsertClipPointLimit, Vec2{1, 1});
  struct Case {
    const char* name;
    std::vector<Vec2> points;
    std::vector<Vec2> polygon;
  };
  const Case cases[] = {
      {"none", {}, {}},
      {"one point", {{1, 2}}, {}},
      {"two points span a rectangle", {{4, 5}, {1, 2}}, {{1, 2}, {4, 2}, {4, 5}, {1, 5}}},
      {"a triangle is copied", {{0, 0}, {3, 0}, {0, 3}}, {{0, 0}, {3, 0}, {0, 3}}},
      {"an infinite coordinate", {{0, 0}, {3, kClipInf}, {0, 3}}, {}},
      {"a NaN in a rectangle", {{kClipNaN, 0}, {3, 3}}, {}},
      {"over the limit", many, {}},
      {"at the limit", at_limit, at_limit},
  };
  for (const auto& c : cases) {
    InsertClip clip{c.points, true, false};
    EXPECT_EQ(clip_boundary_points(clip), c.polygon) << c.name;
    EXPECT_EQ(clip_is_active(clip), c.polygon.size() >= 3) << c.name;
    clip.enabled = false;
    EXPECT_FALSE(clip_is_active(clip)) << c.name << " (disabled)";
  }
}

TEST(InsertClip, SetOnStoreCopiesOnWriteAndLeavesOtherKinds) {
  EntityStore store;
  Insert ins;
  ins.block = "B";
  ASSERT_TRUE(store_insert(store, entity_from_kind(make_kind(ins), Handle{0x10})));
  ASSERT_TRUE(store_insert(store, entity_from_kind(make_kind(Line{{0, 0, 0}, {1, 1, 0}}), Handle{0x11})));
  const EntityStore before = store;

  const InsertClip clip{{{0, 0}, {2, 0}, {1, 2}}, true, true};
  EXPECT_TRUE(set_insert_clip(store, Handle{0x10}, clip));
  EXPECT_TRUE(set_insert_clip(store, Handle{0x11}, clip));  // found, but not a block reference
  EXPECT_FALSE(set_insert_clip(store, Handle{0x12}, clip));

  const auto* got = kind_if<Insert>(store_find(store, Handle{0x10})->kind);
  ASSERT_TRUE(got && got->clip);
  EXPECT_EQ(*got->clip, clip);
  EXPECT_EQ(*store_find(store, Handle{0x11}), *store_find(before, Handle{0x11}));
  // The copy taken before the change still sees the reference unclipped.
  EXPECT_FALSE(kind_if<Insert>(store_find(before, Handle{0x10})->kind)->clip);
}

}  // namespace insert_clip_tests
