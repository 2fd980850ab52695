#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>

#include "doc/kinds/curves.hpp"
#include "doc/store.hpp"

#include <tbb/task_arena.h>

using namespace ovik::doc;

namespace {

// A line whose start x tells entities apart by value.
Entity line(std::uint64_t h, double x = 0.0) {
  return entity_from_kind(make_kind(Line{{x, 0, 0}, {x + 1, 1, 0}}), Handle{h});
}

double x_of(const Entity& e) { return kind_if<Line>(e.kind)->a.x; }

std::vector<Handle> handles(std::initializer_list<std::uint64_t> hs) {
  std::vector<Handle> out;
  for (auto h : hs) out.push_back(Handle{h});
  return out;
}

std::vector<Handle> handle_range(std::uint64_t first, std::uint64_t last) {
  std::vector<Handle> out;
  for (auto h = first; h <= last; ++h) out.push_back(Handle{h});
  return out;
}

std::vector<std::size_t> chunk_sizes(const EntityStore& s) {
  std::vector<std::size_t> out;
  for (const auto& c : s.chunks()) out.push_back(c->size());
  return out;
}

void fill(EntityStore& s, std::uint64_t first, std::uint64_t last) {
  for (auto h = first; h <= last; ++h) ASSERT_TRUE(store_insert(s, line(h, double(h))));
}

// Checks every invariant the store promises through its public view.
void expect_consistent(const EntityStore& s) {
  EXPECT_EQ(s.shards().size(), 64u);
  for (const auto& sh : s.shards()) EXPECT_NE(sh, nullptr);
  std::size_t n = 0;
  std::set<std::uint64_t> ids;
  std::set<std::uint64_t> seen;
  std::vector<Handle> order;
  for (const auto& c : s.chunks()) {
    EXPECT_GT(c->size(), 0u) << "empty chunk left in the list";
    EXPECT_LE(c->size(), EntityStore::kChunkSplitAbove);
    EXPECT_TRUE(ids.insert(c->id()).second) << "chunk id used twice";
    for (std::size_t i = 0; i < c->size(); ++i) {
      const Handle h = c->handle_at(i);
      EXPECT_EQ(c->entities()[i]->handle, h);
      EXPECT_NE(h.value, 0u);
      EXPECT_TRUE(seen.insert(h.value).second) << "handle stored twice";
      EXPECT_EQ(store_chunk_id(s, h), c->id());
      EXPECT_EQ(store_get(s, h), c->entities()[i]);
      order.push_back(h);
      ++n;
    }
  }
  EXPECT_EQ(store_len(s), n);
  EXPECT_EQ(collect_store_handles(s), order);
  std::vector<Handle> iterated;
  for (const Entity& e : s) iterated.push_back(e.handle);
  EXPECT_EQ(iterated, order);
}

std::size_t differing_chunks(const EntityStore& a, const EntityStore& b) {
  std::set<const void*> in_b;
  for (const auto& c : b.chunks()) in_b.insert(c.get());
  std::size_t n = 0;
  for (const auto& c : a.chunks()) n += in_b.count(c.get()) ? 0 : 1;
  return n;
}

std::size_t differing_shards(const EntityStore& a, const EntityStore& b) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < EntityStore::kShardCount; ++i) n += a.shards()[i] != b.shards()[i] ? 1 : 0;
  return n;
}

}  // namespace

TEST(StoreError, Texts) {
  EXPECT_EQ(store_error_text(StoreError::no_such_layer("Walls")), "no such layer `Walls`");
  EXPECT_EQ(store_error_text(StoreError::no_such_block("Door")), "no such block `Door`");
  EXPECT_EQ(store_error_text(StoreError::no_such_entity(Handle{0x1000})), "no such entity Handle(4096)");
  EXPECT_EQ(store_error_text(StoreError::other("no such space Model")), "no such space Model");
  EXPECT_EQ(to_error(StoreError::no_such_entity(Handle{7})).message, "no such entity Handle(7)");
}

