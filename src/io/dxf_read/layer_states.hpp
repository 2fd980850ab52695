#pragma once
// Saved layer states from the XRECORDs that ACAD_LAYERSTATES dictionaries own (the form other
// programs write), merged with the program's own layer-state payload.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "doc/drawing.hpp"
#include "io/dxf_read/objects.hpp"
#include "io/dxf_read/state.hpp"

namespace ovik::io {

inline constexpr std::uint64_t kLayerStateBudget = 0x10000000;

// The handles listed under the name ACAD_LAYERSTATES (ASCII case ignored).
std::unordered_set<std::string> layer_state_dictionaries(const std::unordered_map<std::string, std::string>& entry_names);

struct LayerStateContext {
  const DxfReadState& state;
  const std::unordered_map<std::string, const doc::Layer*>& layers;  // lower-cased name -> layer
  bool plot_style_mode = true;  // false only when PSTYLEMODE is 0 (named plot styles)
};

// One layer-state record; `dropped` counts the layers the byte budget left out.
doc::LayerState read_layer_state_record(std::string name, const OwnedGroups& groups, const LayerStateContext& ctx,
                                        std::uint64_t& budget, std::uint64_t& dropped);

// Steps 12 and 13 of the late pass: the records, then the payload states of other names; the
// result replaces the drawing's layer states. What was not read is said in `notes`.
void apply_layer_states(doc::Drawing& drawing, const DxfObjectIndex& index, const DxfReadState& state,
                        std::vector<std::string>& notes);

}  // namespace ovik::io
