// Strings. Every position, index and length counts characters (Unicode scalar values); only
// the size limits count bytes.

#include <fmt/core.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "base/strings.hpp"
#include "lisp/builtins/common.hpp"
#include "lisp/builtins/families.hpp"
#include "lisp/builtins/unicode.hpp"
#include "lisp/read.hpp"

namespace ovik::lisp::builtins {

std::u32string utf8_chars(std::string_view s) {
  std::u32string out;
  std::size_t pos = 0;
  while (pos < s.size()) out.push_back(base::decode_utf8(s, pos));
  return out;
}

std::string chars_utf8(std::u32string_view s) {
  std::string out;
  for (char32_t c : s) base::append_utf8(out, c);
  return out;
}

std::size_t utf8_length(std::string_view s) {
  std::size_t n = 0;
  for (char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

namespace {

bool is_char_code(std::int64_t c) { return c >= 0 && c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF); }

std::string_view skip_space(std::string_view s) { return base::trim_start(s); }

bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

LispResult<Value> one_string(std::span<const Value> args, Value (*fn)(const std::string&)) {
  OVIK_TRY(check_count(args, 1, 1));
  LispResult<const std::string*> s = string_arg(args[0]);
  if (!s) return std::unexpected(s.error());
  return fn(**s);
}

LispResult<Value> trim(std::span<const Value> args, bool left, bool right) {
  OVIK_TRY(check_count(args, 2, 2));
  LispResult<const std::string*> set = string_arg(args[0]);
  if (!set) return std::unexpected(set.error());
  LispResult<const std::string*> text = string_arg(args[1]);
  if (!text) return std::unexpected(text.error());
  const std::u32string chars = utf8_chars(**set);
  const std::u32string s = utf8_chars(**text);
  std::size_t b = 0;
  std::size_t e = s.size();
  if (left) {
    while (b < e && chars.find(s[b]) != std::u32string::npos) ++b;
  }
  if (right) {
    while (e > b && chars.find(s[e - 1]) != std::u32string::npos) --e;
  }
  return make_string(chars_utf8(std::u32string_view(s).substr(b, e - b)));
}

// The last component of a path under the Windows rules: drive and share prefixes are not
// names, empty and "." components are skipped.
std::optional<std::string> file_name_of(std::string path) {
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  std::string_view p = path;
  if (p.size() >= 2 && p[1] == ':' && ((p[0] >= 'a' && p[0] <= 'z') || (p[0] >= 'A' && p[0] <= 'Z'))) {
    p.remove_prefix(2);
  } else if (p.starts_with("//")) {
    // //server/share
    p.remove_prefix(2);
    for (int k = 0; k < 2; ++k) {
      const std::size_t slash = p.find('/');
      p = slash == std::string_view::npos ? std::string_view() : p.substr(slash + 1);
    }
  }
  std::optional<std::string> last;
  for (std::string_view part : base::split(p, '/')) {
    if (part.empty() || part == ".") continue;
    last = std::string(part);
  }
  if (!last || *last == "..") return std::nullopt;
  return last;
}

}  // namespace

LispResult<Value> b_strcat(std::span<const Value> args) {
  std::uint64_t total = 0;
  for (const Value& v : args) {
    LispResult<const std::string*> s = string_arg(v);
    if (!s) return std::unexpected(s.error());
    total += (*s)->size();
  }
  OVIK_TRY(check_string_length(total));
  std::string out;
  out.reserve(total);
  for (const Value& v : args) out += v.text();
  return make_string(std::move(out));
}

LispResult<Value> b_strlen(std::span<const Value> args) {
  std::uint64_t total = 0;
  for (const Value& v : args) {
    LispResult<const std::string*> s = string_arg(v);
    if (!s) return std::unexpected(s.error());
    total += utf8_length(**s);
  }
  return Value::integer(static_cast<std::int32_t>(std::min<std::uint64_t>(total, 2147483647)));
}

LispResult<Value> b_substr(std::span<const Value> args) {
  OVIK_TRY(check_count(args, 2, 3));
  LispResult<const std::string*> s = string_arg(args[0]);
  if (!s) return std::unexpected(s.error());
  LispResult<std::int32_t> start = int_arg(args[1]);
  if (!start) return std::unexpected(start.error());
  std::optional<std::int32_t> length;
  if (args.size() == 3) {
    LispResult<std::int32_t> l = int_arg(args[2]);
    if (!l) return std::unexpected(l.error());
    length = *l;
  }
  if (*start < 1) return lisp_fail(fmt::format("bad argument value: positive {}", *start));
  if (length && *length < 0) return lisp_fail(fmt::format("bad argument value: non-negative {}", *length));
  const std::string& text = **s;
  std::size_t pos = 0;
  for (std::int64_t skip = *start - 1; skip > 0 && pos < text.size(); --skip) base::decode_utf8(text, pos);
  std::size_t end = pos;
  if (length) {
    for (std::int64_t take = *length; take > 0 && end < text.size(); --take) base::decode_utf8(text, end);
  } else {
    end = text.size();
  }
  return make_string(text.substr(pos, end - pos));
}

LispResult<Value> b_strcase(std::span<const Value> args) {
  OVIK_TRY(check_count(args, 1, 2));
  LispResult<const std::string*> s = string_arg(args[0]);
  if (!s) return std::unexpected(s.error());
  const bool lower = args.size() == 2 && !args[1].is_nil();
  return make_string(lower ? unicode_lower(**s) : unicode_upper(**s));
}

LispResult<Value> b_itoa(std::span<const Value> args) {
  OVIK_TRY(check_count(args, 1, 1));
  LispResult<std::int32_t> i = int_arg(args[0]);
  if (!i) return std::unexpected(i.error());
  return make_string(std::to_string(*i));
}

LispResult<Value> b_atoi(std::span<const Value> args) {
  return one_string(args, [](const std::string& text) {
    std::string_view s = skip_space(text);
    std::size_t n = 0;
    if (n < s.size() && (s[n] == '+' || s[n] == '-')) ++n;
    while (n < s.size() && is_ascii_digit(s[n])) ++n;
    std::string_view digits = s.substr(0, n);
    if (digits.starts_with('+')) digits.remove_prefix(1);
    std::int64_t value = 0;
    const auto r = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (r.ec != std::errc() || r.ptr != digits.data() + digits.size()) value = 0;
    return Value::integer(static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(value))));
  });
}

