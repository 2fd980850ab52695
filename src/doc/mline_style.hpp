#pragma once
// The built-in multiline style that every new drawing holds, the lookup of a drawing's
// multiline styles by name, and the style new multilines take.

#include <string_view>

#include "doc/kinds/mline_style.hpp"

namespace ovik::doc {

struct Drawing;

// "STANDARD": elements at offsets 0.5 and -0.5 (colour and line type ByLayer), caps off at a
// right angle, no joints, no fill. A new value on every call.
MLineStyle standard_mline_style();

// The first of the drawing's multiline styles whose name, as stored, equals the given name
// trimmed of white space, ignoring ASCII case; none when there is no such style.
const MLineStyle* find_mline_style(const Drawing& d, std::string_view name);

// A copy of the style named by CMLSTYLE (when it is a text), else of the first style named
// "STANDARD" in any case, else the built-in standard style.
MLineStyle current_mline_style(const Drawing& d);

}  // namespace ovik::doc