TEST(EntityStore, ShardOfHandleIsTheTopSixBitsOfTheProduct) {
  EXPECT_EQ(store_shard_of(Handle{0}), 0u);
  EXPECT_EQ(store_shard_of(Handle{1}), 39u);  // 0x9E... >> 58
  EXPECT_EQ(store_shard_of(Handle{2}), 15u);  // 0x3C6E... >> 58 (the product wraps)
  EXPECT_EQ(store_shard_of(Handle{0xFFFFFFFFFFFFFFFFull}), 24u);
}

TEST(EntityStore, EmptyStore) {
  EntityStore s;
  EXPECT_EQ(store_len(s), 0u);
  EXPECT_TRUE(s.empty());
  EXPECT_EQ(store_get(s, Handle{1}), nullptr);
  EXPECT_EQ(store_find(s, Handle{1}), nullptr);
  EXPECT_EQ(store_get_mut(s, Handle{1}), nullptr);
  EXPECT_EQ(store_remove(s, Handle{1}), nullptr);
  EXPECT_FALSE(store_contains(s, Handle{0}));
  EXPECT_EQ(store_neighbours(s, Handle{1}), std::nullopt);
  EXPECT_FALSE(move_entity_to_end(s, Handle{1}));
  EXPECT_TRUE(collect_store_handles(s).empty());
  EXPECT_TRUE(s.chunks().empty());
  EXPECT_EQ(s.begin(), s.end());
  expect_consistent(s);
  EXPECT_TRUE(store_shares_chunks(s, EntityStore{}));
}

TEST(EntityStore, MovedFromStoreIsEmptyAndUsable) {
  EntityStore a;
  fill(a, 1, 3);
  EntityStore b = std::move(a);
  EXPECT_EQ(collect_store_handles(b), handles({1, 2, 3}));
  EXPECT_EQ(store_len(a), 0u);  // NOLINT(bugprone-use-after-move): defined empty
  EXPECT_EQ(store_get(a, Handle{1}), nullptr);
  ASSERT_TRUE(store_insert(a, line(1)));
  expect_consistent(a);
  EntityStore c;
  fill(c, 7, 8);
  c = std::move(b);
  EXPECT_EQ(collect_store_handles(c), handles({1, 2, 3}));
  EXPECT_TRUE(b.empty());  // NOLINT(bugprone-use-after-move)
  expect_consistent(b);
  expect_consistent(c);
}

TEST(EntityStore, AppendsFillChunksOf1024) {
  EntityStore s;
  fill(s, 1, 1025);
  EXPECT_EQ(chunk_sizes(s), (std::vector<std::size_t>{1024, 1}));
  EXPECT_EQ(collect_store_handles(s).back(), Handle{1025});
  EXPECT_EQ(s.chunks()[0]->id(), 0u);
  EXPECT_EQ(s.chunks()[1]->id(), 1u);
  EXPECT_EQ(x_of(*store_get(s, Handle{777})), 777.0);
  expect_consistent(s);
}

TEST(EntityStore, InsertRefusesHandleZeroAndHeldHandles) {
  EntityStore s;
  fill(s, 1, 3);
  const auto before = store_get(s, Handle{2});

  auto dup = store_insert(s, line(2, 99));
  ASSERT_FALSE(dup);
  EXPECT_EQ(store_error_text(dup.error()), "entity Handle(2) is already stored");
  auto dup_front = store_insert_front(s, line(3, 99));
  ASSERT_FALSE(dup_front);
  EXPECT_EQ(store_error_text(dup_front.error()), "entity Handle(3) is already stored");
  auto zero = store_insert(s, line(0));
  ASSERT_FALSE(zero);
  EXPECT_EQ(store_error_text(zero.error()), "cannot store an entity with Handle(0)");
  EXPECT_FALSE(store_insert_front(s, line(0)));

  // Nothing changed: the held entity is the very same one, order and count kept.
  EXPECT_EQ(store_get(s, Handle{2}), before);
  EXPECT_EQ(collect_store_handles(s), handles({1, 2, 3}));
  EXPECT_FALSE(store_contains(s, Handle{0}));
  expect_consistent(s);
}

