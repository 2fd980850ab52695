#include "io/dxf_read/entity_updates.hpp"

#include "doc/kinds/table.hpp"
#include "doc/kinds/viewport.hpp"
#include "doc/placement.hpp"

namespace ovik::io {

namespace {

// The entity of a space (not of a block) for change, or the no-such-entity error.
doc::StoreResult<doc::Entity*> space_entity_mut(doc::Drawing& d, doc::Handle handle) {
  const auto space = doc::entity_space(d, handle);
  if (!space) return std::unexpected(doc::StoreError::no_such_entity(handle));
  doc::EntityStore* store = doc::space_store_mut(d, *space);
  if (!store) return std::unexpected(doc::StoreError::no_such_entity(handle));
  doc::Entity* e = doc::store_get_mut(*store, handle);
  if (!e) return std::unexpected(doc::StoreError::no_such_entity(handle));
  return e;
}

}  // namespace

bool carries_anno_scales(doc::KindIndex k) noexcept {
  using K = doc::KindIndex;
  return k == K::Text || k == K::MText || k == K::Insert || k == K::Dimension || k == K::MLeader || k == K::Hatch;
}

doc::StoreResult<void> set_table_style(doc::Drawing& d, doc::Handle handle, std::optional<std::string> style,
                                       double text_height) {
  auto e = space_entity_mut(d, handle);
  if (!e) return std::unexpected(e.error());
  if (auto* table = doc::kind_if<doc::Table>((*e)->kind)) {
    if (style) table->style = std::move(*style);
    table->textHeight = text_height;
  }
  return {};
}

doc::StoreResult<void> set_viewport_anno_scale(doc::Drawing& d, doc::Handle handle, std::string scale) {
  auto e = space_entity_mut(d, handle);
  if (!e) return std::unexpected(e.error());
  if (auto* viewport = doc::kind_if<doc::Viewport>((*e)->kind)) viewport->annoScale = std::move(scale);
  return {};
}

bool set_entity_anno_scales(doc::EntityStore& store, doc::Handle handle, std::vector<doc::AnnoScale> scales,
                            std::vector<doc::AnnoOffset> offsets) {
  doc::Entity* e = doc::store_get_mut(store, handle);
  if (!e) return false;
  if (carries_anno_scales(doc::kind_index(e->kind))) {
    e->common.annoScales_mut() = std::move(scales);
    e->common.annoOffsets_mut() = std::move(offsets);
  }
  return true;
}

bool replace_multileader_in_store(doc::EntityStore& store, doc::Handle handle, doc::MLeader data) {
  doc::Entity* e = doc::store_get_mut(store, handle);
  if (!e) return false;
  e->kind = doc::make_kind(std::move(data));
  return true;
}

doc::StoreResult<void> replace_multileader_in_space(doc::Drawing& d, doc::Handle handle, doc::MLeader data) {
  auto e = space_entity_mut(d, handle);
  if (!e) return std::unexpected(e.error());
  (*e)->kind = doc::make_kind(std::move(data));
  return {};
}

}  // namespace ovik::io
