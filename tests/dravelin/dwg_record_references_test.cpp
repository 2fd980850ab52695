#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "dravelin/src/io/dwg/evaluation_expression.hpp"
#include "dravelin/src/io/dwg/record_references.hpp"
#include "dwg_bits.hpp"

using namespace dravelin;
using dwg_test::BitWriter;

namespace {

const TextEncoding kCp = TextEncoding::standard(StandardEncoding::Windows1252);

// A record reader with one main stream and, when given, a separate handle stream.
DwgMergedReader reader_of(const BitWriter& main, CadVersion v = CadVersion::AC1018, const BitWriter* handles = nullptr) {
  DwgMergedReader r(DwgBitReader::from_bytes(main.bytes(), v, kCp), kCp, v);
  if (handles) r.handle = DwgBitReader::from_bytes(handles->bytes(), v, kCp);
  return r;
}

std::string first_error(const DwgMergedReader& r) {
  const auto e = r.first_stream_error();
  return e ? e->text() : "";
}

}  // namespace

TEST(DwgRecordReferences, HandleCodes) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    std::uint64_t base;
    std::uint64_t expected;
    std::int64_t bits_read;
    const char* error;
  };
  const std::vector<Case> cases = {
      {"6: base + 1, no value byte", {0x61, 0xFF}, 0x20, 0x21, 8, ""},
      {"8: base - 1", {0x81, 0xFF}, 0x20, 0x1F, 8, ""},
      {"10: base + value", {0xA1, 0x05}, 0x20, 0x25, 16, ""},
      {"12: base - value", {0xC1, 0x05}, 0x20, 0x1B, 16, ""},
      {"absolute, most significant first", {0x42, 0x01, 0x02}, 0x77, 0x102, 24, ""},
      {"absolute, eight bytes", {0x58, 1, 2, 3, 4, 5, 6, 7, 8}, 0, 0x0102030405060708u, 72, ""},
      {"7 reads nothing more", {0x79, 0x11}, 0x20, 0, 8, ""},
      {"size above 8, absolute gives 0", {0x49, 1, 2}, 0x20, 0, 8, "Parse error: DWG handle exceeds 64 bits"},
      {"size above 8, relative gives the base", {0xA9, 1, 2}, 0x20, 0x20, 8,
       "Parse error: DWG handle exceeds 64 bits"},
      {"8 wraps below zero", {0x80}, 0, 0xFFFFFFFFFFFFFFFFu, 8, ""},
      {"10 wraps above 64 bits", {0xA1, 0x02}, 0xFFFFFFFFFFFFFFFFu, 1, 16, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    BitWriter w;
    for (auto b : c.bytes) w.rc(b);
    auto r = reader_of(w);
    EXPECT_EQ(read_handle_reference_from(r, c.base), c.expected);
    EXPECT_EQ(r.main.bit_position(), c.bits_read);
    EXPECT_EQ(first_error(r), c.error);
  }
}

TEST(DwgRecordReferences, HandleStreamAndOwnHandle) {
  BitWriter main;
  main.rc(0x42).rc(0x09).rc(0x09);
  BitWriter handles;
  handles.rc(0x61).rc(0xA1).rc(0x03);
  auto r = reader_of(main, CadVersion::AC1018, &handles);
  r.own_handle = 0x40;
  EXPECT_EQ(read_handle_reference_from_own(r), 0x41u);  // from the handle stream, not the main one
  EXPECT_EQ(handle_stream_bits_remaining(r), 16u);
  EXPECT_EQ(read_handle_reference_from(r, 0x10), 0x13u);
  EXPECT_EQ(handle_stream_bits_remaining(r), 0u);
  EXPECT_EQ(r.main.bit_position(), 0);
}

TEST(DwgRecordReferences, BitsRemainingStopAtTheFirstError) {
  BitWriter main;
  main.rc(1).bit(true);
  BitWriter handles;
  handles.rc(0).rc(0);
  {
    auto r = reader_of(main, CadVersion::AC1018);  // no handle stream: the main stream's bits
    r.main.read_bit();
    EXPECT_EQ(handle_stream_bits_remaining(r), 15u);
  }
  {
    // A failed main stream leaves nothing to read, even with the handle stream intact.
    auto r = reader_of(main, CadVersion::AC1018, &handles);
    EXPECT_EQ(handle_stream_bits_remaining(r), 16u);
    r.main.seek_bits(16);
    r.main.read_byte();
    ASSERT_TRUE(r.main.has_error());
    EXPECT_EQ(handle_stream_bits_remaining(r), 0u);
  }
  {
    auto r = reader_of(main, CadVersion::AC1018, &handles);
    r.handle->read_bytes_vec(3);
    EXPECT_EQ(handle_stream_bits_remaining(r), 0u);
  }
}

