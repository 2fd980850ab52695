// Proxy entities and registered-class entities before the DXF write: renumbered to their
// classes' places, turned into proxy entities, kept, or left out with notes.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app_record_bits.hpp"
#include "dravelin/src/entities/helpers.hpp"
#include "dravelin/src/conversion/application_proxies.hpp"

namespace dravelin {
namespace proxy_entity_test {
namespace {

DxfClass app_class(std::string dxf_name, std::string class_name, std::int16_t number, bool entity) {
  DxfClass c = entity ? new_entity_class(std::move(dxf_name), std::move(class_name))
                      : new_object_class(std::move(dxf_name), std::move(class_name));
  c.class_number = number;
  return c;
}

CadDocument document(CadVersion version, std::vector<DxfClass> classes) {
  CadDocument doc;
  doc.version = version;
  doc.maintenance_version = 2;
  doc.classes = DxfClassCollection{};
  for (DxfClass& c : classes) doc.classes.push(std::move(c));
  return doc;
}

void add_extended(CadDocument& doc, Handle handle, ExtendedEntityPart part, std::string dxf_name = "THING",
                  std::shared_ptr<const RawRecordCache> raw = nullptr) {
  ExtendedEntity e;
  e.common.handle = handle;
  e.common.layer = "WALLS";
  e.common.proxy_graphics = Bytes{1, 2, 3};
  e.common.raw_record = std::move(raw);
  e.dxf_name = std::move(dxf_name);
  *e.part = std::move(part);
  std::vector<EntityEntry> batch{EntityEntry(EntityType(std::move(e)))};
  ASSERT_TRUE(doc.insert_entities(batch));
}

CadProxyEntity proxy_naming(std::int32_t class_number) {
  CadProxyEntity p;
  p.application_class_id = class_number;
  p.text_field = "kept";
  p.entity_data = split_binary_chunks(Bytes{0xF0}, 4, 1);
  p.drawing_format = 25;
  p.version_code = 25;
  p.references = {{0x77, 2}};
  return p;
}

CadRegisteredEntity registered(std::string dxf_name, std::string class_name) {
  CadRegisteredEntity r;
  r.dxf_name = std::move(dxf_name);
  r.class_name = std::move(class_name);
  r.data = split_binary_chunks(Bytes{0xAA, 0xBB}, 16, 1);
  r.references = {{0x90, 3}};
  return r;
}

template <class Part>
const Part* part_at(const CadDocument& doc, Handle handle) {
  const EntityType* e = doc.entity(handle);
  if (e == nullptr) return nullptr;
  const auto* x = std::get_if<ExtendedEntity>(&e->record());
  return x ? std::get_if<Part>(&*x->part) : nullptr;
}

TEST(ProxyEntities, ProxyTakesItsClassPlaceAndNothingElseChanges) {
  CadDocument doc = document(CadVersion::AC1018, {app_class("A", "A", 510, false), app_class("B", "B", 520, true),
                                                  app_class("C", "C", 600, true)});
  add_extended(doc, 0x30, proxy_naming(600), "ACAD_PROXY_ENTITY");
  EXPECT_TRUE(prepare_application_proxies(doc).empty());
  const auto* p = part_at<CadProxyEntity>(doc, 0x30);
  ASSERT_NE(p, nullptr);
  CadProxyEntity expected = proxy_naming(600);
  expected.application_class_id = 502;
  EXPECT_EQ(*p, expected);
  EXPECT_EQ(doc.entity(0x30)->layer(), "WALLS");
}

TEST(ProxyEntities, RegisteredEntityBecomesProxy) {
  // The raw record came from a 2004 file; the document is written as 2010.
  auto raw = std::make_shared<RawRecordCache>();
  raw->data = Bytes{9, 9, 9};
  raw->version = version_byte(CadVersion::AC1018);
  CadDocument doc = document(CadVersion::AC1024, {app_class("X", "X", 501, false), app_class("THING", "VendorThing", 777, true)});
  add_extended(doc, 0x31, registered("THING", "VendorThing"), "THING", raw);
  EXPECT_TRUE(prepare_application_proxies(doc).empty());
  const auto* p = part_at<CadProxyEntity>(doc, 0x31);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->class_id, 498);
  EXPECT_EQ(p->application_class_id, 501);
  EXPECT_EQ(p->version_code, 29);
  EXPECT_EQ(p->maintenance_version, 2);
  EXPECT_EQ(p->drawing_format, 29 + 2 * 65536);
  EXPECT_EQ(p->original_data_format, 0);
  EXPECT_EQ(p->text_field, "");
  EXPECT_EQ(p->graphics, split_binary_chunks(Bytes{1, 2, 3}, 24, 0));
  EXPECT_EQ(p->entity_data, split_binary_chunks(Bytes{0xAA, 0xBB}, 16, 1));
  BinaryChunkList empty_strings;
  empty_strings.flag = 1;
  EXPECT_EQ(p->string_data, empty_strings);
  EXPECT_EQ(p->references, (std::vector<ProxyReference>{{0x90, 3}}));
  const EntityType* e = doc.entity(0x31);
  EXPECT_EQ(entity_class_name(*e), "ACAD_PROXY_ENTITY");
  EXPECT_EQ(e->layer(), "WALLS");
}

TEST(ProxyEntities, RecordsLeftOut) {
  struct Case {
    const char* what;
    ExtendedEntityPart part;
    std::string note;
  };
  const std::string long_name(200, 'N');
  const Case cases[] = {
      {"proxy of a shared class number", proxy_naming(700),
       "DWG: proxy entity 0x30 left out: proxy names missing or ambiguous application class 700"},
      {"proxy of no class", proxy_naming(-5),
       "DWG: proxy entity 0x30 left out: proxy names missing or ambiguous application class -5"},
      {"registered entity listed as an object class", registered("OBJ", "Obj"),
       "DWG: proxy entity 0x30 left out: missing or ambiguous application CLASS for OBJ (Obj)"},
      {"registered entity of a long name", registered(long_name, "L"),
       "DWG: proxy entity 0x30 left out: missing or ambiguous application CLASS for " + long_name.substr(0, 80) +
           " (L)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CadDocument doc = document(CadVersion::AC1018, {app_class("T1", "T1", 700, true), app_class("T2", "T2", 700, true),
                                                    app_class("OBJ", "Obj", 800, false)});
    add_extended(doc, 0x30, c.part);
    EXPECT_EQ(prepare_application_proxies(doc),
              (std::vector<std::string>{"DWG: partial read; application proxy records left out (entities: 1, objects: 0)",
                                        c.note}));
    EXPECT_EQ(doc.entity(0x30), nullptr);
  }
}

TEST(ProxyEntities, SharedClassNumberLeavesOutEntitiesAndObjects) {
  CadDocument doc = document(CadVersion::AC1027, {app_class("T1", "T1", 700, true), app_class("T2", "T2", 700, false)});
  for (Handle h = 0x40; h < 0x47; ++h) add_extended(doc, h, proxy_naming(700));
  for (Handle h = 0x60; h < 0x63; ++h) {
    ProxyObject o;
    o.common.handle = h;
    o.application_class_id = 700;
    doc.objects.insert_or_assign(h, ObjectType(std::move(o)));
  }
  const auto notes = prepare_application_proxies(doc);
  ASSERT_EQ(notes.size(), 7u);
  EXPECT_EQ(notes[0], "DWG: partial read; application proxy records left out (entities: 7, objects: 3)");
  for (std::size_t i = 1; i < notes.size(); ++i) EXPECT_THAT(notes[i], testing::StartsWith("DWG: proxy entity 0x4"));
  EXPECT_EQ(doc.entity_count(), 0u);
  EXPECT_TRUE(doc.objects.find(0x60) == doc.objects.end());
}

TEST(ProxyEntities, RegisteredEntitiesWithDecodedProperties) {
  CadDocument doc = document(CadVersion::AC1018, {});
  CadRegisteredEntity without_bits = registered("NOCLASS", "NoClass");
  without_bits.decoded_properties = {{1, "text"}};
  without_bits.data = split_binary_chunks({}, 0, 1);
  CadRegisteredEntity with_bits = registered("NOCLASS", "NoClass");
  with_bits.decoded_properties = {{1, "text"}};
  add_extended(doc, 0x50, without_bits);
  add_extended(doc, 0x51, with_bits);
  add_extended(doc, 0x52, with_bits);
  EXPECT_EQ(prepare_application_proxies(doc),
            std::vector<std::string>{"DWG: 2 registered entities with decoded properties keep them, without their "
                                     "other data; saving over the original file would lose it"});
  EXPECT_EQ(*part_at<CadRegisteredEntity>(doc, 0x50), without_bits);
  EXPECT_EQ(*part_at<CadRegisteredEntity>(doc, 0x51), with_bits);
}

TEST(ProxyEntities, ReleaseTwelveDocumentIsNotTouched) {
  CadDocument doc = document(CadVersion::AC1009, {});
  add_extended(doc, 0x30, proxy_naming(999));
  add_extended(doc, 0x31, registered("NOCLASS", "NoClass"));
  EXPECT_TRUE(prepare_application_proxies(doc).empty());
  EXPECT_NE(part_at<CadProxyEntity>(doc, 0x30), nullptr);
  EXPECT_NE(part_at<CadRegisteredEntity>(doc, 0x31), nullptr);
}

std::shared_ptr<const RawRecordCache> raw_of(const dwg_test::AppRecord& r, CadVersion v) {
  auto raw = std::make_shared<RawRecordCache>();
  raw->data = r.bytes;
  raw->bit_count = r.bytes.size() * 8;
  raw->handle_stream_bits = static_cast<std::uint64_t>(r.handle_stream_bits);
  raw->version = version_byte(v);
  return raw;
}

TEST(ProxyEntities, StringDataFromTheRawRecord) {
  dwg_test::AppRecordPlan plan;
  plan.version = CadVersion::AC1024;
  plan.entity = true;
  plan.data = {0x7, 3};
  plan.strings = dwg_test::Bits{0x1FF, 10};
  const auto good = build_app_record(plan);
  const auto strings = proxy_string_data(raw_of(good, CadVersion::AC1024).get());
  ASSERT_TRUE(strings) << strings.error();
  EXPECT_EQ(*strings, split_binary_chunks(Bytes{0x7F, 0xC0}, 10, 1));

  auto no_strings_plan = plan;
  no_strings_plan.strings.reset();
  const auto none = proxy_string_data(raw_of(build_app_record(no_strings_plan), CadVersion::AC1024).get());
  ASSERT_TRUE(none) << none.error();
  EXPECT_EQ(*none, split_binary_chunks({}, 0, 1));
}

TEST(ProxyEntities, StringDataFailures) {
  dwg_test::AppRecordPlan plan;
  plan.version = CadVersion::AC1024;
  plan.entity = true;
  plan.strings = dwg_test::Bits{0x1, 4};
  const auto good = build_app_record(plan);
  auto low_type = plan;
  low_type.type = 0x1F0 + 3;  // 499: a type number below the classes'
  struct Case {
    const char* what;
    std::shared_ptr<const RawRecordCache> raw;
    std::string error;
  };
  auto negative = std::make_shared<RawRecordCache>(*raw_of(good, CadVersion::AC1024));
  negative->handle_stream_bits = std::uint64_t{1} << 63;
  auto past = std::make_shared<RawRecordCache>(*raw_of(good, CadVersion::AC1024));
  past->handle_stream_bits = good.bytes.size() * 8 + 1;
  auto cut = std::make_shared<RawRecordCache>(*raw_of(good, CadVersion::AC1024));
  cut->data.resize(2);
  cut->handle_stream_bits = 4;
  const Case cases[] = {
      {"negative handle stream", negative, "DWG proxy text: negative handle stream size"},
      {"handle stream past the record", past, "DWG proxy text: handle stream exceeds record"},
      {"no application class", raw_of(build_app_record(low_type), CadVersion::AC1024),
       "DWG proxy text: registered entity has no application class"},
      {"record cut short", cut, "DWG proxy text: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto r = proxy_string_data(c.raw.get());
    ASSERT_FALSE(r);
    EXPECT_THAT(r.error(), testing::StartsWith(c.error));
  }
}

TEST(ProxyEntities, ConvertedEntityFailingItsStringDataIsLeftOut) {
  auto raw = std::make_shared<RawRecordCache>();
  raw->data = Bytes{1, 2};
  raw->handle_stream_bits = 17;
  raw->version = version_byte(CadVersion::AC1027);
  CadDocument doc = document(CadVersion::AC1027, {app_class("THING", "VendorThing", 777, true)});
  add_extended(doc, 0x31, registered("THING", "VendorThing"), "THING", raw);
  EXPECT_EQ(prepare_application_proxies(doc),
            (std::vector<std::string>{"DWG: partial read; application proxy records left out (entities: 1, objects: 0)",
                                      "DWG: proxy entity 0x31 left out: DWG proxy text: handle stream exceeds record"}));
}

}  // namespace
}  // namespace proxy_entity_test
}  // namespace dravelin
