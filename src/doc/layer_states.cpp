#include "doc/layer_states.hpp"

#include <utility>

#include "doc/kinds/unknown.hpp"
#include "doc/names.hpp"

namespace ovik::doc {

namespace {

// Whether an unmodelled object's graphics name the layer.
bool graphics_name_layer(const Entity& e, std::string_view layer) {
  const auto* unknown = kind_if<Unknown>(e.kind);
  if (!unknown) return false;
  for (const Entity& g : unknown->graphics)
    if (names_equal_ignore_case(g.common.layer, layer)) return true;
  return false;
}

void rename_in_store(EntityStore& store, std::string_view from, std::string_view to) {
  std::vector<Handle> hits;
  for (const Entity& e : store)
    if (graphics_name_layer(e, from)) hits.push_back(e.handle);
  for (Handle h : hits) {
    Entity* e = store_get_mut(store, h);
    if (!e) continue;
    auto* unknown = e->kind.get_if<Unknown>();
    if (!unknown) continue;
    for (Entity& g : unknown->graphics)
      if (names_equal_ignore_case(g.common.layer, from)) g.common.layer = std::string(to);
  }
}

bool store_names_layer(const EntityStore& store, std::string_view layer) {
  for (const Entity& e : store)
    if (graphics_name_layer(e, layer)) return true;
  return false;
}

}  // namespace

std::optional<std::size_t> find_layer_state(const Drawing& d, std::string_view name) {
  for (std::size_t i = 0; i < d.layer_states.size(); ++i)
    if (d.layer_states[i].name == name) return i;
  for (std::size_t i = 0; i < d.layer_states.size(); ++i)
    if (names_equal_ignore_case(d.layer_states[i].name, name)) return i;
  return std::nullopt;
}

LayerState new_layer_state(std::string name, std::vector<Layer> layers, std::string current) {
  LayerState s;
  s.name = std::move(name);
  s.layers = std::move(layers);
  s.current = std::move(current);
  s.mask = kLayerStateAllBits;
  return s;
}

std::unordered_map<std::string, std::size_t> layer_index_by_lower_name(const Drawing& d) {
  std::unordered_map<std::string, std::size_t> out;
  out.reserve(d.layers.size());
  for (std::size_t i = 0; i < d.layers.size(); ++i) out.try_emplace(lower_name(d.layers[i].name), i);
  return out;
}

void restore_layer_snapshot(Drawing& d, std::vector<Layer> layers) {
  const auto index = layer_index_by_lower_name(d);
  for (Layer& layer : layers) {
    const auto it = index.find(lower_name(layer.name));
    if (it == index.end()) continue;
    d.layers.records_mut()[it->second] = std::move(layer);
  }
}

void rename_layer_references(Drawing& d, std::string_view from, std::string_view to) {
  for (std::string& name : d.layer_name_list)
    if (names_equal_ignore_case(name, from)) name = std::string(to);
  rename_in_store(d.model_space, from, to);
  for (Layout& layout : d.layouts.records_mut()) rename_in_store(layout.entities, from, to);
  std::vector<std::string> blocks;
  for (const auto& [name, block] : d.blocks)
    if (store_names_layer(block->entities, from)) blocks.push_back(name);
  for (const std::string& name : blocks)
    if (Block* b = d.blocks.block_mut(name)) rename_in_store(b->entities, from, to);
}

}  // namespace ovik::doc
