#include "dravelin/src/xdata/dwg_xdata.hpp"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string_view>

#include "base/strings.hpp"
#include "dravelin/src/io/code_page.hpp"

namespace dravelin {

namespace {

// UTF-16LE units to UTF-8: pairs joined, a lone surrogate becomes U+FFFD.
std::string utf16le_to_utf8(std::span<const std::uint8_t> bytes) {
  std::string out;
  const std::size_t n = bytes.size() / 2;
  auto unit = [&](std::size_t i) { return static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8)); };
  for (std::size_t i = 0; i < n; ++i) {
    const char16_t u = unit(i);
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < n && unit(i + 1) >= 0xDC00 && unit(i + 1) <= 0xDFFF) {
      ovik::base::append_utf8(out, 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (unit(i + 1) - 0xDC00));
      ++i;
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      ovik::base::append_utf8(out, 0xFFFD);
    } else {
      ovik::base::append_utf8(out, u);
    }
  }
  return out;
}

class ItemCursor {
 public:
  explicit ItemCursor(std::span<const std::uint8_t> b) : bytes_(b) {}
  bool at_end() const noexcept { return pos_ >= bytes_.size(); }
  bool has(std::size_t n) const noexcept { return bytes_.size() - pos_ >= n; }
  std::span<const std::uint8_t> take(std::size_t n) {
    const auto s = bytes_.subspan(pos_, n);
    pos_ += n;
    return s;
  }
  std::uint8_t byte() { return bytes_[pos_++]; }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t pos_ = 0;
};

template <class T>
T little_endian(std::span<const std::uint8_t> b) {
  std::uint64_t v = 0;
  for (std::size_t i = 0; i < sizeof(T); ++i) v |= static_cast<std::uint64_t>(b[i]) << (8 * i);
  if constexpr (std::is_same_v<T, double>) {
    return std::bit_cast<double>(v);
  } else {
    return static_cast<T>(v);
  }
}

Handle big_endian_handle(std::span<const std::uint8_t> b) {
  Handle h = 0;
  for (const std::uint8_t x : b) h = (h << 8) | x;
  return h;
}

// A code-page string's page number: big-endian, unless only the little-endian reading names a
// code page.
std::uint16_t string_code_page(std::uint8_t b2, std::uint8_t b3) {
  const std::uint16_t big = static_cast<std::uint16_t>((b2 << 8) | b3);
  const std::uint16_t little = static_cast<std::uint16_t>((b3 << 8) | b2);
  return (little < 45 && big > 44) ? little : big;
}

std::optional<std::vector<ExtendedDataValue>> decode_items(std::span<const std::uint8_t> bytes, bool utf16,
                                                           const std::unordered_map<Handle, std::string>* layers) {
  std::vector<ExtendedDataValue> values;
  ItemCursor c(bytes);
  while (!c.at_end()) {
    const std::uint8_t code = c.byte();
    switch (code) {
      case 0: {
        if (utf16) {
          if (!c.has(2)) return std::nullopt;
          const std::size_t units = little_endian<std::uint16_t>(c.take(2));
          if (!c.has(2 * units)) return std::nullopt;
          values.push_back(ExtendedDataValue::text(utf16le_to_utf8(c.take(2 * units))));
        } else {
          if (!c.has(3)) return std::nullopt;
          const std::size_t n = c.byte();
          const std::uint8_t b2 = c.byte();
          const std::uint8_t b3 = c.byte();
          if (!c.has(n)) return std::nullopt;
          const auto raw = c.take(n);
          const TextEncoding enc = encoding_of_code_page_index(string_code_page(b2, b3));
          const DecodedBytes text =
              decode_with_code_page(enc, std::string_view(reinterpret_cast<const char*>(raw.data()), raw.size()));
          values.push_back(ExtendedDataValue::text(decode_text_escapes(text.text)));
        }
        break;
      }
      case 2:
        if (!c.has(1)) return std::nullopt;
        values.push_back(ExtendedDataValue::control(c.byte() == 1 ? "}" : "{"));
        break;
      case 3: {
        if (!c.has(8)) return std::nullopt;
        const Handle h = big_endian_handle(c.take(8));
        std::string name;
        if (layers != nullptr)
          if (const auto it = layers->find(h); it != layers->end()) name = it->second;
        values.push_back(ExtendedDataValue::layer_name(std::move(name)));
        break;
      }
      case 4: {
        if (!c.has(1)) return std::nullopt;
        const std::size_t n = c.byte();
        if (!c.has(n)) return std::nullopt;
        const auto raw = c.take(n);
        values.push_back(ExtendedDataValue::binary(Bytes(raw.begin(), raw.end())));
        break;
      }
      case 5:
        if (!c.has(8)) return std::nullopt;
        values.push_back(ExtendedDataValue::handle(big_endian_handle(c.take(8))));
        break;
      case 10:
      case 11:
      case 12:
      case 13: {
        if (!c.has(24)) return std::nullopt;
        const auto raw = c.take(24);
        const Vector3 p{little_endian<double>(raw.subspan(0, 8)), little_endian<double>(raw.subspan(8, 8)),
                        little_endian<double>(raw.subspan(16, 8))};
        values.push_back(code == 10   ? ExtendedDataValue::point(p)
                         : code == 11 ? ExtendedDataValue::world_position(p)
                         : code == 12 ? ExtendedDataValue::world_displacement(p)
                                      : ExtendedDataValue::world_direction(p));
        break;
      }
      case 40:
      case 41:
      case 42: {
        if (!c.has(8)) return std::nullopt;
        const double v = little_endian<double>(c.take(8));
        values.push_back(code == 40   ? ExtendedDataValue::real(v)
                         : code == 41 ? ExtendedDataValue::distance(v)
                                      : ExtendedDataValue::scale_factor(v));
        break;
      }
      case 70:
        if (!c.has(2)) return std::nullopt;
        values.push_back(ExtendedDataValue::int16(little_endian<std::int16_t>(c.take(2))));
        break;
      case 71:
        if (!c.has(4)) return std::nullopt;
        values.push_back(ExtendedDataValue::int32(little_endian<std::int32_t>(c.take(4))));
        break;
      default:
        return std::nullopt;
    }
  }
  return values;
}

}  // namespace

std::optional<std::vector<ExtendedDataValue>> decode_dwg_xdata_items(std::span<const std::uint8_t> bytes,
                                                                     bool utf16_strings) {
  return decode_items(bytes, utf16_strings, nullptr);
}

std::optional<ExtendedDataEntry> decode_dwg_xdata_entry(const RawExtendedData& raw, const DwgXdataContext& context) {
  if (context.applications == nullptr) return std::nullopt;
  const auto app = context.applications->find(raw.application);
  if (app == context.applications->end()) return std::nullopt;
  if (std::ranges::find(context.excluded_applications, app->second) != context.excluded_applications.end())
    return std::nullopt;
  auto values = decode_items(raw.bytes, context.utf16_strings, context.layers);
  if (!values) return std::nullopt;
  return ExtendedDataEntry{app->second, std::move(*values)};
}

}  // namespace dravelin
