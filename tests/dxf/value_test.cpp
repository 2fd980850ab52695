#include <gtest/gtest.h>

#include "dxf_test_util.hpp"

#include <cmath>
#include <limits>
#include <string>

#include "dxf/print.hpp"
#include "dxf/number.hpp"
#include "dxf/sections.hpp"
#include "dxf/value.hpp"

#include <tbb/task_arena.h>

using namespace ovik::dxf;

using namespace dxf_test;

namespace {

}  // namespace

TEST(DxfValue, KindsKeepTheirContentsAndTextsOfAnyLength) {
  EXPECT_EQ(sizeof(DxfTag), 16u);
  EXPECT_EQ(DxfValue().kind(), DxfValue::Kind::Text);
  EXPECT_EQ(DxfValue().text(), "");
  EXPECT_EQ(int(DxfValue::from_real(1.5).kind()), 1);
  EXPECT_EQ(int(DxfValue::from_integer(-7).kind()), 2);
  EXPECT_EQ(int(DxfValue::from_bool(true).kind()), 3);
  EXPECT_EQ(int(DxfValue::from_binary("AB").kind()), 4);
  EXPECT_EQ(DxfValue::from_real(1.5).real(), 1.5);
  EXPECT_EQ(DxfValue::from_integer(std::numeric_limits<std::int64_t>::min()).integer(),
            std::numeric_limits<std::int64_t>::min());
  EXPECT_TRUE(DxfValue::from_bool(true).boolean());
  // Asking a value for another kind's contents gives a neutral result, never garbage.
  EXPECT_EQ(DxfValue::from_text("12").integer(), 0);
  EXPECT_EQ(DxfValue::from_integer(12).text(), "");

  // Inline (up to 11 bytes), exactly at the boundary, and on the heap; copies and moves.
  for (std::string s : {std::string(""), std::string("AcDbEntity"), std::string("AcDbPolylin"),
                        std::string("AcDbPolyline"), std::string(5000, 'x')}) {
    DxfValue v = DxfValue::from_text(s);
    EXPECT_EQ(v.text(), s);
    DxfValue copy = v;
    EXPECT_EQ(copy.text(), s);
    DxfValue moved = std::move(v);
    EXPECT_EQ(moved.text(), s);
    EXPECT_EQ(v.text(), "");  // NOLINT: a moved-from value is an empty text
    copy = moved;
    moved = DxfValue::from_integer(3);
    EXPECT_EQ(copy.text(), s);
    EXPECT_EQ(copy, DxfValue::from_text(s));
    EXPECT_NE(copy, DxfValue::from_binary(s));
  }
  EXPECT_NE(DxfValue::from_real(0.0), DxfValue::from_real(-0.0));
}

