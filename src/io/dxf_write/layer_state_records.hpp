#pragma once
// Saved layer states in the form other programs read them: an extension dictionary on the
// LAYER table holding ACAD_LAYERSTATES, that dictionary with one entry per state, and one
// XRECORD per state listing the layers it restores. The handles are planned before the first
// section, because the LAYER table head points at the extension dictionary.

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "doc/drawing.hpp"
#include "io/dxf_write/context.hpp"
#include "io/dxf_write/writer.hpp"

namespace ovik::io {

// One flag per state: set for the first state of each name (ASCII case ignored) whose trimmed
// name is not empty and whose name does not start with "*" (anonymous states stay unwritten).
std::vector<bool> pick_layer_states(const std::vector<doc::LayerState>& states);

// (position in the list, handle) for each flagged state, handles taken in list order.
std::vector<std::pair<std::size_t, std::string>> layer_state_record_handles(const std::vector<bool>& flags,
                                                                            DxfTagWriter& w);

// The extension dictionary, the ACAD_LAYERSTATES dictionary and one record per written state,
// handles taken in that order; an empty plan, taking no handle, when no state is written. The
// LAYER table handle is left for the LAYER table writer.
LayerStatePlan layer_state_plan(const std::vector<doc::LayerState>& states, DxfTagWriter& w);

struct LayerStateRecordsInput {
  const LayerStatePlan* plan = nullptr;
  std::string layer_table_handle;
  const std::vector<doc::LayerState>* states = nullptr;
  // Upper-cased names -> handle texts of the written layers, line types and plot-style names.
  const NameHandleMap* layers = nullptr;
  const NameHandleMap* linetypes = nullptr;
  const NameHandleMap* plot_styles = nullptr;
  bool colour_plot_styles = true;  // false only in a drawing with named plot styles
};

// The groups of the three kinds of record; nothing when the plan has no record.
std::vector<DxfTag> write_layer_state_records(const LayerStateRecordsInput& in);

}  // namespace ovik::io
