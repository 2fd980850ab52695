#pragma once
// The twenty built-in arrowheads that end dimension and leader lines: a name picks one, and each
// is drawn as plain outlines and filled triangles at any size, tip and direction. Block names in
// a drawing never change the shape: every name maps to a built-in kind.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "geom/vec.hpp"

namespace ovik::render {

enum class ArrowheadKind : std::uint8_t {
  ClosedFilled,
  ClosedBlank,
  Closed,
  Dot,
  DotSmall,
  DotBlank,
  Oblique,
  ArchTick,
  Open,
  Open90,
  Open30,
  Origin,
  Origin2,
  Small,
  BoxFilled,
  BoxBlank,
  DatumFilled,
  DatumBlank,
  Integral,
  None,
};

inline constexpr std::size_t kArrowheadKindCount = 20;

struct ArrowheadShape {
  std::vector<std::vector<geom::Vec2>> outlines;  // stroked with the line that carries the arrowhead
  std::vector<geom::Vec2> triangles;              // three points per filled triangle
};

// The text with every character other than an ASCII letter or digit removed.
std::string keep_ascii_alphanumerics(std::string_view text);

// The kind a name selects: trimmed, leading underscores skipped, ASCII letters and digits only,
// lower case; a name the table does not know (the empty one too) selects ClosedFilled.
ArrowheadKind parse_arrowhead_name(std::string_view name);

// The arrowhead with its tip at `tip`, its body behind the tip along `direction` (a unit vector;
// a zero or non-finite one points along +x), at `size` (non-finite gives 0).
ArrowheadShape arrowhead_shape(ArrowheadKind kind, geom::Vec2 tip, geom::Vec2 direction, double size);

// 24 triangles covering the disc.
std::vector<geom::Vec2> filled_disc(geom::Vec2 center, double radius);

// How far a line running to the tip stops short of it, so that it does not cross a hollow
// arrowhead.
double arrowhead_trim(ArrowheadKind kind, double size);

}  // namespace ovik::render
