#include "geom/spline.hpp"

#include <array>
#include <cmath>
#include <span>

#include "geom/nurbs.hpp"

namespace ovik::geom {

namespace {

using nurbs_detail::knot_or;

// Up to this degree the basis work arrays live on the stack.
constexpr std::size_t kFixedDegree = 10;
// Above this degree a spline is not evaluated: the work arrays and the quadratic recurrence
// would grow without bound for a corrupt degree. Such a spline is far from valid (at most 64),
// so it evaluates like one without knots to speak of: the first control point, zero derivative.
constexpr std::size_t kMaxEvalDegree = 4096;

// Storage for the basis recurrence: fixed arrays up to degree 10, one allocation above.
class BasisWork {
 public:
  BasisWork(std::size_t p, bool want_lower) {
    if (p <= kFixedDegree) {
      n_ = fixed_[0].data();
      left_ = fixed_[1].data();
      right_ = fixed_[2].data();
      lower_ = want_lower ? fixed_[3].data() : nullptr;
    } else {
      const std::size_t w = p + 1;
      heap_.assign(w * (want_lower ? 4 : 3), 0.0);
      n_ = heap_.data();
      left_ = n_ + w;
      right_ = left_ + w;
      lower_ = want_lower ? right_ + w : nullptr;
    }
  }
  BasisWork(const BasisWork&) = delete;
  BasisWork& operator=(const BasisWork&) = delete;

  void compute(std::size_t span, double t, std::size_t p, std::span<const double> knots) noexcept {
    nurbs_detail::basis_into(n_, left_, right_, lower_, span, t, p, knots);
  }
  double n(std::size_t k) const noexcept { return n_[k]; }
  // Degree p - 1 values; index p (and above) reads as 0.
  double lower(std::size_t k, std::size_t p) const noexcept { return k < p ? lower_[k] : 0.0; }

