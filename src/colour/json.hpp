#pragma once
// Serialized (JSON) form of a colour: {"kind": "byLayer" | "byBlock" | "index" | "true"} with
// the content under "value" (a number 0..255 for an index, [r, g, b] for a true colour).
// Readers return the error text of the first shape mismatch (see base/json_errors.hpp).

#include <nlohmann/json_fwd.hpp>

#include "base/result.hpp"
#include "colour/color.hpp"

namespace ovik::colour {

nlohmann::json color_to_json(const Color& c);
// Keys may come in either order; other keys are ignored.
base::Result<Color> color_from_json(const nlohmann::json& j);

}  // namespace ovik::colour
