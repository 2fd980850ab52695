// The XML writer (escaping, the open elements, compact and indented output) and the SVG
// library's root element and number format.

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "svg/write.hpp"
#include "xml/write.hpp"

namespace {

using ovik::svg::SvgNumber;
using ovik::xml::XmlWriter;

std::string attribute_text(std::string_view value) {
  XmlWriter w;
  w.start_element("a").attribute("v", value).close_empty();
  return std::move(w).finish();
}

std::string text_of(std::string_view value) {
  XmlWriter w;
  w.start_element("t").open();
  w.text(value);
  return std::move(w).finish();
}

TEST(XmlWriter, AttributeValuesAreEscapedAndForbiddenCharactersDropped) {
  EXPECT_EQ(attribute_text("\"<>&'"), "<a v=\"&quot;&lt;&gt;&amp;'\"/>");
  EXPECT_EQ(attribute_text("a\tb\nc\rd"), "<a v=\"a&#9;b&#10;c&#13;d\"/>");
  EXPECT_EQ(attribute_text("x\x01y\xEF\xBF\xBFz"), "<a v=\"xyz\"/>");             // U+0001, U+FFFF
  EXPECT_EQ(attribute_text("\xF0\x9F\x98\x80\xC3\xA9"), "<a v=\"\xF0\x9F\x98\x80\xC3\xA9\"/>");  // U+1F600, é
}

TEST(XmlWriter, CharacterDataKeepsQuotesAndLineFeeds) {
  EXPECT_EQ(text_of("plain text\twith\nbreaks"), "<t>plain text\twith\nbreaks</t>");
  EXPECT_EQ(text_of("\r\n"), "<t>&#13;\n</t>");
  EXPECT_EQ(text_of("a<b & \"c\" 'd'>"), "<t>a&lt;b &amp; \"c\" 'd'&gt;</t>");
  EXPECT_EQ(text_of("\x02\xEF\xBF\xBF\xF0\x9F\x98\x80"), "<t>\xF0\x9F\x98\x80</t>");
}

TEST(XmlWriter, ElementsCloseInnermostFirst) {
  XmlWriter compact;
  compact.end_element();  // nothing open: nothing written
  compact.start_element("a").attribute("n", 3).open();
  compact.start_element("b").open();
  compact.start_element("c").open();
  compact.start_element("d").close_empty();
  EXPECT_EQ(std::move(compact).finish(), "<a n=\"3\"><b><c><d/></c></b></a>");

  XmlWriter indented(std::string("  "));
  indented.start_element("a").open();
  indented.start_element("b").open();
  indented.start_element("c").open();
  indented.start_element("d").close_empty();
  EXPECT_EQ(std::move(indented).finish(), "<a>\n  <b>\n    <c>\n      <d/>\n    </c>\n  </b>\n</a>\n");
}

TEST(SvgWriter, TheRootCarriesTheNamespace) {
  XmlWriter w;
  ovik::svg::write_svg_root(w).open();
  EXPECT_EQ(std::move(w).finish(), "<svg xmlns=\"http://www.w3.org/2000/svg\"></svg>");
}

TEST(SvgWriter, NumbersAreFixedAndCorrectlyRounded) {
  struct Case {
    double value;
    std::uint32_t precision;
    const char* text;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  for (const Case& c : {Case{2.5, 0, "2"}, Case{3.5, 0, "4"}, Case{1.5, 6, "1.500000"}, Case{nan, 6, "0.000000"},
                        Case{inf, 6, "0.000000"}, Case{-inf, 2, "0.00"}, Case{1e20, 2, "100000000000000000000.00"},
                        Case{-0.0, 6, "-0.000000"}, Case{-1e-7, 6, "-0.000000"}, Case{0.125, 2, "0.12"},
                        Case{0.375, 2, "0.38"}, Case{2.0 / 3.0, 15, "0.666666666666667"}, Case{1e-300, 3, "0.000"}}) {
    EXPECT_EQ((SvgNumber{c.value, c.precision}.text()), c.text) << c.value << " at " << c.precision;
  }
  // A precision beyond the small buffer.
  EXPECT_EQ((SvgNumber{1.0, 100}.text()), "1." + std::string(100, '0'));
}

TEST(SvgWriter, EveryNumberIsWhatTheExactFormatterWrites) {
  // Random values of every magnitude, and the halves that are exact ties, against the standard
  // library's exact fixed formatting.
  std::mt19937_64 rng(11);
  std::uniform_real_distribution<double> mantissa(-1.0, 1.0);
  std::uniform_int_distribution<int> exponent(-12, 18), precision(0, 15);
  std::vector<std::pair<double, std::uint32_t>> cases;
  for (int i = 0; i < 200000; ++i)
    cases.emplace_back(mantissa(rng) * std::pow(10.0, exponent(rng)), static_cast<std::uint32_t>(precision(rng)));
  for (int i = -40; i <= 40; ++i)
    for (std::uint32_t p = 0; p <= 6; ++p) cases.emplace_back(i / std::pow(10.0, p + 1) * 5, p);
  cases.emplace_back(0.1 + 0.2, 16);
  cases.emplace_back(-0.0, 0);
  cases.emplace_back(8999999999999999.5, 0);
  for (const auto& [v, p] : cases) {
    char buf[400];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, static_cast<int>(p));
    ASSERT_EQ((SvgNumber{v, p}.text()), std::string(buf, r.ptr)) << std::hexfloat << v << " at " << p;
  }
}

}  // namespace
