#include "engine/names.hpp"

#include <nlohmann/json.hpp>

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "base/strings.hpp"
#include "doc/drawing.hpp"
#include "doc/header.hpp"
#include "doc/kinds/text.hpp"
#include "doc/tables.hpp"
#include "engine/document/edit.hpp"

namespace ovik::engine {

namespace {

// The lower case of one character, appended (U+0130 becomes two characters). Covers the
// scripts with case: Latin, Greek, Cyrillic, Armenian, Georgian capitals and the full-width
// Latin letters.
void append_lower(std::u32string& out, char32_t c) {
  auto in = [c](char32_t lo, char32_t hi) { return c >= lo && c <= hi; };
  auto alternating = [&](char32_t lo, char32_t hi, bool even_upper) {
    return in(lo, hi) && ((c % 2 == 0) == even_upper);
  };
  if (in(U'A', U'Z') || (in(0xC0, 0xDE) && c != 0xD7)) {
    out.push_back(c + 0x20);
  } else if (c == 0x130) {
    out.push_back(U'i');
    out.push_back(0x307);
  } else if (c == 0x178) {
    out.push_back(0xFF);
  } else if (alternating(0x100, 0x12F, true) || alternating(0x132, 0x137, true) ||
             alternating(0x14A, 0x177, true) || alternating(0x1A0, 0x1A5, true) ||
             alternating(0x1DE, 0x1EF, true) || alternating(0x1F8, 0x24F, true) ||
             alternating(0x1E00, 0x1E95, true) || alternating(0x1EA0, 0x1EFF, true) ||
             alternating(0x460, 0x481, true) || alternating(0x48A, 0x4BF, true) ||
             alternating(0x4D0, 0x52F, true) || alternating(0x3D8, 0x3EF, true)) {
    out.push_back(c + 1);
  } else if (alternating(0x139, 0x148, false) || alternating(0x179, 0x17E, false) ||
             alternating(0x4C1, 0x4CE, false) || alternating(0x1CD, 0x1DC, false)) {
    out.push_back(c + 1);
  } else if (in(0x391, 0x3AB) && c != 0x3A2) {
    out.push_back(c + 0x20);
  } else if (c == 0x386) {
    out.push_back(0x3AC);
  } else if (in(0x388, 0x38A)) {
    out.push_back(c + 0x25);
  } else if (c == 0x38C) {
    out.push_back(0x3CC);
  } else if (in(0x38E, 0x38F)) {
    out.push_back(c + 0x3F);
  } else if (in(0x410, 0x42F)) {
    out.push_back(c + 0x20);
  } else if (in(0x400, 0x40F)) {
    out.push_back(c + 0x50);
  } else if (c == 0x4C0) {
    out.push_back(0x4CF);
  } else if (in(0x531, 0x556)) {
    out.push_back(c + 0x30);
  } else if (in(0x10A0, 0x10C5)) {
    out.push_back(c + 0x1C60);
  } else if (in(0x1F08, 0x1F0F) || in(0x1F18, 0x1F1D) || in(0x1F28, 0x1F2F) || in(0x1F38, 0x1F3F) ||
             in(0x1F48, 0x1F4D) || in(0x1F68, 0x1F6F)) {
    out.push_back(c - 8);
  } else if (in(0x2160, 0x216F)) {
    out.push_back(c + 0x10);
  } else if (in(0x24B6, 0x24CF)) {
    out.push_back(c + 0x1A);
  } else if (in(0xFF21, 0xFF3A)) {
    out.push_back(c + 0x20);
  } else {
    out.push_back(c);
  }
}

// The first `limit` characters of the text, lower-cased.
std::u32string lowered_prefix(std::string_view text, std::size_t limit) {
  std::u32string out;
  std::size_t pos = 0;
  for (std::size_t n = 0; n < limit && pos < text.size(); ++n) append_lower(out, base::decode_utf8(text, pos));
  return out;
}

bool matches_one(char32_t p, char32_t t) {
  if (p == U'?') return true;
  if (p == U'#') return t >= U'0' && t <= U'9';
  return p == t;
}

}  // namespace

std::string lower_unicode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::u32string lowered;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const unsigned char c = static_cast<unsigned char>(text[pos]);
    if (c < 0x80) {
      out.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c + 0x20) : static_cast<char>(c));
      ++pos;
      continue;
    }
    lowered.clear();
    append_lower(lowered, base::decode_utf8(text, pos));
    for (const char32_t l : lowered) base::append_utf8(out, l);
  }
  return out;
}

bool eq_ignore_case(std::string_view a, std::string_view b) noexcept { return base::iequals_ascii(a, b); }

bool wildcard_match(std::string_view pattern_text, std::string_view text_in) {
  const std::u32string p = lowered_prefix(pattern_text, 1024);
  const std::u32string t = lowered_prefix(text_in, 4096);
  std::size_t pi = 0;
  std::size_t ti = 0;
  std::optional<std::size_t> star;  // the pattern position after the last "*"
  std::size_t star_text = 0;        // where that "*" began matching in the text
  while (ti < t.size()) {
    if (pi < p.size() && p[pi] == U'*') {
      star = ++pi;
      star_text = ti;
    } else if (pi < p.size() && matches_one(p[pi], t[ti])) {
      ++pi;
      ++ti;
    } else if (star) {
      pi = *star;
      ti = ++star_text;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == U'*') ++pi;
  return pi == p.size();
}

bool valid_table_name(std::string_view name) {
  if (name.size() > 255) return false;
  if (base::trim(name).empty()) return false;
  if (name.starts_with('*')) return false;
  return name.find_first_of("<>/\\\":;?*|,=`") == std::string_view::npos;
}

std::optional<std::pair<doc::HAlign, doc::VAlign>> parse_text_justification(std::string_view text) {
  using H = doc::HAlign;
  using V = doc::VAlign;
  struct Word {
    std::string_view short_form, long_form;
    H h;
    V v;
  };
  static constexpr std::array<Word, 15> kWords{{
      {"L", "LEFT", H::Left, V::Baseline},    {"C", "CENTER", H::Center, V::Baseline},
      {"R", "RIGHT", H::Right, V::Baseline},  {"A", "ALIGN", H::Aligned, V::Baseline},
      {"M", "MIDDLE", H::Middle, V::Baseline}, {"F", "FIT", H::Fit, V::Baseline},
      {"TL", "", H::Left, V::Top},            {"TC", "", H::Center, V::Top},
      {"TR", "", H::Right, V::Top},           {"ML", "", H::Left, V::Middle},
      {"MC", "", H::Center, V::Middle},       {"MR", "", H::Right, V::Middle},
      {"BL", "", H::Left, V::Bottom},         {"BC", "", H::Center, V::Bottom},
      {"BR", "", H::Right, V::Bottom},
  }};
  if (text.empty() || text.size() > 6) return std::nullopt;
  const std::string upper = base::to_ascii_upper(text);
  for (const Word& w : kWords)
    if (upper == w.short_form || (!w.long_form.empty() && upper == w.long_form)) return std::pair{w.h, w.v};
  return std::nullopt;
}

std::string current_dimstyle_name(const Session& session) {
  const doc::Drawing* d = active_drawing(session);
  return d ? doc::header_text(d->header, "DIMSTYLE", "Standard") : std::string("Standard");
}

nlohmann::json mleader_content_kind_to_json(doc::MLeaderContent kind) {
  switch (kind) {
    case doc::MLeaderContent::MText: return "mText";
    case doc::MLeaderContent::Block: return "block";
    case doc::MLeaderContent::None: break;
  }
  return "none";
}

}  // namespace ovik::engine