 private:
  std::array<std::array<double, kFixedDegree + 1>, 4> fixed_{};
  std::vector<double> heap_;
  double* n_ = nullptr;
  double* left_ = nullptr;
  double* right_ = nullptr;
  double* lower_ = nullptr;
};

// Clamps t to [lo, hi]; a NaN t stays NaN. Defined (if meaningless) for an unordered range.
double clamp_param(double t, double lo, double hi) noexcept {
  if (t < lo) t = lo;
  if (t > hi) t = hi;
  return t;
}

double weight_at(const Spline& s, std::size_t i) noexcept {
  return i < s.weights.size() ? s.weights[i] : 1.0;
}

// Control index of basis entry k at a span, or false when it is not a control index.
bool control_index(std::size_t span, std::size_t k, std::size_t p, std::size_t n, std::size_t& i) noexcept {
  if (span + k < p) return false;
  i = span + k - p;
  return i < n;
}

Vec2 first_control_or_origin(const Spline& s) noexcept {
  return s.control.empty() ? Vec2{} : s.control.front();
}

}  // namespace

bool spline_is_valid(const Spline& s) noexcept {
  const std::size_t p = s.degree;
  const std::size_t n = s.control.size();
  if (p < 1 || p > 64 || p >= n) return false;
  if (s.knots.size() != n + p + 1) return false;
  for (std::size_t i = 1; i < s.knots.size(); ++i) {
    if (!(s.knots[i] >= s.knots[i - 1])) return false;  // NaN fails too
  }
  return true;
}

SplineDomain spline_domain(const Spline& s) noexcept {
  return {knot_or(s.knots, s.degree, 0.0), knot_or(s.knots, s.control.size(), 1.0)};
}

Vec2 spline_point_clamped(const Spline& s, double t, double lo, double hi) {
  const std::size_t n = s.control.size();
  if (n == 0) return {};
  const std::size_t p = s.degree;
  if (p > kMaxEvalDegree) return s.control.front();
  t = clamp_param(t, lo, hi);
  const std::size_t span = nurbs_detail::span_of(s.knots, p, n, t);
  BasisWork work(p, false);
  work.compute(span, t, p, s.knots);

  Vec2 a;
  double w_sum = 0.0;
  for (std::size_t k = 0; k <= p; ++k) {
    std::size_t i = 0;
    if (!control_index(span, k, p, n, i)) continue;
    const double c = work.n(k) * weight_at(s, i);
    a += s.control[i] * c;
    w_sum += c;
  }
  if (std::fabs(w_sum) > 1e-300) return {a.x / w_sum, a.y / w_sum};
  return a;
}

Vec2 spline_point_at(const Spline& s, double t) {
  const SplineDomain d = spline_domain(s);
  return spline_point_clamped(s, t, d.lo, d.hi);
}

Vec2 spline_point_checked(const Spline& s, double t) {
  if (spline_is_valid(s)) return spline_point_at(s, t);
  return first_control_or_origin(s);
}

SplineJet spline_point_and_derivative(const Spline& s, double t) {
  const std::size_t n = s.control.size();
  if (n == 0) return {};
  const std::size_t p = s.degree;
  if (p > kMaxEvalDegree) return {s.control.front(), {}};
  const SplineDomain dom = spline_domain(s);
  // The point keeps a NaN parameter (and is NaN); the derivative takes the domain start.
  if (!std::isfinite(t)) return {spline_point_clamped(s, t, dom.lo, dom.hi), spline_derivative_at(s, dom.lo)};
  t = clamp_param(t, dom.lo, dom.hi);
  const std::size_t span = nurbs_detail::span_of(s.knots, p, n, t);
  BasisWork work(p, true);
  work.compute(span, t, p, s.knots);

  const double pd = static_cast<double>(p);
  Vec2 a, da;
  double w_sum = 0.0, dw_sum = 0.0;
  for (std::size_t k = 0; k <= p; ++k) {
    std::size_t i = 0;
    if (!control_index(span, k, p, n, i)) continue;
    double ca = 0.0, cb = 0.0;
    if (k >= 1) {
      const double diff = knot_or(s.knots, span + k, 0.0) - knot_or(s.knots, i, 0.0);
      if (std::fabs(diff) > 1e-300) ca = work.lower(k - 1, p) / diff;
    }
    if (k < p) {
      const double diff = knot_or(s.knots, span + k + 1, 0.0) - knot_or(s.knots, i + 1, 0.0);
      if (std::fabs(diff) > 1e-300) cb = work.lower(k, p) / diff;
    }
    const double w = weight_at(s, i);
    const double d = pd * (ca - cb) * w;
    da += s.control[i] * d;
    dw_sum += d;
    const double c = work.n(k) * w;
    a += s.control[i] * c;
    w_sum += c;
  }
  // The same rules as spline_point_clamped for the point.
  const Vec2 point = std::fabs(w_sum) > 1e-300 ? Vec2{a.x / w_sum, a.y / w_sum} : a;
  if (std::fabs(w_sum) < 1e-300) return {point, {}};
  // Quotient rule: (A' - W'·A/W) / W.
  const Vec2 on_curve{a.x / w_sum, a.y / w_sum};
  const Vec2 num = da - on_curve * dw_sum;
  return {point, {num.x / w_sum, num.y / w_sum}};
}

Vec2 spline_derivative_at(const Spline& s, double t) {
  if (s.control.empty()) return {};
  if (!std::isfinite(t)) t = spline_domain(s).lo;
  return spline_point_and_derivative(s, t).derivative;
}

Vec2 spline_derivative_finite(const Spline& s, double t) {
  const Vec2 d = spline_derivative_at(s, t);
  return d.is_finite() ? d : Vec2{};
}

Vec2 spline_tangent_at(const Spline& s, double t) {
  const bool valid = spline_is_valid(s);
  const Vec2 d = valid ? spline_derivative_finite(s, t) : Vec2{};
  const double len = d.length();
  if (len > kDirEps) return d / len;

  // Where the derivative vanishes the curve may still move on: difference the points around t.
  const SplineDomain dom = spline_domain(s);
  const double h = (dom.hi - dom.lo) * 1e-6;
  const double t_plus = std::fmin(t + h, dom.hi);
  const double t_minus = std::fmax(t - h, dom.lo);
  const Vec2 a = valid ? spline_point_clamped(s, t_plus, dom.lo, dom.hi) : first_control_or_origin(s);
  const Vec2 b = valid ? spline_point_clamped(s, t_minus, dom.lo, dom.hi) : first_control_or_origin(s);
  const Vec2 diff = a - b;
  const double dl = diff.length();
  if (dl > kDirEps) return diff / dl;
  return {};
}

bool spline_is_periodic(const Spline& s) {
  if (!s.closed) return false;
  const auto& u = s.knots;
  // A closed spline whose knot vector is not clamped at its start wraps around.
  if (!u.empty() && (s.degree >= u.size() || !(u[0] == u[s.degree]))) return true;
  if (!spline_is_valid(s)) return false;

  const SplineDomain dom = spline_domain(s);
  const Vec2 d0 = spline_derivative_finite(s, dom.lo);
  const Vec2 d1 = spline_derivative_finite(s, dom.hi);
  const double m = std::fmax(d0.length(), d1.length());
  if (!(m > 0.0)) return false;
  const double tol = m * 1e-9;
  if (!std::isfinite(tol) || !((d0 - d1).length() <= tol)) return false;
  const double e = (dom.hi - dom.lo) * tol;
  if (!std::isfinite(e) || e < 0.0) return false;
  const Vec2 p0 = spline_point_clamped(s, dom.lo, dom.lo, dom.hi);
  const Vec2 p1 = spline_point_clamped(s, dom.hi, dom.lo, dom.hi);
  return (p0 - p1).length() <= e;
}

void spline_transform(Spline& s, const Affine2& m) noexcept {
  for (Vec2& q : s.control) q = m.apply(q);
  for (Vec2& q : s.fit) q = m.apply(q);
  const double scale = std::fmax(std::hypot(m.a, m.b), std::hypot(m.c, m.d));
  const auto turn = [&](std::optional<Vec2>& tangent) {
    if (!tangent) return;
    const Vec2 v = *tangent;
    const Vec2 vp = m.apply_vector(v);
    const double lv = v.length();
    const double lvp = vp.length();
    if (std::isfinite(lvp) && lvp > 1e-9 * scale * lv) {
      tangent = Vec2{lv * vp.x / lvp, lv * vp.y / lvp};
    } else {
      tangent.reset();
    }
  };
  turn(s.fit_opts.start_tangent);
  turn(s.fit_opts.end_tangent);
}

}  // namespace ovik::geom