TEST(DwgRecordReferences, CheckedCounts) {
  struct Case {
    const char* what;
    std::uint32_t count;
    std::int32_t expected;
    const char* error;
  };
  // The record after the count: 62 main bits and an empty handle stream.
  const std::vector<Case> cases = {
      {"fits", 20, 20, ""},
      {"all the bits", 62, 62, ""},
      {"one too many", 63, 0, "Parse error: Invalid DWG array count 63: 62 record bits remain"},
      {"negative", 0xFFFFFFFFu, 0, "Parse error: Invalid DWG array count -1: 62 record bits remain"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    BitWriter w;
    w.bl(c.count);
    while (w.size_bits() < 96) w.bit(false);
    const BitWriter no_handles;
    auto r = reader_of(w, CadVersion::AC1018, &no_handles);
    EXPECT_EQ(r.read_checked_count(), c.expected);
    EXPECT_EQ(first_error(r), c.error);
  }
}

TEST(DwgEvaluationExpression, Values) {
  struct Case {
    const char* what;
    std::int16_t code;
    void (*write)(BitWriter&);
    EvaluationValue expected;
    std::int64_t main_bits;
  };
  const std::vector<Case> cases = {
      {"10 is two raw doubles", 10, [](BitWriter& w) { w.rd(1.5).rd(-2.25); }, std::array<double, 2>{1.5, -2.25}, 128},
      {"11 too", 11, [](BitWriter& w) { w.rd(3).rd(4); }, std::array<double, 2>{3, 4}, 128},
      {"40 with prefix 01 is 1.0", 40, [](BitWriter& w) { w.bits(1, 2); }, 1.0, 2},
      {"40 with prefix 10 is 0.0", 40, [](BitWriter& w) { w.bits(2, 2); }, 0.0, 2},
      {"40 with a full double", 40, [](BitWriter& w) { w.bd(0.125); }, 0.125, 66},
      {"70 a bit-short", 70, [](BitWriter& w) { w.bits(1, 2).rc(9); }, std::int16_t{9}, 10},
      {"90 a bit-long", 90, [](BitWriter& w) { w.bl(70000); }, std::int32_t{70000}, 34},
      {"1 a text in the main stream before 2007", 1, [](BitWriter& w) { w.tv("ab"); }, std::string("ab"), 34},
      {"91 a handle against the own handle", 91, [](BitWriter& w) { w.rc(0x61); }, EvaluationHandle{0x31}, 8},
      {"-9999 reads nothing", kNoEvaluationValue, [](BitWriter&) {}, std::monostate{}, 0},
      {"an unlisted code reads nothing", 42, [](BitWriter&) {}, std::monostate{}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    BitWriter w;
    c.write(w);
    w.rc(0);
    auto r = reader_of(w);
    r.own_handle = 0x30;
    EXPECT_EQ(read_eval_variant(r, c.code), c.expected);
    EXPECT_EQ(r.main.bit_position(), c.main_bits);
    EXPECT_EQ(first_error(r), "");
  }
}

TEST(DwgEvaluationExpression, TextComesFromTheTextStreamFrom2007) {
  BitWriter main;
  main.rc(0xAB);
  auto r = reader_of(main, CadVersion::AC1021);
  BitWriter texts;
  texts.tu(u"xy");
  r.text = DwgBitReader::from_bytes(texts.bytes(), CadVersion::AC1021, kCp);
  r.text->set_text_cursor(0);
  EXPECT_EQ(read_eval_variant(r, 1), EvaluationValue(std::string("xy")));
  EXPECT_EQ(r.main.bit_position(), 0);
}

TEST(DwgEvaluationExpression, Expression) {
  {
    BitWriter w;
    w.bl(7).bl(98).bl(99).bs(static_cast<std::uint16_t>(kNoEvaluationValue)).bl(90);
    auto r = reader_of(w);
    const EvaluationExpression e = read_eval_expr(r);
    EXPECT_EQ(e, (EvaluationExpression{7, 98, 99, kNoEvaluationValue, std::monostate{}, 90}));
    EXPECT_EQ(first_error(r), "");
  }
  {
    BitWriter w;
    w.bl(1).bl(2).bl(3).bits(1, 2).rc(40).bits(1, 2).bl(4);
    auto r = reader_of(w);
    EXPECT_EQ(read_eval_expr(r), (EvaluationExpression{1, 2, 3, 40, 1.0, 4}));
  }
  {  // cut short: zeros after the first error, which the reader keeps
    BitWriter w;
    w.bl(1).bits(0, 3);
    auto r = reader_of(w);
    const EvaluationExpression e = read_eval_expr(r);
    EXPECT_EQ(e.header, 1);
    EXPECT_EQ(e.value_90, 0);
    EXPECT_NE(first_error(r), "");
  }
}

TEST(DwgEvaluationExpression, BitLongLists) {
  BitWriter w;
  w.bl(5).bl(6).bits(1, 2).rc(7).bits(2, 2);
  {
    auto r = reader_of(w);
    EXPECT_EQ(read_bit_long_list(r, 3, 7), (std::vector<std::int32_t>{5, 6, 7, 0}));
  }
  {
    auto r = reader_of(w);
    EXPECT_TRUE(read_bit_long_list(r, 7, 3).empty());
    EXPECT_TRUE(read_bit_long_list(r, 4, 4).empty());
    EXPECT_EQ(r.main.bit_position(), 0);
  }
  {  // a range the record cannot hold is refused before anything is reserved
    auto r = reader_of(w);
    EXPECT_TRUE(read_bit_long_list(r, 0, 0x7FFFFFFF).empty());
    EXPECT_NE(first_error(r), "");
    auto r2 = reader_of(w);
    EXPECT_TRUE(read_bit_long_list(r2, INT64_MIN, INT64_MAX).empty());
    EXPECT_NE(first_error(r2), "");
  }
}
