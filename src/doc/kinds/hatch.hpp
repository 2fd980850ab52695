#pragma once
// Areas bounded by loops: hatches, multi-polygons and regions, with their boundary loops and
// pattern lines.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "doc/entity.hpp"
#include "geom/polyline.hpp"

namespace ovik::doc {

using geom::BulgeVertex;

// One closed boundary loop of a hatch, multi-polygon or region: the piece from the last vertex
// back to the first uses the last vertex's bulge.
struct BoundaryLoop {
  std::vector<BulgeVertex> vertices;
  bool outer = false;
  std::optional<std::int64_t> boundary_flags;
  std::vector<Handle> sources;
  friend bool operator==(const BoundaryLoop&, const BoundaryLoop&) = default;
};

// One line family of a hatch pattern. Dashes: positive dash, negative gap, 0 dot.
struct PatternLine {
  double angle = 0.0;
  Vec2 origin;
  Vec2 delta;
  std::vector<double> dashes;
  friend bool operator==(const PatternLine&, const PatternLine&) = default;
};

struct Gradient {
  std::string name;
  Color color1 = colour::ByLayer{};
  Color color2 = colour::ByLayer{};
  double angle = 0.0;
  bool centered = false;
  friend bool operator==(const Gradient&, const Gradient&) = default;
};

struct Hatch {
  std::string pattern;
  bool solid = false;
  std::vector<BoundaryLoop> loops;
  double scale = 0.0;
  double angle = 0.0;
  bool associative = false;
  std::uint8_t style = 0;  // 0 normal, 1 outer, 2 ignore
  double elevation = 0.0;
  std::optional<Gradient> gradient;
  Vec2 origin;
  std::optional<Color> background;
  std::vector<PatternLine> patternLines;
  friend bool operator==(const Hatch&, const Hatch&) = default;
};

struct MPolygon {
  std::vector<BoundaryLoop> loops;
  std::string pattern;
  bool solid = false;
  bool fill = false;
  double scale = 0.0;
  double angle = 0.0;
  Vec2 origin;
  double elevation = 0.0;
  std::vector<PatternLine> patternLines;
  friend bool operator==(const MPolygon&, const MPolygon&) = default;
};

struct Region {
  std::vector<BoundaryLoop> loops;
  friend bool operator==(const Region&, const Region&) = default;
};

}  // namespace ovik::doc