LispResult<Value> b_atof(std::span<const Value> args) {
  return one_string(args, [](const std::string& text) {
    const std::string_view s = skip_space(text);
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    if (i == s.size()) return Value::real(0.0);
    std::size_t before = 0;
    while (i < s.size() && is_ascii_digit(s[i])) ++i, ++before;
    std::size_t end = i;
    if (i < s.size()) {
      if (s[i] == '.') {
        ++i;
        std::size_t after = 0;
        while (i < s.size() && is_ascii_digit(s[i])) ++i, ++after;
        if (before + after == 0) return Value::real(0.0);
        end = i;
      } else if (before == 0) {
        return Value::real(0.0);
      }
      if (end < s.size() && (s[end] == 'e' || s[end] == 'E')) {
        std::size_t k = end + 1;
        if (k < s.size() && (s[k] == '+' || s[k] == '-')) ++k;
        std::size_t exp_digits = 0;
        while (k < s.size() && is_ascii_digit(s[k])) ++k, ++exp_digits;
        if (exp_digits > 0) end = k;
      }
    } else if (before == 0) {
      return Value::real(0.0);
    }
    const std::string number(s.substr(0, end));
    double v = std::strtod(number.c_str(), nullptr);
    if (std::isinf(v)) v = std::copysign(std::numeric_limits<double>::max(), v);
    return Value::real(v);
  });
}

LispResult<Value> b_chr(std::span<const Value> args) {
  OVIK_TRY(check_count(args, 1, 1));
  LispResult<std::int32_t> c = int_arg(args[0]);
  if (!c) return std::unexpected(c.error());
  std::string out;
  if (is_char_code(*c)) base::append_utf8(out, static_cast<char32_t>(*c));
  return make_string(std::move(out));
}

LispResult<Value> b_ascii(std::span<const Value> args) {
  return one_string(args, [](const std::string& text) {
    if (text.empty()) return Value::integer(0);
    std::size_t pos = 0;
    return Value::integer(static_cast<std::int32_t>(base::decode_utf8(text, pos)));
  });
}

LispResult<Value> b_read(std::span<const Value> args) {
  OVIK_TRY(check_count(args, 0, 1));
  if (args.empty() || args[0].is_nil()) return Value();
  LispResult<const std::string*> s = string_arg(args[0]);
  if (!s) return std::unexpected(s.error());
  OVIK_TRY(add_text((*s)->size()));
  return read_first_expression(**s);
}

LispResult<Value> b_prin1_to_string(std::span<const Value> args) {
  OVIK_TRY(check_count(args, 1, 1));
  return make_string(print_lisp_value_capped(args[0], true));
}

LispResult<Value> b_princ_to_string(std::span<const Value> args) {
  OVIK_TRY(check_count(args, 1, 1));
  return make_string(print_lisp_value_capped(args[0], false));
}

LispResult<Value> b_symbol_name(std::span<const Value> args) {
  OVIK_TRY(check_count(args, 1, 1));
  if (args[0].tag() != Tag::Sym) return bad_argument("symbolp", args[0]);
  return make_string(args[0].text());
}

LispResult<Value> b_symbolp(std::span<const Value> args) {
  OVIK_TRY(check_count(args, 1, 1));
  return bool_value(args[0].tag() == Tag::Sym);
}

