#include "fonts/text_layout.hpp"

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>

#include "base/strings.hpp"
#include "dxf/mtext.hpp"
#include "fonts/bidi.hpp"
#include "fonts/mtext_geometry.hpp"
#include "fonts/paragraphs.hpp"
#include "fonts/text_run.hpp"

namespace ovik::fonts {
namespace {

constexpr double kEps = 1e-9;
constexpr double kInf = std::numeric_limits<double>::infinity();

TextLayoutOptions sanitised(const TextLayoutOptions& o) {
  TextLayoutOptions s = o;
  s.height = sanitize_text_height(o.height);
  s.wrap_width = std::isfinite(o.wrap_width) && o.wrap_width > 0.0 ? o.wrap_width : 0.0;
  s.rotation = std::isfinite(o.rotation) ? o.rotation : 0.0;
  s.line_spacing_factor =
      std::isfinite(o.line_spacing_factor) && o.line_spacing_factor > 0.0 ? std::clamp(o.line_spacing_factor, 0.25, 4.0) : 1.0;
  s.width_factor = sanitize_width_factor(o.width_factor);
  s.oblique = std::isfinite(o.oblique) ? o.oblique : 0.0;
  s.attachment = std::clamp<std::uint8_t>(o.attachment, 1, 9);
  return s;
}

RunFormat base_format(const TextLayoutOptions& s) {
  RunFormat f;
  f.font = s.font;
  f.height = s.height;
  f.width_factor = s.width_factor;
  f.oblique = s.oblique;
  f.stack_alignment = 1;
  return f;
}

const RunFormat& format_at(const std::vector<RunFormat>& formats, std::size_t i, const RunFormat& base) {
  return i < formats.size() ? formats[i] : base;
}

double word_width(const std::vector<TextRun>& runs, const std::vector<RunFormat>& formats, const RunFormat& base) {
  double w = 0.0;
  for (const TextRun& r : runs) w += run_advance(r, format_at(formats, run_format_index(r), base));
  return w;
}

// What a run adds to the plain text of its line; the number of characters added.
std::size_t append_run_text(std::string& text, const TextRun& run) {
  const std::size_t before = text.size();
  if (const PlainRun* p = std::get_if<PlainRun>(&run)) {
    for (std::size_t i = 0; i < p->text.size();) {
      const char32_t c = base::decode_utf8(p->text, i);
      base::append_utf8(text, c == 0x00A0 ? U' ' : c);
    }
  } else {
    const StackedRun& s = std::get<StackedRun>(run);
    text += s.upper;
    text += '/';
    text += s.lower;
  }
  std::size_t n = 0;
  for (std::size_t i = before; i < text.size(); ++i) n += (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
  return n;
}

// A run to draw: at pen x in text coordinates, then moved by the offset and rotated.
struct PlacedRun {
  const TextRun* run;
  double pen_x;
  Vec2 offset;
};

std::uint64_t run_points(const GlyphRun& r) {
  std::uint64_t n = 0;
  for (const Polyline& pl : r.strokes) n += pl.size();
  for (const auto& shape : r.fills)
    for (const Polyline& c : shape) n += c.size();
  return n;
}

// Draws the runs under one point budget, each whole or not at all, merging neighbours of one
// colour into one piece.
void draw_runs(TextLayout& out, const std::vector<PlacedRun>& runs, const std::vector<RunFormat>& formats,
               const RunFormat& base, const TextLayoutOptions& s) {
  std::uint64_t budget = kLayoutPointBudget;
  for (const PlacedRun& p : runs) {
    if (budget == 0) {
      out.truncated = 1;
      continue;
    }
    const RunFormat& f = format_at(formats, run_format_index(*p.run), base);
    GlyphRun g = render_run(*p.run, f, p.pen_x);
    const std::uint64_t cost = 2 * run_points(g);
    if (cost > budget) {
      out.truncated = 1;
      budget = 0;
      continue;
    }
    budget -= cost;
    rotate_glyph_run(g, p.offset, s.insertion, s.rotation);
    if (!out.pieces.empty() && same_run_colour(out.pieces.back().colour, f.colour)) {
      append_glyph_run(out.pieces.back().run, g);
    } else {
      out.pieces.push_back(TextPiece{std::move(g), f.colour});
    }
  }
  for (const TextPiece& piece : out.pieces) {
    out.paths.insert(out.paths.end(), piece.run.strokes.begin(), piece.run.strokes.end());
    for (const auto& shape : piece.run.fills) out.paths.insert(out.paths.end(), shape.begin(), shape.end());
  }
}

// The box around the rectangle's corners after rotation about the insertion point; non-finite
// corners are left out.
LayoutBox rotated_box(Vec2 lo, Vec2 hi, const TextLayoutOptions& s) {
  const double cs = std::cos(s.rotation), sn = std::sin(s.rotation);
  LayoutBox b{{kInf, kInf}, {-kInf, -kInf}};
  for (const Vec2 c : {lo, Vec2{hi.x, lo.y}, hi, Vec2{lo.x, hi.y}}) {
    const Vec2 p{s.insertion.x + c.x * cs - c.y * sn, s.insertion.y + c.x * sn + c.y * cs};
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
    b.min = {std::min(b.min.x, p.x), std::min(b.min.y, p.y)};
    b.max = {std::max(b.max.x, p.x), std::max(b.max.y, p.y)};
  }
  return b;
}

// ---- The simple layout: words wrapped into lines. ----

struct LineItem {
  const TextRun* run = nullptr;  // null for a word space
  double pen_x = 0.0;
  double advance = 0.0;
  std::size_t offset = 0;  // characters before it in the line's text
};

struct TextLine {
  std::vector<LineItem> items;
  std::string text;
  double width = 0.0;
  double height = 0.0;
  std::size_t chars = 0;
  std::size_t paragraph = 0;
};

// Every paragraph takes the direction of its first line with a strong character; a line that
// holds right-to-left characters has its items laid again in visual order. The width stays.
void reorder_right_to_left(std::vector<TextLine>& lines) {
  std::vector<std::uint8_t> direction;  // by paragraph; 2 while open
  for (const TextLine& l : lines) {
    if (direction.size() <= l.paragraph) direction.resize(l.paragraph + 1, 2);
    if (direction[l.paragraph] == 2) direction[l.paragraph] = base_direction(l.text);
  }
  for (TextLine& l : lines) {
    if (l.items.empty() || !has_right_to_left(l.text)) continue;
    const std::vector<std::uint8_t> levels = bidi_levels(l.text, direction[l.paragraph]);
    std::vector<std::uint8_t> item_levels;
    item_levels.reserve(l.items.size());
    for (const LineItem& it : l.items) item_levels.push_back(it.offset < levels.size() ? levels[it.offset] : 0);
    std::vector<LineItem> visual;
    visual.reserve(l.items.size());
    double pen = 0.0;
    for (std::size_t i : visual_order(item_levels)) {
      LineItem it = l.items[i];
      it.pen_x = pen;
      pen += it.advance;
      visual.push_back(it);
    }
    l.items = std::move(visual);
  }
}

TextLayout layout_lines(const MtextRuns& parsed, const TextLayoutOptions& s, const RunFormat& base) {
  const std::vector<RunFormat>& formats = parsed.formats;
  std::vector<TextLine> lines;
  TextLine line;
  std::optional<std::size_t> pending;  // the format of a pending word space
  std::size_t paragraph = 0;
  std::size_t last_format = 0;  // of the last space or break
  bool any_space_or_break = false;
  std::deque<std::vector<TextRun>> split_storage;  // keeps the pieces of split words alive

  const auto close = [&] {
    lines.push_back(std::move(line));
    line = TextLine{};
    line.paragraph = paragraph;
  };
  for (const MtextItem& item : parsed.items) {
    if (const MtextSpace* sp = std::get_if<MtextSpace>(&item)) {
      last_format = sp->format;
      any_space_or_break = true;
      if (line.items.empty() && !pending) continue;
      pending = sp->format;
    } else if (const MtextBreak* br = std::get_if<MtextBreak>(&item)) {
      last_format = br->format;
      any_space_or_break = true;
      if (line.items.empty()) line.height = format_at(formats, br->format, base).height;
      ++paragraph;
      close();
      pending.reset();
    } else {
      const std::vector<TextRun>& word = std::get<MtextWord>(item).runs;
      std::vector<const std::vector<TextRun>*> pieces{&word};
      if (s.wrap_width > 0.0 && word_width(word, formats, base) > s.wrap_width + kEps) {
        std::vector<std::vector<TextRun>> split = split_thai_word(word);
        if (split.size() > 1) {
          pieces.clear();
          for (auto& p : split) pieces.push_back(&split_storage.emplace_back(std::move(p)));
        }
      }
      for (const std::vector<TextRun>* piece_ptr : pieces) {
        const std::vector<TextRun>& piece = *piece_ptr;
        const double w = word_width(piece, formats, base);
        double sw = 0.0;
        if (pending) {
          const RunFormat& f = format_at(formats, *pending, base);
          sw = space_width(f.font, f.height, f.width_factor);
        }
        if (s.wrap_width > 0.0 && !line.items.empty() && line.width + sw + w > s.wrap_width + kEps) {
          close();
          pending.reset();
        } else if (pending) {
          line.items.push_back({nullptr, line.width, sw, line.chars});
          line.text += ' ';
          ++line.chars;
          line.width += sw;
        }
        for (const TextRun& r : piece) {
          const RunFormat& f = format_at(formats, run_format_index(r), base);
          const double advance = run_advance(r, f);
          line.items.push_back({&r, line.width, advance, line.chars});
          line.height = std::max(line.height, f.height);
          line.chars += append_run_text(line.text, r);
          line.width += advance;
        }
        pending.reset();
      }
    }
  }
  if (line.items.empty()) line.height = any_space_or_break ? format_at(formats, last_format, base).height : base.height;
  lines.push_back(std::move(line));

  reorder_right_to_left(lines);

  // Baselines.
  const double b = s.height, f = s.line_spacing_factor;
  std::vector<double> y(lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const double h = lines[i].height;
    if (i == 0) {
      y[i] = -(h > 0.0 ? h : b);
      continue;
    }
    const double p = h > 0.0 ? (s.line_spacing_style == 0 ? h : b) : b;
    y[i] = y[i - 1] - f * 5.0 / 3.0 * p;
  }
  double widest = 0.0;
  for (const TextLine& l : lines) widest = std::max(widest, l.width);
  const double frame_w = s.wrap_width > 0.0 ? s.wrap_width : widest;
  const int row = (s.attachment - 1) / 3, col = (s.attachment - 1) % 3;
  const double last = y.back();
  const double vshift = row == 0 ? 0.0 : row == 1 ? -last / 2.0 : -last;
  const double left = col == 0 ? 0.0 : col == 1 ? -frame_w / 2.0 : -frame_w;

  TextLayout out;
  std::vector<PlacedRun> runs;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const double xshift = col == 0 ? 0.0 : col == 1 ? -lines[i].width / 2.0 : -lines[i].width;
    for (const LineItem& it : lines[i].items)
      if (it.run) runs.push_back({it.run, it.pen_x, {xshift, y[i] + vshift}});
  }
  draw_runs(out, runs, formats, base, s);
  for (TextLine& l : lines) out.line_texts.push_back(std::move(l.text));
  out.bounds = rotated_box({left, vshift + last}, {left + frame_w, vshift}, s);
  out.boxes.push_back(out.bounds);
  return out;
}

// ---- The paragraph layout: indents, tabs, alignment and columns. ----

struct ParagraphItem {
  const TextRun* run;
  double pen_x;
  std::size_t gaps;
};

struct ParagraphLine {
  std::vector<ParagraphItem> items;
  std::string text;
  double end_x = 0.0;
  double height = 0.0;
  std::size_t gaps = 0;
  std::size_t paragraph = 0;
  bool last_of_paragraph = false;
};

// An element of a word: a segment between TABs, or a TAB.
struct Element {
  std::vector<TextRun> runs;  // empty for a TAB marker
  bool tab = false;
};

std::vector<Element> cut_at_tabs(const std::vector<TextRun>& word) {
  std::vector<Element> out;
  Element seg;
  const auto end_segment = [&] {
    if (!seg.runs.empty()) out.push_back(std::move(seg));
    seg = Element{};
  };
  for (const TextRun& r : word) {
    const PlainRun* p = std::get_if<PlainRun>(&r);
    if (!p) {
      seg.runs.push_back(r);
      continue;
    }
    std::size_t start = 0;
    while (true) {
      const std::size_t tab = p->text.find('\t', start);
      const std::string_view part = std::string_view(p->text).substr(start, tab == std::string::npos ? std::string::npos : tab - start);
      if (!part.empty()) seg.runs.push_back(PlainRun{std::string(part), p->format});
      if (tab == std::string::npos) break;
      end_segment();
      out.push_back(Element{{}, true});
      start = tab + 1;
    }
  }
  end_segment();
  return out;
}

class ParagraphLayout {
 public:
  ParagraphLayout(const MtextParagraphs& paras, const MtextRuns& parsed, const TextLayoutOptions& s,
                  const RunFormat& base)
      : paras_(paras), formats_(parsed.formats), s_(s), base_(base) {}

