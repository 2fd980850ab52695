#include "render/hatch.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <numbers>
#include <set>

#include "base/strings.hpp"
#include "doc/hatch_patterns.hpp"
#include "doc/header.hpp"
#include "geom/polyline.hpp"
#include "render/triangulate.hpp"

namespace ovik::render {
namespace {

using Loop = std::vector<Vec2>;
using Triple = std::array<std::uint64_t, 3>;

constexpr std::size_t kLoopFlattenBudget = 4'000'000;
constexpr std::uint64_t kRepeatBudget = 50'000'000;
constexpr std::uint64_t kIslandWorkCap = 20'000'000;
constexpr std::size_t kMaxOwnPatternLines = 1024;
constexpr std::int64_t kLinesPerFamily = 20'000;
constexpr std::int64_t kLinesPerFamilyWindowed = 100'000;
constexpr std::size_t kDashesPerSpan = 100'000;
constexpr std::size_t kCutsPerHatch = 1'000'000;
constexpr std::uint64_t kHatchWorkBudget = 50'000'000;

std::uint64_t bits(double v) { return std::bit_cast<std::uint64_t>(v == 0.0 ? 0.0 : v); }

// The start of the least rotation of a sequence (two-pointer search, linear time).
std::size_t least_rotation(const std::vector<Triple>& s) {
  const std::size_t n = s.size();
  std::size_t i = 0, j = 1, k = 0;
  while (i < n && j < n && k < n) {
    const Triple& a = s[(i + k) % n];
    const Triple& b = s[(j + k) % n];
    if (a == b) {
      ++k;
      continue;
    }
    if (a > b) i += k + 1;
    else j += k + 1;
    if (i == j) ++j;
    k = 0;
  }
  return std::min(i, j);
}

std::vector<Triple> rotated(const std::vector<Triple>& s) {
  std::vector<Triple> out;
  if (s.empty()) return out;
  const std::size_t r = least_rotation(s);
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) out.push_back(s[(r + i) % s.size()]);
  return out;
}

// The same key for a path however it is started and whichever way it runs.
std::vector<Triple> path_key(const std::vector<geom::BulgeVertex>& v) {
  const std::size_t n = v.size();
  std::vector<Triple> fwd, rev;
  fwd.reserve(n);
  rev.reserve(n);
  for (const auto& x : v) fwd.push_back({bits(x.p.x), bits(x.p.y), bits(x.bulge)});
  for (std::size_t i = 0; i < n; ++i) {
    const auto& p = v[n - 1 - i];
    const double bulge = v[(2 * n - 2 - i) % n].bulge;
    rev.push_back({bits(p.p.x), bits(p.p.y), bits(-bulge)});
  }
  std::vector<Triple> a = rotated(fwd), b = rotated(rev);
  return std::min(a, b);
}

bool repeats(const Loop& kept, const Loop& loop) {
  const std::size_t n = kept.size();
  const auto close = [](Vec2 p, Vec2 q) { return (p - q).length() <= 1e-4; };
  for (std::size_t s = 0; s < n; ++s) {
    bool same = true, reversed = true;
    for (std::size_t i = 0; i < n && (same || reversed); ++i) {
      same = same && close(kept[i], loop[(s + i) % n]);
      reversed = reversed && close(kept[i], loop[(s + n - i % n) % n]);
    }
    if (same || reversed) return true;
  }
  return false;
}

// Whether a point lies inside a loop by the even-odd rule.
bool inside(const Loop& loop, Vec2 t) {
  std::size_t crossings = 0;
  const std::size_t n = loop.size();
  for (std::size_t i = 0; i < n; ++i) {
    const Vec2 p = loop[i], q = loop[(i + 1) % n];
    if ((p.y > t.y) == (q.y > t.y)) continue;
    const double x = p.x + (t.y - p.y) * (q.x - p.x) / (q.y - p.y);
    crossings += x > t.x;
  }
  return crossings % 2 == 1;
}

std::optional<Vec2> test_point(const Loop& loop) {
  const std::size_t n = loop.size();
  for (std::size_t i = 0; i < n; ++i) {
    const Vec2 p = loop[i], q = loop[(i + 1) % n];
    const Vec2 m = (p + q) * 0.5;
    if ((q - p).length() > 1e-12 && std::isfinite(m.x) && std::isfinite(m.y)) return m;
  }
  return std::nullopt;
}

std::uint8_t round_channel(double v) { return static_cast<std::uint8_t>(std::clamp(std::round(v), 0.0, 255.0)); }

double saturating_floor(double v) {
  if (std::isnan(v)) return 0.0;
  return std::clamp(std::floor(v), -9.2e18, 9.2e18);
}

}  // namespace

