#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "dravelin/src/document/cad_document.hpp"
#include "dravelin/src/document/post_read.hpp"
#include "dravelin/src/document/remap.hpp"
#include "dravelin_test_util.hpp"

namespace {

using namespace dravelin;
using namespace dravelin_test;

template <class R>
R record(std::string name, Handle handle) {
  R r(std::move(name));
  r.handle = handle;
  return r;
}

XRecord xrecord_at(Handle handle, Handle owner, std::vector<XRecordEntry> entries = {}) {
  XRecord x;
  x.common.handle = handle;
  x.common.owner = owner;
  x.entries = std::move(entries);
  return x;
}

TEST(HandleRepair, RecordsWithoutHandlesTakeSeededHandlesInPlace) {
  CadDocument doc = document_at(100);
  doc.header.HANDSEED = 120;
  (void)doc.layers.add(LayerRecord("A"));
  (void)doc.layers.add(LayerRecord("B"));
  (void)doc.line_types.add(LineTypeRecord("Dash"));
  assign_missing_record_handles(doc);
  EXPECT_EQ(doc.layers.get("A")->handle, 120u);
  EXPECT_EQ(doc.layers.get("B")->handle, 121u);
  EXPECT_EQ(doc.line_types.get("Dash")->handle, 122u);
  EXPECT_EQ(doc.next_handle, 123u);
  EXPECT_EQ(doc.header.HANDSEED, 123u);

  // A duplicate stored under a derived key is served where it stands; the first keeps its handle.
  CadDocument dup = document_at(50);
  (void)dup.layers.add(record<LayerRecord>("Walls", 30));
  dup.layers.add_unique(LayerRecord("WALLS"));
  assign_missing_record_handles(dup);
  std::vector<Handle> handles;
  for (const auto& r : dup.layers.records()) handles.push_back(r.handle);
  EXPECT_EQ(handles, (std::vector<Handle>{30, 50}));
}

TEST(HandleRepair, CollidingTableAndBlockHandlesMove) {
  CadDocument doc = document_at(16);
  (void)doc.layers.add(record<LayerRecord>("0", 40));
  doc.layers.handle = doc.header.layers_table_handle = 40;
  doc.text_styles.handle = 41;  // nothing else uses it
  BlockRecord block = record<BlockRecord>("B", 50);
  block.block_entity_handle = 60;  // the LINE's
  block.end_block_entity_handle = 0;
  (void)doc.block_records.add(std::move(block));
  add(doc, line_with(60));
  BlockBegin begin;
  begin.common.handle = 60;
  add(doc, begin);

  finish_document_after_read(doc);
  const Handle first_new = 62;  // one past 61, the BLOCK's handle as counted before
  EXPECT_NE(doc.layers.handle, 40u);
  EXPECT_EQ(doc.header.layers_table_handle, doc.layers.handle);
  EXPECT_EQ(doc.layers.get("0")->handle, 40u);
  EXPECT_EQ(doc.text_styles.handle, 41u);
  const BlockRecord* b = doc.block_records.get("B");
  EXPECT_NE(b->block_entity_handle, 60u);
  EXPECT_NE(b->end_block_entity_handle, 0u);
  EXPECT_GE(b->block_entity_handle, first_new - 1);
  ASSERT_NE(doc.entity(60), nullptr);
  EXPECT_EQ(doc.entity(60)->kind(), EntityKind::LINE);
  const EntityType* moved = doc.entity(b->block_entity_handle);
  ASSERT_NE(moved, nullptr);
  EXPECT_EQ(moved->kind(), EntityKind::BLOCK);
  EXPECT_EQ(moved->common().owner, 50u);
  EXPECT_GE(doc.header.HANDSEED, doc.next_handle);
}

TEST(HandleRepair, CollidingObjectsMoveInKeyOrder) {
  CadDocument doc = document_at(16);
  (void)doc.layers.add(record<LayerRecord>("L", 30));
  add(doc, line_with(20));
  doc.objects.emplace(30, new_dictionary(30, 0));
  doc.objects.emplace(20, new_dictionary(20, 0));
  doc.objects.emplace(25, new_dictionary(25, 0));
  doc.objects.emplace(0, xrecord_at(0, 25));
  HandleRepair repair;
  doc.next_handle_seed();
  rekey_objects_without_handles(doc);
  move_colliding_table_handles(doc, repair);
  repair_block_entity_handles(doc, repair);
  move_colliding_objects(doc, repair);
  ASSERT_EQ(repair.renames.size(), 2u);
  EXPECT_EQ(repair.renames[0].first, 20u);
  EXPECT_EQ(repair.renames[1].first, 30u);
  EXPECT_LT(repair.renames[0].second, repair.renames[1].second);
  for (const auto& [old_handle, new_handle] : repair.renames) {
    EXPECT_FALSE(doc.objects.contains(old_handle));
    EXPECT_EQ(doc.objects.at(new_handle).handle(), new_handle);
  }
  EXPECT_TRUE(doc.objects.contains(25));
  EXPECT_FALSE(doc.objects.contains(0));
}

TEST(MovedReferences, FollowTheMoveWhereTheyNameObjects) {
  CadDocument doc = document_at(600);
  doc.objects.emplace(500, new_dictionary(500, 0));
  doc.objects.emplace(7, new_dictionary(7, 0, {{"X", 20}, {"Y", 21}}));
  doc.header.named_objects_dictionary_handle = 20;
  LineEntity line;
  line.common.handle = 90;
  line.common.owner = 20;
  line.common.extension_dictionary = 20;
  add(doc, line);
  // A viewport's visual style follows; its frozen layer, a table record, does not.
  Viewport viewport = new_viewport_entity();
  viewport.common.handle = 91;
  viewport.visual_style_handle = 20;
  viewport.frozen_layers = {20};
  add(doc, Boxed<Viewport>(viewport));
  doc.extension_dictionaries.emplace(20, 20);
  Group group;
  group.common.handle = 8;
  group.common.reactors = {20};
  doc.objects.emplace(8, group);
  Layout layout;
  layout.common.handle = 9;
  layout.extra_groups = {{333, "14"}, {333, "+14"}, {333, "G4"}, {333, "+"}, {330, "14"}};
  doc.objects.emplace(9, layout);
  const CadDocument untouched = doc;

  const std::vector<std::pair<Handle, Handle>> renames = {{20, 500}};
  rewrite_moved_object_references(doc, renames);
  EXPECT_EQ(doc.objects.at(7).get_if<Dictionary>()->entries,
            (std::vector<DictionaryEntry>{{"X", 500}, {"Y", 21}}));
  EXPECT_EQ(doc.header.named_objects_dictionary_handle, 500u);
  EXPECT_EQ(doc.entity(90)->common().extension_dictionary, 500u);
  EXPECT_EQ(doc.entity(90)->common().owner, 20u);
  const Viewport& moved = *std::get<Boxed<Viewport>>(doc.entity(91)->record());
  EXPECT_EQ(moved.visual_style_handle, 500u);
  EXPECT_EQ(moved.frozen_layers, std::vector<Handle>{20});
  EXPECT_FALSE(doc.extension_dictionaries.contains(20));
  EXPECT_EQ(doc.extension_dictionaries.at(500), 500u);
  EXPECT_EQ(doc.objects.at(8).get_if<Group>()->common.reactors, std::vector<Handle>{20});
  std::vector<std::string> texts;
  for (const KeptGroup& g : doc.objects.at(9).get_if<Layout>()->extra_groups) texts.push_back(g.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"1F4", "1F4", "G4", "+", "14"}));
  // The clone taken before shares nothing that changed.
  EXPECT_EQ(untouched.entity(90)->common().extension_dictionary, 20u);

  CadDocument same = untouched;
  rewrite_moved_object_references(same, {});
  EXPECT_EQ(same.header.named_objects_dictionary_handle, 20u);
  EXPECT_EQ(same.objects.at(7).get_if<Dictionary>()->entries[0].handle, 20u);
}

