// The conversion phases between the read and the write, seen through a stand-in writer: which
// records the writer is handed and the order of the notes.

#include <gtest/gtest.h>

#include <string>

#include "app_record_bits.hpp"
#include "dravelin/src/entities/helpers.hpp"
#include "dravelin/src/conversion/dwg_to_dxf.hpp"

namespace dravelin {
namespace phases_test {
namespace {

ReadSummary read_with_failures(std::uint64_t failed) {
  ReadSummary s;
  s.counts.any_section_read = true;
  s.counts.records_read = 10;
  s.counts.failures = failed;
  s.counts.records_and_failures = 10 + failed;
  return s;
}

// Keeps a copy of the document it is handed and writes a minimal file.
struct Capture {
  std::optional<CadDocument> seen;
  DxfDocumentWriter writer() {
    return [this](const CadDocument& doc, SizeLimitedWriter& sink) -> std::expected<std::vector<std::string>, CodecError> {
      seen = doc;
      if (auto w = sink.write_all("  0\r\nEOF\r\n"); !w) return std::unexpected(CodecError(w.error()));
      return std::vector<std::string>{};
    };
  }
};

DxfClass object_class(std::string name, std::int16_t number) {
  DxfClass c = new_object_class(name, "Vendor" + name);
  c.class_number = number;
  return c;
}

void add_undecoded(CadDocument& doc, Handle handle, std::string name, const dwg_test::AppRecord& record) {
  UndecodedObject o;
  o.common.handle = handle;
  o.type_name = std::move(name);
  o.raw_data = record.bytes;
  o.raw_version = version_byte(CadVersion::AC1018);
  o.raw_handle_stream_bits = record.handle_stream_bits;
  doc.objects.insert_or_assign(handle, ObjectType(std::move(o)));
}

CadDocument document_for(CadVersion version) {
  CadDocument doc;
  doc.version = version;
  doc.classes = DxfClassCollection{};
  doc.classes.push(object_class("THING", 505));
  doc.classes.push(object_class("TWIN", 700));
  doc.classes.push(object_class("TWIN2", 700));
  dwg_test::AppRecordPlan plan;
  plan.data = {0x5, 3};
  add_undecoded(doc, 0x42, "THING", dwg_test::build_app_record(plan));
  add_undecoded(doc, 0x43, "TWIN", dwg_test::AppRecord{});  // no record to read: stays undecoded
  ProxyObject twin;
  twin.common.handle = 0x44;
  twin.application_class_id = 700;
  doc.objects.insert_or_assign(0x44, ObjectType(std::move(twin)));
  LineStyleComponent unused;
  unused.common.handle = 0x45;
  unused.sub_kind = 1;
  unused.component_kind = 1;
  doc.objects.insert_or_assign(0x45, ObjectType(std::move(unused)));
  return doc;
}

TEST(DwgToDxfPhases, NotesComeInPhaseOrder) {
  ReadSummary summary = read_with_failures(1);
  Capture capture;
  const auto r = convert_read_document(document_for(CadVersion::AC1018), summary, 100, 1 << 20, capture.writer());
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(r->notes,
            (std::vector<std::string>{
                "DWG: 1 of 11 object records couldn't be read and was left out; saving over the original file would "
                "lose it",
                "DWG: 1 objects of types this bridge can't preserve were left out (TWIN \u00d7 1); saving over the "
                "original file would lose them",
                "DWG: partial read; application proxy records left out (entities: 0, objects: 1)",
                "DWG: proxy object 0x44 left out: proxy names missing or ambiguous application class 700",
                "DWG: 1 DGN line style component that no line style definition uses was left out"}));
  ASSERT_TRUE(capture.seen);
  const auto* proxy = capture.seen->objects.at(0x42).get_if<ProxyObject>();
  ASSERT_NE(proxy, nullptr);
  EXPECT_EQ(proxy->application_class_id, 500);  // renumbered after the transport
  EXPECT_EQ(proxy->data, split_binary_chunks(Bytes{0xA0}, 3, 1));
}

TEST(DwgToDxfPhases, ReleaseTwelveSkipsTheTransport) {
  Capture capture;
  const auto r = convert_read_document(document_for(CadVersion::AC1009), read_with_failures(0), 100, 1 << 20,
                                       capture.writer());
  ASSERT_TRUE(r) << r.error();
  ASSERT_TRUE(capture.seen);
  EXPECT_NE(capture.seen->objects.at(0x42).get_if<UndecodedObject>(), nullptr);
  EXPECT_NE(capture.seen->objects.at(0x44).get_if<ProxyObject>(), nullptr);  // no renumbering either
  ASSERT_FALSE(r->notes.empty());
  EXPECT_EQ(r->notes.front(),
            "DWG: 2 objects of types this bridge can't preserve were left out (THING \u00d7 1, TWIN \u00d7 1); saving "
            "over the original file would lose them");
}

}  // namespace
}  // namespace phases_test
}  // namespace dravelin
