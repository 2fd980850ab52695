#include "doc/visibility.hpp"

#include "doc/tables.hpp"

namespace ovik::doc {

bool is_hidden_handle(const Drawing& d, Handle h) { return d.hidden_handles.contains(h); }

bool entity_visible(const Drawing& d, const Entity& e) {
  if (!e.common.visible) return false;
  if (const Layer* layer = find_layer(d.layers, e.common.layer); layer && (!layer->on || layer->frozen)) return false;
  return !is_hidden_handle(d, e.handle);
}

}  // namespace ovik::doc
