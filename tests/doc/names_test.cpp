#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "doc/tables.hpp"

using namespace ovik::doc;

namespace {

struct Rec {
  std::string name;
  int tag = 0;
  friend bool operator==(const Rec&, const Rec&) = default;
};

struct Blk {
  std::string name;
};

NamedTable<Rec> table_of(std::size_t n) {
  std::vector<Rec> recs;
  for (std::size_t i = 0; i < n; ++i) recs.push_back({"R" + std::to_string(i), int(i)});
  return NamedTable<Rec>(std::move(recs));
}

BlockMap<Blk> blocks_of(std::initializer_list<const char*> names) {
  BlockMap<Blk> m;
  for (const char* n : names) m.insert(Blk{n});
  return m;
}

}  // namespace

TEST(NameCompare, FoldsAsciiOnly) {
  EXPECT_EQ(cmp_names_ignore_case("abc", "ABD"), std::strong_ordering::less);
  EXPECT_EQ(cmp_names_ignore_case("Wall", "wALL"), std::strong_ordering::equal);
  EXPECT_EQ(cmp_names_ignore_case("Dim", "Dimensions"), std::strong_ordering::less);
  EXPECT_EQ(cmp_names_ignore_case("b", "A"), std::strong_ordering::greater);
  EXPECT_TRUE(names_equal_ignore_case("w\xc3\xa4nde", "W\xc3\xa4NDE"));
  EXPECT_FALSE(names_equal_ignore_case("w\xc3\xa4nde", "W\xc3\x84NDE"));  // ä vs Ä
}

TEST(NamedTableLookup, ScanFindsFirstMatch) {
  NamedTable<Rec> t({{"Wall", 1}, {"WALL", 2}, {"W\xc3\x84NDE", 3}, {"Dimensions", 4}});
  for (const char* n : {"wall", "WALL", "Wall"}) EXPECT_EQ(t.find(n)->tag, 1) << n;
  EXPECT_EQ(t.find("w\xc3\xa4nde"), nullptr);
  EXPECT_EQ(t.find("W\xc3\x84nde")->tag, 3);
  EXPECT_EQ(t.find("Dim"), nullptr);
  EXPECT_EQ(t.find(""), nullptr);
  EXPECT_EQ(NamedTable<Rec>().find(""), nullptr);
  EXPECT_EQ(t.lookup_count(), 0u);
}

TEST(NamedTableLookup, IndexAfterThresholds) {
  auto small = table_of(127);
  for (int i = 0; i < 1000; ++i) ASSERT_TRUE(small.find("r5"));
  EXPECT_FALSE(small.index_built());
  EXPECT_EQ(small.lookup_count(), 0u);

  auto big = table_of(128);
  big.records_mut().push_back({"r5", 999});  // differs from R5 only in case, later in the table
  for (int i = 0; i < 256; ++i) ASSERT_EQ(big.find("r5")->tag, 5);
  EXPECT_FALSE(big.index_built());
  EXPECT_EQ(big.find("r5")->tag, 5);  // the 257th builds the index, which answers like the scan
  EXPECT_TRUE(big.index_built());
  EXPECT_EQ(big.find("R127")->tag, 127);
  EXPECT_EQ(big.find("nothing"), nullptr);

  // A change drops the index; the new record is found and the count starts over.
  big.push_back({"Added", 7});
  EXPECT_FALSE(big.index_built());
  EXPECT_EQ(big.lookup_count(), 0u);
  EXPECT_EQ(big.find("ADDED")->tag, 7);
  EXPECT_EQ(big.lookup_count(), 1u);
}

TEST(NamedTableLookup, CopiesShareABuiltIndex) {
  auto t = table_of(200);
  for (int i = 0; i < 300; ++i) t.find("r1");
  ASSERT_TRUE(t.index_built());
  NamedTable<Rec> copy = t;
  EXPECT_TRUE(copy.index_built());
  EXPECT_EQ(copy.find("r150")->tag, 150);
  // Changing the copy leaves the source's index alone.
  copy.records_mut()[150].name = "Renamed";
  EXPECT_FALSE(copy.index_built());
  EXPECT_TRUE(t.index_built());
  EXPECT_EQ(copy.find("renamed")->tag, 150);
  EXPECT_EQ(copy.find("r150"), nullptr);
  EXPECT_EQ(t.find("r150")->tag, 150);

  // A copy of an unindexed table starts counting at 0.
  auto u = table_of(200);
  for (int i = 0; i < 100; ++i) u.find("r1");
  NamedTable<Rec> ucopy = u;
  EXPECT_EQ(u.lookup_count(), 100u);
  EXPECT_EQ(ucopy.lookup_count(), 0u);
  for (int i = 0; i < 256; ++i) ucopy.find("r1");
  EXPECT_FALSE(ucopy.index_built());
  ucopy.find("r1");
  EXPECT_TRUE(ucopy.index_built());
}

