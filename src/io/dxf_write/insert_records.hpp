#pragma once
// INSERT records, with the ATTRIB records of their attributes and the SEQEND that closes them.

#include <string_view>
#include <utility>

#include "doc/drawing.hpp"
#include "doc/entity/attribs.hpp"
#include "doc/kinds/reference.hpp"
#include "io/dxf_write/context.hpp"
#include "io/dxf_write/writer.hpp"

namespace ovik::io {

void write_insert_record(DxfTagWriter& w, const doc::Drawing& d, const doc::Entity& e, const doc::Insert& ins,
                         std::string_view owner, bool paper_space, const DxfWriteContext& ctx);

// The properties an attribute of the reference is written with, and the base they were made
// from: the definition of the same tag in the block (the defaults without one), the attribute's
// own overrides laid over it, and the reference's layer in place of layer "0".
struct AttributeProperties {
  doc::EntityCommon effective;
  doc::EntityCommon base;
};
AttributeProperties resolve_attrib_properties(const doc::Entity& reference, const doc::AttDefsByTag& definitions,
                                              const doc::Attrib& attribute);

// Whether an ATTRIB record read with `attribute` as its extrusion, under a reference read with
// `reference` as its own, comes back in its plane: an attribute holds no plane of its own and is
// written in its reference's (none for a flat or mirrored reference), while the reader keeps the
// values of a tilted attribute as written in the attribute's own plane.
bool attribute_plane_kept(const geom::Vec3& reference, const geom::Vec3& attribute);

}  // namespace ovik::io
