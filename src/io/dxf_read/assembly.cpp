#include "io/dxf_read/assembly.hpp"

#include <algorithm>
#include <limits>
#include <map>
#include <memory>
#include <unordered_set>

#include <tbb/parallel_for.h>

#include "base/strings.hpp"
#include "doc/kinds/reference.hpp"
#include "doc/placement.hpp"
#include "io/dxf_read/losses.hpp"
#include "base/numeric.hpp"

namespace ovik::io {
namespace {

bool is_paper_space_block(std::string_view upper) { return upper.size() >= 12 && upper.starts_with("*PAPER_SPACE"); }

// Release 12 and older files, which have no block records, name the two space blocks
// "$MODEL_SPACE" and "$PAPER_SPACE"; in later releases such names are ordinary blocks.
bool names_spaces_with_dollar(const doc::Drawing& d) {
  const doc::HeaderValue* v = doc::header_var(d.header, "ACADVER");
  const auto* text = v ? std::get_if<std::string>(v) : nullptr;
  if (!text) return true;
  const std::string version = base::to_ascii_upper(base::trim(*text));
  return !(version.size() == 6 && version.starts_with("AC10") && version >= "AC1012");
}

// The set of lower-cased layer names, extended as layers are created.
struct PlacementLayerNames {
  std::unordered_set<std::string> names;
  explicit PlacementLayerNames(const doc::Drawing& d) {
    names.reserve(d.layers.size() * 2 + 16);
    for (const auto& l : d.layers) names.insert(base::to_ascii_lower(l.name));
  }
  void ensure(doc::Drawing& d, const std::string& name) {
    if (names.insert(base::to_ascii_lower(name)).second) d.layers.push_back(doc::new_layer(name));
  }
};

void place_entity_in_store(doc::EntityStore& store, std::shared_ptr<doc::Entity> held, PlacementTally& tally) {
  if (!held) return;
  // Every entity of a read has a handle of its own; the store refusing one would mean a handle
  // used twice, and the entity is then counted, not lost in silence.
  if (!doc::store_insert_shared(store, std::move(held))) tally.clashed = base::saturating_add(tally.clashed, 1);
}

doc::EntityStore& layout_store_at(doc::Drawing& drawing, std::size_t position) {
  return drawing.layouts.records_mut()[position].entities;
}

std::optional<std::size_t> paper_block_layout(const LayoutBlockIndex& index, const std::string& upper) {
  auto it = index.block_layouts.find(upper);
  if (it != index.block_layouts.end()) return it->second;
  return index.paper_space_layout;
}

}  // namespace

void sort_layout_objects(std::vector<LayoutObject>& objects) {
  std::stable_sort(objects.begin(), objects.end(),
                   [](const LayoutObject& a, const LayoutObject& b) { return a.tab_order < b.tab_order; });
}

LayoutBlockIndex assemble_layouts(doc::Drawing& drawing, std::vector<LayoutObject> objects, const DxfReadState& state) {
  sort_layout_objects(objects);
  LayoutBlockIndex index;
  auto& layouts = drawing.layouts.records_mut();
  // Tab orders as read (unsigned); the drawing's field is signed.
  std::vector<std::uint32_t> tab_orders;
  for (auto& object : objects) {
    if (base::iequals_ascii(object.name, "model")) {
      drawing.model_page_setup = object.page_setup.page;
      continue;
    }
    doc::Layout layout = doc::new_layout(object.name, static_cast<std::int32_t>(object.tab_order));
    layout.page = std::move(object.page_setup.page);
    layout.limits = object.limits;
    layouts.push_back(std::move(layout));
    tab_orders.push_back(object.tab_order);
    auto it = state.block_record_handles.find(object.block_record);
    if (it != state.block_record_handles.end()) index.block_layouts[base::to_ascii_upper(it->second)] = layouts.size() - 1;
  }
  if (layouts.empty()) {
    layouts.push_back(doc::new_layout("Layout1", 1));
    tab_orders.push_back(1);
    index.block_layouts["*PAPER_SPACE"] = 0;
  }
  std::size_t first = 0;
  for (std::size_t i = 1; i < tab_orders.size(); ++i)
    if (tab_orders[i] < tab_orders[first]) first = i;
  auto p = index.block_layouts.find("*PAPER_SPACE");
  if (p == index.block_layouts.end() || p->second == first) drawing.current_layout.reset();
  else drawing.current_layout = layouts[p->second].name;
  index.paper_space_layout = p != index.block_layouts.end() ? p->second : 0;
  return index;
}

bool restore_array_block(doc::ArrayParams& params, std::span<const doc::Entity* const> entities,
                         const std::optional<std::vector<ArrayItemPosition>>& items) {
  const auto mul = [](std::uint64_t a, std::uint64_t b) {
    if (a != 0 && b > std::numeric_limits<std::uint64_t>::max() / a) return std::numeric_limits<std::uint64_t>::max();
    return a * b;
  };
  std::uint64_t n = 0;
  if (const auto* rect = std::get_if<doc::RectArray>(&params.kind)) n = mul(mul(rect->cols, rect->rows), params.levels);
  else if (const auto* polar = std::get_if<doc::PolarArray>(&params.kind)) n = mul(mul(polar->items, polar->rows), params.levels);
  if (entities.size() != n) return false;
  if (!items) return false;
  std::map<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>, std::size_t> replaced;
  for (std::size_t k = 0; k < params.replaced.size(); ++k) {
    const auto& r = params.replaced[k];
    replaced[{r.i, r.j, r.level}] = k;
  }
  std::optional<std::string> common;
  const std::size_t count = std::min<std::uint64_t>(n, items->size());
  for (std::size_t k = 0; k < count; ++k) {
    const auto* insert = doc::kind_if<doc::Insert>(entities[k]->kind);
    if (!insert) return false;
    const auto& item = (*items)[k];
    auto it = replaced.find({item.i, item.j, item.level});
    if (it != replaced.end() && it->second < params.replaced.size()) {
      params.replaced[it->second].block = insert->block;
      continue;
    }
    if (!common) common = insert->block;
    else if (!base::iequals_ascii(*common, insert->block)) return false;
  }
  if (common) params.source = *common;
  return true;
}

void build_block_definitions(doc::Drawing& drawing, std::vector<ReadBlock> blocks, DxfReadState& state,
                             const LayoutBlockIndex& index, PlacementTally& tally) {
  PlacementLayerNames layer_names(drawing);
  const bool dollar_spaces = names_spaces_with_dollar(drawing);
  for (auto& record : blocks) {
    std::string upper = base::to_ascii_upper(record.name);
    if (dollar_spaces && (upper == "$MODEL_SPACE" || upper == "$PAPER_SPACE")) upper[0] = '*';
    if (upper == "*MODEL_SPACE") {
      for (auto& e : record.entities) {
        layer_names.ensure(drawing, e.entity->common.layer);
        place_entity_in_store(drawing.model_space, std::move(e.entity), tally);
      }
      continue;
    }
    if (is_paper_space_block(upper)) {
      const auto position = paper_block_layout(index, upper);
      if (!position || *position >= drawing.layouts.size()) {
        tally.unplaced = base::saturating_add(tally.unplaced, record.entities.size());
        continue;
      }
      for (auto& e : record.entities) place_entity_in_store(layout_store_at(drawing, *position), std::move(e.entity), tally);
      continue;
    }
    // A block is kept under its own name: an unnamed one cannot be, and a later one of the same
    // name replaces the earlier. Neither is renamed or merged; what is lost is counted.
    if (record.name.empty()) {
      add_read_loss(state, kLostUnnamedBlocks);
      continue;
    }
    if (state.generated_block_names.contains(upper)) continue;
    if (drawing.blocks.map().contains(record.name)) add_read_loss(state, kLostRepeatedBlocks);
    // A block under a standard arrowhead's name is the file's, even when it holds just what the
    // program would write for that arrowhead: a save writes it back rather than making it again,
    // and nothing that uses it, or that the file merely carried, is lost.
    doc::Block block = doc::new_block(record.name);
    block.base = record.base;
    block.description = record.description;
    if (auto it = state.block_settings.find(upper); it != state.block_settings.end()) {
      block.units = it->second.units;
      block.explodable = it->second.explodable;
    }
    if (record.xref_flags & 4) {
      block.xrefPath = std::string();
      block.xrefOverlay = (record.xref_flags & 8) != 0;
    } else {
      for (auto& e : record.entities) place_entity_in_store(block.entities, std::move(e.entity), tally);
    }
    if (auto it = state.block_arrays.find(upper); it != state.block_arrays.end()) {
      doc::ArrayParams params = it->second;
      std::vector<const doc::Entity*> entities;
      for (const auto& e : block.entities) entities.push_back(&e);
      // The item list comes from the array code, which this build does not have yet: without
      // it the parameters cannot be checked and the block stays a plain block.
      if (restore_array_block(params, entities, std::nullopt)) block.array = std::move(params);
    }
    if (auto it = state.xref_paths.find(upper); it != state.xref_paths.end()) {
      block.xrefPath = std::move(it->second);
      state.xref_paths.erase(it);
    }
    drawing.blocks.insert(std::move(block));
  }
}

std::optional<std::size_t> entity_layout(const std::optional<std::string>& owner, bool paper_space,
                                         const DxfReadState& state, const LayoutBlockIndex& index) {
  std::optional<std::string> n;
  if (owner) {
    auto it = state.block_record_handles.find(handle_key(*owner));
    if (it != state.block_record_handles.end()) n = base::to_ascii_upper(it->second);
  }
  if (!paper_space && (!n || !is_paper_space_block(*n))) return std::nullopt;
  if (n) {
    auto it = index.block_layouts.find(*n);
    if (it != index.block_layouts.end()) return it->second;
  }
  return index.paper_space_layout;
}

void place_section_entities(doc::Drawing& drawing, std::vector<ReadEntity> entities, const DxfReadState& state,
                            const LayoutBlockIndex& index, PlacementTally& tally) {
  PlacementLayerNames layer_names(drawing);
  // Entities of one space mostly follow each other with the same owner.
  std::optional<std::size_t> last_owner;
  bool last_paper_space = false;
  std::optional<std::size_t> last_position;
  // Each run of entities bound for one store, in order; appended once the read list is gone.
  struct Run {
    doc::EntityStore* store;
    std::vector<std::shared_ptr<const doc::Entity>> entities;
  };
  std::vector<Run> runs;
  // The layers the entities name, in the order first named: found in pieces on all cores, as
  // looking at a million entities one after the other costs a million cache misses.
  {
    constexpr std::size_t kPiece = 65536;
    std::vector<std::vector<doc::Name>> named((entities.size() + kPiece - 1) / kPiece);
    tbb::parallel_for(std::size_t{0}, named.size(), [&](std::size_t p) {
      std::vector<doc::Name>& mine = named[p];
      std::unordered_set<const std::string*> seen;  // a name is one interned text
      const std::string* last = nullptr;
      for (std::size_t i = p * kPiece; i < std::min(entities.size(), (p + 1) * kPiece); ++i) {
        const doc::Name& layer = entities[i].entity->common.layer;
        if (&layer.str() == last) continue;
        last = &layer.str();
        if (seen.insert(last).second) mine.push_back(layer);
      }
    });
    for (const auto& names : named)
      for (const doc::Name& layer : names) layer_names.ensure(drawing, layer);
  }
  for (auto& e : entities) {
    if (last_owner != e.owner || last_paper_space != e.paper_space) {
      last_position = entity_layout(state.owners.at(e.owner), e.paper_space, state, index);
      last_owner = e.owner;
      last_paper_space = e.paper_space;
    }
    const auto position = last_position;
    doc::EntityStore* store = nullptr;
    if (!position) {
      store = &drawing.model_space;
    } else if (*position < drawing.layouts.size()) {
      store = &layout_store_at(drawing, *position);
    } else {
      tally.unplaced = base::saturating_add(tally.unplaced, 1);
      continue;
    }
    if (runs.empty() || runs.back().store != store) {
      runs.push_back(Run{store, {}});
      // Most entities go to one store: its run is sized once.
      if (runs.size() == 1) runs.back().entities.reserve(entities.size());
    }
    if (e.entity) runs.back().entities.push_back(std::move(e.entity));
  }
  std::vector<ReadEntity>().swap(entities);
  for (Run& run : runs)
    tally.clashed = base::saturating_add(tally.clashed, doc::store_append_all(*run.store, run.entities));
}

void layouts_with_viewports(std::span<const PaperView> views, const DxfReadState& state, const LayoutBlockIndex& index,
                            std::unordered_set<std::size_t>& out) {
  for (const auto& v : views) {
    if (!v.block) {
      if (const auto position = entity_layout(v.owner, v.paper_space, state, index)) out.insert(*position);
    } else if (is_paper_space_block(*v.block)) {
      if (const auto position = paper_block_layout(index, *v.block)) out.insert(*position);
    }
  }
}

}  // namespace ovik::io
