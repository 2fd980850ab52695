#include "dravelin/src/io/dxf/writer/text_writer.hpp"

#include <charconv>
#include <cmath>
#include <cstring>

#include "dravelin/src/io/dxf/writer/colors.hpp"

namespace dravelin {
namespace {

constexpr std::string_view kCrLf = "\r\n";

// Writes the decimal digits of v right-aligned to `width` into buf; answers the length.
std::size_t format_integer(char* buf, std::int64_t v, std::size_t width) {
  char digits[24];
  const auto res = std::to_chars(digits, digits + sizeof digits, v);
  const std::size_t n = static_cast<std::size_t>(res.ptr - digits);
  std::size_t pad = n < width ? width - n : 0;
  std::memset(buf, ' ', pad);
  std::memcpy(buf + pad, digits, n);
  return pad + n;
}

}  // namespace

std::string format_dxf_double(double value) {
  if (!std::isfinite(value)) return "0.0";
  char buf[64];
  const double mag = std::fabs(value);
  if (value != 0.0 && (mag < 1e-15 || mag >= 1e15)) {
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 16);
    std::string s(buf, res.ptr);
    // "e+20" / "e-05" → "e20" / "e-5".
    const auto e = s.find('e');
    std::string exp = s.substr(e + 1);
    bool neg = false;
    if (!exp.empty() && (exp[0] == '+' || exp[0] == '-')) {
      neg = exp[0] == '-';
      exp.erase(0, 1);
    }
    const auto nz = exp.find_first_not_of('0');
    exp = nz == std::string::npos ? "0" : exp.substr(nz);
    return s.substr(0, e + 1) + (neg ? "-" : "") + exp;
  }
  const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
  std::string s(buf, res.ptr);
  if (s.find('.') == std::string::npos) s += ".0";
  return s;
}

std::string escape_dxf_text(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 8);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '^') {
      out += '^';
      if (i + 1 >= text.size() || text[i + 1] != ' ') out += ' ';
    } else if (c == '\r') {
      out += "\\P";
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else if (c == '\n') {
      out += "\\P";
    } else {
      out += c;
    }
  }
  return out;
}

std::string caret_escape_text(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 8);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '^') {
      out += "^ ";
    } else if (c == '\r') {
      if (i + 1 < text.size() && text[i + 1] == '\n') {
        out += "^M^J";
        ++i;
      } else {
        out += "^M";
      }
    } else if (c == '\n') {
      out += "^J";
    } else if (c == '\t') {
      out += "^I";
    } else {
      out += c;
    }
  }
  return out;
}

WriteResult DxfTextWriter::append(std::string_view bytes) {
  if (auto r = out_.write_all(bytes); !r) return std::unexpected(CodecError(std::move(r.error())));
  return {};
}

WriteResult DxfTextWriter::code_line(std::int32_t code) {
  const std::size_t n = format_integer(line_.data(), code, 3);
  std::memcpy(line_.data() + n, kCrLf.data(), 2);
  return append(std::string_view(line_.data(), n + 2));
}

WriteResult DxfTextWriter::value_line(std::string_view text) {
  if (encoding_) {
    if (auto r = append(encode_text_with_unicode_escapes(text, *encoding_)); !r) return r;
  } else if (auto r = append(text); !r) {
    return r;
  }
  return append(kCrLf);
}

WriteResult DxfTextWriter::padded_integer(std::int32_t code, std::int64_t value) {
  if (auto r = code_line(code); !r) return r;
  const std::size_t n = format_integer(line_.data(), value, 6);
  std::memcpy(line_.data() + n, kCrLf.data(), 2);
  return append(std::string_view(line_.data(), n + 2));
}

WriteResult DxfTextWriter::write_string(std::int32_t code, std::string_view text) {
  if (auto r = code_line(code); !r) return r;
  if (text.find_first_of("^\r\n") == std::string_view::npos) return value_line(text);
  return value_line(escape_dxf_text(text));
}

WriteResult DxfTextWriter::write_caret_text(std::int32_t code, std::string_view text) {
  if (auto r = code_line(code); !r) return r;
  return value_line(caret_escape_text(text));
}

WriteResult DxfTextWriter::write_i16(std::int32_t code, std::int16_t value) { return padded_integer(code, value); }
WriteResult DxfTextWriter::write_i32(std::int32_t code, std::int32_t value) { return padded_integer(code, value); }
WriteResult DxfTextWriter::write_bool(std::int32_t code, bool value) { return padded_integer(code, value ? 1 : 0); }

WriteResult DxfTextWriter::write_i64(std::int32_t code, std::int64_t value) {
  if (auto r = code_line(code); !r) return r;
  const std::size_t n = format_integer(line_.data(), value, 0);
  if (auto r = append(std::string_view(line_.data(), n)); !r) return r;
  return append(kCrLf);
}

WriteResult DxfTextWriter::write_byte(std::int32_t code, std::uint8_t value) { return write_i64(code, value); }

WriteResult DxfTextWriter::write_double(std::int32_t code, double value) {
  if (auto r = code_line(code); !r) return r;
  if (auto r = append(format_dxf_double(value)); !r) return r;
  return append(kCrLf);
}

WriteResult DxfTextWriter::write_handle(std::int32_t code, Handle handle) {
  if (auto r = code_line(code); !r) return r;
  const auto res = std::to_chars(line_.data(), line_.data() + line_.size(), handle, 16);
  for (char* p = line_.data(); p != res.ptr; ++p) {
    if (*p >= 'a' && *p <= 'f') *p = static_cast<char>(*p - 'a' + 'A');
  }
  std::memcpy(res.ptr, kCrLf.data(), 2);
  return append(std::string_view(line_.data(), static_cast<std::size_t>(res.ptr - line_.data()) + 2));
}

WriteResult DxfTextWriter::write_binary(std::int32_t code, std::span<const std::uint8_t> bytes) {
  if (auto r = code_line(code); !r) return r;
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (std::size_t i = 0; i < bytes.size(); i += 32) {
    const std::size_t n = std::min<std::size_t>(32, bytes.size() - i);
    for (std::size_t k = 0; k < n; ++k) {
      line_[2 * k] = kHex[bytes[i + k] >> 4];
      line_[2 * k + 1] = kHex[bytes[i + k] & 15];
    }
    if (auto r = append(std::string_view(line_.data(), 2 * n)); !r) return r;
  }
  return append(kCrLf);
}

WriteResult DxfTextWriter::write_color(std::int32_t code, const CadColor& color) {
  return write_i16(code, color_to_index(color));
}

WriteResult DxfTextWriter::write_eof() {
  if (auto r = append("  0\r\n"); !r) return r;
  return value_line("EOF");
}

}  // namespace dravelin
