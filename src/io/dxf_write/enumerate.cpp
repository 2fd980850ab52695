#include "io/dxf_write/enumerate.hpp"

#include "doc/kinds/viewport.hpp"

namespace ovik::io {

namespace {

bool is_paper_viewport(const doc::Entity& e) {
  const auto* vp = doc::kind_if<doc::Viewport>(e.kind);
  return vp && vp->id == 1;
}

}  // namespace

std::vector<const doc::EntityStore*> space_stores(const doc::Drawing& d) {
  std::vector<const doc::EntityStore*> out;
  out.reserve(d.layouts.size() + 1);
  out.push_back(&d.model_space);
  for (const auto& l : d.layouts) out.push_back(&l.entities);
  return out;
}

std::vector<const doc::Entity*> all_drawing_entities(const std::vector<const doc::EntityStore*>& stores,
                                                     const doc::BlockMap<doc::Block>& blocks) {
  std::size_t n = 0;
  for (const auto* s : stores) n += s->size();
  for (const auto& [name, b] : blocks) n += b->entities.size();
  std::vector<const doc::Entity*> out;
  out.reserve(n);
  for (const auto* s : stores)
    for (const auto& e : *s) out.push_back(&e);
  for (const auto& [name, b] : blocks)
    for (const auto& e : b->entities) out.push_back(&e);
  return out;
}

std::vector<const doc::Entity*> layout_entities_viewport_first(const doc::EntityStore& store) {
  std::vector<const doc::Entity*> out;
  out.reserve(store.size());
  for (const auto& e : store)
    if (is_paper_viewport(e)) out.push_back(&e);
  for (const auto& e : store)
    if (!is_paper_viewport(e)) out.push_back(&e);
  return out;
}

std::vector<doc::Entity> clone_store_entities(const doc::EntityStore& store) {
  std::vector<doc::Entity> out;
  out.reserve(store.size());
  for (const auto& e : store) out.push_back(e);
  return out;
}

}  // namespace ovik::io
