#pragma once
// The layer names that paper-space viewports keep (their frozen layers and colour overrides),
// kept in step when layers are deleted, merged away or renamed. Only viewports in layouts are
// visited; a viewport that names none of the layers concerned is not copied.

#include <string>
#include <string_view>
#include <unordered_set>

#include "doc/drawing.hpp"

namespace ovik::engine {

// The ASCII lower-cased forms of the names.
template <class Names>
std::unordered_set<std::string> lowercase_name_set(const Names& names) {
  std::unordered_set<std::string> out;
  for (const auto& n : names) out.insert(doc::lower_name(n));
  return out;
}

// One viewport of the store: the layers of the set leave its frozen list and its colour
// overrides. False when the store holds no viewport of that handle.
bool drop_layers_from_viewport(doc::EntityStore& store, doc::Handle handle,
                               const std::unordered_set<std::string>& lower_names);
void drop_layers_from_viewports(doc::Drawing& d, const std::unordered_set<std::string>& lower_names);

// One viewport of the store: entries naming the old layer (ASCII case ignored) name the new one.
bool rename_layer_in_viewport(doc::EntityStore& store, doc::Handle handle, std::string_view from,
                              std::string_view to);
void rename_layer_in_viewports(doc::Drawing& d, std::string_view from, std::string_view to);

}  // namespace ovik::engine
