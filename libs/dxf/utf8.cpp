#include "dxf/utf8.hpp"

#include <cstdint>
#include <cstring>

#include "base/strings.hpp"

namespace ovik::dxf {

namespace {

constexpr std::uint64_t kHighBits = 0x8080808080808080ull;

inline std::uint64_t load8(const char* p) noexcept {
  std::uint64_t w;
  std::memcpy(&w, p, 8);
  return w;
}

}  // namespace

bool has_high_byte(std::string_view s) noexcept {
  const char* p = s.data();
  std::size_t n = s.size();
  std::uint64_t acc = 0;
  for (; n >= 32; n -= 32, p += 32) {
    acc |= load8(p) | load8(p + 8) | load8(p + 16) | load8(p + 24);
    if (acc & kHighBits) return true;
  }
  for (; n >= 8; n -= 8, p += 8) acc |= load8(p);
  for (; n > 0; --n, ++p) acc |= std::uint8_t(*p);
  return (acc & kHighBits) != 0;
}

void append_utf16_as_utf8(std::string& out, const char16_t* s, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    char32_t c = s[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (char32_t(s[i + 1]) - 0xDC00);
      ++i;
    }
    base::append_utf8(out, c);  // a lone surrogate becomes U+FFFD there
  }
}

}  // namespace ovik::dxf
