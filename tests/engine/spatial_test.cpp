#include "engine/spatial/index.hpp"

#include <gtest/gtest.h>

#include <memory>

#include "doc/header.hpp"
#include "doc/store.hpp"
#include "engine/select/area.hpp"
#include "engine/select/extents.hpp"
#include "select_test_util.hpp"
#include "test_util.hpp"

using namespace select_test;
using ovik::engine::SpatialIndex;
using ovik::engine::spatial_box_at;
using ovik::engine::spatial_entry_at;
using ovik::engine::spatial_index_for_space;
using ovik::engine::spatial_index_for_store;
using ovik::engine::spatial_query_rect;

namespace {

// n unit lines on a row: line i runs from (2i, 0) to (2i + 1, 1).
Drawing drawing_of_lines(std::size_t n) {
  Drawing d = ovik::doc::new_drawing();
  for (std::size_t i = 0; i < n; ++i) {
    const double x = 2.0 * static_cast<double>(i);
    add_to(d, line_kind({x, 0}, {x + 1, 1}));
  }
  return d;
}

std::vector<std::uint32_t> query(const SpatialIndex& index, Box2 rect, bool unbounded = false) {
  auto r = spatial_query_rect(index, rect, unbounded);
  EXPECT_TRUE(r.has_value());
  return r.value_or(std::vector<std::uint32_t>{});
}

std::shared_ptr<const SpatialIndex> model_index(const Drawing& d) {
  return spatial_index_for_store(d, d.model_space);
}

}  // namespace

TEST(SpatialIndex, SpacesOf256ObjectsOrMoreAreIndexed) {
  Drawing d = drawing_of_lines(255);
  EXPECT_EQ(spatial_index_for_space(d, SpaceRef::model()), nullptr);
  add_to(d, line_kind({0, 5}, {1, 6}));
  const auto index = spatial_index_for_space(d, SpaceRef::model());
  ASSERT_NE(index, nullptr);
  EXPECT_EQ(index->entity_count(), 256u);
  EXPECT_EQ(index->tree_size(), 256u);
  EXPECT_EQ(spatial_index_for_space(d, SpaceRef::paper("Nowhere")), nullptr);
  // The unchanged store gets the very same index back, nothing recomputed.
  EXPECT_EQ(spatial_index_for_space(d, SpaceRef::model()), index);
}

TEST(SpatialIndex, QueriesReturnSortedPositionsTouchingIncluded) {
  Drawing d = drawing_of_lines(300);
  add_to(d, ray_kind({0, 0}, {1, 0}));     // position 300
  add_to(d, xline_kind({5, 5}, {0, 1}));   // position 301
  const auto index = model_index(d);
  ASSERT_EQ(index->unbounded_positions().size(), 2u);

  // A rectangle touching line 3's box (6..7) only on its border.
  EXPECT_EQ(query(*index, Box2::of({7, 1}, {7.5, 3})), (std::vector<std::uint32_t>{3}));
  EXPECT_EQ(query(*index, Box2::of({2.5, 0.5}, {6.2, 0.7})), (std::vector<std::uint32_t>{1, 2, 3}));
  EXPECT_EQ(query(*index, Box2::of({2.5, 0.5}, {6.2, 0.7}), true), (std::vector<std::uint32_t>{1, 2, 3, 300, 301}));
  EXPECT_EQ(query(*index, Box2::of({-100, 50}, {-90, 60}), true), (std::vector<std::uint32_t>{300, 301}));
  EXPECT_TRUE(query(*index, Box2::of({-100, 50}, {-90, 60})).empty());

  // Reversed or NaN rectangles give only the rays and construction lines; an infinite corner
  // cannot be answered.
  const Box2 reversed{{10, 0}, {0, 1}};
  EXPECT_EQ(query(*index, reversed, true), (std::vector<std::uint32_t>{300, 301}));
  EXPECT_TRUE(query(*index, reversed, false).empty());
  EXPECT_EQ(query(*index, Box2{{kNaN, 0}, {1, 1}}, true), (std::vector<std::uint32_t>{300, 301}));
  EXPECT_FALSE(spatial_query_rect(*index, Box2{{-kInf, 0}, {1, 1}}, true).has_value());

  const auto entry = spatial_entry_at(*index, 3);
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->box, Box2::of({6, 0}, {7, 1}));
  EXPECT_FALSE(spatial_entry_at(*index, 302));
  EXPECT_EQ(spatial_box_at(*index, 302), Box2::empty());
  EXPECT_EQ(spatial_box_at(*index, 300), Box2::empty());  // a ray has no box
}

