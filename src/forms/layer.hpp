#pragma once
// The JSON form of a layer record, and of a list of them: the form in which the layer commands
// keep whole layer tables inside a drawing (the previous layer state and the table before
// isolation). An object has the keys "name", "color", "linetype", "lineweight", "on", "frozen",
// "locked", "plot", "transparency", "description", "plotStyle", "vpFreezeNew"; the writer
// writes all twelve in that order, compact. The reader starts from a new default layer and
// replaces what the text gives: every key is optional, unknown keys are skipped, a key given
// twice is refused; an array of up to twelve values is read in key order.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "doc/tables.hpp"
#include "forms/text_reader.hpp"

namespace ovik::forms {

void append_layer_json(std::string& out, const doc::Layer& layer);
// A JSON array of layer objects, in the order given.
std::string layer_list_json_text(std::span<const doc::Layer> layers);

// The layer at the reader's position.
base::Result<doc::Layer> read_layer_json(JsonTextReader& reader);
// One array of layers filling the whole text (white space may follow). On failure nothing of
// the list is kept.
base::Result<std::vector<doc::Layer>> read_layer_list_json(std::string_view text);

}  // namespace ovik::forms
