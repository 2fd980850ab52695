#include "render/linetype.hpp"

#include <algorithm>
#include <cmath>

namespace ovik::render {
namespace {

std::vector<double> scaled_values(const doc::Linetype& lt, double scale) {
  const double s = effective_linetype_scale(scale);
  std::vector<double> v;
  v.reserve(lt.pattern.size());
  for (const doc::LinetypeElement& e : lt.pattern) v.push_back(e.length * s);
  return v;
}

double sum_abs(std::span<const double> v) {
  double p = 0.0;
  for (double x : v) p += std::abs(x);
  return p;
}

}  // namespace

double effective_linetype_scale(double scale) noexcept { return std::isfinite(scale) && scale > 0.0 ? scale : 1.0; }

double pattern_length(const doc::Linetype& linetype) {
  double p = 0.0;
  for (const doc::LinetypeElement& e : linetype.pattern) p += std::abs(e.length);
  return p;
}

doc::Linetype linetype_from_dashes(std::string_view name, std::string_view description, std::span<const double> lengths) {
  doc::Linetype lt;
  lt.name = name;
  lt.description = description;
  for (double l : lengths) {
    doc::LinetypeElement e;
    e.length = l;
    lt.pattern.push_back(std::move(e));
  }
  return lt;
}

std::optional<std::vector<DashSpan>> dash_spans(double L, std::span<const double> v, DashMode mode, double phase,
                                                double min_pattern_length) {
  const double P = sum_abs(v);
  const double n = static_cast<double>(v.size());
  if (!(L >= P) || !std::isfinite(L) || P <= 1e-12) return std::nullopt;
  if (min_pattern_length > 0.0 && L / P > 50000.0) return std::nullopt;
  if (n * (L / P + 2.0) > 2000000.0) return std::nullopt;

  // The dashes and dots of one pattern: (start, length).
  std::vector<std::pair<double, double>> dashes;
  std::vector<double> starts(v.size());
  double pos = 0.0;
  for (std::size_t i = 0; i < v.size(); ++i) {
    starts[i] = pos;
    if (v[i] >= 0.0) dashes.emplace_back(pos, v[i]);
    pos += std::abs(v[i]);
  }
  std::vector<DashSpan> out;
  if (dashes.empty()) return out;

  if (mode == DashMode::Fitted) {
    const double r = std::max(1.0, std::round(L / P));
    const double f = L / (P * r);
    const double period = P * f;
    double o = 0.0;
    if (std::isfinite(phase)) {
      o = std::fmod(phase, period);
      if (o < 0.0) o += period;
    }
    const auto passes = static_cast<long long>(r);
    for (long long k = -1; k <= passes; ++k)
      for (const auto& [start, len] : dashes) {
        const double a = start * f + double(k) * period + o;
        if (len != 0.0) {
          const double b = std::min(a + len * f, L), a2 = std::max(a, 0.0);
          if (a2 < b) out.push_back({a2, b});
        } else if (a >= 0.0 && a < L) {
          out.push_back({a, a});
        }
      }
    return out;
  }

  const double g = std::floor(L / P + 1e-9);
  if (v[0] >= 0.0) {
    const std::size_t nd = dashes.size();
    const auto N = static_cast<std::size_t>(double(nd) * g);
    const double h = (g * P + v[0] - L) / 2.0;
    out.reserve(N + 1);
    out.push_back(v[0] == 0.0 ? DashSpan{0.0, 0.0} : DashSpan{0.0, v[0] - h});
    for (std::size_t k = 1; k < N; ++k) {
      const double q = double(k / nd);
      const auto& [start, len] = dashes[k % nd];
      const double a = q * P + start - h;
      out.push_back({a, a + len});
    }
    out.push_back(v[0] == 0.0 ? DashSpan{L, L} : DashSpan{g * P - h, L});
    return out;
  }

  const double e = (L - g * P + v[0]) / 2.0;
  if (e >= 0.0) {
    out.push_back({0.0, e});
    double h = e;
    const auto count = static_cast<std::size_t>(g) * v.size();
    for (std::size_t i = 1; i < count; ++i) {
      const double value = v[i % v.size()];
      if (value >= 0.0) out.push_back({h, h + value});
      h += std::abs(value);
    }
    if (e > 0.0) out.push_back({h, std::min(h + 2.0 * e, L)});
  } else {
    const double m = (g * P + v[0] - L) / 2.0;
    const double L2 = L + m;
    double u = 0.0;
    const auto count = (static_cast<std::size_t>(g) + 2) * v.size();
    for (std::size_t i = 0; i < count; ++i) {
      const double value = v[i % v.size()];
      const double w = u + std::abs(value);
      if (value >= 0.0) {
        const double a = std::max(u, m), b = std::min(w, L2);
        if (a < b || (value == 0.0 && m <= u && u <= L2)) out.push_back({a - m, b - m});
      }
      u = w;
    }
  }
  std::stable_sort(out.begin(), out.end(), [](DashSpan x, DashSpan y) {
    return std::strong_order(x.start, y.start) < 0;
  });
  return out;
}

std::optional<std::vector<DashSpan>> dash_length(double length, const doc::Linetype& linetype, double scale,
                                                 double min_pattern_length, DashMode mode, double phase) {
  if (!(length > 0.0) || linetype.pattern.empty()) return std::nullopt;
  const std::vector<double> v = scaled_values(linetype, scale);
  const double P = sum_abs(v);
  if (!(P > 1e-12) || P < min_pattern_length) return std::nullopt;
  return dash_spans(length, v, mode, phase, min_pattern_length);
}

std::pair<Vec2, std::size_t> point_at_distance(std::span<const Vec2> points, std::span<const double> c, double x) {
  if (points.empty() || c.size() != points.size()) return {points.empty() ? Vec2{} : points[0], 0};
  const std::size_t k = static_cast<std::size_t>(std::upper_bound(c.begin(), c.end(), x) - c.begin());
  const std::size_t last = points.size() - 1;
  const std::size_t j = last == 0 ? 0 : std::clamp<std::size_t>(k, 1, last);
  if (j == 0) return {points[0], 0};
  double t = (x - c[j - 1]) / (c[j] - c[j - 1]);
  if (!(t > 0.0)) t = 0.0;
  t = c[j - 1] < c[j] ? std::min(t, 1.0) : 0.0;
  const Vec2 a = points[j - 1], b = points[j];
  return {{a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)}, j};
}

