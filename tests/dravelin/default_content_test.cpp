#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "dravelin/src/document/cad_document.hpp"
#include "dravelin/src/document/read_summary.hpp"
#include "dravelin/src/io/dwg/class_catalogue.hpp"
#include "dravelin_test_util.hpp"

namespace {

using namespace dravelin;
using namespace dravelin_test;

template <class Table>
std::vector<std::pair<std::string, Handle>> listing(const Table& table) {
  std::vector<std::pair<std::string, Handle>> out;
  for (const auto& r : table.records()) out.emplace_back(r.name, r.handle);
  return out;
}

using Listing = std::vector<std::pair<std::string, Handle>>;

TEST(DefaultContent, RecordsHaveTheirFixedHandles) {
  const CadDocument doc;
  struct Case {
    const char* what;
    Listing got;
    Listing want;
  };
  const Case cases[] = {
      {"layers", listing(doc.layers), {{"0", 16}}},
      {"line types", listing(doc.line_types), {{"Continuous", 17}, {"ByLayer", 18}, {"ByBlock", 19}}},
      {"text styles", listing(doc.text_styles), {{"Standard", 20}}},
      {"blocks", listing(doc.block_records), {{"*Model_Space", 21}, {"*Paper_Space", 24}}},
      {"dimension styles", listing(doc.dim_styles), {{"Standard", 27}}},
      {"applications",
       listing(doc.app_ids),
       {{"ACAD", 28}, {"AcadAnnotative", 29}, {"AcCmTransparency", 30}, {"AcAecLayerStandard", 31}}},
      {"viewports", listing(doc.vports), {{"*Active", 32}}},
      {"views", listing(doc.views), {}},
      {"ucs", listing(doc.ucss), {}},
      {"vx", listing(doc.vx_table), {}},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;

  for (const auto* name : {"*Model_Space", "*Paper_Space"}) {
    const BlockRecord* b = doc.block_records.get(name);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->block_entity_handle, b->handle + 1) << name;
    EXPECT_EQ(b->end_block_entity_handle, b->handle + 2) << name;
  }
  EXPECT_EQ(doc.layers.get("0")->line_type, "Continuous");
  EXPECT_EQ(doc.line_types.get("Continuous")->description, "Solid line");

  const HeaderVariables& h = doc.header;
  const std::vector<std::pair<Handle, Handle>> header_handles = {
      {h.block_records_table_handle, 1}, {h.layers_table_handle, 2},   {h.text_styles_table_handle, 3},
      {h.line_types_table_handle, 5},    {h.views_table_handle, 6},    {h.ucss_table_handle, 7},
      {h.vports_table_handle, 8},        {h.app_ids_table_handle, 9},  {h.dim_styles_table_handle, 10},
      {h.vx_table_handle, 11},           {h.current_layer_handle, 16}, {h.current_line_type_handle, 18},
      {h.current_text_style_handle, 20}, {h.current_dim_style_handle, 27}, {h.dim_text_style_handle, 20},
      {h.dim_line_type_handle, 19},      {h.model_space_block_record_handle, 21},
      {h.paper_space_block_record_handle, 24}, {h.named_objects_dictionary_handle, 12},
      {h.layout_dictionary_handle, 35},  {h.current_multiline_style_handle, 43},
  };
  for (std::size_t i = 0; i < header_handles.size(); ++i) {
    EXPECT_EQ(header_handles[i].first, header_handles[i].second) << "header handle " << i;
  }
  EXPECT_EQ(doc.layers.handle, 2u);
  EXPECT_EQ(doc.dim_styles.handle, 10u);
}

TEST(DefaultContent, ObjectsAndCounters) {
  CadDocument doc;
  const auto* root = doc.objects.at(12).get_if<Dictionary>();
  ASSERT_NE(root, nullptr);
  const std::vector<DictionaryEntry> want = {
      {"ACAD_GROUP", 33},        {"ACAD_MLINESTYLE", 34}, {"ACAD_LAYOUT", 35},       {"ACAD_PLOTSETTINGS", 36},
      {"ACAD_PLOTSTYLENAME", 37}, {"ACAD_MATERIAL", 38},   {"ACAD_COLOR", 39},        {"ACAD_VISUALSTYLE", 40},
      {"ACAD_MLEADERSTYLE", 41}, {"ACAD_TABLESTYLE", 42}};
  EXPECT_EQ(root->entries, want);
  for (const DictionaryEntry& e : root->entries) EXPECT_TRUE(doc.objects.contains(e.handle)) << e.name;

  std::set<Handle> keys;
  for (const auto& [key, object] : doc.objects) {
    keys.insert(key);
    EXPECT_EQ(object.handle(), key);
  }
  std::set<Handle> expected{12};
  for (Handle x = 33; x <= 48; ++x) expected.insert(x);
  EXPECT_EQ(keys, expected);

  // Model space and its layout name each other.
  EXPECT_EQ(doc.block_records.get("*Model_Space")->layout_handle, 46u);
  const auto* model = doc.objects.at(46).get_if<Layout>();
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(model->block_record, 21u);
  EXPECT_EQ(model->name, "Model");
  EXPECT_EQ(model->layout_flags, 1);
  EXPECT_EQ(doc.objects.at(47).get_if<Layout>()->block_record, 24u);
  EXPECT_EQ(doc.objects.at(44).get_if<MultiLeaderStyle>()->text_style_handle, 20u);
  EXPECT_EQ(doc.objects.at(45).get_if<TableStyle>()->title.text_style_handle, 20u);
  EXPECT_EQ(doc.objects.at(37).get_if<DictionaryWithDefault>()->default_entry, 48u);
  EXPECT_EQ(doc.objects.at(43).get_if<MLineStyle>()->elements.size(), 2u);

  EXPECT_EQ(doc.next_handle, 49u);
  EXPECT_EQ(doc.header.HANDSEED, 49u);
  EXPECT_EQ(add(doc, line_with(0)), 49u);
}

TEST(DefaultContent, ClassesBeginWithTheSixThenTheCatalogue) {
  const CadDocument doc;
  const std::vector<std::string> first = {"ACDBDICTIONARYWDFLT", "DICTIONARYVAR", "LAYOUT",
                                          "ACDBPLACEHOLDER",     "PLOTSETTINGS",  "SCALE"};
  ASSERT_GE(doc.classes.size(), first.size());
  std::set<std::string> seen;
  for (std::size_t i = 0; i < doc.classes.size(); ++i) {
    const DxfClass& c = doc.classes.entries()[i];
    if (i < first.size()) {
      EXPECT_EQ(c.dxf_name, first[i]);
      EXPECT_EQ(c.item_class_id, 499);
    }
    EXPECT_TRUE(seen.insert(unicode_upper(c.dxf_name)).second) << c.dxf_name << " twice";
    EXPECT_EQ(c.class_number, static_cast<std::int16_t>(500 + i));
  }
  // The catalogue's rows are all there, those of the six not twice.
  EXPECT_EQ(doc.classes.size(), 260u);
  for (const ClassCatalogueRow& row : class_catalogue_rows()) EXPECT_TRUE(doc.classes.contains(row.dxf_name));
}

TEST(DefaultContent, SummaryAndEquality) {
  const CadDocument a;
  const ReadSummary summary = format_document_summary(a, {}, {});
  EXPECT_EQ(summary.entity_count, 0u);
  EXPECT_EQ(summary.object_count, 17u);
  EXPECT_EQ(summary.table_record_count, 13u);
  EXPECT_EQ(summary.version, "AC1032");

  const CadDocument b;
  EXPECT_EQ(a.classes.entries(), b.classes.entries());
  EXPECT_EQ(listing(a.line_types), listing(b.line_types));
  EXPECT_EQ(listing(a.app_ids), listing(b.app_ids));
  EXPECT_EQ(a.next_handle, b.next_handle);
  for (const auto& [key, object] : a.objects) {
    ASSERT_TRUE(b.objects.contains(key));
    EXPECT_EQ(b.objects.at(key).kind(), object.kind());
    EXPECT_EQ(b.objects.at(key).owner(), object.owner());
  }
}

TEST(ClassCatalogue, RowsAndLookups) {
  const auto rows = class_catalogue_rows();
  ASSERT_EQ(rows.size(), 260u);
  std::size_t entities = 0;
  std::size_t dbx = 0;
  for (const auto& row : rows) {
    entities += row.is_an_entity ? 1 : 0;
    dbx += row.application_name == "Drawing object classes" ? 1 : 0;
  }
  EXPECT_EQ(entities, 51u);
  EXPECT_EQ(dbx, 199u);

  const std::string_view network[] = {"acdbassocnetwork"};
  const auto found = find_catalogue_class(network);
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->dxf_name, "ACDBASSOCNETWORK");
  EXPECT_EQ(found->dwg_version, 27);
  EXPECT_EQ(found->maintenance_version, 45);
  EXPECT_EQ(found->proxy_flags, 1025);
  const std::string_view action[] = {"ACDBASSOCACTION"};
  EXPECT_EQ(find_catalogue_class(action)->dwg_version, 0);
  EXPECT_FALSE(find_catalogue_class({}).has_value());

  DxfClassCollection empty;
  add_standard_classes(empty);
  ASSERT_EQ(empty.size(), 260u);
  EXPECT_EQ(empty.entries().front().class_number, 500);
  EXPECT_EQ(empty.entries().back().class_number, 759);
  EXPECT_EQ(empty.entries().front().item_class_id, kEntityClassId);
  add_standard_classes(empty);
  EXPECT_EQ(empty.size(), 260u);

  DxfClassCollection with_layout;
  DxfClass own = new_object_class("layout", "Mine");
  with_layout.add(own);
  add_standard_classes(with_layout);
  EXPECT_EQ(with_layout.size(), 260u);
  EXPECT_EQ(with_layout.get("LAYOUT")->class_name, "Mine");
}

}  // namespace
