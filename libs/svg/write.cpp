#include "svg/write.hpp"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <iterator>

namespace ovik::svg {

xml::ElementStart write_svg_root(xml::XmlWriter& writer) {
  xml::ElementStart root = writer.start_element("svg");
  root.attribute("xmlns", kSvgNamespace);
  return root;
}

namespace {

constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// The common case without the general formatter: v · 10^p rounded to an integer when that
// rounding cannot be a near tie. 10^p is exact, so the product is within half an ulp of the
// true value; when its fraction is farther from one half than that error, rounding it gives
// the same digits as rounding the exact binary value. False when the case is not that simple.
bool append_fast(std::string& out, double v, std::uint32_t p) {
  if (p >= std::size(kPowersOfTen)) return false;
  const double y = v * kPowersOfTen[p];
  const double a = std::fabs(y);
  if (!(a < 9.0e15)) return false;
  const double floor_a = std::floor(a);
  const double frac = a - floor_a;
  // Error bound of the product, with room to spare.
  const double err = a * 0x1p-51 + 0x1p-60;
  if (std::fabs(frac - 0.5) <= err) return false;
  const std::uint64_t n = static_cast<std::uint64_t>(floor_a) + (frac > 0.5 ? 1 : 0);
  char digits[24];
  const auto r = std::to_chars(digits, digits + sizeof digits, n);
  std::size_t len = static_cast<std::size_t>(r.ptr - digits);
  if (std::signbit(v)) out += '-';
  if (p == 0) {
    out.append(digits, len);
    return true;
  }
  if (len <= p) {
    out += "0.";
    out.append(p - len, '0');
    out.append(digits, len);
    return true;
  }
  out.append(digits, len - p);
  out += '.';
  out.append(digits + (len - p), p);
  return true;
}

}  // namespace

void SvgNumber::append_to(std::string& out) const {
  const double v = std::isfinite(value) ? value : 0.0;
  const std::uint32_t p = std::min<std::uint32_t>(precision, 65535);
  if (append_fast(out, v, p)) return;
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
