#pragma once
// Putting a whole saved layer table back (the previous layer state and the table before
// isolation) without losing what the drawing needs now.

#include <vector>

#include "doc/drawing.hpp"

namespace ovik::engine {

// The table becomes the saved records in their order, except that a record with an invalid
// name, or a name (ASCII case ignored) already taken by an earlier record, is skipped; and layer
// "0", the current layer and every layer an object uses stay, as they are now, after the saved
// records when the saved table lacks them. The saved text may come from any file, and objects
// must never be left on a layer the table no longer has.
void restore_layer_table(doc::Drawing& d, std::vector<doc::Layer> saved);

}  // namespace ovik::engine
