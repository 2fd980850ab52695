#include "lisp/read.hpp"

#include <charconv>
#include <cstdlib>
#include <limits>

#include "base/strings.hpp"

namespace ovik::lisp {

namespace {

struct Frame {
  bool quote = false;
  std::vector<Value> elements{};
  std::optional<Value> tail{};
  bool dot = false;
};

bool ends_token(char32_t c) {
  return base::is_unicode_space(c) || c == U'"' || c == U'\'' || c == U'(' || c == U')' || c == U';';
}

std::string to_utf8(std::u32string_view s) {
  std::string out;
  for (char32_t c : s) base::append_utf8(out, c);
  return out;
}

bool is_digit(char32_t c) { return c >= U'0' && c <= U'9'; }

std::optional<Value> read_integer(std::u32string_view t) {
  std::size_t i = 0;
  bool negative = false;
  if (i < t.size() && (t[i] == U'+' || t[i] == U'-')) negative = t[i++] == U'-';
  if (i == t.size()) return std::nullopt;
  std::int64_t value = 0;
  for (; i < t.size(); ++i) {
    if (!is_digit(t[i])) return std::nullopt;
    const int d = static_cast<int>(t[i] - U'0');
    if (__builtin_mul_overflow(value, 10, &value)) return std::nullopt;
    if (__builtin_add_overflow(value, negative ? -d : d, &value)) return std::nullopt;
  }
  if (value >= std::numeric_limits<std::int32_t>::min() && value <= std::numeric_limits<std::int32_t>::max()) {
    return Value::integer(static_cast<std::int32_t>(value));
  }
  return Value::real(static_cast<double>(value));
}

// The standard decimal syntax: sign, digits with an optional point (at least one digit),
// optional exponent with sign and digits.
std::optional<Value> read_real(std::u32string_view t) {
  if (t.empty()) return std::nullopt;
  const char32_t first = t[0];
  if (!(is_digit(first) || first == U'+' || first == U'-' || first == U'.')) return std::nullopt;
  bool any_digit = false;
  for (char32_t c : t) {
    if (is_digit(c)) {
      any_digit = true;
    } else if (c != U'+' && c != U'-' && c != U'.' && c != U'e' && c != U'E') {
      return std::nullopt;
    }
  }
  if (!any_digit) return std::nullopt;
  std::size_t i = 0;
  if (t[i] == U'+' || t[i] == U'-') ++i;
  std::size_t digits = 0;
  while (i < t.size() && is_digit(t[i])) ++i, ++digits;
  if (i < t.size() && t[i] == U'.') {
    ++i;
    while (i < t.size() && is_digit(t[i])) ++i, ++digits;
  }
  if (digits == 0) return std::nullopt;
  if (i < t.size() && (t[i] == U'e' || t[i] == U'E')) {
    ++i;
    if (i < t.size() && (t[i] == U'+' || t[i] == U'-')) ++i;
    std::size_t exp_digits = 0;
    while (i < t.size() && is_digit(t[i])) ++i, ++exp_digits;
    if (exp_digits == 0) return std::nullopt;
  }
  if (i != t.size()) return std::nullopt;
  const std::string ascii = to_utf8(t);
  std::string_view s = ascii;
  if (s.starts_with('+')) s.remove_prefix(1);
  double value = 0;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), value);
  if (r.ec == std::errc::result_out_of_range) {
    // Overflow and underflow still give the nearest float, as strtod does.
    value = std::strtod(ascii.c_str(), nullptr);
  } else if (r.ec != std::errc() || r.ptr != s.data() + s.size()) {
    return std::nullopt;
  }
  return Value::real(value);
}

bool is_nil_token(std::u32string_view t) {
  return t.size() == 3 && (t[0] == U'n' || t[0] == U'N') && (t[1] == U'i' || t[1] == U'I') &&
         (t[2] == U'l' || t[2] == U'L');
}

}  // namespace

LispReader::LispReader(std::string_view text) {
  std::size_t pos = 0;
  text_.reserve(text.size());
  while (pos < text.size()) text_.push_back(base::decode_utf8(text, pos));
}