TEST(MovedReferences, RemapRule) {
  const RemapTable remap = {{1, 2}, {2, 3}};
  Handle slot = 1;
  remap_handle_slot(slot, remap);
  EXPECT_EQ(slot, 2u);  // once, not on to 3
  std::optional<Handle> absent;
  remap_handle_slot(absent, remap);
  EXPECT_FALSE(absent.has_value());
  std::vector<Handle> list = {0, 1, 5, 2};
  remap_handle_slot(list, remap);
  EXPECT_EQ(list, (std::vector<Handle>{0, 2, 5, 3}));

  VisibilityParameter p;
  p.handle = 1;
  p.value = Handle{2};
  p.states = {{"S", {1}, {}}, {"T", {}, {}}};
  remap_visibility_parameter_handles(p, remap);
  EXPECT_EQ(p.handle, 2u);
  EXPECT_EQ(std::get<Handle>(p.value), 3u);
  EXPECT_EQ(p.states[0].entities, std::vector<Handle>{2});
  VisibilityParameter real;
  real.value = 1.0;
  remap_visibility_parameter_handles(real, remap);
  EXPECT_EQ(std::get<double>(real.value), 1.0);
}

TEST(FinishAfterRead, AcadFirstOwnersAndMarkers) {
  CadDocument doc = document_at(16);
  (void)doc.app_ids.add(record<AppIdRecord>("One", 30));
  (void)doc.app_ids.add(record<AppIdRecord>("Two", 31));
  (void)doc.app_ids.add(record<AppIdRecord>("acad", 32));
  doc.app_ids.handle = 9;
  (void)doc.block_records.add(record<BlockRecord>("*Model_Space", 40));
  (void)doc.block_records.add(record<BlockRecord>("*Paper_Space", 43));
  (void)doc.block_records.add(record<BlockRecord>("*Paper_Space7", 46));
  (void)doc.block_records.add(record<BlockRecord>("*Paper_SpaceX", 49));
  doc.header.model_space_block_record_handle = 40;
  doc.header.paper_space_block_record_handle = 43;
  const auto entity = [&](Handle h, Handle owner, std::optional<std::uint8_t> marker) {
    LineEntity line;
    line.common.handle = h;
    line.common.owner = owner;
    line.common.entity_mode = marker;
    return add(doc, line);
  };
  entity(100, 0, 1);        // paper space by its marker
  entity(101, 46, {});      // a numbered paper space
  entity(102, 49, {});      // a block
  entity(103, 0, {});       // model space
  entity(104, 0, {});       // listed by the block
  doc.block_records.get_mut("*Paper_SpaceX")->entities = {104};

  finish_document_after_read(doc);
  std::vector<std::string> apps;
  for (const auto& r : doc.app_ids.records()) apps.push_back(r.name);
  EXPECT_EQ(apps, (std::vector<std::string>{"acad", "One", "Two"}));
  EXPECT_EQ(doc.app_ids.handle, 9u);
  struct Want {
    Handle handle;
    Handle owner;
    std::uint8_t marker;
  };
  for (const Want& w : {Want{100, 43, 1}, Want{101, 46, 1}, Want{102, 49, 0}, Want{103, 40, 2}, Want{104, 49, 0}}) {
    const CadEntityCommon& c = doc.entity(w.handle)->common();
    EXPECT_EQ(c.owner, w.owner) << w.handle;
    EXPECT_EQ(c.entity_mode, w.marker) << w.handle;
  }
  EXPECT_GE(doc.header.HANDSEED, doc.next_handle);

  CadDocument no_model = document_at(16);
  add(no_model, line_with(70));
  finish_document_after_read(no_model);
  EXPECT_EQ(no_model.entity(70)->common().owner, 0u);
  EXPECT_EQ(no_model.entity(70)->common().entity_mode, std::uint8_t{2});
}

