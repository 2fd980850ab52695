#pragma once
// The grips a dynamic-block parameter shows on a block reference: which point of the parameter
// a grip stands for, and how the grip is drawn and moved.

#include <cstdint>

namespace ovik::doc {

// The base point, the end point, the single point of a one-point parameter, and the two further
// corners of an XY parameter: the base point's x with the end point's y, and the reverse.
enum class GripPart : std::uint8_t { Base, End, At, BaseXEndY, BaseYEndX };

// An arrow along a line, a square that moves freely, a grip stepping through a list of values,
// a rotation circle, a flip grip, an alignment grip.
enum class GripShape : std::uint8_t { Linear, Point, List, Rotation, Flip, Alignment };

}  // namespace ovik::doc
