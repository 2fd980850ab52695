#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "dravelin/src/io/dwg/classes_reader.hpp"
#include "dravelin/src/io/dwg/handle_map.hpp"
#include "dravelin/src/io/dwg/merged_reader.hpp"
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
  w.bs(number).bs(0x401).tv("ObjectDBX Classes").tv("Ac" + dxf).tv(dxf).bit(false).bs(item_id);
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
    EXPECT_EQ((*got->begin()).application_name, "ObjectDBX Classes");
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
    w.bs(501).bs(0).tv("ObjectDBX Classes");
    const auto got = read_dwg_classes_section(classes_section(w.bytes()), CadVersion::AC1015, 0, cp);
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(names(*got), "LAYOUT/500 ");
  }
  {  // AC1027, maintenance 4: the data after a second size word; texts in the string stream
    BitWriter text;
    text.tu(u"ObjectDBX Classes").tu(u"AcDbLayout").tu(u"LAYOUT");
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
