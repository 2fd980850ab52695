#include "geom/spline_intersect.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>
#include <utility>
#include <vector>

#include "base/numeric.hpp"
#include "geom/spline_edit.hpp"
#include "geom/spline_nearest.hpp"

namespace ovik::geom {

namespace {

// Work bounds: halvings along one path, pairs of pieces examined, points kept.
constexpr int kMaxSplitDepth = 60;
constexpr std::size_t kMaxPairVisits = 400'000;
constexpr std::size_t kMaxPoints = 4096;
constexpr int kRefineIterations = 40;

// One polynomial (or rational) piece of a curve over [t0, t1] in Bézier form, with the box
// of its control points, which holds the piece (the weights are positive).
struct BezierPiece {
  double t0 = 0.0;
  double t1 = 0.0;
  std::vector<HomogeneousPoint> h;
  Box2 box;
};

Vec2 piece_point(const HomogeneousPoint& h) noexcept { return {h.x / h.w, h.y / h.w}; }

void set_box(BezierPiece& piece) noexcept {
  piece.box = Box2::empty();
  for (const HomogeneousPoint& q : piece.h) piece.box.add(piece_point(q));
}

// The Bézier pieces of every non-empty knot span: the span's own p + 1 control points with the
// knots around it, clamped at both ends of the span. Empty when a span cannot be clamped.
std::vector<BezierPiece> bezier_pieces(const Spline& s) {
  const std::size_t p = s.degree;
  const std::size_t n = s.control.size();
  const std::vector<HomogeneousPoint> all = spline_homogeneous_points(s);
  std::vector<BezierPiece> out;
  for (std::size_t k = p; k < n; ++k) {
    if (!(s.knots[k] < s.knots[k + 1])) continue;
    std::vector<HomogeneousPoint> local_h(all.begin() + static_cast<std::ptrdiff_t>(k - p),
                                          all.begin() + static_cast<std::ptrdiff_t>(k + 1));
    std::vector<double> local_knots(s.knots.begin() + static_cast<std::ptrdiff_t>(k - p),
                                    s.knots.begin() + static_cast<std::ptrdiff_t>(k + p + 2));
    const auto clamped = spline_clamp(spline_from_homogeneous(p, std::move(local_knots), local_h, true));
    if (!clamped || clamped->control.size() != p + 1) return {};
    BezierPiece piece{s.knots[k], s.knots[k + 1], spline_homogeneous_points(*clamped), {}};
    set_box(piece);
    out.push_back(std::move(piece));
  }
  return out;
}

// The straight segment from a to b as a piece of degree 1 over [0, 1].
BezierPiece segment_piece(Vec2 a, Vec2 b) {
  BezierPiece piece{0.0, 1.0, {{a.x, a.y, 1.0}, {b.x, b.y, 1.0}}, {}};
  set_box(piece);
  return piece;
}

// De Casteljau halving in homogeneous form.
std::pair<BezierPiece, BezierPiece> halve(const BezierPiece& piece) {
  const std::size_t p = piece.h.size() - 1;
  std::vector<HomogeneousPoint> work = piece.h;
  const double mid = base::midpoint(piece.t0, piece.t1);
  BezierPiece left{piece.t0, mid, std::vector<HomogeneousPoint>(p + 1), {}};
  BezierPiece right{mid, piece.t1, std::vector<HomogeneousPoint>(p + 1), {}};
  left.h[0] = work[0];
  right.h[p] = work[p];
  for (std::size_t r = 1; r <= p; ++r) {
    for (std::size_t i = 0; i + r <= p; ++i) {
      work[i] = {(work[i].x + work[i + 1].x) * 0.5, (work[i].y + work[i + 1].y) * 0.5,
                 (work[i].w + work[i + 1].w) * 0.5};
    }
    left.h[r] = work[0];
    right.h[p - r] = work[p - r];
  }
  set_box(left);
  set_box(right);
  return {std::move(left), std::move(right)};
}

// Whether every control point lies within `tol` of the chord (so the piece does too).
bool is_flat(const BezierPiece& piece, double tol) noexcept {
  const Vec2 a = piece_point(piece.h.front());
  const Vec2 b = piece_point(piece.h.back());
  const Vec2 d = b - a;
  const double len = d.length();
  for (std::size_t i = 1; i + 1 < piece.h.size(); ++i) {
    const Vec2 q = piece_point(piece.h[i]) - a;
    const double off = len > 0.0 ? std::fabs(q.cross(d)) / len : q.length();
    if (!(off <= tol)) return false;
  }
  return true;
}

bool boxes_meet(const Box2& a, const Box2& b, double slack) noexcept {
  return a.min.x <= b.max.x + slack && b.min.x <= a.max.x + slack && a.min.y <= b.max.y + slack &&
         b.min.y <= a.max.y + slack;
}

double box_size(const Box2& b) noexcept { return (b.max - b.min).length(); }

// Parameters on the chords where they come closest, as fractions 0..1 of each.
std::pair<double, double> chord_closest(Vec2 a0, Vec2 a1, Vec2 b0, Vec2 b1) noexcept {
  const Vec2 da = a1 - a0, db = b1 - b0, w = b0 - a0;
  const double cross = da.cross(db);
  if (cross != 0.0) {
    const double u = w.cross(db) / cross, v = w.cross(da) / cross;
    if (u >= 0.0 && u <= 1.0 && v >= 0.0 && v <= 1.0) return {u, v};
  }
  // Otherwise the best end point projected onto the other chord.
  const auto project = [](Vec2 p, Vec2 q0, Vec2 d) {
    const double len2 = d.dot(d);
    return len2 > 0.0 ? std::clamp((p - q0).dot(d) / len2, 0.0, 1.0) : 0.0;
  };
  std::pair<double, double> best{0.0, 0.0};
  double best_d = std::numeric_limits<double>::infinity();
  const auto consider = [&](double u, double v) {
    const double d = (a0 + da * u).distance(b0 + db * v);
    if (d < best_d) {
      best_d = d;
      best = {u, v};
    }
  };
  consider(0.0, project(a0, b0, db));
  consider(1.0, project(a1, b0, db));
  consider(project(b0, a0, da), 0.0);
  consider(project(b1, a0, da), 1.0);
  return best;
}

// A curve to intersect: a spline, or a straight segment (parameter 0..1).
struct Curve {
  const Spline* spline = nullptr;
  Vec2 a, b;