std::vector<std::vector<Vec2>> dash_polyline(std::span<const Vec2> points, const doc::Linetype& linetype, double scale,
                                             double min_pattern_length, DashMode mode, double phase) {
  const auto whole = [&] { return std::vector<std::vector<Vec2>>{std::vector<Vec2>(points.begin(), points.end())}; };
  if (points.size() < 2 || linetype.pattern.empty()) return whole();
  const std::vector<double> v = scaled_values(linetype, scale);
  const double P = sum_abs(v);
  if (!(P > 1e-12) || P < min_pattern_length) return whole();
  std::vector<double> c(points.size(), 0.0);
  for (std::size_t i = 1; i < points.size(); ++i)
    c[i] = c[i - 1] + std::hypot(points[i].x - points[i - 1].x, points[i].y - points[i - 1].y);
  const auto spans = dash_spans(c.back(), v, mode, phase, min_pattern_length);
  if (!spans) return whole();
  std::vector<std::vector<Vec2>> cuts;
  cuts.reserve(spans->size());
  for (const DashSpan& s : *spans) {
    const auto [pa, j] = point_at_distance(points, c, s.start);
    std::vector<Vec2>& cut = cuts.emplace_back();
    cut.push_back(pa);
    if (s.end <= s.start) continue;
    for (std::size_t i = j; i < points.size() && c[i] < s.end; ++i) cut.push_back(points[i]);
    cut.push_back(point_at_distance(points, c, s.end).first);
  }
  return cuts;
}

}  // namespace ovik::render