  std::vector<ParagraphLine> fill(const std::vector<MtextItem>& items) {
    start_line(true);
    for (const MtextItem& item : items) {
      if (const MtextSpace* sp = std::get_if<MtextSpace>(&item)) {
        last_format_ = sp->format;
        any_space_or_break_ = true;
        if (line_.items.empty() && !pending_) continue;
        pending_ = sp->format;
      } else if (const MtextBreak* br = std::get_if<MtextBreak>(&item)) {
        last_format_ = br->format;
        any_space_or_break_ = true;
        pending_.reset();
        if (line_.items.empty()) line_.height = fmt(br->format).height;
        close(true);
        ++paragraph_;
        start_line(true);
      } else {
        word(std::get<MtextWord>(item).runs);
      }
    }
    if (line_.items.empty())
      line_.height = any_space_or_break_ ? fmt(last_format_).height : base_.height;
    close(true);
    return std::move(lines_);
  }

  const ParagraphProps& props(std::size_t paragraph) const {
    static const ParagraphProps kDefault;
    if (paras_.paragraph_props.empty()) return paras_.props.empty() ? kDefault : paras_.props.front();
    const std::size_t k = std::min(paragraph, paras_.paragraph_props.size() - 1);
    const std::size_t i = paras_.paragraph_props[k];
    if (i < paras_.props.size()) return paras_.props[i];
    return paras_.props.empty() ? kDefault : paras_.props.front();
  }

