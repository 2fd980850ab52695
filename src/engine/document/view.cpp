#include "engine/document/view.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/strings.hpp"
#include "doc/drawing.hpp"
#include "doc/store.hpp"
#include "doc/visibility.hpp"
#include "engine/document/edit.hpp"
#include "engine/document/units.hpp"
#include "engine/session/document.hpp"
#include "engine/session/profile.hpp"
#include "engine/session/session.hpp"

namespace ovik::engine {

namespace {

// The current layout's store, found by exact name; model space's without a layout.
const doc::EntityStore* slot_layout_store(const DocumentSlot& slot) {
  const doc::Drawing& d = *slot.drawing;
  if (!slot.layout) return &d.model_space;
  for (const doc::Layout& layout : d.layouts) {
    if (layout.name == *slot.layout) return &layout.entities;
  }
  return nullptr;
}

doc::EntityStore* slot_layout_store_mut(DocumentSlot& slot) {
  doc::Drawing& d = drawing_make_mut(slot);
  if (!slot.layout) return &d.model_space;
  for (doc::Layout& layout : d.layouts.records_mut()) {
    if (layout.name == *slot.layout) return &layout.entities;
  }
  return nullptr;
}

bool on_frozen_layer(const doc::Entity& e, const std::vector<std::string>& frozen) {
  return std::any_of(frozen.begin(), frozen.end(),
                     [&](const std::string& name) { return base::iequals_ascii(name, e.common.layer); });
}

// The stored view of the slot's paper place: model space without a layout, else the layout.
const View* stored_view(const DocumentSlot& slot) {
  for (const auto& [space, view] : slot.views) {
    if (space == slot.layout) return &view;
  }
  return nullptr;
}

}  // namespace

std::optional<ViewportRef> slot_active_viewport_ref(const DocumentSlot& slot) {
  if (!slot.in_viewport || slot.viewport.is_null() || !slot.drawing) return std::nullopt;
  const doc::EntityStore* store = slot_layout_store(slot);
  const doc::Entity* e = store ? doc::store_find(*store, slot.viewport) : nullptr;
  const doc::Viewport* vp = e ? doc::kind_if<doc::Viewport>(e->kind) : nullptr;
  if (!vp || !(vp->height > 1e-12) || !(vp->viewHeight > 1e-12)) return std::nullopt;
  return ViewportRef{slot.viewport, *vp};
}

doc::SpaceRef slot_current_space(const DocumentSlot& slot) {
  if (!slot.layout || slot_active_viewport_ref(slot)) return doc::SpaceRef::model();
  return doc::SpaceRef::paper(*slot.layout);
}

doc::SpaceRef current_space(const Session& session) {
  const DocumentSlot* slot = active_slot(session);
  return slot ? slot_current_space(*slot) : doc::SpaceRef::model();
}

std::optional<std::string> current_layout_name(const Session& session) {
  const DocumentSlot* slot = active_slot(session);
  return slot ? slot->layout : std::nullopt;
}

std::vector<std::string> viewport_frozen_layers(const Session& session) {
  const DocumentSlot* slot = active_slot(session);
  if (!slot) return {};
  auto vp = slot_active_viewport_ref(*slot);
  return vp ? vp->data.frozenLayers : std::vector<std::string>{};
}

std::vector<doc::Handle> filter_viewport_frozen(const DocumentSlot& slot, std::span<const doc::Handle> handles) {
  std::vector<doc::Handle> out(handles.begin(), handles.end());
  if (handles.empty()) return out;
  const auto vp = slot_active_viewport_ref(slot);
  if (!vp || vp->data.frozenLayers.empty()) return out;
  const auto& frozen = vp->data.frozenLayers;
  const doc::EntityStore& model = slot.drawing->model_space;
  if (handles.size() * 32 < model.size()) {
    std::erase_if(out, [&](doc::Handle h) {
      const doc::Entity* e = doc::store_find(model, h);
      return e && on_frozen_layer(*e, frozen);
    });
    return out;
  }
  std::vector<doc::Handle> hidden;
  for (const doc::Entity& e : model) {
    if (on_frozen_layer(e, frozen)) hidden.push_back(e.handle);
  }
  std::sort(hidden.begin(), hidden.end());
  std::erase_if(out, [&](doc::Handle h) { return std::binary_search(hidden.begin(), hidden.end(), h); });
  return out;
}

std::vector<doc::Handle> slot_visible_selection(const DocumentSlot& slot) {
  return filter_viewport_frozen(slot, slot.selection);
}

bool slot_is_selectable(const DocumentSlot& slot, const doc::Entity& entity) {
  if (!slot.drawing || !doc::entity_visible(*slot.drawing, entity)) return false;
  const auto vp = slot_active_viewport_ref(slot);
  if (!vp || vp->data.frozenLayers.empty()) return true;
  return !(on_frozen_layer(entity, vp->data.frozenLayers) && doc::store_contains(slot.drawing->model_space, entity.handle));
}

View current_view(const DocumentSlot& slot) {
  const View* stored = stored_view(slot);
  const View paper = stored ? *stored : View{};
  const auto vp = slot_active_viewport_ref(slot);
  if (!vp) return paper;
  const doc::Viewport& v = vp->data;
  const double t = std::isfinite(v.twist) ? v.twist : 0.0;
  const double s = v.height / v.viewHeight;
  const geom::Vec2 c{v.center.x, v.center.y};
  const geom::Vec2 d = s == 0.0 ? geom::Vec2{0.0, 0.0} : (paper.center - c) / s;
  const geom::Vec2 centre = v.viewCenter + geom::Vec2{d.x * std::cos(t) + d.y * std::sin(t),
                                                      d.y * std::cos(t) - d.x * std::sin(t)};
  return View{centre, (v.viewHeight / v.height) * paper.height, t};
}

void set_document_view(DocumentSlot& slot, const View& view) {
  const auto vp = slot_active_viewport_ref(slot);
  if (vp && vp->data.width > 1e-12) {
    doc::EntityStore* store = slot_layout_store_mut(slot);
    doc::Entity* e = store ? doc::store_get_mut(*store, vp->handle) : nullptr;
    if (doc::Viewport* v = e ? doc::kind_if<doc::Viewport>(e->kind) : nullptr) {
      v->viewCenter = view.center;
      v->viewHeight = view.height;
      v->twist = view.twist;
    }
    return;
  }
  for (auto& [space, stored] : slot.views) {
    if (space == slot.layout) {
      stored = view;
      return;
    }
  }
  slot.views.emplace_back(slot.layout, view);
}

double pixel_size(const Session& session) {
  const DocumentSlot* slot = active_slot(session);
  const double height = slot ? current_view(*slot).height : 10.0;
  double px = session.settings->view_height_px;
  if (std::isnan(px)) px = 1.0;
  return height / std::max(px, 1.0);
}

double normalized_twist(double twist) {
  if (!std::isfinite(twist)) return 0.0;
  double r = std::fmod(twist, kFullCircle);
  if (r < 0.0) r += kFullCircle;
  return r >= kFullCircle ? 0.0 : r;
}

const doc::ViewportConfig* active_viewport_config(const doc::Drawing& drawing) {
  for (const doc::ViewportConfig& config : drawing.viewport_configs) {
    if (base::iequals_ascii(config.name, "*Active")) return &config;
  }
  return nullptr;
}

void sync_active_view_twist(DocumentSlot& slot, const View& model_view) {
  if (!slot.drawing) return;
  const double twist = normalized_twist(model_view.twist);
  const doc::ViewportConfig* active = active_viewport_config(*slot.drawing);
  if (active && active->tiles.size() > 1) return;
  const double stored = active && !active->tiles.empty() ? normalized_twist(active->tiles.front().twist) : 0.0;
  if (stored == twist) return;
  doc::Drawing& d = drawing_make_mut(slot);
  std::erase_if(d.viewport_configs,
                [](const doc::ViewportConfig& config) { return base::iequals_ascii(config.name, "*Active"); });
  if (twist == 0.0) return;
  doc::ViewportTile tile;
  tile.lowerLeft = {0.0, 0.0};
  tile.upperRight = {1.0, 1.0};
  tile.viewCenter = model_view.center;
  tile.viewHeight = model_view.height;
  tile.twist = twist;
  d.viewport_configs.insert(d.viewport_configs.begin(), doc::ViewportConfig{"*Active", {tile}});
}

Ucs current_ucs(const Session& session) {
  const DocumentSlot* slot = active_slot(session);
  if (!slot) return world_ucs();
  return ucs_of_space(*slot->drawing, slot_current_space(*slot)).value_or(world_ucs());
}

Ucs planar_ucs(const Session& session) {
  const Ucs u = current_ucs(session);
  return is_planar_ucs(u) ? u : world_ucs();
}

NamedUcs current_named_ucs(const Session& session) {
  const DocumentSlot* slot = active_slot(session);
  if (!slot) {
    const Ucs w = world_ucs();
    return NamedUcs{"", w.origin, w.x_axis, w.y_axis};
  }
  return named_ucs_of_space(*slot->drawing, slot_current_space(*slot));
}

FittedView fit_view_to_box(const geom::Box2& box, double twist) {
  FittedView out;
  out.center = (box.min + box.max) * 0.5;
  if (!box.is_valid() || !box.min.is_finite() || !box.max.is_finite()) return out;
  const double c = std::cos(twist);
  const double s = std::sin(twist);
  double lo_x = std::numeric_limits<double>::infinity(), hi_x = -lo_x, lo_y = lo_x, hi_y = -lo_x;
  for (const geom::Vec2 p : {box.min, box.max, geom::Vec2{box.min.x, box.max.y}, geom::Vec2{box.max.x, box.min.y}}) {
    const double x = p.x * c + p.y * s;
    const double y = p.y * c - p.x * s;
    lo_x = std::min(lo_x, x);
    hi_x = std::max(hi_x, x);
    lo_y = std::min(lo_y, y);
    hi_y = std::max(hi_y, y);
  }
  auto size = [](double v) {
    if (std::isnan(v)) return 0.0;
    return std::min(v, std::numeric_limits<double>::max());
  };
  out.width = size(hi_x - lo_x);
  out.height = size(hi_y - lo_y);
  return out;
}

}  // namespace ovik::engine
