#include "geom/tangent.hpp"

#include <array>
#include <cmath>

#include "geom/intersect.hpp"

namespace ovik::geom {

namespace tangent_detail {

// The unit left normal of p1 -> p2; zero for a line of 1e-9 or less.
Vec2 left_normal(Vec2 p1, Vec2 p2) {
  const Vec2 d = p2 - p1;
  const double len = d.length();
  return len > kDirEps ? Vec2{-d.y, d.x} / len : Vec2{};
}

// The foot of the perpendicular from p on the infinite line (p1 for a degenerate line).
Vec2 line_foot(const TangentLine& line, Vec2 p) {
  const Vec2 d = line.p2 - line.p1;
  const double s = d.dot(d);
  const double t = s <= 1e-18 ? 0.0 : (p - line.p1).dot(d) / s;
  return line.p1 + d * t;
}

// c ± R·u, whichever lies at a distance from p nearer r; `u` is the direction from c to p,
// or `fallback` when p is within 1e-9 of c.
Vec2 circle_touch(const TangentCircle& circle, Vec2 p, double r, Vec2 fallback) {
  const Vec2 d = p - circle.centre;
  const double len = d.length();
  const Vec2 u = len > kDirEps ? d / len : fallback;
  const Vec2 near = circle.centre + u * circle.radius;
  const Vec2 far = circle.centre - u * circle.radius;
  const double near_miss = std::fabs(near.distance(p) - r);
  const double far_miss = std::fabs(far.distance(p) - r);
  return far_miss < near_miss ? far : near;
}

// Whether a candidate centre lies at distance R from the target, within tol.
bool at_distance(const TangentTarget& target, Vec2 p, double radius, double tol) {
  if (const auto* c = std::get_if<TangentCircle>(&target)) {
    const double d = p.distance(c->centre);
    const double inner = std::fabs(d - std::fabs(c->radius - radius));
    const double outer = std::fabs(d - (c->radius + radius));
    const double miss = std::isnan(inner) ? outer : std::fmin(inner, outer);
    return miss <= tol;
  }
  const auto& line = std::get<TangentLine>(target);
  return std::fabs(p.distance(line_foot(line, p)) - radius) <= tol;
}

// The points where two offset curves meet.
std::vector<Vec2> meet(const TangentTarget& a, const TangentTarget& b) {
  const auto* ca = std::get_if<TangentCircle>(&a);
  const auto* cb = std::get_if<TangentCircle>(&b);
  if (ca && cb) return intersect_circles(Circle2{ca->centre, ca->radius}, Circle2{cb->centre, cb->radius});
  if (!ca && !cb) {
    const auto& la = std::get<TangentLine>(a);
    const auto& lb = std::get<TangentLine>(b);
    if (directions_parallel(la.p2 - la.p1, lb.p2 - lb.p1)) return {};
    if (const auto hit = intersect_lines(la.p1, la.p2, lb.p1, lb.p2)) return {hit->point};
    return {};
  }
  const TangentLine& line = ca ? std::get<TangentLine>(b) : std::get<TangentLine>(a);
  const TangentCircle& circle = ca ? *ca : *cb;
  std::vector<Vec2> out;
  for (const LineHit& hit : intersect_line_circle(line.p1, line.p2, Circle2{circle.centre, circle.radius})) {
    out.push_back(hit.point);
  }
  return out;
}

// One residual of the three-tangent system and its gradient in (x, y, ρ).
struct Residual {
  double value = 0.0;
  std::array<double, 3> gradient{};
};

Residual residual_of(const TangencyForm& form, Vec2 p, double rho) {
  if (const auto* l = std::get_if<LineTangency>(&form)) {
    return {l->normal.dot(p) + l->offset - l->side * rho, {l->normal.x, l->normal.y, -l->side}};
  }
  const auto& c = std::get<CircleTangency>(form);
  const Vec2 diff = p - c.centre;
  const double d = std::fmax(diff.length(), 1e-12);
  const Vec2 u = diff / d;
  switch (c.kind) {
    case CircleTangency::Kind::Outside:
      return {d - (c.radius + rho), {u.x, u.y, -1.0}};
    case CircleTangency::Kind::Inside:
      return {d - (c.radius - rho), {u.x, u.y, 1.0}};
    case CircleTangency::Kind::Enclosing:
      break;
  }
  return {d - (rho - c.radius), {u.x, u.y, -1.0}};
}

double det3(const std::array<std::array<double, 3>, 3>& m) {
  return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
         m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

}  // namespace tangent_detail

std::vector<TangentTarget> offset_curve(const TangentTarget& target, double distance) {
  if (const auto* c = std::get_if<TangentCircle>(&target)) {
    std::vector<TangentTarget> out{TangentCircle{c->centre, std::fabs(c->radius + distance)}};
    const double inner = std::fabs(c->radius - distance);
    if (inner > 1e-9) out.emplace_back(TangentCircle{c->centre, inner});
    return out;
  }
  const auto& line = std::get<TangentLine>(target);
  const Vec2 shift = tangent_detail::left_normal(line.p1, line.p2) * distance;
  return {TangentLine{line.p1 + shift, line.p2 + shift}, TangentLine{line.p1 - shift, line.p2 - shift}};
}

Vec2 tangent_point_on(const TangentTarget& target, Vec2 p, double r) {
  if (const auto* c = std::get_if<TangentCircle>(&target)) return tangent_detail::circle_touch(*c, p, r, {1.0, 0.0});
  return tangent_detail::line_foot(std::get<TangentLine>(target), p);
}

std::vector<TangencyForm> tangency_forms(const TangentTarget& target) {
  if (const auto* c = std::get_if<TangentCircle>(&target)) {
    return {CircleTangency{c->centre, c->radius, CircleTangency::Kind::Outside},
            CircleTangency{c->centre, c->radius, CircleTangency::Kind::Inside},
            CircleTangency{c->centre, c->radius, CircleTangency::Kind::Enclosing}};
  }
  const auto& line = std::get<TangentLine>(target);
  const Vec2 n = tangent_detail::left_normal(line.p1, line.p2);
  const double c = -n.dot(line.p1);
  return {LineTangency{n, c, 1.0}, LineTangency{n, c, -1.0}};
}

std::optional<TangentSolution> tangent_circle_centers(const TangentTarget& a, Vec2 pick_a, const TangentTarget& b,
                                                      Vec2 pick_b, double radius) {
  if (!(std::isfinite(radius) && radius > 1e-9)) return std::nullopt;
  const double tol = std::fmax(1.0, radius) * 1e-6;
  // The touching point of a candidate centre; a centre on a circle's own centre has no
  // direction, so both candidates are that centre.
  auto touch = [radius](const TangentTarget& t, Vec2 p) {
    if (const auto* c = std::get_if<TangentCircle>(&t)) return tangent_detail::circle_touch(*c, p, radius, Vec2{});
    return tangent_detail::line_foot(std::get<TangentLine>(t), p);
  };
  std::optional<TangentSolution> best;
  double best_score = 0.0;
  for (const TangentTarget& oa : offset_curve(a, radius)) {
    for (const TangentTarget& ob : offset_curve(b, radius)) {
      for (const Vec2 p : tangent_detail::meet(oa, ob)) {
        if (!p.is_finite()) continue;
        if (!tangent_detail::at_distance(a, p, radius, tol) || !tangent_detail::at_distance(b, p, radius, tol)) continue;
        const double score = touch(a, p).distance(pick_a) + touch(b, p).distance(pick_b);
        if (!best || score < best_score) {
          best = TangentSolution{p, radius};
          best_score = score;
        }
      }
    }
  }
  return best;
}

std::optional<TangentSolution> three_tangent_circle(std::span<const TangentPick, 3> picks) {
  const Vec2 f = picks[0].pick;
  const Vec2 d = picks[1].pick;
  const Vec2 e = picks[2].pick;
  const Vec2 g = (f + d + e) / 3.0;
  const double m = (g.distance(f) + g.distance(d) + g.distance(e)) / 3.0;

  std::vector<TangentSolution> guesses{{g, std::fmax(m, 0.001)}};
  if (const auto through = circle_through_points(f, d, e)) guesses.push_back({through->center, through->radius});

  const double scale = std::fmax(std::fmax(m, f.distance(d)), 1e-6);
  const double tol = 1e-11 * scale;
  const double smallest = 1e-9 * scale;
  const double largest = 1e6 * scale;

  const std::vector<TangencyForm> forms[3] = {tangency_forms(picks[0].target), tangency_forms(picks[1].target),
                                              tangency_forms(picks[2].target)};
  std::optional<TangentSolution> best;
  double best_score = 0.0;

  auto converged = [&](Vec2 p, double rho) {
    if (rho <= smallest || rho > largest) return;
    rho = std::fabs(rho);
    double score = 0.0;
    for (const TangentPick& pick : picks) score += tangent_point_on(pick.target, p, rho).distance(pick.pick);
    if (!best || score < best_score - 1e-12) {
      best = TangentSolution{p, rho};
      best_score = score;
    }
  };

  for (const TangencyForm& f1 : forms[0]) {
    for (const TangencyForm& f2 : forms[1]) {
      for (const TangencyForm& f3 : forms[2]) {
        const TangencyForm* system[3] = {&f1, &f2, &f3};
        for (const TangentSolution& guess : guesses) {
          double x = guess.centre.x;
          double y = guess.centre.y;
          double rho = guess.radius;
          for (int step = 0; step < 60; ++step) {
            tangent_detail::Residual res[3];
            double worst = 0.0;
            for (int i = 0; i < 3; ++i) {
              res[i] = tangent_detail::residual_of(*system[i], {x, y}, rho);
              if (!std::isnan(res[i].value)) worst = std::fmax(worst, std::fabs(res[i].value));
            }
            if (worst < tol) {
              converged({x, y}, rho);
              break;
            }
            const std::array<std::array<double, 3>, 3> jac = {res[0].gradient, res[1].gradient, res[2].gradient};
            const double det = tangent_detail::det3(jac);
            if (!std::isfinite(det) || std::fabs(det) < 1e-14) break;
            // Cramer's rule, one column replaced by the negated residuals at a time.
            double delta[3];
            for (int col = 0; col < 3; ++col) {
              auto with_rhs = jac;
              for (int row = 0; row < 3; ++row) with_rhs[row][col] = -res[row].value;
              delta[col] = tangent_detail::det3(with_rhs) / det;
            }
            x += delta[0];
            y += delta[1];
            rho += delta[2];
            if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(rho)) break;
          }
        }
      }
    }
  }
  return best;
}

}  // namespace ovik::geom
