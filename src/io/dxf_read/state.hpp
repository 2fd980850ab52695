#pragma once
// The state of one DXF read, shared by the section readers and the passes after the sections,
// and the values they hand each other. Everything here lives for one read and is dropped when it
// ends; only the drawing leaves.

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "doc/array_params.hpp"
#include "doc/drawing.hpp"
#include "doc/entity_fwd.hpp"
#include "geom/vec.hpp"

#include "io/handle_set.hpp"

namespace ovik::io {

// Label -> count: the records of a section that were not read, or the kinds of data left out.
using UnreadCounts = std::map<std::string, std::uint64_t, std::less<>>;

// Hash maps keyed by text: handle keys are trimmed and upper-cased, block-name keys upper-cased.
using TextMap = std::unordered_map<std::string, std::string>;

// A VIEWPORT entity that the program's extended data marks as the paper view of its layout.
struct PaperView {
  std::optional<std::string> owner;
  bool paper_space = false;
  std::optional<std::string> block;  // the upper-case name of the block being read; none in ENTITIES
};

// One entity read from a record, not yet placed; its handle is already assigned. The entity is
// held in a block of the same size as the one a store keeps it in, and placing it frees this
// block just before the store takes one: a large drawing is not held twice over.
struct ReadEntity {
  std::size_t owner = 0;      // its place in the read's list of owners (`DxfReadState::owners`)
  bool paper_space = false;   // group 67 is 1
  std::shared_ptr<doc::Entity> entity;
};

// One BLOCK record of the BLOCKS section with its body.
struct ReadBlock {
  std::string name;
  std::string description;
  std::vector<ReadEntity> entities;
  geom::Vec3 base;
  std::int64_t xref_flags = 0;  // group 70 masked with 12: 4 external reference, 8 overlay
};

// A block reference that the program's extended data marks as a part of a multileader
// collection: the collection's name and the reference's place in it.
struct CollectionInsert {
  std::string name;
  doc::Handle handle;
  std::uint32_t index = 0;  // below 1000000
  friend bool operator==(const CollectionInsert&, const CollectionInsert&) = default;
};

// A multileader whose style and content attributes name records by handle; resolved once every
// section is read.
struct PendingMultileader {
  doc::Handle handle;
  std::vector<std::pair<std::string, std::string>> attributes;  // (definition handle, text)
  std::optional<std::string> style_handle;
};

struct BlockSettings {
  std::uint8_t units = 0;
  bool explodable = true;
};

struct DxfReadState {
  // Filled by the TABLES reader: handle -> name, and the file order of the table records.
  TextMap style_handles;
  TextMap block_record_handles;
  TextMap linetype_handles;
  TextMap layer_handles;
  TextMap ucs_handles;
  std::unordered_map<std::string, BlockSettings> block_settings;
  std::unordered_map<std::string, doc::ArrayParams> block_arrays;
  std::vector<std::string> layer_order;
  std::vector<std::string> linetype_order;
  std::vector<std::pair<std::string, std::string>> style_fonts;  // (name, font file)
  std::uint64_t cut_linetype_count = 0;

  // Filled before any section is read: plot-style handle -> plot-style name.
  TextMap plot_style_handles;

  // Filled by the entity readers.
  std::unordered_set<std::string> generated_block_names;
  // A polygon mesh read as 3D faces: the handle of the first (the record's) -> those of the rest.
  std::unordered_map<std::uint64_t, std::vector<std::uint64_t>> mesh_faces;
  std::vector<CollectionInsert> collection_inserts;
  std::vector<PendingMultileader> pending_multileaders;
  std::vector<std::pair<doc::Handle, std::string>> table_style_refs;  // (table, style handle text)
  std::uint64_t kept_tables = 0;  // ACAD_TABLE records over the grid limits or the cell budget
  TextMap xref_paths;
  std::vector<PaperView> paper_views;
  // The owners of the entities read, each the first group 330 outside the "{" groups as written,
  // or none; an entity names its owner by place in this list. The entities of one space follow
  // each other with one owner, so the list holds a text for each run of them, not for each.
  std::vector<std::optional<std::string>> owners;
  std::optional<std::string> current_block;
  // Entity handle -> the handle text (upper-cased) of its definition object.
  std::unordered_map<std::uint64_t, std::string> underlay_definitions;
  std::unordered_map<std::uint64_t, std::string> image_references;
  std::uint64_t hatch_budget = 16'000'000;
  std::uint64_t approximated_hatches = 0;
  // HATCH and MPOLYGON records whose boundary did not read, kept whole.
  std::uint64_t kept_hatches = 0;
  // Images and underlays whose definition's file path was past the text budget.
  std::uint64_t pathless_references = 0;
  // Entities whose written handle was already taken (a repeated handle, or a block entity on a
  // handle that the ENTITIES section uses) and that were given a new one.
  std::uint64_t renumbered_handles = 0;

  // What the file holds that the drawing does not keep, by kind; the read hands it to the
  // drawing's `read_losses`.
  UnreadCounts losses;
  // Handles (upper-case hexadecimal) of the objects the kept-record store holds: a save writes
  // them back, so they are not losses.
  std::unordered_set<std::string> kept_object_keys;
};

// The handle bookkeeping of one read, given to the entity readers.
struct HandleSets {
  HandleSet& assigned;
  const HandleSet& entities_section_handles;
  bool keep_section_handles = false;
};

// Adds with saturation; a count of 0 creates no entry.
void add_unread_count(UnreadCounts& counts, std::string_view label, std::uint64_t count);

// Counts `n` more of a kind of data that reading left out.
inline void add_read_loss(DxfReadState& state, std::string_view kind, std::uint64_t n = 1) {
  add_unread_count(state.losses, kind, n);
}

}  // namespace ovik::io
