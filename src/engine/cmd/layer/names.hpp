#pragma once
// Layer names and line weights as the layer tools and the property tools take them.

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string_view>

#include "doc/entity.hpp"

namespace ovik::engine {

// Whether a text may name a layer (or a layer state): at most 255 bytes of UTF-8, not blank
// after trimming Unicode white space, no control character (below U+0020 or U+007F..U+009F),
// and none of < > / \ " : ; ? * | , = `. It only judges: callers store the name as given.
bool valid_layer_name(std::string_view name);

// "ByLayer", "ByBlock" or "Default", compared whole and ignoring ASCII case (no trimming).
std::optional<doc::Lineweight> lineweight_keyword(std::string_view text);
// Millimetres as a line weight: hundredths rounded half away from zero, capped at 2.11 mm.
// None for a negative or non-finite value: a weight below zero is a mistake, not 0.00 mm.
std::optional<doc::Lineweight> lineweight_from_mm(double mm);
// A line weight given as JSON: a keyword text (lineweight_keyword); millimetres as a number, or
// as a text with every trailing "mm" removed and white space trimmed. None for anything else.
std::optional<doc::Lineweight> lineweight_from_json(const nlohmann::json& value);

// The standard line weight nearest to the millimetres typed at a prompt (-LAYER, CHPROP): the
// first of 0.00, 0.05, 0.09, ... 2.11 mm at the smallest distance, so a tie keeps the thinner.
double snap_lineweight_mm(double mm);

}  // namespace ovik::engine