 private:
  const RunFormat& fmt(std::size_t i) const { return format_at(formats_, i, base_); }
  double width(const std::vector<TextRun>& runs) const { return word_width(runs, formats_, base_); }
  double right_limit() const { return std::max(s_.wrap_width - props(paragraph_).right_indent, 0.0); }
  double left_indent() const { return std::max(props(paragraph_).left_indent, 0.0); }

  void start_line(bool first_of_paragraph) {
    line_ = ParagraphLine{};
    line_.paragraph = paragraph_;
    const ParagraphProps& p = props(paragraph_);
    line_.end_x = first_of_paragraph ? std::max(p.left_indent + p.first_indent, 0.0) : left_indent();
  }
  void close(bool last) {
    line_.last_of_paragraph = last;
    lines_.push_back(std::move(line_));
  }
  void wrap() {
    close(false);
    start_line(false);
  }

  void word(const std::vector<TextRun>& runs) {
    // The word's pieces live in `store_` so that the lines may point at them.
    std::vector<Element> elements = cut_at_tabs(runs);
    for (std::size_t n = 0; n < elements.size(); ++n) {
      if (elements[n].tab) {
        const Element* next = n + 1 < elements.size() ? &elements[n + 1] : nullptr;
        tab(next && !next->tab ? width(next->runs) : 0.0);
        continue;
      }
      const double x = line_.items.empty() ? line_.end_x : left_indent();
      if (s_.wrap_width > 0.0 && width(elements[n].runs) > right_limit() - x + kEps) {
        const std::vector<std::vector<TextRun>> pieces = split_thai_word(elements[n].runs);
        for (std::size_t k = 0; k < pieces.size(); ++k) place(pieces[k], k == 0 ? n : (n == 0 ? 1 : n));
      } else {
        place(elements[n].runs, n);
      }
    }
  }

