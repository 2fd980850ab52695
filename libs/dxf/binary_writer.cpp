#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

#include "dxf/format_ranges.hpp"
#include "dxf/reader.hpp"
#include "dxf/writer.hpp"

namespace ovik::dxf {

namespace {

template <class T>
void put(std::string& out, T v) {
  unsigned char b[sizeof v];
  std::memcpy(b, &v, sizeof v);
  if constexpr (std::endian::native == std::endian::big) {
    for (std::size_t i = 0; i < sizeof v / 2; ++i) std::swap(b[i], b[sizeof v - 1 - i]);
  }
  out.append(reinterpret_cast<const char*>(b), sizeof v);
}

// 0 to 2^bits - 1 keeps its low bits (an unsigned value written as it reads back signed);
// anything else is forced into the signed range.
template <class S, class U>
S to_width(std::int64_t v) {
  constexpr std::int64_t umax = std::int64_t(std::numeric_limits<U>::max());
  if (v >= 0 && v <= umax) return std::bit_cast<S>(U(v));
  return S(std::clamp<std::int64_t>(v, std::numeric_limits<S>::min(), std::numeric_limits<S>::max()));
}

int hex_value(char c) noexcept {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

void format_binary_range(std::span<const DxfTag> tags, const DxfTextTarget& target, std::string& out) {
  out.reserve(out.size() + tags.size() * 12);
  std::string text;
  for (const DxfTag& tag : tags) {
    // A code no DXF file holds would make the file unreadable: it is never written.
    if (!dxf_code_in_ranges(tag.code)) continue;
    const auto code = std::int16_t(tag.code);
    const DxfGroupClass cls = dxf_group_class(tag.code);
    if (cls == DxfGroupClass::Binary) {
      std::string digits = dxf_value_to_string(tag.value);
      if (digits.size() % 2 != 0) digits.push_back('0');
      std::string bytes;
      int high = -1;
      for (char c : digits) {
        const int d = hex_value(c);
        if (d < 0) continue;
        if (high < 0) {
          high = d;
        } else {
          bytes.push_back(char(high << 4 | d));
          high = -1;
        }
      }
      std::size_t at = 0;
      do {
        const std::size_t n = std::min<std::size_t>(127, bytes.size() - at);
        put(out, code);
        out.push_back(char(n));
        out.append(bytes, at, n);
        at += n;
      } while (at < bytes.size());
      continue;
    }
    put(out, code);
    switch (cls) {
      case DxfGroupClass::Real: put(out, dxf_value_as_f64(tag.value)); break;
      case DxfGroupClass::Int16: put(out, to_width<std::int16_t, std::uint16_t>(dxf_value_as_i64(tag.value))); break;
      case DxfGroupClass::Int32: put(out, to_width<std::int32_t, std::uint32_t>(dxf_value_as_i64(tag.value))); break;
      case DxfGroupClass::Int64: put(out, dxf_value_as_i64(tag.value)); break;
      case DxfGroupClass::Bool: out.push_back(dxf_value_as_i64(tag.value) != 0 ? 1 : 0); break;
      case DxfGroupClass::Binary: break;
      case DxfGroupClass::Text: {
        text.clear();
        if (tag.value.is_text()) write_dxf_text_value(tag.value.text(), target, text, true);
        else write_dxf_text_value(dxf_value_to_string(tag.value), target, text, true);
        for (char c : text)
          if (c != '\0') out.push_back(c);
        out.push_back('\0');
        break;
      }
    }
  }
}

}  // namespace

std::string dxf_tags_to_binary(std::span<const DxfTag> tags, const DxfTextTarget& target) {
  std::string out(BINARY_DXF_SENTINEL);
  detail::format_in_ranges(tags, out, [&target](std::span<const DxfTag> part, std::string& piece) {
    format_binary_range(part, target, piece);
  });
  return out;
}

bool write_dxf_binary_into(std::span<const DxfTag> tags, const DxfTextTarget& target, const DxfByteSink& sink) {
  if (!sink(BINARY_DXF_SENTINEL)) return false;
  return detail::format_ranges_into(
      tags, [&target](std::span<const DxfTag> part, std::string& piece) { format_binary_range(part, target, piece); },
      sink);
}

std::string dxf_tags_to_binary_in_codepage(std::span<const DxfTag> tags, std::string_view codepage_name) {
  return dxf_tags_to_binary(tags, parse_codepage_name(codepage_name));
}

}  // namespace ovik::dxf
