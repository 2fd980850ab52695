#include "doc/entity/mline.hpp"

#include <algorithm>
#include <cmath>
#include <compare>
#include <numeric>

namespace ovik::doc {

using geom::ArcSegment;
using geom::CircularArc;
using geom::LineSegment;
using geom::PolylineSegment;

namespace {

constexpr std::size_t kMaxStyleElements = 16;
constexpr double kMinCapAngle = 0.17453292519943295;  // 10°
constexpr double kMaxCapAngle = 2.9670597283903604;   // 170°

bool total_less(double a, double b) { return std::strong_order(a, b) < 0; }
bool total_greater(double a, double b) { return std::strong_order(a, b) > 0; }

bool is_zero(Vec2 v) { return v.x == 0.0 && v.y == 0.0; }

// The direction list with every zero entry replaced by the nearest non-zero entry after it
// (`forward`) or before it, cyclically; all (1, 0) when every entry is zero. A repeated vertex
// thereby takes the direction of its neighbours instead of pushing the elements out to the
// miter limit.
std::vector<Vec2> fill_zero_directions(std::span<const Vec2> dirs, bool forward) {
  const std::size_t h = dirs.size();
  std::vector<Vec2> out(dirs.begin(), dirs.end());
  const bool any = std::any_of(dirs.begin(), dirs.end(), [](Vec2 d) { return !is_zero(d); });
  if (!any) {
    std::fill(out.begin(), out.end(), Vec2{1.0, 0.0});
    return out;
  }
  for (std::size_t i = 0; i < h; ++i) {
    if (!is_zero(dirs[i])) continue;
    for (std::size_t k = 1; k < h; ++k) {
      const std::size_t j = forward ? (i + k) % h : (i + h - k) % h;
      if (!is_zero(dirs[j])) {
        out[i] = dirs[j];
        break;
      }
    }
  }
  return out;
}

// The miter of an open end: the element at offset t ends on the line through the vertex at
// angle `alpha` to the segment direction d.
Vec2 cap_miter(Vec2 d, double alpha) {
  const double s = std::sin(alpha);
  const double c = std::cos(alpha);
  if (std::fabs(s) < 1e-6) return d.perp();
  return Vec2{c * d.x - s * d.y, s * d.x + c * d.y} / s;
}

// The miter at a joint between the incoming direction `prev` and the outgoing `next`.
Vec2 joint_miter(Vec2 prev, Vec2 next) {
  const Vec2 s = prev + next;
  const double len = s.length();
  if (!(len > 1e-9)) return prev.perp();  // the path turns back on itself (or NaN)
  const Vec2 m = s.perp() / len;
  double w = prev.x * m.y - prev.y * m.x;
  // Limits the miter length to 20 at very sharp turns.
  if (!(w >= 0.05)) w = 0.05;
  return m / w;
}

Vec2 at_or(std::span<const Vec2> v, std::size_t i, Vec2 fallback) { return i < v.size() ? v[i] : fallback; }

PolylineSegment line(Vec2 a, Vec2 b) { return LineSegment{a, b}; }

}  // namespace

std::vector<Vec2> mline_vertex_positions(const MLine& ml) {
  std::vector<Vec2> out;
  out.reserve(ml.vertices.size());
  for (const auto& v : ml.vertices) out.push_back(v.p.xy());
  return out;
}

std::vector<Vec2> mline_segment_directions(const MLine& ml) {
  const std::size_t n = ml.vertices.size();
  std::vector<Vec2> out;
  if (n < 2) return out;
  const std::size_t segs = ml.closed ? n : n - 1;
  out.reserve(segs);
  for (std::size_t i = 0; i < segs; ++i) {
    const Vec2 d = ml.vertices[(i + 1) % n].p.xy() - ml.vertices[i].p.xy();
    const double len = d.length();
    out.push_back(len > 1e-9 ? d / len : Vec2{});
  }
  return out;
}

std::vector<Vec2> mline_miters(std::span<const Vec2> directions, std::size_t vertex_count, bool closed,
                               double start_angle, double end_angle, std::size_t first, std::size_t last) {
  std::vector<Vec2> out;
  if (last <= first) return out;
  out.reserve(last - first);
  const std::size_t h = directions.size();
  if (h == 0) {
    out.assign(last - first, Vec2{0.0, 1.0});
    return out;
  }
  const std::vector<Vec2> incoming = fill_zero_directions(directions, true);
  const std::vector<Vec2> outgoing = fill_zero_directions(directions, false);
  const Vec2 unit_x{1.0, 0.0};
  for (std::size_t i = first; i < last; ++i) {
    if (!closed && i == 0) {
      out.push_back(cap_miter(at_or(outgoing, 0, unit_x), start_angle));
    } else if (!closed && vertex_count > 0 && i == vertex_count - 1) {
      out.push_back(cap_miter(at_or(incoming, i - 1, unit_x), geom::kPi - end_angle));
    } else {
      const Vec2 prev = incoming[(i % h + h - 1) % h];
      const Vec2 next = outgoing[i % h];
      out.push_back(joint_miter(prev, next));
    }
  }
  return out;
}

std::vector<Vec2> mline_miters(const MLine& ml) {
  const std::vector<Vec2> dirs = mline_segment_directions(ml);
  const std::size_t n = ml.vertices.size();
  return mline_miters(dirs, n, ml.closed, ml.def.startCaps.angle, ml.def.endCaps.angle, 0, n);
}

std::vector<std::size_t> mline_element_order(std::span<const double> offsets) {
  std::vector<std::size_t> order(offsets.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return total_less(offsets[a], offsets[b]); });
  return order;
}

