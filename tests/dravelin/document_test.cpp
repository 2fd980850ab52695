#include <gtest/gtest.h>

#include <limits>

#include "dravelin_test_util.hpp"

using namespace dravelin;
using namespace dravelin_test;

TEST(CadDocument, NewDocumentRecordsItsVersions) {
  const CadDocument doc;
  EXPECT_EQ(doc.version, CadVersion::AC1032);
  EXPECT_FALSE(doc.source_version.has_value());
  EXPECT_FALSE(doc.output_version.has_value());
  EXPECT_EQ(doc.maintenance_version, 0);
  EXPECT_EQ(doc.source_flags, 0);
  EXPECT_EQ(doc.source_data_storage, nullptr);
  EXPECT_EQ(CadDocument::with_version(CadVersion::AC1015).version, CadVersion::AC1015);
}

TEST(CadDocument, AddEntityKeepsOrGivesHandlesInStepWithTheSeed) {
  CadDocument doc = document_at(49);
  EXPECT_EQ(add(doc, line_with(0)), 49u);
  EXPECT_EQ(add(doc, line_with(0)), 50u);
  EXPECT_EQ(doc.next_handle, 51u);
  EXPECT_EQ(doc.header.HANDSEED, 51u);

  EXPECT_EQ(add(doc, line_with(1000)), 1000u);
  EXPECT_EQ(doc.next_handle, 1001u);
  EXPECT_EQ(doc.header.HANDSEED, 1001u);
  EXPECT_EQ(add(doc, line_with(0)), 1001u);

  // Below the counter: kept, counters untouched.
  EXPECT_EQ(add(doc, line_with(20)), 20u);
  EXPECT_EQ(doc.next_handle, 1002u);
  EXPECT_EQ(doc.header.HANDSEED, 1002u);
  ASSERT_NE(doc.entity(20), nullptr);
  EXPECT_EQ(doc.entity(20)->handle(), 20u);
}

TEST(CadDocument, AllocationTakesTheLargerOfCounterAndSeed) {
  CadDocument doc = document_at(49);
  doc.header.HANDSEED = 70;
  EXPECT_EQ(doc.peek_handle(), 70u);
  EXPECT_EQ(doc.next_handle, 70u);  // peeking raises the counter to the seed
  EXPECT_EQ(doc.allocate_handle(), 70u);
  EXPECT_EQ(doc.next_handle, 71u);
  EXPECT_EQ(doc.header.HANDSEED, 71u);
  // A counter of 0 never gives out 0.
  CadDocument zero = document_at(0);
  EXPECT_EQ(zero.allocate_handle(), 1u);
}

TEST(CadDocument, TwoEntitiesWithOneHandleBothStayAndTheSecondIsFound) {
  CadDocument doc = document_at(49);
  LineEntity first;
  first.common.handle = 300;
  first.common.layer = "first";
  LineEntity second = first;
  second.common.layer = "second";
  add(doc, first);
  add(doc, second);
  EXPECT_EQ(doc.entity_count(), 2u);
  EXPECT_EQ(doc.entity(300)->common().layer, "second");
}

TEST(CadDocument, InsertEntitiesNumbersHandlelessEntriesInBatchOrder) {
  CadDocument doc = document_at(49);
  std::vector<EntityEntry> batch;
  for (const Handle h : {Handle{0}, Handle{500}, Handle{0}}) batch.emplace_back(line_with(h));
  ASSERT_TRUE(doc.insert_entities(batch).has_value());
  EXPECT_TRUE(batch.empty());
  std::vector<Handle> handles;
  for (const auto& e : doc.iter_entities()) handles.push_back(e->handle());
  EXPECT_EQ(handles, (std::vector<Handle>{49, 500, 501}));
  EXPECT_EQ(doc.next_handle, 502u);
  EXPECT_EQ(doc.header.HANDSEED, 502u);
  for (const Handle h : handles) EXPECT_EQ(doc.entity(h)->handle(), h);
}

TEST(CadDocument, InsertEntitiesGivesAnEntryItsHandleOnAPrivateCopy) {
  CadDocument doc = document_at(49);
  EntityEntry entry(line_with(0));
  const std::shared_ptr<const EntityType> kept = entry.shared();
  std::vector<EntityEntry> batch{entry};
  ASSERT_TRUE(doc.insert_entities(batch).has_value());
  EXPECT_EQ(kept->handle(), 0u);
  EXPECT_EQ(doc.entity(49)->handle(), 49u);
}

TEST(CadDocument, TakeEntityMovesTheLastEntryIntoTheHole) {
  CadDocument doc = document_at(49);
  const Handle a = add(doc, line_with(0));
  const Handle b = add(doc, line_with(0));
  const Handle c = add(doc, line_with(0));
  const auto taken = doc.take_entity(a);
  ASSERT_TRUE(taken.has_value());
  EXPECT_EQ((*taken)->handle(), a);
  ASSERT_EQ(doc.entity_count(), 2u);
  EXPECT_EQ(doc.iter_entities()[0]->handle(), c);
  EXPECT_EQ(doc.iter_entities()[1]->handle(), b);
  EXPECT_EQ(doc.entity(c)->handle(), c);
  EXPECT_EQ(doc.entity(a), nullptr);
  // The last one moves nothing.
  ASSERT_TRUE(doc.take_entity(b).has_value());
  EXPECT_EQ(doc.iter_entities()[0]->handle(), c);
  EXPECT_FALSE(doc.take_entity(a).has_value());
  EXPECT_FALSE(doc.remove_entity(12345).has_value());
}

