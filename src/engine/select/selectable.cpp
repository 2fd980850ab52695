#include "engine/select/selectable.hpp"

#include "base/strings.hpp"
#include "doc/extents.hpp"
#include "doc/kinds/unknown.hpp"
#include "doc/visibility.hpp"

namespace ovik::engine {

bool is_selectable(const doc::Drawing& d, const doc::Entity& e, std::span<const std::string> excluded_layers) {
  if (!doc::entity_visible(d, e)) return false;
  if (is_on_excluded_layer(excluded_layers, e)) return false;
  return !is_foreign_proxy(e);
}

bool is_foreign_proxy(const doc::Entity& e) {
  const auto* proxy = doc::kind_if<doc::Unknown>(e.kind);
  return proxy && !doc::is_ole2frame(proxy->dxf_type);
}

bool is_on_excluded_layer(std::span<const std::string> names, const doc::Entity& e) {
  for (const std::string& n : names)
    if (base::iequals_ascii(n, e.common.layer)) return true;
  return false;
}

std::vector<std::string> hidden_layer_names(const doc::NamedTable<doc::Layer>& layers) {
  std::vector<std::string> out;
  for (const doc::Layer& l : layers)
    if (!l.on || l.frozen) out.push_back(l.name);
  return out;
}

bool hidden_layers_unchanged(std::span<const std::string> names, const doc::NamedTable<doc::Layer>& layers) {
  std::size_t i = 0;
  for (const doc::Layer& l : layers) {
    if (l.on && !l.frozen) continue;
    if (i >= names.size() || names[i] != l.name) return false;
    ++i;
  }
  return i == names.size();
}

}  // namespace ovik::engine