TEST(DxfValue, ConversionsNeverFail) {
  struct Case { DxfValue v; std::int64_t i; double d; };
  const double big = 1e300;
  const Case cases[] = {
      {DxfValue::from_text(" 42 "), 42, 42.0},
      {DxfValue::from_text("1.9"), 1, 1.9},
      {DxfValue::from_text("-1.9"), -1, -1.9},
      {DxfValue::from_text("1e3"), 1000, 1000.0},
      {DxfValue::from_text(""), 0, 0.0},
      {DxfValue::from_text("-"), 0, 0.0},
      {DxfValue::from_text("12abc"), 0, 0.0},
      {DxfValue::from_text("0x1F"), 0, 0.0},
      {DxfValue::from_text("1 2"), 0, 0.0},
      {DxfValue::from_text("+-1"), 0, 0.0},
      {DxfValue::from_text("\xC2\xA0" "7\xE3\x80\x80"), 7, 7.0},  // U+00A0 and U+3000 trimmed
      {DxfValue::from_text("99999999999999999999"), std::numeric_limits<std::int64_t>::max(), 1e20},
      {DxfValue::from_text("nan"), 0, 0.0},
      {DxfValue::from_text("inf"), 0, 0.0},
      {DxfValue::from_text("1e400"), 0, 0.0},
      {DxfValue::from_text(" 2.5 "), 2, 2.5},
      {DxfValue::from_text(".5"), 0, 0.5},
      {DxfValue::from_real(big), std::numeric_limits<std::int64_t>::max(), big},
      {DxfValue::from_real(-big), std::numeric_limits<std::int64_t>::min(), -big},
      {DxfValue::from_real(std::numeric_limits<double>::quiet_NaN()), 0, 0.0},
      {DxfValue::from_real(std::numeric_limits<double>::infinity()), 0, 0.0},
      {DxfValue::from_integer(-5), -5, -5.0},
      {DxfValue::from_bool(true), 1, 1.0},
      {DxfValue::from_binary("12"), 0, 0.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(dxf_value_to_string(c.v));
    EXPECT_EQ(dxf_value_as_i64(c.v), c.i);
    EXPECT_EQ(dxf_value_as_f64(c.v), c.d);
  }
  EXPECT_EQ(dxf_value_to_string(DxfValue::from_text("  a  ")), "  a  ");
  EXPECT_EQ(dxf_value_to_string(DxfValue::from_integer(-12)), "-12");
  EXPECT_EQ(dxf_value_to_string(DxfValue::from_bool(false)), "0");
  EXPECT_EQ(dxf_value_to_string(DxfValue::from_real(2.0)), "2.0");
}

TEST(DxfValue, NumberGrammar) {
  EXPECT_EQ(parse_dxf_i64("-9223372036854775808"), std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(parse_dxf_i64("9223372036854775807"), std::numeric_limits<std::int64_t>::max());
  EXPECT_FALSE(parse_dxf_i64("9223372036854775808"));
  EXPECT_FALSE(parse_dxf_i64("+"));
  EXPECT_FALSE(parse_dxf_i64("--1"));
  EXPECT_EQ(parse_dxf_i64("+0012"), 12);
  EXPECT_EQ(parse_dxf_i32("-2147483648"), std::numeric_limits<std::int32_t>::min());
  EXPECT_FALSE(parse_dxf_i32("2147483648"));
  EXPECT_EQ(parse_dxf_f64("+1.5E+2"), 150.0);
  EXPECT_EQ(parse_dxf_f64("5."), 5.0);
  EXPECT_EQ(parse_dxf_f64("4.9406564584124654E-324"), std::numeric_limits<double>::denorm_min());
  EXPECT_TRUE(std::signbit(*parse_dxf_f64("-1e-400")));
  EXPECT_EQ(*parse_dxf_f64("1e-400"), 0.0);
  EXPECT_FALSE(parse_dxf_f64("1e"));
  EXPECT_FALSE(parse_dxf_f64("."));
  EXPECT_FALSE(parse_dxf_f64("1e5x"));
  EXPECT_FALSE(parse_dxf_f64("1_0"));
}

TEST(DxfValue, DoubleText) {
  struct Case { double x; const char* text; };
  const Case cases[] = {
      {1, "1.0"}, {0.1, "0.1"}, {-2.5, "-2.5"}, {0, "0.0"}, {-0.0, "-0.0"},
      {1e15, "1000000000000000.0"}, {1e-10, "0.0000000001"}, {1.5e-10, "0.00000000015"},
      {1e16, "1.0E+16"}, {1.2345e20, "1.2345E+20"}, {-3e-11, "-3.0E-11"},
      {5e-324, "5.0E-324"}, {std::numeric_limits<double>::max(), "1.7976931348623157E+308"},
      {std::numeric_limits<double>::quiet_NaN(), "0.0"}, {-std::numeric_limits<double>::infinity(), "0.0"},
      {9999999999999998, "9999999999999998.0"}, {9.99e-11, "9.99E-11"}, {123.456, "123.456"},
      {1e100, "1.0E+100"}, {100, "100.0"}, {0.000123, "0.000123"},
  };
  for (const auto& c : cases) EXPECT_EQ(format_dxf_double(c.x), c.text) << c.text;
  std::string out = "x=";
  append_dxf_double(out, 1);
  EXPECT_EQ(out, "x=1.0");
}

TEST(DxfValue, GroupClasses) {
  EXPECT_EQ(dxf_group_class(1004), DxfGroupClass::Binary);
  EXPECT_EQ(dxf_group_class(1005), DxfGroupClass::Text);
  EXPECT_EQ(dxf_group_class(1071), DxfGroupClass::Int32);
  EXPECT_EQ(dxf_group_class(1070), DxfGroupClass::Int16);
  EXPECT_EQ(dxf_group_class(999), DxfGroupClass::Text);
  EXPECT_EQ(dxf_group_class(-1), DxfGroupClass::Text);
  EXPECT_EQ(dxf_group_class(10), DxfGroupClass::Real);
  EXPECT_EQ(dxf_group_class(59), DxfGroupClass::Real);
  EXPECT_EQ(dxf_group_class(60), DxfGroupClass::Int16);
  EXPECT_EQ(dxf_group_class(160), DxfGroupClass::Int64);
  EXPECT_EQ(dxf_group_class(290), DxfGroupClass::Bool);
  EXPECT_EQ(dxf_group_class(319), DxfGroupClass::Binary);
  EXPECT_EQ(dxf_group_class(469), DxfGroupClass::Real);
  EXPECT_EQ(dxf_group_class(1072), DxfGroupClass::Text);
  EXPECT_EQ(dxf_group_class(std::numeric_limits<std::int32_t>::min()), DxfGroupClass::Text);
}

TEST(DxfSections, SplitsSectionsWithoutCopying) {
  const std::vector<DxfTag> tags = {text(0, "SECTION"), text(2, "HEADER "), text(9, "$ACADVER"),
                                    text(1, "AC1032"), text(0, "ENDSEC"), text(0, "SECTION"),
                                    text(0, "LINE"), text(8, "0"), text(0, "ENDSEC"), text(0, "SECTION"),
                                    text(2, " ENTITIES"), text(0, "LINE"), text(0, "EOF"), text(0, "SECTION"),
                                    text(2, "X"), text(0, "CIRCLE")};
  const auto s = split_dxf_sections(tags);
  ASSERT_EQ(s.size(), 4u);
  EXPECT_EQ(s[0].name, "HEADER");
  EXPECT_EQ(s[0].tags.size(), 2u);
  EXPECT_EQ(s[0].tags.data(), tags.data() + 2);
  EXPECT_EQ(s[1].name, "");  // the 0/LINE after SECTION fills the name slot
  ASSERT_EQ(s[1].tags.size(), 1u);
  EXPECT_EQ(s[1].tags[0], text(8, "0"));
  EXPECT_EQ(s[2].name, " ENTITIES");
  EXPECT_EQ(s[2].tags.size(), 1u);  // ends at EOF
  EXPECT_EQ(s[3].tags.size(), 1u);  // neither ENDSEC nor EOF: runs to the end
  // An opening tag among the last two gives an empty body.
  const std::vector<DxfTag> tail = {text(0, "SECTION"), text(2, "HEADER")};
  ASSERT_EQ(split_dxf_sections(tail).size(), 1u);
  EXPECT_TRUE(split_dxf_sections(tail)[0].tags.empty());
  EXPECT_TRUE(split_dxf_sections({}).empty());
}

TEST(DxfSections, SplitsRecords) {
  const std::vector<DxfTag> tags = {text(5, "1A"), text(0, "LINE"), text(8, "0"), text(0, "CIRCLE"),
                                    DxfTag(0, DxfValue::from_real(2.5))};
  const auto r = split_dxf_records(tags);
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0].kind, "LINE");
  EXPECT_EQ(r[0].tags.size(), 1u);
  EXPECT_EQ(r[1].kind, "CIRCLE");
  EXPECT_TRUE(r[1].tags.empty());
  EXPECT_EQ(r[2].kind, "2.5");
  EXPECT_TRUE(split_dxf_records({}).empty());
}

