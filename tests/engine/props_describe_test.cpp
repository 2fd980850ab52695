#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <string>
#include <vector>

#include "doc/drawing.hpp"
#include "doc/header.hpp"
#include "doc/kinds/curves.hpp"
#include "doc/kinds/text.hpp"
#include "doc/placement.hpp"
#include "doc/tables.hpp"
#include "engine/cmd/props/describe.hpp"
#include "engine/cmd/props/set.hpp"
#include "engine/cmd/props/values.hpp"
#include "engine/command/actions.hpp"
#include "engine/command/command.hpp"
#include "engine/document/edit.hpp"
#include "engine/document/props.hpp"
#include "engine/document/units.hpp"
#include "engine/session/document.hpp"
#include "engine/session/session.hpp"
#include "session_test_util.hpp"

namespace {

using namespace ovik::engine;
using nlohmann::json;
namespace doc = ovik::doc;

doc::Handle add(Session& s, doc::EntityKind kind) {
  auto h = session_add_entity(s, std::move(kind));
  EXPECT_TRUE(h);
  return *h;
}
doc::Handle add_line(Session& s, double x0, double y0, double x1, double y1) {
  return add(s, doc::make_kind(doc::Line{{x0, y0, 0}, {x1, y1, 0}}));
}
json hex(doc::Handle h) { return doc::handle_hex(h); }

doc::Entity& entity_mut(Session& s, doc::Handle h) {
  return *doc::store_get_mut(drawing_make_mut(s.documents[0]).model_space, h);
}
const doc::Entity& entity_of(const Session& s, doc::Handle h) { return *doc::store_find(active_drawing(s)->model_space, h); }

const json* row(const json& description, std::string_view key) {
  for (const json& g : description["groups"]) {
    for (const json& r : g["rows"]) {
      if (r["key"] == key) return &r;
    }
  }
  return nullptr;
}

TEST(PropsDescribe, ValueComparisonAndDisplay) {
  EXPECT_TRUE(property_value_eq(json(1.0), json(1.0000000000001)));
  EXPECT_FALSE(property_value_eq(json(1.0), json(1.00000000001)));
  EXPECT_TRUE(property_value_eq(json(1e-13), json(0)));
  EXPECT_TRUE(property_value_eq(json(1), json(1.0)));
  EXPECT_TRUE(property_value_eq(json(), json()));
  // Inside arrays the representation counts.
  EXPECT_FALSE(property_value_eq(json::array({1}), json::array({1.0})));
  EXPECT_FALSE(property_value_eq(json("1"), json(1)));

  EXPECT_EQ(property_value_text(json()), "");
  EXPECT_EQ(property_value_text(json(true)), "true");
  EXPECT_EQ(property_value_text(json(1.5)), "1.5");

  PropertyUnits u;
  EXPECT_EQ(property_display(PropertyKind::Number, json(2), u), "2.0000");
  EXPECT_EQ(property_display(PropertyKind::Distance, json(), u), "");
  EXPECT_EQ(property_display(PropertyKind::Bool, json(false), u), "No");
  u.angbase = 1.5707963267948966;
  EXPECT_EQ(property_display(PropertyKind::Direction, json(90.0), u), format_angle(0.0, 0, 0));
  u.clockwise = true;
  EXPECT_EQ(property_display(PropertyKind::Direction, json(0.0), u), format_angle(1.5707963267948966, 0, 0));
  const std::vector<PropertyOption> options = {{json("a"), "Alpha"}};
  EXPECT_EQ(property_display(PropertyKind::Choice, json("a"), u, options), "Alpha");
  EXPECT_EQ(property_display(PropertyKind::Choice, json("b"), u, options), "b");
}

TEST(PropsDescribe, TypesFilterAndMergedRows) {
  Session s = engine_test::session_with_drawing();
  const doc::Handle l1 = add_line(s, 0, 0, 1, 0);
  const doc::Handle c1 = add(s, doc::make_kind(doc::Circle{{0, 0, 0}, 1.0}));
  const doc::Handle l2 = add_line(s, 0, 1, 1, 1);
  const doc::Handle l3 = add_line(s, 0, 2, 1, 2);
  const doc::Handle c2 = add(s, doc::make_kind(doc::Circle{{5, 0, 0}, 1.0}));
  entity_mut(s, l3).common.ltscale = 1.00000000001;
  const std::vector<doc::Handle> handles = {l1, c1, l1, doc::Handle{0xFFFFFF}, l2, l3, c2};

  const PropertyDescription all = describe_properties(*active_drawing(s), handles, std::nullopt);
  ASSERT_EQ(all.types.size(), 2u);
  EXPECT_EQ(all.types[0].type, "Line");
  EXPECT_EQ(all.types[0].count, 3u);
  EXPECT_EQ(all.types[1].type, "Circle");
  EXPECT_EQ(all.count, 5u);
  ASSERT_EQ(all.groups.size(), 1u);
  EXPECT_EQ(all.groups[0].name, "General");
  const json j = property_description_json(all);
  EXPECT_FALSE(j.contains("filter"));
  EXPECT_EQ(*row(j, "ltscale"), json::parse(R"({"key":"ltscale","label":"Linetype scale","kind":"number",
      "value":null,"varies":true,"display":"*VARIES*","editable":true})"));
  EXPECT_EQ((*row(j, "layer"))["quick"], true);

  const PropertyDescription circles = describe_properties(*active_drawing(s), handles, " circle ");
  EXPECT_EQ(circles.filter, "Circle");
  EXPECT_EQ(circles.count, 2u);
  EXPECT_EQ(circles.types.size(), 2u);
  EXPECT_EQ(circles.groups[0].rows[3].display, "1.0000");

  const PropertyDescription unknown = describe_properties(*active_drawing(s), handles, "Arc");
  EXPECT_FALSE(unknown.filter);
  EXPECT_EQ(unknown.count, 5u);

  const PropertyDescription none = describe_properties(*active_drawing(s), {}, std::nullopt);
  EXPECT_EQ(property_description_json(none), json::parse(R"({"types":[],"count":0,"groups":[]})"));

  // The tool: a `type` that is not a text means no filter.
  auto tool = execute_action(s, "properties.describe", json{{"handles", {hex(l1), hex(c1)}}, {"type", 5}});
  ASSERT_TRUE(tool);
  EXPECT_FALSE(tool->contains("filter"));
  EXPECT_EQ((*tool)["count"], 2);
}

TEST(PropsValues, KindMeasuresAndRecords) {
  Session s = engine_test::session_with_drawing();
  const doc::Drawing* d = nullptr;
  const doc::Handle down = add_line(s, 0, 0, 0, -1);
  const doc::Handle dot = add_line(s, 2, 2, 2, 2);
  const doc::Handle arc = add(s, doc::make_kind(doc::Arc{{0, 0, 0}, 2.0, 350.0 * M_PI / 180.0, 10.0 * M_PI / 180.0}));
  const doc::Handle full = add(s, doc::make_kind(doc::Arc{{0, 0, 0}, 1.0, 1.0, 1.0}));
  const doc::Handle circle = add(s, doc::make_kind(doc::Circle{{0, 0, 0}, 2.0}));
  doc::LwPolyline cw;
  for (auto [x, y] : {std::pair{0.0, 0.0}, {0.0, 1.0}, {1.0, 1.0}, {1.0, 0.0}}) cw.vertices.push_back({{x, y}});
  cw.closed = true;
  const doc::Handle closed = add(s, doc::make_kind(cw));
  cw.closed = false;
  const doc::Handle open = add(s, doc::make_kind(cw));
  doc::Text text;
  text.height = 1.0;
  text.value = "x";
  const doc::Handle t = add(s, doc::make_kind(text));
  entity_mut(s, circle).common.visible = false;
  d = active_drawing(s);

  const auto values = [&](doc::Handle h) { return entity_property_values(*d, entity_of(s, h)); };
  const json line = values(down);
  EXPECT_EQ(line["type"], "Line");
  EXPECT_DOUBLE_EQ(line["length"].get<double>(), 1.0);
  EXPECT_DOUBLE_EQ(line["angle"].get<double>(), 270.0);
  EXPECT_FALSE(line.contains("annotative"));
  EXPECT_EQ(line["geometry"]["type"], "line");
  EXPECT_EQ(values(dot)["angle"], 0.0);
  EXPECT_NEAR(values(arc)["totalAngle"].get<double>(), 20.0, 1e-9);
  EXPECT_DOUBLE_EQ(values(full)["totalAngle"].get<double>(), 360.0);
  EXPECT_DOUBLE_EQ(values(full)["arcLength"].get<double>(), 2.0 * M_PI);
  const json c = values(circle);
  EXPECT_DOUBLE_EQ(c["diameter"].get<double>(), 4.0);
  EXPECT_NEAR(c["area"].get<double>(), 12.566, 1e-3);
  EXPECT_FALSE(c.contains("bounds"));
  EXPECT_DOUBLE_EQ(values(closed)["area"].get<double>(), -1.0);
  EXPECT_FALSE(values(open).contains("area"));
  EXPECT_DOUBLE_EQ(values(open)["length"].get<double>(), 3.0);
  EXPECT_EQ(values(t)["annotative"], false);
  EXPECT_EQ(values(t)["annotativeScales"], json::array());

  auto listed = execute_action(s, "properties", json{{"handles", {hex(down), "FFFFFF"}}});
  ASSERT_TRUE(listed);
  EXPECT_EQ((*listed)["count"], 1);
}

TEST(PropsValues, NothingSelectedGivesWhatNewObjectsGet) {
  Session s = engine_test::session_with_drawing();
  auto plain = execute_action(s, "properties", json::object());
  ASSERT_TRUE(plain);
  EXPECT_EQ((*plain)["selection"], "No selection");
  EXPECT_EQ((*plain)["color"], "ByLayer");
  EXPECT_EQ((*plain)["layer"], "0");
  EXPECT_EQ((*plain)["linetypeScale"], 1.0);
  // New objects take the true colour, so the record shows it too.
  ASSERT_TRUE(execute_action(s, "color", json{{"color", "255,0,0"}}));
  auto rgb = execute_action(s, "properties", json{{"handles", json::array()}});
  ASSERT_TRUE(rgb);
  EXPECT_EQ((*rgb)["color"], "255,0,0");
  doc::Drawing& d = drawing_make_mut(s.documents[0]);
  doc::set_header_int(d.header, "CELWEIGHT", 300);
  doc::set_header_text(d.header, "CELTSCALE", " 2.5 ");
  auto read = execute_action(s, "properties", json::object());
  EXPECT_EQ((*read)["lineweight"], "ByLayer");
  EXPECT_EQ((*read)["linetypeScale"], 2.5);

  Session none = new_session();
  EXPECT_FALSE(properties_tool(none, json::object()));
  EXPECT_EQ(properties_tool(none, json::object()).error(), no_active_document());
  auto bad = properties_tool(s, json{{"handles", 5}});
  ASSERT_FALSE(bad);
}

TEST(PropsSet, ArgumentChecksComeBeforeAnyChange) {
  Session s = engine_test::session_with_drawing();
  const doc::Handle l = add_line(s, 0, 0, 1, 0);
  const auto before = s.documents[0].drawing;
  const std::size_t layers = before->layers.size();
  const std::pair<json, std::string> refused[] = {
      {json{{"color", 7.0}}, "bad colour"},
      {json{{"color", 257}}, "bad colour"},
      {json{{"color", -1}}, "bad colour"},
      {json{{"transparency", 91}}, "transparency must be ByLayer, ByBlock or a percentage from 0 to 90"},
      {json{{"transparency", "-1"}}, "transparency must be ByLayer, ByBlock or a percentage from 0 to 90"},
      {json{{"transparency", "fifty"}}, "transparency must be ByLayer, ByBlock or a percentage from 0 to 90"},
      {json{{"thickness", "2"}}, "thickness must be a finite number"},
      {json{{"lineweight", -0.5}}, "bad lineweight"},
      {json{{"layer", ""}}, "invalid layer name"},
      {json{{"layer", "a/b"}}, "invalid layer name"},
      {json{{"layer", "*X"}}, "invalid layer name"},
      {json{{"linetype", "nope"}}, "linetype `nope` is not loaded"},
      {json{{"dimStyle", "nope"}}, "dimension style `nope` not found"},
      {json{{"leaderColor", 7.5}}, "bad leaderColor"},
  };
  for (const auto& [args, message] : refused) {
    json call = args;
    call["handle"] = hex(l);
    auto r = execute_action(s, "properties.set", call);
    ASSERT_FALSE(r) << call.dump();
    EXPECT_EQ(r.error(), invalid_params("properties.set", message)) << call.dump();
  }
  EXPECT_EQ(s.documents[0].drawing, before);
  EXPECT_EQ(active_drawing(s)->layers.size(), layers);

  auto unknown = execute_action(s, "properties.set", json{{"handles", {hex(l), "FFFFFF"}}, {"color", 1}});
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.error().to_string(), "no such entity Handle(16777215)");
  EXPECT_EQ(execute_action(s, "properties.set", json{{"handles", json::array()}, {"color", 1}}).error(),
            invalid_params("properties.set", "nothing selected"));
  EXPECT_EQ(s.documents[0].drawing, before);
}

