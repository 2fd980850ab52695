#pragma once
// MTEXT contents read into pieces the layout can measure and place: words (each a list of runs
// that share one character format), word spaces and breaks, every piece tagged with the index of
// its format. The inline codes that change the format (font, height, width factor, obliquing,
// colour, underline, overline, stack alignment, braces) are applied here; paragraph codes are
// read by the paragraph splitter.

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "fonts/style_font.hpp"

namespace ovik::fonts {

// The colour an inline code gives: an index (1-255), a true colour (low 24 bits), or none, when
// the text keeps the entity's colour.
struct RunColor {
  enum Kind : std::uint16_t { Index = 0, True = 1, None = 2 };
  std::uint16_t kind = None;
  std::uint16_t index = 0;
  std::uint32_t rgb = 0;
  friend bool operator==(const RunColor&, const RunColor&) = default;
};

// Both none, or both true colours of one RGB, or both indexes of one value.
bool same_run_colour(const RunColor& a, const RunColor& b) noexcept;

struct RunFormat {
  ResolvedFont font;
  RunColor colour;
  double height = 1.0;
  double width_factor = 1.0;
  double oblique = 0.0;  // radians
  std::uint8_t underline = 0;
  std::uint8_t overline = 0;
  // Vertical placement of tolerance stacks: 0 bottom, 1 centre, 2 top.
  std::uint8_t stack_alignment = 1;
};

struct PlainRun {
  std::string text;
  std::size_t format = 0;
  friend bool operator==(const PlainRun&, const PlainRun&) = default;
};

// A stacked fraction: "/" horizontal, "#" diagonal, "^" tolerance (no bar).
struct StackedRun {
  std::string upper;
  std::string lower;
  char kind = '/';
  std::size_t format = 0;
  friend bool operator==(const StackedRun&, const StackedRun&) = default;
};

using TextRun = std::variant<PlainRun, StackedRun>;

std::size_t run_format_index(const TextRun& run) noexcept;

struct MtextWord {
  std::vector<TextRun> runs;  // never empty
};
struct MtextSpace {
  std::size_t format = 0;
};
struct MtextBreak {
  std::size_t format = 0;
};
using MtextItem = std::variant<MtextWord, MtextSpace, MtextBreak>;

struct MtextRuns {
  std::vector<MtextItem> items;
  std::vector<RunFormat> formats;  // entry 0 is the base format
};

// Bounds on hostile contents: group nesting, distinct formats, pieces.
inline constexpr std::size_t kMaxMtextGroupDepth = 256;
inline constexpr std::size_t kMaxMtextFormats = 100'000;
inline constexpr std::size_t kMaxMtextItems = 200'000;

// Never fails: a code whose argument cannot be read has no effect, an unknown backslash
// sequence stays in the text, an unmatched "}" is ignored.
MtextRuns parse_mtext_runs(std::string_view contents, const RunFormat& base);

}  // namespace ovik::fonts
