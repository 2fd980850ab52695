#pragma once
// Line-type expansion: a flattened path and a line type into the cuts that are drawn, dashes
// as sub-polylines and dots as single points. Two layouts: centred (open paths and single
// segments: equal partial dashes on both ends) and fitted (circles, full ellipses and closed
// polylines with line-type generation: the pattern stretched to a whole number of repetitions,
// starting at a phase).
//
// Every rejection draws the path unbroken (a path shorter than one pattern, a pattern of no
// length, too many repetitions); a pattern of gaps only draws nothing.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "doc/tables.hpp"
#include "geom/vec.hpp"

namespace ovik::render {

using geom::Vec2;

enum class DashMode : std::uint8_t { Centered = 0, Fitted = 1 };

// A stretch of the path by distance from its first point; start == end is a dot.
struct DashSpan {
  double start = 0.0, end = 0.0;
  friend bool operator==(DashSpan, DashSpan) = default;
};

// The spans of a path of length L under the scaled pattern values (dash > 0, gap < 0, dot 0).
// None: draw the path unbroken; empty: draw nothing.
std::optional<std::vector<DashSpan>> dash_spans(double length, std::span<const double> values, DashMode mode,
                                                double phase, double min_pattern_length);
// The spans of a path known only by its length.
std::optional<std::vector<DashSpan>> dash_length(double length, const doc::Linetype& linetype, double scale,
                                                 double min_pattern_length, DashMode mode, double phase);
// The cuts of a path: one cut of all points when it is drawn unbroken.
std::vector<std::vector<Vec2>> dash_polyline(std::span<const Vec2> points, const doc::Linetype& linetype, double scale,
                                             double min_pattern_length, DashMode mode, double phase);
inline std::vector<std::vector<Vec2>> dash_polyline_centered(std::span<const Vec2> points, const doc::Linetype& linetype,
                                                             double scale, double min_pattern_length) {
  return dash_polyline(points, linetype, scale, min_pattern_length, DashMode::Centered, 0.0);
}
// The point at a distance along the path (cumulative lengths given) and its segment's index.
std::pair<Vec2, std::size_t> point_at_distance(std::span<const Vec2> points, std::span<const double> cumulative,
                                               double distance);

// A line type of plain lengths, one element each.
doc::Linetype linetype_from_dashes(std::string_view name, std::string_view description, std::span<const double> lengths);
// The sum of the absolute element lengths, unscaled.
double pattern_length(const doc::Linetype& linetype);
// A line-type scale that is not finite or not above 0 counts as 1.
double effective_linetype_scale(double scale) noexcept;

}  // namespace ovik::render
