// Undecoded objects of other applications' classes carried as proxy objects read from their raw
// records, and the count of those that stay undecoded.

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "app_record_bits.hpp"
#include "dravelin/src/entities/helpers.hpp"
#include "dravelin/src/conversion/application_objects.hpp"
#include "dravelin/src/conversion/conversion_notes.hpp"

namespace dravelin {
namespace transport_test {
namespace {

using dwg_test::AppRecordPlan;
using dwg_test::build_app_record;

DxfClass app_class(std::string dxf_name, std::string class_name, std::int16_t number, bool entity = false) {
  DxfClass c = entity ? new_entity_class(std::move(dxf_name), std::move(class_name))
                      : new_object_class(std::move(dxf_name), std::move(class_name));
  c.class_number = number;
  return c;
}

CadDocument document_with_class(DxfClass c, CadVersion version = CadVersion::AC1018) {
  CadDocument doc;
  doc.version = version;
  doc.maintenance_version = 3;
  doc.classes = DxfClassCollection{};
  doc.classes.push(std::move(c));
  return doc;
}

void add_undecoded(CadDocument& doc, std::string type_name, const dwg_test::AppRecord& record,
                   CadVersion version, Handle handle = 0x42) {
  UndecodedObject o;
  o.common.handle = handle;
  o.common.owner = 0x10;
  o.type_name = std::move(type_name);
  o.raw_data = record.bytes;
  o.raw_version = version_byte(version);
  o.raw_handle_stream_bits = record.handle_stream_bits;
  doc.objects.insert_or_assign(handle, ObjectType(std::move(o)));
}

const ProxyObject* proxy_at(const CadDocument& doc, Handle handle) {
  const auto it = doc.objects.find(handle);
  return it == doc.objects.end() ? nullptr : it->second.get_if<ProxyObject>();
}

BinaryChunkList chunks(Bytes bytes, std::uint32_t bits, std::uint8_t flag = 1) {
  return split_binary_chunks(bytes, bits, flag);
}

TEST(ApplicationObjectTransport, RecordsBecomeProxyObjects) {
  struct Case {
    const char* what;
    CadVersion version;
    std::optional<dwg_test::Bits> strings;
    BinaryChunkList expected_strings;
    std::int32_t version_code;
  };
  const Case cases[] = {
      {"2004: no string stream", CadVersion::AC1018, std::nullopt, BinaryChunkList{}, 25},
      {"2000", CadVersion::AC1015, std::nullopt, BinaryChunkList{}, 23},
      {"2010 without strings", CadVersion::AC1024, std::nullopt, chunks({}, 0), 29},
      {"2010 with strings", CadVersion::AC1024, dwg_test::Bits{0x5A5, 11}, chunks({0xB4, 0xA0}, 11), 29},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AppRecordPlan plan;
    plan.version = c.version;
    plan.data = {0xABC, 12};
    plan.strings = c.strings;
    plan.references = {{2, 0x55}, {3, 0x56}, {4, 0x57}, {5, 0x58}, {6, 0}};
    CadDocument doc = document_with_class(app_class("VENDOR_THING", "VendorThing", 505), c.version);
    add_undecoded(doc, "vendor_thing", build_app_record(plan), c.version);
    transport_application_objects(doc);
    const ProxyObject* p = proxy_at(doc, 0x42);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->common.owner, 0x10u);
    EXPECT_EQ(p->class_id, 499);
    EXPECT_EQ(p->application_class_id, 505);
    EXPECT_EQ(p->version_code, c.version_code);
    EXPECT_EQ(p->maintenance_version, 3);
    EXPECT_EQ(p->drawing_format, c.version_code + 3 * 65536);
    EXPECT_EQ(p->original_data_format, 0);
    EXPECT_EQ(p->data, chunks({0xAB, 0xC0}, 12));
    EXPECT_EQ(p->string_data, c.expected_strings);
    const std::vector<ProxyReference> refs{{0x55, 1}, {0x56, 2}, {0x57, 3}, {0x58, 4}, {0x43, 0}};
    EXPECT_EQ(p->references, refs);
  }
}

TEST(ApplicationObjectTransport, ObjectsThatStayUndecoded) {
  AppRecordPlan plan;
  plan.data = {0x3, 2};
  const auto good = build_app_record(plan);
  struct Case {
    const char* what;
    DxfClass c;
    dwg_test::AppRecord record;
    Handle handle = 0x42;
  };
  auto low_type = plan;
  low_type.type = 77;
  auto other_handle = plan;
  other_handle.handle = 0x44;
  auto negative = good;
  negative.handle_stream_bits = -1;
  auto too_many_bits = good;
  too_many_bits.handle_stream_bits = static_cast<std::int64_t>(good.bytes.size() * 8 + 1);
  auto too_large = good;
  too_large.bytes.resize(33'554'433);
  const Case cases[] = {
      {"ACAD dxf name", app_class("Acad_Thing", "VendorThing", 505), good},
      {"acdb dxf name", app_class("acdbTHING", "VendorThing", 505), good},
      {"AcDb class name", app_class("VENDOR_THING", "AcDbThing", 505), good},
      {"entity class", app_class("VENDOR_THING", "VendorThing", 505, true), good},
      {"no class of the record's number", app_class("VENDOR_THING", "VendorThing", 506), good},
      {"type below 500", app_class("VENDOR_THING", "VendorThing", 505), build_app_record(low_type)},
      {"another handle", app_class("VENDOR_THING", "VendorThing", 505), build_app_record(other_handle)},
      {"negative handle stream", app_class("VENDOR_THING", "VendorThing", 505), negative},
      {"handle stream past the record", app_class("VENDOR_THING", "VendorThing", 505), too_many_bits},
      {"record over 32 MiB", app_class("VENDOR_THING", "VendorThing", 505), too_large},
      {"truncated record", app_class("VENDOR_THING", "VendorThing", 505),
       dwg_test::AppRecord{Bytes(good.bytes.begin(), good.bytes.begin() + 3), 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CadDocument doc = document_with_class(c.c);
    add_undecoded(doc, "VENDOR_THING", c.record, CadVersion::AC1018);
    const ObjectType before = doc.objects.at(0x42);
    transport_application_objects(doc);
    const auto* kept = doc.objects.at(0x42).get_if<UndecodedObject>();
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->raw_data, before.get_if<UndecodedObject>()->raw_data);
  }
  CadDocument no_classes = document_with_class(app_class("VENDOR_THING", "VendorThing", 505));
  no_classes.classes = DxfClassCollection{};
  add_undecoded(no_classes, "VENDOR_THING", good, CadVersion::AC1018);
  transport_application_objects(no_classes);
  EXPECT_EQ(proxy_at(no_classes, 0x42), nullptr);
}

TEST(ApplicationObjectTransport, CollectRecordBits) {
  const std::vector<bool> source{true, false, true, true, false, false, true, false, true};
  std::size_t at = 0;
  const auto next = [&] { return source.at(at++); };
  const auto bits = collect_record_bits(16, 9, next);
  ASSERT_TRUE(bits);
  EXPECT_EQ(*bits, split_binary_chunks(Bytes{0xB2, 0x80}, 9, 1));
  EXPECT_FALSE(collect_record_bits(8, 9, next));
  EXPECT_FALSE(collect_record_bits(std::numeric_limits<std::uint64_t>::max(), std::uint64_t{1} << 32, next));
  EXPECT_EQ(collect_record_bits(0, 0, next), split_binary_chunks({}, 0, 1));
}

TEST(ApplicationObjectTransport, ObjectsLeftUndecodedAreCountedByClass) {
  CadDocument doc = document_with_class(app_class("VENDOR_THING", "VendorThing", 505));
  doc.classes.push(app_class("OTHER", "Other", 506));
  doc.classes.push(app_class("SHAPE_ENT", "ShapeEnt", 507, true));
  const dwg_test::AppRecord empty;
  add_undecoded(doc, "VENDOR_THING", empty, CadVersion::AC1018, 0x50);
  add_undecoded(doc, "VENDOR_THING", empty, CadVersion::AC1018, 0x51);
  add_undecoded(doc, "OTHER", empty, CadVersion::AC1018, 0x52);
  add_undecoded(doc, "SHAPE_ENT", empty, CadVersion::AC1018, 0x53);   // an entity class
  add_undecoded(doc, "DWG_OBJ_81", empty, CadVersion::AC1018, 0x54);  // no class at all
  const auto counts = unpreservable_application_objects(doc);
  EXPECT_EQ(counts, (std::map<std::string, std::uint64_t>{{"OTHER", 1}, {"VENDOR_THING", 2}}));
  EXPECT_EQ(application_objects_note(counts),
            "DWG: 3 objects of types this bridge can't preserve were left out (OTHER \u00d7 1, VENDOR_THING \u00d7 2); "
            "saving over the original file would lose them");
}

}  // namespace
}  // namespace transport_test
}  // namespace dravelin
