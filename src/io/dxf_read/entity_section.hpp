#pragma once
// The BLOCKS section and any list of entity records (the ENTITIES section, or one block's body)
// to entities ready to be placed: owner, space and a handle that clashes with nothing.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "doc/drawing.hpp"
#include "dxf/sections.hpp"
#include "io/dxf_read/groups.hpp"
#include "io/dxf_read/state.hpp"

namespace ovik::io {

std::vector<ReadBlock> read_dxf_blocks(Groups section, doc::Drawing& drawing, DxfReadState& state,
                                       std::uint64_t& table_cell_budget, UnreadCounts& unread_counts,
                                       HandleSet& assigned, const HandleSet& entities_section_handles);

// What a record's extended data and extension dictionary lose in the read.
struct UnreadExtras {
  std::uint64_t xdata = 0;
  bool xdict = false;
};

// What the walk over a list of entity records needs of each record besides the record itself.
struct RecordFacts {
  std::optional<std::string> owner;
  std::optional<std::uint64_t> written;
  bool paper_space = false;
  UnreadExtras extras;  // of a record read ahead
};

// A list of entity records with what can be read of them on all cores before the walk that
// gives handles and counts losses in file order: the entities that depend on nothing but their
// record and each record's facts. A short list, or one thread, is left to the walk.
struct PreparedEntityRecords {
  std::span<const dxf::DxfRecord> records;
  std::vector<RecordFacts> facts;
  std::vector<std::shared_ptr<doc::Entity>> ahead;
  std::vector<std::uint8_t> read_ahead;
  std::vector<std::uint32_t> slot;
};

// Reads only the plot-style names of the state, so it may run while a walk over an earlier list
// changes the rest of it. The second form uses the room of `out` again.
PreparedEntityRecords prepare_entity_records(std::span<const dxf::DxfRecord> records, const DxfReadState& state);
void prepare_entity_records(std::span<const dxf::DxfRecord> records, const DxfReadState& state,
                            PreparedEntityRecords& out);
// The walk: appends the entities of the records to `out` in file order.
void read_prepared_entity_records(PreparedEntityRecords& prepared, doc::Drawing& drawing, DxfReadState& state,
                                  std::uint64_t& skipped_records, std::uint64_t& table_cell_budget, HandleSets sets,
                                  std::vector<ReadEntity>& out);
std::vector<ReadEntity> read_dxf_entity_list(std::span<const dxf::DxfRecord> records, doc::Drawing& drawing,
                                             DxfReadState& state, std::uint64_t& skipped_records,
                                             std::uint64_t& table_cell_budget, HandleSets sets);

// A fresh handle in neither set (and marked assigned); moves the drawing's handle seed.
doc::Handle assign_entity_handle(doc::Drawing& drawing, HandleSet& assigned, const HandleSet& entities_section_handles);

// The plot-style name of an entity record through its group 390, or "ByBlock" from group 380.
std::optional<std::string> read_plot_style_name(Groups tags, const DxfReadState& state);

// The owner of a record: its first group 330 outside the "{" application groups and before the
// extended data.
std::optional<std::string> read_entity_owner(Groups tags);

}  // namespace ovik::io
