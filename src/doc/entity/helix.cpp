#include "doc/entity/helix.hpp"

#include <algorithm>
#include <cmath>

#include "geom/spline_fit.hpp"

namespace ovik::doc {

namespace {

// The signed angle the helix turns through from base to top.
double winding(const Helix& h) {
  const double w = h.turns * geom::kTwoPi;
  return h.ccw ? w : -w;
}

std::size_t sample_intervals(double turns) {
  if (!std::isfinite(turns)) return 8;
  const double n = std::ceil(8.0 * std::min(std::max(turns, 0.001), 500.0));
  return n < 5.0 ? 4 : static_cast<std::size_t>(n);
}

}  // namespace

std::vector<double> helix_control_parameters(std::span<const double> knots, std::size_t p, double k0, double range,
                                             double a, double w, std::size_t first, std::size_t last,
                                             double fallback) {
  std::vector<double> out;
  if (last <= first) return out;
  p = std::max<std::size_t>(p, 1);
  out.reserve(last - first);
  for (std::size_t q = first; q < last; ++q) {
    double sum = 0.0;
    for (std::size_t k = q + 1; k <= q + p; ++k) sum += k < knots.size() ? knots[k] : fallback;
    const double g = sum / static_cast<double>(p);
    const double u = std::clamp((g - k0) / range, 0.0, 1.0);
    out.push_back(a + u * w);
  }
  return out;
}

HelixSpline helix_spline(const Helix& h) {
  const std::size_t n = sample_intervals(h.turns);
  const double w = winding(h);
  std::vector<Vec2> samples;
  samples.reserve(n + 1);
  for (std::size_t i = 0; i <= n; ++i) {
    const double s = static_cast<double>(i) / static_cast<double>(n);
    const double a = h.startAngle + s * w;
    const double r = h.baseRadius + s * (h.topRadius - h.baseRadius);
    samples.push_back({h.center.x + r * std::cos(a), h.center.y + r * std::sin(a)});
  }
  HelixSpline out;
  out.spline = geom::fit_spline(samples, false, geom::normalize_fit_data(geom::FitOptions{}));

  const auto& knots = out.spline.knots;
  const std::size_t p = out.spline.degree;
  const std::size_t m = out.spline.control.size();
  const double k0 = p < knots.size() ? knots[p] : 0.0;
  const double k1 = m < knots.size() ? knots[m] : 1.0;
  const double span = k1 - k0 > 1e-12 ? k1 - k0 : 1.0;
  out.elevations =
      helix_control_parameters(knots, std::max<std::size_t>(p, 1), k0, span, h.center.z, h.height, 0, m, k1);
  return out;
}

geom::Spline helix_to_spline(const Helix& h) { return helix_spline(h).spline; }

Helix sanitize_helix(const Helix& h) {
  auto finite_or = [](double v, double fallback) { return std::isfinite(v) ? v : fallback; };
  Helix out = h;
  out.center = {finite_or(h.center.x, 0.0), finite_or(h.center.y, 0.0), finite_or(h.center.z, 0.0)};
  out.startAngle = finite_or(h.startAngle, 0.0);
  out.baseRadius = std::isfinite(h.baseRadius) ? std::min(std::fabs(h.baseRadius), 1e12) : 1.0;
  out.topRadius = std::isfinite(h.topRadius) ? std::min(std::fabs(h.topRadius), 1e12) : out.baseRadius;
  out.height = std::clamp(finite_or(h.height, 0.0), -1e12, 1e12);
  out.turns = std::clamp(finite_or(h.turns, 3.0), 0.001, 500.0);
  return out;
}

Vec3 helix_start_point(const Helix& h) {
  const double phi = h.startAngle;
  return {h.center.x + h.baseRadius * std::cos(phi), h.center.y + h.baseRadius * std::sin(phi), h.center.z};
}

Vec3 helix_end_point(const Helix& h) {
  const double phi = h.startAngle + winding(h);
  return {h.center.x + h.topRadius * std::cos(phi), h.center.y + h.topRadius * std::sin(phi),
          h.center.z + h.height};
}

}  // namespace ovik::doc