TEST(FinishAfterRead, ImagesColourBooksAndXRecordNames) {
  CadDocument doc = document_at(16);
  ImageDefinition definition;
  definition.common.handle = 50;
  definition.file_name = "other.png";
  doc.objects.emplace(50, definition);
  RasterImage own;
  own.common.handle = 60;
  own.file_name = "mine.png";
  own.image_definition = 50;
  add(doc, own);
  RasterImage bare;
  bare.common.handle = 61;
  bare.image_definition = 50;
  add(doc, bare);

  ColorBookColor book;
  book.common.handle = 51;
  book.color = CadColor::rgb(1, 2, 3);
  book.book_name = "Pantone";
  book.color_name = "Red 032";
  doc.objects.emplace(51, book);
  LineEntity named;
  named.common.handle = 62;
  named.common.color_name = "PANTONE$red 032";
  add(doc, named);
  LineEntity plain;
  plain.common.handle = 63;
  plain.common.color_name = "Pantone";
  add(doc, plain);
  LineEntity empty_side;
  empty_side.common.handle = 64;
  empty_side.common.color_name = "$Red 032";
  add(doc, empty_side);

  doc.objects.emplace(70, xrecord_at(70, 71));
  doc.objects.emplace(71, new_dictionary(71, 0, {{"B", 70}}));
  doc.objects.emplace(72, new_dictionary(72, 0, {{"A", 70}}));

  finish_document_after_read(doc);
  EXPECT_EQ(std::get<RasterImage>(doc.entity(60)->record()).file_name, "mine.png");
  EXPECT_EQ(std::get<RasterImage>(doc.entity(61)->record()).file_name, "other.png");
  const CadEntityCommon& linked = doc.entity(62)->common();
  EXPECT_EQ(linked.color_book_handle, 51u);
  EXPECT_EQ(linked.color, CadColor::rgb(1, 2, 3));
  EXPECT_EQ(linked.color_name, "Pantone$Red 032");
  EXPECT_FALSE(doc.entity(63)->common().color_book_handle.has_value());
  EXPECT_FALSE(doc.entity(64)->common().color_book_handle.has_value());
  EXPECT_EQ(doc.objects.at(70).get_if<XRecord>()->name, "B");
}

