// Fitting closed curves without corners: periodic approximation and interpolation, the
// chord-length closing with a common tangent, and the open fallback.

#include <algorithm>
#include <cmath>

#include "geom/nurbs.hpp"
#include "geom/spline_fit.hpp"
#include "geom/spline_fit_detail.hpp"
#include "geom/spline_measure.hpp"

namespace ovik::geom {

namespace {

using fit_detail::kMaxApproxPoints;
using fit_detail::kMinApproxPoints;
using fit_detail::Matrix;

constexpr std::size_t kMaxClosedPoints = 4096;

// The periodic knot vector of cubic degree over parameters w0..wm with m periods: m + 7 knots
// repeating the pattern of w with period 1, t_3 = 0 and t_(m+3) = 1.
std::vector<double> periodic_knots(const std::vector<double>& w, std::size_t m) {
  return periodic_parameter_extension(0, static_cast<std::int64_t>(m) + 6, 3, m, w);
}

// The basis values at u folded onto m periodic columns.
std::vector<double> periodic_row(const std::vector<double>& knots, std::size_t m, double u) {
  std::vector<double> row(m, 0.0);
  const std::size_t span = find_span(knots, 3, m + 3, u);
  const auto n = basis_functions(span, u, 3, knots);
  for (std::size_t k = 0; k <= 3; ++k) {
    if (span + k < 3) continue;
    row[(span + k - 3) % m] += n[k];
  }
  return row;
}

// The same row as a window: the columns between the first and last touched one, which spans
// the whole row when the basis wraps past the last column.
RowWindow periodic_window(const std::vector<double>& knots, std::size_t m, double u) {
  const std::size_t span = find_span(knots, 3, m + 3, u);
  const auto n = basis_functions(span, u, 3, knots);
  std::size_t cols[4] = {0, 0, 0, 0};
  std::size_t used = 0, lo = m, hi = 0;
  for (std::size_t k = 0; k <= 3; ++k) {
    if (span + k < 3) continue;
    cols[k] = (span + k - 3) % m;
    lo = std::min(lo, cols[k]);
    hi = std::max(hi, cols[k]);
    ++used;
  }
  RowWindow row;
  if (used == 0) return row;
  row.first = lo;
  row.values.assign(hi - lo + 1, 0.0);
  for (std::size_t k = 0; k <= 3; ++k)
    if (span + k >= 3) row.values[cols[k] - lo] += n[k];
  return row;
}

// The spline of m periodic control points: the points followed by the first three again.
Spline periodic_spline(std::vector<double> knots, std::vector<Vec2> control, const std::vector<Vec2>& points) {
  for (std::size_t i = 0; i < 3; ++i) control.push_back(control[i % control.size()]);
  Spline s;
  s.degree = 3;
  s.knots = std::move(knots);
  s.control = std::move(control);
  s.fit = points;
  s.closed = true;
  return s;
}

std::optional<Spline> approximation_candidate(const std::vector<Vec2>& p, const std::vector<double>& u,
                                              std::size_t m, double tolerance) {
  const std::size_t c = p.size();
  // Resample the closed parameters at m + 1 evenly spread positions.
  std::vector<double> w(m + 1);
  for (std::size_t i = 0; i <= m; ++i) {
    const double s = static_cast<double>(i) * static_cast<double>(c) / static_cast<double>(m);
    const std::size_t k = std::min(static_cast<std::size_t>(s), c - 1);
    const double f = s - static_cast<double>(k);
    w[i] = (1 - f) * u[k] + f * u[k + 1];
    if (i > 0 && std::fabs(w[i] - w[i - 1]) <= 1e-12) return std::nullopt;
  }
  std::vector<double> knots = periodic_knots(w, m);

  Matrix a(m, std::vector<double>(m, 0.0));
  std::vector<double> bx(m, 0.0), by(m, 0.0);
  for (std::size_t i = 0; i < c; ++i) {
    const std::vector<double> r = periodic_row(knots, m, u[i]);
    for (std::size_t ai = 0; ai < m; ++ai) {
      if (r[ai] == 0.0) continue;
      bx[ai] += p[i].x * r[ai];
      by[ai] += p[i].y * r[ai];
      for (std::size_t bi = 0; bi < m; ++bi) a[ai][bi] += r[bi] * r[ai];
    }
  }
  auto control = fit_detail::solve_points(std::move(a), std::move(bx), std::move(by));
  if (!control || !fit_detail::all_finite(*control)) return std::nullopt;
  Spline cand = periodic_spline(std::move(knots), std::move(*control), p);

  const bool valid = spline_is_valid(cand);
  const Vec2 first = cand.control.empty() ? Vec2{} : cand.control.front();
  const double lo = cand.knots[3], hi = cand.knots[m + 3];
  for (std::size_t i = 0; i < c; ++i) {
    const Vec2 q = valid ? spline_point_clamped(cand, u[i], lo, hi) : first;
    if ((p[i] - q).length() > tolerance) return std::nullopt;  // a NaN distance does not reject
  }
  return cand;
}

std::optional<Spline> approximate(const std::vector<Vec2>& p, const std::vector<double>& u, double tolerance) {
  std::optional<Spline> best;
  std::size_t lo = 4, hi = p.size() - 1;
  while (lo <= hi) {
    const std::size_t m = lo + (hi - lo) / 2;
    if (auto cand = approximation_candidate(p, u, m, tolerance)) {
      best = std::move(cand);
      hi = m - 1;
    } else {
      lo = m + 1;
    }
  }
  return best;
}

// The unit tangent at Q0 of the cubic through Q0..Q3 over centripetal (square-root chord)
// parameters; absent when two of them coincide or the derivative vanishes.
std::optional<Vec2> estimate_closing_tangent(const std::vector<Vec2>& q) {
  double t[4] = {0, 0, 0, 0};
  for (int j = 1; j <= 3; ++j) {
    const double r = std::sqrt((q[j] - q[j - 1]).length());
    if (!(r > 0.0) || !std::isfinite(r)) return std::nullopt;
    t[j] = t[j - 1] + r;
  }
  // Derivatives at 0 of the Lagrange basis polynomials over t0 = 0, t1, t2, t3.
  Vec2 d = q[0] * -(1 / t[1] + 1 / t[2] + 1 / t[3]);
  for (int j = 1; j <= 3; ++j) {
    double l = 1 / t[j];
    for (int k = 1; k <= 3; ++k)
      if (k != j) l *= t[k] / (t[k] - t[j]);
    d += q[j] * l;
  }
  const double len = d.length();
  if (!(len > 0.0) || !std::isfinite(len)) return std::nullopt;
  return d / len;
}

std::optional<ClosedFit> chord_closing(const std::vector<Vec2>& p, const std::optional<Vec2>& start_tangent) {
  std::vector<Vec2> work = p;
  work.push_back(p.front());
  const std::optional<Vec2> tangent = start_tangent ? start_tangent : estimate_closing_tangent(work);
  if (!tangent) return std::nullopt;
  auto s = fit_chord_cubic(work, tangent, tangent);
  if (!s) return std::nullopt;
  s->fit = p;
  s->closed = true;
  return ClosedFit{std::move(*s), tangent};
}

std::optional<Spline> periodic_interpolation(const std::vector<Vec2>& p, const std::vector<double>& u) {
  const std::size_t c = p.size();
  std::vector<double> knots = periodic_knots(u, c);
  fit_detail::SparseMatrix a(c);
  std::vector<double> bx(c), by(c);
  for (std::size_t i = 0; i < c; ++i) {
    a[i] = periodic_window(knots, c, u[i]);
    bx[i] = p[i].x;
    by[i] = p[i].y;
  }
  auto control = fit_detail::solve_points(std::move(a), std::move(bx), std::move(by));
  if (!control || !fit_detail::all_finite(*control)) return std::nullopt;
  return periodic_spline(std::move(knots), std::move(*control), p);
}

}  // namespace

Spline fit_closed_fallback(const std::vector<Vec2>& points, KnotParam kind) {
  std::vector<Vec2> run = points;
  if (!run.empty()) run.push_back(run.front());
  FitOptions o;
  o.knots = kind;
  Spline s = fit_open_run(run, o);
  s.fit = points;
  s.closed = true;
  return s;
}

ClosedFit fit_closed(const std::vector<Vec2>& points, KnotParam kind, double tolerance,
                     const std::optional<Vec2>& start_tangent) {
  const std::size_t c = points.size();
  if (c < 3 || c > kMaxClosedPoints) return {fit_closed_fallback(points, kind), std::nullopt};
  const std::vector<double> u = fit_parameters(points, kind, true);
  if (tolerance > 0.0 && c >= kMinApproxPoints && c <= kMaxApproxPoints) {
    if (auto s = approximate(points, u, tolerance)) return {std::move(*s), std::nullopt};
  }
  if (kind == KnotParam::Chord) {
    if (auto f = chord_closing(points, start_tangent)) return std::move(*f);
  }
  if (auto s = periodic_interpolation(points, u)) return {std::move(*s), std::nullopt};
  return {fit_closed_fallback(points, kind), std::nullopt};
}

}  // namespace ovik::geom
