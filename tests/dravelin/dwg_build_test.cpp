// The parts of the DWG document builder that need no drawing: type codes, names, messages,
// extended-data items, orders, handles and the root dictionary.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "dravelin/src/document/cad_document.hpp"
#include "dravelin/src/io/dwg/builder/dwg_build.hpp"
#include "dravelin/src/io/dwg/builder/type_codes.hpp"
#include "dravelin/src/xdata/dwg_xdata.hpp"

using namespace dravelin;
using Bytes = std::vector<std::uint8_t>;

namespace {

TEST(DwgBuildTypeCodes, ClassNames) {
  struct Case {
    const char* name;
    std::optional<std::uint16_t> code;
  };
  const Case cases[] = {
      {"HATCH", 78},
      {"hatch", 78},
      {"HaTcH", 78},
      {"HATCH ", std::nullopt},
      {"DICTIONARYWDFLT", 120},
      {"ACDBDICTIONARYWDFLT", 120},
      {"POINTCLOUD", 0xFFE6},
      {"ACDBPOINTCLOUD", 0xFFE6},
      {"POSITIONMARKER", 0xFFE8},
      {"GEOPOSITIONMARKER", 0xFFE8},
      {"NAVISWORKSMODEL", 0xFFE7},
      {"COORDINATION_MODEL", 0xFFE7},
      {"ACIDBLOCKREFERENCE", 7},
      {"ACDBVIEWREPBLOCKREFERENCE", 7},
      {"ACAD_PROXY_ENTITY", 498},
      {"ACAD_PROXY_OBJECT", 499},
      {"IMAGE", 0xFFFF},
      {"MPOLYGON", 0xFFE4},
      {"ACDB_BLOCKREPRESENTATION_DATA", 133},
      {"DIMASSOC", std::nullopt},
      {"ACSH_EXTRUSION_CLASS", std::nullopt},
      {"ACDBASSOCNETWORK", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(class_name_to_type_code(c.name), c.code) << c.name;
}

TEST(DwgBuildTypeCodes, DynamicBlockEntities) {
  EXPECT_EQ(dynblock_entity_kind_from_name("XyGripEntity"), DynamicBlockEntityKind::xy_grip);
  EXPECT_EQ(dynblock_entity_kind_from_name("ALIGNMENTPARAMETERENTITY"), DynamicBlockEntityKind::alignment_parameter);
  EXPECT_EQ(dynblock_entity_kind_from_name("BLOCKANGULARCONSTRAINTPARAMETERENTITY"), std::nullopt);
  EXPECT_EQ(dynblock_entity_kind_from_name(""), std::nullopt);
}

TEST(DwgBuildReport, CatalogueMessagesAndHandleForm) {
  EXPECT_EQ(catalogue_failure_message(0, 0x1F, 0), "No source offset for handle 0x1F");
  EXPECT_EQ(catalogue_failure_message(1, 0x1F, -5), "Negative source offset -5 for handle 0x1F");
  EXPECT_EQ(catalogue_failure_message(2, 0x1F, 40), "Could not read record type at handle 0x1F");
  EXPECT_EQ(dwg_handle_text(0), "0x0");
  EXPECT_EQ(dwg_handle_text(0xABCDEF12), "0xABCDEF12");
}

TEST(DwgBuildReport, SummaryOnlyWhenSomethingWasSkipped) {
  struct Case {
    std::uint64_t total, table, catalogue, records;
    std::optional<std::string> text;
  };
  const Case cases[] = {
      {100, 0, 0, 0, std::nullopt},
      {100, 2, 0, 3, "DWG build summary: 95 of 100 handles processed, 5 records skipped (2 table, 3 entity/object)"},
      // Catalogue failures count in the total, in neither bracket.
      {100, 0, 4, 0, "DWG build summary: 96 of 100 handles processed, 4 records skipped (0 table, 0 entity/object)"},
      // More skipped than handles: processed stays at 0.
      {3, 2, 2, 2, "DWG build summary: 0 of 3 handles processed, 6 records skipped (2 table, 2 entity/object)"},
      {0, 0, 0, 1, "DWG build summary: 0 of 0 handles processed, 1 records skipped (0 table, 1 entity/object)"},
  };
  for (const Case& c : cases) EXPECT_EQ(dwg_build_summary(c.total, c.table, c.catalogue, c.records), c.text);
}

TEST(DwgBuildNames, BlockRecordNames) {
  // Duplicates: numbered from 0 per group, skipping names already taken.
  const std::vector<BlockNameInput> gates = {{0x10, "Gate"}, {0x11, "GATE"}, {0x12, "Gate0"}};
  EXPECT_EQ(number_duplicate_block_names(gates, 0, 0), (std::vector<std::string>{"Gate", "GATE1", "Gate0"}));
  const std::vector<BlockNameInput> spaces = {{0x1F, "*Model_Space"}, {0x20, "*Model_Space"}, {0x21, "*Paper_Space"},
                                              {0x22, "*PAPER_SPACE"}};
  EXPECT_EQ(number_duplicate_block_names(spaces, 0x20, 0),
            (std::vector<std::string>{"*Model_Space0", "*Model_Space", "*Paper_Space", "*PAPER_SPACE0"}));
  const std::vector<BlockNameInput> three = {{1, "A"}, {2, "a"}, {3, "A"}};
  EXPECT_EQ(number_duplicate_block_names(three, 0, 0), (std::vector<std::string>{"A", "a0", "A1"}));

  // Two-character names take their place among the named entries of the block control.
  const std::unordered_map<Handle, std::string> names = {{0x30, "*U"}, {0x31, "A"}, {0x32, "*D"}};
  const std::vector<Handle> entries = {0x30, 0x99, 0x31, 0x32};
  const auto renamed = numbered_two_character_names(entries, names);
  EXPECT_EQ(renamed, (std::unordered_map<Handle, std::string>{{0x30, "*U0"}, {0x32, "*D2"}}));
}

// One code-page string item as files before 2007 store it.
Bytes text_item(const std::string& s, std::uint8_t b2 = 0, std::uint8_t b3 = 30) {
  Bytes b = {0, static_cast<std::uint8_t>(s.size()), b2, b3};
  b.insert(b.end(), s.begin(), s.end());
  return b;
}

Bytes concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

TEST(DwgBuildNames, DynamicBlockTrueName) {
  EXPECT_EQ(dynamic_block_true_name(concat({text_item("*X"), text_item("Door")}), false), "Door");
  EXPECT_EQ(dynamic_block_true_name(concat({text_item(""), text_item("*U3")}), false), std::nullopt);
  // A good text followed by an unknown item code: the block is malformed, no name.
  EXPECT_EQ(dynamic_block_true_name(concat({text_item("Door"), Bytes{6}}), false), std::nullopt);
}

TEST(DwgXdataItems, DecodesEveryItemKind) {
  const Bytes block = concat({
      text_item("Plan"),
      Bytes{2, 0, 2, 1, 2, 7},
      Bytes{3, 0, 0, 0, 0, 0, 0, 0, 0x10},
      Bytes{4, 2, 0xAB, 0xCD},
      Bytes{5, 0, 0, 0, 0, 0, 0, 1, 0x2A},
      Bytes{10, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F, 0, 0, 0, 0, 0, 0, 0, 0x40, 0, 0, 0, 0, 0, 0, 0x08, 0x40},
      Bytes{41, 0, 0, 0, 0, 0, 0, 0xE0, 0x3F},
      Bytes{70, 0xFE, 0xFF},
      Bytes{71, 0x78, 0x56, 0x34, 0x12},
  });
  const auto items = decode_dwg_xdata_items(block, false);
  ASSERT_TRUE(items.has_value());
  const std::vector<ExtendedDataValue> want = {
      ExtendedDataValue::text("Plan"),       ExtendedDataValue::control("{"),
      ExtendedDataValue::control("}"),       ExtendedDataValue::control("{"),
      ExtendedDataValue::layer_name(""),     ExtendedDataValue::binary({0xAB, 0xCD}),
      ExtendedDataValue::handle(0x12A),      ExtendedDataValue::point({1.0, 2.0, 3.0}),
      ExtendedDataValue::distance(0.5),      ExtendedDataValue::int16(-2),
      ExtendedDataValue::int32(0x12345678),
  };
  EXPECT_EQ(*items, want);
  EXPECT_EQ(decode_dwg_xdata_items({}, false), std::vector<ExtendedDataValue>{});

  // Through the entry: the application named, layer items named, unknown or excluded
  // applications and malformed blocks give nothing.
  const std::unordered_map<Handle, std::string> apps = {{0x12, "ACAD"}, {0x13, "OTHER"}};
  const std::unordered_map<Handle, std::string> layers = {{0x10, "Walls"}};
  DwgXdataContext ctx{&apps, {"OTHER"}, false, &layers};
  const auto entry = decode_dwg_xdata_entry(RawExtendedData{0x12, Bytes{3, 0, 0, 0, 0, 0, 0, 0, 0x10}}, ctx);
  ASSERT_TRUE(entry.has_value());
  EXPECT_EQ(entry->application, "ACAD");
  EXPECT_EQ(entry->values, std::vector<ExtendedDataValue>{ExtendedDataValue::layer_name("Walls")});
  EXPECT_FALSE(decode_dwg_xdata_entry(RawExtendedData{0x14, Bytes{}}, ctx).has_value());
  EXPECT_FALSE(decode_dwg_xdata_entry(RawExtendedData{0x13, Bytes{}}, ctx).has_value());
  EXPECT_FALSE(decode_dwg_xdata_entry(RawExtendedData{0x12, Bytes{70, 1}}, ctx).has_value());
}

TEST(DwgXdataItems, MalformedBlocksAreRejected) {
  const std::vector<Bytes> bad = {
      Bytes{1},                               // unknown code
      concat({text_item("ok"), Bytes{1}}),    // unknown code after good items
      Bytes{0, 5, 0, 30, 'a', 'b'},           // string longer than the block
      Bytes{0, 1, 0},                         // code page cut short
      Bytes{4, 3, 1},                         // binary longer than the block
      Bytes{4},                               // binary without its length
      Bytes{70, 1},                           // 16-bit value cut short
      Bytes{10, 0, 0, 0},                     // point cut short
      Bytes{2},                               // control without its byte
  };
  for (const Bytes& b : bad) EXPECT_FALSE(decode_dwg_xdata_items(b, false).has_value()) << b.size();
  EXPECT_FALSE(decode_dwg_xdata_items(Bytes{0, 2, 0, 0x3D, 0xD8}, true).has_value());
}

TEST(DwgXdataItems, Strings) {
  // UTF-16: pairs joined, lone surrogates replaced.
  const auto pair = decode_dwg_xdata_items(Bytes{0, 2, 0, 0x3D, 0xD8, 0x00, 0xDE}, true);
  ASSERT_TRUE(pair.has_value());
  EXPECT_EQ((*pair)[0], ExtendedDataValue::text("\xF0\x9F\x98\x80"));
  const auto lone = decode_dwg_xdata_items(Bytes{0, 1, 0, 0x00, 0xDE}, true);
  ASSERT_TRUE(lone.has_value());
  EXPECT_EQ((*lone)[0], ExtendedDataValue::text("\xEF\xBF\xBD"));
  // Code pages: big-endian unless only the little-endian reading names one; \U+ escapes
  // expanded; 0xE9 in windows-1252 is é.
  for (const auto& [b2, b3] : {std::pair<std::uint8_t, std::uint8_t>{0x00, 0x1E}, {0x1E, 0x00}, {0x00, 0x00}}) {
    const auto items = decode_dwg_xdata_items(text_item("\xE9", b2, b3), false);
    ASSERT_TRUE(items.has_value());
    EXPECT_EQ((*items)[0], ExtendedDataValue::text("\xC3\xA9")) << int(b2) << " " << int(b3);
  }
  const auto escaped = decode_dwg_xdata_items(text_item("\\U+00E9"), false);
  ASSERT_TRUE(escaped.has_value());
  EXPECT_EQ((*escaped)[0], ExtendedDataValue::text("\xC3\xA9"));
}

TEST(DwgBuildXdata, LayerTransparency) {
  struct Case {
    Bytes bytes;
    std::optional<Transparency> want;
  };
  const Case cases[] = {
      {{71, 51, 0, 0, 2}, Transparency::level(204)},
      {{71, 51, 0, 0, 3}, Transparency::level(204)},
      {{71, 0, 0, 0, 1}, Transparency::by_block()},
      {{71, 0, 0, 0, 0}, Transparency::level(0)},
      {{71, 5, 0, 0, 0}, std::nullopt},
      {{71, 5, 0, 0, 4}, std::nullopt},
      {{70, 51, 0, 0, 2}, std::nullopt},
      {{71, 51, 0, 0}, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(layer_transparency_from_xdata(c.bytes), c.want) << c.bytes.size();
}

TEST(DwgBuildXdata, AnnotativeFlagsAndTypefaces) {
  const Bytes usual = concat({text_item("AnnotativeData"), Bytes{2, 0, 70, 1, 0, 70, 1, 0, 2, 1}});
  EXPECT_EQ(annotative_flag_from_xdata(usual, false), true);
  EXPECT_EQ(annotative_flag_from_xdata(Bytes{70, 0, 0}, false), false);
  EXPECT_EQ(annotative_flag_from_xdata(text_item("x"), false), std::nullopt);
  EXPECT_EQ(annotative_flag_from_xdata(Bytes{70, 1, 0, 9}, false), std::nullopt);

  const auto face = parse_typeface_xdata(concat({text_item("Arial"), text_item("Other"), Bytes{71, 0x22, 0, 0, 0}}), false);
  ASSERT_TRUE(face.has_value());
  EXPECT_EQ(face->first, "Arial");
  EXPECT_EQ(face->second, 34);
  const auto flags = parse_typeface_xdata(concat({text_item("Arial"), Bytes{71, 3, 0, 0, 0}}), false);
  ASSERT_TRUE(flags.has_value());
  EXPECT_EQ(flags->second, 3);
  EXPECT_EQ(parse_typeface_xdata(Bytes{71, 0x22, 0, 0, 0}, false), std::nullopt);
  EXPECT_EQ(parse_typeface_xdata(Bytes{}, false), std::nullopt);
}

TEST(DwgBuildOrder, PolylineChildren) {
  using Links = std::map<Handle, Handle>;
  struct Case {
    const char* what;
    std::vector<Handle> children;
    std::vector<Handle> listed;
    Links links;
    std::optional<std::vector<std::size_t>> order;
  };
  const std::vector<Case> cases = {
      {"listed order wins", {0x30, 0x31}, {0x31, 0x30}, {}, std::vector<std::size_t>{1, 0}},
      {"unlisted ones last", {0x30, 0x31, 0x32}, {0x32}, {}, std::vector<std::size_t>{2, 0, 1}},
      {"links", {0x30, 0x31, 0x32}, {}, {{0x30, 0x32}, {0x32, 0x31}}, std::vector<std::size_t>{0, 2, 1}},
      {"two heads", {0x30, 0x31, 0x32}, {}, {{0x30, 0x31}}, std::nullopt},
      {"ring", {0x30, 0x31}, {}, {{0x30, 0x31}, {0x31, 0x30}}, std::nullopt},
      {"shared handle", {0x30, 0x30}, {}, {{0x30, 0x31}}, std::nullopt},
      {"handle 0", {0, 0x31}, {}, {{0x31, 0x40}}, std::nullopt},
      {"no source", {0x30, 0x31}, {}, {}, std::nullopt},
      {"one child", {0x30}, {}, {{0x30, 0x99}}, std::vector<std::size_t>{0}},
  };
  for (const Case& c : cases) EXPECT_EQ(child_order(c.children, c.listed, c.links), c.order) << c.what;
}

TEST(SymbolTableAddUnique, CountedKeysStayTheSameAndStayFast) {
  auto derived = [](std::string key, std::string suffix) { return key + std::string(1, '\0') + suffix; };
  SymbolTable<LayerRecord> three;
  for (int i = 0; i < 3; ++i) {
    LayerRecord r("Walls");
    r.handle = 0x2A;
    three.add_unique(r);
  }
  EXPECT_EQ(three.entries()[0].key, "WALLS");
  EXPECT_EQ(three.entries()[1].key, derived("WALLS", "2A"));
  EXPECT_EQ(three.entries()[2].key, derived("WALLS", "42-1"));

  // Ten thousand duplicates of one name: every key distinct and in the same sequence as a
  // search from 1 would give.
  SymbolTable<LayerRecord> many;
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < 10000; ++i) {
    LayerRecord r("Walls");
    r.handle = 0x2A;
    many.add_unique(r);
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  ASSERT_EQ(many.size(), 10000u);
  EXPECT_EQ(many.entries()[9999].key, derived("WALLS", "42-9998"));
  std::set<std::string> keys;
  for (const auto& e : many.entries()) keys.insert(e.key);
  EXPECT_EQ(keys.size(), 10000u);
  EXPECT_LT(seconds, 5.0);  // the probing form takes fifty million look-ups here

  // A removed key is found again from 1.
  ASSERT_TRUE(many.remove(derived("Walls", "42-1")).has_value());
  LayerRecord again("Walls");
  again.handle = 0x2A;
  many.add_unique(again);
  EXPECT_EQ(many.entries().back().key, derived("WALLS", "42-1"));
}

TEST(DwgBuildHandles, BlockBeginAndEndHandles) {
  CadDocument doc;
  doc.block_records.clear();
  doc.layers.clear();
  doc.header.HANDSEED = 0x100;
  LayerRecord layer("L");
  layer.handle = 0x50;
  doc.layers.add(layer);
  BlockRecord a("A");
  a.handle = 0x40;
  a.block_entity_handle = 0x41;
  a.end_block_entity_handle = 0x41;  // equal: the end gets a new one
  BlockRecord b("B");
  b.handle = 0x42;
  b.block_entity_handle = 0x41;  // taken by A
  b.end_block_entity_handle = 0x50;  // a layer's handle
  BlockRecord c("C");
  c.handle = 0x43;
  c.block_entity_handle = 0x44;
  c.end_block_entity_handle = 0;
  doc.block_records.add(a);
  doc.block_records.add(b);
  doc.block_records.add(c);
  const std::vector<std::uint64_t> handles = {0x10, 0x2FF};
  assign_block_begin_end_handles(doc, handles);
  std::vector<std::pair<Handle, Handle>> got;
  for (const BlockRecord& r : doc.block_records.records()) got.emplace_back(r.block_entity_handle, r.end_block_entity_handle);
  EXPECT_EQ(got, (std::vector<std::pair<Handle, Handle>>{{0x41, 0x300}, {0x301, 0x302}, {0x44, 0x303}}));
  EXPECT_EQ(doc.header.HANDSEED, 0x304u);

  CadDocument empty;
  empty.block_records.clear();
  empty.header.HANDSEED = 0;
  assign_block_begin_end_handles(empty, {});
  EXPECT_EQ(empty.header.HANDSEED, 1u);
}

Dictionary dict(Handle h, Handle owner, std::vector<DictionaryEntry> entries = {}, std::vector<Handle> reactors = {}) {
  Dictionary d = new_dictionary(h, owner, std::move(entries));
  d.common.reactors = std::move(reactors);
  return d;
}

TEST(DwgBuildRootDictionary, KeepAdoptOrRebuild) {
  {  // A valid root stays, even beside ownerless dictionaries.
    CadDocument doc;
    doc.objects.clear();
    doc.objects.insert_or_assign(0xC, ObjectType(dict(0xC, 0)));
    doc.objects.insert_or_assign(0x20, ObjectType(dict(0x20, 0, {{"A", 1}, {"B", 2}})));
    doc.header.named_objects_dictionary_handle = 0xC;
    recover_root_dictionary(doc);
    EXPECT_EQ(doc.header.named_objects_dictionary_handle, 0xCu);
    EXPECT_EQ(doc.objects.size(), 2u);
  }
  {  // The ownerless one with the most entries; ties to the larger handle.
    CadDocument doc;
    doc.objects.clear();
    doc.objects.insert_or_assign(0x20, ObjectType(dict(0x20, 0)));
    doc.objects.insert_or_assign(0x30, ObjectType(dict(0x30, 0)));
    doc.objects.insert_or_assign(0x40, ObjectType(dict(0x40, 0x20, {{"A", 1}})));
    doc.header.named_objects_dictionary_handle = 0x99;
    recover_root_dictionary(doc);
    EXPECT_EQ(doc.header.named_objects_dictionary_handle, 0x30u);
  }
  {  // No ownerless dictionary: a new root with the header's dictionaries and the orphans.
    CadDocument doc;
    doc.objects.clear();
    doc.header.named_objects_dictionary_handle = 0xC;
    doc.header.group_dictionary_handle = 0xD;
    doc.header.multiline_style_dictionary_handle = 0xE;
    doc.objects.insert_or_assign(0xD, ObjectType(dict(0xD, 0xC, {}, {0xC})));
    doc.objects.insert_or_assign(0xE, ObjectType(dict(0xE, 0xC, {}, {0xC})));
    doc.objects.insert_or_assign(0x60, ObjectType(dict(0x60, 0xC, {{"cannoscale", 0x999}}, {0xC})));
    doc.objects.insert_or_assign(0x61, ObjectType(dict(0x61, 0x77, {}, {0xC})));
    doc.next_handle = 0x200;
    doc.header.HANDSEED = 0x200;
    recover_root_dictionary(doc);
    const Handle root = doc.header.named_objects_dictionary_handle;
    EXPECT_EQ(root, 0x200u);
    const Dictionary* r = doc.objects.at(root).get_if<Dictionary>();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->entries, (std::vector<DictionaryEntry>{{"ACAD_GROUP", 0xD},
                                                        {"ACAD_MLINESTYLE", 0xE},
                                                        {"AcDbVariableDictionary", 0x60},
                                                        {"RECOVERED_61", 0x61}}));
    EXPECT_EQ(doc.objects.at(0xD).common()->owner, root);
    EXPECT_EQ(doc.objects.at(0xD).common()->reactors, std::vector<Handle>{root});
    EXPECT_EQ(doc.objects.at(0x61).common()->owner, 0x77u);  // another owner stays
    EXPECT_EQ(doc.header.HANDSEED, 0x201u);
  }
  {  // Nothing at all: an empty root under a new handle.
    CadDocument doc;
    doc.objects.clear();
    doc.header.named_objects_dictionary_handle = 0;
    recover_root_dictionary(doc);
    const auto it = doc.objects.find(doc.header.named_objects_dictionary_handle);
    ASSERT_NE(it, doc.objects.end());
    EXPECT_TRUE(it->second.get_if<Dictionary>()->entries.empty());
  }
}

}  // namespace

namespace {

EntityType unknown_entity(Handle h, Handle owner, std::uint16_t dwg_type = 19, bool paper = false) {
  UnknownEntity u = new_unknown_entity("LINE");
  u.common.handle = h;
  u.common.owner = owner;
  if (paper) u.common.entity_mode = 1;
  u.dwg_object_type = dwg_type;
  return EntityType(std::move(u));
}

CadDocument document_with_blocks() {
  CadDocument doc;
  doc.block_records.clear();
  for (const auto& [name, h] : {std::pair<const char*, Handle>{"*Model_Space", 0x1F}, {"*Paper_Space", 0x20}, {"B", 0x21}}) {
    BlockRecord b(name);
    b.handle = h;
    doc.block_records.add(b);
  }
  doc.header.model_space_block_record_handle = 0x1F;
  doc.header.paper_space_block_record_handle = 0x20;
  return doc;
}

std::vector<Handle> entities_of(const CadDocument& doc, const char* block) { return doc.block_records.get(block)->entities; }

TEST(DwgBuildOwnership, OwnersOverridesAndOrder) {
  CadDocument doc = document_with_blocks();
  doc.add_entity(unknown_entity(0x2E, 0x21)).value();
  doc.add_entity(unknown_entity(0x2F, 0x21)).value();
  doc.add_entity(unknown_entity(0x30, 0x21)).value();
  doc.add_entity(unknown_entity(0x31, 0x21)).value();
  doc.add_entity(unknown_entity(0x40, 0)).value();               // no owner: model space
  doc.add_entity(unknown_entity(0x41, 0, 19, true)).value();     // paper-space flag
  doc.add_entity(unknown_entity(0x42, 0x99)).value();            // owner is no block record
  doc.add_entity(unknown_entity(0x43, 0x21, 2)).value();         // an attribute: never listed
  doc.add_entity(unknown_entity(0x44, 0x1F)).value();            // moved by an override
  const std::unordered_map<Handle, std::vector<Handle>> listed = {{0x21, {0x30, 0x2E, 0x2F}}};
  const std::unordered_map<Handle, Handle> overrides = {{0x44, 0x21}};
  rebuild_block_entity_lists(doc, listed, &overrides, nullptr);
  EXPECT_EQ(entities_of(doc, "B"), (std::vector<Handle>{0x30, 0x2E, 0x2F, 0x31, 0x44}));
  EXPECT_EQ(entities_of(doc, "*Model_Space"), (std::vector<Handle>{0x40}));
  EXPECT_EQ(entities_of(doc, "*Paper_Space"), (std::vector<Handle>{0x41}));
  EXPECT_EQ(doc.entity(0x40)->common().owner, 0x1Fu);
  EXPECT_EQ(doc.entity(0x44)->common().owner, 0x21u);
  EXPECT_EQ(doc.entity(0x42)->common().owner, 0x99u);
  EXPECT_EQ(doc.entity(0x43)->common().owner, 0x21u);

  // Without a listed order, the fallback keys; handles without a key last.
  const std::unordered_map<Handle, std::uint64_t> keys = {{0x31, 1}, {0x2F, 2}, {0x44, 3}};
  rebuild_block_entity_lists(doc, {}, nullptr, &keys);
  EXPECT_EQ(entities_of(doc, "B"), (std::vector<Handle>{0x31, 0x2F, 0x44, 0x2E, 0x30}));
  // Neither: entity-list order.
  rebuild_block_entity_lists(doc, {}, nullptr, nullptr);
  EXPECT_EQ(entities_of(doc, "B"), (std::vector<Handle>{0x2E, 0x2F, 0x30, 0x31, 0x44}));

  // A paper-space handle that is no block record: paper-space entities go to model space.
  CadDocument lone = document_with_blocks();
  lone.header.paper_space_block_record_handle = 0x77;
  lone.add_entity(unknown_entity(0x41, 0, 19, true)).value();
  rebuild_block_entity_lists(lone, {}, nullptr, nullptr);
  EXPECT_EQ(entities_of(lone, "*Model_Space"), (std::vector<Handle>{0x41}));
}

EntityType viewport(Handle h, std::int16_t id) {
  Viewport v;
  v.common = default_codec_entity_common();
  v.common.handle = h;
  v.common.owner = 0x20;
  v.viewport_id = id;
  return EntityType(std::move(v));
}

std::vector<std::int16_t> ids_of(const CadDocument& doc, std::initializer_list<Handle> handles) {
  std::vector<std::int16_t> out;
  for (const Handle h : handles) out.push_back(std::get<Boxed<Viewport>>(doc.entity(h)->record())->viewport_id);
  return out;
}

TEST(DwgBuildViewports, PaperSpaceIdentifiers) {
  struct Case {
    const char* what;
    std::vector<std::int16_t> ids;
    std::vector<Handle> layout_viewports;
    Handle last_active;
    std::vector<std::int16_t> want;
  };
  const std::vector<Case> cases = {
      {"layout names the second first", {0, 0, 0}, {0x51, 0x50}, 0, {2, 1, 3}},
      {"used identifiers are skipped", {1, 2, 0}, {}, 0, {1, 2, 3}},
      {"last active when the list names none of them", {0, 0, 0}, {0x99}, 0x52, {2, 3, 1}},
      {"negative stays", {-4, 0, 0}, {}, 0, {-4, 1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CadDocument doc = document_with_blocks();
    for (std::size_t i = 0; i < 3; ++i) doc.add_entity(viewport(0x50 + i, c.ids[i])).value();
    doc.block_records.get_mut("*Paper_Space")->entities = {0x50, 0x51, 0x52};
    Layout layout;
    layout.common.handle = 0x60;
    layout.block_record = 0x20;
    layout.viewports = c.layout_viewports;
    layout.last_active_viewport = c.last_active;
    doc.objects.insert_or_assign(0x60, ObjectType(std::move(layout)));
    assign_paper_space_viewport_ids(doc);
    EXPECT_EQ(ids_of(doc, {0x50, 0x51, 0x52}), c.want);
  }
}

}  // namespace