  // One word segment on the current line (`place_paragraph_word`).
  void place(const std::vector<TextRun>& seg, std::size_t element) {
    const double w = width(seg);
    double sw = 0.0;
    if (element == 0 && pending_) {
      const RunFormat& f = fmt(*pending_);
      sw = space_width(f.font, f.height, f.width_factor);
    }
    if (s_.wrap_width > 0.0 && !line_.items.empty() && w + line_.end_x + sw > right_limit() + kEps) {
      wrap();
      pending_.reset();
    } else if (element == 0 && (pending_ || !line_.items.empty())) {
      line_.end_x += sw;
      if (pending_) {
        line_.text += ' ';
        ++line_.gaps;
      }
    }
    pending_.reset();
    for (const TextRun& r : seg) {
      const TextRun& kept = store_.emplace_back(r);
      const RunFormat& f = fmt(run_format_index(r));
      line_.items.push_back({&kept, line_.end_x, line_.gaps});
      line_.height = std::max(line_.height, f.height);
      append_run_text(line_.text, r);
      line_.end_x += run_advance(r, f);
    }
  }

  void tab(double next_width) {
    pending_.reset();
    const ParagraphProps& p = props(paragraph_);
    const double x = line_.end_x, e = x + kEps;
    const auto stop = std::ranges::find_if(p.tabs, [&](const TabStop& t) { return t.position > e; });
    double target;
    std::uint8_t kind = TabStop::Left;
    if (p.left_indent <= e) {
      if (stop != p.tabs.end()) {
        target = stop->position;
        kind = stop->kind;
      } else {
        const double step = 4.0 * s_.height;
        target = (std::floor(e / step) + 1.0) * step;
      }
    } else if (stop != p.tabs.end() && stop->position <= p.left_indent) {
      target = stop->position;
      kind = stop->kind;
    } else {
      target = p.left_indent;
    }
    if (kind == TabStop::Right || kind == TabStop::Decimal) target = std::max(target - next_width, x);
    else if (kind == TabStop::Centre) target = std::max(target - next_width / 2.0, x);
    if (s_.wrap_width <= 0.0 || target <= std::max(s_.wrap_width - p.right_indent, 0.0) + kEps || line_.items.empty()) {
      line_.end_x = target;
      line_.text += ' ';
    } else {
      wrap();
    }
  }

