#include <gtest/gtest.h>

#include "dravelin_test_util.hpp"

using namespace dravelin;
using namespace dravelin_test;

namespace {

std::size_t count_kind(const CadDocument& doc, std::size_t kind) {
  std::size_t n = 0;
  for (const auto& [h, o] : doc.objects) n += o.kind() == kind;
  return n;
}

}  // namespace

TEST(Objects, DictionaryLookupFoldsAsciiOnly) {
  const Dictionary d = new_dictionary(1, 0, {{"ACAD_LAYOUT", 10}, {"acad_layout", 11}, {"ÄRGER", 12}});
  EXPECT_EQ(dictionary_lookup(d, "acad_layout"), 10u);
  EXPECT_EQ(dictionary_lookup(d, "Acad_Layout"), 10u);
  EXPECT_EQ(dictionary_lookup(d, "ÄRGER"), 12u);
  EXPECT_FALSE(dictionary_lookup(d, "äRGER").has_value());
  EXPECT_FALSE(dictionary_lookup(d, "ACAD_LAYOUTS").has_value());
}

TEST(Objects, XRecordInExtensionDictionaryIsCreatedOnce) {
  CadDocument doc = document_at(49);
  const Handle owner = add(doc, line_with(0));  // 49
  const auto first = doc.ensure_xrecord_in_extension_dictionary(owner, "ACAD_XREC_ROUNDTRIP");
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(*first, 51u);
  EXPECT_EQ(doc.next_handle, 52u);
  EXPECT_EQ(doc.entity(owner)->common().extension_dictionary, 50u);
  const auto& dictionary = *doc.objects.at(50).get_if<Dictionary>();
  EXPECT_EQ(dictionary.common.owner, owner);
  EXPECT_EQ(dictionary.cloning_flag, 1);
  EXPECT_EQ(dictionary.hard_owner_flag, 1);
  EXPECT_EQ(dictionary.entries, (std::vector<DictionaryEntry>{{"ACAD_XREC_ROUNDTRIP", 51}}));
  EXPECT_EQ(doc.objects.at(51).get_if<XRecord>()->common.owner, 50u);

  const auto second = doc.ensure_xrecord_in_extension_dictionary(owner, "acad_xrec_roundtrip");
  EXPECT_EQ(second, first);
  EXPECT_EQ(doc.next_handle, 52u);
  EXPECT_EQ(count_kind(doc, ObjectType::DICTIONARY), 1u);
  EXPECT_EQ(count_kind(doc, ObjectType::XRECORD), 1u);
}

// New objects take handles nothing uses; they never replace what is stored.
TEST(Objects, CreationSkipsHandlesInUse) {
  CadDocument doc = document_at(49);
  doc.objects.emplace(49, new_dictionary(49, 0));
  LayerRecord layer("L");
  layer.handle = 50;
  ASSERT_TRUE(doc.layers.add(layer).has_value());
  doc.layers.handle = 51;
  const auto d = doc.ensure_extension_dictionary(7);
  ASSERT_TRUE(d.has_value());
  EXPECT_EQ(*d, 52u);
  EXPECT_EQ(doc.objects.at(49).get_if<Dictionary>()->common.owner, 0u);
  EXPECT_EQ(doc.extension_dictionaries.at(7), 52u);
  EXPECT_FALSE(doc.ensure_extension_dictionary(0).has_value());
}

TEST(Objects, AnEntryNamingAnotherKindIsRedirectedToANewXRecord) {
  CadDocument doc = document_at(49);
  doc.objects.emplace(60, new_dictionary(60, 7, {{"DATA", 61}}));
  doc.objects.emplace(61, Group{});
  doc.extension_dictionaries.emplace(7, 60);
  const auto x = doc.ensure_xrecord_in_extension_dictionary(7, "data");
  ASSERT_TRUE(x.has_value());
  EXPECT_NE(*x, 61u);
  EXPECT_EQ(doc.objects.at(60).get_if<Dictionary>()->entries, (std::vector<DictionaryEntry>{{"DATA", *x}}));
  EXPECT_TRUE(doc.objects.contains(61));
  EXPECT_EQ(doc.objects.at(*x).get_if<XRecord>()->name, "data");
}

TEST(Objects, ExtensionDictionaryLookupOrder) {
  CadDocument doc = document_at(49);
  // A stored 0 in the entity wins over the document's map.
  add(doc, line_without_extension_dictionary(10));
  doc.extension_dictionaries.emplace(10, 90);
  EXPECT_FALSE(doc.extension_dictionary_of(10).has_value());

  // The map, then the object's own field, then a dictionary that names the owner.
  doc.extension_dictionaries.emplace(11, 91);
  EXPECT_EQ(doc.extension_dictionary_of(11), 91u);
  Layout layout;
  layout.common.handle = 12;
  layout.common.extension_dictionary = 92;
  doc.objects.emplace(12, layout);
  EXPECT_EQ(doc.extension_dictionary_of(12), 92u);
  doc.objects.emplace(13, Group{});
  doc.objects.emplace(93, new_dictionary(93, 13));
  EXPECT_EQ(doc.extension_dictionary_of(13), 93u);
  doc.objects.emplace(94, new_dictionary(0, 14));  // a dictionary without a handle does not count
  EXPECT_FALSE(doc.extension_dictionary_of(14).has_value());

  // A dictionary's own is never found by the owner scan.
  doc.objects.emplace(20, new_dictionary(20, 0));
  doc.objects.emplace(95, new_dictionary(95, 20));
  EXPECT_FALSE(doc.extension_dictionary_of(20).has_value());
  EXPECT_FALSE(doc.extension_dictionary_of(0).has_value());
}

TEST(Objects, SortEntsTableListsInOrderOfFirstMention) {
  SortEntsTable table;
  EXPECT_FALSE(table.set_sort_handle(5, 100));
  EXPECT_FALSE(table.set_sort_handle(3, 101));
  EXPECT_TRUE(table.set_sort_handle(5, 102));
  EXPECT_EQ(table.entries(), (std::vector<SortEntsEntry>{{5, 102}, {3, 101}}));
}

TEST(Objects, CommonDataOfObjects) {
  CadDocument doc = document_at(49);
  UnderlayDefinition pdf;
  pdf.handle = 70;
  doc.objects.emplace(70, pdf);
  Layout layout;
  layout.common.handle = 71;
  layout.common.owner = 5;
  doc.objects.emplace(71, layout);
  EXPECT_EQ(doc.object_common(70), nullptr);
  ASSERT_NE(doc.object_common(71), nullptr);
  EXPECT_EQ(doc.object_common(71)->owner, 5u);
  EXPECT_EQ(doc.object_common(72), nullptr);
  EXPECT_EQ(doc.objects.at(70).handle(), 70u);
}