TEST(EntityStore, ReplaceKeepsPlaceAndEarlierCopiesKeepTheOldEntity) {
  EntityStore s;
  fill(s, 1, 3);
  const EntityStore snapshot = s;
  ASSERT_TRUE(store_replace(s, line(2, 42)));
  EXPECT_EQ(x_of(*store_get(s, Handle{2})), 42.0);
  EXPECT_EQ(x_of(*store_get(snapshot, Handle{2})), 2.0);
  EXPECT_EQ(collect_store_handles(s), handles({1, 2, 3}));
  EXPECT_EQ(store_len(s), 3u);

  auto missing = store_replace(s, line(0x1000));
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), StoreError::no_such_entity(Handle{0x1000}));
  EXPECT_EQ(store_error_text(missing.error()), "no such entity Handle(4096)");
  EXPECT_FALSE(store_contains(s, Handle{0x1000}));
  EXPECT_FALSE(store_replace(s, line(0)));
  expect_consistent(s);
  expect_consistent(snapshot);
}

TEST(EntityStore, EditingOneEntityOfACopyMakesOneChunkAndOneEntityPrivate) {
  EntityStore source;
  fill(source, 1, 5000);  // five chunks
  EntityStore copy = source;
  EXPECT_TRUE(store_shares_chunks(source, copy));
  EXPECT_EQ(differing_chunks(source, copy), 0u);
  EXPECT_EQ(differing_shards(source, copy), 0u);
  for (const auto& c : source.chunks()) EXPECT_EQ(c.use_count(), 2);

  const auto old_entity = store_get(source, Handle{2500});
  const auto neighbour = store_get(source, Handle{2501});
  Entity* e = store_get_mut(copy, Handle{2500});
  ASSERT_NE(e, nullptr);
  kind_if<Line>(e->kind)->a.x = -1;
  e->common.layer = "Edited";

  EXPECT_FALSE(store_shares_chunks(source, copy));
  EXPECT_EQ(differing_chunks(source, copy), 1u);
  EXPECT_EQ(differing_chunks(copy, source), 1u);
  EXPECT_EQ(differing_shards(source, copy), 0u);  // the index did not change
  // Only the edited entity was copied; its chunk neighbours are shared still.
  EXPECT_NE(store_get(copy, Handle{2500}), old_entity);
  EXPECT_EQ(store_get(copy, Handle{2501}), neighbour);
  // The source is unchanged, entity by entity.
  EXPECT_EQ(store_get(source, Handle{2500}), old_entity);
  EXPECT_EQ(x_of(*old_entity), 2500.0);
  EXPECT_EQ(old_entity->common.layer, "0");
  EXPECT_EQ(x_of(*store_get(copy, Handle{2500})), -1.0);

  // A second edit of the now private entity copies nothing more.
  Entity* again = store_get_mut(copy, Handle{2500});
  EXPECT_EQ(again, e);
  EXPECT_EQ(differing_chunks(source, copy), 1u);

  // Edits in the source do not reach the copy either.
  store_get_mut(source, Handle{1})->common.layer = "S";
  EXPECT_EQ(store_get(copy, Handle{1})->common.layer, "0");
  EXPECT_EQ(differing_chunks(source, copy), 2u);
  expect_consistent(source);
  expect_consistent(copy);
}