  const MtextParagraphs& paras_;
  const std::vector<RunFormat>& formats_;
  const TextLayoutOptions& s_;
  const RunFormat& base_;
  std::vector<ParagraphLine> lines_;
  ParagraphLine line_;
  std::optional<std::size_t> pending_;
  std::size_t paragraph_ = 0;
  std::size_t last_format_ = 0;
  bool any_space_or_break_ = false;

 public:
  // Runs cut from words (segments, Thai pieces); a deque keeps their addresses.
  std::deque<TextRun> store_;
};

double column_height(const MtextColumns& c, std::size_t k) {
  double h = c.heights.empty() ? c.default_height : c.heights[std::min(k, c.heights.size() - 1)];
  return std::isfinite(h) && h >= 0.0 ? h : 0.0;
}

}  // namespace

bool needs_paragraph_layout(std::string_view contents, const TextLayoutOptions& options) {
  return options.columns.has_value() || contents.find('\t') != std::string_view::npos ||
         contents.find("\\p") != std::string_view::npos;
}

TextLayout layout_text(std::string_view contents, const TextLayoutOptions& options) {
  const dxf::DecodedText decoded = dxf::decode_unicode_escapes(contents);
  const TextLayoutOptions s = sanitised(options);
  const RunFormat base = base_format(s);
  if (needs_paragraph_layout(decoded.view(), s)) return layout_mtext_paragraphs(decoded.view(), s, base);
  return layout_lines(parse_mtext_runs(decoded.view(), base), s, base);
}

TextLayout layout_mtext_paragraphs(std::string_view contents, const TextLayoutOptions& options, const RunFormat& base) {
  const TextLayoutOptions s = sanitised(options);
  const MtextParagraphs paras = split_mtext_paragraphs(contents);
  const MtextRuns parsed = parse_mtext_runs(contents, base);
  ParagraphLayout filler(paras, parsed, s, base);
  const std::vector<ParagraphLine> lines = filler.fill(parsed.items);

  const double b = base.height, f = s.line_spacing_factor;
  const bool with_columns = s.columns && s.wrap_width > 0.0;
  const MtextColumns none;
  const MtextColumns& cols = s.columns ? *s.columns : none;
  const std::uint64_t max_columns =
      !with_columns ? 1 : cols.dynamic == 1 ? kMaxMtextColumns : std::clamp<std::uint64_t>(cols.count, 1, kMaxMtextColumns);
  const auto col_height = [&](std::size_t k) { return with_columns ? column_height(cols, k) : 0.0; };

  // Baselines and columns.
  std::vector<std::size_t> line_col(lines.size());
  std::vector<double> line_y(lines.size());
  std::vector<double> depth_of(1, 0.0);
  std::size_t col = 0;
  double d = 0.0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const ParagraphLine& l = lines[i];
    const double h = l.height > 0.0 ? l.height : b;
    if (i == 0) {
      d = h;
    } else {
      const ParagraphLine& prev = lines[i - 1];
      const double before = prev.last_of_paragraph ? filler.props(l.paragraph).space_before * b : 0.0;
      const double pitch = s.line_spacing_style == 0 ? h : b;
      const double step = f * 5.0 / 3.0 * pitch + before;
      const bool column_break = prev.last_of_paragraph && prev.paragraph < paras.column_break.size() &&
                                paras.column_break[prev.paragraph] == 1;
      const double ch = col_height(col);
      if (col + 1 < max_columns && (column_break || (ch > 0.0 && d + step > ch + kEps))) {
        ++col;
        depth_of.push_back(0.0);
        d = h;
      } else {
        d += step;
      }
    }
    line_col[i] = col;
    line_y[i] = -d;
    depth_of[col] = std::max(depth_of[col], d);
    if (l.last_of_paragraph) d += filler.props(l.paragraph).space_after * b;
  }
  const std::size_t n = with_columns && cols.dynamic != 1 ? max_columns : depth_of.size();
  double frame_h = 0.0;
  for (double v : depth_of) frame_h = std::max(frame_h, v);
  if (with_columns)
    for (std::size_t k = 0; k < n; ++k) frame_h = std::max(frame_h, col_height(k));
  double col_w = s.wrap_width;
  if (!(col_w > 0.0)) {
    col_w = 0.0;
    for (const ParagraphLine& l : lines) col_w = std::max(col_w, l.end_x + filler.props(l.paragraph).right_indent);
  }
  const double gutter = with_columns && std::isfinite(cols.gutter) && cols.gutter > 0.0 ? cols.gutter : 0.0;
  const double frame_w = col_w * double(n) + gutter * double(n - 1);

