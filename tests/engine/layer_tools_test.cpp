// The layer tools by name: their refusals, creating, setting and renaming layers (objects,
// blocks, viewports and the current layer follow a rename), making current, deleting, and the
// listing.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "doc/drawing.hpp"
#include "doc/header.hpp"
#include "doc/kinds/all.hpp"
#include "doc/placement.hpp"
#include "engine/cmd/families.hpp"
#include "engine/cmd/layer/common.hpp"
#include "engine/cmd/layer/viewports.hpp"
#include "engine/command/actions.hpp"
#include "engine/command/registry.hpp"
#include "engine/document/edit.hpp"
#include "engine/session/document.hpp"
#include "engine/session/session.hpp"
#include "session_test_util.hpp"

namespace layer_tools_tests {

using namespace ovik::engine;
namespace doc = ovik::doc;
using nlohmann::json;

[[maybe_unused]] const bool kFamiliesInstalled = install_command_families();

const doc::Drawing& drawing(const Session& s) { return *active_drawing(s); }
const doc::Layer* layer(const Session& s, std::string_view name) { return doc::find_layer(drawing(s).layers, name); }
std::string clayer(const Session& s) { return doc::header_text(drawing(s).header, "CLAYER", "0"); }

// The tool's error display text, or "ok".
std::string outcome(Session& s, std::string_view id, const json& args) {
  auto r = execute_action(s, id, args);
  return r ? std::string("ok") : r.error().to_string();
}

doc::Handle add_on(Session& s, const doc::SpaceRef& space, std::string_view layer_name) {
  doc::Drawing& d = **active_drawing_mut(s);
  doc::EntityCommon common;
  common.layer = std::string(layer_name);
  return *doc::add_entity(d, space, common, doc::make_kind(doc::Line{{0, 0, 0}, {1, 1, 0}}));
}

std::string layer_of(const Session& s, doc::Handle h) { return doc::find_entity(drawing(s), h)->common.layer; }

TEST(LayerTools, RefusalsLeaveTheTableAsItWas) {
  Session s = engine_test::session_with_drawing();
  ASSERT_EQ(outcome(s, "layer.new", {{"name", "Walls"}}), "ok");
  const std::string long_name(255, 'n');
  std::string two_byte;
  for (int i = 0; i < 128; ++i) two_byte += "\xC3\xA9";
  struct Case {
    const char* id;
    json args;
    std::string expected;
  };
  const std::vector<Case> cases{
      {"layer.new", {{"name", "WALLS"}}, "invalid parameters for `layer.new`: layer `WALLS` already exists"},
      {"layer.new", json::object(), "invalid parameters for `layer.new`: `name` is required"},
      {"layer.new", {{"name", two_byte}}, "invalid parameters for `layer.new`: invalid layer name"},
      {"layer.new", {{"name", "   "}}, "invalid parameters for `layer.new`: invalid layer name"},
      {"layer.new", {{"name", "C"}, {"color", 0}}, "invalid parameters for `layer`: bad colour"},
      {"layer.new", {{"name", "C"}, {"color", 256}}, "invalid parameters for `layer`: bad colour"},
      {"layer.new", {{"name", "C"}, {"color", nullptr}}, "invalid parameters for `layer`: bad colour"},
      {"layer.new", {{"name", "C"}, {"color", 5.0}}, "invalid parameters for `layer`: bad colour"},
      {"layer.new", {{"name", "C"}, {"color", "byblock"}},
       "invalid parameters for `layer`: a layer colour must be an index or true colour"},
      {"layer.new", {{"name", "C"}, {"linetype", "bylayer"}},
       "invalid parameters for `layer.new`: a layer linetype cannot be ByLayer or ByBlock"},
      {"layer.new", {{"name", "C"}, {"linetype", "nosuch"}},
       "invalid parameters for `layer.new`: linetype `nosuch` is not loaded (load it with LINETYPE)"},
      {"layer.new", {{"name", "C"}, {"lineweight", -1}}, "invalid parameters for `layer`: bad lineweight"},
      {"layer.new", {{"name", "C"}, {"lineweight", "-0.3mm"}}, "invalid parameters for `layer`: bad lineweight"},
      {"layer.new", {{"name", "C"}, {"lineweight", "thick"}}, "invalid parameters for `layer`: bad lineweight"},
      {"layer.new", {{"name", "C"}, {"plotStyle", " bylayer "}},
       "invalid parameters for `layer`: a layer's plot style is a style name (such as Normal)"},
      {"layer.set", {{"name", "nosuch"}}, "invalid parameters for `layer.set`: no layer `nosuch`"},
      {"layer.set", {{"name", "0"}, {"frozen", true}},
       "invalid parameters for `layer.set`: cannot freeze the current layer"},
      {"layer.set", {{"name", "0"}, {"newName", "X"}},
       "invalid parameters for `layer.set`: cannot rename layer 0 or Defpoints"},
      {"layer.set", {{"name", "Walls"}, {"newName", "a/b"}}, "invalid parameters for `layer.set`: invalid layer name"},
      {"layer.current", {{"name", "nosuch"}}, "invalid parameters for `layer.current`: no layer `nosuch`"},
      {"layer.delete", {{"name", "0"}},
       "invalid parameters for `layer.delete`: cannot delete layer 0, Defpoints or the current layer"},
      {"layer.delete", {{"name", "DEFPOINTS"}},
       "invalid parameters for `layer.delete`: cannot delete layer 0, Defpoints or the current layer"},
      {"laymrg", json::object(), "`laymrg` is not available yet"},
  };
  for (const Case& c : cases) {
    const std::vector<doc::Layer> before = drawing(s).layers.records();
    EXPECT_EQ(outcome(s, c.id, c.args), c.expected) << c.id << " " << c.args.dump();
    EXPECT_EQ(drawing(s).layers.records(), before) << c.id << " " << c.args.dump();
  }
  EXPECT_EQ(outcome(s, "layer.new", {{"name", long_name}}), "ok");
  ASSERT_NE(layer(s, "DEFPOINTS"), nullptr);
  EXPECT_EQ(outcome(s, "layer.set", {{"name", "defpoints"}, {"newName", "X"}}),
            "invalid parameters for `layer.set`: cannot rename layer 0 or Defpoints");
}

TEST(LayerTools, PropertiesAreReadAsGiven) {
  Session s = engine_test::session_with_drawing();
  doc::Drawing& d = **active_drawing_mut(s);
  d.linetypes.push_back(doc::Linetype{"DASHED", "Dashed __ __", {}});
  ASSERT_EQ(outcome(s, "layer.new", {{"name", " Spaced "}, {"color", "red"}, {"linetype", "dashed"},
                                      {"lineweight", "0.30 mm"}, {"transparency", 95}, {"frozen", true},
                                      {"current", true}, {"description", "d"}, {"plotStyle", " Thin "}}),
            "ok");
  const doc::Layer* l = layer(s, " Spaced ");
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->color, ovik::colour::Color(ovik::colour::Index{1}));
  EXPECT_EQ(l->linetype, "DASHED");
  EXPECT_EQ(l->lineweight, doc::Lineweight(doc::LineweightMm100{30}));
  EXPECT_EQ(l->transparency, 90);
  EXPECT_TRUE(l->frozen);
  EXPECT_EQ(l->description, "d");
  EXPECT_EQ(l->plotStyle, "Thin");
  EXPECT_EQ(clayer(s), " Spaced ");

