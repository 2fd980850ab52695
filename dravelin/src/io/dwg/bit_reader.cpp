#include "dravelin/src/io/dwg/bit_reader.hpp"

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

#include "dxf/utf8.hpp"

namespace dravelin {

namespace {

constexpr std::uint64_t kByteCountLimit = std::uint64_t{1} << 61;  // 8 × count must fit

std::string strip_nul(std::string s) {
  std::erase(s, '\0');
  return s;
}

}  // namespace

CadColor color_from_number(std::int32_t n) noexcept {
  if (n == 0) return CadColor::by_block();
  if (n == 256) return CadColor::by_layer();
  if (n == 257) return CadColor::by_entity();
  if (n > 0 && n < 256) return CadColor::index(static_cast<std::uint8_t>(n));
  if (n < 0) {
    const std::int64_t a = -static_cast<std::int64_t>(n);
    return CadColor::index(static_cast<std::uint8_t>(std::min<std::int64_t>(a, 255)));
  }
  return CadColor::index(7);
}

CadColor color_from_index(std::uint8_t i) noexcept {
  return i == 0 ? CadColor::by_block() : CadColor::index(i);
}

DwgBitReader::DwgBitReader(Buffer data, DwgVersionClass version_class, CadVersion version, TextEncoding code_page)
    : code_page_(std::move(code_page)),
      data_(data ? std::move(data) : std::make_shared<const std::vector<std::uint8_t>>()),
      version_class_(version_class),
      version_(version) {
  length_ = static_cast<std::int64_t>(data_->size());
  end_bit_ = length_ > std::numeric_limits<std::int64_t>::max() / 8 ? std::numeric_limits<std::int64_t>::max()
                                                                     : length_ * 8;
}

DwgBitReader DwgBitReader::from_bytes(std::span<const std::uint8_t> bytes, CadVersion version, TextEncoding code_page) {
  auto buf = std::make_shared<const std::vector<std::uint8_t>>(bytes.begin(), bytes.end());
  return DwgBitReader(std::move(buf), dwg_version_class(version), version, std::move(code_page));
}

std::int64_t DwgBitReader::bit_position() const noexcept {
  return bit_index_ == 0 ? byte_position_ * 8 : (byte_position_ - 1) * 8 + bit_index_;
}

std::uint64_t DwgBitReader::remaining_bits() const noexcept {
  if (has_error()) return 0;
  const std::int64_t p = bit_position();
  std::int64_t r = 0;
  if (__builtin_sub_overflow(end_bit_, p, &r)) r = p < 0 ? std::numeric_limits<std::int64_t>::max() : 0;
  return r > 0 ? static_cast<std::uint64_t>(r) : 0;
}

void DwgBitReader::record_first_error(std::string message) {
  if (first_error_.empty()) first_error_ = message.empty() ? std::string("DWG stream error") : std::move(message);
}

std::optional<CodecError> DwgBitReader::bit_reader_error() const {
  if (first_error_.empty()) return std::nullopt;
  return CodecError(codec_error::Parse{first_error_});
}

bool DwgBitReader::ensure_bits(std::uint64_t n) {
  if (has_error()) return false;
  const std::int64_t p = bit_position();
  std::int64_t r = 0;
  if (__builtin_sub_overflow(end_bit_, p, &r)) r = p < 0 ? std::numeric_limits<std::int64_t>::max() : 0;
  const std::uint64_t remaining = r > 0 ? static_cast<std::uint64_t>(r) : 0;
  if (p >= 0 && n <= remaining) return true;
  record_first_error("Truncated DWG stream at bit " + std::to_string(p) + ": requested " + std::to_string(n) +
                     " bits, " + std::to_string(remaining) + " remain");
  return false;
}

std::uint8_t DwgBitReader::load_byte() {
  if (byte_position_ < 0 || byte_position_ >= length_) {
    record_first_error("Read past the end of DWG data");
    current_byte_ = 0;
  } else {
    current_byte_ = (*data_)[static_cast<std::size_t>(byte_position_)];
  }
  ++byte_position_;
  return current_byte_;
}

std::uint8_t DwgBitReader::raw_byte() {
  if (bit_index_ == 0) return load_byte();
  const std::uint8_t prev = current_byte_;
  const std::uint8_t next = load_byte();
  return static_cast<std::uint8_t>((prev << bit_index_) | (next >> (8 - bit_index_)));
}

bool DwgBitReader::read_bit() {
  if (!ensure_bits(1)) return false;
  if (bit_index_ == 0) {
    load_byte();
    bit_index_ = 1;
    return (current_byte_ & 0x80) != 0;
  }
  const bool b = ((current_byte_ >> (7 - bit_index_)) & 1) != 0;
  bit_index_ = static_cast<std::uint8_t>((bit_index_ + 1) & 7);
  return b;
}

std::uint8_t DwgBitReader::read_2bits() {
  if (!ensure_bits(2)) return 0;
  if (bit_index_ == 0) {
    load_byte();
    bit_index_ = 2;
    return static_cast<std::uint8_t>(current_byte_ >> 6);
  }
  if (bit_index_ == 7) {
    const std::uint8_t high = current_byte_ & 1;
    load_byte();
    bit_index_ = 1;
    return static_cast<std::uint8_t>((high << 1) | (current_byte_ >> 7));
  }
  const std::uint8_t v = static_cast<std::uint8_t>((current_byte_ >> (6 - bit_index_)) & 3);
  bit_index_ = static_cast<std::uint8_t>((bit_index_ + 2) & 7);
  return v;
}

std::uint8_t DwgBitReader::read_byte() {
  if (!ensure_bits(8)) return 0;
  return raw_byte();
}

std::int16_t DwgBitReader::read_raw_short() {
  const std::uint16_t lo = read_byte();
  const std::uint16_t hi = read_byte();
  return static_cast<std::int16_t>(lo | (hi << 8));
}

std::int32_t DwgBitReader::read_raw_long() {
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(read_byte()) << (8 * i);
  return static_cast<std::int32_t>(v);
}

double DwgBitReader::read_raw_double() {
  std::uint64_t v = 0;
  for (int i = 0; i < 8; ++i) v |= static_cast<std::uint64_t>(read_byte()) << (8 * i);
  double d;
  std::memcpy(&d, &v, sizeof d);
  return d;
}

std::array<double, 2> DwgBitReader::read_2raw_double() {
  const double x = read_raw_double();
  return {x, read_raw_double()};
}

std::int16_t DwgBitReader::read_bit_short() {
  switch (read_2bits()) {
    case 0: return read_raw_short();
    case 1: return read_byte();
    case 2: return 0;
    default: return has_error() ? 0 : 256;
  }
}

std::int32_t DwgBitReader::read_bit_long() {
  switch (read_2bits()) {
    case 0: return read_raw_long();
    case 1: return read_byte();
    default: return 0;
  }
}

std::uint64_t DwgBitReader::read_bit_long_long() {
  unsigned n = 0;
  for (int i = 0; i < 3; ++i) n = (n << 1) | (read_bit() ? 1u : 0u);
  std::uint64_t v = 0;
  for (unsigned i = 0; i < n; ++i) v |= static_cast<std::uint64_t>(read_byte()) << (8 * i);
  return v;
}

double DwgBitReader::read_bit_double() {
  switch (read_2bits()) {
    case 0: return read_raw_double();
    case 1: return has_error() ? 0.0 : 1.0;
    default: return 0.0;
  }
}

std::array<double, 2> DwgBitReader::read_2bit_double() {
  const double x = read_bit_double();
  return {x, read_bit_double()};
}

DwgPoint3 DwgBitReader::read_3bit_double() {
  DwgPoint3 p;
  p.x = read_bit_double();
  p.y = read_bit_double();
  p.z = read_bit_double();
  return p;
}

double DwgBitReader::read_bit_double_with_default(double default_value) {
  if (has_error()) return 0.0;
  const std::uint8_t code = read_2bits();
  if (has_error()) return 0.0;
  std::array<std::uint8_t, 8> image{};
  std::memcpy(image.data(), &default_value, 8);
  switch (code) {
    case 0: return default_value;
    case 1:
      for (int i = 0; i < 4; ++i) image[i] = read_byte();
      break;
    case 2:
      image[4] = read_byte();
      image[5] = read_byte();
      for (int i = 0; i < 4; ++i) image[i] = read_byte();
      break;
    default: return read_raw_double();
  }
  double d;
  std::memcpy(&d, image.data(), 8);
  return d;
}

DwgPoint3 DwgBitReader::read_bit_extrusion() {
  if (version_ >= CadVersion::AC1015) {
    if (has_error()) return {};
    if (read_bit()) return {0.0, 0.0, 1.0};
  }
  return read_3bit_double();
}

double DwgBitReader::read_bit_thickness() {
  if (version_ >= CadVersion::AC1015) {
    if (has_error() || read_bit()) return 0.0;
  }
  return read_bit_double();
}

std::uint16_t DwgBitReader::read_object_type() {
  if (version_ < CadVersion::AC1024) return static_cast<std::uint16_t>(read_bit_short());
  const std::uint8_t code = read_2bits();
  const std::uint16_t b = read_byte();
  switch (code) {
    case 0: return b;
    case 1: return static_cast<std::uint16_t>(b + 0x1F0);
    default: {
      const std::uint16_t c = read_byte();
      return static_cast<std::uint16_t>(b + c * 256);
    }
  }
}

std::uint64_t DwgBitReader::read_handle_bytes(std::uint64_t n) {
  if (n > 8) {
    record_first_error("DWG handle exceeds 64 bits");
    return 0;
  }
  const auto bytes = read_bytes_vec(n);
  if (bytes.size() != n) return 0;
  std::uint64_t v = 0;
  for (const std::uint8_t b : bytes) v = (v << 8) | b;
  return v;
}

std::uint64_t DwgBitReader::read_handle_reference(std::uint64_t base) {
  if (has_error()) return 0;
  const std::uint8_t rc = read_byte();
  if (has_error()) return 0;
  const unsigned code = rc >> 4;
  const unsigned n = rc & 0x0F;
  switch (code) {
    case 0: case 1: case 2: case 3: case 4: case 5: return read_handle_bytes(n);
    case 6: return base + 1;
    case 8: return base - 1;
    case 10: {
      const std::uint64_t v = read_handle_bytes(n);
      return has_error() ? 0 : base + v;
    }
    case 12: {
      const std::uint64_t v = read_handle_bytes(n);
      return has_error() ? 0 : base - v;
    }
    default: return 0;
  }
}

std::uint64_t DwgBitReader::read_plain_handle_reference() { return read_handle_reference(0); }

void DwgBitReader::read_bytes_into(std::span<std::uint8_t> buffer) {
  const std::uint64_t n = buffer.size();
  if (n >= kByteCountLimit) {
    record_first_error("DWG byte length overflows stream bounds");
    std::fill(buffer.begin(), buffer.end(), std::uint8_t{0});
    return;
  }
  if (!ensure_bits(8 * n)) {
    std::fill(buffer.begin(), buffer.end(), std::uint8_t{0});
    return;
  }
  if (n == 0) return;
  const std::uint8_t* src = data_->data();
  // Bytes up to the buffer's end come from it; a readable end set past it gives zeros.
  const std::int64_t start = byte_position_;
  const std::uint64_t avail =
      start >= 0 && start < length_ ? std::min<std::uint64_t>(n, static_cast<std::uint64_t>(length_ - start)) : 0;
  if (bit_index_ == 0) {
    if (avail) std::memcpy(buffer.data(), src + start, avail);
    byte_position_ += static_cast<std::int64_t>(avail);
    current_byte_ = avail ? buffer[avail - 1] : current_byte_;
    for (std::uint64_t i = avail; i < n; ++i) buffer[i] = load_byte();
    return;
  }
  const unsigned k = bit_index_;
  std::uint8_t prev = current_byte_;
  const std::uint8_t* in = src + (avail ? start : 0);
  for (std::uint64_t i = 0; i < avail; ++i) {
    const std::uint8_t b = in[i];
    buffer[i] = static_cast<std::uint8_t>((prev << k) | (b >> (8 - k)));
    prev = b;
  }
  byte_position_ += static_cast<std::int64_t>(avail);
  current_byte_ = prev;
  for (std::uint64_t i = avail; i < n; ++i) buffer[i] = raw_byte();
}

std::vector<std::uint8_t> DwgBitReader::read_bytes_vec(std::uint64_t n) {
  if (n >= kByteCountLimit) {
    record_first_error("DWG byte length overflows stream bounds");
    return {};
  }
  if (!ensure_bits(8 * n)) return {};
  std::vector<std::uint8_t> out(static_cast<std::size_t>(n));
  read_bytes_into(out);
  return out;
}

void DwgBitReader::seek_bits(std::int64_t p) {
  const bool inside = p >= 0 && (p / 8 < length_ || (p / 8 == length_ && p % 8 == 0));
  if (!inside) {
    record_first_error("DWG bit seek exceeds input data");
    return;
  }
  byte_position_ = p / 8;
  bit_index_ = static_cast<std::uint8_t>(p % 8);
  if (bit_index_ != 0) load_byte();
}

std::string DwgBitReader::decode_tv(std::int32_t n) {
  const auto bytes = read_bytes_vec(static_cast<std::uint64_t>(n));
  auto decoded = decode_with_code_page(
      code_page_, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  return expand_unicode_escapes(decode_mbcs_escapes(strip_nul(std::move(decoded.text))));
}

std::string DwgBitReader::read_tu_here() {
  const std::int16_t n = read_bit_short();
  if (n <= 0) return {};
  const auto count = static_cast<std::uint16_t>(2 * static_cast<std::uint32_t>(n));
  const auto bytes = read_bytes_vec(count);
  std::vector<char16_t> units(bytes.size() / 2);
  for (std::size_t i = 0; i < units.size(); ++i)
    units[i] = static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
  std::string out;
  ovik::dxf::append_utf16_as_utf8(out, units.data(), units.size());
  return decode_text_escapes(strip_nul(std::move(out)));
}

std::string DwgBitReader::read_variable_text() {
  if (version_ < CadVersion::AC1021) {
    const std::int16_t n = read_bit_short();
    if (n <= 0) return {};
    return decode_tv(n);
  }
  if (text_cursor_ < 0) return read_tu_here();
  const std::int64_t back = bit_position();
  seek_bits(text_cursor_);
  std::string s = read_tu_here();
  text_cursor_ = bit_position();
  seek_bits(back);
  return s;
}

std::optional<std::int16_t> DwgBitReader::try_read_bit_short() {
  if (has_error() || remaining_bits() < 2) return std::nullopt;
  switch (read_2bits()) {
    case 0:
      if (remaining_bits() < 16) return std::nullopt;
      return read_raw_short();
    case 1:
      if (remaining_bits() < 8) return std::nullopt;
      return static_cast<std::int16_t>(read_byte());
    case 2: return std::int16_t{0};
    default: return std::int16_t{256};
  }
}

std::optional<std::int32_t> DwgBitReader::try_read_bit_long() {
  if (has_error() || remaining_bits() < 2) return std::nullopt;
  switch (read_2bits()) {
    case 0: return remaining_bits() >= 32 ? read_raw_long() : 0;
    case 1: return remaining_bits() >= 8 ? static_cast<std::int32_t>(read_byte()) : 0;
    default: return 0;
  }
}

std::optional<std::string> DwgBitReader::read_unicode_text() {
  const auto n = try_read_bit_short();
  if (!n) return std::nullopt;
  if (*n <= 0) return std::string();
  if (has_error() || remaining_bits() < 16 * static_cast<std::uint64_t>(*n)) return std::nullopt;
  const auto bytes = read_bytes_vec(2 * static_cast<std::uint64_t>(*n));
  std::vector<char16_t> units(bytes.size() / 2);
  for (std::size_t i = 0; i < units.size(); ++i)
    units[i] = static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
  std::string out;
  ovik::dxf::append_utf16_as_utf8(out, units.data(), units.size());
  return decode_text_escapes(strip_nul(std::move(out)));
}

std::optional<std::string> DwgBitReader::try_read_variable_text() {
  if (version_ < CadVersion::AC1021) {
    const auto n = try_read_bit_short();
    if (!n) return std::nullopt;
    if (*n <= 0) return std::string();
    if (has_error() || remaining_bits() < 8 * static_cast<std::uint64_t>(*n)) return std::nullopt;
    return decode_tv(*n);
  }
  if (text_cursor_ < 0) return read_unicode_text();
  const std::int64_t back = bit_position();
  seek_bits(text_cursor_);
  auto s = read_unicode_text();
  text_cursor_ = bit_position();
  seek_bits(back);
  return s;
}

bool DwgBitReader::read_text_stream_bit() {
  if (text_cursor_ < 0) return false;
  const std::int64_t back = bit_position();
  seek_bits(text_cursor_);
  const bool b = read_bit();
  text_cursor_ = bit_position();
  seek_bits(back);
  return b;
}

EntityColorField DwgBitReader::read_entity_color() {
  EntityColorField f;
  if (version_ < CadVersion::AC1018) {
    f.color = color_from_number(read_bit_short());
    return f;
  }
  const auto v = static_cast<std::uint16_t>(read_bit_short());
  if (v == 0) {
    f.color = CadColor::by_block();
    return f;
  }
  if (v & 0x4000) {
    f.color = color_from_number(v & 0x0FFF);
    f.has_color_handle = true;
  } else if (v & 0x8000) {
    const auto c = static_cast<std::uint32_t>(read_bit_long());
    if (c == 0xC0000000u) f.color = CadColor::by_layer();
    else if (c & 0x01000000u) f.color = color_from_index(static_cast<std::uint8_t>(c & 0xFF));
    else f.color = CadColor::rgb(static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8),
                                 static_cast<std::uint8_t>(c));
  } else {
    f.color = color_from_number(v & 0x0FFF);
  }
  if (v & 0x2000) {
    const auto t = static_cast<std::uint32_t>(read_bit_long());
    switch (t >> 24) {
      case 1: f.transparency_kind = 1; break;
      case 2:
      case 3:
        f.transparency_kind = 2;
        f.transparency_value = static_cast<std::uint8_t>(255 - (t & 0xFF));
        break;
      default: f.transparency_kind = 0; break;
    }
  }
  return f;
}

CadColor DwgBitReader::read_cmc_color_value() {
  if (version_ < CadVersion::AC1018) return color_from_number(read_bit_short());
  (void)read_bit_short();
  const auto c = static_cast<std::uint32_t>(read_bit_long());
  CadColor color;
  if (c == 0xC0000000u) color = CadColor::by_layer();
  else if (c == 0xC8000000u) color = CadColor::by_entity();
  else if (c & 0x01000000u) color = color_from_index(static_cast<std::uint8_t>(c & 0xFF));
  else color = CadColor::rgb(static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8),
                             static_cast<std::uint8_t>(c));
  const std::uint8_t flags = read_byte();
  if (flags & 1) (void)read_variable_text();
  if (flags & 2) (void)read_variable_text();
  return color;
}

}  // namespace dravelin