TEST(SpatialIndex, AnEditRecomputesOnlyItsChunkAndPatchesTheTree) {
  Drawing d = drawing_of_lines(3000);  // three chunks
  const auto before = model_index(d);
  ASSERT_EQ(before->chunks().size(), 3u);
  const Handle moved = ovik::doc::collect_store_handles(d.model_space)[1500];

  const Drawing snapshot = d;  // an undo snapshot shares the chunks
  auto* e = ovik::doc::store_get_mut(d.model_space, moved);
  *ovik::doc::kind_if<ovik::doc::Line>(e->kind) = ovik::doc::Line{{-50, -50, 0}, {-49, -49, 0}};

  const auto after = model_index(d);
  EXPECT_NE(after, before);
  EXPECT_EQ(after->build_stats().computed_chunks, 1u);
  EXPECT_EQ(after->build_stats().reused_chunks, 2u);
  EXPECT_TRUE(after->build_stats().patched);
  EXPECT_EQ(after->tree_size(), 3000u);
  EXPECT_EQ(query(*after, Box2::of({3000, 0}, {3001, 1})), (std::vector<std::uint32_t>{}));
  EXPECT_EQ(query(*after, Box2::of({-50, -50}, {-49, -49})), (std::vector<std::uint32_t>{1500}));
  EXPECT_EQ(query(*before, Box2::of({3000, 0}, {3001, 1})), (std::vector<std::uint32_t>{1500}));
  // The snapshot still finds its own index.
  EXPECT_EQ(model_index(snapshot), before);
}

TEST(SpatialIndex, DroppingMostChunksRebuildsTheTree) {
  Drawing d = drawing_of_lines(4000);  // four chunks
  const auto before = model_index(d);
  const auto handles = ovik::doc::collect_store_handles(d.model_space);
  for (std::size_t i = 0; i < 3000; i += 2) ovik::doc::store_remove(d.model_space, handles[i]);
  const auto after = model_index(d);
  EXPECT_FALSE(after->build_stats().patched);
  EXPECT_EQ(after->tree_size(), 2500u);
  EXPECT_EQ(after->entity_count(), 2500u);
  // Positions now count the remaining objects: line 3001 is at 1500 + 1.
  EXPECT_EQ(query(*after, Box2::of({6002.2, 0.2}, {6002.3, 0.3})), (std::vector<std::uint32_t>{1501}));
}

TEST(SpatialIndex, SettingChangesMakeEveryIndexStale) {
  using ovik::doc::set_header_var;
  const std::function<void(Drawing&)> changes[] = {
      [](Drawing& d) { ovik::doc::find_layer_mut(d, "0")->on = false; },
      [](Drawing& d) { ovik::doc::find_layer_mut(d, "0")->frozen = true; },
      [](Drawing& d) { set_header_var(d.header, "DIMSCALE", 2.0); },
      [](Drawing& d) { d.dim_styles.records_mut().front().name += "x"; },
      [](Drawing& d) { set_header_var(d.header, "CANNOSCALE", std::string("1:2")); },
      [](Drawing& d) { set_header_var(d.header, "ANNOALLVISIBLE", std::int64_t{0}); },
      [](Drawing& d) { d.blocks.insert(ovik::doc::new_block("B")); },
  };
  for (std::size_t i = 0; i < std::size(changes); ++i) {
    SCOPED_TRACE(i);
    Drawing d = ovik::doc::new_metric_drawing();
    for (int k = 0; k < 1100; ++k) add_to(d, line_kind({double(k), 0}, {double(k) + 1, 1}));
    const auto first = model_index(d);
    EXPECT_TRUE(ovik::engine::index_settings_match(*first, d));
    changes[i](d);
    EXPECT_FALSE(ovik::engine::index_settings_match(*first, d));
    const auto second = model_index(d);
    EXPECT_NE(second, first);
    EXPECT_EQ(second->build_stats().computed_chunks, 2u);
    EXPECT_FALSE(second->build_stats().patched);
  }
}

