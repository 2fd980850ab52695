// The object coordinate system, boxes of points, binary chunks, the locked entity map, the walk
// over used classes and change access to a shared entity.

#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <thread>

#include "dravelin/src/entities/helpers.hpp"
#include "dravelin/src/geometry/ocs.hpp"
#include "geometry_expect.hpp"

namespace {

using namespace dravelin;
using dravelin_test::near3;

TEST(EntityHelpers, ArbitraryAxisRule) {
  const struct {
    Vector3 normal;
    Vector3 x_axis;
    Vector3 y_axis;
  } cases[] = {
      {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
      {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
      {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
      {{0, 0, 7}, {1, 0, 0}, {0, 1, 0}},  // normalised first
  };
  for (const auto& c : cases) {
    const OcsBasis b = ocs_basis_from_normal(c.normal);
    EXPECT_TRUE(near3(b.x_axis, c.x_axis, 0)) << c.normal.x << c.normal.y << c.normal.z;
    EXPECT_TRUE(near3(b.y_axis, c.y_axis, 0));
  }
  // The test is strict: |Nx| = 1/64 exactly takes world Z, just below it world Y.
  const double at = 1.0 / 64.0;
  const Vector3 on_limit{at, 0, std::sqrt(1 - at * at)};
  EXPECT_TRUE(near3(ocs_basis_from_normal(on_limit).x_axis, normalized(cross({0, 0, 1}, on_limit)), 0));
  const Vector3 below{std::nextafter(at, 0.0), 0, 1};
  EXPECT_TRUE(near3(ocs_basis_from_normal(below).x_axis, normalized(cross({0, 1, 0}, normalized(below))), 0));
}

TEST(EntityHelpers, OcsPointsAndBoxes) {
  EXPECT_EQ(ocs_point_to_wcs({0, 0, 1}, {1, 2, 3}), (Vector3{1, 2, 3}));
  EXPECT_TRUE(near3(ocs_point_to_wcs({0, 0, -1}, {1, 2, 3}), {-1, 2, -3}));
  EXPECT_TRUE(near3(ocs_point_to_wcs({1, 0, 0}, {1, 2, 3}), {3, 1, 2}));

  const BoundingBox reversed{{2, 0, 0}, {-1, 1, 0}};
  EXPECT_EQ(ocs_box_to_wcs(reversed, {0, 0, 1}), (BoundingBox{{-1, 0, 0}, {2, 1, 0}}));
  EXPECT_TRUE(dravelin_test::near_box(ocs_box_to_wcs(reversed, {0, 0, -1}), {{-2, 0, 0}, {1, 1, 0}}));
}

TEST(EntityHelpers, BoxOfPointsPrefersNumbers) {
  EXPECT_FALSE(bbox_of_points({}));
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::array one{Vector3{1, 2, 3}};
  EXPECT_EQ(*bbox_of_points(one), (BoundingBox{{1, 2, 3}, {1, 2, 3}}));
  const std::array points{Vector3{nan, 5, 0}, Vector3{1, nan, 0}, Vector3{3, -1, nan}};
  EXPECT_EQ(*bbox_of_points(points), (BoundingBox{{1, -1, 0}, {3, 5, 0}}));
}

TEST(EntityHelpers, BinaryChunksCountTheirBits) {
  const Bytes payload(300, 0xAB);
  const BinaryChunkList list = split_binary_chunks(payload, 2000, 7);
  ASSERT_EQ(list.chunks.size(), 3u);
  const struct {
    std::size_t bytes;
    std::uint32_t offset;
    std::uint32_t bits;
  } expected[] = {{127, 0, 1016}, {127, 1016, 984}, {46, 2000, 0}};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(list.chunks[i].bytes.size(), expected[i].bytes) << i;
    EXPECT_EQ(list.chunks[i].index, static_cast<std::int32_t>(i));
    EXPECT_EQ(list.chunks[i].bit_offset, expected[i].offset) << i;
    EXPECT_EQ(list.chunks[i].bit_count, expected[i].bits) << i;
  }
  EXPECT_EQ(list.total_bits, 2000u);
  EXPECT_EQ(list.flag, 7);

  EXPECT_TRUE(split_binary_chunks({}, 0, 0).chunks.empty());
  const Bytes exact(254, 1);
  const BinaryChunkList whole = split_binary_chunks(exact, bits_of_length(exact.size()), 0);
  ASSERT_EQ(whole.chunks.size(), 2u);
  EXPECT_EQ(whole.chunks[1].bit_count, 1016u);
  EXPECT_EQ(bits_of_length(std::size_t{1} << 40), 0xFFFFFFFFu);
}

TEST(EntityHelpers, LockedMapKeepsTheFirstOfAHandle) {
  LockedEntityMap map;
  LineEntity first;
  first.common.layer = "first";
  LineEntity second;
  second.common.layer = "second";
  insert_into_locked_entity_map(map, 7, EntityEntry(first));
  insert_into_locked_entity_map(map, 3, EntityEntry(LineEntity{}));
  insert_into_locked_entity_map(map, 7, EntityEntry(second));
  EXPECT_EQ(map.handles(), (std::vector<Handle>{7, 3}));
  EXPECT_EQ(map.get(7)->get().layer(), "first");
  EXPECT_FALSE(map.get(9));

  // Readers on several threads: every handle once, whoever came first.
  LockedEntityMap shared;
  std::vector<std::thread> readers;
  for (int t = 0; t < 4; ++t) {
    readers.emplace_back([&shared] {
      for (Handle h = 1; h <= 200; ++h) insert_into_locked_entity_map(shared, h, EntityEntry(PointEntity{}));
    });
  }
  for (auto& r : readers) r.join();
  EXPECT_EQ(shared.size(), 200u);
}

TEST(EntityHelpers, ClassesInOrderOfFirstUse) {
  DxfClassCollection classes;
  classes.add(new_entity_class("ACAD_TABLE", "AcDbTable"));
  classes.add(new_entity_class("MPOLYGON", "AcDbMPolygon"));
  classes.add(new_entity_class("BLOCK", "AcDbBlockBegin"));
  std::vector<EntityEntry> entities;
  entities.emplace_back(new_block_entity("B", {}));
  entities.emplace_back(Hatch{.common = {}, .is_mpolygon = true});
  entities.emplace_back(LineEntity{});
  entities.emplace_back(TableEntity{});
  entities.emplace_back(Hatch{.common = {}, .is_mpolygon = true});
  auto it = entities.cbegin();
  std::unordered_set<std::string> seen;
  std::vector<std::string> found;
  while (auto c = next_entity_class(it, entities.cend(), classes, seen)) found.push_back(c->dxf_name);
  EXPECT_EQ(found, (std::vector<std::string>{"MPOLYGON", "ACAD_TABLE"}));
  EXPECT_EQ(seen.size(), 2u);
}

TEST(EntityHelpers, MakeMutLeavesTheOtherHolderAlone) {
  LineEntity line;
  line.common.raw_record = std::make_shared<const RawRecordCache>(RawRecordCache{{1, 2, 3}, 24, 0, 4});
  EntityEntry mine(line);
  const EntityEntry other = mine;
  entity_make_mut(mine).set_layer("changed");
  EXPECT_EQ(other->layer(), "0");
  ASSERT_TRUE(other->common().raw_record);
  EXPECT_EQ(other->common().raw_record->bit_count, 24u);
  EXPECT_EQ(mine->layer(), "changed");
  EXPECT_FALSE(mine->common().raw_record);
  EXPECT_FALSE(mine.shares_with(other));

  // Alone, the entity is changed where it is.
  EntityEntry alone(line);
  const EntityType* before = &alone.get();
  EXPECT_EQ(&entity_make_mut(alone), before);
  EXPECT_FALSE(alone->common().raw_record);
}

}  // namespace
