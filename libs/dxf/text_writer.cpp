#include <fmt/core.h>

#include <charconv>
#include <cstring>
#include <optional>

#include "base/strings.hpp"
#include "base/utf8.hpp"
#include "dxf/format_ranges.hpp"
#include "dxf/utf8.hpp"
#include "dxf/writer.hpp"

namespace ovik::dxf {

namespace {

void append_code_line(std::string& out, std::int32_t code) {
  if (code >= 0 && code <= 9999) {
    char buf[4];
    int n = 0;
    std::int32_t c = code;
    do {
      buf[n++] = char('0' + c % 10);
      c /= 10;
    } while (c != 0);
    for (int pad = n; pad < 3; ++pad) out.push_back(' ');
    while (n > 0) out.push_back(buf[--n]);
  } else {
    out += fmt::format("{:>3}", code);
  }
}

void append_escape(std::string& out, char16_t unit) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  out += "\\U+";
  out.push_back(kHex[(unit >> 12) & 0xF]);
  out.push_back(kHex[(unit >> 8) & 0xF]);
  out.push_back(kHex[(unit >> 4) & 0xF]);
  out.push_back(kHex[unit & 0xF]);
}

void append_escapes(std::string& out, char32_t c) {
  if (c >= 0x10000) {
    append_escape(out, char16_t(0xD800 + ((c - 0x10000) >> 10)));
    append_escape(out, char16_t(0xDC00 + ((c - 0x10000) & 0x3FF)));
  } else {
    append_escape(out, char16_t(c));
  }
}

// "U+" or "M+" at `pos`.
bool escape_follows(std::string_view s, std::size_t pos) noexcept {
  return pos + 1 < s.size() && (s[pos] == 'U' || s[pos] == 'M') && s[pos + 1] == '+';
}

bool is_ascii(std::string_view s) noexcept { return !has_high_byte(s); }

bool needs_care(std::string_view s) noexcept {
  for (char c : s)
    if (static_cast<unsigned char>(c) < 0x20 || c == '\\') return true;
  return false;
}

// The text of a value whose kind does not fit its code's class (a text or a real under an
// integer code, a text under a real code, ...), converted as the code's class reads it; none
// when the value fits and is written as it is.
std::optional<std::string> value_of_code_class(std::int32_t code, const DxfValue& v) {
  const DxfGroupClass cls = dxf_group_class(code);
  const DxfValue::Kind kind = v.kind();
  switch (cls) {
    case DxfGroupClass::Real:
      if (kind == DxfValue::Kind::Real || kind == DxfValue::Kind::Integer) return std::nullopt;
      return format_dxf_double(dxf_value_as_f64(v));
    case DxfGroupClass::Int16:
    case DxfGroupClass::Int32:
    case DxfGroupClass::Int64:
      if (kind == DxfValue::Kind::Integer || kind == DxfValue::Kind::Bool) return std::nullopt;
      return std::to_string(dxf_value_as_i64(v));
    case DxfGroupClass::Bool:
      if (kind == DxfValue::Kind::Bool || kind == DxfValue::Kind::Integer) return std::nullopt;
      return dxf_value_as_i64(v) != 0 ? "1" : "0";
    case DxfGroupClass::Binary:
    case DxfGroupClass::Text: return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

void write_dxf_text_value(std::string_view text, const DxfTextTarget& target, std::string& out, bool binary) {
  const auto* page = std::get_if<DxfTextTarget::CodePage>(&target.target);
  const bool dos864 = page && std::holds_alternative<DxfCodePage::Dos864>(page->page.page);
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t start = pos;
    const char32_t c = base::decode_utf8(text, pos);
    // A control character (a line break above all) cannot stand in a value line of text DXF: it
    // takes the caret form text DXF gives it ("^J" for a line feed), which readers turn back into
    // the character. A binary value holds it as it is.
    if (c < 0x20 && !binary) {
      out.push_back('^');
      out.push_back(static_cast<char>(c + 0x40));
      continue;
    }
    if (c == '\\' && escape_follows(text, pos)) {
      out += "\\U+005C";
      continue;
    }
    if (std::holds_alternative<DxfTextTarget::Utf8>(target.target)) {
      if (c == 0xFFFD && pos - start == 1) base::append_utf8(out, c);  // a malformed byte
      else out.append(text.substr(start, pos - start));
      continue;
    }
    if (dos864 && c == '%') {
      append_escape(out, u'%');
      continue;
    }
    if (c < 0x80) {
      out.push_back(char(c));
      continue;
    }
    if (page) {
      const std::size_t before = out.size();
      if (encode_char_in_code_page(c, page->page, out)) {
        const std::size_t n = out.size() - before;
        if (!(escape_follows(text, pos) && n >= 2 && out.back() == '\\')) continue;
        out.resize(before);  // the last byte would read as a backslash starting an escape
      }
    }
    append_escapes(out, c);
  }
}

namespace {

void format_dxf_text_range(std::span<const DxfTag> tags, const DxfTextTarget& target, std::string& out) {
  out.reserve(out.size() + tags.size() * 16);
  const bool utf8 = std::holds_alternative<DxfTextTarget::Utf8>(target.target);
  const bool ascii = std::holds_alternative<DxfTextTarget::Ascii>(target.target);
  for (const DxfTag& tag : tags) {
    // A code no DXF file holds would make the file unreadable: it is never written.
    if (!dxf_code_in_ranges(tag.code)) continue;
    append_code_line(out, tag.code);
    out += "\r\n";
    const DxfValue& v = tag.value;
    if (const auto written = value_of_code_class(tag.code, v)) {
      // A value of another kind than its code holds is written as its code's readers read it.
      out += *written;
      out += "\r\n";
      continue;
    }
    switch (v.kind()) {
      case DxfValue::Kind::Real: append_dxf_double(out, v.real()); break;
      case DxfValue::Kind::Integer: {
        char buf[24];
        const auto r = std::to_chars(buf, buf + sizeof buf, v.integer());
        out.append(buf, r.ptr);
        break;
      }
      case DxfValue::Kind::Bool: out.push_back(v.boolean() ? '1' : '0'); break;
      case DxfValue::Kind::Binary: {
        std::string digits(v.text());
        if (digits.size() % 2 != 0) digits.push_back('0');
        for (std::size_t at = 0; at == 0 || at < digits.size(); at += 254) {
          if (at > 0) {
            out += "\r\n";
            append_code_line(out, tag.code);
            out += "\r\n";
          }
          const std::string_view piece = std::string_view(digits).substr(at, 254);
          if (base::is_valid_utf8(piece)) out.append(piece);
          if (digits.empty()) break;
        }
        break;
      }
      case DxfValue::Kind::Text: {
        const std::string_view t = v.text();
        if (!needs_care(t) && ((utf8 && base::is_valid_utf8(t)) || (ascii && is_ascii(t)))) out.append(t);
        else write_dxf_text_value(t, target, out);
        break;
      }
    }
    out += "\r\n";
  }
}

}  // namespace

std::string format_dxf_text(std::span<const DxfTag> tags, const DxfTextTarget& target) {
  std::string out;
  detail::format_in_ranges(tags, out, [&target](std::span<const DxfTag> part, std::string& piece) {
    format_dxf_text_range(part, target, piece);
  });
  return out;
}

bool write_dxf_text_into(std::span<const DxfTag> tags, const DxfTextTarget& target, const DxfByteSink& sink) {
  return detail::format_ranges_into(
      tags, [&target](std::span<const DxfTag> part, std::string& piece) { format_dxf_text_range(part, target, piece); },
      sink);
}

std::string dxf_tags_to_text(std::span<const DxfTag> tags, bool utf8) {
  return format_dxf_text(tags, utf8 ? DxfTextTarget{DxfTextTarget::Utf8{}} : DxfTextTarget{DxfTextTarget::Ascii{}});
}

std::string dxf_tags_to_codepage_bytes(std::span<const DxfTag> tags, std::string_view codepage_name) {
  std::string out = format_dxf_text(tags, parse_codepage_name(codepage_name));
  if (has_high_byte(out) && base::is_valid_utf8(out)) return format_dxf_text(tags, DxfTextTarget{DxfTextTarget::Ascii{}});
  return out;
}

}  // namespace ovik::dxf
