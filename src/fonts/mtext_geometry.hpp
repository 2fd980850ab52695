#pragma once
// One MTEXT run as geometry: its advance, its strokes and fills at a pen position (stacked
// fractions, tolerance stacks, underlines and overlines included), and the breaking of words in
// Thai script, which has no spaces between words.

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

#include "fonts/glyph_run.hpp"
#include "fonts/mtext_runs.hpp"

namespace ovik::fonts {

// The advance width in drawing units.
double run_advance(const TextRun& run, const RunFormat& format);
// The run in text coordinates (baseline on y = 0) from pen x; its advance field is 0.
GlyphRun render_run(const TextRun& run, const RunFormat& format, double pen_x);
// The word cut at its Thai word breaks (a stacked run is never cut); the word itself, whole,
// when it holds no Thai or no break is found.
std::vector<std::vector<TextRun>> split_thai_word(const std::vector<TextRun>& word);
// Break positions as character offsets, ascending; empty for text without Thai letters or of
// more than 4000 characters. Answers are cached process-wide.
std::shared_ptr<const std::vector<std::size_t>> thai_break_positions(std::string_view text);

}  // namespace ovik::fonts
