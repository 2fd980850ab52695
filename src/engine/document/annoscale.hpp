#pragma once
// The current annotation scale of the active drawing, as CANNOSCALE sets it.

#include <string_view>

#include "engine/command/error.hpp"

namespace ovik::engine {

struct Session;

// Makes the scale of that name (trimmed, ASCII case ignored) current: CANNOSCALE takes the
// list's spelling. While ANNOAUTOSCALE is on, the model-space annotative objects that carry
// scales and whose layer is on, thawed and unlocked (or missing from the layer table) also get
// the scale, unless they carry one of that name or already 1000. NoActiveDocument; InvalidParams
// for "setvar" "`NAME` is not in the scale list" (the name as given), changing nothing.
CommandResult<void> set_cannoscale(Session& session, std::string_view name);

}  // namespace ovik::engine