std::vector<double> mline_element_offsets(const MLine& ml) {
  const auto& els = ml.def.elements;
  double base = 0.0;
  if (ml.justification == MLineJust::Top) {
    base = -1e12;
    for (const auto& e : els)
      if (!std::isnan(e.offset)) base = std::max(base, e.offset);
  } else if (ml.justification == MLineJust::Bottom) {
    base = 1e12;
    for (const auto& e : els)
      if (!std::isnan(e.offset)) base = std::min(base, e.offset);
  }
  const double k = std::isfinite(ml.scale) ? ml.scale : 1.0;
  std::vector<double> out;
  out.reserve(els.size());
  for (const auto& e : els) out.push_back((e.offset - base) * k);
  return out;
}

std::vector<Vec2> mline_element_points(std::span<const Vec2> vertices, std::span<const Vec2> miters,
                                       double offset, std::size_t first, std::size_t last) {
  std::vector<Vec2> out;
  if (last <= first) return out;
  out.reserve(last - first);
  const std::size_t n = vertices.size();
  for (std::size_t i = first; i < last; ++i) {
    const std::size_t j = n == 0 ? 0 : i % n;
    out.push_back(at_or(vertices, j, Vec2{}) + at_or(miters, j, Vec2{}) * offset);
  }
  return out;
}

std::vector<std::pair<double, double>> mline_cut_intervals(std::span<const MLineCut> cuts,
                                                           std::size_t element, double length) {
  std::vector<std::pair<double, double>> out;
  for (const auto& c : cuts) {
    if (c.element != element || !std::isfinite(c.start) || !std::isfinite(c.end)) continue;
    const double lo = std::max(std::min(c.start, c.end), 0.0);
    const double hi = std::min(std::max(c.start, c.end), length);
    if (lo < hi) out.emplace_back(lo, hi);
  }
  return out;
}

