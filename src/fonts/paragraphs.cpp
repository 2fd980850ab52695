#include "fonts/paragraphs.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

#include "base/real_text.hpp"
#include "base/strings.hpp"
#include "dxf/mtext.hpp"

namespace ovik::fonts {
namespace {

// "*" is 0; otherwise a finite decimal number of magnitude 10000 at most.
std::optional<double> code_value(std::string_view s) {
  s = base::trim(s);
  if (s == "*") return 0.0;
  const std::optional<double> v = base::parse_real_text(s);
  if (!v || !std::isfinite(*v) || std::abs(*v) > 10'000.0) return std::nullopt;
  return v;
}

// Sorted in, before every stop at the same or a greater position.
void add_tab(ParagraphProps& p, double position, std::uint8_t kind) {
  if (!(position >= 0.0) || p.tabs.size() >= kMaxTabStops) return;
  const auto at = std::ranges::find_if(p.tabs, [&](const TabStop& t) { return t.position >= position; });
  p.tabs.insert(at, TabStop{position, kind});
}

std::optional<std::uint8_t> tab_kind_letter(char c) {
  switch (c) {
    case 'c': return TabStop::Centre;
    case 'r': return TabStop::Right;
    case 'd': return TabStop::Decimal;
    default: return std::nullopt;
  }
}

}  // namespace

void parse_paragraph_code(ParagraphProps& p, std::string_view argument) {
  if (argument.starts_with('x')) argument.remove_prefix(1);
  bool tabs_open = false;
  for (std::string_view raw : base::split(argument, ',')) {
    const std::string_view item = base::trim(raw);
    if (item.empty()) continue;
    const char first = item.front();
    const std::string_view rest = item.substr(1);
    if (tabs_open) {
      if (const auto kind = tab_kind_letter(first)) {
        if (const auto v = code_value(rest)) add_tab(p, *v, *kind);
        continue;
      }
      if ((first >= '0' && first <= '9') || first == '-' || first == '.') {
        if (const auto v = code_value(item)) add_tab(p, *v, TabStop::Left);
        if (first == '-' || first == '.') tabs_open = false;
        continue;
      }
    }
    tabs_open = false;
    switch (first) {
      case 'i':
        if (const auto v = code_value(rest)) p.first_indent = *v;
        break;
      case 'l': case 'r': case 'b': case 'a':
        if (const auto v = code_value(rest)) {
          double& field = first == 'l' ? p.left_indent : first == 'r' ? p.right_indent
                        : first == 'b' ? p.space_before : p.space_after;
          field = std::max(*v, 0.0);
        }
        break;
      case 'q':
        if (rest.empty() || rest.front() == '*') {
          p.alignment = ParagraphAlignment::NotSet;
        } else {
          switch (rest.front()) {
            case 'l': p.alignment = ParagraphAlignment::Left; break;
            case 'c': p.alignment = ParagraphAlignment::Centre; break;
            case 'r': p.alignment = ParagraphAlignment::Right; break;
            case 'j': p.alignment = ParagraphAlignment::Justified; break;
            case 'd': p.alignment = ParagraphAlignment::Distributed; break;
            default: break;
          }
        }
        break;
      case 't': {
        p.tabs.clear();
        tabs_open = true;
        if (rest.empty() || rest == "*" || rest == "z") break;
        if (const auto kind = tab_kind_letter(rest.front())) {
          if (const auto v = code_value(rest.substr(1))) add_tab(p, *v, *kind);
        } else if (const auto v = code_value(rest)) {
          add_tab(p, *v, TabStop::Left);
        }
        break;
      }
      default: break;
    }
  }
}

MtextParagraphs split_mtext_paragraphs(std::string_view contents) {
  const dxf::DecodedText decoded = dxf::decode_unicode_escapes(contents);
  MtextParagraphs out;
  out.props.emplace_back();
  std::size_t current = 0;
  const auto end_paragraph = [&](std::uint8_t column) {
    out.paragraph_props.push_back(current);
    out.column_break.push_back(column);
  };
  dxf::MtextScanner scanner{decoded.view(), 0, true};
  while (const auto t = dxf::next_mtext_token(scanner)) {
    using K = dxf::MtextTokenKind;
    if ((t->kind == K::Char || t->kind == K::Escaped) && t->ch == '\n') {
      end_paragraph(0);
    } else if (t->kind == K::Code && (t->ch == 'P' || t->ch == 'N')) {
      end_paragraph(t->ch == 'N' ? 1 : 0);
    } else if (t->kind == K::CodeWithArgument && t->ch == 'p' && out.props.size() < kMaxParagraphProps) {
      ParagraphProps next = out.props[current];
      parse_paragraph_code(next, t->argument);
      out.props.push_back(std::move(next));
      current = out.props.size() - 1;
    }
  }
  end_paragraph(0);
  return out;
}

std::string format_code_number(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.4f", v);
  std::string s = buf;
  if (s.find('.') != std::string::npos) {
    while (s.ends_with('0')) s.pop_back();
    if (s.ends_with('.')) s.pop_back();
  }
  if (s == "-0") s = "0";
  return s;
}

std::string format_paragraph_code(const ParagraphProps& p) {
  std::vector<std::string> items;
  items.push_back("i" + format_code_number(p.first_indent));
  items.push_back("l" + format_code_number(p.left_indent));
  if (p.right_indent > 0.0) items.push_back("r" + format_code_number(p.right_indent));
  if (p.space_before > 0.0) items.push_back("b" + format_code_number(p.space_before));
  if (p.space_after > 0.0) items.push_back("a" + format_code_number(p.space_after));
  switch (p.alignment) {
    case ParagraphAlignment::Left: items.emplace_back("ql"); break;
    case ParagraphAlignment::Centre: items.emplace_back("qc"); break;
    case ParagraphAlignment::Right: items.emplace_back("qr"); break;
    case ParagraphAlignment::Justified: items.emplace_back("qj"); break;
    case ParagraphAlignment::Distributed: items.emplace_back("qd"); break;
    default: break;
  }
  for (std::size_t i = 0; i < p.tabs.size(); ++i) {
    const TabStop& t = p.tabs[i];
    std::string s = i == 0 ? "t" : "";
    if (t.kind == TabStop::Centre) s += 'c';
    else if (t.kind == TabStop::Right) s += 'r';
    else if (t.kind == TabStop::Decimal) s += 'd';
    items.push_back(s + format_code_number(t.position));
  }
  std::string out = "\\px";
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i) out += ',';
    out += items[i];
  }
  out += ';';
  return out;
}

std::string letter_label(std::uint64_t number, bool upper) {
  std::string letters;
  while (number > 0) {
    const std::uint64_t r = (number - 1) % 26;
    letters.push_back(static_cast<char>((upper ? 'A' : 'a') + r));
    number = (number - 1) / 26;
  }
  std::ranges::reverse(letters);
  return letters + ".";
}

std::string list_item_label(std::uint8_t kind, std::uint64_t index) {
  const std::uint64_t n = index == UINT64_MAX ? index : index + 1;
  switch (kind) {
    case 1: return std::to_string(n) + ".";
    case 2: return letter_label(n, false);
    case 3: return letter_label(n, true);
    default: return "\u2022";
  }
}

std::string mtext_list_text(std::span<const std::string> items, std::uint8_t kind, double indent) {
  const double x = std::isfinite(indent) && indent > 0.0 ? std::min(indent, 10'000.0) : 3.0;
  ParagraphProps p;
  p.first_indent = -x;
  p.left_indent = x;
  p.tabs.push_back({x, TabStop::Left});
  std::string out = format_paragraph_code(p);
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i) out += "\\P";
    out += list_item_label(kind, i);
    out += '\t';
    out += items[i];
  }
  return out;
}

}  // namespace ovik::fonts
