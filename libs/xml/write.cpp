#include "xml/write.hpp"

namespace ovik::xml {
namespace {

// The next character of valid UTF-8 text and its length in bytes.
char32_t next_char(std::string_view s, std::size_t i, std::size_t& len) {
  const unsigned char c = static_cast<unsigned char>(s[i]);
  if (c < 0x80) {
    len = 1;
    return c;
  }
  int n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
  if (i + static_cast<std::size_t>(n) > s.size()) n = static_cast<int>(s.size() - i);
  char32_t v = n == 4 ? c & 0x07 : n == 3 ? c & 0x0F : c & 0x1F;
  for (int k = 1; k < n; ++k) v = (v << 6) | (static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]) & 0x3F);
  len = static_cast<std::size_t>(n);
  return v;
}

bool allowed(char32_t c) {
  return (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

}  // namespace

void escape_attribute_value(std::string& out, std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    std::size_t len = 1;
    const char32_t c = next_char(s, i, len);
    switch (c) {
      case U'\t': out += "&#9;"; break;
      case U'\n': out += "&#10;"; break;
      case U'\r': out += "&#13;"; break;
      case U'"': out += "&quot;"; break;
      case U'&': out += "&amp;"; break;
      case U'<': out += "&lt;"; break;
      case U'>': out += "&gt;"; break;
      default:
        if (allowed(c)) out.append(s.substr(i, len));
        break;
    }
    i += len;
  }
}

void escape_text(std::string& out, std::string_view s) {
  bool plain = true;
  for (unsigned char c : s)
    if (!(c == '\t' || c == '\n' || (c >= 0x20 && c <= 0x7E && c != '&' && c != '<' && c != '>'))) {
      plain = false;
      break;
    }
  if (plain) {
    out.append(s);
    return;
  }
  out.reserve(out.size() + s.size());
  for (std::size_t i = 0; i < s.size();) {
    std::size_t len = 1;
    const char32_t c = next_char(s, i, len);
    switch (c) {
      case U'\t': out += '\t'; break;
      case U'\n': out += '\n'; break;
      case U'\r': out += "&#13;"; break;
      case U'&': out += "&amp;"; break;
      case U'<': out += "&lt;"; break;
      case U'>': out += "&gt;"; break;
      default:
        if (allowed(c)) out.append(s.substr(i, len));
        break;
    }
    i += len;
  }
}

std::string& ElementStart::out() { return writer_->out_; }

void ElementStart::begin_attribute(std::string_view name) {
  std::string& o = out();
  o += ' ';
  o += name;
  o += "=\"";
}

void ElementStart::end_attribute() { out() += '"'; }

ElementStart& ElementStart::attribute(std::string_view name, std::string_view value) {
  begin_attribute(name);
  escape_attribute_value(out(), value);
  end_attribute();
  return *this;
}

void ElementStart::open() {
  XmlWriter& w = *writer_;
  w.out_ += '>';
  w.open_starts_.push_back(w.open_names_.size());
  w.open_names_ += name_;
  if (w.indent_) w.out_ += '\n';
}

void ElementStart::close_empty() {
  XmlWriter& w = *writer_;
  w.out_ += "/>";
  if (w.indent_) w.out_ += '\n';
}

void XmlWriter::write_indent(std::size_t depth) {
  if (!indent_) return;
  for (std::size_t i = 0; i < depth; ++i) out_ += *indent_;
}

ElementStart XmlWriter::start_element(std::string_view name) {
  write_indent(open_starts_.size());
  out_ += '<';
  out_ += name;
  return ElementStart(*this, name);
}

void XmlWriter::text(std::string_view s) { escape_text(out_, s); }

void XmlWriter::end_element() {
  if (open_starts_.empty()) return;
  const std::size_t p = open_starts_.back();
  open_starts_.pop_back();
  write_indent(open_starts_.size());
  out_ += "</";
  out_.append(open_names_, p, std::string::npos);
  out_ += '>';
  open_names_.resize(p);
  if (indent_) out_ += '\n';
}

std::string XmlWriter::finish() && {
  while (!open_starts_.empty()) end_element();
  return std::move(out_);
}

}  // namespace ovik::xml
