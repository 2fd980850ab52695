#pragma once
// The JSON form of a colour: {"kind": "byLayer" | "byBlock" | "index" | "true"} with, for an
// index and a true colour, "value": 0..255 or [r, g, b]. The reader also takes the array shape
// [tag, content]; it never accepts the textual colour forms (names, bare numbers, #rrggbb).
// Readers return the error text of the first shape mismatch (see base/json_errors.hpp).

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <string>

#include "base/result.hpp"
#include "colour/color.hpp"

namespace ovik::colour {

nlohmann::json color_to_json(const Color& c);
// Object shape (keys in any order, other keys ignored) or array shape [tag, content].
base::Result<Color> color_from_json(const nlohmann::json& j);

// The steps of the reader, shared with the reader of JSON text (which sees members in text
// order and must report duplicates itself).
enum class ColorTag { ByLayer, ByBlock, Index, True };
base::Result<ColorTag> color_tag_from_json(const nlohmann::json& tag);
// The colour of a tag and its content (null pointer: the content is absent).
base::Result<Color> color_from_tag_and_content(ColorTag tag, const nlohmann::json* content);
// The message for an array with more elements than its shape allows.
std::string surplus_elements_message(std::size_t n);

}  // namespace ovik::colour
