#pragma once
// Circles tangent to picked objects. A picked object takes part as an infinite line or as a
// whole circle (a `TangentTarget`); the solvers pick, among the many geometric solutions, the
// one whose touching points lie nearest the points where the user picked.

#include <cstdint>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "geom/polyline.hpp"
#include "geom/vec.hpp"

namespace ovik::geom {

// The infinite line through two points.
struct TangentLine {
  Vec2 p1;
  Vec2 p2;
  friend bool operator==(const TangentLine&, const TangentLine&) = default;
};

// A whole circle (radius at least 0).
struct TangentCircle {
  Vec2 centre;
  double radius = 0.0;
  friend bool operator==(const TangentCircle&, const TangentCircle&) = default;
};

using TangentTarget = std::variant<TangentLine, TangentCircle>;

// A target and where the user picked it.
struct TangentPick {
  TangentTarget target;
  Vec2 pick;
  friend bool operator==(const TangentPick&, const TangentPick&) = default;
};

// One way a circle (centre P, radius ρ) can touch a target.
struct LineTangency {
  Vec2 normal;        // unit left normal of p1 -> p2; zero for a line shorter than 1e-9
  double offset = 0;  // -normal·p1, so normal·P + offset is the signed distance of P
  double side = 1;    // +1 or -1
  friend bool operator==(const LineTangency&, const LineTangency&) = default;
};
struct CircleTangency {
  enum class Kind : std::uint8_t { Outside, Inside, Enclosing };
  Vec2 centre;
  double radius = 0.0;
  Kind kind = Kind::Outside;
  friend bool operator==(const CircleTangency&, const CircleTangency&) = default;
};
using TangencyForm = std::variant<LineTangency, CircleTangency>;

// A solved circle.
struct TangentSolution {
  Vec2 centre;
  double radius = 0.0;
  friend bool operator==(const TangentSolution&, const TangentSolution&) = default;
};

// The curves at distance d from the target: a circle (c, r) gives (c, |r + d|), then (c, |r − d|)
// when that is above 1e-9; a line gives its copies moved by +d and −d along its unit left normal
// (unmoved for a line shorter than 1e-9).
std::vector<TangentTarget> offset_curve(const TangentTarget& target, double distance);

// Where the circle (centre p, radius r) touches the target: the foot of the perpendicular on a
// line (p1 when the line is shorter than 1e-9); on a circle (c, R) the point c ± R·u (u from c
// towards p, (1, 0) when p is within 1e-9 of c) whose distance from p lies nearer r, c + R·u on
// ties.
Vec2 tangent_point_on(const TangentTarget& target, Vec2 p, double r);

// A line gives its two sides (+1, then −1); a circle outside, inside, enclosing.
std::vector<TangencyForm> tangency_forms(const TangentTarget& target);

// The circle of radius R tangent to both targets whose touching points lie nearest the picks;
// none when R is not above 1e-9 or no such circle exists.
std::optional<TangentSolution> tangent_circle_centers(const TangentTarget& a, Vec2 pick_a, const TangentTarget& b,
                                                      Vec2 pick_b, double radius);

// The circle tangent to the three picked targets whose touching points lie nearest the picks
// (Newton's method from the picks' centroid and from the circle through them); none when no
// start converges on a circle of sensible size.
std::optional<TangentSolution> three_tangent_circle(std::span<const TangentPick, 3> picks);

}  // namespace ovik::geom
