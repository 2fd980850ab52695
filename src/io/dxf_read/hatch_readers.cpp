#include "io/dxf_read/hatch_readers.hpp"

#include <algorithm>
#include <cmath>

#include "base/strings.hpp"
#include "colour/color.hpp"
#include "doc/handle.hpp"
#include "geom/ellipse.hpp"
#include "geom/spline.hpp"
#include "geom/spline_fit.hpp"
#include "geom/spline_measure.hpp"
#include "io/dxf_read/entity_reader.hpp"
#include "io/dxf_read/polyline_readers.hpp"
#include "io/dxf_read/xdata.hpp"

namespace ovik::io {
namespace {

constexpr std::int64_t kHatchPathLimit = 100'000;
constexpr std::int64_t kHatchEdgeLimit = 1'000'000;
constexpr std::int64_t kHatchSplineLimit = 100'000;
constexpr std::int64_t kHatchSourceLimit = 4096;
constexpr std::size_t kHatchPatternLineLimit = 1024;
constexpr std::size_t kHatchDashLimit = 256;
constexpr double kHatchCoincide = 1e-9;

std::int64_t hatch_clamp(std::int64_t v, std::int64_t hi) noexcept { return std::clamp<std::int64_t>(v, 0, hi); }

// The index of the next group of the code at or after `from`; tags.size() when none.
std::size_t hatch_find(Groups tags, std::int32_t code, std::size_t from) noexcept {
  for (std::size_t i = from; i < tags.size(); ++i)
    if (tags[i].code == code) return i;
  return tags.size();
}

double hatch_real_at(Groups tags, std::size_t i) noexcept { return i < tags.size() ? value_real(tags[i].value) : 0.0; }

bool hatch_coincide(geom::Vec2 a, geom::Vec2 b) noexcept { return std::hypot(a.x - b.x, a.y - b.y) <= kHatchCoincide; }

void hatch_add_vertex(std::vector<geom::BulgeVertex>& v, geom::Vec2 p, double bulge = 0.0) {
  v.push_back(geom::BulgeVertex{p, bulge, 0.0, 0.0});
}

// Adds the point unless it coincides with the last vertex.
void hatch_append_point(std::vector<geom::BulgeVertex>& v, geom::Vec2 p) {
  if (!v.empty() && hatch_coincide(v.back().p, p)) return;
  hatch_add_vertex(v, p);
}

// The sweep a1 - a0 brought into [0, 2π); `full` when it is not finite, not below 2π or too small.
double hatch_reduced_sweep(double a0, double a1, bool& degenerate) noexcept {
  const double d = a1 - a0;
  degenerate = false;
  if (!std::isfinite(d)) {
    degenerate = true;
    return 0.0;
  }
  double r = std::fmod(d, geom::kTwoPi);
  if (r < 0.0) r += geom::kTwoPi;
  if (r >= geom::kTwoPi) {
    degenerate = true;
    return 0.0;
  }
  return r;
}

void append_circular_arc(std::vector<geom::BulgeVertex>& loop, double cx, double cy, double r, double a0, double a1,
                         bool ccw) {
  geom::Vec2 p0, p1;
  double theta0 = 0.0;
  double s = 0.0;
  bool degenerate = false;
  const double v = hatch_reduced_sweep(a0, a1, degenerate);
  if (ccw) {
    p0 = {cx + r * std::cos(a0), cy + r * std::sin(a0)};
    p1 = {cx + r * std::cos(a1), cy + r * std::sin(a1)};
    theta0 = a0;
    s = (degenerate || v <= 1e-9) ? geom::kTwoPi : v;
  } else {
    p0 = {cx + r * std::cos(a0), cy - r * std::sin(a0)};
    p1 = {cx + r * std::cos(a1), cy - r * std::sin(a1)};
    theta0 = -a0;
    s = (!degenerate && v > 1e-9) ? -v : -geom::kTwoPi;
  }
  hatch_append_point(loop, p0);
  const bool full = std::abs(std::abs(s) - geom::kTwoPi) < 1e-9;
  const double bulge = std::tan((full ? s / 2.0 : s) / 4.0);
  loop.back().bulge = bulge;
  if (full) hatch_add_vertex(loop, {cx + r * std::cos(theta0 + s / 2.0), cy + r * std::sin(theta0 + s / 2.0)}, bulge);
  hatch_add_vertex(loop, p1);
}

struct HatchFlattening {
  std::uint64_t remaining = 0;
  bool approximated = false;
  void spend(std::size_t n) noexcept { remaining = n >= remaining ? 0 : remaining - n; }
};

void append_elliptic_arc(std::vector<geom::BulgeVertex>& loop, Groups tags, std::size_t at, HatchFlattening& f) {
  const geom::Vec2 c{hatch_real_at(tags, at), hatch_real_at(tags, at + 1)};
  const geom::Vec2 major{hatch_real_at(tags, at + 2), hatch_real_at(tags, at + 3)};
  const double ratio = hatch_real_at(tags, at + 4);
  double start = hatch_real_at(tags, at + 5) * kDegreesToRadians;
  double end = hatch_real_at(tags, at + 6) * kDegreesToRadians;
  const bool clockwise = at + 7 < tags.size() && tags[at + 7].code == 73 && value_int(tags[at + 7].value) == 0;
  if (clockwise) {
    const double s = -end;
    end = -start;
    start = s;
  }
  std::vector<geom::Vec2> points;
  if (f.remaining > 0) {
    geom::EllipticArc arc{c, major, ratio, start, end};
    geom::flatten_ellipse(arc, 0.001 * major.length(), points);
    f.spend(points.size());
  } else {
    f.approximated = true;
    bool degenerate = false;
    double sweep = hatch_reduced_sweep(start, end, degenerate);
    if (degenerate || sweep <= 1e-9) sweep = geom::kTwoPi;
    const geom::Vec2 minor{-major.y * ratio, major.x * ratio};
    for (int i = 0; i <= 8; ++i) {
      const double t = start + sweep * i / 8.0;
      points.push_back(c + major * std::cos(t) + minor * std::sin(t));
    }
  }
  if (clockwise) std::reverse(points.begin(), points.end());
  append_points_as_vertices(loop, points, !loop.empty() && !points.empty() && hatch_coincide(loop.back().p, points.front()));
}

// Reads a spline edge from `pos` (the tag after its 72) and moves `pos` past what it read.
void append_spline_edge(std::vector<geom::BulgeVertex>& loop, Groups tags, std::size_t& pos, HatchFlattening& f) {
  std::size_t degree = 3;
  std::int64_t knot_count = 0;
  std::int64_t control_count = 0;
  while (pos < tags.size()) {
    const auto code = tags[pos].code;
    if (code != 73 && code != 74 && code != 94 && code != 95 && code != 96) break;
    const std::int64_t v = value_int(tags[pos].value);
    if (code == 94) degree = v <= 0 ? 1 : static_cast<std::size_t>(std::min<std::int64_t>(v, 10));
    if (code == 95) knot_count = hatch_clamp(v, kHatchSplineLimit);
    if (code == 96) control_count = hatch_clamp(v, kHatchSplineLimit);
    ++pos;
  }
  geom::Spline spline;
  spline.degree = degree;
  while (knot_count > 0 && pos < tags.size() && tags[pos].code == 40 &&
         static_cast<std::int64_t>(spline.knots.size()) < knot_count) {
    spline.knots.push_back(value_real(tags[pos].value));
    ++pos;
  }
  std::vector<double> weights;
  while (static_cast<std::int64_t>(spline.control.size()) < control_count && pos < tags.size() && tags[pos].code == 10) {
    spline.control.push_back({value_real(tags[pos].value), hatch_real_at(tags, pos + 1)});
    pos += 2;
    if (pos < tags.size() && tags[pos].code == 42) {
      weights.push_back(value_real(tags[pos].value));
      ++pos;
    }
  }
  std::vector<geom::Vec2> fit;
  if (pos < tags.size() && tags[pos].code == 97) {
    const std::int64_t n = hatch_clamp(value_int(tags[pos].value), kHatchSplineLimit);
    ++pos;
    while (static_cast<std::int64_t>(fit.size()) < n && pos < tags.size() && tags[pos].code == 11) {
      fit.push_back({value_real(tags[pos].value), hatch_real_at(tags, pos + 1)});
      pos += 2;
    }
  }
  if (weights.size() == spline.control.size()) spline.weights = std::move(weights);

  std::vector<geom::Vec2> points;
  if (f.remaining == 0) {
    f.approximated = true;
    points = spline.control.empty() ? fit : spline.control;
  } else {
    geom::Spline used;
    if (geom::spline_is_valid(spline)) used = std::move(spline);
    else if (spline.control.empty() && fit.size() >= 2) used = geom::fit_spline_points(fit);
    else used = geom::clamped_uniform_spline(spline.control, degree);
    // Chords within a thousandth of the spline's size, as for elliptic edges: a fixed length
    // would be too coarse for a small boundary and needlessly fine for a large one.
    double lo_x = HUGE_VAL, lo_y = HUGE_VAL, hi_x = -HUGE_VAL, hi_y = -HUGE_VAL;
    for (const auto& p : used.control) {
      lo_x = std::min(lo_x, p.x);
      lo_y = std::min(lo_y, p.y);
      hi_x = std::max(hi_x, p.x);
      hi_y = std::max(hi_y, p.y);
    }
    const double size = std::hypot(hi_x - lo_x, hi_y - lo_y);
    points = geom::flatten_spline(used, std::isfinite(size) && size > 0.0 ? 0.001 * size : 0.001);
    f.spend(points.size());
  }
  append_points_as_vertices(loop, points, !loop.empty() && !points.empty() && hatch_coincide(loop.back().p, points.front()));
}

// Reads the source handles after the path's geometry; `pos` ends where the scan stopped.
void read_loop_sources(Groups tags, std::size_t& pos, std::vector<doc::Handle>& sources) {
  for (; pos < tags.size(); ++pos) {
    const auto code = tags[pos].code;
    if (code == 75 || code == 92) return;
    if (code != 97) continue;
    const bool at_end = pos + 1 >= tags.size();
    const auto next = at_end ? 0 : tags[pos + 1].code;
    if (!at_end && next != 75 && next != 330 && next != 92) continue;
    const std::int64_t s = hatch_clamp(value_int(tags[pos].value), kHatchSourceLimit);
    ++pos;
    while (static_cast<std::int64_t>(sources.size()) < s && pos < tags.size() && tags[pos].code == 330) {
      if (const auto h = doc::parse_handle_hex(value_text(tags[pos].value)); h && h->value != 0) sources.push_back(*h);
      ++pos;
    }
    return;
  }
}

doc::Color hatch_gradient_palette(std::int64_t v) {
  if (v == 0) return colour::ByBlock{};
  if (v >= 1 && v <= 255) return colour::Index{static_cast<std::uint8_t>(v)};
  return colour::ByLayer{};
}

std::optional<doc::Gradient> read_hatch_gradient(Groups tags) {
  const std::size_t at = hatch_find(tags, 450, 0);
  if (at < tags.size()) {
    if (value_int(tags[at].value) != 1) return std::nullopt;
    doc::Gradient g;
    g.name = "LINEAR";
    g.centered = true;
    std::optional<doc::Color> true_colour[2], palette[2];
    int slot = 0;  // 0: none open; 1 or 2 the open slot; 3 past them
    for (std::size_t i = at + 1; i < tags.size() && tags[i].code != 1001; ++i) {
      const auto& t = tags[i];
      switch (t.code) {
        case 460: g.angle = value_real(t.value); break;
        case 461: g.centered = std::abs(value_real(t.value)) < 1e-9; break;
        case 470: g.name = value_text(t.value); break;
        case 463: slot = std::min(slot + 1, 3); break;
        case 421:
          if (slot == 1 || slot == 2) {
            const std::int64_t v = value_int(t.value);
            true_colour[slot - 1] = colour::True{colour::Rgb{static_cast<std::uint8_t>((v >> 16) & 0xFF),
                                                             static_cast<std::uint8_t>((v >> 8) & 0xFF),
                                                             static_cast<std::uint8_t>(v & 0xFF)}};
          }
          break;
        case 63:
          if (slot == 1 || slot == 2) palette[slot - 1] = hatch_gradient_palette(value_int(t.value));
          break;
        default: break;
      }
    }
    g.color1 = true_colour[0] ? *true_colour[0] : palette[0] ? *palette[0] : doc::Color{colour::Index{5}};
    g.color2 = true_colour[1] ? *true_colour[1] : palette[1] ? *palette[1] : doc::Color{colour::Index{7}};
    return g;
  }
  const Groups x = program_xdata(tags);
  for (std::size_t i = 0; i < x.size(); ++i) {
    if (x[i].code != 1000 || !group_text_is(x[i], "GRADIENT")) continue;
    const Groups rest = x.subspan(i + 1);
    doc::Gradient g;
    g.color1 = colour::Index{5};
    g.color2 = colour::Index{7};
    g.centered = true;
    const std::vector<std::string> texts = first_xdata_texts(rest, 3);
    g.name = texts.empty() ? std::string("LINEAR") : texts[0];
    if (texts.size() > 1)
      if (auto c = colour::parse_color(texts[1])) g.color1 = *c;
    if (texts.size() > 2)
      if (auto c = colour::parse_color(texts[2])) g.color2 = *c;
    if (const auto* a = first_group(rest, 1040)) g.angle = value_real(a->value);
    if (const auto* c = first_group(rest, 1070)) g.centered = value_int(c->value) != 0;
    return g;
  }
  return std::nullopt;
}

std::string hatch_pattern_name(Groups tags) {
  const auto name = group_text(tags, 2);
  return name ? base::to_ascii_upper(*name) : std::string("SOLID");
}

bool hatch_solid_fill(Groups tags, std::string_view pattern) {
  return group_int_or(tags, 70, 0) == 1 || base::iequals_ascii(pattern, "SOLID");
}

double hatch_real_or(Groups tags, std::int32_t code, double fallback) {
  const auto* t = first_group(tags, code);
  return t ? value_real(t->value) : fallback;
}

// The direction of angle `a` carried into world XY by the object-to-world matrix.
double ocs_angle_to_world(const geom::Mat4& m, double a) {
  const double c = std::cos(a), s = std::sin(a);
  double w = m[12] * c + m[13] * s + m[15];
  if (std::abs(w) < 1e-300) w = 1.0;
  const double x = (m[0] * c + m[1] * s + m[3]) / w;
  const double y = (m[4] * c + m[5] * s + m[7]) / w;
  if (std::hypot(x, y) <= 1e-9) return a;
  const double t = std::atan2(y, x);
  if (!std::isfinite(t)) return 0.0;
  return norm_angle(t);
}

}  // namespace

void append_points_as_vertices(std::vector<geom::BulgeVertex>& vertices, std::span<const geom::Vec2> points,
                               bool skip_first) {
  for (std::size_t i = skip_first ? 1 : 0; i < points.size(); ++i) hatch_add_vertex(vertices, points[i]);
}

std::optional<HatchLoops> read_hatch_loops(Groups tags, HatchBudget budget) {
  const std::size_t at91 = hatch_find(tags, 91, 0);
  if (at91 == tags.size()) return std::nullopt;
  HatchLoops out;
  const std::int64_t announced = value_int(tags[at91].value);
  if (announced <= 0) return out;
  const std::int64_t paths = std::min(announced, kHatchPathLimit);
  const std::uint64_t allowance = std::min(budget.points, kHatchRecordBudget);
  HatchFlattening f{allowance, false};

  std::size_t pos = at91 + 1;
  for (std::int64_t p = 0; p < paths; ++p) {
    const std::size_t at92 = hatch_find(tags, 92, pos);
    if (at92 >= tags.size() || at92 + 1 == tags.size()) return std::nullopt;
    const std::int64_t flags = value_int(tags[at92].value);
    doc::BoundaryLoop loop;
    auto& v = loop.vertices;
    const std::size_t at93 = hatch_find(tags, 93, at92 + 1);
    if (at93 == tags.size()) return std::nullopt;
    const std::int64_t count = hatch_clamp(value_int(tags[at93].value), kHatchEdgeLimit);
    pos = at93 + 1;
    if ((flags & 2) != 0) {
      const bool has_bulge = tags[at92 + 1].code == 72 && value_int(tags[at92 + 1].value) != 0;
      v.reserve(static_cast<std::size_t>(std::min<std::int64_t>(count, 65536)));
      for (std::int64_t k = 0; k < count; ++k) {
        if (pos + 1 >= tags.size() || tags[pos].code != 10 || tags[pos + 1].code != 20) return std::nullopt;
        geom::BulgeVertex vx{{value_real(tags[pos].value), value_real(tags[pos + 1].value)}, 0.0, 0.0, 0.0};
        pos += 2;
        if (has_bulge && pos < tags.size() && tags[pos].code == 42) {
          vx.bulge = value_real(tags[pos].value);
          ++pos;
        }
        v.push_back(vx);
      }
    } else {
      for (std::int64_t k = 0; k < count; ++k) {
        const std::size_t at72 = hatch_find(tags, 72, pos);
        if (at72 == tags.size()) return std::nullopt;
        const std::int64_t type = value_int(tags[at72].value);
        const std::size_t a = at72 + 1;
        switch (type) {
          case 1:
            hatch_append_point(v, {hatch_real_at(tags, a), hatch_real_at(tags, a + 1)});
            hatch_add_vertex(v, {hatch_real_at(tags, a + 2), hatch_real_at(tags, a + 3)});
            pos = a + 4;
            break;
          case 2: {
            const bool ccw = a + 5 < tags.size() ? value_int(tags[a + 5].value) != 0 : true;
            append_circular_arc(v, hatch_real_at(tags, a), hatch_real_at(tags, a + 1), hatch_real_at(tags, a + 2),
                                hatch_real_at(tags, a + 3) * kDegreesToRadians, hatch_real_at(tags, a + 4) * kDegreesToRadians, ccw);
            pos = a + 6;
            break;
          }
          case 3:
            append_elliptic_arc(v, tags, a, f);
            pos = a + 8;
            break;
          case 4:
            pos = a;
            append_spline_edge(v, tags, pos, f);
            break;
          default:
            pos = a;
            break;
        }
      }
    }
    if (v.size() > 1 && hatch_coincide(v.back().p, v.front().p)) v.pop_back();
    pos = std::min(pos, tags.size());
    read_loop_sources(tags, pos, loop.sources);
    loop.outer = (flags & 1) != 0;
    loop.boundary_flags = flags;
    out.loops.push_back(std::move(loop));
  }
  const std::uint64_t used = allowance - f.remaining;
  budget.points = used >= budget.points ? 0 : budget.points - used;
  out.approximated = f.approximated;
  if (f.approximated && budget.approximated != UINT64_MAX) ++budget.approximated;
  return out;
}

std::vector<std::string> first_xdata_texts(Groups xdata, std::size_t n) {
  std::vector<std::string> out;
  for (const auto& t : xdata) {
    if (out.size() >= n) break;
    if (t.code == 1000) out.push_back(value_text(t.value));
  }
  return out;
}

std::vector<std::int64_t> take_1070_values(Groups xdata, std::size_t skip, std::size_t n) {
  std::vector<std::int64_t> out;
  for (std::size_t i = skip; i < xdata.size() && out.size() < n; ++i)
    if (xdata[i].code == 1070) out.push_back(value_int(xdata[i].value));
  return out;
}

std::vector<doc::PatternLine> normalize_pattern_lines(std::vector<doc::PatternLine> lines, double scale, double angle,
                                                      geom::Vec2 origin) {
  const double s = std::isfinite(scale) && scale > 1e-9 ? scale : 1.0;
  const double theta = std::isfinite(angle) ? angle : 0.0;
  const double ct = std::cos(theta), st = std::sin(theta);
  std::vector<doc::PatternLine> out;
  out.reserve(lines.size());
  for (auto& l : lines) {
    const bool finite = std::isfinite(l.angle) && std::isfinite(l.origin.x) && std::isfinite(l.origin.y) &&
                        std::isfinite(l.delta.x) && std::isfinite(l.delta.y) &&
                        std::all_of(l.dashes.begin(), l.dashes.end(), [](double d) { return std::isfinite(d); });
    if (!finite) continue;
    const double a = l.angle * kDegreesToRadians;
    const double ca = std::cos(a), sa = std::sin(a);
    const double x = l.origin.x - origin.x, y = l.origin.y - origin.y;
    doc::PatternLine n;
    n.angle = l.angle - theta * 180.0 / geom::kPi;
    n.origin = {(x * ct + y * st) / s, (y * ct - x * st) / s};
    n.delta = {(l.delta.x * ca + l.delta.y * sa) / s, (l.delta.y * ca - l.delta.x * sa) / s};
    n.dashes.reserve(l.dashes.size());
    for (double d : l.dashes) n.dashes.push_back(d / s);
    out.push_back(std::move(n));
  }
  return out;
}

std::vector<doc::PatternLine> read_hatch_pattern_lines(Groups tags, double scale, double angle, double origin_x,
                                                       double origin_y) {
  const std::size_t at78 = hatch_find(tags, 78, 0);
  if (at78 + 1 >= tags.size() || tags[at78 + 1].code != 53) return {};
  std::vector<doc::PatternLine> lines;
  for (std::size_t i = at78 + 1; i < tags.size(); ++i) {
    const auto& t = tags[i];
    if (t.code == 53) {
      if (lines.size() >= kHatchPatternLineLimit) break;
      lines.push_back(doc::PatternLine{value_real(t.value), {}, {}, {}});
      continue;
    }
    auto& l = lines.back();
    switch (t.code) {
      case 43: l.origin.x = value_real(t.value); break;
      case 44: l.origin.y = value_real(t.value); break;
      case 45: l.delta.x = value_real(t.value); break;
      case 46: l.delta.y = value_real(t.value); break;
      case 49:
        if (l.dashes.size() < kHatchDashLimit) l.dashes.push_back(value_real(t.value));
        break;
      case 79: break;
      default: return normalize_pattern_lines(std::move(lines), scale, angle, {origin_x, origin_y});
    }
  }
  return normalize_pattern_lines(std::move(lines), scale, angle, {origin_x, origin_y});
}

std::optional<doc::Hatch> read_dxf_hatch(Groups tags, HatchBudget budget) {
  doc::Hatch h;
  const Groups x = program_xdata(tags);
  if (x.size() >= 2) {
    for (std::size_t i = 0; i + 1 < x.size(); ++i) {
      if (x[i].code != 1000 || !group_text_is(x[i], "HATCH") || x[i + 1].code != 1011) continue;
      h.origin.x = value_real(x[i + 1].value);
      if (i + 2 < x.size() && x[i + 2].code == 1021) h.origin.y = value_real(x[i + 2].value);
      if (i + 4 < x.size() && x[i + 4].code == 1000) h.background = colour::parse_color(value_text(x[i + 4].value));
      break;
    }
  }
  h.pattern = hatch_pattern_name(tags);
  auto loops = read_hatch_loops(tags, budget);
  if (!loops) return std::nullopt;
  h.loops = std::move(loops->loops);
  h.solid = hatch_solid_fill(tags, h.pattern);
  h.scale = hatch_real_or(tags, 41, 1.0);
  h.angle = hatch_real_or(tags, 52, 0.0) * kDegreesToRadians;
  if (!h.solid) h.patternLines = read_hatch_pattern_lines(tags, h.scale, h.angle, h.origin.x, h.origin.y);
  if (const auto* a = first_group(tags, 71)) h.associative = value_int(a->value) != 0;
  h.style = static_cast<std::uint8_t>(group_int_or(tags, 75, 0) & 0xFF);
  h.elevation = hatch_real_or(tags, 30, 0.0);
  h.gradient = read_hatch_gradient(tags);
  return h;
}

std::optional<doc::MPolygon> read_dxf_mpolygon(Groups tags, HatchBudget budget) {
  doc::MPolygon m;
  m.pattern = hatch_pattern_name(tags);
  m.solid = hatch_solid_fill(tags, m.pattern);
  const Groups x = program_xdata(tags);
  std::optional<std::vector<std::int64_t>> loop_flags;
  for (std::size_t k = 0; k < x.size(); ++k) {
    if (x[k].code != 1000 || !group_text_is(x[k], "MPOLYGON")) continue;
    m.fill = k + 1 < x.size() && x[k + 1].code == 1070 && value_int(x[k + 1].value) != 0;
    if (k + 2 < x.size() && x[k + 2].code == 1011) m.origin.x = value_real(x[k + 2].value);
    if (k + 3 < x.size() && x[k + 3].code == 1021) m.origin.y = value_real(x[k + 3].value);
    for (std::size_t j = k + 4; j < x.size(); ++j) {
      if (x[j].code != 1000 || !group_text_is(x[j], "LOOPS")) continue;
      std::int64_t n = 0;
      std::size_t skip = j + 1;
      if (j + 1 < x.size() && x[j + 1].code == 1070) {
        n = hatch_clamp(value_int(x[j + 1].value), kHatchPathLimit);
        skip = j + 2;
      }
      loop_flags = take_1070_values(x, skip, static_cast<std::size_t>(n));
      break;
    }
    break;
  }
  if (!loop_flags) {
    m.fill = true;
    if (const auto* f = first_group(tags, 71)) m.fill = value_int(f->value) != 0;
    m.origin = {hatch_real_or(tags, 10, 0.0), hatch_real_or(tags, 20, 0.0)};
  }
  m.scale = hatch_real_or(tags, 41, 1.0);
  m.angle = hatch_real_or(tags, 52, 0.0) * kDegreesToRadians;
  auto loops = read_hatch_loops(tags, budget);
  if (!loops) return std::nullopt;
  m.loops = std::move(loops->loops);
  if (loop_flags && !loop_flags->empty() && loop_flags->size() == m.loops.size()) {
    for (std::size_t i = 0; i < m.loops.size(); ++i) {
      m.loops[i].boundary_flags = (*loop_flags)[i];
      m.loops[i].outer = ((*loop_flags)[i] & 1) != 0;
    }
  }
  if (!m.solid) m.patternLines = read_hatch_pattern_lines(tags, m.scale, m.angle, m.origin.x, m.origin.y);
  m.elevation = hatch_real_or(tags, 30, 0.0);
  return m;
}

bool hatch_needs_projection(geom::Vec3 e, std::span<const doc::BoundaryLoop> loops, double elevation) {
  if (!std::isfinite(e.x) || !std::isfinite(e.y) || !std::isfinite(e.z)) return false;
  if (e.length() < 1e-12 || (e.x == 0.0 && e.y == 0.0)) return false;
  double deviation = 0.0;
  double scale = 1.0;
  for (const auto& loop : loops) {
    for (const auto& p : polyline_ocs_points(loop.vertices, elevation, true)) {
      if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) continue;
      const geom::Vec3 w = ocs_point_to_world(e, p);
      const double expected_x = e.z < 0.0 ? -p.x : p.x;
      deviation = std::max(deviation, std::hypot(w.x - expected_x, w.y - p.y));
      scale = std::max({scale, std::abs(p.x), std::abs(p.y), std::abs(p.z)});
    }
  }
  return deviation > scale * 1e-9;
}