TEST(RestoreExtensionData, AttributeTagsAndMaterials) {
  CadDocument doc = document_at(16);
  AttributeDefinition definition;
  definition.common.handle = 40;
  definition.tag = "OLD";
  add(doc, definition);
  AttributeDefinition blocked;
  blocked.common.handle = 41;
  blocked.tag = "KEEP";
  add(doc, blocked);
  doc.objects.emplace(50, new_dictionary(50, 40, {{"acad_mlatt", 51}}));
  doc.objects.emplace(51, xrecord_at(51, 50, {{2, std::string("NEW")}}));
  doc.objects.emplace(52, new_dictionary(52, 41, {{"ACAD_MLATT", 53}}));
  doc.objects.emplace(53, xrecord_at(53, 52, {{1, std::string("x")}, {2, std::string("NO")}}));

  Material material;
  material.common.handle = 60;
  material.common.extension_dictionary = 61;
  doc.objects.emplace(60, material);
  Material bare;
  bare.common.handle = 65;
  doc.objects.emplace(65, bare);
  doc.objects.emplace(61, new_dictionary(61, 60, {{"ADVMATERIAL", 62}, {"Diffuse", 63}, {"BUMP", 64}}));
  doc.objects.emplace(62, xrecord_at(62, 61, {{460, 50.0}, {464, 50.0}, {270, std::int16_t{3}}, {290, true}}));
  doc.objects.emplace(63, xrecord_at(63, 61,
                                     {{301, std::string("Checker")},
                                      {300, std::string("map1")},
                                      {420, std::int32_t{0xA}},
                                      {300, std::string("mapper")},
                                      {420, std::int32_t{0xB}},
                                      {300, std::string("MAP2")},
                                      {420, std::int16_t{0xC}}}));
  doc.objects.emplace(64, xrecord_at(64, 61, {{301, std::string("checker")}, {300, std::string("map1")},
                                              {420, std::int32_t{1}}}));

  restore_attribute_and_material_data(doc);
  EXPECT_EQ(std::get<AttributeDefinition>(doc.entity(40)->record()).tag, "NEW");
  EXPECT_EQ(std::get<AttributeDefinition>(doc.entity(41)->record()).tag, "KEEP");
  const Material* m = doc.objects.at(60).get_if<Material>();
  EXPECT_TRUE(m->has_advanced_values);
  EXPECT_DOUBLE_EQ(m->advanced_reals[0], 0.5);
  EXPECT_DOUBLE_EQ(m->advanced_reals[4], 50.0);
  EXPECT_EQ(m->advanced_shorts[0], 3);
  EXPECT_TRUE(m->flag_290);
  const auto& diffuse = m->procedural_maps[static_cast<std::size_t>(MaterialChannel::DIFFUSE)];
  ASSERT_TRUE(diffuse.has_value());
  EXPECT_EQ(diffuse->first.value, 0xA);
  EXPECT_EQ(diffuse->second.value, 0xC);
  EXPECT_FALSE(m->procedural_maps[static_cast<std::size_t>(MaterialChannel::BUMP)].has_value());
  EXPECT_FALSE(doc.objects.at(65).get_if<Material>()->has_advanced_values);
}