// A long run of groups is split on all cores: records cut by the pieces' bounds, records longer
// than a piece and groups before the first record come out as from a split on one thread.
TEST(DxfSections, SplitsALongRunAsOneThreadDoes) {
  std::vector<DxfTag> tags = {text(5, "1A"), text(8, "0")};
  for (int r = 0; r < 30000; ++r) {
    tags.push_back(text(0, r % 97 == 0 ? "POLYLINE" : "LINE"));
    const int groups = r % 997 == 0 ? 40000 : r % 7;
    for (int g = 0; g < groups; ++g) tags.push_back(text(10, std::to_string(g)));
  }
  const auto split_on = [&](int threads) {
    std::vector<DxfRecord> out = {DxfRecord{"stale", {}}};  // what the list held goes
    tbb::task_arena(threads).execute([&] { split_dxf_records(tags, out); });
    return out;
  };
  const auto one = split_on(1);
  const auto many = split_on(8);
  ASSERT_EQ(one.size(), 30000u);
  ASSERT_EQ(many.size(), one.size());
  for (std::size_t i = 0; i < one.size(); ++i) {
    ASSERT_EQ(many[i].kind, one[i].kind) << i;
    ASSERT_EQ(many[i].tags.data(), one[i].tags.data()) << i;
    ASSERT_EQ(many[i].tags.size(), one[i].tags.size()) << i;
  }
  EXPECT_EQ(one[0].tags.size(), 40000u);
  EXPECT_EQ(one[1].tags.size(), 1u);
  EXPECT_EQ(one[997].tags.size(), 40000u);
}