  struct Weight {
    json given;
    doc::Lineweight stored;
  };
  ASSERT_EQ(outcome(s, "layer.new", {{"name", "W"}}), "ok");
  for (const Weight& w : std::vector<Weight>{{0.25, doc::LineweightMm100{25}},
                                             {3, doc::LineweightMm100{211}},
                                             {"ByLayer", doc::LineweightByLayer{}},
                                             {"0.5mmmm", doc::LineweightMm100{50}}}) {
    ASSERT_EQ(outcome(s, "layer.set", {{"name", "w"}, {"lineweight", w.given}}), "ok") << w.given.dump();
    EXPECT_EQ(layer(s, "W")->lineweight, w.stored) << w.given.dump();
  }
  // Fractions and negative transparencies are ignored, not refused.
  ASSERT_EQ(outcome(s, "layer.set", {{"name", "W"}, {"transparency", 40}}), "ok");
  for (const json& ignored : {json(50.5), json(-3), json("45")}) {
    ASSERT_EQ(outcome(s, "layer.set", {{"name", "W"}, {"transparency", ignored}}), "ok");
    EXPECT_EQ(layer(s, "W")->transparency, 40) << ignored.dump();
  }
  // Thawing the current layer is fine; freezing it is refused even when it is frozen already.
  EXPECT_EQ(outcome(s, "layer.set", {{"name", " spaced "}, {"frozen", false}}), "ok");
}