TEST(PropsSet, CommonPropertiesAndResult) {
  Session s = engine_test::session_with_drawing();
  const doc::Handle l = add_line(s, 0, 0, 1, 0);
  {
    doc::Drawing& d = drawing_make_mut(s.documents[0]);
    doc::ensure_layer(d, "WALLS");
    doc::Linetype dashed;
    dashed.name = "DASHED";
    d.linetypes.push_back(dashed);
  }
  auto r = execute_action(s, "properties.set",
                          json{{"handles", {hex(l), hex(l)}}, {"layer", "walls"}, {"color", "red"},
                               {"radius", 5}, {"linetype", "dashed"}, {"lineweight", "0.35 mm"},
                               {"transparency", "50 %%"}, {"thickness", -2}, {"ltscale", 0}, {"visible", false},
                               {"annotative", true}});
  ASSERT_TRUE(r) << r.error().to_string();
  EXPECT_EQ(*r, json::parse(R"({"changed":1,"ignored":["annotative","ltscale","radius"],"locked":0})"));
  const doc::EntityCommon& c = entity_of(s, l).common;
  EXPECT_EQ(c.layer, "WALLS");  // the table's spelling
  EXPECT_EQ(c.color, doc::Color(ovik::colour::Index{1}));
  EXPECT_EQ(c.linetype, "DASHED");
  EXPECT_EQ(c.lineweight, doc::Lineweight(doc::LineweightMm100{35}));
  EXPECT_EQ(c.transparency, doc::Transparency(doc::TransparencyPercent{50}));
  EXPECT_EQ(c.thickness, -2.0);
  EXPECT_FALSE(c.visible);
  EXPECT_EQ(c.ltscale, 1.0);

  for (const auto& [value, stored] : {std::pair{json(12.5), doc::Transparency(doc::TransparencyPercent{13})},
                                      std::pair{json("byblock"), doc::Transparency(doc::TransparencyByBlock{})},
                                      std::pair{json(" 20% "), doc::Transparency(doc::TransparencyPercent{20})}}) {
    ASSERT_TRUE(execute_action(s, "properties.set", json{{"handle", hex(l)}, {"transparency", value}})) << value.dump();
    EXPECT_EQ(entity_of(s, l).common.transparency, stored) << value.dump();
  }
  ASSERT_TRUE(execute_action(s, "properties.set", json{{"handle", hex(l)}, {"linetype", "bylayer"}, {"color", 0}}));
  EXPECT_EQ(entity_of(s, l).common.linetype, "bylayer");
  EXPECT_EQ(entity_of(s, l).common.color, doc::Color(ovik::colour::ByBlock{}));
  ASSERT_TRUE(execute_action(s, "properties.set", json{{"handle", hex(l)}, {"layer", "New"}}));
  EXPECT_NE(doc::find_layer(active_drawing(s)->layers, "New"), nullptr);
}