MLineGeometry mline_geometry(const MLine& ml) {
  MLineGeometry g;
  const std::size_t n = ml.vertices.size();
  if (n < 2) return g;
  for (const auto& v : ml.vertices)
    if (!std::isfinite(v.p.x) || !std::isfinite(v.p.y)) return g;

  const std::vector<Vec2> verts = mline_vertex_positions(ml);
  const std::vector<Vec2> miters = mline_miters(ml);
  const std::vector<double> t = mline_element_offsets(ml);
  const std::size_t m = t.size();
  const std::size_t segs = ml.closed ? n : n - 1;

  // pts[e][i]: element e at vertex i.
  std::vector<std::vector<Vec2>> pts;
  pts.reserve(m);
  for (std::size_t e = 0; e < m; ++e) pts.push_back(mline_element_points(verts, miters, t[e], 0, n));

  // Element pieces, with the gaps of the cuts left out.
  for (std::size_t j = 0; j < segs; ++j) {
    for (std::size_t e = 0; e < m; ++e) {
      const Vec2 p = pts[e][j];
      const Vec2 q = pts[e][(j + 1) % n];
      const double len = (q - p).length();
      if (!(len > 1e-12)) continue;
      auto gaps = mline_cut_intervals(ml.vertices[j].cuts, e, len);
      std::stable_sort(gaps.begin(), gaps.end(),
                       [](const auto& a, const auto& b) { return total_less(a.first, b.first); });
      const Vec2 dir = (q - p) / len;
      auto emit = [&](double u, double v) { g.pieces.push_back({p + dir * u, e, p + dir * v}); };
      double reached = 0.0;
      for (const auto& [a, b] : gaps) {
        if (a > reached + 1e-12) emit(reached, a);
        reached = std::max(reached, b);
      }
      if (len > reached + 1e-12) emit(reached, len);
    }
  }
  if (m == 0) return g;

  // Elements from the largest effective offset to the smallest.
  std::vector<std::size_t> x(m);
  std::iota(x.begin(), x.end(), std::size_t{0});
  std::stable_sort(x.begin(), x.end(), [&](std::size_t a, std::size_t b) { return total_greater(t[a], t[b]); });
  auto at = [&](std::size_t i, std::size_t e) { return pts[e][i]; };

  auto add_cap = [&](std::size_t i, const MLineCap& caps, bool start) {
    if (caps.line && m != 1) g.segments.push_back(line(at(i, x[0]), at(i, x[m - 1])));
    for (std::size_t k = 0; k < m / 2; ++k) {
      if (k == 0 ? !caps.outerArc : !caps.innerArcs) continue;
      const Vec2 a = at(i, x[k]);
      const Vec2 b = at(i, x[m - 1 - k]);
      const double r = (a - b).length() / 2.0;
      if (!(r > 1e-12)) continue;
      const Vec2 c{base::midpoint(a.x, b.x), base::midpoint(a.y, b.y)};
      const double alpha = geom::normalize_angle((a - c).angle());
      const double beta = geom::normalize_angle((b - c).angle());
      // Both arcs bulge away from the multiline.
      if (start)
        g.segments.push_back(ArcSegment{CircularArc{c, r, alpha, beta}, true});
      else
        g.segments.push_back(ArcSegment{CircularArc{c, r, beta, alpha}, false});
    }
  };
  if (!ml.closed) {
    if (!ml.noStartCaps) add_cap(0, ml.def.startCaps, true);
    if (!ml.noEndCaps) add_cap(n - 1, ml.def.endCaps, false);
  }

  if (ml.def.joints && m != 1) {
    const std::size_t lo = ml.closed ? 0 : 1;
    const std::size_t hi = ml.closed ? n : n - 1;
    for (std::size_t i = lo; i < hi; ++i) g.segments.push_back(line(at(i, x[0]), at(i, x[m - 1])));
  }

  if (ml.def.fill) {
    const auto& outer = pts[x[0]];
    const auto& inner = pts[x[m - 1]];
    if (ml.closed) {
      g.fill.push_back(outer);
      g.fill.push_back(inner);
    } else {
      std::vector<Vec2> outline(outer.begin(), outer.end());
      outline.insert(outline.end(), inner.rbegin(), inner.rend());
      g.fill.push_back(std::move(outline));
    }
  }
  return g;
}

std::vector<PolylineSegment> mline_curve_segments(const MLine& ml) {
  MLineGeometry g = mline_geometry(ml);
  std::vector<PolylineSegment> out;
  out.reserve(g.pieces.size() + g.segments.size());
  for (const auto& p : g.pieces) out.push_back(line(p.start, p.end));
  for (auto& s : g.segments) out.push_back(std::move(s));
  return out;
}

MLine new_mline(const MLineStyle& style, std::span<const Vec2> points, bool closed, MLineJust justification,
                double scale) {
  MLine ml;
  ml.style = style.name;
  ml.def = style;
  ml.scale = scale;
  ml.justification = justification;
  ml.closed = closed;
  ml.noStartCaps = false;
  ml.noEndCaps = false;
  ml.vertices.reserve(points.size());
  for (const Vec2 p : points) ml.vertices.push_back(MLineVertex{Vec3{p.x, p.y, 0.0}, {}});
  return ml;
}

MLineStyle sanitize_mline_style(MLineStyle style) {
  auto& els = style.elements;
  std::erase_if(els, [](const MLineElement& e) { return !std::isfinite(e.offset); });
  if (els.size() > kMaxStyleElements) els.resize(kMaxStyleElements);
  if (els.empty()) els.push_back(MLineElement{0.0, colour::ByLayer{}, "ByLayer"});
  std::stable_sort(els.begin(), els.end(),
                   [](const MLineElement& a, const MLineElement& b) { return total_greater(a.offset, b.offset); });
  for (MLineCap* caps : {&style.startCaps, &style.endCaps}) {
    caps->angle = std::isfinite(caps->angle) ? std::clamp(caps->angle, kMinCapAngle, kMaxCapAngle) : geom::kPi / 2;
  }
  return style;
}

}  // namespace ovik::doc
