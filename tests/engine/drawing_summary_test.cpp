// The drawing summary (drawing.inspect) and the three forms of entity descriptions.

#include "engine/cmd/inquiry/drawing_summary.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "doc/drawing.hpp"
#include "doc/kinds/reference.hpp"
#include "doc/kinds/surface.hpp"
#include "doc/kinds/unknown.hpp"
#include "doc/placement.hpp"
#include "engine/command/actions.hpp"
#include "engine/session/document.hpp"
#include "engine/session/session.hpp"
#include "session_test_util.hpp"

namespace inspect_tests {

using namespace ovik::engine;
namespace doc = ovik::doc;
using nlohmann::json;

doc::Handle add_kind(Session& s, const doc::SpaceRef& space, doc::EntityKind kind, doc::EntityCommon common = {}) {
  return *doc::add_entity(**active_drawing_mut(s), space, std::move(common), std::move(kind));
}

doc::Handle add_model(Session& s, doc::EntityKind kind, doc::EntityCommon common = {}) {
  return add_kind(s, doc::SpaceRef::model(), std::move(kind), std::move(common));
}

json inspect(Session& s, const json& args = json::object()) {
  auto r = execute_action(s, "drawing.inspect", args);
  EXPECT_TRUE(r.has_value()) << (r ? "" : r.error().to_string());
  return r ? *r : json();
}

doc::EntityKind line_kind(double x0, double y0, double x1, double y1) {
  return doc::make_kind(doc::Line{{x0, y0, 0.0}, {x1, y1, 0.0}});
}

TEST(DrawingInspect, EmptyNewDrawingGivesTheCompleteSummaryInKeyOrder) {
  Session s = engine_test::session_with_drawing();
  const json r = inspect(s);
  std::vector<std::string> keys;
  for (const auto& [k, v] : r.items()) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"blockEditor", "blocks", "counts", "currentLayer", "dimStyles", "dirty",
                                            "entities", "entityCount", "extents", "layers", "layouts", "linetypes",
                                            "path", "readNotes", "selection", "skipped", "space", "textStyles",
                                            "title", "undo", "view"}));
  EXPECT_EQ(r["counts"], json::object());
  EXPECT_EQ(r["entityCount"], 0);
  EXPECT_TRUE(r["extents"].is_null());
  EXPECT_EQ(r["entities"], json::array());
  EXPECT_EQ(r["selection"], json::array());
  EXPECT_EQ(r["skipped"], json::parse(R"({"count":0,"sections":{}})"));
  EXPECT_EQ(r["space"], "Model");
  EXPECT_EQ(r["title"], "Drawing1");
  EXPECT_TRUE(r["path"].is_null());
  EXPECT_TRUE(r["blockEditor"].is_null());
  EXPECT_EQ(r["dirty"], false);
  EXPECT_EQ(r["currentLayer"], "0");
  EXPECT_EQ(r["layouts"], json::parse(R"(["Layout1","Layout2"])"));
  EXPECT_EQ(r["linetypes"], json::parse(R"(["ByBlock","ByLayer","Continuous"])"));
  EXPECT_EQ(r["layers"][0], json::parse(R"({"color":"White","frozen":false,"linetype":"Continuous","locked":false,)"
                                        R"("name":"0","on":true})"));
  EXPECT_EQ(r["view"], json::parse(R"({"center":[6.0,4.5],"height":10.0})"));
  EXPECT_EQ(r["undo"], json::array());

  // Without a document the registry's availability check answers first; the tool itself
  // answers "no active document".
  Session none = new_session();
  auto refused = execute_action(none, "drawing.inspect", json::object());
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().to_string(), "command `drawing.inspect` is not available right now: no drawing open");
  EXPECT_EQ(inspect_drawing_tool(none, json::object()).error().to_string(), "no active document");
}

TEST(DrawingInspect, LimitAndEntitiesArguments) {
  Session s = engine_test::session_with_drawing();
  for (int i = 0; i < 3; ++i) add_model(s, line_kind(i, 0, i + 1, 1));
  struct Case {
    const char* args;
    std::optional<std::size_t> listed;  // none: no "entities" key
  };
  const Case cases[] = {
      {R"({})", 3},
      {R"({"limit":0})", 0},
      {R"({"limit":2})", 2},
      {R"({"limit":-5})", 3},
      {R"({"limit":2.5})", 3},
      {R"({"limit":1e0})", 3},
      {R"({"limit":"1"})", 3},
      {R"({"entities":false})", std::nullopt},
      {R"({"entities":false,"limit":1})", std::nullopt},
      {R"({"entities":"no"})", 3},
      {R"({"entities":0})", 3},
      {R"({"entities":null})", 3},
      {R"([1,2])", 3},
  };
  for (const Case& c : cases) {
    const json r = inspect(s, json::parse(c.args));
    if (!c.listed) {
      EXPECT_FALSE(r.contains("entities")) << c.args;
    } else {
      ASSERT_TRUE(r.contains("entities")) << c.args;
      EXPECT_EQ(r["entities"].size(), *c.listed) << c.args;
    }
    EXPECT_EQ(r["entityCount"], 3) << c.args;
  }
  // The first entities in store order.
  const json r = inspect(s, json{{"limit", 1}});
  EXPECT_EQ(r["entities"][0]["handle"], "100");
  EXPECT_EQ(r["extents"], json::parse("[[0.0,0.0],[3.0,1.0]]"));
}

