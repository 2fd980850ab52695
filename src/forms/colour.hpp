#pragma once
// The JSON form of a colour: {"kind": "byLayer" | "byBlock" | "index" | "true"} with, for an
// index and a true colour, "value": 0..255 or [r, g, b]. "kind" is written first, then "value".
// The readers also take the array shape [tag, content]; they never accept the textual colour
// forms (names, bare numbers, #rrggbb). Readers return the error text of the first shape
// mismatch (see base/json_errors.hpp); the reader of JSON text sees members in text order,
// refuses a member given twice and adds the position to its errors.

#include <nlohmann/json_fwd.hpp>

#include <string>
#include <string_view>

#include "base/result.hpp"
#include "colour/color.hpp"
#include "forms/text_reader.hpp"

namespace ovik::forms {

nlohmann::json color_to_json(const colour::Color& c);
void append_color_json(std::string& out, const colour::Color& c);

// Object shape (keys in any order, other keys ignored) or array shape [tag, content].
base::Result<colour::Color> color_from_json(const nlohmann::json& j);
// Reads a colour from JSON text (the whole text is one colour).
base::Result<colour::Color> color_from_json_text(std::string_view text);
// Reads the colour at the reader's position.
base::Result<colour::Color> read_color_json(JsonTextReader& reader);

}  // namespace ovik::forms
