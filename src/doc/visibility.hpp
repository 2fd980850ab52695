#pragma once
// Whether an entity is shown in its drawing.

#include "doc/drawing.hpp"
#include "doc/entity_fwd.hpp"

namespace ovik::doc {

// Whether the handle is among the objects hidden for this session (HIDEOBJECTS, ISOLATEOBJECTS).
bool is_hidden_handle(const Drawing& d, Handle h);

// Not shown when invisible, on a layer that is off or frozen, or hidden; a layer name the table
// does not hold hides nothing. (Extents differ: they skip frozen layers but not layers only off.)
bool entity_visible(const Drawing& d, const Entity& e);

}  // namespace ovik::doc