TEST(Placement, AddEntityToSpace) {
  CadDocument doc;  // with its space blocks 21 and 24
  doc.next_handle = 0x20;
  doc.header.HANDSEED = 0x30;
  const auto h = doc.add_entity_to_space(line_with(0));
  ASSERT_TRUE(h.has_value());
  EXPECT_EQ(*h, 0x30u);
  EXPECT_EQ(doc.next_handle, 0x31u);
  EXPECT_EQ(doc.header.HANDSEED, 0x31u);
  EXPECT_EQ(doc.entity(0x30)->common().owner, 21u);
  EXPECT_EQ(doc.block_records.get("*Model_Space")->entities, std::vector<Handle>{0x30});

  LineEntity paper;
  paper.common.handle = 0x100;
  paper.common.entity_mode = 1;
  EXPECT_EQ(doc.add_entity_to_space(paper).value(), 0x100u);
  EXPECT_EQ(doc.entity(0x100)->common().owner, 24u);
  EXPECT_EQ(doc.next_handle, 0x101u);
  EXPECT_EQ(doc.block_records.get("*Paper_Space")->entities, std::vector<Handle>{0x100});

  LineEntity stray;
  stray.common.handle = 0x10;
  stray.common.owner = 999;
  EXPECT_EQ(doc.add_entity_to_space(stray).value(), 0x10u);
  EXPECT_EQ(doc.next_handle, 0x101u);
  EXPECT_EQ(doc.entity(0x10)->common().owner, 21u);

  Attribute attribute;
  attribute.common.handle = 0x200;
  EXPECT_EQ(doc.add_entity_to_space(attribute).value(), 0x200u);
  EXPECT_EQ(doc.block_records.get("*Model_Space")->entities.size(), 2u);

  // A handle already held: the later entity gets a fresh one; the first stays reachable.
  const auto again = doc.add_entity_to_space(line_with(0x10));
  ASSERT_TRUE(again.has_value());
  EXPECT_NE(*again, 0x10u);
  EXPECT_EQ(doc.entity(0x10)->common().owner, 21u);
  EXPECT_EQ(doc.entity(*again)->handle(), *again);
}

}  // namespace
