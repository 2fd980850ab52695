#include "dravelin/src/entities/mtext_format/parser.hpp"

#include <charconv>
#include <cmath>
#include <limits>
#include <utility>

#include "base/strings.hpp"
#include "dravelin/src/io/code_page.hpp"

namespace dravelin {

namespace {

using ovik::base::append_utf8;
using ovik::base::trim;

// A decimal real, the whole text: an optional sign ("+" too), digits, point, exponent, or the
// names of infinity and NaN.
std::optional<double> parse_real(std::string_view s) {
  if (s.starts_with('+')) {
    s.remove_prefix(1);
    if (s.starts_with('-')) return std::nullopt;
  }
  if (s.empty() || s.starts_with('+')) return std::nullopt;
  double v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}

// An unsigned decimal number of at most `max`, the whole text, a leading "+" allowed.
std::optional<std::uint64_t> parse_unsigned(std::string_view s, std::uint64_t max) {
  if (s.starts_with('+')) s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  std::uint64_t v = 0;
  for (const char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    if (v > (max - static_cast<std::uint64_t>(c - '0')) / 10) return std::nullopt;
    v = v * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return v;
}

// A signed decimal integer, the whole text.
std::optional<std::int64_t> parse_integer(std::string_view s) {
  bool negative = false;
  if (s.starts_with('+') || s.starts_with('-')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  const auto v = parse_unsigned(s, static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()));
  if (!v || s.starts_with('+')) return std::nullopt;
  return negative ? -static_cast<std::int64_t>(*v) : static_cast<std::int64_t>(*v);
}

bool same_optional_real(const std::optional<double>& a, const std::optional<double>& b) noexcept {
  return a.has_value() == b.has_value() && (!a || *a == *b);
}

// The merge test: every field equal, reals as numbers.
bool same_format(const MTextFormatState& a, const MTextFormatState& b) noexcept {
  return same_optional_real(a.tracking, b.tracking) && same_optional_real(a.width_factor, b.width_factor) &&
         same_optional_real(a.oblique_angle, b.oblique_angle) && a.height.kind == b.height.kind &&
         (a.height.kind == MTextHeightKind::unset || a.height.value == b.height.value) && a.font == b.font &&
         a.color == b.color && a.true_color == b.true_color && a.vertical_alignment == b.vertical_alignment &&
         a.underline == b.underline && a.strikethrough == b.strikethrough && a.overline == b.overline;
}

bool is_hex_digit(char32_t c) noexcept {
  return (c >= U'0' && c <= U'9') || (c >= U'a' && c <= U'f') || (c >= U'A' && c <= U'F');
}

bool is_digit(char32_t c) noexcept { return c >= U'0' && c <= U'9'; }

bool is_scalar_value(std::uint64_t v) noexcept { return v <= 0x10FFFF && (v < 0xD800 || v > 0xDFFF); }

class Parse {
 public:
  Parse(MTextParser& p, bool merge) : p_(p), merge_(merge) {}

  void run() {
    const auto& cp = p_.code_points;
    while (p_.position < cp.size()) {
      const char32_t c = cp[p_.position];
      switch (c) {
        case U'\t': take(c); break;
        case U'\n':
          ++p_.position;
          flush(merge_);
          close_paragraph();
          break;
        case U'%': percent(); break;
        case U'^': caret(); break;
        case U'{':
          ++p_.position;
          open_group();
          break;
        case U'}':
          ++p_.position;
          flush(merge_);
          close_group();
          break;
        case U'\\': backslash(); break;
        default:
          if (c < 0x20) {
            ++p_.position;
            p_.buffer += ' ';
          } else {
            take(c);
          }
      }
    }
    flush(merge_);
    if (!p_.current.runs.empty()) close_paragraph();
  }

 private:
  MTextParser& p_;
  bool merge_;

  MTextFormatState& top() { return p_.stack.back(); }
  bool at_end(std::size_t i = 0) const { return p_.position + i >= p_.code_points.size(); }
  char32_t peek(std::size_t i = 0) const { return at_end(i) ? U'\0' : p_.code_points[p_.position + i]; }

  void take(char32_t c) {
    ++p_.position;
    append_utf8(p_.buffer, c);
  }

  void open_group() {
    if (p_.stack.size() > kMTextFormatDepthLimit) {
      ++p_.uncopied_groups;
      return;
    }
    p_.stack.push_back(clone_mtext_format_state(top()));
  }

  void close_group() {
    if (p_.uncopied_groups > 0) {
      --p_.uncopied_groups;
    } else if (p_.stack.size() > 1) {
      p_.stack.pop_back();
    }
  }

  void flush(bool merge) {
    if (p_.buffer.empty()) return;
    auto& runs = p_.current.runs;
    if (merge && !runs.empty() && !runs.back().stacked && same_format(runs.back().format, top())) {
      runs.back().text += p_.buffer;
    } else {
      runs.push_back(MTextRun{clone_mtext_format_state(top()), std::move(p_.buffer), std::nullopt});
    }
    p_.buffer.clear();
  }

  void close_paragraph(bool column_break = false) {
    p_.paragraphs.push_back(std::move(p_.current));
    p_.current = MTextParagraph{};
    p_.current.column_break = column_break;
  }

  void percent() {
    if (peek(1) != U'%') {
      take(U'%');
      return;
    }
    if (at_end(2)) {  // "%%" at the very end gives nothing
      p_.position += 2;
      return;
    }
    const char32_t c = peek(2);
    p_.position += 3;
    switch (c) {
      case U'c':
      case U'C': append_utf8(p_.buffer, U'\u00D8'); break;
      case U'd':
      case U'D': append_utf8(p_.buffer, U'\u00B0'); break;
      case U'p':
      case U'P': append_utf8(p_.buffer, U'\u00B1'); break;
      case U'%':
        p_.buffer += '%';
        if (peek() == U'%') ++p_.position;
        break;
      default:
        p_.buffer += "%%";
        append_utf8(p_.buffer, c);
    }
  }

  void caret() {
    switch (peek(1)) {
      case U'I':
        p_.position += 2;
        p_.buffer += '\t';
        break;
      case U'J':
        p_.position += 2;
        flush(merge_);
        close_paragraph();
        break;
      case U'M': p_.position += 2; break;
      default: take(U'^');  // the next character is read as any other
    }
  }

  // From the position to the next ";" (consumed) or the end.
  std::string plain_argument() {
    std::string out;
    while (!at_end()) {
      const char32_t c = p_.code_points[p_.position++];
      if (c == U';') break;
      append_utf8(out, c);
    }
    return out;
  }

  // Up to the first ";" (consumed), or up to and with the first "x" or "X" (a ";" right after it
  // consumed too). The size and whether it is relative.
  std::pair<std::optional<double>, bool> size_argument() {
    std::string out;
    bool relative = false;
    while (!at_end()) {
      const char32_t c = p_.code_points[p_.position++];
      if (c == U';') break;
      if (c == U'x' || c == U'X') {
        relative = true;
        if (peek() == U';') ++p_.position;
        break;
      }
      append_utf8(out, c);
    }
    return {parse_real(trim(out)), relative};
  }

  void skip_past_semicolon() {
    while (!at_end() && p_.code_points[p_.position] != U';') ++p_.position;
    if (!at_end()) ++p_.position;
  }

  void backslash() {
    flush(merge_);
    if (at_end(1)) {
      take(U'\\');
      return;
    }
    const char32_t code = peek(1);
    p_.position += 2;
    MTextFormatState& f = top();
    switch (code) {
      case U';':
      case U'\\':
      case U'{':
      case U'}': append_utf8(p_.buffer, code); break;
      case U'~': append_utf8(p_.buffer, U'\u00A0'); break;
      case U'A': {
        const auto n = parse_integer(trim(plain_argument()));
        f.vertical_alignment = n == 1 ? 1 : n == 2 ? 2 : 0;
        break;
      }
      case U'B':
      case U't': skip_past_semicolon(); break;
      case U'X': break;
      case U'C': {
        f.color.reset();
        f.true_color.reset();
        const auto n = parse_integer(trim(plain_argument()));
        if (n == 0) f.color = MTextColor{MTextColorKind::by_block, 0};
        else if (n == 256) f.color = MTextColor{MTextColorKind::by_layer, 0};
        else if (n && *n >= 1 && *n <= 255) f.color = MTextColor{MTextColorKind::index, static_cast<std::uint8_t>(*n)};
        break;
      }
      case U'c': {
        const std::string raw = plain_argument();
        const std::string_view arg = trim(raw);
        const auto n = arg.empty() ? std::optional<std::uint64_t>(0) : parse_unsigned(arg, 0xFFFFFFFFu);
        if (n) {
          f.true_color = std::array<std::uint8_t, 3>{static_cast<std::uint8_t>(*n & 0xFF),
                                                     static_cast<std::uint8_t>((*n >> 8) & 0xFF),
                                                     static_cast<std::uint8_t>((*n >> 16) & 0xFF)};
          f.color.reset();
        }
        break;
      }
      case U'F':
        if (peek() == U'N') {
          ++p_.position;
          const std::string arg = plain_argument();
          const std::string_view name = trim(arg);
          if (!name.empty()) f.font = MTextFont{std::string(name), {}, {}, {}, {}, {}};
        } else {
          font(plain_argument());
        }
        break;
      case U'f': font(plain_argument()); break;
      case U'H': {
        const auto [v, relative] = size_argument();
        if (!v) break;
        const double a = std::fabs(*v);
        if (!relative) f.height = {MTextHeightKind::absolute, a};
        else if (f.height.kind == MTextHeightKind::unset) f.height = {MTextHeightKind::relative, a};
        else f.height.value *= a;
        break;
      }
      case U'W': {
        const auto [v, relative] = size_argument();
        if (v) f.width_factor = relative ? std::fabs(*v) * f.width_factor.value_or(1.0) : std::fabs(*v);
        break;
      }
      case U'T': {
        const auto [v, relative] = size_argument();
        if (v) f.tracking = relative ? std::fabs(*v) * f.tracking.value_or(1.0) : *v;
        break;
      }
      case U'Q':
        if (const auto v = parse_real(trim(plain_argument()))) f.oblique_angle = *v;
        break;
      case U'L': f.underline = true; break;
      case U'l': f.underline = false; break;
      case U'K': f.strikethrough = true; break;
      case U'k': f.strikethrough = false; break;
      case U'O': f.overline = true; break;
      case U'o': f.overline = false; break;
      case U'b': {
        const std::string raw = plain_argument();
        const std::string_view arg = trim(raw);
        if (arg.empty()) f.strikethrough = false;
        else if (const auto n = parse_integer(arg)) f.strikethrough = *n == 1;
        break;
      }
      case U'P':
        flush(false);
        close_paragraph();
        break;
      case U'N':
        flush(false);
        close_paragraph(true);
        break;
      case U'p': paragraph(plain_argument()); break;
      case U'S':
      case U's': stack(plain_argument()); break;
      case U'U': unicode(); break;
      case U'M': multibyte(); break;
      default:
        p_.buffer += '\\';
        append_utf8(p_.buffer, code);
    }
  }

  void font(std::string_view arg) {
    MTextFont font;
    std::size_t start = 0;
    bool first = true;
    for (std::size_t i = 0; i <= arg.size(); ++i) {
      if (i < arg.size() && arg[i] != '|' && arg[i] != ',') continue;
      const std::string_view part = arg.substr(start, i - start);
      start = i + 1;
      if (first) {
        font.name = std::string(part);
        first = false;
        continue;
      }
      if (part == "b0" || part == "b1") {
        font.bold = part[1] == '1';
      } else if (part == "i0" || part == "i1") {
        font.italic = part[1] == '1';
      } else if (part.starts_with('p') && (part.size() == 1 || parse_unsigned(part.substr(1), 0xFF))) {
        font.pitch = static_cast<std::uint8_t>(part.size() == 1 ? 0 : *parse_unsigned(part.substr(1), 0xFF));
      } else if (const auto c = part.starts_with('c') ? parse_unsigned(part.substr(1), 0xFFFF) : std::nullopt) {
        font.charset = static_cast<std::uint16_t>(*c);
      } else {
        font.options.emplace_back(part);
      }
    }
    top().font = std::move(font);
  }

  void paragraph(const std::string& raw) {
    const std::u32string arg = code_points_of(trim(raw));
    if (arg.empty()) {
      flush(false);
      close_paragraph();
      top() = MTextFormatState{};
      return;
    }
    MTextParagraph& par = p_.current;
    std::size_t i = 0;
    // A number of digits, "-" and "."; one "," after it is passed over.
    const auto number = [&]() -> std::optional<double> {
      std::string run;
      while (i < arg.size() && (is_digit(arg[i]) || arg[i] == U'-' || arg[i] == U'.'))
        run += static_cast<char>(arg[i++]);
      const auto v = parse_real(run);
      if (i < arg.size() && arg[i] == U',') ++i;
      return v;
    };
    while (i < arg.size()) {
      const char32_t c = arg[i];
      const char32_t next = i + 1 < arg.size() ? arg[i + 1] : U'\0';
      if (c == U'i' || c == U'b' || c == U'a' || ((c == U'l' || c == U'r') && is_digit(next))) {
        ++i;
        const auto v = number();
        if (!v) continue;
        if (c == U'i') par.indent = v;
        else if (c == U'l') par.left_margin = v;
        else if (c == U'r') par.right_margin = v;
        else if (c == U'b') par.space_before = v;
        else par.space_after = v;
      } else if (c == U'q' && i + 1 < arg.size()) {
        switch (next) {
          case U'l': case U'L': par.alignment = 1; break;
          case U'r': case U'R': par.alignment = 2; break;
          case U'c': case U'C': par.alignment = 3; break;
          case U'j': case U'J': case U'*': par.alignment = 4; break;
          case U'd': case U'D': par.alignment = 5; break;
          default: par.alignment = 0;
        }
        i += 2;
      } else if (c == U's' && next == U'*') {
        par.line_spacing = MTextLineSpacing{0, par.line_spacing ? par.line_spacing->value : 0.0};
        i += 2;
      } else if (c == U's' && (next == U'e' || next == U'm')) {
        i += 2;
        const std::uint8_t kind = next == U'e' ? 1 : 2;
        if (const auto v = number()) par.line_spacing = MTextLineSpacing{kind, *v};
      } else if (c == U't') {
        ++i;
        std::string run;
        while (i < arg.size()) {
          const char32_t t = arg[i];
          if (!(is_digit(t) || t == U',' || t == U'-' || t == U'.' || t == U'C' || t == U'D' || t == U'R' ||
                t == U'c' || t == U'd' || t == U'r'))
            break;
          run += static_cast<char>(t);
          ++i;
        }
        tab_stops(run, par.tab_stops);
      } else {
        ++i;
      }
    }
  }

  static void tab_stops(std::string_view run, std::vector<MTextTabStop>& out) {
    const auto parts = ovik::base::split(run, ',');
    std::uint32_t separator = '.';
    for (std::size_t k = 0; k < parts.size(); ++k) {
      const std::string_view part = parts[k];
      if (const auto v = parse_real(part)) {
        out.push_back({0, separator, *v});
        continue;
      }
      if (part.empty()) continue;
      const char lead = static_cast<char>(part[0] | 0x20);
      const std::string_view rest = part.substr(1);
      if (lead == 'd' && rest.empty()) {
        // A lone "d" takes the next part as its position, with "," as its separator.
        if (k + 1 < parts.size()) {
          if (const auto v = parse_real(parts[k + 1])) {
            separator = ',';
            out.push_back({4, separator, *v});
            ++k;
          }
        }
      } else if (lead == 'd' && rest.starts_with('.')) {
        if (const auto v = parse_real(rest.substr(1))) {
          separator = '.';
          out.push_back({4, separator, *v});
        }
      } else if (const auto v = parse_real(rest); v && (lead == 'c' || lead == 'r' || lead == 'd')) {
        out.push_back({lead == 'c' ? 1u : lead == 'r' ? 2u : 3u, separator, *v});
      }
    }
  }

  void stack(std::string_view arg) {
    MTextStack s;
    bool in_denominator = false;
    const std::u32string cps = code_points_of(arg);
    for (std::size_t i = 0; i < cps.size(); ++i) {
      const char32_t c = cps[i];
      if (!in_denominator && (c == U'/' || c == U'#' || c == U'^')) {
        in_denominator = true;
        s.stack_kind = c == U'/' ? 0 : c == U'#' ? 1 : 2;
        if (c == U'^' && i + 1 < cps.size() && cps[i + 1] == U' ') ++i;
        continue;
      }
      append_utf8(in_denominator ? s.denominator : s.numerator, c);
    }
    p_.current.runs.push_back(MTextRun{clone_mtext_format_state(top()), {}, std::move(s)});
  }

  void unicode() {
    if (peek() != U'+') {
      p_.buffer += "\\U";
      return;
    }
    ++p_.position;
    std::uint64_t v = 0;
    bool valid = false, overflow = false;
    while (!at_end() && is_hex_digit(peek())) {
      const char32_t d = p_.code_points[p_.position++];
      const unsigned digit = is_digit(d) ? d - U'0' : (d | 0x20) - U'a' + 10;
      if (v > 0x10FFFF) overflow = true;
      else v = v * 16 + digit;
      valid = true;
    }
    if (valid && !overflow && is_scalar_value(v)) append_utf8(p_.buffer, static_cast<char32_t>(v));
  }

  void multibyte() {
    // The position is after "M". A whole code is "\M+", the code page's digit and the two bytes'
    // four hex digits: eight characters from the backslash on.
    const std::size_t backslash = p_.position - 2;
    constexpr std::size_t kEscapeLength = 8;
    if (peek() == U'+' && backslash + kEscapeLength <= p_.code_points.size()) {
      std::string escape;
      for (std::size_t i = backslash; i < backslash + kEscapeLength; ++i) append_utf8(escape, p_.code_points[i]);
      const std::string decoded = decode_text_escapes(escape);
      if (decoded != escape) {
        p_.buffer += decoded;
        p_.position = backslash + kEscapeLength;
        return;
      }
    }
    p_.buffer += "\\M";
  }

  static std::u32string code_points_of(std::string_view s) {
    std::u32string out;
    for (std::size_t i = 0; i < s.size();) out.push_back(ovik::base::decode_utf8(s, i));
    return out;
  }
};

}  // namespace

MTextFormatState clone_mtext_format_state(const MTextFormatState& state) { return state; }

MTextParser new_mtext_parser(std::string_view text) {
  MTextParser p;
  p.code_points.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) p.code_points.push_back(ovik::base::decode_utf8(text, i));
  p.stack.emplace_back();
  if (!p.code_points.empty() && p.code_points.front() == U'{') {
    p.stack.push_back(clone_mtext_format_state(p.stack.front()));
    p.position = 1;
  }
  return p;
}

void parse_mtext_format(MTextParser& parser, bool merge) {
  if (parser.stack.empty()) parser.stack.emplace_back();
  Parse(parser, merge).run();
}

std::vector<MTextParagraph> parse_mtext_paragraphs(std::string_view text, bool merge) {
  if (text.empty()) return {};
  MTextParser p = new_mtext_parser(text);
  parse_mtext_format(p, merge);
  return std::move(p.paragraphs);
}

std::string format_result_plain_text(const std::vector<MTextParagraph>& paragraphs) {
  std::string out;
  for (std::size_t i = 0; i < paragraphs.size(); ++i) {
    if (i > 0) out += '\n';
    for (const MTextRun& r : paragraphs[i].runs) {
      if (!r.stacked) {
        out += r.text;
        continue;
      }
      out += r.stacked->numerator;
      out += r.stacked->stack_kind == 2 ? " " : "/";
      out += r.stacked->denominator;
    }
  }
  return out;
}

}  // namespace dravelin
