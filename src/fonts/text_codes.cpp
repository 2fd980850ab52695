#include "fonts/text_codes.hpp"

#include "base/strings.hpp"

namespace ovik::fonts {
namespace {

char32_t ascii_lower32(char32_t c) noexcept { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; }
bool is_digit32(char32_t c) noexcept { return c >= '0' && c <= '9'; }
int hex_value(char32_t c) noexcept {
  if (c >= '0' && c <= '9') return int(c - '0');
  if (c >= 'a' && c <= 'f') return int(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return int(c - 'A' + 10);
  return -1;
}

}  // namespace

std::vector<DecodedChar> decode_text_codes(std::string_view text) {
  std::vector<char32_t> cs;
  cs.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) cs.push_back(base::decode_utf8(text, pos));

  std::vector<DecodedChar> out;
  out.reserve(cs.size());
  std::uint8_t under = 0, over = 0;
  const auto emit = [&](char32_t c) { out.push_back({c, under, over}); };
  const std::size_t n = cs.size();
  for (std::size_t i = 0; i < n;) {
    const char32_t c = cs[i];
    if (c == '%' && i + 2 < n && cs[i + 1] == '%') {
      const char32_t k = ascii_lower32(cs[i + 2]);
      bool taken = true;
      switch (k) {
        case '%': emit('%'); break;
        case 'c': emit(0x2300); break;
        case 'd': emit(0x00B0); break;
        case 'p': emit(0x00B1); break;
        case 'o': over ^= 1; break;
        case 'u': under ^= 1; break;
        default: taken = false;
      }
      if (taken) {
        i += 3;
        continue;
      }
      if (is_digit32(k)) {
        std::size_t j = i + 2;
        char32_t code = 0;
        for (int digits = 0; digits < 3 && j < n && is_digit32(cs[j]); ++digits, ++j) code = code * 10 + (cs[j] - '0');
        emit(code);
        i = j;
        continue;
      }
      // Not a code: the first "%" stands, the second is read afresh.
      emit('%');
      ++i;
      continue;
    }
    if (c == '\\' && i + 6 < n && (cs[i + 1] == 'U' || cs[i + 1] == 'u') && cs[i + 2] == '+') {
      char32_t code = 0;
      bool ok = true;
      for (std::size_t j = i + 3; j < i + 7; ++j) {
        const int h = hex_value(cs[j]);
        if (h < 0) {
          ok = false;
          break;
        }
        code = code * 16 + char32_t(h);
      }
      if (ok && !(code >= 0xD800 && code <= 0xDFFF)) {
        emit(code);
        i += 7;
        continue;
      }
    }
    emit(c);
    ++i;
  }
  return out;
}

std::vector<Polyline> decoration_lines(std::span<const CharSpan> spans, double height) {
  std::vector<Polyline> out;
  const auto scan = [&](auto flag, double y) {
    bool open = false;
    double start = 0.0, end = 0.0;
    for (const CharSpan& s : spans) {
      if (flag(s)) {
        if (!open) start = s.start;
        open = true;
        end = s.end;
      } else if (open) {
        out.push_back({{start, y}, {end, y}});
        open = false;
      }
    }
    if (open) out.push_back({{start, y}, {end, y}});
  };
  scan([](const CharSpan& s) { return s.underline != 0; }, kUnderlineY * height);
  scan([](const CharSpan& s) { return s.overline != 0; }, kOverlineY * height);
  return out;
}

}  // namespace ovik::fonts
