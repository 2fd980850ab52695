#pragma once
// What is settled about an entity once it has its handle: the names it refers to that later
// passes resolve, and the program's own data in its extended data.

#include <string_view>

#include "doc/entity.hpp"
#include "io/dxf_read/groups.hpp"
#include "io/dxf_read/state.hpp"

namespace ovik::io {

// Acts on the kind data read from a record of the given type (the type must match the kind: a
// block reference from an INSERT record; a kept record whatever its type) and notes in the read
// state what the passes after the sections need. Other kinds are left alone.
void post_read_entity(std::string_view kind_name, Groups tags, doc::Handle handle, doc::EntityKind& kind,
                      DxfReadState& state);

}  // namespace ovik::io
