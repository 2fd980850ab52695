// Fitting one open run of distinct points: approximation within a tolerance, chord-length and
// general interpolation, and the control-polygon fallback.

#include <algorithm>
#include <cmath>

#include "geom/nurbs.hpp"
#include "geom/spline_fit.hpp"
#include "geom/spline_fit_detail.hpp"

namespace ovik::geom {

namespace fit_detail {

std::optional<std::vector<Vec2>> solve_points(SparseMatrix a, std::vector<double> bx, std::vector<double> by) {
  auto x = solve_banded_rows(a, std::move(bx));
  if (!x) return std::nullopt;
  auto y = solve_banded_rows(std::move(a), std::move(by));
  if (!y) return std::nullopt;
  std::vector<Vec2> out(x->size());
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = {(*x)[i], i < y->size() ? (*y)[i] : 0.0};
  return out;
}

std::optional<std::vector<Vec2>> solve_points(Matrix a, std::vector<double> bx, std::vector<double> by) {
  SparseMatrix rows;
  rows.reserve(a.size());
  for (auto& r : a) rows.push_back({0, std::move(r)});
  return solve_points(std::move(rows), std::move(bx), std::move(by));
}

RowWindow basis_window(const std::vector<double>& knots, std::size_t p, std::size_t m, double u) {
  RowWindow row;
  const std::size_t span = find_span(knots, p, m, u);
  const auto n = basis_functions(span, u, p, knots);
  for (std::size_t k = 0; k <= p; ++k) {
    if (span + k < p) continue;
    const std::size_t col = span + k - p;
    if (col >= m) break;
    if (row.values.empty()) row.first = col;
    row.values.push_back(n[k]);
  }
  return row;
}

bool all_finite(const std::vector<Vec2>& points) {
  return std::all_of(points.begin(), points.end(), [](Vec2 p) { return p.is_finite(); });
}

}  // namespace fit_detail

namespace {

using fit_detail::kMaxApproxPoints;
using fit_detail::kMinApproxPoints;
using fit_detail::Matrix;
using fit_detail::SparseMatrix;

// Runs longer than this are not interpolated.
constexpr std::size_t kMaxInterpolationPoints = 4096;

Spline make_spline(std::size_t degree, std::vector<double> knots, std::vector<Vec2> control) {
  Spline s;
  s.degree = degree;
  s.knots = std::move(knots);
  s.control = std::move(control);
  return s;
}

double at_or(const std::vector<double>& v, std::size_t i, double fallback) { return i < v.size() ? v[i] : fallback; }

// The sum of the distances between consecutive points, at least 1e-12.
double chord_length(const std::vector<Vec2>& q) {
  double l = 0.0;
  for (std::size_t i = 1; i < q.size(); ++i) l += (q[i] - q[i - 1]).length();
  return std::fmax(l, 1e-12);
}

// The row of basis values at u for a spline of degree p with m control points.
std::vector<double> basis_row(const std::vector<double>& knots, std::size_t p, std::size_t m, double u) {
  std::vector<double> row(m, 0.0);
  const std::size_t span = find_span(knots, p, m, u);
  const auto n = basis_functions(span, u, p, knots);
  for (std::size_t k = 0; k <= p; ++k) {
    if (span + k < p) continue;
    const std::size_t col = span + k - p;
    if (col < m) row[col] = n[k];
  }
  return row;
}

// The largest distance between the points and the candidate at their parameters (NaN
// distances ignored); an invalid candidate is measured by its first control point.
double fit_error(const Spline& cand, const std::vector<Vec2>& q, const std::vector<double>& u, double lo, double hi) {
  const bool valid = spline_is_valid(cand);
  const Vec2 fallback = cand.control.empty() ? Vec2{} : cand.control.front();
  double e = 0.0;
  for (std::size_t i = 0; i < q.size(); ++i) {
    const Vec2 p = valid ? spline_point_clamped(cand, at_or(u, i, 0.0), lo, hi) : fallback;
    const double d = (q[i] - p).length();
    if (d > e) e = d;  // NaN never raises the error
  }
  return e;
}

// One least-squares candidate with h control points: the end control points fixed at the end
// points (and the next ones fixed by the tangents), the others from the normal equations.
std::optional<Spline> approximation_candidate(const std::vector<Vec2>& q, const std::vector<double>& u,
                                              std::size_t h, const FitOptions& o, Vec2 ts, Vec2 te) {
  const std::size_t n = q.size();
  std::vector<double> knots = approximation_knots(u, h, 3);
  std::vector<std::optional<Vec2>> fixed(h);
  fixed[0] = q[0];
  fixed[h - 1] = q[n - 1];
  if (o.start_tangent) fixed[1] = q[0] + ts * (at_or(knots, 4, 1.0) / 3);
  if (o.end_tangent) fixed[h - 2] = q[n - 1] - te * ((1 - at_or(knots, h - 1, 0.0)) / 3);

  std::vector<std::size_t> free;
  for (std::size_t j = 0; j < h; ++j)
    if (!fixed[j]) free.push_back(j);
  const std::size_t f = free.size();

  Matrix a(f, std::vector<double>(f, 0.0));
  std::vector<double> bx(f, 0.0), by(f, 0.0);
  for (std::size_t i = 1; i + 1 < n; ++i) {
    const std::vector<double> r = basis_row(knots, 3, h, u[i]);
    Vec2 rest = q[i];
    for (std::size_t j = 0; j < h; ++j)
      if (fixed[j]) rest -= *fixed[j] * r[j];
    for (std::size_t ai = 0; ai < f; ++ai) {
      const double ra = r[free[ai]];
      if (ra == 0.0) continue;
      bx[ai] += rest.x * ra;
      by[ai] += rest.y * ra;
      for (std::size_t bi = 0; bi < f; ++bi) a[ai][bi] += r[free[bi]] * ra;
    }
  }

  std::vector<Vec2> control(h);
  for (std::size_t j = 0; j < h; ++j)
    if (fixed[j]) control[j] = *fixed[j];
  if (f > 0) {
    auto sol = fit_detail::solve_points(std::move(a), std::move(bx), std::move(by));
    if (!sol || sol->size() != f) return std::nullopt;
    for (std::size_t ai = 0; ai < f; ++ai) control[free[ai]] = (*sol)[ai];
  }
  if (!fit_detail::all_finite(control)) return std::nullopt;

  Spline cand = make_spline(3, std::move(knots), std::move(control));
  const double e = fit_error(cand, q, u, at_or(cand.knots, 3, 0.0), at_or(cand.knots, h, 1.0));
  if (!(e <= o.tolerance)) return std::nullopt;
  return cand;
}

// The fewest control points (between 4 and n - 1) whose candidate lies within the tolerance,
// found by bisection.
std::optional<Spline> approximate(const std::vector<Vec2>& q, const std::vector<double>& u, const FitOptions& o,
                                  Vec2 ts, Vec2 te) {
  std::optional<Spline> best;
  std::size_t lo = 4, hi = q.size() - 1;
  while (lo <= hi) {
    const std::size_t h = lo + (hi - lo) / 2;
    if (auto cand = approximation_candidate(q, u, h, o, ts, te)) {
      best = std::move(cand);
      hi = h - 1;
    } else {
      lo = h + 1;
    }
  }
  return best;
}

// Interpolation with averaged knots; tangent rows (scaled tangents) sit below the point rows.
std::optional<Spline> general_interpolation(const std::vector<Vec2>& q, const std::vector<double>& u,
                                            const FitOptions& o, Vec2 ts, Vec2 te) {
  InterpolationKnots ik = interpolation_knots(u, o.start_tangent.has_value(), o.end_tangent.has_value());
  const std::size_t p = ik.degree;
  if (ik.knots.size() < p + 1) return std::nullopt;
  const std::size_t m = ik.knots.size() - p - 1;
  const std::size_t rows = q.size() + (o.start_tangent ? 1 : 0) + (o.end_tangent ? 1 : 0);
  if (m < 2 || rows != m) return std::nullopt;

  SparseMatrix a(m);
  std::vector<double> bx(m, 0.0), by(m, 0.0);
  for (std::size_t i = 0; i < q.size(); ++i) {
    a[i] = fit_detail::basis_window(ik.knots, p, m, u[i]);
    bx[i] = q[i].x;
    by[i] = q[i].y;
  }
  std::size_t row = q.size();
  const double pd = static_cast<double>(p);
  if (o.start_tangent) {
    const double s = p + 1 < ik.knots.size() ? std::fmax(ik.knots[p + 1], 1e-12) : 1.0;
    a[row] = {0, {-pd / s, pd / s}};
    bx[row] = ts.x;
    by[row] = ts.y;
    ++row;
  }
  if (o.end_tangent) {
    const double s = std::fmax(1 - at_or(ik.knots, m - 1, 0.0), 1e-12);
    a[row] = {m - 2, {-pd / s, pd / s}};
    bx[row] = te.x;
    by[row] = te.y;
  }
  auto control = fit_detail::solve_points(std::move(a), std::move(bx), std::move(by));
  if (!control || !fit_detail::all_finite(*control)) return std::nullopt;
  return make_spline(p, std::move(ik.knots), std::move(*control));
}

}  // namespace

Spline clamped_uniform_spline(std::vector<Vec2> control, std::size_t degree) {
  const std::size_t count = control.size();
  std::size_t p = degree == 0 ? 1 : degree;
  p = std::min(p, count > 1 ? count - 1 : 1);
  std::vector<double> knots(p + 1, 0.0);
  const std::size_t c = count > p + 1 ? count - p - 1 : 0;
  for (std::size_t j = 1; j <= c; ++j) knots.push_back(static_cast<double>(j) / static_cast<double>(c + 1));
  knots.insert(knots.end(), p + 1, 1.0);
  return make_spline(p, std::move(knots), std::move(control));
}

Spline control_polygon_spline(const std::vector<Vec2>& points) {
  const std::size_t n = points.size();
  Spline s = clamped_uniform_spline(points, n == 0 ? 0 : std::min<std::size_t>(n - 1, 3));
  s.fit = points;
  return s;
}

std::vector<double> fit_parameters(const std::vector<Vec2>& points, KnotParam kind, bool closed) {
  const std::size_t c = points.size();
  const std::size_t count = closed ? c + 1 : c;
  std::vector<double> u;
  if (count == 0) return u;
  u.reserve(count);
  u.push_back(0.0);
  for (std::size_t i = 1; i < count; ++i) {
    const double d = (points[i % c] - points[i - 1]).length();
    double step = 1.0;
    if (kind == KnotParam::Chord) step = std::fmax(d, 1e-12);
    if (kind == KnotParam::SqrtChord) step = std::fmax(std::sqrt(d), 1e-12);
    u.push_back(u.back() + step);
  }
  const double total = std::fmax(u.back(), 1e-300);
  for (double& v : u) v /= total;
  return u;
}

InterpolationKnots interpolation_knots(const std::vector<double>& params, bool start_tangent, bool end_tangent) {
  std::vector<double> ext;
  if (start_tangent && !params.empty()) ext.push_back(params.front());
  ext.insert(ext.end(), params.begin(), params.end());
  if (end_tangent && !params.empty()) ext.push_back(params.back());
  const std::size_t big_n = ext.size();
  const std::size_t p = std::clamp<std::size_t>(big_n > 0 ? big_n - 1 : 0, 1, 3);

  InterpolationKnots out;
  out.degree = p;
  out.knots.assign(p + 1, 0.0);
  for (std::size_t j = 1; j + p + 1 <= big_n; ++j) {
    double sum = 0.0;
    for (std::size_t i = j; i < j + p; ++i) sum += ext[i];
    out.knots.push_back(sum / static_cast<double>(p));
  }
  out.knots.insert(out.knots.end(), p + 1, 1.0);
  return out;
}

std::vector<double> approximation_knots(const std::vector<double>& params, std::size_t control_count,
                                        std::size_t degree) {
  const std::size_t p = degree;
  std::vector<double> knots(p + 1, 0.0);
  const std::size_t k = params.size();
  if (control_count > p && k > 0) {
    const std::size_t r = control_count - p;
    const double d = static_cast<double>(k) / static_cast<double>(r);
    const double top = k > 1 ? static_cast<double>(k - 1) : 1.0;
    for (std::size_t j = 1; j < r; ++j) {
      const double jd = static_cast<double>(j) * d;
      const double i = std::clamp(std::floor(jd), 1.0, top);
      const double alpha = jd - i;
      const auto ii = static_cast<std::size_t>(i);
      knots.push_back((1 - alpha) * at_or(params, ii - 1, 0.0) + alpha * at_or(params, ii, 0.0));
    }
  }
  knots.insert(knots.end(), p + 1, 1.0);
  return knots;
}

std::optional<Spline> fit_chord_cubic(const std::vector<Vec2>& points, const std::optional<Vec2>& start_tangent,
                                      const std::optional<Vec2>& end_tangent) {
  const std::size_t n = points.size();
  if (n < 2) return std::nullopt;
  std::vector<double> s(n, 0.0);
  for (std::size_t i = 1; i < n; ++i) {
    const double d = (points[i] - points[i - 1]).length();
    if (!(d > 0.0) || !std::isfinite(d)) return std::nullopt;
    s[i] = s[i - 1] + d;
  }
  const double total = s[n - 1];
  std::vector<double> u(4, 0.0);
  u.insert(u.end(), s.begin() + 1, s.end() - 1);
  u.insert(u.end(), 4, total);

  const std::size_t m = n + 2;
  SparseMatrix a(m);
  std::vector<double> bx(m, 0.0), by(m, 0.0);
  if (start_tangent) {
    const double k = 3 / (u[4] - u[1]);
    a[0] = {0, {-k, k}};
    bx[0] = start_tangent->x;
    by[0] = start_tangent->y;
  } else {  // zero second derivative
    const double k = 1 / (u[4] - u[1]), c = 1 / (u[5] - u[2]);
    a[0] = {0, {k, -(k + c), c}};
  }
  for (std::size_t j = 1; j <= n; ++j) {
    a[j] = fit_detail::basis_window(u, 3, m, s[j - 1]);
    bx[j] = points[j - 1].x;
    by[j] = points[j - 1].y;
  }
  if (end_tangent) {
    const double h = 3 / (u[n + 4] - u[n + 1]);
    a[n + 1] = {n, {-h, h}};
    bx[n + 1] = end_tangent->x;
    by[n + 1] = end_tangent->y;
  } else {
    const double h = 1 / (u[n + 4] - u[n + 1]), g = 1 / (u[n + 3] - u[n]);
    a[n + 1] = {n - 1, {g, -(g + h), h}};
  }
  auto control = fit_detail::solve_points(std::move(a), std::move(bx), std::move(by));
  if (!control || !fit_detail::all_finite(*control)) return std::nullopt;
  return make_spline(3, std::move(u), std::move(*control));
}

Spline fit_open_run(const std::vector<Vec2>& points, const FitOptions& options) {
  const std::size_t n = points.size();
  const auto finish = [&](Spline s) {
    s.weights.clear();
    s.fit = points;
    s.closed = false;
    s.fit_opts = FitOptions{};
    return s;
  };
  if (n < 2) return finish(make_spline(1, {0, 0, 1, 1}, points));
  const bool no_tangents = !options.start_tangent && !options.end_tangent;
  if (n == 2 && no_tangents && options.knots != KnotParam::Chord) return finish(clamped_uniform_spline(points, 1));

  const std::vector<double> u = fit_parameters(points, options.knots, false);
  const double l = chord_length(points);
  const Vec2 ts = options.start_tangent.value_or(Vec2{}) * l;
  const Vec2 te = options.end_tangent.value_or(Vec2{}) * l;

  if (options.tolerance > 0.0 && n >= kMinApproxPoints && n <= kMaxApproxPoints) {
    if (auto s = approximate(points, u, options, ts, te)) return finish(std::move(*s));
  }
  if (n > kMaxInterpolationPoints) return finish(control_polygon_spline(points));
  if (options.knots == KnotParam::Chord) {
    if (auto s = fit_chord_cubic(points, options.start_tangent, options.end_tangent)) return finish(std::move(*s));
  }
  if (auto s = general_interpolation(points, u, options, ts, te)) return finish(std::move(*s));
  return finish(control_polygon_spline(points));
}

}  // namespace ovik::geom