  const int row = (s.attachment - 1) / 3, acol = (s.attachment - 1) % 3;
  const double dx = acol == 0 ? 0.0 : acol == 1 ? -frame_w / 2.0 : -frame_w;
  const double dy = row == 0 ? 0.0 : row == 1 ? frame_h / 2.0 : frame_h;
  const auto column_left = [&](std::size_t k) {
    const std::size_t pos = cols.reversed == 1 && with_columns ? (n - 1 >= k ? n - 1 - k : 0) : k;
    return (col_w + gutter) * double(pos) + dx;
  };

  TextLayout out;
  std::vector<PlacedRun> runs;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const ParagraphLine& l = lines[i];
    const ParagraphProps& p = filler.props(l.paragraph);
    ParagraphAlignment align = p.alignment;
    if (align == ParagraphAlignment::NotSet)
      align = acol == 0 ? ParagraphAlignment::Left : acol == 1 ? ParagraphAlignment::Centre : ParagraphAlignment::Right;
    const double free = col_w - p.right_indent - l.end_x;
    double shift = 0.0, extra = 0.0;
    if (align == ParagraphAlignment::Centre) shift = free / 2.0;
    else if (align == ParagraphAlignment::Right) shift = free;
    else if (s.wrap_width > 0.0 && free > 0.0 && l.gaps > 0) {
      if (align == ParagraphAlignment::Distributed || (align == ParagraphAlignment::Justified && !l.last_of_paragraph))
        extra = free / double(l.gaps);
    }
    const double left = column_left(line_col[i]);
    for (const ParagraphItem& it : l.items)
      runs.push_back({it.run, it.pen_x, {double(it.gaps) * extra + left + shift, line_y[i] + dy}});
  }
  draw_runs(out, runs, parsed.formats, base, s);
  for (const ParagraphLine& l : lines) out.line_texts.push_back(l.text);
  out.bounds = rotated_box({dx, dy - frame_h}, {dx + frame_w, dy}, s);
  for (std::size_t k = 0; k < n; ++k) {
    const double left = column_left(k);
    const double depth = std::max(k < depth_of.size() ? depth_of[k] : 0.0, col_height(k));
    out.boxes.push_back(rotated_box({left, dy - depth}, {left + col_w, dy}, s));
  }
  return out;
}

}  // namespace ovik::fonts
