#include "geom/fillet_curves.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ovik::geom {

namespace {

using namespace fillet_shapes;

Vec2 minor_axis(const EllipticArc& e) { return Vec2{-e.major_axis.y, e.major_axis.x} * e.ratio; }

bool finite(Vec2 p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// The first derivative with respect to t.
Vec2 curve_tangent(const FilletCurve& curve, double t) {
  if (const auto* l = std::get_if<Line>(&curve)) return l->b - l->a;
  if (const auto* c = std::get_if<Circle>(&curve)) return Vec2{-std::sin(t), std::cos(t)} * c->circle.radius;
  if (const auto* e = std::get_if<Ellipse>(&curve))
    return e->ellipse.major_axis * -std::sin(t) + minor_axis(e->ellipse) * std::cos(t);
  const Spline& s = std::get<SplineCurve>(curve).spline;
  if (!spline_is_valid(s)) return {};
  const Vec2 d = spline_derivative_at(s, t);
  return finite(d) ? d : Vec2{};
}

double box_span(double lo, double hi) {
  const double w = hi - lo;
  return std::isinf(w) && std::isfinite(lo) && std::isfinite(hi) ? std::numeric_limits<double>::max() : w;
}

Box2 curve_box(const FilletCurve& curve) {
  Box2 box;
  if (const auto* l = std::get_if<Line>(&curve)) {
    box.add(l->a);
    box.add(l->b);
  } else if (const auto* c = std::get_if<Circle>(&curve)) {
    const Vec2 r{c->circle.radius, c->circle.radius};
    box.add(c->circle.center - r);
    box.add(c->circle.center + r);
  } else if (const auto* e = std::get_if<Ellipse>(&curve)) {
    EllipticArc whole = e->ellipse;
    whole.start_param = 0.0;
    whole.end_param = kTwoPi;
    box = ellipse_extents(whole);
  } else {
    for (Vec2 p : std::get<SplineCurve>(curve).spline.control) box.add(p);
  }
  return box;
}

std::size_t offset_steps(const FilletCurve& curve) {
  if (std::holds_alternative<Line>(curve)) return 1;
  if (const auto* s = std::get_if<SplineCurve>(&curve))
    return std::min<std::size_t>(std::max<std::size_t>(16 * s->spline.control.size(), 256), 2048);
  return 720;
}

Box2 chunk_box(std::span<const OffsetSample> samples) {
  Box2 box;
  for (const OffsetSample& s : samples) box.add(s.point);
  if (box.is_valid()) {
    box.min = box.min - Vec2{1e-9, 1e-9};
    box.max = box.max + Vec2{1e-9, 1e-9};
  }
  return box;
}

bool overlap(const Box2& a, const Box2& b) {
  return a.is_valid() && b.is_valid() && a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y &&
         b.min.y <= a.max.y;
}

constexpr std::size_t kChunk = 16;
constexpr std::size_t kMaxCandidates = 513;
constexpr std::uint64_t kRefineCost = 128;

}  // namespace

Vec2 fillet_curve_point(const FilletCurve& curve, double t) {
  if (const auto* l = std::get_if<Line>(&curve)) return l->a + (l->b - l->a) * t;
  if (const auto* c = std::get_if<Circle>(&curve))
    return c->circle.center + Vec2{std::cos(t), std::sin(t)} * c->circle.radius;
  if (const auto* e = std::get_if<Ellipse>(&curve))
    return e->ellipse.center + e->ellipse.major_axis * std::cos(t) + minor_axis(e->ellipse) * std::sin(t);
  return spline_point_checked(std::get<SplineCurve>(curve).spline, t);
}

std::optional<FilletDomain> fillet_curve_domain(const FilletCurve& curve, const Box2& box) {
  if (const auto* l = std::get_if<Line>(&curve)) {
    const Vec2 d = l->b - l->a;
    const double len2 = d.dot(d);
    if (!(len2 > 1e-300) || !std::isfinite(len2)) return std::nullopt;
    double lo = std::numeric_limits<double>::infinity();
    double hi = -lo;
    for (Vec2 corner : {box.min, box.max, Vec2{box.min.x, box.max.y}, Vec2{box.max.x, box.min.y}}) {
      const double t = (corner - l->a).dot(d) / len2;
      if (!std::isfinite(t)) return std::nullopt;
      lo = std::min(lo, t);
      hi = std::max(hi, t);
    }
    if (!(lo < hi)) return std::nullopt;
    return FilletDomain{lo, hi, false};
  }
  if (const auto* c = std::get_if<Circle>(&curve)) {
    if (!(c->circle.radius > 1e-300) || std::isinf(c->circle.radius)) return std::nullopt;
    return FilletDomain{0.0, kTwoPi, false};
  }
  if (const auto* e = std::get_if<Ellipse>(&curve)) {
    const double k = e->ellipse.ratio;
    if (!(e->ellipse.major_axis.length() > 1e-300) || !std::isfinite(k) || !(k > 0.0)) return std::nullopt;
    return FilletDomain{0.0, kTwoPi, false};
  }
  const Spline& s = std::get<SplineCurve>(curve).spline;
  if (!spline_is_valid(s)) return std::nullopt;
  const double lo = s.knots[s.degree];
  const double hi = s.knots[s.control.size()];
  if (!std::isfinite(lo) || !std::isfinite(hi) || !(lo < hi)) return std::nullopt;
  return FilletDomain{lo, hi, true};
}

std::optional<Vec2> fillet_curve_offset_point(const FilletCurve& curve, double t, double distance) {
  const Vec2 p = fillet_curve_point(curve, t);
  if (distance == 0.0) return finite(p) ? std::optional(p) : std::nullopt;
  const Vec2 tangent = curve_tangent(curve, t);
  const double len = tangent.length();
  if (!(len > 1e-9)) return std::nullopt;
  const Vec2 q = p + Vec2{-tangent.y, tangent.x} * (distance / len);
  return finite(q) ? std::optional(q) : std::nullopt;
}

std::vector<std::vector<OffsetSample>> fillet_offset_runs(const FilletCurve& curve, double start, double end,
                                                          double distance) {
  std::vector<std::vector<OffsetSample>> runs;
  std::vector<OffsetSample> current;
  const std::size_t steps = offset_steps(curve);
  const auto close_run = [&] {
    if (current.size() >= 2) runs.push_back(std::move(current));
    current.clear();
  };
  for (std::size_t i = 0; i <= steps; ++i) {
    const double t = static_cast<double>(i) * (end - start) / static_cast<double>(steps) + start;
    if (const std::optional<Vec2> q = fillet_curve_offset_point(curve, t, distance)) {
      current.push_back({t, *q});
    } else {
      close_run();
    }
  }
  close_run();
  return runs;
}

std::vector<FilletSolution> fillet_solutions(const FilletCurve& first, const FilletCurve& second, double radius,
                                             std::span<const Vec2> hints) {
  std::vector<FilletSolution> out;
  if (!std::isfinite(radius) || radius < 0.0) return out;
  Box2 box;
  for (Vec2 h : hints) box.add(h);
  box.unite(curve_box(first));
  box.unite(curve_box(second));
  if (!box.is_valid()) return out;
  const double w = box_span(box.min.x, box.max.x);
  const double h = box_span(box.min.y, box.max.y);
  if (!std::isfinite(w) || !std::isfinite(h)) return out;
  const double m = std::fmax(std::fmax(w, h), radius);
  const double grow = std::fmax(m, 1e-9) * 0.25 + 2.0 * radius;
  box.min = box.min - Vec2{grow, grow};
  box.max = box.max + Vec2{grow, grow};
  const std::optional<FilletDomain> d1 = fillet_curve_domain(first, box);
  const std::optional<FilletDomain> d2 = fillet_curve_domain(second, box);
  if (!d1 || !d2) return out;
  const double tol = std::fmax(m, 1.0) * 1e-9;
  const double converged = tol * 1e-6;
  const double merge = tol * 1000.0;
  const double h1 = std::fmax((d1->end - d1->start) * 1e-7, 1e-12);
  const double h2 = std::fmax((d2->end - d2->start) * 1e-7, 1e-12);
  std::uint64_t budget = kFilletWorkBudget;

  const auto clamp_to = [](double t, const FilletDomain& d) { return d.bounded ? std::clamp(t, d.start, d.end) : t; };
  // The difference quotient of the offset curve at t; none where a point is missing.
  const auto slope = [&](const FilletCurve& c, const FilletDomain& d, double t, double step,
                         double dist) -> std::optional<Vec2> {
    const double lo = clamp_to(t - step, d);
    const double hi = clamp_to(t + step, d);
    if (!(hi - lo > 0.0)) return std::nullopt;
    const std::optional<Vec2> a = fillet_curve_offset_point(c, lo, dist);
    const std::optional<Vec2> b = fillet_curve_offset_point(c, hi, dist);
    if (!a || !b) return std::nullopt;
    return (*b - *a) / (hi - lo);
  };

  std::vector<std::pair<double, double>> signs;
  if (radius == 0.0) {
    signs = {{0.0, 0.0}};
  } else {
    signs = {{1.0, 1.0}, {1.0, -1.0}, {-1.0, 1.0}, {-1.0, -1.0}};
  }
  for (const auto& [s1, s2] : signs) {
    const double r1 = s1 * radius;
    const double r2 = s2 * radius;
    const auto runs1 = fillet_offset_runs(first, d1->start, d1->end, r1);
    const auto runs2 = fillet_offset_runs(second, d2->start, d2->end, r2);
    for (const auto& run1 : runs1) {
      for (const auto& run2 : runs2) {
        std::vector<std::pair<double, double>> candidates;
        const std::size_t chunks1 = (run1.size() - 1 + kChunk - 1) / kChunk;
        const std::size_t chunks2 = (run2.size() - 1 + kChunk - 1) / kChunk;
        const auto chunk = [](const std::vector<OffsetSample>& run, std::size_t k) {
          const std::size_t from = k * kChunk;
          const std::size_t to = std::min(from + kChunk, run.size() - 1);
          return std::span<const OffsetSample>(run).subspan(from, to - from + 1);
        };
        std::vector<Box2> boxes2;
        for (std::size_t k = 0; k < chunks2; ++k) boxes2.push_back(chunk_box(chunk(run2, k)));
        for (std::size_t a = 0; a < chunks1 && candidates.size() < kMaxCandidates; ++a) {
          const auto c1 = chunk(run1, a);
          const Box2 b1 = chunk_box(c1);
          for (std::size_t b = 0; b < chunks2 && candidates.size() < kMaxCandidates; ++b) {
            if (budget == 0) return out;
            --budget;
            if (!overlap(b1, boxes2[b])) continue;
            const auto c2 = chunk(run2, b);
            for (std::size_t i = 0; i + 1 < c1.size() && candidates.size() < kMaxCandidates; ++i) {
              for (std::size_t j = 0; j + 1 < c2.size() && candidates.size() < kMaxCandidates; ++j) {
                if (budget == 0) return out;
                --budget;
                const Vec2 p = c1[i].point;
                const Vec2 e1 = c1[i + 1].point - p;
                const Vec2 r = c2[j].point;
                const Vec2 e2 = c2[j + 1].point - r;
                const double den = e1.cross(e2);
                if (!(std::fabs(den) > 1e-300)) continue;
                const double u = (r - p).cross(e2) / den;
                const double v = (r - p).cross(e1) / den;
                if (!(u >= -1e-9 && u <= 1.000000001 && v >= -1e-9 && v <= 1.000000001)) continue;
                candidates.emplace_back(c1[i].t + std::clamp(u, 0.0, 1.0) * (c1[i + 1].t - c1[i].t),
                                        c2[j].t + std::clamp(v, 0.0, 1.0) * (c2[j + 1].t - c2[j].t));
              }
            }
          }
        }
        // Equal pairs cannot be told apart, so an unstable sort orders them the same; the
        // parameters are finite (a NaN fails the crossing test).
        std::sort(candidates.begin(), candidates.end());
        std::vector<std::pair<double, double>> kept;
        for (const auto& c : candidates)
          if (kept.empty() || !(std::fabs(c.first - kept.back().first) < 1e-9 &&
                                std::fabs(c.second - kept.back().second) < 1e-9))
            kept.push_back(c);
        for (auto [t1, t2] : kept) {
          if (budget < kRefineCost) return out;
          budget -= kRefineCost;
          bool dropped = false;
          for (int iter = 0; iter < 40; ++iter) {
            const std::optional<Vec2> o1 = fillet_curve_offset_point(first, t1, r1);
            const std::optional<Vec2> o2 = fillet_curve_offset_point(second, t2, r2);
            if (!o1 || !o2) {
              dropped = true;
              break;
            }
            const Vec2 f = *o1 - *o2;
            if (f.length() <= converged) break;
            const std::optional<Vec2> g1 = slope(first, *d1, t1, h1, r1);
            const std::optional<Vec2> g2 = slope(second, *d2, t2, h2, r2);
            if (!g1 || !g2) {
              dropped = true;
              break;
            }
            const double det = g1->cross(*g2);
            if (!(std::fabs(det) > 1e-300)) break;
            // g1·Δ1 − g2·Δ2 = −f by Cramer's rule, the columns being g1 and −g2.
            const Vec2 rhs = f * -1.0;
            const Vec2 col2 = *g2 * -1.0;
            const double den = g1->cross(col2);
            const double step1 = rhs.cross(col2) / den;
            const double step2 = g1->cross(rhs) / den;
            if (!std::isfinite(step1) || !std::isfinite(step2)) {
              dropped = true;
              break;
            }
            t1 = clamp_to(t1 + step1, *d1);
            t2 = clamp_to(t2 + step2, *d2);
          }
          if (dropped) continue;
          const std::optional<Vec2> o1 = fillet_curve_offset_point(first, t1, r1);
          const std::optional<Vec2> o2 = fillet_curve_offset_point(second, t2, r2);
          if (!o1 || !o2 || !std::isfinite(t1) || !std::isfinite(t2) || o1->distance(*o2) > tol) continue;
          const FilletSolution sol{fillet_curve_point(first, t1), fillet_curve_point(second, t2), *o1, t1, t2};
          const bool known = std::any_of(out.begin(), out.end(), [&](const FilletSolution& k) {
            return k.centre.distance(sol.centre) <= merge && k.first_point.distance(sol.first_point) <= merge &&
                   k.second_point.distance(sol.second_point) <= merge;
          });
          if (known) continue;
          out.push_back(sol);
          if (out.size() >= kMaxFilletSolutions) return out;
        }
      }
    }
  }
  return out;
}

}  // namespace ovik::geom
