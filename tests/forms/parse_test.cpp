#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>

#include "forms/parse.hpp"

namespace ovik::forms {
namespace {

std::string nested(std::size_t depth, char open, char close) {
  return std::string(depth, open) + std::string(depth, close);
}

TEST(ParseJsonText, RefusesNestingOverTheLimit) {
  EXPECT_TRUE(parse_json_text(nested(128, '[', ']')));
  const auto deep = parse_json_text(nested(129, '[', ']'));
  ASSERT_FALSE(deep);
  EXPECT_EQ(deep.error().message, "JSON nesting is deeper than 128 levels at line 1 column 129");
  // Far deeper input is refused before any value is built.
  EXPECT_FALSE(parse_json_text(nested(1'000'000, '[', ']')));
  std::string objects;
  for (int i = 0; i < 129; ++i) objects += "{\"a\":";
  objects += "1" + std::string(129, '}');
  EXPECT_FALSE(parse_json_text(objects));
  // Brackets inside strings are text.
  const auto in_string = parse_json_text("{\"s\": \"" + nested(500, '[', ']') + "\\\"[[[\"}");
  ASSERT_TRUE(in_string) << in_string.error().message;
  EXPECT_EQ((*in_string)["s"].get<std::string>().size(), 1004u);
}

TEST(ParseJsonText, KeepsIntegersAndFloatsApartAndReportsSyntaxErrors) {
  const auto v = parse_json_text(R"({"i": 26, "f": 26.0, "n": -1})");
  ASSERT_TRUE(v);
  EXPECT_TRUE((*v)["i"].is_number_unsigned());
  EXPECT_TRUE((*v)["f"].is_number_float());
  EXPECT_TRUE((*v)["n"].is_number_integer());
  const auto bad = parse_json_text("{\"a\": }");
  ASSERT_FALSE(bad);
  EXPECT_FALSE(bad.error().message.starts_with("[json.exception"));
  EXPECT_NE(bad.error().message.find("parse error"), std::string::npos);
}

}  // namespace
}  // namespace ovik::forms