TEST(EntityStore, StructuralChangesInACopyCopyOneChunkAndOneShard) {
  EntityStore source;
  fill(source, 1, 3000);
  EntityStore copy = source;
  const auto removed = store_remove(copy, Handle{1500});
  ASSERT_NE(removed, nullptr);
  EXPECT_EQ(x_of(*removed), 1500.0);
  EXPECT_EQ(differing_chunks(source, copy), 1u);
  EXPECT_EQ(differing_shards(source, copy), 1u);
  EXPECT_EQ(store_get(source, Handle{1500}), removed);
  EXPECT_EQ(store_len(source), 3000u);
  EXPECT_EQ(store_len(copy), 2999u);

  EntityStore copy2 = source;
  ASSERT_TRUE(store_insert(copy2, line(9000)));  // goes to the last chunk (952 entities)
  EXPECT_EQ(differing_chunks(source, copy2), 1u);
  EXPECT_EQ(differing_shards(source, copy2), 1u);
  EXPECT_FALSE(store_contains(source, Handle{9000}));
  expect_consistent(source);
  expect_consistent(copy);
  expect_consistent(copy2);
}

TEST(EntityStore, ReferencesHandedOutOutliveChanges) {
  EntityStore s;
  fill(s, 1, 10);
  const auto held = store_get(s, Handle{5});
  ASSERT_TRUE(store_replace(s, line(5, 50)));
  ASSERT_NE(store_remove(s, Handle{5}), nullptr);
  EXPECT_EQ(x_of(*held), 5.0);
  EXPECT_EQ(held.use_count(), 1);
}

TEST(EntityStore, RemovingAWholeChunkKeepsOrderAndAppendsStillGoLast) {
  EntityStore s;
  fill(s, 1, 3000);  // 1024, 1024, 952
  const std::uint64_t middle_id = s.chunks()[1]->id();
  for (std::uint64_t h = 1025; h <= 2048; ++h) ASSERT_NE(store_remove(s, Handle{h}), nullptr);
  EXPECT_EQ(chunk_sizes(s), (std::vector<std::size_t>{1024, 952}));
  std::vector<Handle> expected = handle_range(1, 1024);
  const auto tail = handle_range(2049, 3000);
  expected.insert(expected.end(), tail.begin(), tail.end());
  EXPECT_EQ(collect_store_handles(s), expected);
  for (const auto& c : s.chunks()) EXPECT_NE(c->id(), middle_id);

  // Removing from the first chunk leaves room there, but appends fill the last chunk only.
  ASSERT_NE(store_remove(s, Handle{1}), nullptr);
  ASSERT_TRUE(store_insert(s, line(5000)));
  EXPECT_EQ(chunk_sizes(s), (std::vector<std::size_t>{1023, 953}));
  EXPECT_EQ(collect_store_handles(s).back(), Handle{5000});
  EXPECT_EQ(store_remove(s, Handle{1}), nullptr);
  expect_consistent(s);

  // Emptying the store leaves no chunk; chunk ids are not reused.
  for (auto h : collect_store_handles(s)) ASSERT_NE(store_remove(s, h), nullptr);
  EXPECT_TRUE(s.chunks().empty());
  EXPECT_EQ(store_len(s), 0u);
  ASSERT_TRUE(store_insert(s, line(1)));
  EXPECT_EQ(s.chunks()[0]->id(), 3u);
  expect_consistent(s);
}

TEST(EntityStore, InsertFrontAndMoveToFrontOpenAChunkBeforeAFullOne) {
  EntityStore s;
  ASSERT_TRUE(store_insert_front(s, line(2)));
  ASSERT_TRUE(store_insert_front(s, line(1)));
  EXPECT_EQ(collect_store_handles(s), handles({1, 2}));

  EntityStore full;
  fill(full, 1, 1024);
  ASSERT_TRUE(store_insert(full, line(1025)));
  EXPECT_EQ(chunk_sizes(full), (std::vector<std::size_t>{1024, 1}));
  ASSERT_TRUE(move_entity_to_front(full, Handle{1025}));
  // The last chunk emptied and went; a one-entity chunk was put before the full one.
  EXPECT_EQ(chunk_sizes(full), (std::vector<std::size_t>{1, 1024}));
  EXPECT_EQ(collect_store_handles(full).front(), Handle{1025});
  ASSERT_TRUE(move_entity_to_end(full, Handle{1}));
  EXPECT_EQ(collect_store_handles(full).back(), Handle{1});
  EXPECT_EQ(chunk_sizes(full), (std::vector<std::size_t>{1, 1024}));
  EXPECT_FALSE(move_entity_to_front(full, Handle{4096}));
  expect_consistent(full);
}