LispResult<Value> b_string_search(std::span<const Value> args) {
  OVIK_TRY(check_count(args, 2, 3));
  LispResult<const std::string*> pattern = string_arg(args[0]);
  if (!pattern) return std::unexpected(pattern.error());
  LispResult<const std::string*> text = string_arg(args[1]);
  if (!text) return std::unexpected(text.error());
  std::int32_t start = 0;
  if (args.size() == 3) {
    LispResult<std::int32_t> s = int_arg(args[2]);
    if (!s) return std::unexpected(s.error());
    start = std::max(*s, 0);
  }
  const std::u32string chars = utf8_chars(**text);
  const std::u32string pat = utf8_chars(**pattern);
  const std::u32string_view tail =
      static_cast<std::size_t>(start) < chars.size() ? std::u32string_view(chars).substr(start) : std::u32string_view();
  const std::size_t at = tail.find(pat);
  if (at == std::u32string_view::npos) return Value();
  return Value::integer(static_cast<std::int32_t>(std::min<std::int64_t>(std::int64_t{start} + static_cast<std::int64_t>(at), 2147483647)));
}

LispResult<Value> b_string_subst(std::span<const Value> args) {
  OVIK_TRY(check_count(args, 3, 4));
  LispResult<const std::string*> fresh = string_arg(args[0]);
  if (!fresh) return std::unexpected(fresh.error());
  LispResult<const std::string*> pattern = string_arg(args[1]);
  if (!pattern) return std::unexpected(pattern.error());
  LispResult<const std::string*> text = string_arg(args[2]);
  if (!text) return std::unexpected(text.error());
  std::int32_t start = 0;
  if (args.size() == 4) {
    LispResult<std::int32_t> s = int_arg(args[3]);
    if (!s) return std::unexpected(s.error());
    start = *s < 1 ? 0 : *s;
  }
  const std::u32string chars = utf8_chars(**text);
  const std::u32string pat = utf8_chars(**pattern);
  const std::size_t from = std::min<std::size_t>(static_cast<std::size_t>(start), chars.size());
  const std::size_t at = pat.empty() ? std::u32string::npos : chars.find(pat, from);
  if (at == std::u32string::npos) return make_string(**text);
  std::u32string out = chars.substr(0, at) + utf8_chars(**fresh) + chars.substr(at + pat.size());
  return make_string(chars_utf8(out));
}

LispResult<Value> b_string_trim(std::span<const Value> args) { return trim(args, true, true); }
LispResult<Value> b_string_left_trim(std::span<const Value> args) { return trim(args, true, false); }
LispResult<Value> b_string_right_trim(std::span<const Value> args) { return trim(args, false, true); }

LispResult<Value> b_string_translate(std::span<const Value> args) {
  OVIK_TRY(check_count(args, 3, 3));
  for (const Value& v : args) {
    if (v.tag() != Tag::Str) return bad_argument("stringp", v);
  }
  const std::u32string from = utf8_chars(args[0].text());
  const std::u32string to = utf8_chars(args[1].text());
  std::u32string s = utf8_chars(args[2].text());
  for (char32_t& c : s) {
    const std::size_t i = from.find(c);
    if (i == std::u32string::npos || to.empty()) continue;
    c = i < to.size() ? to[i] : to.back();
  }
  return make_string(chars_utf8(s));
}

LispResult<Value> b_string_to_list(std::span<const Value> args) {
  return one_string(args, [](const std::string& text) {
    std::vector<Value> codes;
    for (char32_t c : utf8_chars(text)) codes.push_back(Value::integer(static_cast<std::int32_t>(c)));
    return list_from_values(codes);
  });
}

LispResult<Value> b_list_to_string(std::span<const Value> args) {
  OVIK_TRY(check_count(args, 1, 1));
  if (!is_proper_list(args[0])) return bad_argument("listp", args[0]);
  std::string out;
  ListIter it(args[0]);
  while (const Value* e = it.next()) {
    if (e->tag() != Tag::Int) return bad_argument("fixnump", *e);
    if (is_char_code(e->as_int())) base::append_utf8(out, static_cast<char32_t>(e->as_int()));
  }
  return make_string(std::move(out));
}

LispResult<Value> b_filename_base(std::span<const Value> args) {
  return one_string(args, [](const std::string& text) {
    const std::optional<std::string> name = file_name_of(text);
    if (!name) return make_string("");
    if (*name == "..") return make_string(*name);
    const std::size_t dot = name->rfind('.');
    if (dot == std::string::npos || dot == 0) return make_string(*name);
    return make_string(name->substr(0, dot));
  });
}

LispResult<Value> b_filename_extension(std::span<const Value> args) {
  return one_string(args, [](const std::string& text) {
    const std::optional<std::string> name = file_name_of(text);
    if (!name || name->empty() || *name == "..") return Value();
    const std::size_t dot = name->rfind('.');
    if (dot == std::string::npos || dot == 0) return Value();
    return make_string(name->substr(dot));
  });
}

LispResult<Value> b_filename_directory(std::span<const Value> args) {
  return one_string(args, [](const std::string& text) {
    const std::size_t sep = text.find_last_of("/\\");
    if (sep == std::string::npos || sep == 0) return make_string("");
    return make_string(text.substr(0, sep));
  });
}

}  // namespace ovik::lisp::builtins
