#pragma once
// The built-in multiline style that every new drawing holds and that stands in for a missing
// current multiline style.

#include "doc/kinds/mline_style.hpp"

namespace ovik::doc {

// "STANDARD": elements at offsets 0.5 and -0.5 (colour and line type ByLayer), caps off at a
// right angle, no joints, no fill. A new value on every call.
MLineStyle standard_mline_style();

}  // namespace ovik::doc