LispResult<std::optional<Value>> LispReader::read() {
  std::vector<Frame> frames;
  const std::size_t n = text_.size();
  for (;;) {
    // Separators and comments.
    while (pos_ < n) {
      const char32_t c = text_[pos_];
      if (base::is_unicode_space(c)) {
        ++pos_;
      } else if (c == U';') {
        if (pos_ + 1 < n && text_[pos_ + 1] == U'|') {
          pos_ += 2;
          while (pos_ < n && !(text_[pos_] == U'|' && pos_ + 1 < n && text_[pos_ + 1] == U';')) ++pos_;
          pos_ = pos_ < n ? pos_ + 2 : n;
        } else {
          while (pos_ < n && text_[pos_] != U'\n') ++pos_;
          if (pos_ < n) ++pos_;
        }
      } else {
        break;
      }
    }
    if (pos_ >= n) {
      if (frames.empty()) return std::optional<Value>();
      for (const Frame& f : frames) {
        if (!f.quote) return lisp_fail("malformed list on input");
      }
      return lisp_fail("malformed quote on input");
    }

    const char32_t c = text_[pos_++];
    std::optional<Value> done;
    if (c == U'"') {
      std::string s;
      for (;;) {
        if (pos_ >= n) return lisp_fail("malformed string on input");
        char32_t ch = text_[pos_++];
        if (ch == U'"') break;
        if (ch == U'\\') {
          if (pos_ >= n) return lisp_fail("malformed string on input");
          ch = text_[pos_++];
          switch (ch) {
            case U'e': ch = 27; break;
            case U'n': ch = U'\n'; break;
            case U'r': ch = U'\r'; break;
            case U't': ch = U'\t'; break;
            default:
              if (ch >= U'0' && ch <= U'7') {
                char32_t code = ch - U'0';
                for (int k = 0; k < 2 && pos_ < n && text_[pos_] >= U'0' && text_[pos_] <= U'7'; ++k) {
                  code = code * 8 + (text_[pos_++] - U'0');
                }
                ch = code;
              }
              break;
          }
        }
        base::append_utf8(s, ch);
      }
      done = make_string(std::move(s));
    } else if (c == U'\'' || c == U'(') {
      if (frames.size() >= kReaderDepthLimit) return lisp_fail("too deeply nested input");
      frames.push_back(Frame{.quote = c == U'\''});
      continue;
    } else if (c == U')') {
      if (frames.empty()) continue;
      Frame f = std::move(frames.back());
      frames.pop_back();
      if (f.quote) return lisp_fail("malformed quote on input");
      if (f.dot && !f.tail) return lisp_fail("misplaced dot on input");
      done = list_from_values_with_tail(f.elements, f.tail ? std::move(*f.tail) : Value());
    } else {
      const std::size_t start = pos_ - 1;
      while (pos_ < n && !ends_token(text_[pos_])) ++pos_;
      const std::u32string_view token(text_.data() + start, pos_ - start);
      if (token == U"." && !frames.empty() && !frames.back().quote && !frames.back().elements.empty() &&
          !frames.back().dot) {
        frames.back().dot = true;
        continue;
      }
      if (std::optional<Value> i = read_integer(token)) {
        done = std::move(*i);
      } else if (std::optional<Value> r = read_real(token)) {
        done = std::move(*r);
      } else if (is_nil_token(token)) {
        done = Value();
      } else {
        done = make_symbol(to_utf8(token));
      }
    }

    // Place the finished expression.
    Value v = std::move(*done);
    while (!frames.empty() && frames.back().quote) {
      frames.pop_back();
      const Value items[2] = {make_symbol_exact("QUOTE"), std::move(v)};
      v = list_from_values(items);
    }
    if (frames.empty()) return std::optional<Value>(std::move(v));
    Frame& top = frames.back();
    if (top.dot) {
      if (top.tail) return lisp_fail("misplaced dot on input");
      top.tail = std::move(v);
    } else {
      top.elements.push_back(std::move(v));
    }
  }
}

LispResult<Value> read_first_expression(std::string_view text) {
  LispReader reader(text);
  LispResult<std::optional<Value>> r = reader.read();
  if (!r) return std::unexpected(r.error());
  return r->value_or(Value());
}

LispResult<std::vector<Value>> read_all_lisp(std::string_view text) {
  LispReader reader(text);
  std::vector<Value> out;
  for (;;) {
    LispResult<std::optional<Value>> r = reader.read();
    if (!r) return std::unexpected(r.error());
    if (!*r) return out;
    out.push_back(std::move(**r));
  }
}

}  // namespace ovik::lisp
