#pragma once
// The line types an entity names inside its own records, beyond its common properties: what
// must keep a line type from being purged while the entity stands.

#include <string>
#include <vector>

#include "doc/entity.hpp"

namespace ovik::engine {

// In order, duplicates kept: a block reference's attributes' own line types; the same for the
// attributes of a multileader's first block content; a dimension's DIMLTYPE, DIMLTEX1 and
// DIMLTEX2 overrides in the overrides' order (a text as it is, a number in its JSON text; any
// other value names nothing); every element line type of a multiline, "ByLayer" included.
// Nothing for other kinds.
std::vector<std::string> entity_inner_linetypes(const doc::Entity& entity);

}  // namespace ovik::engine