TEST(LayerTools, RenameCarriesObjectsBlocksViewportsAndTheCurrentLayer) {
  Session s = engine_test::session_with_drawing();
  ASSERT_EQ(outcome(s, "layer.new", {{"name", "Walls"}, {"current", true}}), "ok");
  const doc::Handle in_model = add_on(s, doc::SpaceRef::model(), "WALLS");
  const doc::Handle in_layout = add_on(s, doc::SpaceRef::paper("Layout1"), "walls");
  const doc::Handle other = add_on(s, doc::SpaceRef::model(), "0");
  doc::Drawing& d = **active_drawing_mut(s);
  doc::Block with = doc::new_block("WithWalls");
  doc::Entity e;
  e.handle = doc::Handle{0x5000};
  e.common.layer = "Walls";
  e.kind = doc::make_kind(doc::Line{});
  ASSERT_TRUE(doc::store_insert(with.entities, e));
  d.blocks.insert(std::move(with));
  doc::Block without = doc::new_block("Without");
  e.handle = doc::Handle{0x5001};
  e.common.layer = "0";
  ASSERT_TRUE(doc::store_insert(without.entities, e));
  d.blocks.insert(std::move(without));
  doc::Viewport vp;
  vp.frozenLayers = {"WALLS", "Other"};
  vp.layerColors = {{"walls", ovik::colour::Index{3}}};
  const doc::Handle vp_handle =
      *doc::add_entity(d, doc::SpaceRef::paper("Layout1"), doc::EntityCommon{}, doc::make_kind(std::move(vp)));
  doc::Unknown proxy;
  proxy.dxf_type = "ACAD_PROXY_ENTITY";
  doc::Entity shown;
  shown.common.layer = "wALLS";
  proxy.graphics.push_back(shown);
  const doc::Handle proxy_handle =
      *doc::add_entity(d, doc::SpaceRef::model(), doc::EntityCommon{}, doc::make_kind(std::move(proxy)));
  d.layer_name_list = {"Walls", "Other"};
  const std::shared_ptr<const doc::Drawing> before = active_slot(s)->drawing;

  ASSERT_EQ(outcome(s, "layer.set", {{"name", "walls"}, {"newName", "Partitions"}}), "ok");
  EXPECT_EQ(layer_of(s, in_model), "Partitions");
  EXPECT_EQ(layer_of(s, in_layout), "Partitions");
  EXPECT_EQ(layer_of(s, other), "0");
  EXPECT_EQ(clayer(s), "Partitions");
  EXPECT_EQ(layer(s, "walls"), nullptr);
  const doc::Drawing& after = drawing(s);
  EXPECT_EQ(after.blocks.find("WithWalls")->entities.begin()->common.layer, "Partitions");
  // A block without the layer stays shared with the drawing before the change.
  EXPECT_EQ(after.blocks.map().at("Without"), before->blocks.map().at("Without"));
  const auto* moved_vp = doc::kind_if<doc::Viewport>(doc::find_entity(after, vp_handle)->kind);
  EXPECT_EQ(moved_vp->frozenLayers, (std::vector<std::string>{"Partitions", "Other"}));
  EXPECT_EQ(moved_vp->layerColors.at(0).first, "Partitions");
  EXPECT_EQ(moved_vp->layerColors.at(0).second, ovik::colour::Color(ovik::colour::Index{3}));

  EXPECT_EQ(doc::kind_if<doc::Unknown>(doc::find_entity(after, proxy_handle)->kind)->graphics.at(0).common.layer,
            "Partitions");
  EXPECT_EQ(after.layer_name_list, (std::vector<std::string>{"Partitions", "Other"}));

  // A change of case only is a rename too.
  ASSERT_EQ(outcome(s, "layer.set", {{"name", "Partitions"}, {"newName", "PARTITIONS"}}), "ok");
  EXPECT_EQ(layer_of(s, in_model), "PARTITIONS");
}

