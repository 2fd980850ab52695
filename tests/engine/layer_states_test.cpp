// Saved layer states, the previous layer state and layer isolation: masks, the current layer
// on restore, and whole-table restores that must keep the layers objects still use.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "doc/drawing.hpp"
#include "doc/header.hpp"
#include "doc/kinds/all.hpp"
#include "doc/layer_states.hpp"
#include "doc/placement.hpp"
#include "engine/cmd/families.hpp"
#include "engine/command/actions.hpp"
#include "engine/document/edit.hpp"
#include "engine/session/session.hpp"
#include "session_test_util.hpp"

namespace layer_states_tests {

using namespace ovik::engine;
namespace doc = ovik::doc;
using nlohmann::json;

[[maybe_unused]] const bool kFamiliesInstalled = install_command_families();

const doc::Drawing& drawing(const Session& s) { return *active_drawing(s); }
const doc::Layer* layer(const Session& s, std::string_view name) { return doc::find_layer(drawing(s).layers, name); }
std::string clayer(const Session& s) { return doc::header_text(drawing(s).header, "CLAYER", "0"); }

CommandResult<json> act(Session& s, std::string_view id, const json& args = json::object()) {
  return execute_action(s, id, args);
}
std::string outcome(Session& s, std::string_view id, const json& args = json::object()) {
  auto r = act(s, id, args);
  return r ? std::string("ok") : r.error().to_string();
}

doc::Handle add_on(Session& s, std::string_view layer_name) {
  doc::EntityCommon common;
  common.layer = std::string(layer_name);
  return *doc::add_entity(**active_drawing_mut(s), doc::SpaceRef::model(), common,
                          doc::make_kind(doc::Line{{0, 0, 0}, {1, 0, 0}}));
}

std::vector<std::string> layer_names(const Session& s) {
  std::vector<std::string> out;
  for (const doc::Layer& l : drawing(s).layers) out.push_back(l.name);
  return out;
}

TEST(LayerStates, SaveMasksAndRestore) {
  Session s = engine_test::session_with_drawing();
  ASSERT_EQ(outcome(s, "layer.new", {{"name", "A"}}), "ok");
  ASSERT_EQ(outcome(s, "layerstate.save", {{"name", "S1"}}), "ok");
  EXPECT_EQ(drawing(s).layer_states.at(0).mask, 2047u);
  ASSERT_EQ(outcome(s, "layer.set", {{"name", "A"}, {"on", false}}), "ok");
  ASSERT_EQ(outcome(s, "layerstate.restore", {{"name", "s1"}}), "ok");
  EXPECT_TRUE(layer(s, "A")->on);

  struct MaskCase {
    json mask;
    std::string expected;  // the stored mask, or the error
  };
  const std::string refused = "invalid parameters for `layerstate.save`: `mask` must be a sum of layer state bits (0 to 2047)";
  for (const MaskCase& c : std::vector<MaskCase>{{0, "512"},
                                                 {nullptr, "2047"},
                                                 {8, "520"},
                                                 {2047, "2047"},
                                                 {2048, refused},
                                                 {-1, refused},
                                                 {3.5, refused},
                                                 {3.0, refused},
                                                 {"3", refused}}) {
    auto r = act(s, "layerstate.save", {{"name", "M"}, {"mask", c.mask}});
    const std::string got =
        r ? std::to_string(drawing(s).layer_states.back().mask) : r.error().to_string();
    EXPECT_EQ(got, c.expected) << c.mask.dump();
  }
  // Saving again under another case replaces the state; it goes to the end.
  ASSERT_EQ(outcome(s, "layerstate.save", {{"name", "s1"}, {"mask", 0}}), "ok");
  ASSERT_EQ(drawing(s).layer_states.size(), 2u);
  EXPECT_EQ(drawing(s).layer_states[1].name, "s1");
  // Mask 0 restores no property.
  ASSERT_EQ(outcome(s, "layer.set", {{"name", "A"}, {"on", false}}), "ok");
  ASSERT_EQ(outcome(s, "layerstate.restore", {{"name", "S1"}}), "ok");
  EXPECT_FALSE(layer(s, "A")->on);

  EXPECT_EQ(outcome(s, "layerstate.save", {{"name", "a/b"}}), "invalid parameters for `layerstate.save`: invalid name");
  EXPECT_EQ(outcome(s, "layerstate.restore", {{"name", "nope"}}),
            "invalid parameters for `layerstate.restore`: no such layer state");
}

TEST(LayerStates, RestoreNeverFreezesTheCurrentLayer) {
  Session s = engine_test::session_with_drawing();
  ASSERT_EQ(outcome(s, "layer.new", {{"name", "A"}}), "ok");
  ASSERT_EQ(outcome(s, "layer.new", {{"name", "B"}}), "ok");
  ASSERT_EQ(outcome(s, "layer.set", {{"name", "B"}, {"frozen", true}}), "ok");
  ASSERT_EQ(outcome(s, "layer.set", {{"name", "A"}, {"frozen", true}}), "ok");
  ASSERT_EQ(outcome(s, "layerstate.save", {{"name", "AllFrozen"}}), "ok");
  ASSERT_EQ(outcome(s, "layer.current", {{"name", "A"}}), "ok");
  ASSERT_EQ(outcome(s, "layerstate.restore", {{"name", "AllFrozen"}}), "ok");
  // The state's current layer is 0 and not frozen: it becomes current; A, no longer current,
  // freezes again.
  EXPECT_EQ(clayer(s), "0");
  EXPECT_TRUE(layer(s, "A")->frozen);

  // A state that recorded its current layer frozen (made so in the file) leaves it thawed.
  doc::Drawing& d = **active_drawing_mut(s);
  d.layer_states.push_back(doc::new_layer_state("Odd", d.layers.records(), "B"));
  for (doc::Layer& l : d.layer_states.back().layers) l.frozen = true;
  ASSERT_EQ(outcome(s, "layer.set", {{"name", "B"}, {"frozen", false}}), "ok");
  ASSERT_EQ(outcome(s, "layerstate.restore", {{"name", "Odd"}}), "ok");
  EXPECT_EQ(clayer(s), "B");
  EXPECT_FALSE(layer(s, "B")->frozen);
  EXPECT_TRUE(layer(s, "0")->frozen);
}

TEST(LayerStates, ListDeleteRename) {
  Session s = engine_test::session_with_drawing();
  auto empty = act(s, "layerstate.list");
  ASSERT_TRUE(empty);
  EXPECT_EQ((*empty)["message"], "No saved layer states.");
  EXPECT_EQ((*empty)["states"], json::array());
  ASSERT_EQ(outcome(s, "layerstate.save", {{"name", "Plan"}}), "ok");
  ASSERT_EQ(outcome(s, "layerstate.save", {{"name", "Other"}}), "ok");
  auto listed = act(s, "layerstate.list");
  EXPECT_EQ((*listed)["message"], "Plan, Other");
  EXPECT_EQ((*listed)["states"][0]["layers"], drawing(s).layers.size());
  EXPECT_EQ(outcome(s, "layerstate.rename", {{"from", "plan"}, {"to", "PLAN"}}),
            "invalid parameters for `layerstate.rename`: layer state `PLAN` already exists");
  EXPECT_EQ(outcome(s, "layerstate.rename", {{"from", "plan"}, {"to", "  Final  "}}), "ok");
  EXPECT_EQ(drawing(s).layer_states[0].name, "Final");
  EXPECT_EQ(outcome(s, "layerstate.rename", {{"from", "x"}, {"to", "y"}}),
            "invalid parameters for `layerstate.rename`: no such layer state");
  EXPECT_EQ(outcome(s, "layerstate.delete", {{"name", "other"}}), "ok");
  EXPECT_EQ(drawing(s).layer_states.size(), 1u);
  EXPECT_EQ(outcome(s, "layerstate.delete", {{"name", "other"}}),
            "invalid parameters for `layerstate.delete`: no such layer state");
}

TEST(LayerStates, FindPrefersAnExactName) {
  doc::Drawing d = doc::new_drawing();
  d.layer_states.push_back(doc::new_layer_state("Plan", {}, "0"));
  d.layer_states.push_back(doc::new_layer_state("PLAN", {}, "0"));
  EXPECT_EQ(doc::find_layer_state(d, "PLAN"), 1u);
  EXPECT_EQ(doc::find_layer_state(d, "plan"), 0u);
  EXPECT_EQ(doc::find_layer_state(d, "x"), std::nullopt);
}

TEST(LayerStates, SnapshotReplacesOnlyTheLayersItNames) {
  doc::Drawing d = doc::new_drawing();
  d.layers.push_back(doc::new_layer("Walls"));
  d.layers.push_back(doc::new_layer("Doors"));
  doc::Layer walls = doc::new_layer("WALLS");
  walls.color = ovik::colour::Index{1};
  walls.frozen = true;
  doc::restore_layer_snapshot(d, {walls, doc::new_layer("Gone")});
  EXPECT_EQ(*doc::find_layer(d.layers, "walls"), walls);
  EXPECT_EQ(doc::find_layer(d.layers, "Gone"), nullptr);
  EXPECT_EQ(*doc::find_layer(d.layers, "Doors"), doc::new_layer("Doors"));
  EXPECT_EQ(d.layers.size(), 4u);
}

TEST(LayerPrevious, KeepsLayersCreatedSinceThatObjectsUse) {
  Session s = engine_test::session_with_drawing();
  EXPECT_EQ(outcome(s, "layerp"), "invalid parameters for `layerp`: No previous layer state.");
  ASSERT_EQ(outcome(s, "layer.new", {{"name", "Old"}, {"color", 2}}), "ok");
  ASSERT_EQ(outcome(s, "layer.current", {{"name", "0"}}), "ok");
  ASSERT_EQ(outcome(s, "layer.set", {{"name", "Old"}, {"color", 5}}), "ok");
  ASSERT_EQ(outcome(s, "layer.new", {{"name", "C"}}), "ok");
  ASSERT_EQ(outcome(s, "layer.new", {{"name", "Unused"}}), "ok");
  const doc::Handle line = add_on(s, "C");
  auto r = act(s, "layerp");
  ASSERT_TRUE(r) << r.error().to_string();
  EXPECT_EQ((*r)["message"], "Restored previous layer states.");
  EXPECT_EQ(layer_names(s), (std::vector<std::string>{"0", "Defpoints", "Old", "C"}));
  EXPECT_EQ(layer(s, "Old")->color, ovik::colour::Color(ovik::colour::Index{2}));
  EXPECT_EQ(doc::find_entity(drawing(s), line)->common.layer, "C");
  // The snapshot stays: a second call restores the same table.
  EXPECT_EQ(outcome(s, "layerp"), "ok");
}

TEST(LayerPrevious, SnapshotFromAFileCannotBreakTheTable) {
  Session s = engine_test::session_with_drawing();
  ASSERT_EQ(outcome(s, "layer.new", {{"name", "Cur"}, {"current", true}}), "ok");
  add_on(s, "Used");
  doc::Drawing& d = **active_drawing_mut(s);
  doc::set_header_text(d.header, "TESSARON_LAYERP",
                       R"([{"name":"A","color":{"kind":"index","value":3}},{"name":"a"},{"name":"bad/name"},)"
                       R"({"name":"   "},{"name":"USED","on":false}])");
  ASSERT_EQ(outcome(s, "layerp"), "ok");
  // Invalid and repeated names are skipped; 0 and the current layer stay as they are.
  EXPECT_EQ(layer_names(s), (std::vector<std::string>{"A", "USED", "0", "Cur"}));
  EXPECT_EQ(layer(s, "A")->color, ovik::colour::Color(ovik::colour::Index{3}));
  EXPECT_FALSE(layer(s, "used")->on);
  // Unreadable text is no previous state.
  doc::set_header_text((**active_drawing_mut(s)).header, "OVIK_LAYERP", "[{");
  EXPECT_EQ(outcome(s, "layerp"), "invalid parameters for `layerp`: No previous layer state.");
}

TEST(LayerIsolation, IsolateAndBringBack) {
  Session s = engine_test::session_with_drawing();
  EXPECT_EQ(outcome(s, "layuniso"), "invalid parameters for `layuniso`: No isolated layers.");
  for (const char* name : {"A", "B", "C"}) ASSERT_EQ(outcome(s, "layer.new", {{"name", name}}), "ok");
  const doc::Handle b = add_on(s, "B");
  const doc::Handle a = add_on(s, "A");
  EXPECT_EQ(outcome(s, "layiso", {{"handles", json::array()}}),
            "invalid parameters for `layiso`: select objects on the layers to isolate");
  auto r = act(s, "layiso", {{"handles", {b.value, a.value}}});
  ASSERT_TRUE(r) << r.error().to_string();
  EXPECT_EQ((*r)["message"], "Layer(s) A, B have been isolated.");
  EXPECT_EQ(clayer(s), "A");
  EXPECT_FALSE(layer(s, "C")->on);
  EXPECT_FALSE(layer(s, "0")->on);
  EXPECT_TRUE(layer(s, "B")->on);
  ASSERT_EQ(outcome(s, "layer.new", {{"name", "D"}}), "ok");
  ASSERT_EQ(outcome(s, "layuniso"), "ok");
  EXPECT_TRUE(layer(s, "C")->on);
  EXPECT_TRUE(layer(s, "0")->on);
  EXPECT_EQ(layer(s, "D"), nullptr);
  EXPECT_EQ(clayer(s), "A");
}

TEST(LayerIsolation, CurrentLayerStaysWhenTheFirstNameIsNoLayer) {
  Session s = engine_test::session_with_drawing();
  ASSERT_EQ(outcome(s, "layer.new", {{"name", "B"}}), "ok");
  const doc::Handle ghost = add_on(s, "Ghost");
  const doc::Handle b = add_on(s, "B");
  // add_entity creates missing layers; take Ghost out of the table as a file might leave it.
  doc::Drawing& d = **active_drawing_mut(s);
  std::erase_if(d.layers.records_mut(), [](const doc::Layer& l) { return l.name == "Ghost"; });
  auto r = act(s, "layiso", {{"handles", {ghost.value, b.value}}});
  ASSERT_TRUE(r) << r.error().to_string();
  EXPECT_EQ((*r)["message"], "Layer(s) B, Ghost have been isolated.");
  EXPECT_EQ(clayer(s), "B");
  auto only_ghost = act(s, "layiso", {{"handles", {ghost.value}}});
  ASSERT_TRUE(only_ghost);
  EXPECT_EQ(clayer(s), "B");
}

}  // namespace layer_states_tests
