#pragma once
// The JSON form of an entity's common properties and of the small values it holds:
//
//   common {layer, color, linetype, lineweight, ltscale, transparency, visible, thickness,
//           extrusion, plotStyle, annoScales?, annoOffsets?, xdata?}
//
// The three lists are written only when they hold something. A line weight is "byLayer",
// "byBlock", "default" or {"mm100": n}; a transparency "byLayer", "byBlock" or {"percent": n};
// an annotation scale {name, paperUnits, drawingUnits}; an offset {scale, offset}; an
// extended-data item (and a kept DXF group) {code, value}. Both renderings as in values.hpp.

#include <nlohmann/json_fwd.hpp>

#include <string>

#include "doc/entity.hpp"

namespace ovik::forms {

nlohmann::json lineweight_to_json(const doc::Lineweight& lw);
void append_lineweight_json(std::string& out, const doc::Lineweight& lw);
nlohmann::json transparency_to_json(const doc::Transparency& t);
void append_transparency_json(std::string& out, const doc::Transparency& t);

nlohmann::json common_to_json(const doc::EntityCommon& c);
// Appends the compact text of the object above, the entity form's own writer: equal common
// properties give byte-identical texts, which OVERKILL uses as a grouping key.
void common_properties_json(const doc::EntityCommon& c, std::string& out);

}  // namespace ovik::forms
