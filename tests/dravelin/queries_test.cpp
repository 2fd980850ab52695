#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "dravelin/src/document/read_summary.hpp"
#include "dravelin_test_util.hpp"

using namespace dravelin;
using namespace dravelin_test;

namespace {

template <class R>
std::vector<Handle> collect(R&& range) {
  std::vector<Handle> out;
  for (const Handle h : range) out.push_back(h);
  return out;
}

}  // namespace

TEST(HandleQueries, FiltersKeepTheOrderOfTheHandles) {
  CadDocument doc = document_at(49);
  add(doc, line_with(10));
  add(doc, viewport_with(11, 3));
  add(doc, viewport_with(12, 3));
  add(doc, viewport_with(13, 0));
  add(doc, viewport_with(14, -1));
  add(doc, viewport_with(15, 7));
  doc.objects.emplace(20, FieldObject{});
  doc.objects.emplace(21, Dictionary{});

  const std::vector<Handle> asked{15, 20, 10, 99, 11};
  EXPECT_EQ(collect(doc.existing_entity_handles(asked)), (std::vector<Handle>{15, 10, 11}));
  EXPECT_EQ(collect(doc.viewport_handles(asked)), (std::vector<Handle>{15, 11}));

  std::set<std::int16_t> numbers{1};
  const std::vector<Handle> all{10, 11, 12, 13, 14, 15, 20};
  doc.viewport_numbers_in_use(all, numbers);
  EXPECT_EQ(numbers, (std::set<std::int16_t>{1, 3, 7}));

  const std::vector<Handle> candidates{21, 20, 10, 404};
  EXPECT_EQ(collect(doc.field_object_handles(candidates)), std::vector<Handle>{20});

  const CadDocument empty;
  EXPECT_TRUE(collect(empty.existing_entity_handles(asked)).empty());
  std::set<std::int16_t> untouched;
  empty.viewport_numbers_in_use(all, untouched);
  EXPECT_TRUE(untouched.empty());
}

TEST(HandleQueries, CurveCopiesAreIndependent) {
  CadDocument doc = document_at(49);
  add(doc, line_with(10));
  TextEntity text;
  text.common.handle = 11;
  add(doc, text);
  Hatch hatch;
  hatch.common.handle = 12;
  add(doc, hatch);
  EntityType region(std::in_place_index<31>, ModelerGeometry{});
  region.set_handle(13);
  add(doc, region);

  auto copy = doc.curve_entity_copy(10);
  ASSERT_TRUE(copy.has_value());
  copy->common_mut().layer = "copy";
  EXPECT_EQ(doc.entity(10)->common().layer, "0");
  EXPECT_FALSE(doc.curve_entity_copy(11).has_value());
  EXPECT_FALSE(doc.curve_entity_copy(12).has_value());
  EXPECT_TRUE(doc.curve_entity_copy(13).has_value());
  EXPECT_FALSE(doc.curve_entity_copy(99).has_value());
}

TEST(HandleQueries, ExtensionDictionaryForTheWriter) {
  CadDocument doc = document_at(49);
  add(doc, line_without_extension_dictionary(10));
  doc.extension_dictionaries.emplace(10, 80);
  doc.objects.emplace(20, Dictionary{});
  doc.objects.emplace(21, Group{});
  doc.extension_dictionaries.emplace(22, 0);
  const std::unordered_map<Handle, Handle> index{{10, 81}, {20, 82}, {21, 83}, {22, 84}, {0, 85}};

  EXPECT_FALSE(doc.extension_dictionary_for_writer(index, 10).has_value());
  EXPECT_FALSE(doc.extension_dictionary_for_writer(index, 20).has_value());
  EXPECT_EQ(doc.extension_dictionary_for_writer(index, 21), 83u);
  EXPECT_FALSE(doc.extension_dictionary_for_writer(index, 22).has_value());
  EXPECT_EQ(doc.extension_dictionary_for_writer(index, 0), 85u);  // no special case for 0 here
  EXPECT_FALSE(doc.extension_dictionary_for_writer(index, 99).has_value());
}

TEST(ReadSummary, CountsTheDocument) {
  CadDocument doc = document_at(49);
  add(doc, line_with(0));
  add(doc, BlockBegin{});
  add(doc, BlockEnd{});
  doc.objects.emplace(5, Dictionary{});
  ASSERT_TRUE(doc.layers.add(LayerRecord("0")).has_value());
  ASSERT_TRUE(doc.app_ids.add(AppIdRecord("ACAD")).has_value());
  add_reader_notification_text(doc.notifications, 3, "bad");
  add_reader_notification_text(doc.notifications, 0, "fine");
  doc.notifications.omitted_errors = 4;
  doc.source_flags = 7;
  ReadCounts counts;
  counts.from_dxf = true;
  counts.records_read = 12;
  counts.failsafe = true;
  const ReadSummary s = format_document_summary(doc, counts, {});
  EXPECT_EQ(s.version, "AC1032");
  EXPECT_EQ(s.entity_count, 1u);
  EXPECT_EQ(s.object_count, 1u);
  EXPECT_EQ(s.table_record_count, 2u);
  EXPECT_EQ(s.error_count, 5u);
  EXPECT_EQ(s.source_flags, 7);
  EXPECT_TRUE(s.counts.from_dxf && s.counts.failsafe);
  EXPECT_EQ(s.counts.records_read, 12u);

  doc.notifications.omitted_errors = std::numeric_limits<std::uint64_t>::max();
  EXPECT_EQ(format_document_summary(doc, counts, {}).error_count, std::numeric_limits<std::uint64_t>::max());
}