TEST(PropsSet, AnnotativeOnlyForKindsThatCanBe) {
  Session s = engine_test::session_with_drawing();
  doc::Text text;
  text.height = 1.0;
  const doc::Handle t = add(s, doc::make_kind(text));
  auto on = execute_action(s, "properties.set", json{{"handle", hex(t)}, {"annotative", true}});
  ASSERT_TRUE(on);
  EXPECT_EQ((*on)["ignored"], json::array());
  EXPECT_EQ(entity_of(s, t).common.annoScales().size(), 1u);
  ASSERT_TRUE(execute_action(s, "properties.set", json{{"handle", hex(t)}, {"annotative", false}}));
  EXPECT_TRUE(entity_of(s, t).common.annoScales().empty());
}

TEST(PropsSet, LockedLayersAreLeftOutAndCounted) {
  Session s = engine_test::session_with_drawing();
  const doc::Handle a = add_line(s, 0, 0, 1, 0);
  const doc::Handle b = add_line(s, 0, 1, 1, 1);
  const doc::Handle good = add_line(s, 0, 2, 1, 2);
  {
    doc::Drawing& d = drawing_make_mut(s.documents[0]);
    doc::ensure_layer(d, "Locked");
    doc::layer_mut_by_name(d.layers, "Locked")->locked = true;
  }
  entity_mut(s, a).common.layer = "locked";
  entity_mut(s, b).common.layer = "Locked";
  auto some = execute_action(s, "properties.set", json{{"handles", {hex(a), hex(b), hex(good)}}, {"color", 3}});
  ASSERT_TRUE(some);
  EXPECT_EQ(*some, json::parse(R"({"changed":1,"ignored":[],"locked":2,"message":"2 objects were on a locked layer."})"));
  EXPECT_EQ(entity_of(s, a).common.color, doc::Color(ovik::colour::ByLayer{}));

  const std::size_t layers = active_drawing(s)->layers.size();
  auto none = execute_action(s, "properties.set", json{{"handle", hex(a)}, {"color", 3}, {"layer", "Fresh"}});
  ASSERT_TRUE(none);
  EXPECT_EQ(*none, json::parse(
                       R"({"changed":0,"ignored":[],"locked":1,"message":"1 object was on a locked layer. Nothing was changed."})"));
  EXPECT_EQ(active_drawing(s)->layers.size(), layers);

  // The select-objects wrapper of CHPROP and CHANGE drops the same objects.
  SelectObjectsState state;
  auto step = select_skipping_locked(s, state, CommandInput::selection({a, good, b, a}));
  ASSERT_TRUE(step);
  EXPECT_EQ(state.selected, std::vector<doc::Handle>{good});
  EXPECT_TRUE(engine_test::printed(s, "2 were on a locked layer."));
}

TEST(PropsSet, ColourArgumentValues) {
  EXPECT_EQ(color_json_value(ovik::colour::Index{5}), json(5));
  EXPECT_EQ(color_json_value(ovik::colour::True{{10, 20, 30}}), json("10,20,30"));
  EXPECT_EQ(color_json_value(ovik::colour::ByLayer{}), json("ByLayer"));
  EXPECT_EQ(color_json_value(ovik::colour::ByBlock{}), json("ByBlock"));
}

}  // namespace
