#include "dxf/mtext.hpp"

#include <cstdint>

#include "base/strings.hpp"
#include "dxf/reader_common.hpp"

namespace ovik::dxf {
namespace {

constexpr char32_t kMtextReplacement = 0xFFFD;

// "\U+XXXX" at `pos` (a backslash): the value of its digits.
std::optional<std::uint16_t> unicode_escape_at(std::string_view s, std::size_t pos) noexcept {
  if (s.size() - pos < 7 || s[pos] != '\\' || s[pos + 1] != 'U' || s[pos + 2] != '+') return std::nullopt;
  return detail::hex4_at(s, pos + 3);
}

bool is_code_letter(char32_t d) noexcept {
  switch (d) {
    case 'K': case 'L': case 'N': case 'O': case 'P': case 'k': case 'l': case 'o':
    case '\\': case '{': case '}': case '~':
      return true;
    default:
      return false;
  }
}

bool is_argument_code_letter(char32_t d) noexcept {
  switch (d) {
    case 'A': case 'C': case 'F': case 'H': case 'Q': case 'T': case 'W': case 'c': case 'f': case 'p':
      return true;
    default:
      return false;
  }
}

}  // namespace

void push_mtext_char(std::string& out, char32_t c) {
  if (c == '\\' || c == '{' || c == '}') out.push_back('\\');
  base::append_utf8(out, c);
}

DecodedText decode_unicode_escapes(std::string_view text) {
  if (text.find("\\U+") == std::string_view::npos && text.find("\\M+") == std::string_view::npos)
    return DecodedText::borrowed(text);
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] != '\\') {
      // Plain bytes are copied as they stand (the multi-byte characters of UTF-8 included).
      const std::size_t next = text.find('\\', i);
      const std::size_t end = next == std::string_view::npos ? text.size() : next;
      out.append(text.substr(i, end - i));
      i = end;
      continue;
    }
    if (text.size() - i >= 8 && text[i + 1] == 'M' && text[i + 2] == '+' && text[i + 3] >= '0' && text[i + 3] <= '9') {
      if (const auto code = detail::hex4_at(text, i + 4)) {
        const auto c = decode_mbcs_pair(text[i + 3], *code);
        push_mtext_char(out, c ? *c : kMtextReplacement);
        i += 8;
        continue;
      }
    }
    if (const auto v = unicode_escape_at(text, i)) {
      if (*v >= 0xD800 && *v <= 0xDBFF) {
        const auto w = i + 7 < text.size() ? unicode_escape_at(text, i + 7) : std::nullopt;
        if (w && *w >= 0xDC00 && *w <= 0xDFFF) {
          push_mtext_char(out, 0x10000 + (char32_t(*v) - 0xD800) * 0x400 + (char32_t(*w) - 0xDC00));
          i += 14;
        } else {
          // The following characters are read again.
          base::append_utf8(out, kMtextReplacement);
          i += 7;
        }
      } else if (*v >= 0xDC00 && *v <= 0xDFFF) {
        base::append_utf8(out, kMtextReplacement);
        i += 7;
      } else {
        push_mtext_char(out, *v);
        i += 7;
      }
      continue;
    }
    // Any other backslash takes the character after it along, so that an escaped backslash
    // followed by "U+" is not read as an escape.
    out.push_back('\\');
    ++i;
    if (i < text.size()) {
      std::size_t next = i;
      (void)base::decode_utf8(text, next);
      out.append(text.substr(i, next - i));
      i = next;
    }
  }
  return DecodedText::owned(std::move(out));
}

std::string_view read_mtext_code_argument(MtextScanner& s, bool backslash_escapes) {
  const std::size_t start = s.position;
  std::size_t i = start;
  while (i < s.text.size() && s.text[i] != ';') {
    if (backslash_escapes && s.text[i] == '\\') {
      ++i;
      if (i < s.text.size()) (void)base::decode_utf8(s.text, i);
      continue;
    }
    ++i;
  }
  const std::string_view argument = s.text.substr(start, i - start);
  s.position = i < s.text.size() ? i + 1 : i;
  return argument;
}

