#include "engine/cmd/layer/viewports.hpp"

#include <algorithm>
#include <vector>

#include "doc/kinds/viewport.hpp"
#include "doc/names.hpp"

namespace ovik::engine {

namespace {

template <class Test>
bool viewport_names(const doc::Viewport& vp, Test&& test) {
  return std::any_of(vp.frozenLayers.begin(), vp.frozenLayers.end(), test) ||
         std::any_of(vp.layerColors.begin(), vp.layerColors.end(), [&](const auto& p) { return test(p.first); });
}

// The viewports of the layout stores that pass the test, then `change` on each, store by store.
template <class Test, class Change>
void for_matching_viewports(doc::Drawing& d, Test&& test, Change&& change) {
  for (std::size_t i = 0; i < d.layouts.size(); ++i) {
    std::vector<doc::Handle> hits;
    for (const doc::Entity& e : d.layouts[i].entities) {
      const auto* vp = doc::kind_if<doc::Viewport>(e.kind);
      if (vp && viewport_names(*vp, test)) hits.push_back(e.handle);
    }
    if (hits.empty()) continue;
    doc::EntityStore& store = d.layouts.records_mut()[i].entities;
    for (doc::Handle h : hits) change(store, h);
  }
}

doc::Viewport* viewport_mut(doc::EntityStore& store, doc::Handle handle) {
  doc::Entity* e = doc::store_get_mut(store, handle);
  return e ? e->kind.get_if<doc::Viewport>() : nullptr;
}

}  // namespace

bool drop_layers_from_viewport(doc::EntityStore& store, doc::Handle handle,
                               const std::unordered_set<std::string>& lower_names) {
  doc::Viewport* vp = viewport_mut(store, handle);
  if (!vp) return false;
  auto in_set = [&](const std::string& name) { return lower_names.contains(doc::lower_name(name)); };
  std::erase_if(vp->frozenLayers, in_set);
  std::erase_if(vp->layerColors, [&](const auto& p) { return in_set(p.first); });
  return true;
}

void drop_layers_from_viewports(doc::Drawing& d, const std::unordered_set<std::string>& lower_names) {
  if (lower_names.empty()) return;
  for_matching_viewports(
      d, [&](const std::string& name) { return lower_names.contains(doc::lower_name(name)); },
      [&](doc::EntityStore& store, doc::Handle h) { drop_layers_from_viewport(store, h, lower_names); });
}

bool rename_layer_in_viewport(doc::EntityStore& store, doc::Handle handle, std::string_view from,
                              std::string_view to) {
  doc::Viewport* vp = viewport_mut(store, handle);
  if (!vp) return false;
  for (std::string& name : vp->frozenLayers)
    if (doc::names_equal_ignore_case(name, from)) name = std::string(to);
  for (auto& [name, color] : vp->layerColors)
    if (doc::names_equal_ignore_case(name, from)) name = std::string(to);
  return true;
}

void rename_layer_in_viewports(doc::Drawing& d, std::string_view from, std::string_view to) {
  for_matching_viewports(
      d, [&](const std::string& name) { return doc::names_equal_ignore_case(name, from); },
      [&](doc::EntityStore& store, doc::Handle h) { rename_layer_in_viewport(store, h, from, to); });
}

}  // namespace ovik::engine