TEST(LayerTools, CurrentThawsAndDeleteRefusesLayersInUse) {
  Session s = engine_test::session_with_drawing();
  ASSERT_EQ(outcome(s, "layer.new", {{"name", "A"}, {"current", true}}), "ok");
  const doc::Handle line = add_on(s, doc::SpaceRef::model(), "A");
  ASSERT_EQ(outcome(s, "layer.set", {{"name", "a"}, {"newName", "B"}}), "ok");
  EXPECT_EQ(layer_of(s, line), "B");
  EXPECT_EQ(clayer(s), "B");
  EXPECT_EQ(outcome(s, "layer.delete", {{"name", "B"}}),
            "invalid parameters for `layer.delete`: cannot delete layer 0, Defpoints or the current layer");
  ASSERT_EQ(outcome(s, "layer.current", {{"name", "0"}}), "ok");
  EXPECT_EQ(outcome(s, "layer.delete", {{"name", "b"}}), "invalid parameters for `layer.delete`: layer has objects on it");

  // Used only by an attribute of a block reference.
  ASSERT_EQ(outcome(s, "layer.new", {{"name", "Tags"}}), "ok");
  doc::Insert insert;
  insert.block = "X";
  doc::Attrib tag;
  tag.props.layer = "TAGS";
  insert.attribs.push_back(tag);
  doc::Drawing& d = **active_drawing_mut(s);
  ASSERT_TRUE(doc::add_entity(d, doc::SpaceRef::model(), doc::EntityCommon{}, doc::make_kind(std::move(insert))));
  EXPECT_EQ(outcome(s, "layer.delete", {{"name", "Tags"}}), "invalid parameters for `layer.delete`: layer has objects on it");

  // A layer deleted leaves the viewports' lists; a missing one is no error.
  ASSERT_EQ(outcome(s, "layer.new", {{"name", "Gone"}}), "ok");
  doc::Viewport vp;
  vp.frozenLayers = {"gone", "B"};
  vp.layerColors = {{"GONE", ovik::colour::Index{1}}, {"B", ovik::colour::Index{2}}};
  doc::Drawing& d2 = **active_drawing_mut(s);
  const doc::Handle vp_handle =
      *doc::add_entity(d2, doc::SpaceRef::paper("Layout1"), doc::EntityCommon{}, doc::make_kind(std::move(vp)));
  EXPECT_EQ(outcome(s, "layer.delete", {{"name", "GONE"}}), "ok");
  EXPECT_EQ(layer(s, "Gone"), nullptr);
  const auto* kept = doc::kind_if<doc::Viewport>(doc::find_entity(drawing(s), vp_handle)->kind);
  EXPECT_EQ(kept->frozenLayers, std::vector<std::string>{"B"});
  ASSERT_EQ(kept->layerColors.size(), 1u);
  EXPECT_EQ(kept->layerColors[0].first, "B");
  EXPECT_EQ(outcome(s, "layer.delete", {{"name", "Never"}}), "ok");

  // Making a frozen, locked layer current thaws it, keeps it locked, and names it as stored.
  ASSERT_EQ(outcome(s, "layer.new", {{"name", "Frozen"}, {"frozen", true}, {"locked", true}}), "ok");
  ASSERT_EQ(outcome(s, "layer.current", {{"name", "FROZEN"}}), "ok");
  EXPECT_EQ(clayer(s), "Frozen");
  EXPECT_FALSE(layer(s, "Frozen")->frozen);
  EXPECT_TRUE(layer(s, "Frozen")->locked);
}

TEST(LayerTools, DeletionSeesObjectsBeyondTheListingLimit) {
  // The listing may stop counting early; the deletion check must not.
  Session s = engine_test::session_with_drawing();
  doc::Drawing& d = **active_drawing_mut(s);
  d.layers.push_back(doc::new_layer("Late"));
  for (int i = 0; i < 5; ++i) add_on(s, doc::SpaceRef::model(), "0");
  add_on(s, doc::SpaceRef::model(), "Late");
  EXPECT_FALSE(used_layer_names(drawing(s), 5).contains("late"));
  EXPECT_TRUE(used_layer_names(drawing(s)).contains("late"));
  EXPECT_EQ(outcome(s, "layer.delete", {{"name", "Late"}}), "invalid parameters for `layer.delete`: layer has objects on it");
}

TEST(LayerTools, ListingRows) {
  Session s = engine_test::session_with_drawing();
  ASSERT_EQ(outcome(s, "layer.new", {{"name", "Red"}, {"color", 1}, {"lineweight", 0.35}}), "ok");
  add_on(s, doc::SpaceRef::model(), "red");
  ASSERT_EQ(outcome(s, "layerstate.save", {{"name", "S"}}), "ok");
  auto r = execute_action(s, "layer", json::object());
  ASSERT_TRUE(r) << r.error().to_string();
  ASSERT_EQ((*r)["layers"].size(), 3u);
  const json& zero = (*r)["layers"][0];
  const json& red = (*r)["layers"][2];
  EXPECT_EQ(zero["current"], true);
  EXPECT_EQ(zero["used"], false);
  EXPECT_EQ(zero["color"], "White");
  EXPECT_EQ(zero["colorRgb"], "#ffffff");
  EXPECT_EQ(red["name"], "Red");
  EXPECT_EQ(red["used"], true);
  EXPECT_EQ(red["colorRgb"], "#ff0000");
  EXPECT_EQ(red["lineweight"], "0.35 mm");
  EXPECT_EQ(red["plotStyle"], "Normal");
  EXPECT_EQ((*r)["states"], json::array({"S"}));
}

}  // namespace layer_tools_tests
