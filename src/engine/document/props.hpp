#pragma once
// The properties a new object receives: the current layer, colour, line type, line weight,
// line-type scale and plot style the drawing's settings name, and, for objects added to the
// space the user works in, the current true colour, the thickness of the kinds that have one
// and the current annotation scale of annotative objects.
//
// Settings are read from the drawing's header values. A setting that is missing, of the wrong
// type, unreadable or not finite never fails: the default of a new object applies.

#include <string>

#include "doc/entity_fwd.hpp"

namespace ovik::doc {
struct Drawing;
}

namespace ovik::engine {

struct Session;

// The properties of a new object from the drawing's settings:
//   layer      CLAYER when it is a text, else "0";
//   color      CECOLOR read as an integer, its low 16 bits: 0 ByBlock, 1..255 that index, any
//              other number (or no number at all, "BYBLOCK" included) ByLayer;
//   linetype   CELTYPE when it is a text, else "ByLayer";
//   lineweight CELWEIGHT read as an integer, taken as a signed 16-bit value: -3 Default,
//              -2 ByBlock, 0..211 that weight, anything else ByLayer;
//   ltscale    CELTSCALE read as a number, 1.0 when missing or not finite (0 and negative kept);
//   plotStyle  CPLOTSTYLE when it is a text, else "ByLayer".
// Every other field keeps its default.
doc::EntityCommon drawing_entity_props(const doc::Drawing& d);
// The same for the active document; the plain defaults without one.
doc::EntityCommon current_entity_props(const Session& session);

// What an object added to the current space receives on top of `drawing_entity_props`:
//   CECOLOR_RGB read as an integer n gives the true colour (n >> 16 & 255, n >> 8 & 255,
//   n & 255), over CECOLOR;
//   an object annotative by its own style gets the current annotation scale as its only one;
//   lines, points, circles, arcs, polylines and 2D solids take THICKNESS read as a number
//   (0 when missing or not finite); other kinds keep 0.
void apply_new_object_settings(const doc::Drawing& d, const doc::EntityKind& kind, doc::EntityCommon& common);

// Makes the colour the colour of new objects; every change of the current colour goes through
// here. ByLayer, ByBlock and an index set CECOLOR to 256, 0 or the index and remove
// CECOLOR_RGB; a true colour sets CECOLOR to the nearest palette index (1 to 255, the lower one
// on a tie) and CECOLOR_RGB to red * 65536 + green * 256 + blue.
void set_current_color(doc::Drawing& d, const doc::Color& color);
// The current colour as CECOLOR reads: "RGB:r,g,b" while CECOLOR_RGB holds an integer from 0 to
// 4294967295; else CECOLOR as an integer cut to its low 16 bits (256 when missing or
// unreadable): "BYBLOCK" for 0, the index for 1 to 255, "BYLAYER" otherwise.
std::string current_color_value(const doc::Drawing& d);

}  // namespace ovik::engine
