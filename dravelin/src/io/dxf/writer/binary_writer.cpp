#include "dravelin/src/io/dxf/writer/binary_writer.hpp"

#include <bit>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "dravelin/src/io/dxf/writer/colors.hpp"
#include "dravelin/src/io/dxf/writer/group_value_type.hpp"

namespace dravelin {
namespace {

template <class T>
std::string_view le_bytes(T value, char (&buf)[8]) {
  using U = std::make_unsigned_t<T>;
  U u = static_cast<U>(value);
  for (std::size_t i = 0; i < sizeof(T); ++i) {
    buf[i] = static_cast<char>(u & 0xFF);
    u = static_cast<U>(u >> 8);
  }
  return {buf, sizeof(T)};
}

CodecError invalid_code(std::int32_t code) { return CodecError(codec_error::InvalidDxfCode{code}); }

CodecError bad_text(std::int32_t code) {
  return CodecError(codec_error::Parse{"Invalid text value for binary DXF group " + std::to_string(code)});
}

// Unicode white space at either end; the text is UTF-8.
std::string_view trim_unicode_space(std::string_view s) {
  const auto space_at = [&](std::size_t i, bool backwards) -> std::size_t {
    // Answers the byte length of a white-space character starting (or ending) at i, else 0.
    static constexpr std::string_view kMulti[] = {
        "\xC2\x85", "\xC2\xA0", "\xE1\x9A\x80", "\xE2\x80\x80", "\xE2\x80\x81", "\xE2\x80\x82", "\xE2\x80\x83",
        "\xE2\x80\x84", "\xE2\x80\x85", "\xE2\x80\x86", "\xE2\x80\x87", "\xE2\x80\x88", "\xE2\x80\x89",
        "\xE2\x80\x8A", "\xE2\x80\xA8", "\xE2\x80\xA9", "\xE2\x80\xAF", "\xE2\x81\x9F", "\xE3\x80\x80"};
    if (backwards) {
      const char c = s[i - 1];
      if (c == ' ' || (c >= '\t' && c <= '\r')) return 1;
      for (const auto m : kMulti) {
        if (i >= m.size() && s.substr(i - m.size(), m.size()) == m) return m.size();
      }
      return 0;
    }
    const char c = s[i];
    if (c == ' ' || (c >= '\t' && c <= '\r')) return 1;
    for (const auto m : kMulti) {
      if (s.substr(i, m.size()) == m) return m.size();
    }
    return 0;
  };
  std::size_t b = 0, e = s.size();
  while (b < e) {
    const std::size_t n = space_at(b, false);
    if (n == 0) break;
    b += n;
  }
  while (e > b) {
    const std::size_t n = space_at(e, true);
    if (n == 0) break;
    e -= n;
  }
  return s.substr(b, e - b);
}

// An optional sign, then one or more digits, within the range of T.
template <class T>
std::optional<T> parse_decimal(std::string_view s) {
  // One optional sign, then one or more digits.
  const bool negative = !s.empty() && s[0] == '-';
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) s.remove_prefix(1);
  if (s.empty() || s.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
  const std::string digits = negative ? "-" + std::string(s) : std::string(s);
  T v{};
  const auto res = std::from_chars(digits.data(), digits.data() + digits.size(), v);
  if (res.ec != std::errc{} || res.ptr != digits.data() + digits.size()) return std::nullopt;
  return v;
}

std::optional<double> parse_real(std::string_view s) {
  std::string_view body = s;
  if (!body.empty() && (body[0] == '+' || body[0] == '-')) body.remove_prefix(1);
  if (body.empty()) return std::nullopt;
  // Only the decimal grammar and inf, infinity, nan; no hexadecimal floats.
  for (const char c : body) {
    const bool ok = (c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-' ||
                    std::strchr("infatyINFATY", c) != nullptr;
    if (!ok) return std::nullopt;
  }
  double v = 0.0;
  const std::string_view parse = s[0] == '+' ? s.substr(1) : s;
  const auto res = std::from_chars(parse.data(), parse.data() + parse.size(), v);
  if (res.ec == std::errc::result_out_of_range && res.ptr == parse.data() + parse.size()) {
    // Beyond the range of a double: the infinity of its sign, or zero for a tiny value.
    return std::strtod(std::string(parse).c_str(), nullptr);
  }
  if (res.ec != std::errc{} || res.ptr != parse.data() + parse.size()) return std::nullopt;
  return v;
}

std::optional<std::vector<std::uint8_t>> parse_hex(std::string_view s) {
  if (s.size() % 2 != 0) return std::nullopt;
  std::vector<std::uint8_t> out;
  out.reserve(s.size() / 2);
  const auto nib = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  for (std::size_t i = 0; i < s.size(); i += 2) {
    const int hi = nib(s[i]), lo = nib(s[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
  }
  return out;
}

}  // namespace

std::expected<DxfBinaryWriter, CodecError> DxfBinaryWriter::create(DxfSink& out, std::optional<TextEncoding> encoding) {
  if (auto r = out.write_all(kBinaryDxfSentinel); !r) return std::unexpected(CodecError(std::move(r.error())));
  return DxfBinaryWriter(out, std::move(encoding));
}

WriteResult DxfBinaryWriter::append(std::string_view bytes) {
  if (auto r = out_->write_all(bytes); !r) return std::unexpected(CodecError(std::move(r.error())));
  return {};
}

WriteResult DxfBinaryWriter::code(std::int32_t c) {
  if (c < std::numeric_limits<std::int16_t>::min() || c > std::numeric_limits<std::int16_t>::max()) {
    return std::unexpected(invalid_code(c));
  }
  char buf[8];
  return append(le_bytes(static_cast<std::int16_t>(c), buf));
}

WriteResult DxfBinaryWriter::integer_group(std::int32_t c, std::int64_t value) {
  const auto type = group_value_type(c);
  char buf[8];
  std::string_view bytes;
  switch (type.value_or(GroupValueType::Text)) {
    case GroupValueType::Flag: bytes = le_bytes(static_cast<std::uint8_t>(value), buf); break;
    case GroupValueType::Int8:
    case GroupValueType::Int16: bytes = le_bytes(static_cast<std::int16_t>(value), buf); break;
    case GroupValueType::Int32: bytes = le_bytes(static_cast<std::int32_t>(value), buf); break;
    case GroupValueType::Int64: bytes = le_bytes(value, buf); break;
    case GroupValueType::Double:
      bytes = le_bytes(std::bit_cast<std::uint64_t>(static_cast<double>(value)), buf);
      break;
    default: return std::unexpected(invalid_code(c));
  }
  if (!type) return std::unexpected(invalid_code(c));
  if (auto r = code(c); !r) return r;
  return append(bytes);
}

WriteResult DxfBinaryWriter::write_byte(std::int32_t c, std::uint8_t value) { return integer_group(c, value); }

WriteResult DxfBinaryWriter::write_double(std::int32_t c, double value) {
  if (auto r = code(c); !r) return r;
  char buf[8];
  return append(le_bytes(std::bit_cast<std::uint64_t>(value), buf));
}

WriteResult DxfBinaryWriter::write_handle(std::int32_t c, Handle handle) {
  if (auto r = code(c); !r) return r;
  char scratch[17];
  const auto res = std::to_chars(scratch, scratch + 16, handle, 16);
  for (char* p = scratch; p != res.ptr; ++p) {
    if (*p >= 'a' && *p <= 'f') *p = static_cast<char>(*p - 'a' + 'A');
  }
  *res.ptr = '\0';
  return append(std::string_view(scratch, static_cast<std::size_t>(res.ptr - scratch) + 1));
}

WriteResult DxfBinaryWriter::write_binary(std::int32_t c, std::span<const std::uint8_t> bytes) {
  std::size_t pos = 0;
  do {
    const std::size_t n = std::min<std::size_t>(255, bytes.size() - pos);
    if (auto r = code(c); !r) return r;
    const char len = static_cast<char>(n);
    if (auto r = append(std::string_view(&len, 1)); !r) return r;
    if (auto r = append(std::string_view(reinterpret_cast<const char*>(bytes.data() + pos), n)); !r) return r;
    pos += n;
  } while (pos < bytes.size());
  return {};
}

WriteResult DxfBinaryWriter::write_color(std::int32_t c, const CadColor& color) {
  return integer_group(c, color_to_index(color));
}

std::optional<WriteResult> DxfBinaryWriter::text_as_number(std::int32_t c, std::string_view text) {
  const auto type = group_value_type(c);
  if (!type) return WriteResult(std::unexpected(invalid_code(c)));
  if (*type == GroupValueType::Text || *type == GroupValueType::Handle) return std::nullopt;
  const std::string_view t = trim_unicode_space(text);
  switch (*type) {
    case GroupValueType::Text:
    case GroupValueType::Handle: return std::nullopt;
    case GroupValueType::Flag: {
      const auto v = parse_decimal<std::int64_t>(t);
      if (!v) return WriteResult(std::unexpected(bad_text(c)));
      return write_byte(c, *v != 0 ? 1 : 0);
    }
    case GroupValueType::Int8:
    case GroupValueType::Int16: {
      const auto v = parse_decimal<std::int16_t>(t);
      if (!v) return WriteResult(std::unexpected(bad_text(c)));
      return integer_group(c, *v);
    }
    case GroupValueType::Int32: {
      const auto v = parse_decimal<std::int32_t>(t);
      if (!v) return WriteResult(std::unexpected(bad_text(c)));
      return integer_group(c, *v);
    }
    case GroupValueType::Int64: {
      const auto v = parse_decimal<std::int64_t>(t);
      if (!v) return WriteResult(std::unexpected(bad_text(c)));
      return integer_group(c, *v);
    }
    case GroupValueType::Double: {
      const auto v = parse_real(t);
      if (!v) return WriteResult(std::unexpected(bad_text(c)));
      return write_double(c, *v);
    }
    case GroupValueType::Binary: {
      const auto v = parse_hex(t);
      if (!v) return WriteResult(std::unexpected(bad_text(c)));
      return write_binary(c, *v);
    }
  }
  return std::nullopt;
}

WriteResult DxfBinaryWriter::text_group(std::int32_t c, std::string_view text, bool line_breaks) {
  if (auto number = text_as_number(c, text)) return *number;
  if (auto r = code(c); !r) return r;
  // Most texts go out as they are, with their NUL.
  if (!encoding_ && text.find_first_of(line_breaks ? std::string_view("\r\n\0", 3) : std::string_view("\0", 1)) ==
                        std::string_view::npos) {
    if (auto r = append(text); !r) return r;
    return append(std::string_view("\0", 1));
  }
  std::string value;
  value.reserve(text.size() + 1);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char ch = text[i];
    if (line_breaks && ch == '\r') {
      value += "\\P";
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else if (line_breaks && ch == '\n') {
      value += "\\P";
    } else if (ch != '\0') {
      value += ch;
    }
  }
  if (encoding_) value = encode_text_with_unicode_escapes(value, *encoding_);
  value += '\0';
  return append(value);
}

WriteResult DxfBinaryWriter::write_string(std::int32_t c, std::string_view text) { return text_group(c, text, true); }
WriteResult DxfBinaryWriter::write_caret_text(std::int32_t c, std::string_view text) {
  return text_group(c, text, false);
}

}  // namespace dravelin