TEST(EntityStore, MovesKeepTheEntityAndItsHandle) {
  EntityStore s;
  fill(s, 1, 5);
  const EntityStore snapshot = s;
  const auto e3 = store_get(s, Handle{3});
  ASSERT_TRUE(move_entity_to_end(s, Handle{3}));
  EXPECT_EQ(collect_store_handles(s), handles({1, 2, 4, 5, 3}));
  EXPECT_EQ(store_get(s, Handle{3}), e3);  // moved by reference, not copied
  ASSERT_TRUE(move_entity_to_front(s, Handle{5}));
  EXPECT_EQ(collect_store_handles(s), handles({5, 1, 2, 4, 3}));
  ASSERT_TRUE(move_entity_relative(s, Handle{3}, Handle{1}, true));
  EXPECT_EQ(collect_store_handles(s), handles({5, 1, 3, 2, 4}));
  ASSERT_TRUE(move_entity_relative(s, Handle{4}, Handle{5}, false));
  EXPECT_EQ(collect_store_handles(s), handles({4, 5, 1, 3, 2}));
  ASSERT_TRUE(move_entity_relative(s, Handle{4}, Handle{2}, true));
  EXPECT_EQ(collect_store_handles(s), handles({5, 1, 3, 2, 4}));

  // Refused moves change nothing.
  EXPECT_FALSE(move_entity_relative(s, Handle{3}, Handle{3}, true));
  EXPECT_FALSE(move_entity_relative(s, Handle{3}, Handle{99}, false));
  EXPECT_FALSE(move_entity_relative(s, Handle{99}, Handle{3}, false));
  EXPECT_EQ(collect_store_handles(s), handles({5, 1, 3, 2, 4}));
  EXPECT_EQ(collect_store_handles(snapshot), handles({1, 2, 3, 4, 5}));
  expect_consistent(s);
}

TEST(EntityStore, InsertingNextToAnAnchorSplitsAChunkPast2048) {
  EntityStore s;
  fill(s, 1, 4096);  // chunks of 1024 x 4
  std::vector<Handle> model = collect_store_handles(s);
  auto move_model = [&](Handle h, Handle anchor, bool after) {
    model.erase(std::find(model.begin(), model.end(), h));
    auto at = std::find(model.begin(), model.end(), anchor);
    model.insert(after ? at + 1 : at, h);
  };
  // Move the third chunk's entities one by one behind entity 10: the first chunk grows.
  Handle anchor{10};
  for (std::uint64_t h = 2049; h <= 3072; ++h) {
    ASSERT_TRUE(move_entity_relative(s, Handle{h}, anchor, true));
    move_model(Handle{h}, anchor, true);
    anchor = Handle{h};
  }
  EXPECT_EQ(chunk_sizes(s), (std::vector<std::size_t>{2048, 1024, 1024}));
  EXPECT_EQ(collect_store_handles(s), model);

  // Moving within the full chunk keeps it at 2048.
  ASSERT_TRUE(move_entity_relative(s, Handle{1}, Handle{3000}, false));
  move_model(Handle{1}, Handle{3000}, false);
  EXPECT_EQ(chunk_sizes(s), (std::vector<std::size_t>{2048, 1024, 1024}));

  // One more from another chunk: 2049 splits into 1024 and 1025 under a new id.
  const std::uint64_t first_id = s.chunks()[0]->id();
  ASSERT_TRUE(move_entity_relative(s, Handle{4000}, Handle{5}, false));
  move_model(Handle{4000}, Handle{5}, false);
  EXPECT_EQ(chunk_sizes(s), (std::vector<std::size_t>{1024, 1025, 1024, 1023}));
  EXPECT_EQ(s.chunks()[0]->id(), first_id);
  EXPECT_EQ(s.chunks()[1]->id(), 4u);
  EXPECT_EQ(collect_store_handles(s), model);
  expect_consistent(s);
}