  SplineJet jet(double t) const {
    if (spline != nullptr) return spline_point_and_derivative(*spline, t);
    return {a + (b - a) * t, b - a};
  }
};

// Where the curves meet near the given parameters: damped Gauss-Newton on A(s) − B(t), which
// is Newton's method at a crossing and still settles at the closest approach of curves that
// only touch. The parameters stay in the two pieces, so that a step cannot wander off to
// another part of a curve (a rational piece can be straight yet run at a very uneven speed).
struct Meeting {
  double s = 0.0;
  double t = 0.0;
  double gap = 0.0;
};
Meeting refine_meeting(const Curve& ca, const BezierPiece& a, const Curve& cb, const BezierPiece& b, double s,
                       double t) {
  Meeting best{s, t, std::numeric_limits<double>::infinity()};
  for (int i = 0; i < kRefineIterations; ++i) {
    const SplineJet ja = ca.jet(s), jb = cb.jet(t);
    const Vec2 f = ja.point - jb.point;
    const double gap = f.length();
    if (!std::isfinite(gap)) break;
    if (gap < best.gap) best = {s, t, gap};
    if (gap == 0.0) break;
    // Normal equations of [A′, −B′]·(ds, dt) = −f, damped a little for parallel tangents.
    const Vec2 da = ja.derivative, db = -jb.derivative;
    double a11 = da.dot(da), a12 = da.dot(db), a22 = db.dot(db);
    const double damp = 1e-12 * (a11 + a22);
    a11 += damp;
    a22 += damp;
    const double r1 = -da.dot(f), r2 = -db.dot(f);
    const double det = a11 * a22 - a12 * a12;
    if (!(det > 0.0) || !std::isfinite(det)) break;
    const double ds = (r1 * a22 - a12 * r2) / det;
    const double dt = (a11 * r2 - a12 * r1) / det;
    const double ns = std::clamp(s + ds, a.t0, a.t1), nt = std::clamp(t + dt, b.t0, b.t1);
    if (!std::isfinite(ns) || !std::isfinite(nt) || (ns == s && nt == t)) break;
    s = ns;
    t = nt;
  }
  return best;
}

struct Found {
  double s = 0.0;  // on the first curve
  double t = 0.0;  // on the second
  Vec2 point;
};

// Every place where the two curves come within `accept` of each other, by subdivision of
// pairs of pieces whose boxes meet until both are flat, then refinement from the closest
// points of their chords. Sorted along the first curve; points within `merge` of an earlier
// one (in that order) are left out.
std::vector<Found> meet_pieces(const Curve& ca, const std::vector<BezierPiece>& pa, const Curve& cb,
                               const std::vector<BezierPiece>& pb, double scale, double accept, double merge) {
  const double flat_tol = scale * 1e-8;
  std::vector<Found> raw;
  std::vector<std::tuple<BezierPiece, BezierPiece, int>> stack;
  std::size_t visits = 0;

  const auto leaf = [&](const BezierPiece& a, const BezierPiece& b) {
    const auto [u, v] = chord_closest(piece_point(a.h.front()), piece_point(a.h.back()), piece_point(b.h.front()),
                                      piece_point(b.h.back()));
    const Meeting m = refine_meeting(ca, a, cb, b, a.t0 + (a.t1 - a.t0) * u, b.t0 + (b.t1 - b.t0) * v);
    if (!(m.gap <= accept)) return;
    const Vec2 p = ca.jet(m.s).point;
    if (p.is_finite()) raw.push_back({m.s, m.t, p});
  };

  for (const BezierPiece& a0 : pa) {
    for (const BezierPiece& b0 : pb) {
      if (!boxes_meet(a0.box, b0.box, accept)) continue;
      stack.emplace_back(a0, b0, 0);
      while (!stack.empty() && visits < kMaxPairVisits && raw.size() < kMaxPoints * 4) {
        auto [a, b, depth] = std::move(stack.back());
        stack.pop_back();
        ++visits;
        if (!boxes_meet(a.box, b.box, accept)) continue;
        const bool flat_a = is_flat(a, flat_tol), flat_b = is_flat(b, flat_tol);
        if ((flat_a && flat_b) || depth >= kMaxSplitDepth) {
          leaf(a, b);
          continue;
        }
        // Halve the piece that is not flat, the larger one when neither is.
        const bool split_a = !flat_a && (flat_b || box_size(a.box) >= box_size(b.box));
        if (split_a) {
          auto [l, r] = halve(a);
          stack.emplace_back(std::move(r), b, depth + 1);
          stack.emplace_back(std::move(l), std::move(b), depth + 1);
        } else {
          auto [l, r] = halve(b);
          stack.emplace_back(a, std::move(r), depth + 1);
          stack.emplace_back(std::move(a), std::move(l), depth + 1);
        }
      }
      stack.clear();
    }
  }

  std::sort(raw.begin(), raw.end(),
            [](const Found& x, const Found& y) { return std::tie(x.s, x.t) < std::tie(y.s, y.t); });
  std::vector<Found> out;
  for (const Found& f : raw) {
    if (out.size() == kMaxPoints) break;
    if (std::any_of(out.begin(), out.end(), [&](const Found& q) { return q.point.distance(f.point) <= merge; }))
      continue;
    out.push_back(f);
  }
  return out;
}

// The largest distance from the first control point to another, at least 1: the scale of the
// length tolerances.
double control_scale(const Spline& s) noexcept {
  double size = 0.0;
  for (const Vec2 c : s.control) {
    const double d = c.distance(s.control.front());
    if (!std::isnan(d)) size = std::fmax(size, d);
  }
  return std::fmax(1.0, size);
}

bool same_spline(const Spline& a, const Spline& b) noexcept {
  return a.degree == b.degree && a.knots == b.knots && a.control == b.control && a.weights == b.weights;
}

Curve spline_curve(const Spline& s) { return {&s, {}, {}}; }

}  // namespace

std::vector<LineHit> spline_segment_intersections(const Spline& s, Vec2 a, Vec2 b) {
  if (!spline_searchable(s) || !a.is_finite() || !b.is_finite()) return {};
  const Vec2 d = b - a;
  const double len = d.length();
  if (!(len > 1e-9) || !std::isfinite(len)) return {};
  const std::vector<BezierPiece> pieces = bezier_pieces(s);
  if (pieces.empty()) return {};
  const double k = control_scale(s);

  // The segment with a slack of 1e-9 of its length at both ends.
  const Vec2 a0 = a - d * 1e-9, b0 = b + d * 1e-9;
  const Curve segment{nullptr, a0, b0};
  const std::vector<Found> found =
      meet_pieces(spline_curve(s), pieces, segment, {segment_piece(a0, b0)}, k, k * 1e-9, k * 1e-6);
  std::vector<LineHit> out;
  const double len2 = d.dot(d);
  for (const Found& f : found) {
    const double frac = (f.point - a).dot(d) / len2;
    if (!std::isfinite(frac)) continue;
    out.push_back({f.point, std::clamp(frac, 0.0, 1.0)});
  }
  return out;
}

std::vector<Vec2> spline_spline_intersections(const Spline& first, const Spline& second) {
  if (!spline_searchable(first) || !spline_searchable(second) || same_spline(first, second)) return {};
  const std::vector<BezierPiece> pa = bezier_pieces(first);
  const std::vector<BezierPiece> pb = bezier_pieces(second);
  if (pa.empty() || pb.empty()) return {};
  const double k = std::fmax(control_scale(first), control_scale(second));
  const std::vector<Found> found =
      meet_pieces(spline_curve(first), pa, spline_curve(second), pb, k, k * 1e-9, k * 1e-7);
  std::vector<Vec2> out;
  out.reserve(found.size());
  for (const Found& f : found) out.push_back(f.point);
  return out;
}

}  // namespace ovik::geom