void fix_up_ocs_hatch(doc::Hatch& h, doc::EntityCommon& common) {
  const geom::Vec3 e = common.extrusion;
  if (hatch_needs_projection(e, h.loops, h.elevation)) {
    const geom::Mat4 m = geom::ocs_axes(e);
    std::uint64_t n = 0;
    double sum = 0.0;
    for (auto& loop : h.loops) {
      ProjectedPolyline p = project_ocs_polyline(e, h.elevation, loop.vertices, true);
      loop.vertices = std::move(p.vertices);
      n += loop.vertices.size();
      sum += p.elevation * static_cast<double>(loop.vertices.size());
    }
    h.angle = ocs_angle_to_world(m, h.angle);
    if (h.gradient) h.gradient->angle = ocs_angle_to_world(m, h.gradient->angle);
    const geom::Vec3 o = ocs_point_to_world(e, {h.origin.x, h.origin.y, h.elevation});
    h.origin = {o.x, o.y};
    if (n != 0) h.elevation = sum / static_cast<double>(n);
    common.extrusion = {0.0, 0.0, 1.0};
    return;
  }
  if (e.z < 0.0) {
    for (auto& loop : h.loops)
      for (auto& v : loop.vertices) {
        v.p.x = -v.p.x;
        v.bulge = -v.bulge;
      }
    h.angle = norm_angle(geom::kPi - h.angle);
  }
}

}  // namespace ovik::io