TEST(EntityStore, SplitInACopyLeavesTheSourceWhole) {
  EntityStore source;
  fill(source, 1, 3072);
  for (std::uint64_t h = 2049; h <= 3072; ++h) ASSERT_TRUE(move_entity_relative(source, Handle{h}, Handle{1}, true));
  ASSERT_EQ(chunk_sizes(source), (std::vector<std::size_t>{2048, 1024}));
  const auto order = collect_store_handles(source);
  EntityStore copy = source;
  ASSERT_TRUE(store_insert(copy, line(5000)));
  ASSERT_TRUE(move_entity_relative(copy, Handle{5000}, Handle{2}, true));
  EXPECT_EQ(chunk_sizes(copy), (std::vector<std::size_t>{1024, 1025, 1024}));
  EXPECT_EQ(chunk_sizes(source), (std::vector<std::size_t>{2048, 1024}));
  EXPECT_EQ(collect_store_handles(source), order);
  expect_consistent(source);
  expect_consistent(copy);
}

TEST(EntityStore, Neighbours) {
  EntityStore s;
  fill(s, 1, 1030);
  EXPECT_EQ(store_neighbours(s, Handle{1}), (StoreNeighbours{std::nullopt, Handle{2}}));
  EXPECT_EQ(store_neighbours(s, Handle{1030}), (StoreNeighbours{Handle{1029}, std::nullopt}));
  // Across the chunk boundary.
  EXPECT_EQ(store_neighbours(s, Handle{1024}), (StoreNeighbours{Handle{1023}, Handle{1025}}));
  EXPECT_EQ(store_neighbours(s, Handle{1025}), (StoreNeighbours{Handle{1024}, Handle{1026}}));
  EXPECT_EQ(store_neighbours(s, Handle{5000}), std::nullopt);
  EntityStore one;
  ASSERT_TRUE(store_insert(one, line(7)));
  EXPECT_EQ(store_neighbours(one, Handle{7}), (StoreNeighbours{}));
}

