#pragma once
// The passes that join what the sections delivered into the drawing: layouts from the LAYOUT
// objects, block definitions from the BLOCK records, and the entities of the ENTITIES section
// placed into model space or their layouts.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "doc/drawing.hpp"
#include "io/dxf_read/objects.hpp"
#include "io/dxf_read/state.hpp"

namespace ovik::io {

// Which layout receives each paper-space block. Layouts are named by their position in the
// drawing's layout list, not by name: two layouts may share a name and still keep their own
// entities.
struct LayoutBlockIndex {
  std::unordered_map<std::string, std::size_t> block_layouts;  // upper-cased block name -> layout position
  std::size_t paper_space_layout = 0;                          // the layout that receives "*PAPER_SPACE"
};

LayoutBlockIndex assemble_layouts(doc::Drawing& drawing, std::vector<LayoutObject> objects, const DxfReadState& state);
void sort_layout_objects(std::vector<LayoutObject>& objects);

// What the placement passes could not put where it belongs, for the read's notes.
struct PlacementTally {
  std::uint64_t unplaced = 0;    // entities whose layout does not exist
  std::uint64_t clashed = 0;     // entities whose handle a store already held
};

// The grid position of one item of an associative array, in the array's item order.
struct ArrayItemPosition {
  std::uint32_t i = 0;
  std::uint32_t j = 0;
  std::uint32_t level = 0;
};
// Checks that a block's entities are the items of its array and completes `source` and the
// blocks of the replaced items. `items` are the array's items as the array code lists them, none
// when it refuses the parameters.
bool restore_array_block(doc::ArrayParams& params, std::span<const doc::Entity* const> entities,
                         const std::optional<std::vector<ArrayItemPosition>>& items);

void build_block_definitions(doc::Drawing& drawing, std::vector<ReadBlock> blocks, DxfReadState& state,
                             const LayoutBlockIndex& index, PlacementTally& tally);

// The layout position of an entity, or none for model space.
std::optional<std::size_t> entity_layout(const std::optional<std::string>& owner, bool paper_space,
                                         const DxfReadState& state, const LayoutBlockIndex& index);

void place_section_entities(doc::Drawing& drawing, std::vector<ReadEntity> entities, const DxfReadState& state,
                            const LayoutBlockIndex& index, PlacementTally& tally);

// The positions of the layouts that received their paper-view viewport from the file.
void layouts_with_viewports(std::span<const PaperView> views, const DxfReadState& state, const LayoutBlockIndex& index,
                            std::unordered_set<std::size_t>& out);

}  // namespace ovik::io