TEST(NamedTableLookup, ConcurrentLookupsBuildOnce) {
  auto t = table_of(500);
  std::vector<std::thread> threads;
  std::atomic<int> wrong{0};
  for (int k = 0; k < 4; ++k)
    threads.emplace_back([&] {
      for (int i = 0; i < 400; ++i)
        if (!t.find("r" + std::to_string(i)) || t.find("r" + std::to_string(i))->tag != i) ++wrong;
    });
  for (auto& th : threads) th.join();
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_TRUE(t.index_built());
}

TEST(BlockMapLookup, ExactFirstThenFirstInByteOrder) {
  auto m = blocks_of({"Door", "DOOR", "Window"});
  EXPECT_EQ(m.find("Door")->name, "Door");
  EXPECT_EQ(m.find("DOOR")->name, "DOOR");
  EXPECT_EQ(m.find("door")->name, "DOOR");
  EXPECT_EQ(m.find("wINDOW")->name, "Window");
  EXPECT_EQ(m.find("Win"), nullptr);
  EXPECT_EQ(BlockMap<Blk>().find(""), nullptr);

  // The same answers from the index of a large map; exact hits never count.
  BlockMap<Blk> big;
  for (int i = 0; i < 200; ++i) big.insert(Blk{"B" + std::to_string(i)});
  big.insert(Blk{"Door"});
  big.insert(Blk{"DOOR"});
  for (int i = 0; i < 1000; ++i) ASSERT_TRUE(big.find("Door"));
  EXPECT_EQ(big.lookup_count(), 0u);
  for (int i = 0; i < 257; ++i) ASSERT_EQ(big.find("door")->name, "DOOR");
  EXPECT_TRUE(big.index_built());
  EXPECT_EQ(big.find("door")->name, "DOOR");
  EXPECT_EQ(big.find("Door")->name, "Door");
  EXPECT_EQ(big.find("b17")->name, "B17");
}

TEST(BlockMapLookup, ChangeCopiesASharedBlock) {
  auto m = blocks_of({"A"});
  auto copy = m;
  Blk* b = copy.block_mut("A");
  ASSERT_TRUE(b);
  b->name = "A";  // same key, changed content would go here
  EXPECT_NE(copy.map().at("A").get(), m.map().at("A").get());
  EXPECT_EQ(copy.block_mut("missing"), nullptr);
}

TEST(BlockMapLookup, CopiesShareTheMapUntilOneChanges) {
  auto m = blocks_of({"A", "B"});
  auto copy = m;
  EXPECT_TRUE(copy.shares_entries_with(m));
  // Looking up and a refused change copy nothing.
  EXPECT_NE(copy.find("a"), nullptr);
  EXPECT_EQ(copy.block_mut("missing"), nullptr);
  EXPECT_EQ(copy.erase("missing"), nullptr);
  EXPECT_TRUE(copy.shares_entries_with(m));
  // A change leaves the original as it was.
  copy.insert(Blk{"C"});
  EXPECT_FALSE(copy.shares_entries_with(m));
  EXPECT_EQ(m.size(), 2u);
  EXPECT_EQ(copy.size(), 3u);
  EXPECT_EQ(m.find("C"), nullptr);
  auto other = m;
  ASSERT_NE(other.erase("A"), nullptr);
  EXPECT_EQ(m.size(), 2u);
  EXPECT_NE(m.find("A"), nullptr);
  // The untouched block stays shared between the copies.
  EXPECT_EQ(copy.map().at("B").get(), m.map().at("B").get());
  EXPECT_TRUE(BlockMap<Blk>().empty());
}

TEST(TableRecords, Defaults) {
  const Layer l = default_layer();
  EXPECT_EQ(l.name, "0");
  EXPECT_EQ(l.color, ovik::colour::Color(ovik::colour::Index{7}));
  EXPECT_EQ(l.linetype, "Continuous");
  EXPECT_EQ(l.lineweight, Lineweight(LineweightDefault{}));
  EXPECT_TRUE(l.on && l.plot && !l.frozen && !l.locked && !l.vpFreezeNew);
  EXPECT_EQ(l.plotStyle, "Normal");
  Layer walls = new_layer("Walls");
  EXPECT_EQ(walls.name, "Walls");
  walls.name = "0";
  EXPECT_EQ(walls, l);
  EXPECT_EQ(continuous_linetype(), (Linetype{"Continuous", "Solid line", {}}));
  EXPECT_EQ(standard_text_style().font, "Ovik Stroke");
}

TEST(TableRecords, LayerForChangeDropsIndex) {
  NamedTable<Layer> layers;
  for (int i = 0; i < 150; ++i) layers.push_back(new_layer("L" + std::to_string(i)));
  layers.push_back(new_layer("Walls"));
  for (int i = 0; i < 300; ++i) find_layer(layers, "walls");
  ASSERT_TRUE(layers.index_built());
  Layer* w = layer_mut_by_name(layers, "WALLS");
  ASSERT_TRUE(w);
  EXPECT_FALSE(layers.index_built());
  w->name = "Doors";
  EXPECT_EQ(find_layer(layers, "doors"), w);
  EXPECT_EQ(find_layer(layers, "DOORS"), w);
  EXPECT_EQ(find_layer(layers, "walls"), nullptr);
  EXPECT_EQ(layer_mut_by_name(layers, "none"), nullptr);
}
