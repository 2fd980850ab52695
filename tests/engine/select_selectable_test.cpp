#include "engine/select/selectable.hpp"

#include <gtest/gtest.h>

#include "doc/kinds/unknown.hpp"
#include "doc/placement.hpp"
#include "select_test_util.hpp"

using namespace select_test;
using ovik::engine::hidden_layer_names;
using ovik::engine::hidden_layers_unchanged;
using ovik::engine::is_foreign_proxy;
using ovik::engine::is_on_excluded_layer;
using ovik::engine::is_selectable;

TEST(Selectable, VisibilityLayersHiddenHandlesExcludedNamesAndProxies) {
  Drawing d = ovik::doc::new_drawing();
  for (const char* name : {"on", "off", "frozen", "locked"}) ovik::doc::ensure_layer(d, name);
  ovik::doc::find_layer_mut(d, "off")->on = false;
  ovik::doc::find_layer_mut(d, "frozen")->frozen = true;
  ovik::doc::find_layer_mut(d, "locked")->locked = true;

  auto entity_on = [](std::string layer) {
    ovik::doc::Entity e = ovik::doc::entity_from_kind(line_kind({0, 0}, {1, 1}), Handle{0x42});
    e.common.layer = std::move(layer);
    return e;
  };
  auto proxy = [](std::string type) {
    ovik::doc::Unknown u;
    u.dxf_type = std::move(type);
    return ovik::doc::entity_from_kind(ovik::doc::make_kind(std::move(u)), Handle{0x43});
  };
  const std::vector<std::string> none;
  const std::vector<std::string> excluded{"ON", ""};

  EXPECT_TRUE(is_selectable(d, entity_on("on"), none));
  EXPECT_TRUE(is_selectable(d, entity_on("not in the table"), none));
  EXPECT_TRUE(is_selectable(d, entity_on("locked"), none));
  EXPECT_FALSE(is_selectable(d, entity_on("off"), none));
  EXPECT_FALSE(is_selectable(d, entity_on("FROZEN"), none));  // the table is searched ignoring case
  // Excluded names match ignoring ASCII case; an empty name excludes an empty layer name.
  EXPECT_FALSE(is_selectable(d, entity_on("on"), excluded));
  EXPECT_FALSE(is_selectable(d, entity_on(""), excluded));
  EXPECT_TRUE(is_on_excluded_layer(excluded, entity_on("")));
  EXPECT_FALSE(is_on_excluded_layer(excluded, entity_on("locked")));

  ovik::doc::Entity invisible = entity_on("on");
  invisible.common.visible = false;
  EXPECT_FALSE(is_selectable(d, invisible, none));
  d.hidden_handles.insert(Handle{0x42});
  EXPECT_FALSE(is_selectable(d, entity_on("on"), none));

  EXPECT_TRUE(is_selectable(d, proxy("ole2frame"), none));
  EXPECT_FALSE(is_foreign_proxy(proxy("OLE2FRAME")));
  EXPECT_TRUE(is_foreign_proxy(proxy("ACAD_PROXY_ENTITY")));
  EXPECT_FALSE(is_selectable(d, proxy("ACAD_PROXY_ENTITY"), none));
  EXPECT_FALSE(is_foreign_proxy(entity_on("on")));
}

TEST(Selectable, HiddenLayerListFollowsTheTable) {
  Drawing d = ovik::doc::new_drawing();
  for (const char* name : {"A", "B", "C"}) ovik::doc::ensure_layer(d, name);
  ovik::doc::find_layer_mut(d, "B")->on = false;
  ovik::doc::find_layer_mut(d, "C")->frozen = true;
  const auto names = hidden_layer_names(d.layers);
  EXPECT_EQ(names, (std::vector<std::string>{"B", "C"}));
  EXPECT_TRUE(hidden_layers_unchanged(names, d.layers));
  EXPECT_FALSE(hidden_layers_unchanged(std::vector<std::string>{"b", "C"}, d.layers));  // exact bytes
  EXPECT_FALSE(hidden_layers_unchanged(std::vector<std::string>{"C", "B"}, d.layers));  // table order
  EXPECT_FALSE(hidden_layers_unchanged(std::vector<std::string>{"B"}, d.layers));
  EXPECT_FALSE(hidden_layers_unchanged(std::vector<std::string>{"B", "C", "D"}, d.layers));
  ovik::doc::find_layer_mut(d, "C")->frozen = false;
  EXPECT_FALSE(hidden_layers_unchanged(names, d.layers));
}
