#pragma once
// The chain of points that DIST (with Multiple points) and AREA collect, with straight or
// tangent-arc segments between them, as a polyline being drawn.

#include <optional>
#include <vector>

#include "engine/cmd/draw/chain.hpp"
#include "engine/cmd/draw/pline_arc.hpp"
#include "geom/vec.hpp"

namespace ovik::engine {

struct MeasuredPath {
  std::vector<geom::Vec2> points;  // as passed, in order
  // bulges[i] belongs to the segment from point i to point i + 1 (0 straight); the last entry is
  // the closing segment's when the path is closed.
  std::vector<double> bulges;
  std::optional<PlineArcStep> arc_step;  // the arc option under way
  bool arc_mode = false;                 // new segments are tangent arcs

  ChainInputState input_state() const { return {arc_mode, arc_step}; }
};

}  // namespace ovik::engine