std::vector<std::vector<Vec2>> hatch_boundary_loops(const doc::Hatch& hatch, double tolerance) {
  // Paths that repeat an earlier one exactly.
  std::set<std::vector<Triple>> seen;
  std::vector<const doc::BoundaryLoop*> paths;
  for (const doc::BoundaryLoop& l : hatch.loops)
    if (seen.insert(path_key(l.vertices)).second) paths.push_back(&l);

  // Flattened on one budget; the closing point is implied.
  std::size_t budget = kLoopFlattenBudget;
  std::vector<Loop> flat;
  for (const doc::BoundaryLoop* l : paths) {
    Loop pts = geom::flatten_polyline(geom::BulgePolyline{l->vertices, true}, tolerance, budget);
    if (pts.size() > 1 && (pts.back() - pts.front()).length() <= 1e-9) pts.pop_back();
    flat.push_back(std::move(pts));
  }

  // Degenerate loops and near repeats.
  std::vector<Loop> kept;
  std::uint64_t left = kRepeatBudget;
  for (Loop& loop : flat) {
    if (loop.size() <= 2) continue;
    bool repeated = false;
    for (const Loop& k : kept) {
      if (k.size() != loop.size() || left == 0) continue;
      const std::uint64_t n = k.size();
      const bool overflow = n > 0 && n > std::numeric_limits<std::uint64_t>::max() / n / 2;
      const std::uint64_t cost = overflow ? 0 : 2 * n * n;
      if (overflow || cost > left) {
        left = 0;
        continue;
      }
      left -= cost;
      if (repeats(k, loop)) {
        repeated = true;
        break;
      }
    }
    if (!repeated) kept.push_back(std::move(loop));
  }

  if (hatch.style != 1 && hatch.style != 2) return kept;
  std::uint64_t points = 0;
  for (const Loop& l : kept) points += l.size();
  const std::uint64_t count = kept.size();
  if (count != 0 && points > kIslandWorkCap / count) return kept;
  std::vector<Loop> out;
  for (std::size_t i = 0; i < kept.size(); ++i) {
    const std::optional<Vec2> t = test_point(kept[i]);
    if (!t) {
      out.push_back(kept[i]);
      continue;
    }
    std::size_t depth = 0;
    for (std::size_t j = 0; j < kept.size(); ++j)
      if (j != i && inside(kept[j], *t)) ++depth;
    if (depth == 0 || (hatch.style == 1 && depth == 1)) out.push_back(kept[i]);
  }
  return out;
}

std::vector<doc::PatternLine> hatch_pattern_lines(const doc::Drawing& drawing, const doc::Hatch& hatch) {
  if (!hatch.patternLines.empty()) {
    const std::size_t n = std::min(hatch.patternLines.size(), kMaxOwnPatternLines);
    return {hatch.patternLines.begin(), hatch.patternLines.begin() + static_cast<std::ptrdiff_t>(n)};
  }
  std::optional<doc::HatchPattern> p = doc::builtin_hatch_pattern(hatch.pattern);
  if (!p) p = doc::builtin_hatch_pattern("ANSI31");
  if (!p) return {};
  // The library is in inches; metric drawings take it in millimetres.
  const doc::HeaderValue* m = doc::header_var(drawing.header, "MEASUREMENT");
  if (m && doc::header_value_as_int(*m) == 1) {
    for (doc::PatternLine& l : p->lines) {
      l.origin = l.origin * 25.4;
      l.delta = l.delta * 25.4;
      for (double& d : l.dashes) d *= 25.4;
    }
  }
  return std::move(p->lines);
}

