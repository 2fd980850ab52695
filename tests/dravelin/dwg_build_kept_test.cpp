// What the DWG document builder keeps beside the decoded drawing: records kept byte for byte
// with copies of their objects, the order of the solids whose modeler data lies in the
// data-storage section, and the VX records' numbering of the viewports.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <ranges>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "dravelin/src/classes/dynblock_names.hpp"
#include "dravelin/src/io/code_page.hpp"
#include "dravelin/src/io/dwg/builder/dwg_build.hpp"
#include "dravelin/src/io/dwg/dwg_read.hpp"
#include "dravelin/src/io/dwg/handle_map.hpp"
#include "dravelin/src/io/dwg/section_extract.hpp"
#include "dwg_r2000_objects.hpp"
#include "test_files.hpp"

using namespace dravelin;
using Bytes = std::vector<std::uint8_t>;

namespace {

namespace fs = std::filesystem;

fs::path kept_corpus_dwg(const std::string& release) {
  return ovik_test::corpus_dxf_dir().parent_path() / "dwg" / ("ldwg_example_" + release + ".dwg");
}

std::pair<CadDocument, ReadSummary> kept_read_corpus(const std::string& release) {
  const std::string s = ovik_test::read_file_bytes(kept_corpus_dwg(release));
  DwgReader r;
  r.input = std::make_shared<const std::vector<std::uint8_t>>(s.begin(), s.end());
  auto got = read_dwg_document(r);
  EXPECT_TRUE(got.has_value()) << got.error().text();
  return std::move(*got);
}

// DRAVELIN_RAW_ALL set for one scope.
class RawAllSetting {
 public:
  RawAllSetting() { ::setenv("DRAVELIN_RAW_ALL", "1", 1); }
  ~RawAllSetting() { ::unsetenv("DRAVELIN_RAW_ALL"); }
  RawAllSetting(const RawAllSetting&) = delete;
  RawAllSetting& operator=(const RawAllSetting&) = delete;
};

TEST(DwgBuildKept, ClassesKeptByteForByte) {
  const std::pair<const char*, bool> names[] = {
      {"BlockXYGrip", true},
      {"BLOCKXYGRIP ", false},
      {"", false},
      {"acad_evaluation_graph", true},
      {"ACDB_DYNAMICBLOCKPURGEPREVENTER_VERSION", true},
      {"XYGRIPENTITY", false},
      {"BLOCKVISIBILITYPARAMETER", false},  // a decoded kind of its own
  };
  for (const auto& [name, want] : names) EXPECT_EQ(is_dynblock_class_name(name), want) << name;

  DwgClassMaps classes;
  // DIMASSOC and ACSH_EXTRUSION_CLASS as stored; the associative classes under any of their
  // names (so DIMASSOC in any letter case too) and the dynamic-block classes.
  classes.dxf_names = {{500, "DIMASSOC"},         {501, "DimAssoc"},        {502, "ACSH_EXTRUSION_CLASS"},
                       {503, "ACDBASSOCNETWORK"}, {504, "AcDbAssocAction"}, {505, "ACAD_EVALUATION_GRAPH"},
                       {506, "LAYOUT"},           {507, "ACSH_BOX_CLASS"},  {509, "acsh_extrusion_class"}};
  const std::pair<std::uint16_t, bool> numbers[] = {{500, true},  {501, true},  {502, true},  {503, true},
                                                    {504, true},  {505, true},  {506, false}, {507, false},
                                                    {508, false}, {509, false}};
  for (const auto& [number, want] : numbers) EXPECT_EQ(is_raw_copy_class(classes, number), want) << number;
}

TEST(DwgBuildKept, ViewportNumbersFollowTheVxControlList) {
  SymbolTable<VxTableRecord> vx;
  auto add = [&](Handle h, Handle viewport, bool on) {
    VxTableRecord r;
    r.name = "VX";
    r.handle = h;
    r.viewport_entity_handle = viewport;
    r.on = on;
    vx.add_unique(std::move(r));
  };
  add(0x80, 0x50, true);
  add(0x81, 0x51, false);
  add(0x82, 0x52, true);
  add(0x81, 0x53, true);  // a second record of one handle: the first counts
  // The control list, not the table, numbers the viewports; a handle it does not know is passed
  // over but still takes its place.
  const std::vector<Handle> control = {0x81, 0x99, 0x80};
  const auto map = vx_viewport_map(control, vx);
  EXPECT_EQ(map.size(), 2u);
  EXPECT_EQ(map.at(0x51), (std::pair<std::int16_t, bool>{0, false}));
  EXPECT_EQ(map.at(0x50), (std::pair<std::int16_t, bool>{2, true}));
  EXPECT_FALSE(map.contains(0x52));
  EXPECT_TRUE(vx_viewport_map({}, vx).empty());
  // Listed twice: the later place wins.
  const std::vector<Handle> twice = {0x80, 0x82, 0x80};
  EXPECT_EQ(vx_viewport_map(twice, vx).at(0x50).first, 2);
}

EntityType kept_entity_of_kind(EntityKind kind, Handle h, bool ds) {
  CadEntityCommon c = default_codec_entity_common();
  c.handle = h;
  c.has_ds_data = ds;
  switch (kind) {
    case EntityKind::SOLID_3D: return EntityType(std::in_place_index<30>, ModelerGeometry{c});
    case EntityKind::REGION: return EntityType(std::in_place_index<31>, ModelerGeometry{c});
    case EntityKind::BODY: return EntityType(std::in_place_index<32>, ModelerGeometry{c});
    case EntityKind::SURFACE: return EntityType(Surface{c, 3});
    default: {
      LineEntity l;
      l.common = c;
      return EntityType(std::move(l));
    }
  }
}

TEST(DwgBuildKept, SolidsWithDataStoreDataInEntityListOrder) {
  CadDocument doc;
  doc.add_entity(kept_entity_of_kind(EntityKind::SOLID_3D, 0x2C, true)).value();
  doc.add_entity(kept_entity_of_kind(EntityKind::LINE, 0x2D, true)).value();  // not a solid
  doc.add_entity(kept_entity_of_kind(EntityKind::REGION, 0x1F, true)).value();
  doc.add_entity(kept_entity_of_kind(EntityKind::SOLID_3D, 0x20, false)).value();  // no flag
  doc.add_entity(kept_entity_of_kind(EntityKind::SURFACE, 0x40, true)).value();
  doc.add_entity(kept_entity_of_kind(EntityKind::BODY, 0x41, true)).value();
  EXPECT_EQ(collect_acis_order_handles(doc.iter_entities()), (std::vector<Handle>{0x2C, 0x1F, 0x40, 0x41}));
  EXPECT_TRUE(collect_acis_order_handles(CadDocument().iter_entities()).empty());
}

// Through whole builds: the files' solids carry the flag only from release 2013 on, and the
// list is sorted by handle.
TEST(DwgBuildKept, SolidOrderOfTheCorpus) {
  if (!fs::exists(kept_corpus_dwg("2018"))) GTEST_SKIP() << "no corpus";
  for (const char* rel : {"2000", "2013", "2018"}) {
    SCOPED_TRACE(rel);
    const auto [doc, summary] = kept_read_corpus(rel);
    std::vector<Handle> flagged = collect_acis_order_handles(doc.iter_entities());
    std::ranges::sort(flagged);
    EXPECT_EQ(doc.acis_handle_order, flagged);
    EXPECT_TRUE(std::ranges::is_sorted(doc.acis_handle_order));
    if (std::string(rel) == "2000") EXPECT_TRUE(doc.acis_handle_order.empty());
  }
}

// DIMASSOC and the associative classes are kept byte for byte, with copies of their objects;
// with DRAVELIN_RAW_ALL every record is, and children name their owners.
TEST(DwgBuildKept, RecordsKeptByteForByteInWholeBuilds) {
  if (!fs::exists(kept_corpus_dwg("2018"))) GTEST_SKIP() << "no corpus";
  for (const char* rel : {"2000", "2018"}) {
    SCOPED_TRACE(rel);
    const auto [doc, summary] = kept_read_corpus(rel);
    std::set<std::uint16_t> kept_classes;
    for (const DxfClass& c : doc.classes)
      if (c.dxf_name == "DIMASSOC" || c.dxf_name == "ACSH_EXTRUSION_CLASS" || c.dxf_name.starts_with("ACDBASSOC") ||
          c.dxf_name == "ACDBPERSSUBENTMANAGER" || c.dxf_name == "ACAD_EVALUATION_GRAPH")
        kept_classes.insert(static_cast<std::uint16_t>(c.class_number));
    ASSERT_FALSE(kept_classes.empty());
    // The drawing's associative dimensions are among them.
    const auto dimassoc = std::ranges::find(doc.classes, std::string("DIMASSOC"), &DxfClass::dxf_name);
    ASSERT_NE(dimassoc, doc.classes.end());
    EXPECT_GE(std::ranges::count(doc.preserved_records | std::views::values, static_cast<std::uint16_t>(dimassoc->class_number),
                                 &PreservedRecord::object_type),
              1);
    for (const auto& [h, record] : doc.preserved_records) {
      EXPECT_TRUE(kept_classes.contains(record.object_type)) << dwg_handle_text(h) << " " << record.object_type;
      ASSERT_NE(record.raw, nullptr);
      EXPECT_FALSE(record.raw->data.empty());
      EXPECT_EQ(record.raw->bit_count, record.raw->data.size() * 8);
      EXPECT_EQ(record.raw->version, version_byte(doc.version));
      // A copy of the decoded object beside it, as the build left it.
      if (doc.objects.contains(h)) {
        ASSERT_TRUE(doc.preserved_objects.contains(h));
        EXPECT_EQ(doc.preserved_objects.at(h).kind(), doc.objects.at(h).kind());
      }
    }
    EXPECT_EQ(doc.preserved_objects.size(),
              static_cast<std::size_t>(std::ranges::count_if(doc.preserved_records, [&](const auto& kv) {
                return doc.objects.contains(kv.first);
              })));
    EXPECT_TRUE(doc.raw_record_owners.empty());

    RawAllSetting raw_all;
    const auto [all, all_summary] = kept_read_corpus(rel);
    // Every record the catalogue found, tables and control objects included.
    EXPECT_GE(all.preserved_records.size(), all.entity_count() + all.objects.size());
    for (const EntityEntry& e : all.iter_entities())
      if (e->kind() != EntityKind::BLOCK && e->kind() != EntityKind::ENDBLK)
        EXPECT_TRUE(all.preserved_records.contains(e->handle())) << dwg_handle_text(e->handle());
    EXPECT_TRUE(all.preserved_records.contains(all.header.layers_table_handle));
    // Attributes and vertices name their owners.
    std::size_t children = 0;
    for (const EntityEntry& e : all.iter_entities()) {
      if (const auto* insert = std::get_if<Insert>(&e->record()))
        for (const Attribute& a : insert->attributes) {
          EXPECT_EQ(all.raw_record_owners.at(a.common.handle), e->handle());
          ++children;
        }
    }
    EXPECT_GT(children, 0u);
  }
}

// The decode job's copies follow its records: a record that fails takes its copy with it.
TEST(DwgBuildKept, FailedRecordLosesItsCopy) {
  if (!fs::exists(kept_corpus_dwg("2000"))) GTEST_SKIP() << "no corpus";
  const std::string s = ovik_test::read_file_bytes(kept_corpus_dwg("2000"));
  auto objects = dravelin_test::open_r2000_objects(Bytes(s.begin(), s.end()));
  ASSERT_TRUE(objects.has_value());
  DwgReadContext* context = &objects->context;
  const std::vector<CatalogueEntry> entries = dravelin_test::r2000_line_entries(*objects, 3);
  ASSERT_EQ(entries.size(), 3u);
  DwgHandleNames names;
  DwgDecodeContext ctx;
  ctx.read = &*context;
  ctx.names = &names;
  ctx.decoder = [&](const DwgReadContext& rc, std::uint64_t h, std::uint16_t t, std::uint16_t code,
                    DwgMergedReader& reader, DwgRecordBatch& batch, const DwgHandleNames& n, const DwgClassMaps& k) {
    read_dwg_object(rc, h, t, code, reader, batch, n, k);
    if (h == entries[1].handle) throw std::runtime_error("bad record");
  };
  struct Case {
    const char* what;
    std::optional<std::string> class_name;  // the class the records' type number names
    bool raw_all;
    std::vector<Handle> want;
  };
  const std::vector<Case> cases = {
      {"a kept class", "DIMASSOC", false, {entries[0].handle, entries[2].handle}},
      {"every record", std::nullopt, true, {entries[0].handle, entries[2].handle}},
      {"neither", "LINE", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DwgClassMaps classes;
    if (c.class_name) classes.dxf_names[19] = *c.class_name;
    ctx.classes = &classes;
    ctx.raw_all = c.raw_all;
    const DecodedChunk chunk = read_dwg_record(ctx, entries);
    std::vector<Handle> kept;
    for (const KeptRawRecord& k : chunk.raw_records) {
      kept.push_back(k.handle);
      EXPECT_EQ(k.object_type, 19);
      ASSERT_NE(k.raw, nullptr);
      EXPECT_EQ(k.raw->version, version_byte(CadVersion::AC1015));
    }
    EXPECT_EQ(kept, c.want);
    EXPECT_EQ(chunk.batch.entities.size(), 2u);
    ASSERT_EQ(chunk.failures.size(), 1u);
  }
}

}  // namespace
