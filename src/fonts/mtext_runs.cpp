#include "fonts/mtext_runs.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

#include "base/real_text.hpp"
#include "base/strings.hpp"
#include "dxf/mtext.hpp"

namespace ovik::fonts {
namespace {

// An optional "+" and ASCII digits, no larger than `max`.
std::optional<std::uint64_t> parse_unsigned(std::string_view s, std::uint64_t max) {
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  std::uint64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + std::uint64_t(c - '0');
    if (v > max) return std::nullopt;
  }
  return v;
}

std::optional<double> parse_number(std::string_view s) {
  const std::optional<double> v = base::parse_real_text(base::trim(s));
  if (!v || !std::isfinite(*v)) return std::nullopt;
  return v;
}

// The font of an \f or \F code; none when the code names no font.
std::optional<ResolvedFont> font_switch(std::string_view argument) {
  const std::vector<std::string_view> parts = base::split(argument, '|');
  const std::string_view name = base::trim(parts.empty() ? argument : parts.front());
  if (name.empty()) return std::nullopt;
  bool bold = false, italic = false;
  for (std::size_t i = 1; i < parts.size(); ++i) {
    if (parts[i] == "b1") bold = true;
    else if (parts[i] == "i1") italic = true;
  }
  if (bold || italic) {
    const std::string style = bold && italic ? "bold italic" : bold ? "bold" : "italic";
    std::string joined = style;
    std::erase(joined, ' ');
    const std::string n(name);
    const std::string tries[] = {n + " " + style, n + "-" + joined, n + (bold ? "bd" : "i")};
    for (const std::string& t : tries)
      if (std::optional<FontFace> face = find_system_font(t)) return ResolvedFont{std::move(*face)};
  }
  return resolve_style_font(name, "", false);
}

class Parser {
 public:
  explicit Parser(const RunFormat& base) { out_.formats.push_back(base); }

  MtextRuns run(std::string_view text) {
    dxf::MtextScanner scanner{text, 0, true};
    while (out_.items.size() <= kMaxMtextItems) {
      const std::optional<dxf::MtextToken> token = dxf::next_mtext_token(scanner);
      if (!token) break;
      handle(*token);
    }
    flush();
    return std::move(out_);
  }

 private:
  void handle(const dxf::MtextToken& t) {
    using K = dxf::MtextTokenKind;
    switch (t.kind) {
      case K::GroupOpen:
        if (stack_.size() < kMaxMtextGroupDepth) stack_.push_back(current_);
        break;
      case K::GroupClose:
        if (!stack_.empty()) {
          current_ = stack_.back();
          stack_.pop_back();
        }
        break;
      case K::Code: code(t.ch); break;
      case K::CodeWithArgument: argument_code(t.ch, base::trim(t.argument)); break;
      case K::Stack: {
        const dxf::MtextStack s = dxf::split_mtext_stack(t.argument);
        word_.runs.push_back(StackedRun{s.numerator, s.denominator, s.separator.value_or('/'), current_});
        break;
      }
      case K::Escaped:
        emit('\\');
        plain(t.ch);
        break;
      case K::Char: plain(t.ch); break;
    }
  }

  void code(char32_t letter) {
    switch (letter) {
      case 'L': derive([](RunFormat& f) { f.underline = 1; }); break;
      case 'l': derive([](RunFormat& f) { f.underline = 0; }); break;
      case 'O': derive([](RunFormat& f) { f.overline = 1; }); break;
      case 'o': derive([](RunFormat& f) { f.overline = 0; }); break;
      case 'P': case 'N':
        flush();
        out_.items.push_back(MtextBreak{current_});
        break;
      case '\\': case '{': case '}': emit(letter); break;
      case '~': emit(0x00A0); break;
      default: break;  // strike-through marks draw nothing here
    }
  }