// Random operations against a plain model, with snapshots that must never change.
TEST(EntityStore, RandomOperationsMatchAModel) {
  std::mt19937_64 rng(12345);
  EntityStore s;
  std::vector<Handle> model;
  std::map<std::uint64_t, double> value;
  struct Snapshot {
    EntityStore store;
    std::vector<Handle> order;
    std::map<std::uint64_t, double> value;
  };
  std::vector<Snapshot> snapshots;
  std::uint64_t next = 1;
  int splits = 0;
  const Handle hub{1};  // never removed
  auto pick = [&]() {
    Handle h = hub;
    while (h == hub) h = model[rng() % model.size()];
    return h;
  };
  // Handles spread over the whole range as well as runs of neighbours.
  auto fresh = [&]() { return (rng() % 4 == 0) ? Handle{(rng() | 1) ^ (next++ << 1)} : Handle{next++}; };

  for (int step = 0; step < 60000; ++step) {
    const int op = static_cast<int>(rng() % 100);
    if (op < 30 || model.size() < 50) {
      const Handle h = fresh();
      if (value.count(h.value)) continue;
      const bool front = op % 2 == 0;
      ASSERT_TRUE(front ? store_insert_front(s, line(h.value, double(step))) : store_insert(s, line(h.value, double(step))));
      model.insert(front ? model.begin() : model.end(), h);
      value[h.value] = step;
    } else if (op < 45) {
      const Handle h = pick();
      const auto r = store_remove(s, h);
      ASSERT_NE(r, nullptr);
      ASSERT_EQ(x_of(*r), value[h.value]);
      model.erase(std::find(model.begin(), model.end(), h));
      value.erase(h.value);
    } else if (op < 75) {
      const Handle h = pick();
      // Most moves go next to one hub entity, so its chunk keeps growing and splitting.
      const Handle anchor = (op < 70) ? hub : pick();
      const bool after = rng() % 2;
      const std::size_t chunks_before = s.chunks().size();
      const bool moved = move_entity_relative(s, h, anchor, after);
      splits += s.chunks().size() > chunks_before ? 1 : 0;
      ASSERT_EQ(moved, h != anchor);
      if (moved) {
        model.erase(std::find(model.begin(), model.end(), h));
        auto at = std::find(model.begin(), model.end(), anchor);
        model.insert(after ? at + 1 : at, h);
      }
    } else if (op < 80) {
      const Handle h = pick();
      ASSERT_TRUE(op < 78 ? move_entity_to_end(s, h) : move_entity_to_front(s, h));
      model.erase(std::find(model.begin(), model.end(), h));
      model.insert(op < 78 ? model.end() : model.begin(), h);
    } else if (op < 90) {
      const Handle h = pick();
      Entity* e = store_get_mut(s, h);
      ASSERT_NE(e, nullptr);
      kind_if<Line>(e->kind)->a.x = -step;
      value[h.value] = -step;
    } else if (op < 97) {
      const Handle h = pick();
      ASSERT_TRUE(store_replace(s, line(h.value, step + 0.5)));
      value[h.value] = step + 0.5;
    } else if (snapshots.size() < 12) {
      snapshots.push_back({s, model, value});
      ASSERT_TRUE(store_shares_chunks(s, snapshots.back().store));
    }
    ASSERT_EQ(store_len(s), model.size());
  }
  EXPECT_GT(splits, 2);
  EXPECT_EQ(collect_store_handles(s), model);
  for (const auto& [h, v] : value) ASSERT_EQ(x_of(*store_get(s, Handle{h})), v) << h;
  expect_consistent(s);
  for (const auto& snap : snapshots) {
    EXPECT_EQ(collect_store_handles(snap.store), snap.order);
    for (const auto& [h, v] : snap.value) ASSERT_EQ(x_of(*store_get(snap.store, Handle{h})), v);
    expect_consistent(snap.store);
  }
}