ColorWord hatch_colour_word(const colour::Color& c, const HatchContext& ctx) {
  colour::Color eff = c;
  if (std::holds_alternative<colour::ByLayer>(eff)) eff = ctx.layer_colour;
  else if (std::holds_alternative<colour::ByBlock>(eff)) eff = ctx.block_colour;
  if (std::holds_alternative<colour::ByLayer>(eff) || std::holds_alternative<colour::ByBlock>(eff)) eff = colour::Index{7};
  ColorWord w;
  const colour::Rgb rgb = colour::resolve_color_rgb(eff, ctx.layer_colour, ctx.block_colour);
  w.red = rgb.r;
  w.green = rgb.g;
  w.blue = rgb.b;
  if (const auto* i = std::get_if<colour::Index>(&eff)) w.index = i->value;
  else w.index = 0;
  w.foreground = w.index == 7;
  return w;
}

void render_hatch_gradient(DisplayListBuilder& b, const RenderFrame& frame, const doc::Gradient& g,
                           const std::vector<std::vector<Vec2>>& loops, const HatchContext& ctx) {
  const ColorWord c1 = hatch_colour_word(g.color1, ctx), c2 = hatch_colour_word(g.color2, ctx);
  const auto mix = [&](double t) {
    ColorWord w;
    w.red = round_channel(c1.red + (double(c2.red) - c1.red) * t);
    w.green = round_channel(c1.green + (double(c2.green) - c1.green) * t);
    w.blue = round_channel(c1.blue + (double(c2.blue) - c1.blue) * t);
    w.foreground = c1.foreground && c2.foreground;
    return w;
  };
  const std::vector<Vec2> tris = triangulate_even_odd(loops);
  ColorWord base = mix(0.5);
  base.index = c2.index;
  push_triangles(b, frame, tris, base);

  std::string name = base::to_ascii_upper(g.name);
  const bool inverted = name.starts_with("INV");
  if (inverted) name.erase(0, 3);
  const int kind = name == "CYLINDER" ? 1 : name == "CURVED" ? 2 : name == "SPHERICAL" ? 3 : name == "HEMISPHERICAL" ? 4 : 0;
  const double angle = std::isfinite(g.angle) ? g.angle : 0.0;
  const double cs = std::cos(angle), sn = std::sin(angle);
  const auto frame_of = [&](Vec2 p) { return Vec2{p.x * cs + p.y * sn, p.y * cs - p.x * sn}; };
  constexpr double kInf = std::numeric_limits<double>::infinity();
  double u0 = kInf, u1 = -kInf, v0 = kInf, v1 = -kInf;
  for (Vec2 p : tris) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
    const Vec2 q = frame_of(p);
    if (!std::isfinite(q.x) || !std::isfinite(q.y)) continue;
    u0 = std::min(u0, q.x), u1 = std::max(u1, q.x), v0 = std::min(v0, q.y), v1 = std::max(v1, q.y);
  }
  const auto extent = [](double lo, double hi) {
    const double d = hi - lo;
    return std::isfinite(d) ? d : std::numeric_limits<double>::max();
  };
  const double ue = extent(u0, u1), ve = extent(v0, v1);
  const double size = std::max(ue, ve);
  if (!std::isfinite(size) || !(size > 1e-12) || !(v0 <= v1)) return;
  const double uc = u0 + ue * (g.centered ? 0.5 : 0.3);
  const double vc = kind == 4 ? v0 : v0 + ve * (g.centered ? 0.5 : 0.7);
  const double L1 = std::max(uc - u0, 1e-12), L2 = std::max(u1 - uc, 1e-12);
  const double R = std::max({L1, L2, vc - v0, v1 - vc, 1e-12});

  std::array<std::vector<Vec2>, 64> bands;
  struct Tri {
    Vec2 p[3];
  };
  std::vector<Tri> stack;
  for (std::size_t i = 0; i + 2 < tris.size(); i += 3) stack.push_back({{tris[i], tris[i + 1], tris[i + 2]}});
  const double limit = (size / 64.0) * (size / 64.0);
  std::size_t finished = 0;
  while (!stack.empty()) {
    Tri t = stack.back();
    stack.pop_back();
    for (;;) {
      double longest = -1.0;
      int e = 0;
      for (int k = 0; k < 3; ++k) {
        const Vec2 d = t.p[(k + 1) % 3] - t.p[k];
        const double len2 = d.x * d.x + d.y * d.y;
        if (len2 >= longest) longest = len2, e = k;
      }
      if (!(longest > limit) || finished + stack.size() + 1 >= 200'000) break;
      const Vec2 a = t.p[e], c = t.p[(e + 1) % 3], o = t.p[(e + 2) % 3];
      const Vec2 m = (a + c) * 0.5;
      stack.push_back({{m, c, o}});
      t = {{a, m, o}};
      // The other half is processed next: swap so that it is on top after this one.
      std::swap(t, stack.back());
    }
    ++finished;
    const Vec2 centroid = frame_of((t.p[0] + t.p[1] + t.p[2]) * (1.0 / 3.0));
    const double u = centroid.x, v = centroid.y;
    const double lin = u < uc ? (u - u0) * 0.5 / L1 : (u - uc) * 0.5 / L2 + 0.5;
    double value = lin;
    if (kind == 1) value = 1.0 - std::abs(lin - 0.5) * 2.0;
    else if (kind == 2) value = 1.0 - (1.0 - std::clamp(lin, 0.0, 1.0)) * (1.0 - std::clamp(lin, 0.0, 1.0));
    else if (kind >= 3) value = 1.0 - std::hypot(u - uc, v - vc) / R;
    if (!std::isfinite(value)) value = 0.0;
    value = std::clamp(value, 0.0, 1.0);
    if (inverted) value = 1.0 - value;
    const auto band = static_cast<std::size_t>(std::min(63.0, std::round(value * 63.0)));
    bands[band].insert(bands[band].end(), {t.p[0], t.p[1], t.p[2]});
  }
  for (std::size_t i = 0; i < bands.size(); ++i) {
    const double t = double(i) / 63.0;
    ColorWord w = mix(t);
    w.index = t < 0.5 ? c1.index : c2.index;
    push_triangles(b, frame, bands[i], w);
  }
}

