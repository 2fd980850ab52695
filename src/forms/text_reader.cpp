#include "forms/text_reader.hpp"

#include <nlohmann/json.hpp>

#include <cctype>

#include <fmt/core.h>

#include "forms/parse.hpp"

namespace ovik::forms {

void JsonTextReader::advance(std::size_t n) {
  for (std::size_t i = 0; i < n && pos_ < text_.size(); ++i) {
    if (text_[pos_] == '\n') {
      ++line_;
      column_ = 0;
    } else {
      ++column_;
    }
    ++pos_;
  }
}

char JsonTextReader::peek() {
  while (pos_ < text_.size()) {
    const char c = text_[pos_];
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return c;
    advance();
  }
  return '\0';
}

base::Error JsonTextReader::error(std::string_view message) const {
  return base::Error{fmt::format("{} at line {} column {}", message, line_, column_)};
}

base::Result<void> JsonTextReader::begin_object() {
  if (peek() != '{') return std::unexpected(error("expected `{`"));
  if (++depth_ > max_depth_) return std::unexpected(error("recursion limit exceeded"));
  advance();
  first_flags_.push_back('1');
  return {};
}

base::Result<void> JsonTextReader::begin_array() {
  if (peek() != '[') return std::unexpected(error("expected `[`"));
  if (++depth_ > max_depth_) return std::unexpected(error("recursion limit exceeded"));
  advance();
  first_flags_.push_back('1');
  return {};
}

base::Result<std::optional<std::string>> JsonTextReader::next_key() {
  const bool first = !first_flags_.empty() && first_flags_.back() == '1';
  char c = peek();
  if (c == '\0') return std::unexpected(error("EOF while parsing an object"));
  if (c == '}') {
    advance();
    --depth_;
    first_flags_.pop_back();
    return std::optional<std::string>{};
  }
  if (!first) {
    if (c != ',') return std::unexpected(error("expected `,` or `}`"));
    advance();
    c = peek();
    if (c == '}') return std::unexpected(error("trailing comma"));
  }
  first_flags_.back() = '0';
  if (c == '\0') return std::unexpected(error("EOF while parsing an object"));
  if (c != '"') return std::unexpected(error("key must be a string"));
  const std::size_t start = pos_;
  if (auto s = skip_string(); !s) return std::unexpected(s.error());
  auto key = parse_json_text(text_.substr(start, pos_ - start));
  if (!key) return std::unexpected(error(key.error().message));
  if (peek() != ':') return std::unexpected(error(peek() == '\0' ? "EOF while parsing an object" : "expected `:`"));
  advance();
  return std::optional<std::string>{key->get<std::string>()};
}

base::Result<bool> JsonTextReader::next_element() {
  const bool first = !first_flags_.empty() && first_flags_.back() == '1';
  char c = peek();
  if (c == '\0') return std::unexpected(error("EOF while parsing a list"));
  if (c == ']') {
    advance();
    --depth_;
    first_flags_.pop_back();
    return false;
  }
  if (!first) {
    if (c != ',') return std::unexpected(error("expected `,` or `]`"));
    advance();
    if (peek() == ']') return std::unexpected(error("trailing comma"));
  }
  first_flags_.back() = '0';
  return true;
}

base::Result<void> JsonTextReader::skip_string() {
  advance();  // the opening quote
  while (pos_ < text_.size()) {
    const auto c = static_cast<unsigned char>(text_[pos_]);
    advance();
    if (c == '"') return {};
    if (c < 0x20) return std::unexpected(error("control character (\\u0000-\\u001F) found while parsing a string"));
    if (c == '\\') {
      if (pos_ >= text_.size()) break;
      const char e = text_[pos_];
      advance();
      if (e == 'u') {
        for (int k = 0; k < 4; ++k) {
          if (pos_ >= text_.size()) return std::unexpected(error("EOF while parsing a string"));
          if (!std::isxdigit(static_cast<unsigned char>(text_[pos_]))) return std::unexpected(error("invalid escape"));
          advance();
        }
      } else if (std::string_view("\"\\/bfnrt").find(e) == std::string_view::npos) {
        return std::unexpected(error("invalid escape"));
      }
    }
  }
  return std::unexpected(error("EOF while parsing a string"));
}

base::Result<void> JsonTextReader::skip_number() {
  const auto digit = [&] { return pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9'; };
  if (text_[pos_] == '-') advance();
  if (!digit()) return std::unexpected(error("invalid number"));
  if (text_[pos_] == '0') advance();
  else
    while (digit()) advance();
  if (pos_ < text_.size() && text_[pos_] == '.') {
    advance();
    if (!digit()) return std::unexpected(error("invalid number"));
    while (digit()) advance();
  }
  if (pos_ < text_.size() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
    advance();
    if (pos_ < text_.size() && (text_[pos_] == '+' || text_[pos_] == '-')) advance();
    if (!digit()) return std::unexpected(error("invalid number"));
    while (digit()) advance();
  }
  return {};
}

base::Result<void> JsonTextReader::skip_literal() {
  for (const std::string_view word : {"true", "false", "null"}) {
    if (text_.substr(pos_).starts_with(word)) {
      advance(word.size());
      return {};
    }
  }
  advance();
  return std::unexpected(error("expected value"));
}

base::Result<void> JsonTextReader::skip_value() {
  const char c = peek();
  switch (c) {
    case '\0': return std::unexpected(error("EOF while parsing a value"));
    case '"': return skip_string();
    case '{': {
      if (auto r = begin_object(); !r) return r;
      while (true) {
        auto k = next_key();
        if (!k) return std::unexpected(k.error());
        if (!*k) return {};
        if (auto v = skip_value(); !v) return v;
      }
    }
    case '[': {
      if (auto r = begin_array(); !r) return r;
      while (true) {
        auto more = next_element();
        if (!more) return std::unexpected(more.error());
        if (!*more) return {};
        if (auto v = skip_value(); !v) return v;
      }
    }
    default:
      if (c == '-' || (c >= '0' && c <= '9')) return skip_number();
      return skip_literal();
  }
}

base::Result<nlohmann::json> JsonTextReader::read_value() {
  peek();
  const std::size_t start = pos_;
  if (auto s = skip_value(); !s) return std::unexpected(s.error());
  // The slice is valid JSON now; the tree reader still checks its text (UTF-8 included).
  auto v = parse_json_text(text_.substr(start, pos_ - start), max_depth_ > depth_ ? max_depth_ - depth_ : 0);
  if (!v) return std::unexpected(error(v.error().message));
  return std::move(*v);
}

base::Result<void> JsonTextReader::finish() {
  if (peek() != '\0') {
    advance();
    return std::unexpected(error("trailing characters"));
  }
  return {};
}

}  // namespace ovik::forms
