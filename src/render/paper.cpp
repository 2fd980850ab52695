#include "render/paper.hpp"

#include <cmath>
#include <limits>

#include "base/strings.hpp"
#include "doc/header.hpp"

namespace ovik::render {
namespace {

std::optional<std::int64_t> header_integer(const doc::Drawing& d, std::string_view name) {
  const doc::HeaderValue* v = doc::header_var(d.header, name);
  if (!v || std::holds_alternative<std::string>(*v) || std::holds_alternative<geom::Vec3>(*v)) return std::nullopt;
  if (const auto* r = std::get_if<double>(v); r && *r != std::floor(*r)) return std::nullopt;
  return doc::header_value_as_int(*v);
}

bool positive_finite(double v) { return std::isfinite(v) && v > 0.0; }

}  // namespace

std::span<const PaperSize> paper_sizes() {
  static const std::vector<PaperSize> kPapers{
      {"ISO A0 (841.00 x 1189.00 MM)", {"A0", "ISO A0"}, 841, 1189, false},
      {"ISO A1 (594.00 x 841.00 MM)", {"A1", "ISO A1"}, 594, 841, false},
      {"ISO A2 (420.00 x 594.00 MM)", {"A2", "ISO A2"}, 420, 594, false},
      {"ISO A3 (297.00 x 420.00 MM)", {"A3", "ISO A3"}, 297, 420, false},
      {"ISO A4 (210.00 x 297.00 MM)", {"A4", "ISO A4"}, 210, 297, false},
      {"ISO A5 (148.00 x 210.00 MM)", {"A5", "ISO A5"}, 148, 210, false},
      {"ISO A6 (105.00 x 148.00 MM)", {"A6", "ISO A6"}, 105, 148, false},
      {"ISO B0 (1000.00 x 1414.00 MM)", {"B0", "ISO B0"}, 1000, 1414, false},
      {"ISO B1 (707.00 x 1000.00 MM)", {"B1", "ISO B1"}, 707, 1000, false},
      {"ISO B2 (500.00 x 707.00 MM)", {"B2", "ISO B2"}, 500, 707, false},
      {"ISO B3 (353.00 x 500.00 MM)", {"B3", "ISO B3"}, 353, 500, false},
      {"ISO B4 (250.00 x 353.00 MM)", {"B4", "ISO B4"}, 250, 353, false},
      {"ISO B5 (176.00 x 250.00 MM)", {"B5", "ISO B5"}, 176, 250, false},
      {"ANSI A (8.50 x 11.00 Inches)", {"ANSI A", "Letter", "A-size"}, 8.5 * 25.4, 11 * 25.4, true},
      {"Legal (8.50 x 14.00 Inches)", {"Legal"}, 8.5 * 25.4, 14 * 25.4, true},
      {"ANSI B (11.00 x 17.00 Inches)", {"ANSI B", "Tabloid", "Ledger", "B-size"}, 11 * 25.4, 17 * 25.4, true},
      {"ANSI C (17.00 x 22.00 Inches)", {"ANSI C", "C-size"}, 17 * 25.4, 22 * 25.4, true},
      {"ANSI D (22.00 x 34.00 Inches)", {"ANSI D", "D-size"}, 22 * 25.4, 34 * 25.4, true},
      {"ANSI E (34.00 x 44.00 Inches)", {"ANSI E", "E-size"}, 34 * 25.4, 44 * 25.4, true},
      {"ARCH A (9.00 x 12.00 Inches)", {"ARCH A"}, 9 * 25.4, 12 * 25.4, true},
      {"ARCH B (12.00 x 18.00 Inches)", {"ARCH B"}, 12 * 25.4, 18 * 25.4, true},
      {"ARCH C (18.00 x 24.00 Inches)", {"ARCH C"}, 18 * 25.4, 24 * 25.4, true},
      {"ARCH D (24.00 x 36.00 Inches)", {"ARCH D"}, 24 * 25.4, 36 * 25.4, true},
      {"ARCH E1 (30.00 x 42.00 Inches)", {"ARCH E1"}, 30 * 25.4, 42 * 25.4, true},
      {"ARCH E (36.00 x 48.00 Inches)", {"ARCH E"}, 36 * 25.4, 48 * 25.4, true},
  };
  return kPapers;
}

std::string paper_name_key(std::string_view name) {
  std::string key;
  for (std::size_t pos = 0; pos < name.size();) {
    const std::size_t start = pos;
    const char32_t c = base::decode_utf8(name, pos);
    if (pos == start) ++pos;
    if (c == '-' || c == '_' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == ' ' ||
        base::is_unicode_space(c))
      continue;
    for (std::size_t i = start; i < pos; ++i) key.push_back(base::ascii_lower(name[i]));
  }
  return key;
}

std::optional<PaperSize> find_paper(std::string_view name) {
  const std::string key = paper_name_key(name);
  for (const PaperSize& p : paper_sizes()) {
    if (paper_name_key(p.name) == key) return p;
    for (std::string_view a : p.aliases)
      if (paper_name_key(a) == key) return p;
  }
  return std::nullopt;
}

doc::PageSetup default_page_setup(const doc::Drawing& drawing) {
  doc::PageSetup setup = doc::default_plot_settings();
  std::string_view name = "ANSI A";
  const std::optional<std::int64_t> units = header_integer(drawing, "INSUNITS");
  const auto inch_units = [](std::int64_t u) { return u == 1 || u == 2 || u == 3 || u == 8 || u == 9 || u == 10 || (u >= 21 && u <= 24); };
  const auto metric_units = [](std::int64_t u) { return (u >= 4 && u <= 7) || (u >= 11 && u <= 20); };
  if (units && inch_units(*units)) name = "ANSI A";
  else if (units && metric_units(*units)) name = "A4";
  else name = header_integer(drawing, "MEASUREMENT") == std::optional<std::int64_t>{1} ? "A4" : "ANSI A";
  if (const auto p = find_paper(name)) {
    setup.paper = std::string(p->name);
    setup.widthMm = p->width_mm;
    setup.heightMm = p->height_mm;
  }
  // Paper units follow the paper now stored: millimetres unless it is an inch paper.
  const std::optional<PaperSize> stored = find_paper(setup.paper);
  setup.paperMm = !stored || !stored->inch;
  return setup;
}

double mm_per_paper_unit(const doc::Drawing& drawing, std::optional<bool> paper_mm) {
  if (paper_mm) return *paper_mm ? 1.0 : 25.4;
  return header_integer(drawing, "MEASUREMENT") == std::optional<std::int64_t>{1} ? 1.0 : 25.4;
}

std::optional<LayoutPaper> layout_paper_size_mm(const doc::Drawing& drawing, std::string_view name) {
  const doc::Layout* layout = nullptr;
  for (const doc::Layout& l : drawing.layouts)
    if (l.name == name) {
      layout = &l;
      break;
    }
  if (!layout)
    for (const doc::Layout& l : drawing.layouts)
      if (base::iequals_ascii(l.name, name)) {
        layout = &l;
        break;
      }
  if (!layout) return std::nullopt;
  const doc::PageSetup& ps = layout->page;
  const double u = mm_per_paper_unit(drawing, ps.paperMm);
  const double w = positive_finite(ps.widthMm) ? std::min(ps.widthMm, 100000.0) : 215.9;
  const double h = positive_finite(ps.heightMm) ? std::min(ps.heightMm, 100000.0) : 279.4;
  const double lo = std::min(w, h), hi = std::max(w, h);
  LayoutPaper paper;
  paper.sheet = ps.landscape ? Vec2{hi / u, lo / u} : Vec2{lo / u, hi / u};
  double m[4];
  for (int i = 0; i < 4; ++i) m[i] = std::isfinite(ps.marginsMm[i]) && ps.marginsMm[i] >= 0 ? ps.marginsMm[i] / u : 0.0;
  if (m[0] + m[2] < paper.sheet.x && m[1] + m[3] < paper.sheet.y) {
    paper.printable_min = {m[0], m[1]};
    paper.printable_max = {paper.sheet.x - m[2], paper.sheet.y - m[3]};
  } else {
    paper.printable_min = {0, 0};
    paper.printable_max = paper.sheet;
  }
  paper.mm_per_unit = u;
  return paper;
}

LayoutPlotArea layout_plot_area(const doc::PageSetup& s) {
  LayoutPlotArea a;
  a.scale = s.scale;
  a.center = s.center;
  const bool custom = positive_finite(s.scale) && std::fabs(s.scale - 1.0) > 1e-9;
  const auto& w = s.plotWindow;
  bool usable = base::iequals_ascii(s.plotArea, "window");
  for (double v : w) usable = usable && std::isfinite(v);
  if (usable) {
    const Vec2 lo{std::min(w[0], w[2]), std::min(w[1], w[3])}, hi{std::max(w[0], w[2]), std::max(w[1], w[3])};
    // An overflowing difference counts as a positive extent.
    usable = hi.x - lo.x > 0 && hi.y - lo.y > 0;
    if (usable) {
      a.window = true;
      a.min = lo;
      a.max = hi;
      if (s.scaleToFit) a.fit = true;
      else a.custom_scale = custom;
      return a;
    }
  }
  if (s.scaleToFit) a.fit = base::iequals_ascii(s.plotArea, "extents");
  else a.custom_scale = custom;
  return a;
}

}  // namespace ovik::render
