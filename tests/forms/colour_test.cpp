#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "colour/color.hpp"
#include "forms/colour.hpp"
#include "colour/print.hpp"

using namespace ovik::colour;
using namespace ovik::forms;
using nlohmann::json;

TEST(ColorJson, WrittenForms) {
  EXPECT_EQ(color_to_json(ByLayer{}).dump(), R"({"kind":"byLayer"})");
  EXPECT_EQ(color_to_json(ByBlock{}).dump(), R"({"kind":"byBlock"})");
  EXPECT_EQ(color_to_json(Index{5}).dump(), R"({"kind":"index","value":5})");
  EXPECT_EQ(color_to_json(Index{0}).dump(), R"({"kind":"index","value":0})");
  EXPECT_EQ(color_to_json(True{{1, 2, 3}}).dump(), R"({"kind":"true","value":[1,2,3]})");
  EXPECT_EQ(color_to_json(True{{255, 128, 0}}).dump(), R"({"kind":"true","value":[255,128,0]})");
}

TEST(ColorJson, EveryKindRoundTrips) {
  std::vector<Color> colors{ByLayer{}, ByBlock{}};
  for (int n = 0; n <= 255; ++n) colors.push_back(Index{static_cast<std::uint8_t>(n)});
  for (int v = 0; v <= 255; v += 5)
    colors.push_back(True{{static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(255 - v),
                           static_cast<std::uint8_t>(v * 3)}});
  for (const auto& c : colors) {
    const json j = color_to_json(c);
    SCOPED_TRACE(j.dump());
    auto back = color_from_json(j);
    ASSERT_TRUE(back.has_value()) << back.error().message;
    EXPECT_EQ(*back, c);
    // Through the text as well: integers read from text come back signed or unsigned.
    auto reparsed = color_from_json(json::parse(j.dump()));
    ASSERT_TRUE(reparsed.has_value()) << reparsed.error().message;
    EXPECT_EQ(*reparsed, c);
  }
}

TEST(ColorJson, ReaderAcceptsKeysInEitherOrderAndIgnoresOthers) {
  struct Case {
    const char* text;
    Color want;
  };
  const Case cases[] = {
      {R"({"value": 5, "kind": "index"})", Index{5}},
      {R"({"value": [1, 2, 3], "kind": "true"})", True{{1, 2, 3}}},
      {R"({"kind": "index", "value": 255, "note": "x"})", Index{255}},
      {R"({"extra": null, "kind": "byLayer"})", ByLayer{}},
      {R"({"kind": "byBlock", "value": null})", ByBlock{}},
      // The array shape [tag, content].
      {R"(["index", 5])", Index{5}},
      {R"(["byBlock", null])", ByBlock{}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto got = color_from_json(json::parse(c.text));
    ASSERT_TRUE(got.has_value()) << got.error().message;
    EXPECT_EQ(*got, c.want);
  }
  // Built in code rather than parsed: a signed integer within range.
  auto signed_index = color_from_json(json{{"kind", "index"}, {"value", 9}});
  ASSERT_TRUE(signed_index.has_value());
  EXPECT_EQ(*signed_index, Color(Index{9}));
}

TEST(ColorJson, MalformedShapesGiveTheReaderError) {
  const std::string variants = "expected one of `byLayer`, `byBlock`, `index`, `true`";
  struct Case {
    const char* text;
    std::string error;
  };
  const Case cases[] = {
      {"5", "invalid type: integer `5`, expected adjacently tagged enum Color"},
      {R"("red")", R"(invalid type: string "red", expected adjacently tagged enum Color)"},
      {"null", "invalid type: null, expected adjacently tagged enum Color"},
      {"true", "invalid type: boolean `true`, expected adjacently tagged enum Color"},
      {"[]", "invalid length 0, expected adjacently tagged enum Color"},
      {R"(["byBlock"])", "invalid length 1, expected adjacently tagged enum Color"},
      {R"({"kind": "byBlock", "value": 5})", "invalid type: integer `5`, expected unit variant Color::ByBlock"},
      {"{}", "missing field `kind`"},
      {R"({"value": 5})", "missing field `kind`"},
      {R"({"Kind": "index", "value": 5})", "missing field `kind`"},
      {R"({"kind": 2, "value": 5})", "invalid type: integer `2`, expected variant identifier"},
      {R"({"kind": null})", "invalid type: null, expected variant identifier"},
      {R"({"kind": ["index"]})", "invalid type: sequence, expected variant identifier"},
      {R"({"kind": "pink"})", "unknown variant `pink`, " + variants},
      {R"({"kind": "ByLayer"})", "unknown variant `ByLayer`, " + variants},
      {R"({"kind": ""})", "unknown variant ``, " + variants},
      {R"({"kind": "r\u00f8d"})", "unknown variant `r\u00f8d`, " + variants},
      {R"({"kind": "index"})", "missing field `value`"},
      {R"({"kind": "true"})", "missing field `value`"},
      {R"({"kind": "index", "value": 300})", "invalid value: integer `300`, expected u8"},
      {R"({"kind": "index", "value": 256})", "invalid value: integer `256`, expected u8"},
      {R"({"kind": "index", "value": -1})", "invalid value: integer `-1`, expected u8"},
      {R"({"kind": "index", "value": -9223372036854775808})",
       "invalid value: integer `-9223372036854775808`, expected u8"},
      {R"({"kind": "index", "value": 18446744073709551615})",
       "invalid value: integer `18446744073709551615`, expected u8"},
      {R"({"kind": "index", "value": 1.5})", "invalid type: floating point `1.5`, expected u8"},
      {R"({"kind": "index", "value": 5.0})", "invalid type: floating point `5.0`, expected u8"},
      {R"({"kind": "index", "value": "5"})", R"(invalid type: string "5", expected u8)"},
      {R"({"kind": "index", "value": null})", "invalid type: null, expected u8"},
      {R"({"kind": "index", "value": [5]})", "invalid type: sequence, expected u8"},
      {R"({"kind": "true", "value": 5})", "invalid type: integer `5`, expected tuple struct Rgb"},
      {R"({"kind": "true", "value": "#ff8000"})", R"(invalid type: string "#ff8000", expected tuple struct Rgb)"},
      {R"({"kind": "true", "value": {"r": 1, "g": 2, "b": 3}})", "invalid type: map, expected tuple struct Rgb"},
      {R"({"kind": "true", "value": []})", "invalid length 0, expected tuple struct Rgb with 3 elements"},
      {R"({"kind": "true", "value": [1, 2]})", "invalid length 2, expected tuple struct Rgb with 3 elements"},
      {R"({"kind": "true", "value": [1, 2, 3, 4]})", "invalid length 4, expected fewer elements in array"},
      {R"({"kind": "true", "value": [1, 256, 3]})", "invalid value: integer `256`, expected u8"},
      {R"({"kind": "true", "value": [1, 2, -3]})", "invalid value: integer `-3`, expected u8"},
      {R"({"kind": "true", "value": [1.0, 2, 3]})", "invalid type: floating point `1.0`, expected u8"},
      {R"({"kind": "true", "value": [1, null, 3]})", "invalid type: null, expected u8"},
      // Channels are read in order before the length is judged.
      {R"({"kind": "true", "value": [300]})", "invalid value: integer `300`, expected u8"},
      {R"({"kind": "true", "value": [1, 2, 3, "x"]})", "invalid length 4, expected fewer elements in array"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto got = color_from_json(json::parse(c.text));
    ASSERT_FALSE(got.has_value());
    EXPECT_EQ(got.error().message, c.error);
  }
}
