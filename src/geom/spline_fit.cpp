// The fitting entry points: option cleaning, preparation of the fit points, corners and the
// joining of runs, what the result stores as its fit data, and recognising the
// parameterisation of a stored spline.

#include "geom/spline_fit.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "base/strings.hpp"
#include "geom/spline_measure.hpp"

namespace ovik::geom {

namespace {

// Consecutive fit points this close are one point given twice: a corner.
constexpr double kFitSamePoint = 1e-12;
// Above this many fit points no corners are looked for.
constexpr std::size_t kMaxCornerSearchPoints = 20000;

struct FitPoint {
  Vec2 p;
  bool corner = false;
};

bool same_point(Vec2 a, Vec2 b) { return (a - b).length() <= kFitSamePoint; }

// Drops repeats, marking the point they repeat as a corner; a closed list also drops a last
// point that repeats the first (passing its corner on).
std::vector<FitPoint> prepare_fit_points(const std::vector<Vec2>& points, bool closed) {
  std::vector<FitPoint> out;
  out.reserve(points.size());
  for (Vec2 q : points) {
    if (!out.empty() && same_point(q, out.back().p)) {
      out.back().corner = true;
    } else {
      out.push_back({q, false});
    }
  }
  if (closed && out.size() >= 4 && same_point(out.back().p, out.front().p)) {
    const bool corner = out.back().corner;
    out.pop_back();
    out.front().corner = out.front().corner || corner;
  }
  return out;
}

std::vector<Vec2> positions(const std::vector<FitPoint>& pts) {
  std::vector<Vec2> out;
  out.reserve(pts.size());
  for (const auto& f : pts) out.push_back(f.p);
  return out;
}

double knot_or(const std::vector<double>& knots, std::size_t i, double fallback) {
  return i < knots.size() ? knots[i] : fallback;
}

// Raises a single Bezier segment of degree 1 or 2 to degree 3 over the same domain; absent for
// anything else that is not already cubic.
std::optional<Spline> as_cubic(Spline s) {
  if (s.degree == 3) return s;
  if ((s.degree != 1 && s.degree != 2) || s.control.size() != s.degree + 1) return std::nullopt;
  const double a = knot_or(s.knots, s.degree, 0.0);
  const double b = knot_or(s.knots, s.control.size(), 1.0);
  while (s.degree < 3) {
    const std::size_t d = s.degree;
    std::vector<Vec2> q(d + 2);
    q[0] = s.control[0];
    for (std::size_t i = 1; i <= d; ++i) {
      const double f = static_cast<double>(i) / static_cast<double>(d + 1);
      q[i] = s.control[i - 1] * f + s.control[i] * (1 - f);
    }
    q[d + 1] = s.control[d];
    s.control = std::move(q);
    s.degree = d + 1;
  }
  s.knots = {a, a, a, a, b, b, b, b};
  return s;
}

// The corner path: fits the runs between corners separately and joins them with a triple knot
// at each corner, giving each run a share of 0..1 proportional to its chord length.
std::optional<Spline> fit_with_corners(const std::vector<Vec2>& given, const std::vector<FitPoint>& prepared,
                                       bool closed, const FitOptions& o) {
  std::vector<Vec2> stored;
  std::vector<FitPoint> work;
  if (!closed) {
    stored = given;
    work = prepared;
  } else {
    const auto first = std::find_if(prepared.begin(), prepared.end(), [](const FitPoint& f) { return f.corner; });
    work.assign(first, prepared.end());
    work.insert(work.end(), prepared.begin(), first);
    for (const auto& f : work) {
      stored.push_back(f.p);
      if (f.corner) stored.push_back(f.p);
    }
    work.push_back({work.front().p, true});
  }

  // Runs from corner to corner; the last point's own flag is not looked at.
  std::vector<std::vector<Vec2>> runs;
  const std::size_t last = work.size() - 1;
  for (std::size_t start = 0; start < last;) {
    std::size_t end = last;
    for (std::size_t k = start + 1; k < last; ++k) {
      if (work[k].corner) {
        end = k;
        break;
      }
    }
    std::vector<Vec2> run;
    for (std::size_t k = start; k <= end; ++k) run.push_back(work[k].p);
    runs.push_back(std::move(run));
    start = end;
  }

  std::vector<Spline> cubics;
  std::vector<double> weights;
  for (std::size_t r = 0; r < runs.size(); ++r) {
    FitOptions ro;
    ro.knots = o.knots;
    ro.tolerance = o.tolerance;
    if (!closed) {
      if (r == 0) ro.start_tangent = o.start_tangent;
      if (r + 1 == runs.size()) ro.end_tangent = o.end_tangent;
    }
    auto cubic = as_cubic(fit_open_run(runs[r], ro));
    if (!cubic) return std::nullopt;
    cubics.push_back(std::move(*cubic));
    double w = 0.0;
    for (std::size_t k = 1; k < runs[r].size(); ++k) w += (runs[r][k] - runs[r][k - 1]).length();
    weights.push_back(runs[r].size() < 2 ? 1e-12 : std::fmax(w, 1e-12));
  }

  double total = 0.0;
  for (double w : weights) total += w;
  total = std::fmax(total, 1e-300);

  std::vector<double> knots;
  std::vector<Vec2> control;
  double before = 0.0;
  for (std::size_t r = 0; r < cubics.size(); ++r) {
    const Spline& c = cubics[r];
    const double a = knot_or(c.knots, 3, 0.0);
    const double b = knot_or(c.knots, c.control.size(), 1.0);
    const double scale = (weights[r] / total) / std::fmax(b - a, 1e-300);
    const double offset = before / total;
    const bool first_run = r == 0, last_run = r + 1 == cubics.size();
    const std::size_t from = first_run ? 0 : 4;
    const std::size_t to = last_run ? c.knots.size() : (c.knots.empty() ? 0 : c.knots.size() - 1);
    for (std::size_t i = from; i < to; ++i) knots.push_back((c.knots[i] - a) * scale + offset);
    control.insert(control.end(), c.control.begin() + (first_run || c.control.empty() ? 0 : 1), c.control.end());
    before += weights[r];
  }

  const bool ordered = std::is_sorted(knots.begin(), knots.end()) &&
                       std::none_of(knots.begin(), knots.end(), [](double k) { return std::isnan(k); });
  if (control.size() < 4 || knots.size() != control.size() + 4 || !ordered) return std::nullopt;
  Spline s;
  s.degree = 3;
  s.knots = std::move(knots);
  s.control = std::move(control);
  s.fit = std::move(stored);
  s.closed = closed;
  return s;
}

bool has_corner(const std::vector<FitPoint>& pts, bool closed) {
  if (closed) return std::any_of(pts.begin(), pts.end(), [](const FitPoint& f) { return f.corner; });
  for (std::size_t i = 1; i + 1 < pts.size(); ++i)
    if (pts[i].corner) return true;
  return false;
}

FitOptions closed_fit_options(const FitOptions& o, const std::optional<Vec2>& closing_tangent) {
  FitOptions out;
  out.knots = o.knots;
  out.tolerance = o.tolerance;
  out.start_tangent = closing_tangent;
  out.end_tangent = closing_tangent;
  return out;
}

double clean_tolerance(double t) { return std::isfinite(t) && t > 0.0 ? t : 0.0; }

}  // namespace

std::optional<KnotParam> parse_knot_param(std::string_view text) {
  const std::string word = base::to_ascii_lower(base::trim(text));
  if (word == "0" || word == "c" || word == "chord") return KnotParam::Chord;
  if (word == "1" || word == "s" || word == "sqrt" || word == "squareroot" || word == "square root" ||
      word == "centripetal") {
    return KnotParam::SqrtChord;
  }
  if (word == "2" || word == "u" || word == "uniform") return KnotParam::Uniform;
  return std::nullopt;
}

FitOptions clean_fit_options(const FitOptions& options) {
  const auto keep = [](const std::optional<Vec2>& t) -> std::optional<Vec2> {
    if (!t || !t->is_finite() || !(t->length() > 1e-12)) return std::nullopt;
    return t;
  };
  FitOptions out;
  out.knots = options.knots;
  out.start_tangent = keep(options.start_tangent);
  out.end_tangent = keep(options.end_tangent);
  out.tolerance = clean_tolerance(options.tolerance);
  return out;
}

FitOptions normalize_fit_data(const FitOptions& options) {
  const auto unit = [](const std::optional<Vec2>& t) -> std::optional<Vec2> {
    if (!t || !t->is_finite()) return std::nullopt;
    const double len = t->length();
    if (!(len > 1e-12)) return std::nullopt;
    const Vec2 u = len > 1e-9 ? *t / len : Vec2{};
    if (!(u.length() > 0.5)) return std::nullopt;
    return u;
  };
  FitOptions out;
  out.knots = options.knots;
  out.start_tangent = unit(options.start_tangent);
  out.end_tangent = unit(options.end_tangent);
  out.tolerance = clean_tolerance(options.tolerance);
  return out;
}

Spline fit_spline(const std::vector<Vec2>& points, bool closed, const FitOptions& options) {
  if (points.size() <= kMaxCornerSearchPoints) {
    const std::vector<FitPoint> prepared = prepare_fit_points(points, closed);
    if (prepared.size() > 1 && has_corner(prepared, closed)) {
      if (auto s = fit_with_corners(points, prepared, closed, options)) {
        s->fit_opts = closed ? closed_fit_options(options, std::nullopt) : options;
        return std::move(*s);
      }
    }
  }

  std::vector<Vec2> distinct = positions(prepare_fit_points(points, false));
  if (!closed) {
    Spline s = fit_open_run(distinct, options);
    if (distinct.size() != points.size()) s.fit = points;
    s.fit_opts = options;
    return s;
  }
  if (distinct.size() >= 4 && same_point(distinct.back(), distinct.front())) distinct.pop_back();
  ClosedFit f = fit_closed(distinct, options.knots, options.tolerance, options.start_tangent);
  f.spline.fit_opts = closed_fit_options(options, f.closing_tangent);
  return std::move(f.spline);
}

Spline fit_spline_points(const std::vector<Vec2>& points) {
  return fit_spline(points, false, normalize_fit_data(FitOptions{}));
}

Spline fit_spline_default(const std::vector<Vec2>& points, bool closed) {
  return fit_spline(points, closed, normalize_fit_data(FitOptions{}));
}

Spline fit_spline_with_options(const std::vector<Vec2>& points, bool closed, const FitOptions& options) {
  return fit_spline(points, closed, clean_fit_options(options));
}

Spline fit_spline_with_tangents(const Spline& existing, const std::vector<Vec2>& points, bool closed) {
  return fit_spline_with_options(points, closed, existing.fit_opts);
}

Spline fit_spline_normalized(const std::vector<Vec2>& points, bool closed, const FitOptions& options) {
  FitOptions o = options;
  if (closed) {
    o.start_tangent.reset();
    o.end_tangent.reset();
  }
  return fit_spline(points, closed, normalize_fit_data(o));
}

KnotParam infer_knot_param(const Spline& s) {
  if (s.fit.size() < 3) return s.fit_opts.knots;
  const std::size_t p = s.degree, c = s.control.size(), count = s.knots.size();
  if (count <= c || count <= p) return KnotParam::Chord;
  const double base = s.knots[p];
  const double d = s.knots[c] - base;
  if (!(d > 1e-300) || !std::isfinite(d)) return KnotParam::Chord;
  std::vector<double> norm(count);
  for (std::size_t i = 0; i < count; ++i) norm[i] = (s.knots[i] - base) / d;

  const auto matches = [&](const std::vector<double>& knots) {
    if (knots.size() != count) return false;
    for (std::size_t i = 0; i < count; ++i)
      if (!(std::fabs(knots[i] - norm[i]) < 1e-6)) return false;
    return true;
  };
  // Every interior parameter lies on some knot: the chord-length interpolation, whose knots
  // are the parameters themselves.
  const auto params_on_knots = [&](const std::vector<double>& params) {
    std::size_t j = 0;
    for (std::size_t i = 1; i + 1 < params.size(); ++i) {
      const double q = params[i];
      while (j < count && norm[j] < q - 1e-6) ++j;
      if (j == count || !(std::fabs(norm[j] - q) <= 1e-6)) return false;
    }
    return true;
  };

  for (KnotParam kind : {KnotParam::Chord, KnotParam::SqrtChord, KnotParam::Uniform}) {
    if (s.closed) {
      std::vector<Vec2> pts = s.fit;
      if (pts.size() != 3 && same_point(pts.back(), pts.front())) pts.pop_back();
      const std::vector<double> u = fit_parameters(pts, kind, true);
      const auto m = static_cast<std::int64_t>(pts.size());
      const auto pp = static_cast<std::int64_t>(p);
      if (matches(periodic_parameter_extension(0, m + 2 * pp, pp, pts.size(), u))) return kind;
    }
    const std::vector<double> params = fit_parameters(s.fit, kind, s.closed);
    if (!s.closed) {
      const InterpolationKnots ik =
          interpolation_knots(params, s.fit_opts.start_tangent.has_value(), s.fit_opts.end_tangent.has_value());
      if (matches(ik.knots)) return kind;
      if (p < c && c < params.size() && matches(approximation_knots(params, c, p))) return kind;
    }
    if (params.size() > 2 && params_on_knots(params)) return kind;
  }
  return KnotParam::Chord;
}

}  // namespace ovik::geom
