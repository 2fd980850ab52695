#pragma once
// The JSON form of a table style's cell styles, written only, as value trees that keep the keys
// in the order listed (every key always written):
//
//   cell style {name, textStyle, textHeight, textColor, fill (colour or null), align (1 to 9),
//     marginH, marginV, borders, format: "general" | "decimal" | "percent" | "text", precision,
//     merge}
//   borders {top, insideH, bottom, left, insideV, right}, each {visible, color, lineweight}
//
// And the names of the grip parts and shapes of dynamic-block parameters, as the block-reference
// grip listing writes them.

#include <nlohmann/json_fwd.hpp>

#include <string_view>

#include "doc/block_grips.hpp"
#include "doc/tables.hpp"

namespace ovik::forms {

nlohmann::ordered_json cell_style_to_json(const doc::CellStyle& style);
nlohmann::ordered_json cell_borders_to_json(const doc::CellBorders& borders);
nlohmann::ordered_json cell_border_to_json(const doc::CellBorder& border);
std::string_view cell_format_name(doc::CellFormat format);

// "base", "end", "at", "basex-endy", "basey-endx".
std::string_view grip_part_name(doc::GripPart part);
// "linear", "point", "list", "rotation", "flip", "alignment".
std::string_view grip_shape_name(doc::GripShape shape);

}  // namespace ovik::forms
