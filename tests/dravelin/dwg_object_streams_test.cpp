#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <tuple>
#include <string>
#include <vector>

#include "dravelin/src/io/dwg/classes_reader.hpp"
#include "dravelin/src/io/dwg/common_data.hpp"
#include "dravelin/src/io/dwg/header_reader.hpp"
#include "dravelin/src/io/dwg/handle_map.hpp"
#include "dravelin/src/io/dwg/merged_reader.hpp"
#include "dravelin/src/io/dwg/table_records.hpp"
#include "dravelin/src/io/dwg/read_context.hpp"
#include "dwg_bits.hpp"

using namespace dravelin;
using Bytes = std::vector<std::uint8_t>;
using dwg_test::BitWriter;

namespace streams_test {

// A handle-map page: big-endian size (counting itself), the entries, two check bytes.
Bytes handle_page(const Bytes& entries, std::uint16_t check = 0) {
  const std::size_t size = entries.size() + 2;
  Bytes p{static_cast<std::uint8_t>(size >> 8), static_cast<std::uint8_t>(size)};
  p.insert(p.end(), entries.begin(), entries.end());
  p.push_back(static_cast<std::uint8_t>(check >> 8));
  p.push_back(static_cast<std::uint8_t>(check));
  return p;
}

Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

TEST(DwgHandleMap, PagesAndDeltas) {
  const Bytes end{0, 2};
  struct Case {
    const char* what;
    Bytes input;
    DwgHandleMap expected;
  };
  const std::vector<Case> cases = {
      {"empty", {}, {}},
      {"one byte", {7}, {}},
      {"first page ends the run", end, {}},
      // Every page restarts handle and offset from 0: 5 → 100 twice, not 10 → 200 (100 as a
      // signed modular char: 0xE4 with the 7 low bits, then 0x00).
      {"sums restart per page", cat({handle_page({5, 0xE4, 0x00}), handle_page({5, 0xE4, 0x00}), end}), {{5, 100}}},
      {"signed delta 0x41 is -1, 0x81 0x01 is +129", cat({handle_page({1, 0x41, 0x81, 0x01, 0x81, 0x01}), end}),
       {{1, -1}, {130, 128}}},
      {"a handle listed twice keeps the later offset", cat({handle_page({3, 10, 0, 5}), end}), {{3, 15}}},
      {"page size 2049 ends the reading", cat({handle_page({4, 8}), Bytes{0x08, 0x01, 1, 1}}), {{4, 8}}},
      {"page size 1 ends the reading", cat({handle_page({4, 8}), Bytes{0x00, 0x01, 1, 1}}), {{4, 8}}},
      {"a page longer than the input is read to its end", Bytes{0x01, 0x00, 2, 4, 3, 4}, {{2, 4}, {5, 8}}},
      {"a value cut by the end of the input", Bytes{0x00, 0x05, 2, 0x84}, {{2, 4}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(read_handle_map(c.input), c.expected);
  }
  // The check bytes are not verified.
  const Bytes a = cat({handle_page({9, 20}, 0x1234), end});
  const Bytes b = cat({handle_page({9, 20}, 0xBEEF), end});
  EXPECT_EQ(read_handle_map(a), read_handle_map(b));
}

TEST(DwgHandleMap, OverlongValuesWrap) {
  // Twelve continuation bytes: shifts past 64 bits wrap instead of being undefined.
  Bytes entries(12, 0xFF);
  entries.push_back(0x01);
  entries.push_back(0x02);
  const auto map = read_handle_map(cat({handle_page(entries), Bytes{0, 2}}));
  EXPECT_EQ(map.size(), 1u);
}

// ---- classes ----

const Bytes kClassesStart = {0x8D, 0xA1, 0xC4, 0xB8, 0xC4, 0xA9, 0xF8, 0xC5,
                             0xC0, 0xDC, 0xF4, 0x5F, 0xE7, 0xCF, 0xB6, 0x8A};

Bytes classes_section(const Bytes& data, std::size_t extra_words = 0) {
  Bytes s = kClassesStart;
  const auto n = static_cast<std::uint32_t>(data.size());
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<std::uint8_t>(n >> (8 * i)));
  s.resize(s.size() + 4 * extra_words, 0);
  s.insert(s.end(), data.begin(), data.end());
  s.resize(s.size() + 18, 0xEE);  // CRC and end sentinel: never read
  return s;
}

void class_record(BitWriter& w, std::uint16_t number, const std::string& dxf, std::uint16_t item_id, bool tail) {
  w.bs(number).bs(0x401).tv("Drawing object classes").tv("Ac" + dxf).tv(dxf).bit(false).bs(item_id);
  if (tail) w.bl(3).bl(27).bl(1).bl(0).bl(0);
}

std::string names(const DxfClassCollection& c) {
  std::string s;
  for (const auto& k : c) s += k.dxf_name + "/" + std::to_string(k.class_number) + (k.is_an_entity ? "e " : " ");
  return s;
}

TEST(DwgClasses, Framing) {
  const TextEncoding cp = TextEncoding::standard(StandardEncoding::Windows1252);
  EXPECT_EQ(read_dwg_classes_section(Bytes(33, 0), CadVersion::AC1015, 0, cp).error().text(),
            "Parse error: Classes section too short");
  Bytes bad = classes_section({});
  bad[3] ^= 1;
  EXPECT_EQ(read_dwg_classes_section(bad, CadVersion::AC1015, 0, cp).error().kind_index(),
            CodecError(codec_error::InvalidSentinel{""}).kind_index());
  Bytes cut = classes_section({});
  cut.resize(37);
  EXPECT_EQ(read_dwg_classes_section(cut, CadVersion::AC1015, 0, cp).error().text(),
            "Parse error: Classes section data truncated");
  const auto empty = read_dwg_classes_section(classes_section({}), CadVersion::AC1015, 0, cp);
  ASSERT_TRUE(empty.has_value());
  EXPECT_TRUE(empty->empty());
  EXPECT_FALSE(read_dwg_classes_section(classes_section({}), CadVersion::UNKNOWN, 0, cp).has_value());
  EXPECT_EQ(dwg_section_data_offset(CadVersion::AC1027, 3), 20u);
  EXPECT_EQ(dwg_section_data_offset(CadVersion::AC1027, 4), 24u);
  EXPECT_EQ(dwg_section_data_offset(CadVersion::AC1032, 0), 24u);
  EXPECT_EQ(dwg_section_data_offset(CadVersion::AC1021, 9), 20u);
}

TEST(DwgClasses, Records) {
  const TextEncoding cp = TextEncoding::standard(StandardEncoding::Windows1252);
  {  // 500, 501, 502, then a BS 0; the entity id sets the flag; a name repeated in other case
    BitWriter w;
    class_record(w, 500, "LAYOUT", 0x1F3, false);
    class_record(w, 501, "WIPEOUT", 0x1F2, false);
    class_record(w, 502, "Layout", 0x1F3, false);
    w.bits(2, 2);
    const auto got = read_dwg_classes_section(classes_section(w.bytes()), CadVersion::AC1015, 0, cp);
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(names(*got), "LAYOUT/500 WIPEOUT/501e Layout/502 ");
    EXPECT_EQ(got->get("layout")->class_number, 502);
    EXPECT_EQ((*got->begin()).application_name, "Drawing object classes");
    EXPECT_EQ((*got->begin()).proxy_flags, 0x401);
  }
  {  // first number 499 ends the list at once
    BitWriter w;
    class_record(w, 499, "LAYOUT", 0x1F3, false);
    EXPECT_TRUE(read_dwg_classes_section(classes_section(w.bytes()), CadVersion::AC1015, 0, cp)->empty());
  }
  {  // AC1018: the maximum number 501 stops at 502; the five longs of the tail are kept
    BitWriter w;
    w.bs(501).rc(0).rc(0).bit(false);
    for (std::uint16_t n : {500, 501, 502}) class_record(w, n, "C" + std::to_string(n), 0x1F3, true);
    const auto got = read_dwg_classes_section(classes_section(w.bytes()), CadVersion::AC1018, 0, cp);
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(names(*got), "C500/500 C501/501 ");
    EXPECT_EQ(got->get("C501")->instance_count, 3);
    EXPECT_EQ(got->get("C501")->dwg_version, 27);
  }
  {  // a record cut in the middle: the classes before it only, with no empty-named class
    BitWriter w;
    class_record(w, 500, "LAYOUT", 0x1F3, false);
    w.bs(501).bs(0).tv("Drawing object classes");
    const auto got = read_dwg_classes_section(classes_section(w.bytes()), CadVersion::AC1015, 0, cp);
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(names(*got), "LAYOUT/500 ");
  }
  {  // AC1027, maintenance 4: the data after a second size word; texts in the string stream
    BitWriter text;
    text.tu(u"Drawing object classes").tu(u"AcDbLayout").tu(u"LAYOUT");
    BitWriter w;
    w.rl(0);  // patched below: the data's size in bits
    w.bs(600).rc(0).rc(0).bit(false);
    w.bs(500).bs(0).bit(false).bs(0x1F3).bl(1).bl(0).bl(0).bl(0).bl(0);
    w.bits(2, 2);
    // The string stream, its 16-bit size and the presence bit, at the end of the data.
    while (w.size_bits() % 8) w.bit(false);
    for (auto b : text.bytes()) w.rc(b);
    w.rs(static_cast<std::uint16_t>(text.bytes().size() * 8));
    w.bit(true);
    Bytes data = w.bytes();
    const auto total = static_cast<std::uint32_t>(w.size_bits());
    for (int i = 0; i < 4; ++i) data[i] = static_cast<std::uint8_t>(total >> (8 * i));
    const auto got = read_dwg_classes_section(classes_section(data, 1), CadVersion::AC1027, 4, cp);
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(names(*got), "LAYOUT/500 ");
    EXPECT_EQ(got->get("LAYOUT")->class_name, "AcDbLayout");
  }
}

// ---- record streams ----

TEST(DwgMergedReader, TextStreamTrailer) {
  // Size field with its top bit set: size = (0x8005 & 0x7FFF) | (2 << 15).
  BitWriter w;
  for (int i = 0; i < 65541 + 40; ++i) w.bit(false);
  w.rs(2).rs(0x8005).bit(true);
  auto r = DwgBitReader::from_bytes(w.bytes(), CadVersion::AC1024);
  const std::int64_t e = static_cast<std::int64_t>(w.size_bits()) - 1;
  EXPECT_EQ(locate_text_stream(r, e), e - 32 - 65541);
  EXPECT_FALSE(r.has_error());
  // A size larger than the bits before it.
  BitWriter bad;
  bad.bits(0, 10).rs(200).bit(true);
  auto rb = DwgBitReader::from_bytes(bad.bytes(), CadVersion::AC1024);
  EXPECT_EQ(locate_text_stream(rb, static_cast<std::int64_t>(bad.size_bits()) - 1), 0);
  EXPECT_EQ(rb.bit_reader_error()->text(), "Parse error: Invalid DWG text-stream size");
}

TEST(DwgMergedReader, RecordBoundaries) {
  const TextEncoding cp = TextEncoding::standard(StandardEncoding::Windows1252);
  {  // AC1015: RL at the record's end bit; negative or beyond the record refused
    for (const auto& [rl, ok] : std::vector<std::pair<std::int32_t, bool>>{{64, true}, {-1, false}, {65, false}}) {
      BitWriter w;
      w.bs(0x13).rl(static_cast<std::uint32_t>(rl));
      while (w.size_bits() < 64) w.bit(false);
      const auto got = new_record_reader(CadVersion::AC1015, cp, w.bytes(), 0);
      ASSERT_EQ(got.has_value(), ok) << rl;
      if (!ok) {
        EXPECT_EQ(got.error().text(), "Parse error: Invalid DWG object handle-stream boundary");
        continue;
      }
      EXPECT_EQ(got->first, 0x13);
      EXPECT_EQ(got->second.main.end_bit(), 64);
      EXPECT_EQ(got->second.handle->bit_position(), 64);
    }
  }
  {  // AC1024: the handle stream from the MC size; no text stream (presence bit 0)
    BitWriter w;
    w.bits(0, 2).rc(0x13);  // OT, one byte
    while (w.size_bits() < 64) w.bit(false);
    const auto got = new_record_reader(CadVersion::AC1024, cp, w.bytes(), 16);
    ASSERT_TRUE(got.has_value()) << got.error().text();
    auto m = got->second;
    EXPECT_EQ(got->first, 0x13);
    EXPECT_EQ(m.handle_stream_start, 48);
    EXPECT_EQ(m.main_data_end, 47);
    EXPECT_EQ(m.read_variable_text(), "");
    EXPECT_FALSE(m.main.has_error());
    EXPECT_TRUE(m.first_stream_error().has_value());
    EXPECT_FALSE(new_record_reader(CadVersion::AC1024, cp, w.bytes(), 65).has_value());
  }
}

TEST(DwgMergedReader, CountsBoundedByTheRecord) {
  const TextEncoding cp = TextEncoding::standard(StandardEncoding::Windows1252);
  BitWriter w;
  w.bs(0x13).rl(0);
  while (w.size_bits() < 16 * 8) w.bit(false);
  auto got = new_record_reader(CadVersion::AC1015, cp, w.bytes(), 0);
  ASSERT_TRUE(got.has_value());
  auto& m = got->second;
  (void)m.main.read_raw_long();  // past the RL
  // The main data to its end plus the whole handle stream, which starts at bit 0 while the
  // record's RL is 0.
  const std::int64_t left = 128 - m.main.bit_position();
  EXPECT_EQ(m.check_record_array_count(-1), 0);
  EXPECT_EQ(m.first_stream_error()->text(), "Parse error: Invalid DWG array count -1: " + std::to_string(left + 128) +
                                                " record bits remain");
  EXPECT_EQ(m.check_record_array_count(3), 0);  // silent once an error is there
  auto again = new_record_reader(CadVersion::AC1015, cp, w.bytes(), 0);
  auto& m2 = again->second;
  (void)m2.main.read_raw_long();
  m2.main.seek_bits(128 - 79);
  EXPECT_EQ(m2.check_item_count(10, 8), 0);
  EXPECT_EQ(m2.first_stream_error()->text(), "Parse error: Invalid DWG count 10: needs 8 main bits per item, 79 remain");
}

TEST(DwgReadContext, MeshLimits) {
  constexpr std::uint64_t GiB = 1ull << 30, MiB = 1ull << 20;
  EXPECT_EQ(mesh_limits_for_memory(16 * GiB, 8 * GiB), (MeshLimits{8947848, 44739242}));
  EXPECT_EQ(mesh_limits_for_memory(GiB, 100 * MiB), (MeshLimits{250000, 1000000}));
  EXPECT_EQ(mesh_limits_for_memory(64 * GiB, 0), mesh_limits_for_memory(64 * GiB, std::nullopt));
  EXPECT_EQ(mesh_limits_for_memory(64 * GiB, 0).max_mesh_faces, 64 * GiB / 8 / 240);
  EXPECT_EQ(mesh_limits_for_memory(239 * 8, 239 * 4), (MeshLimits{250000, 1000000}));
  EXPECT_EQ(mesh_limits_for_memory(std::nullopt, std::nullopt), (MeshLimits{250000, 1000000}));
  EXPECT_EQ(new_read_context({1, 2}, CadVersion::UNKNOWN, {}).error().text(), "Unsupported CAD version: \"Unknown\"");
  const auto c = new_read_context({1, 2}, CadVersion::AC1027, {{5, 0}});
  ASSERT_TRUE(c.has_value());
  EXPECT_EQ(c->version_class, DwgVersionClass::AC24);
  EXPECT_GE(c->max_mesh_faces, 250000u);
}

}  // namespace streams_test

namespace common_data_test {

using dwg_test::BitWriter;

// A record reader over the bits with no separate streams: handles come from the main stream.
DwgMergedReader one_stream(const BitWriter& w, CadVersion v) {
  auto buf = std::make_shared<const std::vector<std::uint8_t>>(w.bytes());
  return DwgMergedReader(DwgBitReader(buf, dwg_version_class(v), v), TextEncoding::standard(StandardEncoding::Windows1252), v);
}

DwgReadContext context_of(CadVersion v) { return new_read_context({0}, v, {}).value(); }

TEST(DwgCommonData, HandleAndExtendedData) {
  {  // AC1015: the RL skipped, own handle 0x2A, blocks of 5 and 3 bytes, then 0
    BitWriter w;
    w.rl(0).rc(0x01).rc(0x2A);
    w.bs(5).rc(0x01).rc(0x12).rc(1).rc(2).rc(3).rc(4).rc(5);
    w.bs(3).rc(0x01).rc(0x13).rc(7).rc(8).rc(9);
    w.bits(2, 2);
    auto r = one_stream(w, CadVersion::AC1015);
    const auto got = read_record_handle_and_eed(context_of(CadVersion::AC1015), r, 19);
    EXPECT_EQ(got.handle, 0x2Au);
    EXPECT_EQ(r.own_handle, 0x2Au);
    ASSERT_EQ(got.extended_data.size(), 2u);
    EXPECT_EQ(got.extended_data[0].application_handle, 0x12u);
    EXPECT_EQ(got.extended_data[0].data, (Bytes{1, 2, 3, 4, 5}));
    EXPECT_EQ(got.extended_data[1].data, (Bytes{7, 8, 9}));
    EXPECT_FALSE(r.first_stream_error().has_value());
  }
  {  // a negative size ends the data with its message
    BitWriter w;
    w.rc(0x01).rc(0x2A).bs(0x8001);
    auto r = one_stream(w, CadVersion::AC1024);
    const auto got = read_record_handle_and_eed(context_of(CadVersion::AC1024), r, 19);
    EXPECT_TRUE(got.extended_data.empty());
    EXPECT_EQ(r.first_stream_error()->text(), "Parse error: Negative DWG extended-data length");
  }
  {  // a handle of twelve bytes cannot be
    BitWriter w;
    w.rc(0x0C);
    for (int i = 0; i < 12; ++i) w.rc(1);
    auto r = one_stream(w, CadVersion::AC1024);
    EXPECT_EQ(read_record_handle_and_eed(context_of(CadVersion::AC1024), r, 19).handle, 0u);
    EXPECT_EQ(r.first_stream_error()->text(), "Parse error: DWG handle exceeds 64 bits");
  }
}

TEST(DwgCommonData, ExtensionDictionaryByRelease) {
  struct Case {
    CadVersion version;
    bool no_xdictionary_bit;  // written from AC1018 on
    std::optional<std::uint64_t> expected;
  };
  const std::vector<Case> cases = {
      {CadVersion::AC1015, false, std::nullopt},  // a handle of 0: none
      {CadVersion::AC1018, false, 0},             // bit 0 then handle 0: present, 0
      {CadVersion::AC1018, true, std::nullopt},   // bit 1: none, no handle read
      {CadVersion::AC1027, false, 0},             // and then the DS-data bit
  };
  for (const auto& c : cases) {
    BitWriter w;
    if (c.version <= CadVersion::AC1018) w.rl(0);  // the size in bits, taken before
    w.rc(0x01).rc(0x30).bits(2, 2);  // handle 0x30, no extended data
    w.rc(0x40);                      // owner: code 4, no bytes
    w.bits(2, 2);                    // no reactors
    if (c.version >= CadVersion::AC1018) w.bit(c.no_xdictionary_bit);
    if (c.version == CadVersion::AC1015 || !c.no_xdictionary_bit) w.rc(0x00);
    if (c.version >= CadVersion::AC1027) w.bit(true);
    w.rc(0xAB);
    auto r = one_stream(w, c.version);
    const auto got = read_common_object_data(context_of(c.version), r, 42);
    EXPECT_EQ(got.prefix.handle, 0x30u);
    EXPECT_EQ(got.xdictionary, c.expected) << version_name(c.version);
    EXPECT_EQ(got.has_ds_binary_data, c.version >= CadVersion::AC1027);
    EXPECT_EQ(r.main.read_byte(), 0xAB) << version_name(c.version);  // everything before consumed
    EXPECT_FALSE(r.first_stream_error().has_value());
  }
}

TEST(DwgCommonData, EntityOrderByRelease) {
  {  // AC1015 with links: previous and next before the colour, layer and line type
    BitWriter w;
    w.rl(0).rc(0x01).rc(0x50).bits(2, 2);
    w.bit(false).bits(1, 2);            // no graphics; entity mode 1 (paper space)
    w.bits(2, 2).rc(0x00);              // no reactors; extension dictionary 0
    w.bit(false).rc(0x01).rc(0x4F).rc(0x01).rc(0x51);  // links: previous 0x4F, next 0x51
    w.bs(5);                            // colour 5
    w.bits(1, 2);                       // line-type scale 1.0
    w.rc(0x01).rc(0x10);                // layer 0x10
    w.bits(3, 2).rc(0x01).rc(0x14);     // line type by handle 0x14
    w.bits(0, 2);                       // plot style by layer
    w.bits(2, 2).rc(29);                // visible; line weight index 29
    auto r = one_stream(w, CadVersion::AC1015);
    const auto e = read_common_entity_data(context_of(CadVersion::AC1015), r, 19);
    EXPECT_FALSE(r.first_stream_error().has_value());
    EXPECT_EQ(e.prefix.handle, 0x50u);
    EXPECT_EQ(e.entity_mode, 1);
    EXPECT_EQ(e.previous_entity, 0x4Fu);
    EXPECT_EQ(e.next_entity, 0x51u);
    EXPECT_EQ(e.color, CadColor::index(5));
    EXPECT_EQ(e.layer, 0x10u);
    EXPECT_EQ(e.line_type_flags, 3);
    EXPECT_EQ(e.line_type, 0x14u);
    EXPECT_EQ(e.line_weight, 29);
    EXPECT_EQ(line_weight_from_index(e.line_weight), -1);
  }
  {  // AC1018 colour with a colour-book handle: read before the layer
    BitWriter w;
    w.rl(0).rc(0x01).rc(0x50).bits(2, 2);
    w.bit(false).bits(2, 2).bits(2, 2);  // no graphics; model space; no reactors
    w.bit(true);                          // no extension dictionary
    w.bs(0x4000 | 3);                     // colour 3 with a book handle
    w.rc(0x01).rc(0x77);                  // the book handle (the handle stream's first after those above)
    w.bits(1, 2);                         // scale 1.0
    w.rc(0x01).rc(0x10);                  // layer
    w.bits(0, 2).bits(0, 2);              // line type and plot style by layer
    w.bits(2, 2).rc(0);
    auto r = one_stream(w, CadVersion::AC1018);
    const auto e = read_common_entity_data(context_of(CadVersion::AC1018), r, 19);
    EXPECT_FALSE(r.first_stream_error().has_value());
    EXPECT_EQ(e.color_handle, 0x77u);
    EXPECT_EQ(e.layer, 0x10u);
    EXPECT_FALSE(e.xdictionary.has_value());
  }
  {  // AC1024 graphics far beyond the record: the count message, no bytes
    BitWriter w;
    w.rc(0x01).rc(0x50).bits(2, 2);
    w.bit(true).bits(4, 3).rc(0x80).rc(0x96).rc(0x98).rc(0x00);  // BLL of 4 bytes: 10000000
    for (int i = 0; i < 100; ++i) w.rc(0);
    auto r = one_stream(w, CadVersion::AC1024);
    const auto e = read_common_entity_data(context_of(CadVersion::AC1024), r, 19);
    EXPECT_TRUE(e.has_graphics);
    ASSERT_TRUE(e.graphics.has_value());
    EXPECT_TRUE(e.graphics->empty());
    EXPECT_NE(r.first_stream_error()->text().find("Invalid DWG count 10000000: needs 8 main bits per item"),
              std::string::npos);
  }
}

TEST(DwgTableRecords, XrefFlagsAndLayerFlags) {
  struct Xref {
    CadVersion version;
    std::function<void(BitWriter&)> write;
    XrefFlags expected;
  };
  const std::vector<Xref> xrefs = {
      {CadVersion::AC1018, [](BitWriter& w) { w.bit(true).bits(3, 2).bit(false); }, {true, true, false}},
      {CadVersion::AC1021, [](BitWriter& w) { w.bits(3, 2); }, {false, true, true}},
      {CadVersion::AC1021, [](BitWriter& w) { w.bits(1, 2).rc(16); }, {false, false, false}},
  };
  for (const auto& x : xrefs) {
    BitWriter w;
    x.write(w);
    auto r = one_stream(w, x.version);
    EXPECT_EQ(read_table_xref_flags(r, dwg_version_class(x.version)), x.expected) << version_name(x.version);
  }
  struct Layer {
    std::uint16_t flags;
    bool frozen, off, frozen_new, locked, plotted;
    std::int16_t weight;
  };
  const std::vector<Layer> layers = {
      {0x0016, false, true, true, false, true, 0},
      {29 << 5, false, false, false, false, false, -1},
      {30 << 5, false, false, false, false, false, -2},
      {25 << 5 | 0x09, true, false, false, true, false, -3},
      {23 << 5, false, false, false, false, false, 211},
  };
  for (const auto& l : layers) {
    BitWriter w;
    w.tv("L").bit(false).bits(2, 2).bit(false);  // name, xref flags
    w.bs(l.flags).bs(7);                          // flags, colour 7
    for (int i = 0; i < 3; ++i) w.rc(0x01).rc(static_cast<std::uint8_t>(0x20 + i));
    auto r = one_stream(w, CadVersion::AC1015);
    const auto got = read_dwg_layer_record(r, DwgVersionClass::AC15, CadVersion::AC1015);
    EXPECT_FALSE(r.first_stream_error().has_value());
    EXPECT_EQ(got.name, "L");
    EXPECT_EQ(std::tuple(got.frozen, got.off, got.frozen_in_new_viewports, got.locked, got.plotted, got.line_weight),
              std::tuple(l.frozen, l.off, l.frozen_new, l.locked, l.plotted, l.weight))
        << l.flags;
    EXPECT_EQ(got.color.color, CadColor::index(7));
    EXPECT_EQ(got.xref_block, 0x20u);
    EXPECT_EQ(got.plot_style, 0x21u);
    EXPECT_FALSE(got.material.has_value());
    EXPECT_EQ(got.line_type, 0x22u);
  }
  {  // AC1014: always plotted, weight 0, no plot style or material
    BitWriter w;
    w.tv("L").bit(false).bits(2, 2).bit(false);
    w.bit(true).bit(false).bit(false).bit(true).bs(1);
    w.rc(0x01).rc(0x20).rc(0x01).rc(0x22);
    auto r = one_stream(w, CadVersion::AC1014);
    const auto got = read_dwg_layer_record(r, DwgVersionClass::AC12, CadVersion::AC1014);
    EXPECT_FALSE(r.first_stream_error().has_value());
    EXPECT_TRUE(got.frozen && got.locked && got.plotted);
    EXPECT_EQ(got.line_weight, 0);
    EXPECT_FALSE(got.plot_style.has_value());
    EXPECT_EQ(got.line_type, 0x22u);
  }
}

TEST(DwgTableRecords, BlockHeaderInsertsAndPreview) {
  BitWriter w;
  w.tv("B").bit(false).bits(2, 2).bit(false);    // name, xref flags
  w.bit(false).bit(false).bit(false).bit(false);  // not anonymous, no attributes, no xref
  w.bit(true);                                    // loaded
  w.bits(2, 2).bits(2, 2).bits(2, 2);             // base point 0,0,0
  w.tv("");                                       // xref path
  w.rc(1).rc(1).rc(1).rc(0);                      // three inserts
  w.tv("d");                                      // description
  w.bl(2).rc(0xAA).rc(0xBB);                      // preview
  // Null handle, BLOCK, first and last entity, ENDBLK, three inserts, layout.
  for (std::uint8_t h : {0x00, 0x10, 0x11, 0x12, 0x13, 0x20, 0x21, 0x22, 0x30}) {
    if (h == 0) w.rc(0x00);
    else w.rc(0x01).rc(h);
  }
  auto r = one_stream(w, CadVersion::AC1015);
  const auto b = read_dwg_block_header_record(r, DwgVersionClass::AC15);
  EXPECT_FALSE(r.first_stream_error().has_value());
  EXPECT_EQ(b.name, "B");
  EXPECT_EQ(b.loaded, true);
  EXPECT_FALSE(b.owned_count.has_value());
  EXPECT_EQ(b.description, "d");
  EXPECT_EQ(b.preview, (Bytes{0xAA, 0xBB}));
  EXPECT_EQ(b.block_entity, 0x10u);
  EXPECT_EQ(b.first_entity, 0x11u);
  EXPECT_EQ(b.last_entity, 0x12u);
  EXPECT_EQ(b.endblk_entity, 0x13u);
  EXPECT_EQ(b.insert_handles, (std::vector<std::uint64_t>{0x20, 0x21, 0x22}));
  EXPECT_EQ(b.layout, 0x30u);
}

}  // namespace common_data_test