TEST(DrawingInspect, CountsBlocksLayoutsUndoAndTheDocumentState) {
  Session s = engine_test::session_with_drawing();
  const std::array<doc::Vec3, 4> corners{};
  add_model(s, doc::make_kind(doc::Arc{{0, 0, 0}, 1.0, 0.0, 1.0}));
  add_model(s, doc::make_kind(doc::Face3d{corners, 0}));
  add_model(s, doc::make_kind(doc::Solid{corners}));
  add_model(s, doc::make_kind(doc::Arc{{5, 5, 0}, 1.0, 0.0, 1.0}));
  const doc::Handle paper = add_kind(s, doc::SpaceRef::paper("Layout1"), line_kind(0, 0, 1, 1));
  doc::Drawing& d = **active_drawing_mut(s);
  for (const char* name : {"*Model_Space", "A*B", "*U1", "Door"}) d.blocks.insert(doc::new_block(name));
  doc::set_header_var(d.header, "CLAYER", std::int64_t{5});
  d.open_notes = {"DXF: one", "DXF: two"};
  d.unread_counts = {{"ENTITIES", 2}, {"(no section)", UINT64_MAX}};
  DocumentSlot& slot = *active_slot(s);
  for (int i = 0; i < 25; ++i) slot.undo.undo_list.push_back(UndoRecord{"step" + std::to_string(i), nullptr});
  set_selection(s, {paper, doc::Handle{0x100}});

  json r = inspect(s);
  EXPECT_EQ(r["counts"].dump(), R"({"2D Solid":1,"3D Face":1,"Arc":2})");
  EXPECT_EQ(r["entityCount"], 5);
  EXPECT_EQ(r["blocks"], json::parse(R"(["A*B","Door"])"));
  EXPECT_EQ(r["currentLayer"], "0");
  EXPECT_EQ(r["dirty"], true);
  EXPECT_EQ(r["readNotes"], json::parse(R"(["DXF: one","DXF: two"])"));
  EXPECT_EQ(r["skipped"]["count"], UINT64_MAX);
  EXPECT_EQ(r["skipped"]["sections"]["ENTITIES"], 2);
  ASSERT_EQ(r["undo"].size(), 20u);
  EXPECT_EQ(r["undo"][0], "step24");
  EXPECT_EQ(r["undo"][19], "step5");
  EXPECT_EQ(r["selection"], json::parse(R"(["104","100"])"));

  // Paper space of a layout; a current layout that does not exist counts and lists nothing.
  slot.layout = "Layout1";
  r = inspect(s);
  EXPECT_EQ(r["space"], "Layout1");
  EXPECT_EQ(r["counts"].dump(), R"({"Line":1})");
  EXPECT_EQ(r["entities"].size(), 1u);
  slot.layout = "layout1";
  r = inspect(s);
  EXPECT_EQ(r["counts"], json::object());
  EXPECT_FALSE(r.contains("entities"));
  EXPECT_EQ(r["entityCount"], 5);
}

TEST(EntityDescriptions, SummaryNamesAndTransparency) {
  doc::EntityCommon common;
  common.layer = "Walls";
  common.color = ovik::colour::Index{1};
  common.transparency = doc::TransparencyPercent{30};
  doc::Entity e = doc::entity_from_kind(doc::make_kind(doc::Point{{1, 2, 0}, 0.0}), doc::Handle{0x1A});
  e.common = common;
  const json s = entity_summary(e);
  EXPECT_EQ(s.dump(), R"({"color":"Red","geometry":{"angle":0.0,"p":{"x":1.0,"y":2.0,"z":0.0},"type":"point"},)"
                      R"("handle":"1A","layer":"Walls","transparency":30,"type":"Point"})");
  e.common.transparency = doc::TransparencyByBlock{};
  EXPECT_EQ(entity_summary(e)["transparency"], "ByBlock");
  e.common.transparency = doc::TransparencyByLayer{};
  EXPECT_EQ(entity_summary(e)["transparency"], "ByLayer");

  EXPECT_EQ(entity_display_name(doc::make_kind(doc::Insert{})), "Block Reference");
  EXPECT_EQ(entity_dxf_type_name(doc::make_kind(doc::Insert{})), "INSERT");
  EXPECT_EQ(entity_dxf_type_name(doc::make_kind(doc::PolyfaceMesh{})), "POLYLINE");
  EXPECT_EQ(entity_dxf_type_name(doc::make_kind(doc::Polyline3d{})), "POLYLINE");
  doc::Unknown proxy;
  proxy.dxf_type = "ACAD_PROXY_ENTITY";
  EXPECT_EQ(entity_display_name(doc::make_kind(proxy)), "Proxy");
  EXPECT_EQ(entity_dxf_type_name(doc::make_kind(proxy)), "ACAD_PROXY_ENTITY");
}

