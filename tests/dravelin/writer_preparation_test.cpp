#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "dravelin/src/document/cad_document.hpp"
#include "dravelin/src/document/writer_preparation.hpp"
#include "dravelin/src/io/dwg/r12/ac21_metadata.hpp"
#include "dravelin_test_util.hpp"

namespace {

using namespace dravelin;
using namespace dravelin_test;

TEST(TableRenames, CollectedOnlyWhereReferencesWouldDangle) {
  const auto none = [](std::string_view) { return false; };
  const auto walls_exists = [](std::string_view n) { return n == "WALLS"; };
  const std::string derived = std::string("WALLS") + '\0' + "2A";
  struct Case {
    std::vector<std::pair<std::string, std::string>> pairs;
    std::function<bool(std::string_view)> test;
    TableRenames want;
  };
  const Case cases[] = {
      {{{"WALLS", "Walls2"}}, none, {{"WALLS", "Walls2"}}},
      {{{derived, "Other"}}, walls_exists, {}},
      {{{"WALLS", "A"}, {derived, "B"}}, none, {{"WALLS", "B"}}},
      {{{"WALLS", "WALLS"}}, none, {}},
      {{}, none, {}},
  };
  for (const Case& c : cases) {
    TableRenames got;
    collect_table_renames(c.pairs, c.test, got);
    EXPECT_EQ(got, c.want);
  }
}

TEST(WriterPreparation, RenamesFollowIntoReferences) {
  CadDocument doc;
  EXPECT_FALSE(tables_need_rekey(doc));
  EXPECT_EQ(normalize_entity_table_references(doc), 0u);

  LayerRecord walls("Walls");
  walls.handle = 100;
  walls.line_type = "dashed";
  (void)doc.layers.add(walls);
  LineTypeRecord dashed("Dashed");
  dashed.handle = 101;
  (void)doc.line_types.add(dashed);
  doc.header.CLAYER = "WALLS";
  LineEntity line;
  line.common.layer = "walls";
  line.common.line_type = "DASHED";
  const Handle on_walls = add(doc, line);
  const Handle elsewhere = add(doc, line_with(0));
  const CadDocument before = doc;

  doc.layers.get_mut("Walls")->name = "Walls2";
  doc.line_types.get_mut("Dashed")->name = "Dash2";
  ASSERT_TRUE(tables_need_rekey(doc));
  EXPECT_EQ(normalize_entity_table_references(doc), 2u);
  EXPECT_FALSE(tables_need_rekey(doc));
  EXPECT_EQ(doc.header.CLAYER, "Walls2");
  EXPECT_EQ(doc.entity(on_walls)->common().layer, "Walls2");
  EXPECT_EQ(doc.entity(on_walls)->common().line_type, "Dash2");
  EXPECT_EQ(doc.layers.get("Walls2")->line_type, "Dash2");
  EXPECT_EQ(doc.entity(elsewhere)->common().layer, "0");
  // Untouched entities stay shared with the earlier copy.
  EXPECT_TRUE(doc.iter_entities()[1].shares_with(before.iter_entities()[1]));
  EXPECT_EQ(before.entity(on_walls)->common().layer, "walls");
}

TEST(WriterPreparation, MissingHandlesInTableOrder) {
  CadDocument doc = document_at(40);
  doc.header.HANDSEED = 45;
  EXPECT_FALSE(first_record_without_handle(doc).has_value());
  (void)doc.line_types.add(LineTypeRecord("Dash"));
  (void)doc.layers.add(LayerRecord("L"));
  EXPECT_EQ(first_record_without_handle(doc), "L");
  assign_missing_table_handles(doc);
  EXPECT_EQ(doc.layers.get("L")->handle, 45u);
  EXPECT_EQ(doc.line_types.get("Dash")->handle, 46u);
  EXPECT_EQ(doc.next_handle, 47u);
  EXPECT_EQ(doc.header.HANDSEED, 47u);
  EXPECT_FALSE(first_record_without_handle(doc).has_value());
}

TEST(LayoutEntries, ModelLayoutCreatedOnceOnFreeHandles) {
  CadDocument doc = document_at(60);
  BlockRecord model("*MODEL_SPACE");
  model.handle = 30;
  (void)doc.block_records.add(model);
  BlockRecord ordinary("Door");
  ordinary.handle = 31;
  ordinary.layout_handle = 77;  // a GROUP
  (void)doc.block_records.add(ordinary);
  Group group;
  group.common.handle = 77;
  doc.objects.emplace(77, group);
  // Something already sits on the next handle: it must not be replaced.
  doc.objects.emplace(60, Group{});

  ensure_layout_dictionary_entries(doc);
  const Handle dictionary = doc.header.layout_dictionary_handle;
  const Handle layout = doc.block_records.get("*Model_Space")->layout_handle;
  EXPECT_EQ(dictionary, 61u);
  EXPECT_EQ(layout, 62u);
  ASSERT_NE(doc.objects.at(dictionary).get_if<Dictionary>(), nullptr);
  EXPECT_EQ(doc.objects.at(dictionary).get_if<Dictionary>()->entries,
            (std::vector<DictionaryEntry>{{"Model", layout}}));
  const Layout* made = doc.objects.at(layout).get_if<Layout>();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->name, "Model");
  EXPECT_EQ(made->block_record, 30u);
  EXPECT_EQ(made->layout_flags, 1);
  EXPECT_EQ(doc.block_records.get("Door")->layout_handle, 0u);
  EXPECT_NE(doc.objects.at(60).get_if<Group>(), nullptr);

  const std::size_t objects = doc.objects.size();
  const Handle next = doc.next_handle;
  ensure_layout_dictionary_entries(doc);
  EXPECT_EQ(doc.objects.size(), objects);
  EXPECT_EQ(doc.next_handle, next);

  CadDocument fresh;
  const std::size_t fresh_objects = fresh.objects.size();
  ensure_layout_dictionary_entries(fresh);
  EXPECT_EQ(fresh.objects.size(), fresh_objects);
  EXPECT_EQ(fresh.next_handle, 49u);
}

TEST(Ac21Metadata, TakesTheFirst272Bytes) {
  std::vector<std::uint8_t> bytes(300);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i);
  const auto block = read_ac21_metadata(bytes);
  ASSERT_TRUE(block.has_value());
  EXPECT_TRUE(std::equal(block->begin(), block->end(), bytes.begin()));
  for (const std::size_t size : {std::size_t{271}, std::size_t{0}}) {
    const auto short_block = read_ac21_metadata(std::span(bytes).first(size));
    ASSERT_FALSE(short_block.has_value());
    EXPECT_EQ(std::get<codec_error::InvalidFormat>(short_block.error().kind()).text,
              "AC1021 metadata buffer too small: " + std::to_string(size) +
                  " bytes, expected at least 0x110 (272)");
  }
}

}  // namespace
