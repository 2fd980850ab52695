#pragma once
// Where a document is worked on (model space, a layout's paper space, or model space through a
// floating viewport of a layout) and what follows from it: the space new objects go to, the
// view shown, the size of a screen pixel, the current UCS and the layers the viewport freezes.

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "doc/handle.hpp"
#include "doc/kinds/viewport.hpp"
#include "doc/placement.hpp"
#include "engine/document/ucs.hpp"
#include "engine/session/document.hpp"
#include "geom/vec.hpp"

namespace ovik::doc {
struct Drawing;
struct ViewportConfig;
}  // namespace ovik::doc

namespace ovik::engine {

struct Session;

// The floating viewport a slot works through: valid when the current layout's store (model
// space's without a layout) holds a viewport with that handle whose paper and view heights are
// above 1e-12.
struct ViewportRef {
  doc::Handle handle;
  doc::Viewport data;
};
std::optional<ViewportRef> slot_active_viewport_ref(const DocumentSlot& slot);

// Model space without a layout or through a valid viewport; else the current layout.
doc::SpaceRef slot_current_space(const DocumentSlot& slot);
doc::SpaceRef current_space(const Session& session);
std::optional<std::string> current_layout_name(const Session& session);

// The layer names frozen in the active document's valid viewport; empty otherwise.
std::vector<std::string> viewport_frozen_layers(const Session& session);
// The handles without the model-space objects on layers frozen in the slot's valid viewport
// (names compared ignoring ASCII case); a plain copy otherwise. Order kept.
std::vector<doc::Handle> filter_viewport_frozen(const DocumentSlot& slot, std::span<const doc::Handle> handles);
// `filter_viewport_frozen` of the slot's current selection.
std::vector<doc::Handle> slot_visible_selection(const DocumentSlot& slot);
// Whether the object may be selected in the slot: shown (visible, its layer on and thawed, not
// hidden for the session) and, when the slot works through a valid viewport, not a model-space
// object on a layer the viewport freezes (ASCII case ignored).
bool slot_is_selectable(const DocumentSlot& slot, const doc::Entity& entity);

// The view of the place the slot works in; through a valid viewport, the model view it shows.
// Centre (6, 4.5), height 10 when nothing is stored.
View current_view(const DocumentSlot& slot);
// Applies a view to the slot's current space: the model view, the layout's paper view, or the
// valid floating viewport's view.
void set_document_view(DocumentSlot& slot, const View& view);
// Drawing units per screen pixel: the view height over the session's pixel height (at least 1).
double pixel_size(const Session& session);

// A twist in [0, 2pi); 0 when it is not finite.
double normalized_twist(double twist);
// The drawing's "*Active" viewport configuration (name compared ignoring ASCII case), or null.
const doc::ViewportConfig* active_viewport_config(const doc::Drawing& drawing);
// Gives the slot's drawing the twist of its model view: when the twist of the drawing's single
// "*Active" viewport (0 without one) differs from the view's, the drawing is taken for editing
// and the entry replaced by one viewport with the view's centre, height and twist (none for
// twist 0). A tiled "*Active" configuration is left alone.
void sync_active_view_twist(DocumentSlot& slot, const View& model_view);

// The active document's UCS in its current space; the world UCS without one.
Ucs current_ucs(const Session& session);
// current_ucs when planar, else the world UCS.
Ucs planar_ucs(const Session& session);
// The active document's UCS in its current space with its stored name; the world UCS with an
// empty name when none is stored or no document is open.
NamedUcs current_named_ucs(const Session& session);

// A box seen along view axes turned by `twist`: its centre and its width and height along the
// axes. Empty or infinite boxes give zero sizes; an overflowing size becomes the largest
// finite value.
struct FittedView {
  geom::Vec2 center;
  double width = 0.0;
  double height = 0.0;
};
FittedView fit_view_to_box(const geom::Box2& box, double twist);

}  // namespace ovik::engine
