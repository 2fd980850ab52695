#pragma once
// What the drawing does not model but a save must write back: after every section is read, the
// records no reader took (unmodelled objects, classes, other applications' extended data, links
// to kept objects, ACDSDATA) are kept in the drawing's kept-record store, and the kept extended
// data of entities is put on the entities themselves.

#include <span>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "doc/drawing.hpp"
#include "doc/kinds/reference.hpp"
#include "dxf/sections.hpp"

namespace ovik::io {

// `mesh_faces`: polygon meshes read as 3D faces, the first face's handle (the record's) -> those
// of the others.
void capture_raw_dxf_records(std::span<const dxf::DxfSection> sections, doc::Drawing& drawing,
                             const std::unordered_map<std::uint64_t, std::vector<std::uint64_t>>& mesh_faces);

// Gives every entity kept as read the state the drawing holds it in now that the read is done,
// and forgets the records as read of entities the drawing no longer holds. Run last in a read.
void attach_as_read_states(doc::Drawing& drawing);

// Other applications' extended data of a record, run by run, as the store keeps it: malformed
// runs, runs of the applications the program writes itself (and a dimension's or dimension
// style's ACAD data) and runs beyond 16,384 groups a record are left out.
std::vector<doc::RawDxfTag> kept_xdata(std::string_view kind, std::span<const dxf::DxfTag> groups);

// The block references' clip boundaries found among the kept filter records, in ascending order
// of the reference handle.
std::vector<std::pair<doc::Handle, doc::InsertClip>> kept_insert_clips(const doc::KeptRecordStore& store);

// Forgets the clip filter records of the block reference with this handle: the ACAD_FILTER entry
// of its extension dictionary goes, the records reached from it join `removed`, and so does the
// extension dictionary itself once no entry is left in it.
void remove_clip_filter(doc::KeptRecordStore& store, std::uint64_t reference, std::unordered_set<std::uint64_t>& removed);

// Moves the clips of the kept filter records onto their block references and drops those
// records from the store, so that a clip lives in one place only.
void apply_insert_clips(doc::Drawing& drawing);

}  // namespace ovik::io