void render_hatch(DisplayListBuilder& b, const RenderFrame& frame, const doc::Drawing& drawing, const doc::Hatch& hatch,
                  const ColorWord& colour, float width_mm, double tolerance, const HatchContext& ctx) {
  const std::vector<Loop> loops = hatch_boundary_loops(hatch, tolerance);
  const bool fills = b.settings.show_fills;
  const Transform2& tr = frame.transform;
  const double sq1 = (tr.a * tr.a + tr.b * tr.b + tr.c * tr.c + tr.d * tr.d) / 2.0;
  const double sq2 = (tr.a * tr.a + tr.b * tr.b - tr.c * tr.c - tr.d * tr.d) / 2.0;
  const double sigma = std::sqrt(sq1 + std::sqrt(sq2 * sq2 + (tr.a * tr.c + tr.b * tr.d) * (tr.a * tr.c + tr.b * tr.d)));
  const double h = std::isfinite(sigma) && sigma > 1e-12 ? ctx.device_step * 0.5 / sigma : 0.0;
  const double s = std::isfinite(hatch.scale) && hatch.scale > 1e-9 ? hatch.scale : 1.0;

  bool dense = false;
  if (fills && h > 0.0 && std::isfinite(h)) {
    double sum = 0.0;
    for (const doc::PatternLine& f : hatch_pattern_lines(drawing, hatch)) {
      const double spacing = std::abs(f.delta.y * s);
      if (spacing == 0.0 || !std::isfinite(spacing)) continue;
      double period = 0.0, ink = 0.0, gap = 0.0;
      for (double d : f.dashes) {
        period += std::abs(d * s);
        if (d >= 0.0) ink += std::max(d * s, h);
        else gap = std::max(gap, std::abs(d * s));
      }
      double coverage = 0.0;
      if (f.dashes.empty() || (ink > 0.0 && period < 2.0 * h)) coverage = 1.0;
      else coverage = period > 0.0 ? std::min(ink / period, 1.0) : 0.0;
      const bool solid_line = f.dashes.empty() || (ink > 0.0 && (coverage >= 1.0 || gap < h));
      if (spacing < h && solid_line) {
        dense = true;
        break;
      }
      sum += coverage * h / spacing;
    }
    dense = dense || (std::isfinite(sum) && sum >= 2.0);
  }

  const bool filled = hatch.solid || base::iequals_ascii(hatch.pattern, "SOLID") || hatch.gradient || dense;
  if (filled) {
    if (!fills) return;
    if (hatch.gradient) render_hatch_gradient(b, frame, *hatch.gradient, loops, ctx);
    else push_triangles(b, frame, triangulate_even_odd(loops), colour);
    return;
  }
  if (hatch.background && fills) push_triangles(b, frame, triangulate_even_odd(loops), hatch_colour_word(*hatch.background, ctx));

  // The window in drawing coordinates bounds the work.
  std::optional<std::array<Vec2, 4>> window;
  if (b.settings.window) {
    const double det = tr.a * tr.d - tr.b * tr.c;
    if (std::isfinite(det) && std::abs(det) >= 1e-300) {
      const auto& w = *b.settings.window;
      const auto back = [&](double x, double y) {
        const double px = x - tr.e, py = y - tr.f;
        return Vec2{(tr.d * px - tr.c * py) / det, (-tr.b * px + tr.a * py) / det};
      };
      window = std::array<Vec2, 4>{back(w.x0, w.y0), back(w.x1, w.y0), back(w.x1, w.y1), back(w.x0, w.y1)};
    }
  }

  std::size_t loop_points = 0;
  for (const Loop& l : loops) loop_points += l.size();
  const std::uint64_t P = loop_points;
  const std::uint64_t frame_cost = P / 8;
  const std::uint64_t line_cost =
      P >= 2 ? (P + P * static_cast<std::uint64_t>(std::ceil(std::log2(double(P))))) / 8 : P / 8;
  std::uint64_t budget = kHatchWorkBudget;
  const auto cancelled = [&] { return b.settings.cancel && b.settings.cancel->load(std::memory_order_relaxed); };

  std::vector<std::vector<Vec2>> cuts;
  std::vector<Loop> framed(loops.size());
  std::vector<double> xs;
  for (const doc::PatternLine& f : hatch_pattern_lines(drawing, hatch)) {
    const double spacing = std::abs(f.delta.y * s);
    if (!std::isfinite(spacing) || spacing < 1e-9) continue;
    std::vector<double> dashes;
    bool any_ink = false;
    double period = 0.0;
    for (double d : f.dashes) {
      dashes.push_back(d * s);
      any_ink = any_ink || d >= 0.0;
      period += std::abs(d * s);
    }
    if (!dashes.empty() && !any_ink) continue;
    const double theta = f.angle * std::numbers::pi / 180.0 + hatch.angle;
    const double ha = hatch.angle;
    const Vec2 lo = f.origin * s;
    const Vec2 B = hatch.origin + Vec2{lo.x * std::cos(ha) - lo.y * std::sin(ha), lo.x * std::sin(ha) + lo.y * std::cos(ha)};
    const Vec2 u{std::cos(theta), std::sin(theta)}, n{-std::sin(theta), std::cos(theta)};
    const double stagger = f.delta.x * s;
    const bool continuous = dashes.empty() || period < 1e-12 || (0.0 < h && period < 2.0 * h && any_ink);
    if (frame_cost >= budget) continue;
    budget -= frame_cost + 1;
    constexpr double kInf = std::numeric_limits<double>::infinity();
    double x_min = kInf, x_max = -kInf, y_min = kInf, y_max = -kInf;
    for (std::size_t i = 0; i < loops.size(); ++i) {
      framed[i].clear();
      for (Vec2 p : loops[i]) {
        const Vec2 d = p - B;
        const Vec2 q{d.x * u.x + d.y * u.y, d.x * n.x + d.y * n.y};
        framed[i].push_back(q);
        if (!std::isfinite(q.x) || !std::isfinite(q.y)) continue;
        x_min = std::min(x_min, q.x), x_max = std::max(x_max, q.x), y_min = std::min(y_min, q.y), y_max = std::max(y_max, q.y);
      }
    }
    if (!(x_min <= x_max && y_min <= y_max)) continue;
    std::int64_t line_limit = kLinesPerFamily;
    std::optional<std::pair<double, double>> clip_x;
    if (window) {
      double wx0 = kInf, wx1 = -kInf, wy0 = kInf, wy1 = -kInf;
      for (Vec2 p : *window) {
        const Vec2 d = p - B;
        const Vec2 q{d.x * u.x + d.y * u.y, d.x * n.x + d.y * n.y};
        wx0 = std::min(wx0, q.x), wx1 = std::max(wx1, q.x), wy0 = std::min(wy0, q.y), wy1 = std::max(wy1, q.y);
      }
      if (!(wx0 <= x_max && x_min <= wx1 && wy0 <= y_max && y_min <= wy1)) continue;
      y_min = std::max(y_min, wy0);
      y_max = std::min(y_max, wy1);
      clip_x = std::pair{wx0, wx1};
      line_limit = kLinesPerFamilyWindowed;
    }
    const double first = saturating_floor(y_min / spacing);
    const double last = -saturating_floor(-(y_max / spacing));
    if (last < first || last - first > double(line_limit)) continue;
    for (auto k = static_cast<std::int64_t>(first); k <= static_cast<std::int64_t>(last); ++k) {
      if (cuts.size() >= kCutsPerHatch || cancelled() || line_cost > budget) break;
      budget -= std::min(budget, line_cost + 1);
      const double y = double(k) * spacing;
      xs.clear();
      for (const Loop& l : framed)
        for (std::size_t i = 0; i < l.size(); ++i) {
          const Vec2 p = l[i], q = l[(i + 1) % l.size()];
          if ((y < p.y) == (y < q.y)) continue;
          xs.push_back((y - p.y) * (q.x - p.x) / (q.y - p.y) + p.x);
        }
      std::sort(xs.begin(), xs.end(), [](double a, double c) { return std::strong_order(a, c) < 0; });
      for (std::size_t i = 0; i + 1 < xs.size(); i += 2) {
        double x0 = xs[i], x1 = xs[i + 1];
        if (clip_x) {
          x0 = std::max(x0, clip_x->first);
          x1 = std::min(x1, clip_x->second);
          if (!(x0 < x1)) continue;
        }
        const auto at = [&](double x) { return B + u * x + n * y; };
        if (continuous) {
          cuts.push_back({at(x0), at(x1)});
          continue;
        }
        const double phi = double(k) * stagger;
        double p = std::floor((x0 - phi) / period) * period + phi;
        std::size_t walked = 0;
        for (std::size_t di = 0; p < x1; di = (di + 1) % dashes.size()) {
          if (walked++ >= kDashesPerSpan || cuts.size() >= kCutsPerHatch || budget == 0) break;
          --budget;
          const double d = dashes[di];
          if (d > 0.0) {
            const double a = std::max(p, x0), c = std::min(p + d, x1);
            if (a < c) cuts.push_back({at(a), at(c)});
          } else if (d == 0.0 && x0 <= p && p <= x1) {
            cuts.push_back({at(p)});
          }
          p += std::abs(d);
          if (!std::isfinite(p)) break;
        }
      }
    }
    if (cuts.size() > 999'999 || budget == 0 || cancelled()) break;
  }
  for (const auto& cut : cuts) {
    if (cut.size() == 1) push_dot(b, frame, cut[0], colour);
    else push_stroke(b, frame, cut, colour, width_mm);
  }
}

}  // namespace ovik::render
