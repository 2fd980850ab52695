#include "svg/write.hpp"

#include <charconv>
#include <cmath>

namespace ovik::svg {

xml::ElementStart write_svg_root(xml::XmlWriter& writer) {
  xml::ElementStart root = writer.start_element("svg");
  root.attribute("xmlns", kSvgNamespace);
  return root;
}

void SvgNumber::append_to(std::string& out) const {
  const double v = std::isfinite(value) ? value : 0.0;
  const std::uint32_t p = std::min<std::uint32_t>(precision, 65535);
  // The largest double has 309 integer digits.
  char small[400];
  std::string big;
  char* first = small;
  char* last = small + sizeof small;
  if (p > 64) {
    big.resize(330 + p);
    first = big.data();
    last = big.data() + big.size();
  }
  const auto r = std::to_chars(first, last, v, std::chars_format::fixed, static_cast<int>(p));
  out.append(first, r.ptr);
}

std::string SvgNumber::text() const {
  std::string s;
  append_to(s);
  return s;
}

}  // namespace ovik::svg
