// The LIST tool, the entity and text queries, and the height of objects at a point.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>

#include "doc/drawing.hpp"
#include "doc/kinds/leader.hpp"
#include "doc/kinds/reference.hpp"
#include "doc/kinds/surface.hpp"
#include "doc/kinds/text.hpp"
#include "doc/placement.hpp"
#include "engine/cmd/inquiry/drawing_summary.hpp"
#include "engine/cmd/inquiry/measure.hpp"
#include "engine/cmd/inquiry/queries.hpp"
#include "engine/command/actions.hpp"
#include "engine/command/cmdline.hpp"
#include "engine/session/output.hpp"
#include "engine/document/edit.hpp"
#include "engine/session/document.hpp"
#include "engine/session/session.hpp"
#include "session_test_util.hpp"

namespace inquiry_query_tests {

using namespace ovik::engine;
namespace doc = ovik::doc;
using nlohmann::json;

doc::Handle add(Session& s, doc::EntityKind kind, std::string layer = "0",
                const doc::SpaceRef& space = doc::SpaceRef::model()) {
  doc::EntityCommon common;
  common.layer = std::move(layer);
  return *doc::add_entity(**active_drawing_mut(s), space, std::move(common), std::move(kind));
}

doc::EntityKind line(double x0, double y0, double x1, double y1) {
  return doc::make_kind(doc::Line{{x0, y0, 0.0}, {x1, y1, 0.0}});
}

doc::Text text_at(double x, double y, std::string value) {
  doc::Text t;
  t.insert = {x, y, 0};
  t.height = 2.5;
  t.value = std::move(value);
  t.style = "Standard";
  t.rotation = std::acos(-1.0) / 2;
  return t;
}

json call(Session& s, std::string_view id, const json& args) {
  auto r = execute_action(s, id, args);
  EXPECT_TRUE(r.has_value()) << id << " " << args.dump() << ": " << (r ? "" : r.error().to_string());
  return r ? *r : json();
}

std::string refusal(Session& s, std::string_view id, const json& args) {
  auto r = execute_action(s, id, args);
  EXPECT_FALSE(r.has_value()) << id << " " << args.dump();
  return r ? std::string() : r.error().to_string();
}

std::vector<std::string> handles_of(const json& list) {
  std::vector<std::string> out;
  for (const json& e : list) out.push_back(e["handle"].get<std::string>());
  return out;
}

TEST(ListTool, DescriptionsInTheOrderGivenJoinedByOneEmptyLine) {
  Session s = engine_test::session_with_drawing();
  const doc::Handle a = add(s, line(0, 0, 3, 4));
  const doc::Handle b = add(s, doc::make_kind(doc::Circle{{1, 2, 0}, 1.0}));
  const std::string da = describe_entity(s, a), db = describe_entity(s, b);
  ASSERT_FALSE(da.empty());
  EXPECT_EQ(call(s, "list", {{"handles", {doc::handle_hex(b), doc::handle_hex(a)}}}), (json{{"message", db + "\n\n" + da}}));
  EXPECT_EQ(call(s, "list", {{"handle", doc::handle_hex(a)}}), (json{{"message", da}}));
  // Handles that name nothing keep their places as empty descriptions.
  EXPECT_EQ(call(s, "list", {{"handles", {"FFFF", doc::handle_hex(a), "FFFE"}}})["message"], "\n\n" + da + "\n\n");
  // Nothing given: the current selection, here empty.
  EXPECT_EQ(call(s, "list", json::object()), (json{{"message", ""}}));
  active_slot(s)->selection = {b};
  EXPECT_EQ(call(s, "list", json::object()), (json{{"message", db}}));
  EXPECT_EQ(refusal(s, "list", {{"handles", "1"}}), "`handles` must be an array of object handles, got \"1\"");
}

TEST(ListTool, TypedListPrintsWhatTheToolAnswers) {
  Session s = engine_test::session_with_drawing();
  const doc::Handle a = add(s, line(0, 0, 3, 4));
  const std::string described = call(s, "list", {{"handle", doc::handle_hex(a)}})["message"];
  active_slot(s)->selection = {a};
  ASSERT_TRUE(run_script(s, "list\n").has_value());
  std::string printed;
  for (const std::string& l : s.output->lines) printed += l + "\n";
  EXPECT_NE(printed.find(described + "\n"), std::string::npos) << printed;
}

TEST(EntityQuery, FiltersByKindLayerSelectionAndWindow) {
  Session s = engine_test::session_with_drawing();
  const std::string l1 = doc::handle_hex(add(s, line(0, 0, 10, 0), "walls"));
  const std::string c1 = doc::handle_hex(add(s, doc::make_kind(doc::Circle{{5, 5, 0}, 1.0}), "Walls"));
  doc::LwPolyline pl;
  pl.vertices = {{{20, 20}}, {{30, 20}}};
  const std::string p1 = doc::handle_hex(add(s, doc::make_kind(pl), "notes"));
  doc::Polyline3d p3;
  p3.points = {{0, 0, 0}, {1, 1, 1}};
  const std::string p3h = doc::handle_hex(add(s, doc::make_kind(p3)));
  doc::Insert ref;
  ref.block = "B";
  ref.insert = {100, 100, 0};
  const std::string r1 = doc::handle_hex(add(s, doc::make_kind(ref)));
  add(s, line(0, 0, 1, 1), "0", doc::SpaceRef::paper("Layout1"));

  const auto found = [&](const json& args) { return handles_of(call(s, "entities", args)["entities"]); };
  using V = std::vector<std::string>;
  EXPECT_EQ(found(json::object()), (V{l1, c1, p1, p3h, r1}));
  for (const char* type : {"LINE", "line", "Line"}) EXPECT_EQ(found({{"type", type}}), (V{l1})) << type;
  EXPECT_EQ(found({{"type", "polyline"}}), (V{p1, p3h}));
  EXPECT_EQ(found({{"type", "lwpolyline"}}), (V{p1}));
  EXPECT_EQ(found({{"type", "insert"}}), (V{r1}));
  EXPECT_EQ(found({{"type", "block reference"}}), (V{r1}));
  EXPECT_EQ(found({{"type", "line*"}}), V{});
  EXPECT_EQ(found({{"layer", "WALLS"}}), (V{l1, c1}));
  EXPECT_EQ(found({{"window", {{11, 7}, {-1, -1}}}}), (V{l1, c1, p3h}));
  EXPECT_EQ(found({{"window", {{3, 3}, {11, 7}}}, {"crossing", false}}), (V{c1}));
  EXPECT_EQ(found({{"window", {{3, 3}, {11, 7}}}}), (V{c1}));
  EXPECT_EQ(found({{"window", {{-1, -1}, {3, 3}}}, {"crossing", true}}), (V{l1, p3h}));
  EXPECT_EQ(found({{"selected", true}}), V{});
  active_slot(s)->selection = {*doc::parse_handle_hex(c1), *doc::parse_handle_hex(r1)};
  EXPECT_EQ(found({{"selected", true}}), (V{c1, r1}));
  EXPECT_EQ(found({{"selected", true}, {"layer", "walls"}}), (V{c1}));

  const json page = call(s, "entities", {{"offset", 3}, {"limit", 10}});
  EXPECT_EQ(page["count"], 5);
  EXPECT_EQ(page["returned"], 2);
  EXPECT_EQ(page["offset"], 3);
  EXPECT_EQ(handles_of(page["entities"]), (V{p3h, r1}));
  const json past = call(s, "entities", {{"offset", 20}});
  EXPECT_EQ(past["count"], 5);
  EXPECT_EQ(past["returned"], 0);
  const json none = call(s, "entities", {{"limit", 0}, {"type", nullptr}});
  EXPECT_EQ(none["count"], 5);
  EXPECT_EQ(none["entities"], json::array());
  const json summary = call(s, "entities", {{"type", "circle"}})["entities"][0];
  EXPECT_EQ(summary, entity_summary(*doc::find_entity(*active_drawing(s), *doc::parse_handle_hex(c1))));

  // A current space that names no layout answers the empty result, without `offset`.
  active_slot(s)->layout = "Nowhere";
  EXPECT_EQ(call(s, "entities", json::object()), json::parse(R"({"count":0,"entities":[],"returned":0})"));
  active_slot(s)->layout = "Layout1";
  EXPECT_EQ(call(s, "entities", json::object())["count"], 1);
}

TEST(EntityQuery, ArgumentErrors) {
  Session s = engine_test::session_with_drawing();
  const std::string window = "invalid parameters for `entities`: `window` must be two corner points [[x0, y0], [x1, y1]]";
  struct Case {
    json args;
    std::string message;
  };
  const std::vector<Case> cases = {
      {{{"type", 5}}, "invalid parameters for `entities`: `type` must be a string"},
      {{{"layer", true}}, "invalid parameters for `entities`: `layer` must be a string"},
      {{{"selected", 1}}, "invalid parameters for `entities`: `selected` must be true or false"},
      {{{"crossing", "yes"}}, "invalid parameters for `entities`: `crossing` must be true or false"},
      {{{"window", {{0, 0}}}}, window},
      {{{"window", {{0, 0}, {1, 1}, {2, 2}}}}, window},
      {{{"window", {{0, 0}, "x"}}}, window},
      {{{"window", 5}}, window},
      {{{"limit", -1}}, "invalid parameters for `entities`: `limit` must be a whole number, 0 or more"},
      {{{"limit", 1.5}}, "invalid parameters for `entities`: `limit` must be a whole number, 0 or more"},
      {{{"limit", 5.0}}, "invalid parameters for `entities`: `limit` must be a whole number, 0 or more"},
      {{{"offset", "2"}}, "invalid parameters for `entities`: `offset` must be a whole number, 0 or more"},
      // The first bad argument in reading order is the one named.
      {{{"offset", -1}, {"type", 1}}, "invalid parameters for `entities`: `type` must be a string"},
  };
  for (const Case& c : cases) EXPECT_EQ(refusal(s, "entities", c.args), c.message) << c.args.dump();
  EXPECT_EQ(call(s, "entities", {{"window", {"0,0", {{"x", 1}, {"y", 1}}}}})["count"], 0);
  Session none = new_session();
  EXPECT_EQ(entities_tool(none, json::object()).error().to_string(), "no active document");
  EXPECT_EQ(texts_tool(none, json::object()).error().to_string(), "no active document");
}

TEST(TextQuery, TextsAttributesAndLeadersPagedAndFiltered) {
  Session s = engine_test::session_with_drawing();
  const std::string t1 = doc::handle_hex(add(s, doc::make_kind(text_at(1, 1, "  Kitchen  ")), "Rooms"));
  add(s, doc::make_kind(text_at(2, 2, "   ")));  // blank: never returned
  doc::MText m;
  m.insert = {50, 50, 0};
  m.height = 1;
  m.style = "Notes";
  m.contents = "{\\fArial|b1;LIVING} ROOM\\Pfloor 2";
  const std::string m1 = doc::handle_hex(add(s, doc::make_kind(m), "ÉTAGE"));
  doc::Insert ref;
  ref.block = "TITLE";
  doc::Attrib shown;
  shown.tag = "NAME";
  shown.text = text_at(5, 5, "Sheet A-1");
  doc::Attrib hidden = shown;
  hidden.tag = "SECRET";
  hidden.invisible = true;
  ref.attribs = {hidden, shown};
  const std::string r1 = doc::handle_hex(add(s, doc::make_kind(ref), "titles"));
  doc::MLeader leader;
  doc::MText note = m;
  note.contents = "see kitchen detail";
  note.insert = {70, 0, 0};
  leader.text = note;
  const std::string ml = doc::handle_hex(add(s, doc::make_kind(leader)));
  add(s, doc::make_kind(doc::MLeader{}));  // no text: nothing

  const json all = call(s, "texts", json::object());
  EXPECT_EQ(all["count"], 4);
  EXPECT_EQ(all["offset"], 0);
  EXPECT_EQ(all["returned"], 4);
  ASSERT_EQ(all["texts"].size(), 4u);
  EXPECT_EQ(all["texts"][0], json::parse(R"({"at":[1.0,1.0],"handle":")" + t1 +
                                         R"(","height":2.5,"layer":"Rooms","rotation":90.0,"style":"Standard",)"
                                         R"("text":"Kitchen","type":"Text"})"));
  EXPECT_EQ(all["texts"][1]["text"], "LIVING ROOM\nfloor 2");
  EXPECT_EQ(all["texts"][1]["type"], "MText");
  EXPECT_EQ(all["texts"][2], json::parse(R"({"at":[5.0,5.0],"handle":")" + r1 +
                                         R"(","height":2.5,"layer":"titles","rotation":90.0,"style":"Standard",)"
                                         R"("tag":"NAME","text":"Sheet A-1","type":"Attribute"})"));
  EXPECT_EQ(all["texts"][3]["type"], "MLeader");
  EXPECT_EQ(all["texts"][3]["handle"], ml);

  const auto texts = [&](const json& args) {
    std::vector<std::string> out;
    const json answer = call(s, "texts", args);
    for (const json& t : answer["texts"]) out.push_back(t["text"]);
    return out;
  };
  using V = std::vector<std::string>;
  EXPECT_EQ(texts({{"contains", "KITCHEN"}}), (V{"Kitchen", "see kitchen detail"}));
  EXPECT_EQ(texts({{"query", "kitchen"}}), (V{"Kitchen", "see kitchen detail"}));
  EXPECT_EQ(texts({{"contains", "sheet"}, {"query", "kitchen"}}), (V{"Sheet A-1"}));
  EXPECT_EQ(texts({{"layer", "étage"}}), (V{"LIVING ROOM\nfloor 2"}));  // full case mapping
  EXPECT_EQ(texts({{"window", {{0, 0}, {5, 5}}}}), (V{"Kitchen", "Sheet A-1"}));  // bounds included
  const json page = call(s, "texts", {{"offset", 3}, {"limit", 5}});
  EXPECT_EQ(page["count"], 4);
  EXPECT_EQ(page["returned"], 1);
  EXPECT_EQ(refusal(s, "texts", {{"limit", 1.0}}), "invalid parameters for `texts`: `limit` must be a whole number, 0 or more");
  EXPECT_EQ(refusal(s, "texts", {{"query", 3}}), "invalid parameters for `texts`: `query` must be a string");

  // The layer filter of `entities` maps ASCII letters only.
  EXPECT_EQ(call(s, "entities", {{"layer", "étage"}})["count"], 0);
  EXPECT_EQ(call(s, "entities", {{"layer", "ÉTAGE"}})["count"], 1);

  active_slot(s)->layout = "Nowhere";
  EXPECT_EQ(call(s, "texts", {{"offset", 2}}), json::parse(R"({"count":0,"offset":2,"returned":0,"texts":[]})"));
}

