// The binary DXF reader: groups without separators, each a code and a value whose width the
// code's class decides.

#include <bit>
#include <cmath>
#include <cstring>

#include "dxf/reader.hpp"
#include "dxf/reader_common.hpp"
#include "dxf/utf8.hpp"

namespace ovik::dxf {

namespace {

template <class Kind>
DxfReadResult fail(Kind k) {
  return std::unexpected(DxfReadError{k});
}

class ByteReader {
 public:
  explicit ByteReader(std::string_view b) : begin_(b.data()), p_(b.data()), end_(b.data() + b.size()) {}
  bool at_end() const noexcept { return p_ == end_; }
  std::size_t offset() const noexcept { return std::size_t(p_ - begin_); }
  std::size_t left() const noexcept { return std::size_t(end_ - p_); }
  template <class T>
  bool read(T& v) noexcept {
    if (left() < sizeof v) return false;
    if constexpr (std::endian::native == std::endian::little) {
      std::memcpy(&v, p_, sizeof v);
    } else {
      unsigned char b[sizeof v];
      for (std::size_t i = 0; i < sizeof v; ++i) b[i] = static_cast<unsigned char>(p_[sizeof v - 1 - i]);
      std::memcpy(&v, b, sizeof v);
    }
    p_ += sizeof v;
    return true;
  }
  bool take(std::size_t n, std::string_view& out) noexcept {
    if (left() < n) return false;
    out = std::string_view(p_, n);
    p_ += n;
    return true;
  }
  // The bytes up to a zero byte, which is consumed.
  bool take_zstring(std::string_view& out) noexcept {
    const void* z = std::memchr(p_, 0, left());
    if (!z) return false;
    const char* zp = static_cast<const char*>(z);
    out = std::string_view(p_, std::size_t(zp - p_));
    p_ = zp + 1;
    return true;
  }

 private:
  const char* begin_;
  const char* p_;
  const char* end_;
};

bool uses_one_byte_codes(std::string_view body) noexcept {
  if (body.size() < 2) return false;
  const auto b0 = std::uint8_t(body[0]), b1 = std::uint8_t(body[1]);
  if (b0 == 0x00) return b1 != 0x00;
  if (b0 == 0xFF && body.size() >= 3) {
    const unsigned code = unsigned(b1) | unsigned(std::uint8_t(body[2])) << 8;
    return code >= 255 && code <= 1071;
  }
  return false;
}

std::string to_hex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out(bytes.size() * 2, '0');
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto b = std::uint8_t(bytes[i]);
    out[2 * i] = kDigits[b >> 4];
    out[2 * i + 1] = kDigits[b & 0x0F];
  }
  return out;
}

}  // namespace

DxfReadResult read_binary_dxf_body(std::string_view body, std::uint64_t limit, DxfTextDecodeState& state) {
  if (body.empty()) return fail(DxfReadError::NotDxf{});
  const bool one_byte_codes = uses_one_byte_codes(body);
  const DxfReadError::UnexpectedEof eof;
  ByteReader in(body);
  DxfTokens out;
  while (true) {
    std::int32_t code;
    if (one_byte_codes) {
      std::uint8_t b;
      if (!in.read(b)) return fail(eof);
      if (b == 0xFF) {
        std::int16_t wide;
        if (!in.read(wide)) return fail(eof);
        code = wide;
      } else {
        code = b;
      }
    } else {
      std::int16_t c16;
      if (!in.read(c16)) return fail(eof);
      code = c16;
    }

    DxfValue value;
    switch (dxf_group_class(code)) {
      case DxfGroupClass::Real: {
        const std::size_t at = in.offset();
        double d;
        if (!in.read(d)) return fail(eof);
        value = DxfValue::from_real(std::isfinite(d) ? d : 0.0);
        // The body starts after the sentinel: offsets are given in the whole file.
        if (!std::isfinite(d) && out.bad_numbers++ == 0) out.first_bad_number = at + BINARY_DXF_SENTINEL.size();
        break;
      }
      case DxfGroupClass::Int16: {
        std::int16_t v;
        if (!in.read(v)) return fail(eof);
        value = DxfValue::from_integer(v);
        break;
      }
      case DxfGroupClass::Int32: {
        std::int32_t v;
        if (!in.read(v)) return fail(eof);
        value = DxfValue::from_integer(v);
        break;
      }
      case DxfGroupClass::Int64: {
        std::int64_t v;
        if (!in.read(v)) return fail(eof);
        value = DxfValue::from_integer(v);
        break;
      }
      case DxfGroupClass::Bool: {
        std::uint8_t v;
        if (!in.read(v)) return fail(eof);
        value = DxfValue::from_bool(v != 0);
        break;
      }
      case DxfGroupClass::Binary: {
        std::uint8_t n;
        std::string_view bytes;
        if (!in.read(n) || !in.take(n, bytes)) return fail(eof);
        value = DxfValue::from_binary(to_hex(bytes));
        break;
      }
      case DxfGroupClass::Text: {
        std::string_view bytes;
        if (!in.take_zstring(bytes)) return fail(eof);
        const DecodedText text = decode_binary_dxf_value(state, bytes);
        follow_dxf_header(state, code, text.view());
        if (has_dxf_escape(text.view())) value = DxfValue::from_text(expand_dxf_escapes(text.view()));
        else value = DxfValue::from_text(text.view());
        break;
      }
    }

    if (!detail::grow_for_one_more(out.tags))
      return fail(DxfReadError::NoMemory{out.tags.size() + 1});
    out.tags.emplace_back(code, std::move(value));
    if (out.tags.size() > limit) return fail(DxfReadError::TooManyTags{out.tags.size(), limit});
    if (detail::is_eof_tag(code, out.tags.back().value)) return out;
    if (in.at_end()) {
      out.truncated = true;
      return out;
    }
  }
}

DxfReadResult read_binary_dxf_tags(std::string_view body, std::uint64_t limit) {
  DxfTextDecodeState state;
  auto first = read_binary_dxf_body(body, limit, state);
  if (!first) return first;
  if (!state.forced && state.saw_valid_utf8 && state.saw_invalid_utf8) {
    // The file mixes UTF-8 with its multi-byte page: read everything with the page.
    first->tags = {};
    DxfTextDecodeState forced;
    forced.forced = true;
    return read_binary_dxf_body(body, limit, forced);
  }
  return first;
}

}  // namespace ovik::dxf
