#pragma once
// The figure a point entity is shown as (PDMODE): a dot, nothing, a plus, a cross or a tick,
// optionally inside a circle (bit 0x20) and a square (bit 0x40).

#include <vector>

#include "geom/vec.hpp"

namespace ovik::render {

struct PointSymbol {
  std::vector<std::vector<geom::Vec2>> polylines;  // figure, circle, square, in that order
  bool dot = false;
};

// `size` is the full symbol size in drawing units, `rotation` in radians (not finite: 0),
// `tolerance` the chord tolerance of the circle (at most 4096 segments).
PointSymbol point_style_symbol(int mode, double size, double x, double y, double rotation, double tolerance);

}  // namespace ovik::render