TEST(EntityHeight, ZAtAPointByKind) {
  const auto entity = [](doc::EntityKind kind) {
    doc::Entity e;
    e.kind = std::move(kind);
    return e;
  };
  const doc::Entity sloped = entity(doc::make_kind(doc::Line{{0, 0, 0}, {10, 0, 10}}));
  EXPECT_EQ(entity_z_at(sloped, 5, 0), 5.0);
  EXPECT_EQ(entity_z_at(sloped, 20, 0), 10.0);  // clamped to the end
  EXPECT_EQ(entity_z_at(sloped, -3, 7), 0.0);

  doc::LwPolyline pl;
  pl.elevation = 2;
  doc::Entity flat = entity(doc::make_kind(pl));
  EXPECT_EQ(entity_z_at(flat, 0, 0), 2.0);
  flat.common.extrusion = {0, 0, -1};
  EXPECT_EQ(entity_z_at(flat, 0, 0), -2.0);
  flat.common.extrusion = {0.6, 0, 0.8};
  EXPECT_EQ(entity_z_at(flat, 0, 0), std::nullopt);

  // A face with its fourth corner on its third is one triangle; outside it, the nearest edge.
  doc::Face3d face;
  face.corners = {{{0, 0, 0}, {10, 0, 0}, {0, 10, 10}, {0, 10, 10}}};
  const doc::Entity tri = entity(doc::make_kind(face));
  EXPECT_NEAR(*entity_z_at(tri, 2, 4), 4.0, 1e-12);
  EXPECT_NEAR(*entity_z_at(tri, -1, 5), 5.0, 1e-12);
  EXPECT_EQ(triangle_z_at(1, 1, {0, 0, 0}, {1, 0, 0}, {2, 0, 5}), std::nullopt);  // edge-on

  const std::vector<ovik::geom::Vec3> chain{{0, 0, 1}, {10, 0, 3}, {10, 10, 7}};
  EXPECT_EQ(polyline3d_z_at({5, -1}, chain, false), 2.0);
  EXPECT_NEAR(*polyline3d_z_at({0, 9}, chain, true), 3.7, 1e-12);  // on the closing segment
  EXPECT_EQ(polyline3d_z_at({5, 5}, std::vector<ovik::geom::Vec3>{{1, 2, 3}}, false), 3.0);
  EXPECT_EQ(polyline3d_z_at({5, 5}, {}, false), std::nullopt);

  doc::PolyfaceMesh mesh;
  mesh.vertices = {{0, 0, 0}, {10, 0, 0}, {10, 10, 4}};
  mesh.faces = {{1, 2, 3, 0}};
  EXPECT_EQ(entity_z_at(entity(doc::make_kind(mesh)), 10, 5), 2.0);
  EXPECT_EQ(entity_z_at(entity(doc::make_kind(doc::PolyfaceMesh{})), 0, 0), std::nullopt);
  EXPECT_EQ(entity_z_at(entity(doc::make_kind(doc::Circle{{0, 0, 3}, 1})), 9, 9), 3.0);
  EXPECT_EQ(entity_z_at(entity(doc::make_kind(doc::Ellipse{})), 0, 0), std::nullopt);
}

}  // namespace inquiry_query_tests
