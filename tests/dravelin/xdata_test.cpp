#include <gtest/gtest.h>

#include <limits>

#include "dravelin/src/xdata/extended_data.hpp"

using namespace dravelin;

namespace {

using V = ExtendedDataValue;
using Values = std::vector<ExtendedDataValue>;

const V brace_open = V::control("{");
const V brace_close = V::control("}");

Values merged(Values existing, Values added) {
  std::vector<ExtendedDataEntry> entries{{"OTHER", {V::int16(9)}}, {"APP", std::move(existing)}, {"LAST", {}}};
  set_xdata_value(entries, {"APP", std::move(added)});
  EXPECT_EQ(entries.back().application, "APP");  // the merged entry moves behind all others
  EXPECT_EQ(entries.front().application, "OTHER");
  return entries.back().values;
}

}  // namespace

TEST(ExtendedData, ValuesCompareByKindAndContents) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_TRUE(xdata_values_equal(V::text("A"), V::text("A")));
  EXPECT_FALSE(xdata_values_equal(V::text("A"), V::layer_name("A")));
  EXPECT_FALSE(xdata_values_equal(V::real(1.0), V::distance(1.0)));
  EXPECT_FALSE(xdata_values_equal(V::real(nan), V::real(nan)));
  EXPECT_FALSE(xdata_values_equal(V::point({0, 0, nan}), V::point({0, 0, nan})));
  EXPECT_TRUE(xdata_values_equal(V::binary({1, 2}), V::binary({1, 2})));
  EXPECT_EQ(V::int32(5).kind(), V::Int32);
  EXPECT_EQ(V::world_direction({}).kind(), V::WorldDirection);
}

TEST(ExtendedData, FindTakeAndReplaceMatchTheNameExactly) {
  std::vector<ExtendedDataEntry> entries{{"ACAD", {V::int16(1)}}, {"Acad", {V::int16(2)}}, {"ACAD", {V::int16(3)}}};
  ASSERT_NE(find_xdata_for_app(entries, "Acad"), nullptr);
  EXPECT_EQ(find_xdata_for_app(entries, "Acad")->values, Values{V::int16(2)});
  EXPECT_EQ(find_xdata_for_app(entries, "acad"), nullptr);

  replace_xdata_for_app(entries, {"Acad", {V::int16(7)}});
  EXPECT_EQ(entries[1].values, Values{V::int16(7)});
  replace_xdata_for_app(entries, {"NEW", {}});
  EXPECT_EQ(entries.back().application, "NEW");

  const auto taken = take_xdata_for_app(entries, "ACAD");
  ASSERT_TRUE(taken.has_value());
  EXPECT_EQ(taken->values, Values{V::int16(1)});
  EXPECT_EQ(entries[0].application, "Acad");
  EXPECT_EQ(entries[1].values, Values{V::int16(3)});
  EXPECT_FALSE(take_xdata_for_app(entries, "MISSING").has_value());
}

TEST(ExtendedData, MergeRules) {
  struct Case {
    const char* what;
    Values existing;
    Values added;
    Values expected;
  };
  const Case cases[] = {
      {"by kind, searching after the last replaced value",
       {V::int16(1), V::text("X"), V::int16(2)},
       {V::text("A"), V::int16(5)},
       {V::int16(1), V::text("A"), V::int16(5)}},
      {"a missing kind appends it and everything after it",
       {V::text("X")},
       {V::int16(5), V::text("A")},
       {V::text("X"), V::int16(5), V::text("A")}},
      {"a brace group replaces the group of its key",
       {V::text("K"), brace_open, V::int16(1), brace_open, brace_close, brace_close, V::real(2.0)},
       {V::text("K"), brace_open, V::int16(7), brace_close},
       {V::text("K"), brace_open, V::int16(7), brace_close, V::real(2.0)}},
      {"a brace group whose key is absent is appended",
       {V::text("X")},
       {V::text("K"), brace_open, V::int16(7), brace_close},
       {V::text("X"), V::text("K"), brace_open, V::int16(7), brace_close}},
      {"a brace group whose key is the last value is appended",
       {V::int16(1), V::text("K")},
       {V::text("K"), brace_open, brace_close},
       {V::int16(1), V::text("K"), V::text("K"), brace_open, brace_close}},
      {"an unclosed group is appended",
       {V::text("K"), brace_open, V::int16(1)},
       {V::text("K"), brace_open, brace_close},
       {V::text("K"), brace_open, V::int16(1), V::text("K"), brace_open, brace_close}},
      {"no values leaves the record as it was", {V::int16(1)}, {}, {V::int16(1)}},
  };
  for (const Case& c : cases) EXPECT_EQ(merged(c.existing, c.added), c.expected) << c.what;

  std::vector<ExtendedDataEntry> none;
  set_xdata_value(none, {"NEW", {V::int16(1), V::int16(2)}});
  ASSERT_EQ(none.size(), 1u);
  EXPECT_EQ(none[0].values, (Values{V::int16(1), V::int16(2)}));
}
