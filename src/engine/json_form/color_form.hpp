#pragma once
// The JSON form of a colour: {"kind": "byLayer" | "byBlock" | "index" | "true"} with, for an
// index and a true colour, "value": 0..255 or [r, g, b]. The reader also takes the array shape
// [tag, content]; it never accepts the textual colour forms (names, bare numbers, #rrggbb).
// The value-tree writer and reader are colour::color_to_json and colour::color_from_json.

#include <nlohmann/json_fwd.hpp>

#include <string>
#include <string_view>

#include "base/result.hpp"
#include "colour/color.hpp"
#include "engine/json_form/text_reader.hpp"

namespace ovik::engine {

// Appends the compact text: "kind" first, then "value".
void append_color_json(std::string& out, const colour::Color& c);

// Reads a colour from JSON text (the whole text is one colour); errors carry the position.
base::Result<colour::Color> color_from_json_text(std::string_view text);
// Reads the colour at the reader's position.
base::Result<colour::Color> read_color_json(JsonTextReader& reader);

}  // namespace ovik::engine
