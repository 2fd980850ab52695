#pragma once
// The writing side of the SVG library: the root element with the SVG namespace, over the XML
// writer, and the one number format of coordinates and lengths.

#include <cstdint>
#include <string>

#include "xml/write.hpp"

namespace ovik::svg {

inline constexpr std::string_view kSvgNamespace = "http://www.w3.org/2000/svg";

// The root's start tag with its namespace; the caller adds the other attributes and opens it.
xml::ElementStart write_svg_root(xml::XmlWriter& writer);

// A number in fixed notation with exactly `precision` decimals, correctly rounded (ties to
// even), never with an exponent; a negative value keeps its sign even when it rounds to zero;
// NaN and the infinities are written as 0.
struct SvgNumber {
  double value = 0.0;
  std::uint32_t precision = 6;

  void append_to(std::string& out) const;
  std::string text() const;
  void write_xml(xml::AttributeEscaper& e) const { append_to(e.raw()); }
};

}  // namespace ovik::svg
