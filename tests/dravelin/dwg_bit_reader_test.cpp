#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "dravelin/src/io/dwg/bit_reader.hpp"
#include "dwg_bits.hpp"

using namespace dravelin;
using dwg_test::BitWriter;

namespace {

DwgBitReader reader_of(const BitWriter& w, CadVersion v = CadVersion::AC1018) {
  return DwgBitReader::from_bytes(w.bytes(), v);
}

std::string error_text(const DwgBitReader& r) {
  const auto e = r.bit_reader_error();
  if (!e) return {};
  const auto* p = std::get_if<codec_error::Parse>(&e->kind());
  return p ? p->text : "(not a parse error)";
}

struct IntCase {
  const char* name;
  CadVersion version;
  std::function<void(BitWriter&)> build;
  std::function<std::uint64_t(DwgBitReader&)> read;
  std::uint64_t expected;
  std::int64_t bits_consumed;
};

TEST(DwgBitReader, IntegerCodesAndHandles) {
  const auto i64 = [](std::int64_t v) { return static_cast<std::uint64_t>(v); };
  const std::vector<IntCase> cases = {
      {"BS code 3 is 256", CadVersion::AC1015, [](BitWriter& w) { w.bits(3, 2); },
       [](DwgBitReader& r) { return std::uint64_t(r.read_bit_short()); }, 256, 2},
      {"BS code 2 is 0", CadVersion::AC1015, [](BitWriter& w) { w.bits(2, 2).rc(0xFF); },
       [](DwgBitReader& r) { return std::uint64_t(r.read_bit_short()); }, 0, 2},
      {"BS code 1 reads one byte", CadVersion::AC1015, [](BitWriter& w) { w.bits(1, 2).rc(0xC8); },
       [](DwgBitReader& r) { return std::uint64_t(r.read_bit_short()); }, 200, 10},
      {"BS code 0 reads a signed short", CadVersion::AC1015, [](BitWriter& w) { w.bs(0xFFFB); },
       [&](DwgBitReader& r) { return i64(r.read_bit_short()); }, i64(-5), 18},
      {"BL code 3 is 0", CadVersion::AC1015, [](BitWriter& w) { w.bits(3, 2).rl(0x12345678); },
       [](DwgBitReader& r) { return std::uint64_t(r.read_bit_long()); }, 0, 2},
      {"BL code 0 reads four bytes", CadVersion::AC1015, [](BitWriter& w) { w.bl(0x89ABCDEF); },
       [&](DwgBitReader& r) { return i64(r.read_bit_long()); }, i64(std::int32_t(0x89ABCDEF)), 34},
      {"BLL 000 is 0", CadVersion::AC1015, [](BitWriter& w) { w.bits(0, 3).rc(0xFF); },
       [](DwgBitReader& r) { return r.read_bit_long_long(); }, 0, 3},
      {"BLL 111 reads seven bytes low first", CadVersion::AC1015,
       [](BitWriter& w) { w.bits(7, 3); for (int i = 1; i <= 7; ++i) w.rc(std::uint8_t(i)); },
       [](DwgBitReader& r) { return r.read_bit_long_long(); }, 0x07060504030201, 59},
      {"OT before AC1024 is a BS", CadVersion::AC1018, [](BitWriter& w) { w.bits(1, 2).rc(0x12); },
       [](DwgBitReader& r) { return std::uint64_t(r.read_object_type()); }, 0x12, 10},
      {"OT AC1024 code 1 adds 0x1F0", CadVersion::AC1024, [](BitWriter& w) { w.bits(1, 2).rc(0x12); },
       [](DwgBitReader& r) { return std::uint64_t(r.read_object_type()); }, 0x202, 10},
      {"OT AC1024 code 2 reads two bytes", CadVersion::AC1032, [](BitWriter& w) { w.bits(2, 2).rc(0x34).rc(0x12); },
       [](DwgBitReader& r) { return std::uint64_t(r.read_object_type()); }, 0x1234, 18},
      {"handle 0x6C is base + 1", CadVersion::AC1015, [](BitWriter& w) { w.rc(0x6C); },
       [](DwgBitReader& r) { return r.read_handle_reference(0x100); }, 0x101, 8},
      {"handle 0x8C is base - 1", CadVersion::AC1015, [](BitWriter& w) { w.rc(0x8C); },
       [](DwgBitReader& r) { return r.read_handle_reference(0x100); }, 0xFF, 8},
      {"handle 0x72 is 0, no counter bytes", CadVersion::AC1015, [](BitWriter& w) { w.rc(0x72).rc(1).rc(2); },
       [](DwgBitReader& r) { return r.read_handle_reference(0x100); }, 0, 8},
      {"handle bytes are big-endian", CadVersion::AC1015, [](BitWriter& w) { w.rc(0x52).rc(0x12).rc(0x34); },
       [](DwgBitReader& r) { return r.read_handle_reference(0x100); }, 0x1234, 24},
      {"handle 0xA1 adds the value", CadVersion::AC1015, [](BitWriter& w) { w.rc(0xA1).rc(0x05); },
       [](DwgBitReader& r) { return r.read_handle_reference(0x100); }, 0x105, 16},
      {"plain handle code 12 wraps", CadVersion::AC1015, [](BitWriter& w) { w.rc(0xC1).rc(0x05); },
       [](DwgBitReader& r) { return r.read_plain_handle_reference(); }, i64(-5), 16},
      {"plain handle code 8 wraps to all ones", CadVersion::AC1015, [](BitWriter& w) { w.rc(0x80); },
       [](DwgBitReader& r) { return r.read_plain_handle_reference(); }, ~std::uint64_t{0}, 8},
      {"RC at an odd bit", CadVersion::AC1015, [](BitWriter& w) { w.bits(1, 3).rc(0xA5); },
       [](DwgBitReader& r) { r.read_bit(); r.read_2bits(); return std::uint64_t(r.read_byte()); }, 0xA5, 11},
      {"BB across a byte boundary", CadVersion::AC1015, [](BitWriter& w) { w.bits(0, 7).bits(2, 2); },
       [](DwgBitReader& r) { for (int i = 0; i < 7; ++i) r.read_bit(); return std::uint64_t(r.read_2bits()); }, 2, 9},
      {"BB ending a byte", CadVersion::AC1015, [](BitWriter& w) { w.bits(0, 6).bits(3, 2).bits(1, 2); },
       [](DwgBitReader& r) { r.read_bit_long_long(); r.read_bit(); r.read_bit(); r.read_bit();
                             return std::uint64_t(r.read_2bits() * 4 + r.read_2bits()); }, 13, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BitWriter w;
    c.build(w);
    auto r = reader_of(w, c.version);
    EXPECT_EQ(c.read(r), c.expected);
    EXPECT_EQ(r.bit_position(), c.bits_consumed);
    EXPECT_EQ(error_text(r), "");
  }
}

struct RealCase {
  const char* name;
  CadVersion version;
  std::function<void(BitWriter&)> build;
  std::function<double(DwgBitReader&)> read;
  double expected;
  std::int64_t bits_consumed;
};

TEST(DwgBitReader, RealCodes) {
  constexpr double d = 1.5;  // image 00 00 00 00 00 00 F8 3F
  const std::vector<RealCase> cases = {
      {"BD code 1 is 1.0", CadVersion::AC1015, [](BitWriter& w) { w.bits(1, 2); },
       [](DwgBitReader& r) { return r.read_bit_double(); }, 1.0, 2},
      {"BD code 2 is 0.0", CadVersion::AC1015, [](BitWriter& w) { w.bits(2, 2); },
       [](DwgBitReader& r) { return r.read_bit_double(); }, 0.0, 2},
      {"BD code 0 is a raw double", CadVersion::AC1015, [](BitWriter& w) { w.bd(-2.25); },
       [](DwgBitReader& r) { return r.read_bit_double(); }, -2.25, 66},
      {"DD code 0 is the default", CadVersion::AC1015, [](BitWriter& w) { w.bits(0, 2); },
       [&](DwgBitReader& r) { return r.read_bit_double_with_default(d); }, d, 2},
      {"DD code 1 replaces the low four bytes", CadVersion::AC1015,
       [](BitWriter& w) { w.bits(1, 2).rc(1).rc(0).rc(0).rc(0); },
       [&](DwgBitReader& r) { return r.read_bit_double_with_default(d); },
       std::bit_cast<double>(std::uint64_t{0x3FF8000000000001}), 34},
      {"DD code 2 replaces bytes 4, 5 then 0-3", CadVersion::AC1015,
       [](BitWriter& w) { w.bits(2, 2).rc(0x11).rc(0x22).rc(1).rc(2).rc(3).rc(4); },
       [&](DwgBitReader& r) { return r.read_bit_double_with_default(d); },
       std::bit_cast<double>(std::uint64_t{0x3FF8221104030201}), 50},
      {"DD code 3 is a raw double", CadVersion::AC1015, [](BitWriter& w) { w.bits(3, 2).rd(7.0); },
       [&](DwgBitReader& r) { return r.read_bit_double_with_default(d); }, 7.0, 66},
      {"BT from AC1015: bit 1 is 0", CadVersion::AC1015, [](BitWriter& w) { w.bit(true).bd(3.0); },
       [](DwgBitReader& r) { return r.read_bit_thickness(); }, 0.0, 1},
      {"BT from AC1015: bit 0 then BD", CadVersion::AC1015, [](BitWriter& w) { w.bit(false).bits(1, 2); },
       [](DwgBitReader& r) { return r.read_bit_thickness(); }, 1.0, 3},
      {"BT before AC1015 is a BD", CadVersion::AC1014, [](BitWriter& w) { w.bits(1, 2); },
       [](DwgBitReader& r) { return r.read_bit_thickness(); }, 1.0, 2},
      {"BE from AC1015: bit 1 is +Z", CadVersion::AC1015, [](BitWriter& w) { w.bit(true); },
       [](DwgBitReader& r) { auto p = r.read_bit_extrusion(); return p.x + 10 * p.y + 100 * p.z; }, 100.0, 1},
      {"BE before AC1015 is 3BD", CadVersion::AC1014, [](BitWriter& w) { w.bits(1, 2).bits(2, 2).bits(1, 2); },
       [](DwgBitReader& r) { auto p = r.read_bit_extrusion(); return p.x + 10 * p.y + 100 * p.z; }, 101.0, 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BitWriter w;
    c.build(w);
    auto r = reader_of(w, c.version);
    EXPECT_EQ(c.read(r), c.expected);
    EXPECT_EQ(r.bit_position(), c.bits_consumed);
    EXPECT_EQ(error_text(r), "");
  }
}

TEST(DwgBitReader, ShortageRecordsTheFirstErrorAndZerosEveryLaterRead) {
  BitWriter w;
  w.bits(0b101, 3).bits(0b11111, 5);
  auto r = reader_of(w);
  r.read_bit(); r.read_bit(); r.read_bit();
  EXPECT_EQ(r.read_byte(), 0);
  EXPECT_EQ(error_text(r), "Truncated DWG stream at bit 3: requested 8 bits, 5 remain");
  EXPECT_EQ(r.bit_position(), 3);
  EXPECT_FALSE(r.read_bit());
  EXPECT_EQ(r.read_bit_short(), 0);  // the bits left would have made a BS of 256
  EXPECT_EQ(r.read_bit_double(), 0.0);
  EXPECT_EQ(r.read_variable_text(), "");
  EXPECT_EQ(r.bit_position(), 3);
  EXPECT_EQ(error_text(r), "Truncated DWG stream at bit 3: requested 8 bits, 5 remain");
}

TEST(DwgBitReader, MessagesOfTheOtherFailures) {
  {
    BitWriter w;
    w.rc(0x09);
    for (int i = 0; i < 9; ++i) w.rc(0xFF);
    auto r = reader_of(w);
    EXPECT_EQ(r.read_plain_handle_reference(), 0u);
    EXPECT_EQ(error_text(r), "DWG handle exceeds 64 bits");
    EXPECT_EQ(r.bit_position(), 8);  // the counter bytes are not consumed
  }
  {
    BitWriter w;
    w.rc(1).rc(2);
    auto r = reader_of(w);
    r.seek_bits(16);
    EXPECT_EQ(error_text(r), "");
    r.seek_bits(17);
    EXPECT_EQ(error_text(r), "DWG bit seek exceeds input data");
  }
  {
    // A readable end past the buffer (a record reader's narrowing gone wrong) reads zeros.
    BitWriter w;
    w.rc(0xAB);
    auto r = reader_of(w);
    r.set_end_bit(64);
    EXPECT_EQ(r.read_byte(), 0xAB);
    EXPECT_EQ(r.read_byte(), 0);
    EXPECT_EQ(error_text(r), "Read past the end of DWG data");
  }
  {
    BitWriter w;
    w.rc(1).rc(2);
    auto r = reader_of(w);
    EXPECT_TRUE(r.read_bytes_vec(std::uint64_t{1} << 61).empty());
    EXPECT_EQ(error_text(r), "DWG byte length overflows stream bounds");
  }
  {
    BitWriter w;
    w.rc(1).rc(2);
    auto r = reader_of(w);
    EXPECT_TRUE(r.read_bytes_vec(3).empty());  // empty, not three zeros
    EXPECT_EQ(error_text(r), "Truncated DWG stream at bit 0: requested 24 bits, 16 remain");
  }
}

TEST(DwgBitReader, RawByteRunsAtEveryAlignmentMatchSingleReads) {
  std::vector<std::uint8_t> data(70);
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 37 + 11);
  for (int skip = 0; skip < 8; ++skip) {
    SCOPED_TRACE(skip);
    auto a = DwgBitReader::from_bytes(data, CadVersion::AC1018);
    auto b = DwgBitReader::from_bytes(data, CadVersion::AC1018);
    for (int i = 0; i < skip; ++i) { a.read_bit(); b.read_bit(); }
    const auto run = a.read_bytes_vec(60);
    ASSERT_EQ(run.size(), 60u);
    for (std::size_t i = 0; i < run.size(); ++i) ASSERT_EQ(run[i], b.read_byte()) << i;
    EXPECT_EQ(a.bit_position(), b.bit_position());
    EXPECT_EQ(a.read_2bits(), b.read_2bits());  // the byte in hand after the run is right
  }
}

TEST(DwgBitReader, OptionalReadsAnswerNoneWithoutAnError) {
  BitWriter w;
  w.bits(0, 2).bits(0xFF, 8);  // BB 0 and only 8 of the 32 bits of its RL
  {
    auto r = reader_of(w);
    r.set_end_bit(10);
    EXPECT_EQ(r.try_read_bit_long(), std::optional<std::int32_t>(0));
    EXPECT_EQ(error_text(r), "");
  }
  {
    auto r = reader_of(w);
    r.set_end_bit(10);
    EXPECT_EQ(r.try_read_bit_short(), std::nullopt);
    EXPECT_EQ(error_text(r), "");
  }
  {
    BitWriter t;
    t.bs(5).rc('a');  // five characters announced, one present
    auto r = reader_of(t, CadVersion::AC1015);
    EXPECT_EQ(r.try_read_variable_text(), std::nullopt);
    EXPECT_EQ(error_text(r), "");
  }
}

TEST(DwgBitReader, Texts) {
  {
    BitWriter w;
    w.bs(0xFFFB).rc('x');  // length -5
    auto r = reader_of(w, CadVersion::AC1015);
    EXPECT_EQ(r.read_variable_text(), "");
    EXPECT_EQ(r.bit_position(), 18);
  }
  {
    BitWriter w;
    w.tv(std::string("caf\xE9\0", 5)).tv("\\U+00E9!");
    auto r = reader_of(w, CadVersion::AC1018);
    EXPECT_EQ(r.read_variable_text(), "caf\xC3\xA9");  // windows-1252, NUL removed
    EXPECT_EQ(r.read_variable_text(), "\xC3\xA9!");
  }
  {
    BitWriter w;
    w.tu(u"A\xD800" u"b");  // a lone surrogate
    auto r = reader_of(w, CadVersion::AC1021);
    EXPECT_EQ(r.read_variable_text(), "A\xEF\xBF\xBD" "b");
  }
  {
    // From AC1021 a reader with a text cursor takes texts there, in order, without moving.
    BitWriter w;
    w.bits(1, 2).bits(0, 3);  // main stream: a BS of 1.0's code and padding
    w.tu(u"ab").tu(u"xyz");
    auto r = reader_of(w, CadVersion::AC1024);
    r.set_text_cursor(5);
    r.read_bit();
    EXPECT_EQ(r.read_variable_text(), "ab");
    EXPECT_EQ(r.bit_position(), 1);
    EXPECT_EQ(r.text_cursor(), 5 + 18 + 32);
    EXPECT_EQ(r.read_variable_text(), "xyz");
    EXPECT_EQ(r.text_cursor(), 5 + 18 + 32 + 18 + 48);
    EXPECT_EQ(r.read_bit(), true);
    EXPECT_EQ(error_text(r), "");
  }
}

TEST(DwgBitReader, Colours) {
  struct Case {
    const char* name;
    CadVersion version;
    std::function<void(BitWriter&)> build;
    EntityColorField expected;
  };
  const std::vector<Case> cases = {
      {"true colour and explicit transparency", CadVersion::AC1018,
       [](BitWriter& w) { w.bs(0xA000).bl(0xC2FF8000).bl(0x020000CC); },
       {CadColor::rgb(255, 128, 0), 2, 0x33, false}},
      {"colour-book handle wins over true colour", CadVersion::AC1018,
       [](BitWriter& w) { w.bs(0xC005); }, {CadColor::index(5), 0, 0, true}},
      {"0 is by block", CadVersion::AC1018, [](BitWriter& w) { w.bits(2, 2); }, {CadColor::by_block(), 0, 0, false}},
      {"true colour by layer", CadVersion::AC1018, [](BitWriter& w) { w.bs(0x8000).bl(0xC0000000); },
       {CadColor::by_layer(), 0, 0, false}},
      {"true colour method with an index", CadVersion::AC1018, [](BitWriter& w) { w.bs(0x8000).bl(0xC3000009); },
       {CadColor::index(9), 0, 0, false}},
      {"transparency by block", CadVersion::AC1018, [](BitWriter& w) { w.bs(0x2000 | 256).bl(0x01000000); },
       {CadColor::by_layer(), 1, 0, false}},
      {"before AC1018 a plain colour number", CadVersion::AC1015, [](BitWriter& w) { w.bs(0x2005); },
       {CadColor::index(7), 0, 0, false}},
      {"colour number 257 is none", CadVersion::AC1015, [](BitWriter& w) { w.bs(257); },
       {CadColor::by_entity(), 0, 0, false}},
      {"before AC1018 a layer switched off", CadVersion::AC1015, [](BitWriter& w) { w.bs(0xFFFD); },
       {CadColor::index(3), 0, 0, false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BitWriter w;
    c.build(w);
    auto r = reader_of(w, c.version);
    EXPECT_EQ(r.read_entity_color(), c.expected);
    EXPECT_EQ(r.bit_position(), static_cast<std::int64_t>(w.size_bits()));
    EXPECT_EQ(error_text(r), "");
  }
  const std::vector<std::pair<std::uint32_t, CadColor>> cmc = {
      {0xC3000000, CadColor::by_block()},
      {0xC8000000, CadColor::by_entity()},
      {0xC0000000, CadColor::by_layer()},
      {0xC2102030, CadColor::rgb(0x10, 0x20, 0x30)},
  };
  for (const auto& [value, colour] : cmc) {
    SCOPED_TRACE(value);
    BitWriter w;
    w.bs(0).bl(value).rc(3).tv("name").tv("book").bit(true);
    auto r = reader_of(w, CadVersion::AC1018);
    EXPECT_EQ(r.read_cmc_color_value(), colour);
    EXPECT_TRUE(r.read_bit());  // both texts were consumed
  }
}

}  // namespace