TEST(EntityDescriptions, ListTextByKind) {
  Session s = engine_test::session_with_drawing();
  const doc::Handle line = add_model(s, line_kind(0, 0, 3, 4));
  const doc::Handle down = add_model(s, line_kind(0, 0, 1, -1));
  const doc::Handle circle = add_model(s, doc::make_kind(doc::Circle{{1, 2, 0}, 1.0}));
  doc::LwPolyline square;
  square.vertices = {{{0, 0}}, {{2, 0}}, {{2, 2}}, {{0, 2}}};
  square.closed = true;
  square.elevation = 1.5;
  const doc::Handle closed = add_model(s, doc::make_kind(square));
  square.closed = false;
  const doc::Handle open = add_model(s, doc::make_kind(square));
  const doc::Handle point = add_model(s, doc::make_kind(doc::Point{{1, 2, 0}, 0.0}));
  doc::Text text;
  text.insert = {1, 1, 0};
  text.height = 0.2;
  text.value = "NOTE 1";
  text.style = "Standard";
  text.rotation = 1.5707963267948966;
  const doc::Handle label = add_model(s, doc::make_kind(text));
  const doc::Handle paper = add_kind(s, doc::SpaceRef::paper("Layout2"), line_kind(0, 0, 1, 0));

  const std::string head = "                  LINE     Layer: \"0\"\n"
                           "                            Space: Model space\n"
                           "                   Handle = 100";
  EXPECT_EQ(describe_entity(s, line), head +
                                          "\n              from point, X=0.0000  Y=0.0000  Z=0.0000"
                                          "\n                to point, X=3.0000  Y=4.0000  Z=0.0000"
                                          "\n          Length = 5.0000,  Angle in XY Plane = 53"
                                          "\n          Delta X = 3.0000,  Delta Y = 4.0000,  Delta Z = 0.0000");
  EXPECT_NE(describe_entity(s, down).find("Angle in XY Plane = 315\n"), std::string::npos);
  EXPECT_TRUE(describe_entity(s, circle).ends_with("\n            radius 1.0000"
                                                   "\n     circumference 6.2832"
                                                   "\n             area 3.1416"));
  EXPECT_TRUE(describe_entity(s, closed).ends_with("\n            Closed"
                                                   "\n    Constant width    0.0000"
                                                   "\n             area   4.0000"
                                                   "\n        perimeter   8.0000"
                                                   "\n        elevation   1.5000"
                                                   "\n          at point  X=0.0000  Y=0.0000  Z=1.5000"
                                                   "\n          at point  X=2.0000  Y=0.0000  Z=1.5000"
                                                   "\n          at point  X=2.0000  Y=2.0000  Z=1.5000"
                                                   "\n          at point  X=0.0000  Y=2.0000  Z=1.5000"))
      << describe_entity(s, closed);
  const std::string open_text = describe_entity(s, open);
  EXPECT_NE(open_text.find("\n            Open\n"), std::string::npos);
  EXPECT_NE(open_text.find("\n           length   6.0000\n"), std::string::npos);
  EXPECT_EQ(open_text.find("area"), std::string::npos);
  EXPECT_TRUE(describe_entity(s, point).ends_with(
      "Handle = 105\n          {\"type\":\"point\",\"p\":{\"x\":1.0,\"y\":2.0,\"z\":0.0},\"angle\":0.0}"))
      << describe_entity(s, point);
  EXPECT_TRUE(describe_entity(s, label).ends_with("\n            Style = \"Standard\""
                                                  "\n       start point, X=1.0000  Y=1.0000  Z=0.0000"
                                                  "\n          height 0.2000"
                                                  "\n           text NOTE 1"
                                                  "\n        rotation angle 90"));
  EXPECT_NE(describe_entity(s, paper).find("Space: Paper space\n"), std::string::npos);

  // Units follow the drawing's header.
  doc::set_header_var((**active_drawing_mut(s)).header, "LUPREC", std::int64_t{1});
  EXPECT_EQ(format_active_distance(s, 2.25), "2.3");
  EXPECT_EQ(describe_entity(s, doc::Handle{0xFFFF}), "");
  Session none = new_session();
  EXPECT_EQ(describe_entity(none, line), "");
  EXPECT_EQ(format_active_distance(none, 2.25), "2.2500");
}

}  // namespace inspect_tests
