#include "geom/spline_edit.hpp"

#include <algorithm>
#include <cmath>

#include "base/numeric.hpp"

namespace ovik::geom {

namespace {

// Knots closer than this count as the same parameter.
constexpr double kKnotEps = 1e-12;
constexpr std::size_t kMaxInsertControl = 49'999;
constexpr int kMaxCutInsertions = 64;
// Degree elevation raises to at most this degree.
constexpr std::size_t kMaxElevatedDegree = 25;
// Bézier pieces × degree must stay below this.
constexpr std::size_t kMaxBezierWork = 10'000;
constexpr std::size_t kMaxJoinControl = 20'000;

std::size_t knot_multiplicity(std::span<const double> knots, double x) noexcept {
  return static_cast<std::size_t>(
      std::count_if(knots.begin(), knots.end(), [x](double k) { return std::fabs(k - x) < kKnotEps; }));
}

bool all_near(std::span<const double> knots, double x) noexcept {
  return std::all_of(knots.begin(), knots.end(), [x](double k) { return std::fabs(k - x) < kKnotEps; });
}

HomogeneousPoint blend(const HomogeneousPoint& a, double fa, const HomogeneousPoint& b, double fb) noexcept {
  return {a.x * fa + b.x * fb, a.y * fa + b.y * fb, a.w * fa + b.w * fb};
}

Vec2 cartesian(const HomogeneousPoint& h) noexcept {
  if (std::fabs(h.w) > 1e-300) return {h.x / h.w, h.y / h.w};
  return {h.x, h.y};
}

double control_polygon_length(std::span<const Vec2> pts) noexcept {
  double sum = 0.0;
  for (std::size_t i = 1; i < pts.size(); ++i) sum += pts[i].distance(pts[i - 1]);
  return sum;
}

// The Bézier form of a spline: clamped, every interior breakpoint at multiplicity `degree`,
// with the breakpoints lo, interior ..., hi.
struct BezierForm {
  Spline spline;
  std::vector<double> breakpoints;
};

std::optional<BezierForm> bezier_form(const Spline& s) {
  auto clamped = spline_clamp(s);
  if (!clamped) return std::nullopt;
  BezierForm out{std::move(*clamped), {}};
  Spline& w = out.spline;
  const std::size_t p = w.degree;
  const SplineDomain dom = spline_domain(w);

  std::vector<double> interior;
  for (const double k : w.knots) {
    if (!(k > dom.lo + kKnotEps && k < dom.hi - kKnotEps)) continue;
    if (!interior.empty() && std::fabs(k - interior.back()) < kKnotEps) continue;
    interior.push_back(k);
  }
  const std::size_t pieces = interior.size() + 1;
  if (pieces * p >= kMaxBezierWork) return std::nullopt;

  for (const double b : interior) {
    // Each breakpoint is a knot already, so `degree` insertions always suffice.
    for (std::size_t n = 0; knot_multiplicity(w.knots, b) < p; ++n) {
      if (n == p) return std::nullopt;
      auto next = spline_insert_knot_at(w, b);
      if (!next) return std::nullopt;
      next->closed = w.closed;
      w = std::move(*next);
    }
  }
  if (w.control.size() != pieces * p + 1) return std::nullopt;

  out.breakpoints.reserve(pieces + 1);
  out.breakpoints.push_back(dom.lo);
  out.breakpoints.insert(out.breakpoints.end(), interior.begin(), interior.end());
  out.breakpoints.push_back(dom.hi);
  return out;
}

// One Bézier piece raised by one degree.
std::vector<HomogeneousPoint> raise_bezier_once(const std::vector<HomogeneousPoint>& q) {
  const std::size_t m = q.size() - 1;
  const double md = static_cast<double>(m + 1);
  std::vector<HomogeneousPoint> r(m + 2);
  r[0] = q[0];
  r[m + 1] = q[m];
  for (std::size_t i = 1; i <= m; ++i) {
    const double a = static_cast<double>(i) / md;
    r[i] = blend(q[i - 1], a, q[i], 1.0 - a);
  }
  return r;
}

}  // namespace

std::vector<HomogeneousPoint> spline_homogeneous_points(const Spline& s) {
  std::vector<HomogeneousPoint> out;
  out.reserve(s.control.size());
  for (std::size_t i = 0; i < s.control.size(); ++i) {
    const double w = i < s.weights.size() ? s.weights[i] : 1.0;
    out.push_back({s.control[i].x * w, s.control[i].y * w, w});
  }
  return out;
}

Spline spline_from_homogeneous(std::size_t degree, std::vector<double> knots, std::span<const HomogeneousPoint> points,
                               bool rational) {
  Spline s;
  s.degree = degree;
  s.knots = std::move(knots);
  s.control.reserve(points.size());
  for (const HomogeneousPoint& h : points) s.control.push_back(cartesian(h));
  if (rational) {
    s.weights.reserve(points.size());
    for (const HomogeneousPoint& h : points) s.weights.push_back(h.w);
  }
  return s;
}

std::vector<double> knots_from_breakpoints(std::span<const double> breakpoints, std::size_t degree) {
  std::vector<double> out;
  for (std::size_t i = 0; i < breakpoints.size(); ++i) {
    const bool end = i == 0 || i + 1 == breakpoints.size();
    out.insert(out.end(), end ? degree + 1 : degree, breakpoints[i]);
  }
  return out;
}

std::optional<Spline> spline_insert_knot_at(const Spline& s, double x) {
  const std::size_t n = s.control.size();
  if (!spline_is_valid(s) || n > kMaxInsertControl || !std::isfinite(x)) return std::nullopt;
  const std::size_t p = s.degree;
  const auto& u = s.knots;
  const SplineDomain dom = spline_domain(s);
  const double t = std::clamp(x, dom.lo, dom.hi);

  std::size_t span = p;
  for (std::size_t i = p; i < n; ++i) {
    if (u[i] <= t) span = i;
  }

  const std::vector<HomogeneousPoint> pw = spline_homogeneous_points(s);
  std::vector<HomogeneousPoint> q(n + 1);
  q[0] = pw[0];
  for (std::size_t k = 1; k <= n; ++k) {
    if (k + p <= span) {
      q[k] = pw[k];
    } else if (k > span) {
      q[k] = pw[k - 1];
    } else {
      const double den = u[k + p] - u[k];
      const double a = std::fabs(den) < 1e-300 ? 0.0 : (t - u[k]) / den;
      q[k] = blend(pw[k], a, pw[k - 1], 1.0 - a);
    }
  }
  std::vector<double> knots = u;
  knots.insert(knots.begin() + static_cast<std::ptrdiff_t>(span + 1), t);
  return spline_from_homogeneous(p, std::move(knots), q, !s.weights.empty());
}

std::optional<std::pair<Spline, Spline>> spline_cut_at(const Spline& s, double x) {
  Spline w = s;
  const std::size_t p = w.degree;
  for (int inserted = 0; knot_multiplicity(w.knots, x) < p; ++inserted) {
    if (inserted == kMaxCutInsertions || w.knots.empty()) return std::nullopt;
    auto next = spline_insert_knot_at(w, x);
    if (!next) return std::nullopt;
    w = std::move(*next);
  }
  if (knot_multiplicity(w.knots, x) != p) return std::nullopt;
  const auto first =
      std::find_if(w.knots.begin(), w.knots.end(), [x](double k) { return std::fabs(k - x) < kKnotEps; });
  const std::size_t k = static_cast<std::size_t>(first - w.knots.begin());
  // The shared control point is P[k − 1]: there must be one.
  if (k == 0 || w.control.size() < k || w.knots.size() < k + p) return std::nullopt;
  const bool rational = !w.weights.empty();
  if (rational && w.weights.size() < k) return std::nullopt;

  Spline left;
  left.degree = p;
  left.knots.assign(w.knots.begin(), w.knots.begin() + static_cast<std::ptrdiff_t>(k));
  left.knots.insert(left.knots.end(), p + 1, x);
  left.control.assign(w.control.begin(), w.control.begin() + static_cast<std::ptrdiff_t>(k));
  if (rational) left.weights.assign(w.weights.begin(), w.weights.begin() + static_cast<std::ptrdiff_t>(k));

  Spline right;
  right.degree = p;
  right.knots.assign(p + 1, x);
  right.knots.insert(right.knots.end(), w.knots.begin() + static_cast<std::ptrdiff_t>(k + p), w.knots.end());
  right.control.assign(w.control.begin() + static_cast<std::ptrdiff_t>(k - 1), w.control.end());
  if (rational) right.weights.assign(w.weights.begin() + static_cast<std::ptrdiff_t>(k - 1), w.weights.end());
  return std::pair{std::move(left), std::move(right)};
}

std::optional<std::pair<Spline, Spline>> spline_split_at(const Spline& s, double x) {
  const SplineDomain dom = spline_domain(s);
  if (!(x > dom.lo + kKnotEps && x < dom.hi - kKnotEps)) return std::nullopt;
  auto parts = spline_cut_at(s, x);
  if (!parts || !spline_is_valid(parts->first) || !spline_is_valid(parts->second)) return std::nullopt;
  return parts;
}

std::optional<Spline> spline_sub_range(const Spline& s, double a, double b) {
  // A NaN end says nothing about where to cut: no part rather than the whole curve.
  if (std::isnan(a) || std::isnan(b)) return std::nullopt;
  const SplineDomain dom = spline_domain(s);
  Spline w = s;
  w.fit.clear();
  w.closed = false;
  if (b < dom.hi - kKnotEps) {
    auto parts = spline_split_at(w, b);
    if (!parts) return std::nullopt;
    w = std::move(parts->first);
  }
  if (a > dom.lo + kKnotEps) {
    auto parts = spline_split_at(w, a);
    if (!parts) return std::nullopt;
    w = std::move(parts->second);
  }
  return w;
}

std::optional<Spline> spline_clamp(const Spline& s) {
  if (!spline_is_valid(s)) return std::nullopt;
  Spline w = s;
  w.fit.clear();
  w.fit_opts = {};
  const std::size_t p = w.degree;
  const SplineDomain dom = spline_domain(w);
  if (!all_near(std::span(w.knots).first(p + 1), dom.lo)) {
    auto parts = spline_cut_at(w, dom.lo);
    if (!parts) return std::nullopt;
    w = std::move(parts->second);
  }
  const std::size_t n = w.control.size();
  if (n > w.knots.size() || !all_near(std::span(w.knots).subspan(n), dom.hi)) {
    auto parts = spline_cut_at(w, dom.hi);
    if (!parts) return std::nullopt;
    w = std::move(parts->first);
  }
  w.closed = s.closed;
  if (!spline_is_valid(w)) return std::nullopt;
  return w;
}

std::optional<Spline> spline_bezier_decompose(const Spline& s) {
  auto form = bezier_form(s);
  if (!form) return std::nullopt;
  return std::move(form->spline);
}

std::optional<Spline> spline_elevate_degree(const Spline& s, std::size_t degree) {
  const std::size_t p = s.degree;
  if (degree > kMaxElevatedDegree || degree < p) return std::nullopt;
  if (degree == p) return spline_clamp(s);
  auto form = bezier_form(s);
  if (!form) return std::nullopt;

  const std::vector<HomogeneousPoint> h = spline_homogeneous_points(form->spline);
  const std::size_t pieces = form->breakpoints.size() - 1;
  std::vector<HomogeneousPoint> points;
  points.reserve(pieces * degree + 1);
  for (std::size_t j = 0; j < pieces; ++j) {
    std::vector<HomogeneousPoint> q(h.begin() + static_cast<std::ptrdiff_t>(j * p),
                                    h.begin() + static_cast<std::ptrdiff_t>(j * p + p + 1));
    while (q.size() < degree + 1) q = raise_bezier_once(q);
    points.insert(points.end(), q.begin() + (j == 0 ? 0 : 1), q.end());
  }
  Spline out =
      spline_from_homogeneous(degree, knots_from_breakpoints(form->breakpoints, degree), points, !s.weights.empty());
  out.closed = s.closed;
  if (!spline_is_valid(out)) return std::nullopt;
  return out;
}

std::optional<Spline> join_splines(const Spline& a, const Spline& b) {
  const std::size_t d = std::max(a.degree, b.degree);
  auto ea = spline_elevate_degree(a, d);
  auto eb = spline_elevate_degree(b, d);
  if (!ea || !eb) return std::nullopt;
  std::vector<HomogeneousPoint> ha = spline_homogeneous_points(*ea);
  const std::vector<HomogeneousPoint> hb = spline_homogeneous_points(*eb);
  if (ha.empty() || hb.empty() || ha.size() + hb.size() > kMaxJoinControl) return std::nullopt;

  // B's weights continue A's: scaling all of B's homogeneous points leaves its curve as it is.
  const double wa = ha.back().w;
  const double wb = hb.front().w;
  const double ratio = std::fabs(wb) > 1e-300 ? wa / wb : 1.0;
  if (!(ratio > 0.0) || !std::isfinite(ratio)) return std::nullopt;

  // B's parameter runs at A's speed per unit of control polygon.
  const SplineDomain da = spline_domain(*ea);
  const SplineDomain db = spline_domain(*eb);
  const double la = std::fmax(control_polygon_length(ea->control), 1e-9);
  const double lb = control_polygon_length(eb->control);
  const double f = (da.hi - da.lo) / la * lb;
  const double span_b = db.hi - db.lo;
  const double scale = (f > 1e-12 && std::isfinite(f) && span_b > 1e-300) ? f / span_b : 1.0;

  std::vector<double> knots(ea->knots.begin(), ea->knots.end() - 1);
  for (std::size_t i = d + 1; i < eb->knots.size(); ++i) knots.push_back((eb->knots[i] - db.lo) * scale + da.hi);

  const Vec2 j = cartesian(ha.back());
  const Vec2 k = cartesian(hb.front());
  const Vec2 joint{base::midpoint(j.x, k.x), base::midpoint(j.y, k.y)};
  ha.back() = {joint.x * wa, joint.y * wa, wa};
  for (std::size_t i = 1; i < hb.size(); ++i) ha.push_back({hb[i].x * ratio, hb[i].y * ratio, hb[i].w * ratio});

  Spline out = spline_from_homogeneous(d, std::move(knots), ha, !ea->weights.empty() || !eb->weights.empty());
  if (!spline_is_valid(out)) return std::nullopt;
  if (!std::all_of(out.control.begin(), out.control.end(), [](Vec2 c) { return c.is_finite(); })) return std::nullopt;
  return out;
}

std::vector<Vec2> reverse_closed_points(std::span<const Vec2> points) {
  const std::size_t n = points.size();
  if (n == 0) return {};
  const Vec2 first = points[0];
  const auto at_start = [first](Vec2 p) { return within_distance(p, first, 1e-12); };
  std::size_t lead = 1;
  while (lead < n && at_start(points[lead])) ++lead;
  std::size_t trail = 0;
  while (trail < n - lead && at_start(points[n - 1 - trail])) ++trail;
  std::vector<Vec2> out(points.begin(), points.end());
  std::reverse(out.begin() + static_cast<std::ptrdiff_t>(lead), out.end() - static_cast<std::ptrdiff_t>(trail));
  return out;
}

Spline reverse_spline(const Spline& s) {
  Spline out = s;
  if (!s.knots.empty()) {
    const double sum = s.knots.front() + s.knots.back();
    const std::size_t last = s.knots.size() - 1;
    for (std::size_t i = 0; i <= last; ++i) out.knots[i] = sum - s.knots[last - i];
  }
  std::reverse(out.control.begin(), out.control.end());
  std::reverse(out.weights.begin(), out.weights.end());
  if (s.closed) {
    out.fit = reverse_closed_points(s.fit);
  } else {
    std::reverse(out.fit.begin(), out.fit.end());
  }
  const auto negated = [](const std::optional<Vec2>& v) -> std::optional<Vec2> {
    if (!v) return std::nullopt;
    return -*v;
  };
  out.fit_opts.start_tangent = negated(s.fit_opts.end_tangent);
  out.fit_opts.end_tangent = negated(s.fit_opts.start_tangent);
  return out;
}

Spline line_to_spline(Vec2 start, Vec2 end, std::size_t degree) {
  const std::size_t p = std::clamp<std::size_t>(degree, 1, kMaxElevatedDegree);
  Spline s;
  s.degree = p;
  s.control.reserve(p + 1);
  for (std::size_t i = 0; i <= p; ++i) {
    s.control.push_back(start + (end - start) * (static_cast<double>(i) / static_cast<double>(p)));
  }
  const double len = start.distance(end);
  const double l = std::isfinite(len) && len > 1e-12 ? len : 1.0;
  s.knots.assign(p + 1, 0.0);
  s.knots.insert(s.knots.end(), p + 1, l);
  return s;
}

std::optional<Spline> extend_spline_end(const Spline& s, SplineEnd end, double length) {
  if (!(length > 0.0) || !std::isfinite(length) || s.closed) return std::nullopt;
  auto w = spline_clamp(s);
  if (!w) return std::nullopt;
  const SplineDomain dom = spline_domain(*w);
  const bool at_end = end == SplineEnd::End;
  const double t0 = at_end ? dom.hi : dom.lo;
  const Vec2 e = spline_point_checked(*w, t0);
  Vec2 dir = spline_tangent_at(*w, t0);
  if (!at_end) dir = -dir;
  if (dir == Vec2{}) return std::nullopt;
  const Vec2 f = e + dir * length;
  if (at_end) return join_splines(*w, line_to_spline(e, f, w->degree));
  return join_splines(line_to_spline(f, e, w->degree), *w);
}

}  // namespace ovik::geom