// An older entity of a duplicate handle that is moved by a removal must not take the handle
// back from the newer one.
TEST(CadDocument, MovingAnOlderDuplicateKeepsTheNewerOneFound) {
  CadDocument doc = document_at(49);
  add(doc, line_with(1));
  add(doc, line_with(2));
  LineEntity older;
  older.common.handle = 7;
  older.common.layer = "older";
  LineEntity newer = older;
  newer.common.layer = "newer";
  add(doc, older);
  add(doc, newer);
  ASSERT_TRUE(doc.take_entity(1).has_value());  // newer moves to the front
  ASSERT_TRUE(doc.take_entity(2).has_value());  // older moves into the hole
  EXPECT_EQ(doc.entity(7)->common().layer, "newer");
}

TEST(CadDocument, EntityMutCopiesASharedEntryAndDropsItsCache) {
  CadDocument doc = document_at(49);
  LineEntity line;
  line.common.raw_record = std::make_shared<RawRecordCache>();
  const Handle h = add(doc, line);
  const CadDocument clone = doc;

  EntityType* changed = doc.entity_mut(h);
  ASSERT_NE(changed, nullptr);
  EXPECT_EQ(changed->common().raw_record, nullptr);
  changed->common_mut().layer = "changed";

  EXPECT_EQ(doc.entity(h)->common().layer, "changed");
  EXPECT_EQ(clone.entity(h)->common().layer, "0");
  EXPECT_NE(clone.entity(h)->common().raw_record, nullptr);
  EXPECT_EQ(doc.entity_mut(999), nullptr);
}

TEST(CadDocument, RemoveEntityCopiesWhileAPeerSharesTheEntry) {
  CadDocument doc = document_at(49);
  const Handle h = add(doc, line_with(0));
  const CadDocument clone = doc;
  auto removed = doc.remove_entity(h);
  ASSERT_TRUE(removed.has_value());
  EXPECT_EQ(removed->handle(), h);
  EXPECT_EQ(doc.entity(h), nullptr);
  removed->common_mut().layer = "changed";
  ASSERT_NE(clone.entity(h), nullptr);
  EXPECT_EQ(clone.entity(h)->common().layer, "0");
}

TEST(CadDocument, EntitiesByHandlesSkipsMissingHandles) {
  CadDocument doc = document_at(49);
  const Handle h1 = add(doc, line_with(0));
  const Handle h2 = add(doc, line_with(0));
  const std::vector<Handle> asked{900, h2, 901, h1};
  const auto found = doc.entities_by_handles(asked);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0]->handle(), h2);
  EXPECT_EQ(found[1]->handle(), h1);
}

TEST(CadDocument, EntityHandlesWhereLeavesOutBlockMarkers) {
  CadDocument doc = document_at(49);
  BlockBegin begin;
  begin.common.handle = 10;
  BlockEnd end;
  end.common.handle = 11;
  add(doc, begin);
  const Handle line = add(doc, line_with(0));
  const Handle later = add(doc, line_with(0));
  add(doc, end);
  EXPECT_EQ(doc.entity_handles_where([](Handle) { return true; }), (std::vector<Handle>{line, later}));
  EXPECT_EQ(doc.entity_handles_where([&](Handle h) { return h > line; }), std::vector<Handle>{later});
}

TEST(CadDocument, NextHandleSeedPassesEveryStoredHandle) {
  CadDocument doc = document_at(49);
  doc.objects.emplace(4000, Dictionary{});
  EXPECT_EQ(doc.next_handle_seed(), 4001u);
  EXPECT_EQ(doc.next_handle, 4001u);
  EXPECT_EQ(doc.header.HANDSEED, 4001u);

  BlockRecord block("B");
  block.handle = 5;
  block.end_block_entity_handle = 6000;
  block.entities = {7000};
  ASSERT_TRUE(doc.block_records.add(block).has_value());
  EXPECT_EQ(doc.next_handle_seed(), 7001u);

  LayerRecord top("TOP");
  top.handle = std::numeric_limits<Handle>::max();
  ASSERT_TRUE(doc.layers.add(top).has_value());
  EXPECT_EQ(doc.next_handle_seed(), std::numeric_limits<Handle>::max());
}

TEST(CadDocument, NoHandleIsGivenOutTwiceAtTheTopOfTheRange) {
  constexpr Handle top = std::numeric_limits<Handle>::max();
  CadDocument doc = document_at(top - 1);
  EXPECT_EQ(doc.allocate_handle(), top - 1);
  EXPECT_FALSE(doc.allocate_handle().has_value());
  EXPECT_FALSE(doc.peek_handle().has_value());

  const auto refused = doc.add_entity(line_with(0));
  ASSERT_FALSE(refused.has_value());
  EXPECT_TRUE(std::holds_alternative<codec_error::Custom>(refused.error().kind()));
  EXPECT_EQ(doc.entity_count(), 0u);

  // An entity that brings the last handle is kept; the counter stays at the top.
  CadDocument last = document_at(49);
  EXPECT_EQ(add(last, line_with(top)), top);
  EXPECT_EQ(last.next_handle, top);
  EXPECT_FALSE(last.add_entity(line_with(0)).has_value());

  // A batch that cannot be numbered is refused whole.
  CadDocument batch_doc = document_at(top - 1);
  std::vector<EntityEntry> batch;
  batch.emplace_back(line_with(0));
  batch.emplace_back(line_with(0));
  EXPECT_FALSE(batch_doc.insert_entities(batch).has_value());
  EXPECT_EQ(batch_doc.entity_count(), 0u);
  EXPECT_EQ(batch.size(), 2u);
  EXPECT_EQ(batch_doc.next_handle, top - 1);
}
