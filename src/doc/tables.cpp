#include "doc/tables.hpp"

namespace ovik::doc {

Layer default_layer() { return Layer{}; }

Layer new_layer(std::string name) {
  Layer l;
  l.name = std::move(name);
  return l;
}

Linetype continuous_linetype() { return Linetype{"Continuous", "Solid line", {}}; }

TextStyle standard_text_style() { return TextStyle{}; }

MLeaderStyle standard_mleader_style() { return MLeaderStyle{}; }

TableStyle standard_table_style() { return TableStyle{}; }

std::optional<std::size_t> find_layer_index(const NamedTable<Layer>& layers, std::string_view name) {
  return layers.find_index(name);
}
const Layer* find_layer(const NamedTable<Layer>& layers, std::string_view name) { return layers.find(name); }
const Linetype* find_linetype(const NamedTable<Linetype>& linetypes, std::string_view name) {
  return linetypes.find(name);
}
const TextStyle* find_text_style(const NamedTable<TextStyle>& styles, std::string_view name) {
  return styles.find(name);
}
const DimStyle* find_dim_style(const NamedTable<DimStyle>& styles, std::string_view name) {
  return styles.find(name);
}

Layer* layer_mut_by_name(NamedTable<Layer>& layers, std::string_view name) {
  const auto i = layers.find_index(name);
  if (!i) return nullptr;
  return &layers.records_mut()[*i];
}

}  // namespace ovik::doc
