#include "geom/arclength.hpp"

#include <algorithm>
#include <vector>

namespace ovik::geom {

namespace {

// Break points closer than this to the previous kept one are dropped.
constexpr double kBreakEps = 1e-15;

// Quarters of the knot spans covering [from, to]: break points at every knot strictly inside,
// each span between break points cut into four equal parts.
std::vector<std::pair<double, double>> span_quarters(const Spline& s, double from, double to) {
  std::vector<double> breaks{from};
  const auto keep = [&](double v) {
    if (std::fabs(v - breaks.back()) >= kBreakEps) breaks.push_back(v);
  };
  for (double k : s.knots)
    if (from < k && k < to) keep(k);
  keep(to);

  std::vector<std::pair<double, double>> quarters;
  quarters.reserve((breaks.size() - 1) * 4);
  for (std::size_t i = 0; i + 1 < breaks.size(); ++i) {
    const double d = breaks[i], e = breaks[i + 1];
    for (int j = 0; j < 4; ++j) {
      quarters.emplace_back(d + j * (e - d) * 0.25, d + (j + 1) * (e - d) * 0.25);
    }
  }
  return quarters;
}

double clamp_to(double t, const SplineDomain& d) {
  if (t < d.lo) t = d.lo;
  if (t > d.hi) t = d.hi;
  return t;
}

// The speed integral of a spline piece, with the raw derivative (non-finite values propagate).
double spline_piece_length(const Spline& s, double a, double b) {
  return curve_length(a, b, [&](double t) { return spline_derivative_at(s, t); });
}

// The same with non-finite derivatives read as zero, for the walks.
double spline_piece_length_finite(const Spline& s, double a, double b) {
  return curve_length(a, b, [&](double t) { return spline_derivative_finite(s, t); });
}

double ellipse_piece_length(const EllipticArc& e, double a, double b) {
  return curve_length(a, b, [&](double t) { return ellipse_derivative(e, t); });
}

// Pieces per full turn when measuring an ellipse.
constexpr double kEllipsePiecesPerTurn = 128.0;

}  // namespace

double spline_length_between(const Spline& s, double a, double b) {
  if (!spline_is_valid(s) || !std::isfinite(a) || !std::isfinite(b)) return 0.0;
  const SplineDomain dom = spline_domain(s);
  const double from = clamp_to(std::min(a, b), dom);
  const double to = clamp_to(std::max(a, b), dom);
  double sum = 0.0;
  for (const auto& [qa, qb] : span_quarters(s, from, to)) sum += spline_piece_length(s, qa, qb);
  return sum;
}

double spline_length_or_zero(const Spline& s, double a, double b) {
  const double l = spline_length_between(s, a, b);
  return std::isfinite(l) ? l : 0.0;
}

std::optional<double> spline_length_opt(const Spline& s) {
  const SplineDomain dom = spline_domain(s);
  const double l = spline_length_between(s, dom.lo, dom.hi);
  if (!std::isfinite(l)) return std::nullopt;
  return l;
}

double spline_domain_length(const Spline& s) { return spline_length_opt(s).value_or(0.0); }

double spline_param_at_distance(const Spline& s, double start, double distance) {
  const SplineDomain dom = spline_domain(s);
  if (!spline_is_valid(s)) return std::isfinite(start) ? start : dom.lo;
  const double s0 = std::isfinite(start) ? clamp_to(start, dom) : dom.lo;
  if (distance == 0.0 || !std::isfinite(distance)) return s0;

  const bool forward = distance > 0.0;
  auto quarters = forward ? span_quarters(s, s0, dom.hi) : span_quarters(s, dom.lo, s0);
  if (!forward) std::reverse(quarters.begin(), quarters.end());

  const double target = std::fabs(distance);
  double total = 0.0;
  for (const auto& [qa, qb] : quarters) {
    const double len = spline_piece_length_finite(s, qa, qb);
    if (len > 0.0 && total + len >= target) {
      const double rest = target - total;
      const double t0 = forward ? qa : qb;
      double near = t0, far = forward ? qb : qa;
      for (int i = 0; i < 60; ++i) {
        const double w = base::midpoint(near, far);
        const double l = spline_piece_length_finite(s, std::min(t0, w), std::max(t0, w));
        if (l < rest) {
          near = w;
        } else {
          far = w;
        }
      }
      return base::midpoint(near, far);
    }
    total += len;
  }
  return forward ? dom.hi : dom.lo;
}

double ellipse_length_between(const EllipticArc& e, double from, double span) {
  if (!(span > 0.0) || !std::isfinite(span) || !std::isfinite(from)) return 0.0;
  const double pieces = std::clamp(std::ceil(span / kTwoPi * kEllipsePiecesPerTurn), 1.0, 512.0);
  const int n = static_cast<int>(pieces);
  double sum = 0.0;
  for (int i = 0; i < n; ++i) {
    sum += ellipse_piece_length(e, from + i * span / n, from + (i + 1) * span / n);
  }
  return std::isfinite(sum) ? sum : 0.0;
}

double ellipse_arc_length(const EllipticArc& e) {
  if (!std::isfinite(e.start_param)) return 0.0;
  double sweep = normalize_angle(e.end_param - e.start_param);
  if (sweep <= 1e-9) sweep = kTwoPi;
  return ellipse_length_between(e, e.start_param, sweep);
}

EllipseParam ellipse_param_at_length(const EllipticArc& e, double start, double length) {
  double perimeter = 0.0;
  for (int i = 0; i < 128; ++i) {
    perimeter += ellipse_piece_length(e, i * kTwoPi / 128, (i + 1) * kTwoPi / 128);
  }
  if (!std::isfinite(perimeter)) perimeter = 0.0;
  const double target = std::fabs(length);
  if (!std::isfinite(start) || !std::isfinite(length) || perimeter <= 1e-9 || target >= perimeter) {
    return {false, start};
  }
  const bool forward = length >= 0.0;
  double lo = 0.0, hi = kTwoPi;
  for (int i = 0; i < 80; ++i) {
    const double t = base::midpoint(lo, hi);
    double measured = 0.0;
    if (forward) {
      measured = ellipse_length_between(e, start, t);
    } else {
      const double from = start - t;
      measured = std::isfinite(from) ? ellipse_length_between(e, from, t) : 0.0;
    }
    if (target > measured) {
      lo = t;
    } else {
      hi = t;
    }
  }
  const double t = base::midpoint(lo, hi);
  return {true, forward ? start + t : start - t};
}

}  // namespace ovik::geom