  void argument_code(char32_t letter, std::string_view a) {
    switch (letter) {
      case 'A':
        if (const auto n = parse_unsigned(a, 2))
          derive([&](RunFormat& f) { f.stack_alignment = static_cast<std::uint8_t>(*n); });
        break;
      case 'C':
        if (const auto n = parse_unsigned(a, 0xFFFF)) {
          RunColor c;
          if (*n >= 1 && *n <= 255) c = {RunColor::Index, static_cast<std::uint16_t>(*n), 0};
          derive([&](RunFormat& f) { f.colour = c; });
        }
        break;
      case 'c':
        if (const auto n = parse_unsigned(a, 0xFFFFFFFFu)) {
          const RunColor c{RunColor::True, 0, static_cast<std::uint32_t>(*n & 0xFFFFFF)};
          derive([&](RunFormat& f) { f.colour = c; });
        }
        break;
      case 'F': case 'f':
        if (auto font = font_switch(a)) derive([&](RunFormat& f) { f.font = std::move(*font); });
        break;
      case 'H': case 'W': number_code(letter, a); break;
      case 'Q':
        if (const auto n = parse_number(a); n && std::abs(*n) < 85.0)
          derive([&](RunFormat& f) { f.oblique = *n * std::numbers::pi / 180.0; });
        break;
      default: break;  // tracking and paragraph codes are not character formats here
    }
  }

  void number_code(char32_t letter, std::string_view a) {
    const bool relative = !a.empty() && (a.back() == 'x' || a.back() == 'X');
    const std::optional<double> n = parse_number(relative ? a.substr(0, a.size() - 1) : a);
    if (!n) return;
    const RunFormat& cur = out_.formats[current_];
    if (letter == 'H') {
      if (!(*n > 0.0 && *n < 1'000'000.0)) return;
      const double base = out_.formats.front().height;
      const double h = relative ? std::clamp(cur.height * *n, 0.001 * base, 1000.0 * base) : *n;
      derive([&](RunFormat& f) { f.height = h; });
    } else {
      if (!(*n > 0.01 && *n < 100.0)) return;
      const double w = relative ? std::clamp(cur.width_factor * *n, 0.01, 100.0) : *n;
      derive([&](RunFormat& f) { f.width_factor = w; });
    }
  }

  template <class F>
  void derive(F change) {
    if (out_.formats.size() >= kMaxMtextFormats) return;
    RunFormat f = out_.formats[current_];
    change(f);
    out_.formats.push_back(std::move(f));
    current_ = out_.formats.size() - 1;
  }

  void plain(char32_t c) {
    if (c == '\n') {
      flush();
      out_.items.push_back(MtextBreak{current_});
    } else if (c == ' ') {
      flush();
      out_.items.push_back(MtextSpace{current_});
    } else if (c != '\r') {
      emit(c);
    }
  }

  void emit(char32_t c) {
    if (!word_.runs.empty())
      if (PlainRun* last = std::get_if<PlainRun>(&word_.runs.back()); last && last->format == current_) {
        base::append_utf8(last->text, c);
        return;
      }
    PlainRun run{{}, current_};
    base::append_utf8(run.text, c);
    word_.runs.push_back(std::move(run));
  }

  void flush() {
    if (word_.runs.empty()) return;
    out_.items.push_back(std::move(word_));
    word_ = {};
  }

  MtextRuns out_;
  std::size_t current_ = 0;
  std::vector<std::size_t> stack_;
  MtextWord word_;
};

}  // namespace

bool same_run_colour(const RunColor& a, const RunColor& b) noexcept {
  if (a.kind != b.kind) return false;
  switch (a.kind) {
    case RunColor::None: return true;
    case RunColor::True: return (a.rgb & 0xFFFFFF) == (b.rgb & 0xFFFFFF);
    case RunColor::Index: return a.index == b.index;
    default: return false;
  }
}

std::size_t run_format_index(const TextRun& run) noexcept {
  return std::visit([](const auto& r) { return r.format; }, run);
}

MtextRuns parse_mtext_runs(std::string_view contents, const RunFormat& base) { return Parser(base).run(contents); }

}  // namespace ovik::fonts
