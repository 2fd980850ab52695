#pragma once
// The BLOCKS section and any list of entity records (the ENTITIES section, or one block's body)
// to entities ready to be placed: owner, space and a handle that clashes with nothing.

#include <cstdint>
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
