#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "colour/color.hpp"
#include "colour/print.hpp"

using namespace ovik::colour;

namespace {

// Every Index, ByLayer, ByBlock and a spread of true colours.
std::vector<Color> sample_colors() {
  std::vector<Color> out{ByLayer{}, ByBlock{}};
  for (int n = 0; n <= 255; ++n) out.push_back(Index{static_cast<std::uint8_t>(n)});
  const std::uint8_t levels[] = {0, 1, 9, 10, 15, 16, 99, 100, 127, 128, 200, 254, 255};
  for (auto r : levels)
    for (auto g : levels)
      for (auto b : levels) out.push_back(True{{r, g, b}});
  for (int v = 0; v <= 255; ++v) {
    const auto c = static_cast<std::uint8_t>(v);
    out.push_back(True{{c, 0, 0}});
    out.push_back(True{{0, c, 0}});
    out.push_back(True{{0, 0, c}});
    out.push_back(True{{c, static_cast<std::uint8_t>(255 - v), static_cast<std::uint8_t>(v * 7)}});
  }
  return out;
}

}  // namespace

TEST(ParseColor, AcceptedTexts) {
  struct Case {
    std::string text;
    Color want;
  };
  const Case cases[] = {
      {"ByLayer", ByLayer{}},
      {"  ByLayer  ", ByLayer{}},
      {"\u00A0\tbylayer\u3000", ByLayer{}},
      {"BYBLOCK", ByBlock{}},
      {"RED", Index{1}},
      {"yellow", Index{2}},
      {"Green", Index{3}},
      {"cyan", Index{4}},
      {"Blue", Index{5}},
      {"magenta", Index{6}},
      {"white", Index{7}},
      {"Black", Index{7}},
      {"0", ByBlock{}},
      {"256", ByLayer{}},
      {"255", Index{255}},
      {"1", Index{1}},
      {"007", Index{7}},
      {"000000000000000000000000000256", ByLayer{}},  // leading zeros never overflow
      {"color 12", Index{12}},
      {"Color   12", Index{12}},
      {"COLOR 255", Index{255}},
      {"color 007", Index{7}},
      {"color 12\u2003", Index{12}},
      {"#FF8000", True{{255, 128, 0}}},
      {"#ff8000", True{{255, 128, 0}}},
      {" #000000 ", True{{0, 0, 0}}},
      {"255,128,0", True{{255, 128, 0}}},
      {"255 , 128 , 0", True{{255, 128, 0}}},
      {"0,0,0", True{{0, 0, 0}}},
      {"1\u00A0,\u20032,3", True{{1, 2, 3}}},
      {"001,002,003", True{{1, 2, 3}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(parse_color(c.text), std::optional<Color>(c.want));
  }
}

TEST(ParseColor, MalformedTextsGiveNone) {
  const std::string huge(5000, '9');
  const std::string huge_zero_padded = std::string(5000, '0') + "70000";
  const char* const texts[] = {
      "", "   ", "\u3000",
      "+5", "-5", "-0", "257", "65535", "65536", "99999", "1.5", "1e2", "0x10", "5 5",
      "color 0", "color 256", "color", "color ", "color x", "color -1", "color +1", "color 1 2",
      "color 1,2,3", "colour 5", "color\t5", "color5", "color 99999999999999999999", "color #ff0000",
      "bylayer2", "by layer", "reds", "grey", "gray",
      "#ff80", "ff8000", "#ff80000", "##ff8000", "# ff8000", "#gg8000", "#", "#ff 800", "#-f8000",
      "1,2", "1,2,3,4", "1,2,256", "1,,3", ",,", "1,2,", "1,2,-3", "1,2,+3", "1,2,3.0", "1;2;3", "(1,2,3)",
      // Non-ASCII: full-width letters and digits, other scripts, malformed UTF-8.
      "\uFF52\uFF45\uFF44", "r\u00F6d", "\u0661", "\uFF11,\uFF12,\uFF13", "1,2,\u0663", "\xFF\xFE",
      "1,2,3\xC3", "#\u00FF\u00FF\u00FF", "color \uFF15", "\u0130", "\xC3",
  };
  for (const char* t : texts) {
    SCOPED_TRACE(t);
    EXPECT_EQ(parse_color(t), std::nullopt);
  }
  EXPECT_EQ(parse_color(huge), std::nullopt);
  EXPECT_EQ(parse_color(huge_zero_padded), std::nullopt);
  EXPECT_EQ(parse_color("color " + huge), std::nullopt);
  EXPECT_EQ(parse_color("1,2," + huge), std::nullopt);
  EXPECT_EQ(parse_color("#" + huge), std::nullopt);
  EXPECT_EQ(parse_color(std::string("1\0,2,3", 6)), std::nullopt);
}

TEST(ParseColorByte, DigitsOnly) {
  EXPECT_EQ(parse_color_byte("0"), std::optional<std::uint8_t>(0));
  EXPECT_EQ(parse_color_byte("007"), std::optional<std::uint8_t>(7));
  EXPECT_EQ(parse_color_byte("255"), std::optional<std::uint8_t>(255));
  EXPECT_EQ(parse_color_byte(std::string(300, '0') + "12"), std::optional<std::uint8_t>(12));
  for (const char* t : {"", "256", "1000", "+1", "-0", " 1", "1 ", "1.0", "0x1", "\u0661", "\uFF11",
                        "99999999999999999999999999"})
    EXPECT_EQ(parse_color_byte(t), std::nullopt) << t;
}

TEST(ParseHexColor, WithOrWithoutHash) {
  EXPECT_EQ(parse_hex_color("ff8000"), std::optional<Rgb>(Rgb{255, 128, 0}));
  EXPECT_EQ(parse_hex_color("  #Ff8000 "), std::optional<Rgb>(Rgb{255, 128, 0}));
  EXPECT_EQ(parse_hex_color("\u00A0#0a0B0c\u2028"), std::optional<Rgb>(Rgb{10, 11, 12}));
  EXPECT_EQ(parse_hex_color("FFFFFF"), std::optional<Rgb>(Rgb{255, 255, 255}));
  for (const char* t : {"", "#", "+f8000", "#ff80000", "#ff800", "##ff8000", "# ff8000", "ff 800", "0xff80",
                        "gg8000", "-12345", "\u00FF\u00FF\u00FF", "ff800\xC3"})
    EXPECT_EQ(parse_hex_color(t), std::nullopt) << t;
}

TEST(FormatRgbHex, LowerCaseZeroPadded) {
  EXPECT_EQ(format_rgb_hex({255, 128, 0}), "#ff8000");
  EXPECT_EQ(format_rgb_hex({1, 2, 3}), "#010203");
  EXPECT_EQ(format_rgb_hex({0, 0, 0}), "#000000");
  EXPECT_EQ(format_rgb_hex({171, 205, 239}), "#abcdef");
}

TEST(ColorName, Texts) {
  EXPECT_EQ(color_name(ByLayer{}), "ByLayer");
  EXPECT_EQ(color_name(ByBlock{}), "ByBlock");
  const char* names[] = {"Red", "Yellow", "Green", "Cyan", "Blue", "Magenta", "White"};
  for (int n = 1; n <= 7; ++n) EXPECT_EQ(color_name(Index{static_cast<std::uint8_t>(n)}), names[n - 1]);
  EXPECT_EQ(color_name(Index{8}), "Color 8");
  EXPECT_EQ(color_name(Index{42}), "Color 42");
  EXPECT_EQ(color_name(Index{255}), "Color 255");
  EXPECT_EQ(color_name(Index{0}), "Color 0");
  EXPECT_EQ(color_name(True{{1, 2, 3}}), "1,2,3");
  EXPECT_EQ(color_name(True{{255, 128, 0}}), "255,128,0");
}

TEST(TextForms, EveryNameReadsBack) {
  for (const auto& c : sample_colors()) {
    const std::string name = color_name(c);
    SCOPED_TRACE(name);
    if (c == Color(Index{0})) {
      EXPECT_EQ(parse_color(name), std::nullopt);  // "Color 0" is not a colour users can type
      continue;
    }
    EXPECT_EQ(parse_color(name), std::optional<Color>(c));
  }
}

TEST(TextForms, EveryHexReadsBack) {
  for (const auto& c : sample_colors()) {
    const auto* t = std::get_if<True>(&c);
    if (!t) continue;
    const std::string hex = format_rgb_hex(t->rgb);
    SCOPED_TRACE(hex);
    EXPECT_EQ(parse_hex_color(hex), std::optional<Rgb>(t->rgb));
    EXPECT_EQ(parse_hex_color(hex.substr(1)), std::optional<Rgb>(t->rgb));
    EXPECT_EQ(parse_color(hex), std::optional<Color>(c));
  }
}
