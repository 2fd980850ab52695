// The XML writer (escaping, the open elements, compact and indented output) and the SVG
// library's root element and number format.

#include <gtest/gtest.h>

#include <limits>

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

}  // namespace
