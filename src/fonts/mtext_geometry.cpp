#include "fonts/mtext_geometry.hpp"

#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <utility>

#include "base/numeric.hpp"
#include "base/strings.hpp"
#include "fonts/text_run.hpp"

namespace ovik::fonts {
namespace {

constexpr char32_t kObjectReplacement = 0xFFFC;

bool is_thai(char32_t c) noexcept { return c >= 0x0E00 && c <= 0x0E7F; }

bool holds_thai(std::string_view text) {
  for (std::size_t i = 0; i < text.size();)
    if (is_thai(base::decode_utf8(text, i))) return true;
  return false;
}

double width_of(const RunFormat& f, std::string_view text, double height) {
  return text_width_for_font(f.font, text, height, f.width_factor);
}

// The text drawn with the format's font at a height, moved to (x, y).
void append_text(GlyphRun& out, const RunFormat& f, std::string_view text, double height, Vec2 at) {
  if (text.empty()) return;
  GlyphRun part = text_run_for_font(f.font, text, height, f.width_factor, f.oblique, 2);
  translate_glyph_run(part, at);
  append_glyph_run(out, part);
}

// The process-wide answers of the Thai word breaker, bounded in count and bytes.
struct ThaiBreakCache {
  std::shared_mutex lock;
  std::map<std::string, std::shared_ptr<const std::vector<std::size_t>>, std::less<>> entries;
  std::uint64_t bytes = 0;
};
ThaiBreakCache& thai_cache() {
  static ThaiBreakCache cache;
  return cache;
}

constexpr std::size_t kThaiCacheMaxEntries = 8191;
constexpr std::uint64_t kThaiCacheMaxBytes = 0x400000;
constexpr std::size_t kThaiMaxCharacters = 4000;

// Word boundaries from the Unicode word segmenter (dictionary-based for Thai), as character
// indexes; nothing when the segmenter cannot be made.
std::vector<std::size_t> word_boundaries(const std::vector<char32_t>& chars) {
  icu::UnicodeString text;
  std::vector<std::size_t> char_at_unit;  // UTF-16 unit index -> character index
  for (std::size_t i = 0; i < chars.size(); ++i) {
    const int32_t before = text.length();
    text.append(static_cast<UChar32>(chars[i]));
    for (int32_t u = before; u < text.length(); ++u) char_at_unit.push_back(u == before ? i : SIZE_MAX);
  }
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::BreakIterator> it(icu::BreakIterator::createWordInstance(icu::Locale("th"), status));
  if (U_FAILURE(status) || !it) return {};
  it->setText(text);
  std::vector<std::size_t> out;
  for (int32_t b = it->first(); b != icu::BreakIterator::DONE; b = it->next()) {
    if (b <= 0 || static_cast<std::size_t>(b) >= char_at_unit.size()) continue;
    const std::size_t ci = char_at_unit[static_cast<std::size_t>(b)];
    if (ci != SIZE_MAX) out.push_back(ci);
  }
  return out;
}

bool no_break_before(char32_t e) noexcept {
  switch (e) {
    case 0x0E2F: case 0x0E30: case 0x0E32: case 0x0E33: case 0x0E45: case 0x0E46: return true;
    default: return false;
  }
}

}  // namespace

double run_advance(const TextRun& run, const RunFormat& f) {
  if (const PlainRun* p = std::get_if<PlainRun>(&run)) return width_of(f, p->text, f.height);
  const StackedRun& s = std::get<StackedRun>(run);
  const double part = 0.7 * f.height;
  const double u = width_of(f, s.upper, part), l = width_of(f, s.lower, part);
  switch (s.kind) {
    case '#': return 0.5 * f.height + u + l;
    case '^': return std::max(u, l);
    default: return 0.2 * f.height + std::max(u, l);
  }
}

GlyphRun render_run(const TextRun& run, const RunFormat& f, double x) {
  const double h = f.height;
  GlyphRun out;
  if (const PlainRun* p = std::get_if<PlainRun>(&run)) {
    append_text(out, f, p->text, h, {x, 0.0});
  } else {
    const StackedRun& s = std::get<StackedRun>(run);
    const double part = 0.7 * h;
    const double u = width_of(f, s.upper, part), l = width_of(f, s.lower, part);
    if (s.kind == '#') {
      append_text(out, f, s.upper, part, {x, 0.4 * h});
      append_text(out, f, s.lower, part, {x + u + 0.5 * h, -0.05 * h});
      out.strokes.push_back({{x + u + 0.1 * h, -0.1 * h}, {x + u + 0.4 * h, 1.1 * h}});
    } else if (s.kind == '^') {
      double up = 0.55 * h, low = -0.25 * h;
      if (f.stack_alignment == 0) up = 0.8 * h, low = 0.0;
      else if (f.stack_alignment == 2) up = 0.0, low = -0.8 * h;
      append_text(out, f, s.upper, part, {x, up});
      append_text(out, f, s.lower, part, {x, low});
    } else {
      const double a = run_advance(run, f);
      append_text(out, f, s.upper, part, {(a - u) / 2 + x, 0.57 * h});
      append_text(out, f, s.lower, part, {(a - l) / 2 + x, -0.37 * h});
      out.strokes.push_back({{x, 0.45 * h}, {x + a, 0.45 * h}});
    }
  }
  if (f.underline || f.overline) {
    const double a = run_advance(run, f);
    if (f.underline) out.strokes.push_back({{x, -0.2 * h}, {x + a, -0.2 * h}});
    if (f.overline) out.strokes.push_back({{x, 1.2 * h}, {x + a, 1.2 * h}});
  }
  out.advance = 0.0;
  return out;
}

std::shared_ptr<const std::vector<std::size_t>> thai_break_positions(std::string_view text) {
  static const auto kNone = std::make_shared<const std::vector<std::size_t>>();
  std::vector<char32_t> chars;
  bool thai = false;
  for (std::size_t i = 0; i < text.size();) {
    const char32_t c = base::decode_utf8(text, i);
    thai = thai || is_thai(c);
    chars.push_back(c);
  }
  if (!thai || chars.size() > kThaiMaxCharacters) return kNone;

  ThaiBreakCache& cache = thai_cache();
  {
    std::shared_lock read(cache.lock);
    if (const auto hit = cache.entries.find(text); hit != cache.entries.end()) return hit->second;
  }
  std::vector<std::size_t> positions;
  for (std::size_t d : word_boundaries(chars)) {
    if (d == 0 || d >= chars.size()) continue;
    const char32_t c = chars[d - 1], e = chars[d];
    if (!is_thai(c) || !is_thai(e)) continue;
    if (u_charDirection(static_cast<UChar32>(e)) == U_DIR_NON_SPACING_MARK) continue;
    if (no_break_before(e) || (c >= 0x0E40 && c <= 0x0E44)) continue;
    if (positions.empty() || positions.back() < d) positions.push_back(d);
  }
  auto list = std::make_shared<const std::vector<std::size_t>>(std::move(positions));
  const std::uint64_t size = base::saturating_add(text.size(), 8 * std::uint64_t(list->size()));
  std::unique_lock write(cache.lock);
  if (cache.entries.size() > kThaiCacheMaxEntries || base::saturating_add(cache.bytes, size) > kThaiCacheMaxBytes) {
    cache.entries.clear();
    cache.bytes = 0;
  }
  const auto [at, inserted] = cache.entries.insert_or_assign(std::string(text), list);
  if (inserted) cache.bytes = base::saturating_add(cache.bytes, size);
  return list;
}

std::vector<std::vector<TextRun>> split_thai_word(const std::vector<TextRun>& word) {
  const bool thai = std::ranges::any_of(word, [](const TextRun& r) {
    const PlainRun* p = std::get_if<PlainRun>(&r);
    return p && holds_thai(p->text);
  });
  if (!thai) return {word};
  std::string joined;
  for (const TextRun& r : word) {
    if (const PlainRun* p = std::get_if<PlainRun>(&r)) joined += p->text;
    else base::append_utf8(joined, kObjectReplacement);
  }
  const auto breaks = thai_break_positions(joined);
  if (breaks->empty()) return {word};

  std::vector<std::vector<TextRun>> out(1);
  std::size_t next = 0;   // the next break position to use
  std::size_t count = 0;  // characters before the current run
  const auto start_word = [&] {
    if (!out.back().empty()) out.emplace_back();
  };
  for (const TextRun& r : word) {
    const PlainRun* p = std::get_if<PlainRun>(&r);
    if (!p) {
      while (next < breaks->size() && (*breaks)[next] <= count) {
        if ((*breaks)[next] == count) start_word();
        ++next;
      }
      out.back().push_back(r);
      ++count;
      continue;
    }
    PlainRun piece{{}, p->format};
    for (std::size_t i = 0; i < p->text.size();) {
      while (next < breaks->size() && (*breaks)[next] < count) ++next;
      if (next < breaks->size() && (*breaks)[next] == count) {
        if (!piece.text.empty()) out.back().push_back(std::exchange(piece, PlainRun{{}, p->format}));
        start_word();
        ++next;
      }
      const std::size_t start = i;
      (void)base::decode_utf8(p->text, i);
      piece.text.append(p->text, start, i - start);
      ++count;
    }
    if (!piece.text.empty()) out.back().push_back(std::move(piece));
  }
  if (out.back().empty()) out.pop_back();
  return out;
}

}  // namespace ovik::fonts
