#include "engine/document/view.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "doc/drawing.hpp"
#include "doc/header.hpp"
#include "doc/placement.hpp"
#include "doc/store.hpp"
#include "doc/tables.hpp"
#include "engine/document/edit.hpp"
#include "engine/document/ucs.hpp"
#include "engine/input/point.hpp"
#include "engine/session/document.hpp"
#include "engine/session/profile.hpp"
#include "engine/session/session.hpp"
#include "session_test_util.hpp"
#include "test_util.hpp"

namespace view_access_test {

using namespace ovik::engine;
namespace doc = ovik::doc;
using doc::Handle;
using doc::SpaceRef;
using ovik::geom::Vec2;
using ovik::geom::Vec3;

doc::EntityKind point_at(double x, double y) { return doc::make_kind(doc::Point{Vec3{x, y, 0}}); }

doc::EntityCommon on_layer(const char* layer) {
  doc::EntityCommon c;
  c.layer = layer;
  return c;
}

// A floating viewport on Layout1's paper: centre (50, 40), paper height 100 showing 200 model
// units around (7, 8).
doc::Viewport sheet_viewport() {
  doc::Viewport v;
  v.center = Vec3{50, 40, 0};
  v.width = 150;
  v.height = 100;
  v.viewCenter = Vec2{7, 8};
  v.viewHeight = 200;
  return v;
}

// The session works in Layout1 through the viewport with that data.
Handle work_through(Session& s, const doc::Viewport& v) {
  const Handle h = *insert_entity_into_space(s, SpaceRef::paper("Layout1"), {}, doc::make_kind(v));
  DocumentSlot& slot = *active_slot(s);
  slot.layout = "Layout1";
  slot.in_viewport = true;
  slot.viewport = h;
  return h;
}

void expect_near(Vec2 got, Vec2 want, const char* what) {
  EXPECT_NEAR(got.x, want.x, 1e-9) << what;
  EXPECT_NEAR(got.y, want.y, 1e-9) << what;
}

TEST(ViewAccess, UnusableViewportsLeaveTheLayoutCurrent) {
  const View paper_view{{100, 60}, 30, 0};
  doc::Viewport flat = sheet_viewport();
  flat.height = 0;
  doc::Viewport blind = sheet_viewport();
  blind.viewHeight = 1e-13;
  const struct {
    const char* what;
    std::optional<doc::EntityKind> viewport;  // none: the handle names a line
    bool in_model_space = false;
  } cases[] = {
      {"paper height 0", doc::make_kind(flat)},
      {"view height below 1e-12", doc::make_kind(blind)},
      {"not a viewport", std::nullopt},
      {"held by model space", doc::make_kind(sheet_viewport()), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Session s = engine_test::session_with_drawing();
    const SpaceRef holder = c.in_model_space ? SpaceRef::model() : SpaceRef::paper("Layout1");
    const doc::EntityKind kind = c.viewport ? *c.viewport : point_at(0, 0);
    const Handle vp = *insert_entity_into_space(s, holder, {}, kind);
    DocumentSlot& slot = *active_slot(s);
    slot.layout = "Layout1";
    slot.in_viewport = true;
    slot.viewport = vp;
    slot.views = {{std::nullopt, View{{1, 1}, 5, 0}}, {std::string("Layout1"), paper_view}};

    EXPECT_FALSE(slot_active_viewport_ref(slot));
    EXPECT_EQ(slot_current_space(slot), SpaceRef::paper("Layout1"));
    EXPECT_EQ(current_view(slot), paper_view);
    const Handle added = *session_add_entity(s, point_at(1, 1));
    EXPECT_TRUE(doc::store_contains(active_drawing(s)->layouts[0].entities, added));
    EXPECT_FALSE(doc::store_contains(active_drawing(s)->model_space, added));
  }
}

TEST(ViewAccess, ThroughAViewportTheModelViewIsSeen) {
  Session s = engine_test::session_with_drawing();
  const Handle vp = work_through(s, sheet_viewport());
  DocumentSlot& slot = *active_slot(s);
  const auto ref = slot_active_viewport_ref(slot);
  ASSERT_TRUE(ref);
  EXPECT_EQ(ref->handle, vp);
  EXPECT_EQ(slot_current_space(slot), SpaceRef::model());
  EXPECT_EQ(current_space(s), SpaceRef::model());
  EXPECT_EQ(current_layout_name(s), "Layout1");
  const Handle added = *session_add_entity(s, point_at(1, 1));
  EXPECT_TRUE(doc::store_contains(active_drawing(s)->model_space, added));

  // A paper view centred on the viewport, 50 high, shows the viewport's view centre, 100 high.
  slot.views = {{std::string("Layout1"), View{{50, 40}, 50, 0}}};
  View v = current_view(slot);
  expect_near(v.center, {7, 8}, "centred");
  EXPECT_NEAR(v.height, 100.0, 1e-9);
  EXPECT_EQ(v.twist, 0.0);

  // Off centre by 10 paper units (20 model units) with the viewport's view turned a quarter.
  const struct {
    double twist;
    Vec2 centre;
    double shown_twist;
  } turns[] = {
      {0.0, {27, 8}, 0.0},
      {std::numbers::pi / 2, {7, -12}, std::numbers::pi / 2},
      {kNaN, {27, 8}, 0.0},
  };
  for (const auto& t : turns) {
    doc::Viewport turned = sheet_viewport();
    turned.twist = t.twist;
    ASSERT_TRUE(replace_entity(s, vp, doc::make_kind(turned)));
    slot.views = {{std::string("Layout1"), View{{60, 40}, 50, 0}}};
    v = current_view(slot);
    expect_near(v.center, t.centre, "off centre");
    EXPECT_NEAR(v.height, 100.0, 1e-9);
    EXPECT_NEAR(v.twist, t.shown_twist, 1e-15);
  }

  // Pixel size: the view height over the pixel height taken as at least 1.
  slot.views = {{std::string("Layout1"), View{{50, 40}, 50, 0}}};
  for (const double px : {0.0, 0.5, -3.0, kNaN}) {
    s.settings->view_height_px = px;
    EXPECT_EQ(pixel_size(s), 100.0) << px;
  }
  s.settings->view_height_px = 400.0;
  EXPECT_EQ(pixel_size(s), 0.25);
  Session none = new_session();
  none.settings->view_height_px = 0.0;
  EXPECT_EQ(pixel_size(none), 10.0);
}

TEST(ViewAccess, LayersFrozenInTheViewport) {
  Session s = engine_test::session_with_drawing();
  doc::Viewport v = sheet_viewport();
  v.frozenLayers = {"Hidden"};
  work_through(s, v);
  DocumentSlot& slot = *active_slot(s);

  const Handle frozen = *insert_entity_into_space(s, SpaceRef::model(), on_layer("HIDDEN"), point_at(0, 0));
  const Handle shown = *insert_entity_into_space(s, SpaceRef::model(), on_layer("Shown"), point_at(1, 0));
  const Handle paper = *insert_entity_into_space(s, SpaceRef::paper("Layout1"), on_layer("Hidden"), point_at(2, 0));
  const Handle unknown{0x9999};
  const std::vector<Handle> handles{paper, frozen, unknown, shown, frozen};
  const std::vector<Handle> kept{paper, unknown, shown};
  EXPECT_EQ(viewport_frozen_layers(s), (std::vector<std::string>{"Hidden"}));

  // Few handles against a large store are looked up one by one, many are compared against one
  // scan of the store: the same answer either way.
  EXPECT_EQ(filter_viewport_frozen(slot, handles), kept);
  for (int i = 0; i < 200; ++i) (void)insert_entity_into_space(s, SpaceRef::model(), on_layer("Other"), point_at(i, 5));
  ASSERT_LT(handles.size() * 32, active_drawing(s)->model_space.size());
  EXPECT_EQ(filter_viewport_frozen(slot, handles), kept);
  EXPECT_TRUE(filter_viewport_frozen(slot, {}).empty());

  set_selection(s, handles);
  EXPECT_EQ(slot_visible_selection(slot), kept);

  const doc::Drawing& d = *active_drawing(s);
  EXPECT_FALSE(slot_is_selectable(slot, *doc::find_entity(d, frozen)));
  EXPECT_TRUE(slot_is_selectable(slot, *doc::find_entity(d, shown)));
  EXPECT_TRUE(slot_is_selectable(slot, *doc::find_entity(d, paper)));

  // Not through the viewport: nothing is filtered, and the layout's objects are the space.
  slot.in_viewport = false;
  EXPECT_TRUE(viewport_frozen_layers(s).empty());
  EXPECT_EQ(filter_viewport_frozen(slot, handles), handles);
  EXPECT_TRUE(slot_is_selectable(slot, *doc::find_entity(*active_drawing(s), frozen)));
}

TEST(ViewAccess, SelectableObjectsAreShown) {
  Session s = engine_test::session_with_drawing();
  const Handle plain = *insert_entity_into_space(s, SpaceRef::model(), on_layer("A"), point_at(0, 0));
  doc::EntityCommon invisible = on_layer("A");
  invisible.visible = false;
  const Handle ghost = *insert_entity_into_space(s, SpaceRef::model(), invisible, point_at(0, 0));
  const Handle off = *insert_entity_into_space(s, SpaceRef::model(), on_layer("Off"), point_at(0, 0));
  const Handle cold = *insert_entity_into_space(s, SpaceRef::model(), on_layer("Cold"), point_at(0, 0));
  const Handle hidden = *insert_entity_into_space(s, SpaceRef::model(), on_layer("A"), point_at(0, 0));
  {
    doc::Drawing& d = **active_drawing_mut(s);
    doc::find_layer_mut(d, "off")->on = false;
    doc::find_layer_mut(d, "COLD")->frozen = true;
    d.hidden_handles.insert(hidden);
  }
  const DocumentSlot& slot = *active_slot(s);
  const doc::Drawing& d = *active_drawing(s);
  EXPECT_TRUE(slot_is_selectable(slot, *doc::find_entity(d, plain)));
  for (const Handle h : {ghost, off, cold, hidden}) EXPECT_FALSE(slot_is_selectable(slot, *doc::find_entity(d, h))) << h.value;
  // A layer the table does not hold hides nothing.
  doc::Entity stray = *doc::find_entity(d, plain);
  stray.common.layer = "Nowhere";
  EXPECT_TRUE(slot_is_selectable(slot, stray));
}

TEST(ViewAccess, UcsAndAngleSettings) {
  {
    const Session none = new_session();
    EXPECT_EQ(current_ucs(none), world_ucs());
    EXPECT_EQ(planar_ucs(none), world_ucs());
    const NamedUcs named = current_named_ucs(none);
    EXPECT_EQ(named.name, "");
    EXPECT_EQ(ucs_of_record(named), world_ucs());
    EXPECT_EQ(angle_settings_in_ucs(none), AngleSettings{});
    EXPECT_EQ(current_space(none), SpaceRef::model());
    EXPECT_FALSE(current_layout_name(none));
    EXPECT_TRUE(viewport_frozen_layers(none).empty());
  }

  const struct {
    const char* what;
    Vec3 x;
    Vec3 y;
    bool planar;
    double angle;
  } cases[] = {
      {"X along world Y", {0, 1, 0}, {-1, 0, 0}, true, std::numbers::pi / 2},
      {"X along world -Y", {0, -1, 0}, {1, 0, 0}, true, 3 * std::numbers::pi / 2},
      {"turned over", {1, 0, 0}, {0, -1, 0}, false, 0.0},
      {"tilted", {1, 0, 0}, {0, 0, 1}, false, 0.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Session s = engine_test::session_with_drawing();
    {
      auto& h = (*active_drawing_mut(s))->header;
      doc::set_header_int(h, "AUNITS", 2);
      doc::set_header_real(h, "ANGBASE", 0.5);
      doc::set_header_int(h, "ANGDIR", 1);
    }
    const Ucs u = *ucs_from_axes({3, 4, 0}, c.x, c.y);
    ASSERT_TRUE(set_current_ucs(s, u, "Side"));
    EXPECT_EQ(current_ucs(s), u);
    EXPECT_EQ(planar_ucs(s), c.planar ? u : world_ucs());
    EXPECT_EQ(current_named_ucs(s).name, "Side");
    const AngleSettings a = angle_settings_in_ucs(s);
    EXPECT_EQ(a.aunits, 2);
    EXPECT_EQ(a.base, 0.5);
    EXPECT_TRUE(a.clockwise);
    EXPECT_NEAR(a.ucs_angle, c.angle, 1e-12);
  }

  // Each space has its own UCS; through a viewport the model space's one is current.
  Session s = engine_test::session_with_drawing();
  const Ucs side = *ucs_from_axes({5, 5, 0}, {0, 1, 0}, {-1, 0, 0});
  ASSERT_TRUE(set_current_ucs(s, side, "Side"));
  DocumentSlot& slot = *active_slot(s);
  const Handle vp = work_through(s, sheet_viewport());
  EXPECT_EQ(current_ucs(s), side);
  slot.in_viewport = false;
  EXPECT_EQ(current_ucs(s), world_ucs());
  EXPECT_EQ(current_named_ucs(s).name, "");
  slot.in_viewport = true;
  EXPECT_EQ(slot.viewport, vp);
  EXPECT_EQ(current_named_ucs(s).name, "Side");
}

}  // namespace view_access_test
