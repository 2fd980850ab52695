#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dravelin/src/tables/records.hpp"
#include "dravelin/src/tables/symbol_table.hpp"

using namespace dravelin;

namespace {

LayerRecord layer(std::string name, Handle handle = 0) {
  LayerRecord r(std::move(name));
  r.handle = handle;
  return r;
}

std::vector<std::string> names_of(const SymbolTable<LayerRecord>& t) {
  std::vector<std::string> out;
  for (const auto& r : t.records()) out.push_back(r.name);
  return out;
}

std::string derived(std::string key, const std::string& suffix) {
  key.push_back('\0');
  return key + suffix;
}

}  // namespace

TEST(SymbolTable, NamesFindRecordsByTheirFullUnicodeUpperCase) {
  SymbolTable<LayerRecord> t;
  ASSERT_TRUE(t.add(layer("Layer1")).has_value());
  ASSERT_TRUE(t.add(layer("Straße")).has_value());
  ASSERT_TRUE(t.add(layer("µm")).has_value());
  for (const char* name : {"layer1", "LAYER1", "Layer1"}) {
    ASSERT_NE(t.get(name), nullptr) << name;
    EXPECT_EQ(t.get(name)->name, "Layer1");
  }
  EXPECT_TRUE(t.contains("STRASSE"));
  EXPECT_TRUE(t.contains("strasse"));
  EXPECT_TRUE(t.contains("ΜM"));  // the micro sign upper-cases to the Greek capital mu
  EXPECT_FALSE(t.contains("Layer2"));
  EXPECT_EQ(t.entries()[1].key, "STRASSE");
  // Bytes that are not UTF-8 stay as they are instead of meeting on a replacement character.
  EXPECT_EQ(unicode_upper("a\xff" "b"), "A\xff" "B");
  EXPECT_NE(unicode_upper("\xfe"), unicode_upper("\xff"));
}

TEST(SymbolTable, AddRefusesATakenNameAndKeepsTheFirstRecord) {
  SymbolTable<LayerRecord> t;
  ASSERT_TRUE(t.add(layer("FOO", 1)).has_value());
  const auto refused = t.add(layer("Foo", 2));
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error(), "Entry 'Foo' already exists in table");
  EXPECT_EQ(t.size(), 1u);
  EXPECT_EQ(t.get("foo")->handle, 1u);
}

TEST(SymbolTable, InsertReplacesInPlace) {
  SymbolTable<LayerRecord> t;
  for (const char* n : {"A", "B", "C", "FOO", "E"}) t.insert(layer(n));
  t.insert(layer("Foo", 9));
  EXPECT_EQ(t.size(), 5u);
  EXPECT_EQ(names_of(t), (std::vector<std::string>{"A", "B", "C", "Foo", "E"}));
  EXPECT_EQ(t.get("FOO")->handle, 9u);
}

TEST(SymbolTable, AddUniqueKeepsBothUnderDerivedKeys) {
  SymbolTable<LayerRecord> t;
  t.add_unique(layer("A"));
  t.add_unique(layer("a", 0));
  EXPECT_EQ(t.size(), 2u);
  EXPECT_EQ(t.get("A")->name, "A");
  EXPECT_EQ(names_of(t), (std::vector<std::string>{"A", "a"}));
  EXPECT_EQ(t.entries()[1].key, derived("A", "1"));  // no handle: the count at that moment
  // A derived key never counts as stale.
  EXPECT_FALSE(t.keys_differ());

  // The handle in hexadecimal first, then the handle in decimal with a counter.
  SymbolTable<LayerRecord> walls;
  for (int i = 0; i < 7; ++i) walls.add(layer("L" + std::to_string(i)));
  walls.add(layer("Walls"));
  walls.add_unique(layer("Walls", 0x2A));
  walls.add_unique(layer("Walls", 0x2A));
  walls.add_unique(layer("Walls", 0x2A));
  walls.add_unique(layer("Walls", 0));
  EXPECT_EQ(walls.entries()[8].key, derived("WALLS", "2A"));
  EXPECT_EQ(walls.entries()[9].key, derived("WALLS", "42-1"));
  EXPECT_EQ(walls.entries()[10].key, derived("WALLS", "42-2"));
  EXPECT_EQ(walls.entries()[11].key, derived("WALLS", "11"));
  // A name without a NUL never finds a record under a derived key.
  EXPECT_EQ(walls.get("Walls")->handle, 0u);
}

TEST(SymbolTable, RemoveKeepsTheOrderOfTheRest) {
  SymbolTable<LayerRecord> t;
  for (const char* n : {"A", "B", "C"}) t.add(layer(n));
  const auto removed = t.remove("b");
  ASSERT_TRUE(removed.has_value());
  EXPECT_EQ(removed->name, "B");
  EXPECT_EQ(names_of(t), (std::vector<std::string>{"A", "C"}));
  EXPECT_EQ(t.get("C")->name, "C");
  EXPECT_FALSE(t.remove("B").has_value());
}

TEST(SymbolTable, RekeyRepairsRenamedRecordsAtTheirPositions) {
  SymbolTable<LayerRecord> t;
  for (const char* n : {"First", "Old", "Last"}) t.add(layer(n));
  EXPECT_FALSE(t.keys_differ());
  t.get_mut("old")->name = "New";
  EXPECT_TRUE(t.keys_differ());
  EXPECT_EQ(t.get("New"), nullptr);

  const auto renamed = t.rekey();
  ASSERT_EQ(renamed.size(), 1u);
  EXPECT_EQ(renamed[0], (std::pair<std::string, std::string>{"OLD", "New"}));
  EXPECT_EQ(names_of(t), (std::vector<std::string>{"First", "New", "Last"}));
  ASSERT_NE(t.get("new"), nullptr);
  EXPECT_EQ(t.get("NEW")->name, "New");
  EXPECT_EQ(t.get("Old"), nullptr);
  EXPECT_FALSE(t.keys_differ());
  EXPECT_TRUE(t.rekey().empty());

  // A rename onto a name still held gets the handle in hexadecimal, even when it is 0.
  t.get_mut("first")->name = "LAST";
  t.get_mut("new")->handle = 0x1F;
  t.get_mut("new")->name = "Last";
  const auto clash = t.rekey();
  ASSERT_EQ(clash.size(), 2u);
  EXPECT_EQ(t.entries()[0].key, derived("LAST", "0"));
  EXPECT_EQ(t.entries()[1].key, derived("LAST", "1F"));
  EXPECT_EQ(t.get("last")->name, "Last");
  EXPECT_EQ(t.entries()[2].record.name, "Last");
}

TEST(SymbolTable, PaperSpaceBlockNames) {
  struct Case {
    std::string name;
    bool paper;
  };
  const Case cases[] = {
      {"*Paper_Space", true},
      {"*PAPER_SPACE7", true},
      {"*paper_spacex", true},
      {"*Model_Space", false},
      {"*Paper_Spac", false},
      {"*Paper_Space\x80", false},  // the 13th byte continues a character
      {"*Paper_Space\xc3\xa9", true},
  };
  for (const Case& c : cases) EXPECT_EQ(is_paper_space_block_name(c.name), c.paper) << c.name;
}