TEST(SpatialIndex, TheCacheKeepsTheFourMostRecentlyUsed) {
  std::vector<Drawing> drawings;
  for (int i = 0; i < 5; ++i) drawings.push_back(drawing_of_lines(256 + i));
  std::weak_ptr<const SpatialIndex> first = model_index(drawings[0]);
  std::weak_ptr<const SpatialIndex> second = model_index(drawings[1]);
  for (int i = 2; i < 4; ++i) model_index(drawings[i]);
  model_index(drawings[0]);  // now the most recent: drawing 1's index is the oldest
  model_index(drawings[4]);
  EXPECT_FALSE(first.expired());
  EXPECT_TRUE(second.expired());
}

TEST(SpatialIndex, ChunkIdsDoNotRepeat) {
  static_assert(sizeof(ovik::engine::ChunkBoxes::chunk_id) == 8);
  Drawing a = drawing_of_lines(2100);
  Drawing b = drawing_of_lines(2100);
  b.header = a.header;
  std::vector<std::uint64_t> ids;
  for (const Drawing* d : {&a, &b})
    for (const auto& c : model_index(*d)->chunks()) ids.push_back(c.boxes->chunk_id);
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end());
}

TEST(SpatialIndex, OnlyFiniteBoxesEnterTheTree) {
  using ovik::engine::box_enters_spatial_tree;
  EXPECT_TRUE(box_enters_spatial_tree(Box2::of({0, 0}, {1, 1})));
  EXPECT_TRUE(box_enters_spatial_tree(Box2::of({2, 2}, {2, 2})));
  EXPECT_FALSE(box_enters_spatial_tree(Box2::empty()));
  EXPECT_FALSE(box_enters_spatial_tree(Box2{{kNaN, 0}, {1, 1}}));
  EXPECT_FALSE(box_enters_spatial_tree(Box2{{0, 0}, {1, kNaN}}));
  EXPECT_FALSE(box_enters_spatial_tree(Box2{{-kInf, 0}, {1, 1}}));

  // The per-object test a scan makes never selects by a NaN box, and takes a box reaching to
  // infinity as meeting every rectangle it spans.
  const Drawing d = ovik::doc::new_drawing();
  const auto line = ovik::doc::entity_from_kind(line_kind({0, 0}, {10, 0}), Handle{5});
  const Box2 rect = Box2::of({4, -1}, {6, 1});
  const double tol = ovik::engine::area_tolerance(rect);
  for (bool crossing : {false, true}) {
    EXPECT_FALSE(ovik::engine::rect_selects_object(d, {&line, Box2{{kNaN, 0}, {10, 0}}}, rect, crossing, tol));
    EXPECT_FALSE(ovik::engine::rect_selects_object(d, {&line, Box2{{0, 0}, {10, kNaN}}}, rect, crossing, tol));
  }
  const Box2 endless{{-kInf, 0}, {kInf, 0}};
  EXPECT_FALSE(ovik::engine::rect_selects_object(d, {&line, endless}, rect, false, tol));
  EXPECT_TRUE(ovik::engine::rect_selects_object(d, {&line, endless}, rect, true, tol));
}