// Appending a list at once gives what appending its entities one by one gives: the same order,
// chunks and chunk ids, lookups, and the same entities refused. Lists from 16384 entities on are
// appended on all cores.
TEST(EntityStore, AppendAllMatchesAppendingOneByOne) {
  struct Case {
    const char* name;
    std::uint64_t held;  // entities 1..held are in the store first
    std::vector<std::uint64_t> list;  // 0 stands for handle 0; UINT64_MAX for a null reference
    std::size_t refused;
  };
  std::vector<std::uint64_t> long_list;
  for (std::uint64_t h = 1; h <= 40000; ++h) long_list.push_back(h * 7 + 3);
  long_list[100] = 0;
  long_list[200] = UINT64_MAX;
  long_list[30000] = long_list[5];  // a handle repeated later in the list
  long_list[30001] = 10;            // a handle held already (10 = 1*7+3 is in the list too)
  std::vector<std::uint64_t> after_held = long_list;
  for (auto& h : after_held)
    if (h != 0 && h != UINT64_MAX) h += 100000;  // past the held ones
  after_held[40] = 500;  // held by the store
  const std::vector<Case> cases = {
      {"short list into an empty store", 0, {5, 6, 5, 0, 7}, 2},
      {"short list after a partly full chunk", 1500, {2000, 3, 2001, UINT64_MAX}, 2},
      {"long list into an empty store", 0, long_list, 4},
      {"long list after a partly full chunk", 1500, after_held, 5},
      {"long list after a full chunk", 1024, after_held, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EntityStore one, all;
    fill(one, 1, c.held);
    fill(all, 1, c.held);
    std::vector<std::shared_ptr<const Entity>> list;
    std::size_t refused_one = 0;
    for (std::size_t i = 0; i < c.list.size(); ++i) {
      const std::uint64_t h = c.list[i];
      auto e = h == UINT64_MAX ? nullptr : std::make_shared<const Entity>(line(h, double(i)));
      if (!store_insert_shared(one, e)) ++refused_one;
      list.push_back(e);
    }
    EXPECT_EQ(refused_one, c.refused);
    EXPECT_EQ(store_append_all(all, list), c.refused);
    EXPECT_TRUE(list.empty());
    expect_consistent(all);
    EXPECT_EQ(chunk_sizes(all), chunk_sizes(one));
    ASSERT_EQ(collect_store_handles(all), collect_store_handles(one));
    for (std::size_t k = 0; k < all.chunks().size(); ++k) EXPECT_EQ(all.chunks()[k]->id(), one.chunks()[k]->id());
    // The first of two equal handles is the one kept.
    for (const Entity& e : one) EXPECT_EQ(x_of(*store_get(all, e.handle)), x_of(e));
    // Appending still works as before afterwards.
    ASSERT_TRUE(store_insert(all, line(1'000'000)));
    ASSERT_TRUE(store_insert(one, line(1'000'000)));
    EXPECT_EQ(store_chunk_id(all, Handle{1'000'000}), store_chunk_id(one, Handle{1'000'000}));
  }
}

TEST(EntityStore, AppendAllInACopyLeavesTheSourceAlone) {
  EntityStore source;
  fill(source, 1, 1500);
  EntityStore copy = source;
  std::vector<std::shared_ptr<const Entity>> list;
  for (std::uint64_t h = 2000; h < 22000; ++h) list.push_back(std::make_shared<const Entity>(line(h)));
  EXPECT_EQ(store_append_all(copy, list), 0u);
  EXPECT_EQ(store_len(source), 1500u);
  EXPECT_EQ(store_len(copy), 21500u);
  EXPECT_FALSE(store_contains(source, Handle{2000}));
  EXPECT_EQ(source.chunks()[0], copy.chunks()[0]);  // the full first chunk is still shared
  expect_consistent(source);
  expect_consistent(copy);
}

// The kind queries of a large store run on all cores and answer as on one: entities in store
// order, counts by kind.
TEST(EntityStore, KindQueriesOnManyCoresAnswerAsOnOne) {
  EntityStore s;
  std::vector<std::shared_ptr<const Entity>> list;
  for (std::uint64_t h = 1; h <= 50000; ++h) {
    Entity e = h % 3 == 0 ? entity_from_kind(make_kind(Circle{{double(h), 0, 0}, 1.0}), Handle{h}) : line(h, double(h));
    list.push_back(std::make_shared<const Entity>(std::move(e)));
  }
  ASSERT_EQ(store_append_all(s, list), 0u);
  const auto query = [&](int threads) {
    return tbb::task_arena(threads).execute([&] {
      std::vector<std::uint64_t> circles;
      for (const Entity* e : store_entities_of_kinds(s, {KindIndex::Circle})) circles.push_back(e->handle.value);
      return std::pair{circles, store_kind_counts(s)};
    });
  };
  const auto one = query(1);
  const auto many = query(8);
  EXPECT_EQ(many, one);
  ASSERT_EQ(one.first.size(), 16666u);
  EXPECT_TRUE(std::is_sorted(one.first.begin(), one.first.end()));
  EXPECT_EQ(one.second[static_cast<std::size_t>(KindIndex::Circle)], 16666u);
  EXPECT_EQ(one.second[static_cast<std::size_t>(KindIndex::Line)], 50000u - 16666u);
}