std::optional<MtextToken> next_mtext_token(MtextScanner& s) {
  if (s.position >= s.text.size()) return std::nullopt;
  const char32_t c = base::decode_utf8(s.text, s.position);
  if (c != '\\') {
    if (c == '{') return MtextToken{MtextTokenKind::GroupOpen, c, {}};
    if (c == '}') return MtextToken{MtextTokenKind::GroupClose, c, {}};
    return MtextToken{MtextTokenKind::Char, c, {}};
  }
  if (s.position >= s.text.size()) return std::nullopt;
  const char32_t d = base::decode_utf8(s.text, s.position);
  if (is_code_letter(d)) return MtextToken{MtextTokenKind::Code, d, {}};
  if (is_argument_code_letter(d)) return MtextToken{MtextTokenKind::CodeWithArgument, d, read_mtext_code_argument(s, false)};
  if (d == 'S') return MtextToken{MtextTokenKind::Stack, 0, read_mtext_code_argument(s, s.stack_escapes)};
  return MtextToken{MtextTokenKind::Escaped, d, {}};
}

MtextStack split_mtext_stack(std::string_view argument) {
  MtextStack out;
  std::size_t i = 0;
  while (i < argument.size()) {
    bool escaped = false;
    if (argument[i] == '\\') {
      ++i;
      if (i >= argument.size()) break;
      escaped = true;
    }
    const std::size_t start = i;
    (void)base::decode_utf8(argument, i);
    const std::string_view ch = argument.substr(start, i - start);
    if (!out.separator && !escaped && ch.size() == 1 && (ch[0] == '^' || ch[0] == '/' || ch[0] == '#')) {
      out.separator = ch[0];
      continue;
    }
    (out.separator ? out.denominator : out.numerator).append(ch);
  }
  return out;
}

void stack_plain_text(std::string_view argument, std::string& out) {
  for (char c : argument) out.push_back(c == '#' || c == '^' ? '/' : c);
}

std::string mtext_plain_text(std::string_view contents) {
  const auto is_ascii_digit = [](char c) { return c >= '0' && c <= '9'; };
  const DecodedText decoded = decode_unicode_escapes(contents);
  const std::string_view text = decoded.view();
  std::string out;
  out.reserve(text.size());
  MtextScanner scanner{text, 0, false};
  while (const auto token = next_mtext_token(scanner)) {
    switch (token->kind) {
      case MtextTokenKind::Char:
        if (token->ch != '\r') base::append_utf8(out, token->ch);
        break;
      case MtextTokenKind::GroupOpen:
      case MtextTokenKind::GroupClose:
      case MtextTokenKind::CodeWithArgument:
        break;
      case MtextTokenKind::Code:
        switch (token->ch) {
          case '\\': case '{': case '}': out.push_back(char(token->ch)); break;
          case 'P': case 'N': out.push_back('\n'); break;
          case '~': out.push_back(' '); break;
          default: break;  // underline, overline and strike-through marks
        }
        break;
      case MtextTokenKind::Stack: {
        std::string stacked;
        stack_plain_text(token->argument, stacked);
        while (!stacked.empty() && stacked.back() == '/') stacked.pop_back();
        // "1\S1/2;" reads "1 1/2": a space between a whole number and its fraction.
        if (!out.empty() && is_ascii_digit(out.back()) && !stacked.empty() && is_ascii_digit(stacked.front()))
          out.push_back(' ');
        out += stacked;
        break;
      }
      case MtextTokenKind::Escaped:
        out.push_back('\\');
        if (token->ch != '\r') base::append_utf8(out, token->ch);
        break;
    }
  }
  return out;
}

}  // namespace ovik::dxf
