// Quick select, select similar, and hiding and isolating objects: the actions with their
// arguments and errors, and the commands typed at the command line.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "colour/color.hpp"
#include "doc/drawing.hpp"
#include "doc/kinds/all.hpp"
#include "doc/placement.hpp"
#include "engine/cmd/families.hpp"
#include "engine/cmd/select/isolate.hpp"
#include "engine/cmd/select/qselect.hpp"
#include "engine/cmd/select/similar.hpp"
#include "engine/command/actions.hpp"
#include "engine/command/cmdline.hpp"
#include "engine/command/registry.hpp"
#include "engine/command/state.hpp"
#include "engine/document/edit.hpp"
#include "engine/select/area.hpp"
#include "engine/session/document.hpp"
#include "engine/session/output.hpp"
#include "engine/session/profile.hpp"
#include "engine/session/session.hpp"
#include "session_test_util.hpp"

namespace select_tools_tests {

using namespace ovik::engine;
namespace doc = ovik::doc;
namespace colour = ovik::colour;
using nlohmann::json;

[[maybe_unused]] const bool kFamiliesInstalled = install_command_families();

doc::Handle add(Session& s, doc::EntityKind kind, std::string_view layer, colour::Color color = colour::ByLayer{},
                const doc::SpaceRef& space = doc::SpaceRef::model()) {
  doc::Drawing& d = **active_drawing_mut(s);
  doc::EntityCommon common;
  common.layer = std::string(layer);
  common.color = color;
  return *doc::add_entity(d, space, common, std::move(kind));
}

doc::EntityKind line(double x0, double y0, double x1, double y1) {
  return doc::make_kind(doc::Line{{x0, y0, 0}, {x1, y1, 0}});
}
doc::EntityKind circle(double x, double y, double r) { return doc::make_kind(doc::Circle{{x, y, 0}, r}); }

std::string hex(doc::Handle h) { return doc::handle_hex(h); }
json hexes(std::initializer_list<doc::Handle> hs) {
  json a = json::array();
  for (doc::Handle h : hs) a.push_back(hex(h));
  return a;
}

std::string outcome(Session& s, std::string_view id, const json& args) {
  auto r = execute_action(s, id, args);
  return r ? std::string("ok") : r.error().to_string();
}

// Two lines on A, one on B and a circle on A.
struct Fixture {
  Session s = engine_test::session_with_drawing();
  doc::Handle a1, a2, b1, ca;
  Fixture() {
    a1 = add(s, line(0, 0, 1, 0), "A");
    a2 = add(s, line(0, 1, 10, 1), "A", colour::Index{1});
    b1 = add(s, line(0, 2, 1, 2), "B");
    ca = add(s, circle(5, 5, 2), "A");
  }
  std::vector<doc::Handle> selection() const { return current_selection(s); }
};

std::vector<std::string> typed(Session& s, std::string_view script) { return engine_test::script_output(s, script); }

TEST(QuickSelect, TypeAndLayerAtTheCommandLine) {
  Fixture f;
  const auto out = typed(f.s, R"(qselect {"type":"Line","layer":"A"})");
  ASSERT_EQ(out.size(), 1u);
  const json result = json::parse(out[0]);
  EXPECT_EQ(result["selected"], 2);
  EXPECT_EQ(result["handles"], hexes({f.a1, f.a2}));
  EXPECT_EQ(result["message"], "2 item(s) selected");
  EXPECT_EQ(f.selection(), (std::vector<doc::Handle>{f.a1, f.a2}));

  // Typed without arguments: every object of the space.
  EXPECT_EQ(typed(f.s, "qselect\n"), (std::vector<std::string>{"4 item(s) selected"}));
  EXPECT_EQ(typed(f.s, "qs\n"), (std::vector<std::string>{"4 item(s) selected"}));
}

TEST(QuickSelect, OperatorsAndProperties) {
  Fixture f;
  struct Case {
    json args;
    std::vector<doc::Handle> want;
  };
  const std::vector<Case> cases{
      {{{"property", "layer"}, {"operator", "="}, {"value", "a"}}, {f.a1, f.a2, f.ca}},
      {{{"property", "Layer"}, {"operator", "!="}, {"value", "A"}}, {f.b1}},
      {{{"property", "length"}, {"operator", ">"}, {"value", "2.5"}}, {f.a2}},
      {{{"property", "length"}, {"operator", "<"}, {"value", 2.5}}, {f.a1, f.b1}},
      {{{"property", "layer"}, {"operator", ">"}, {"value", "a"}}, {f.b1}},  // texts lower-cased
      {{{"property", "layer"}, {"operator", "*"}, {"value", "?"}}, {f.a1, f.a2, f.b1, f.ca}},
      {{{"property", "radius"}, {"operator", "*"}}, {f.ca}},  // every object that has it
      {{{"property", "Center X"}, {"value", 5.000000001}}, {f.ca}},
      {{{"property", "center_x"}, {"value", 5.0001}}, {}},
      {{{"property", "Object Type"}, {"value", "circle"}}, {f.ca}},
      {{{"property", "color"}, {"value", 1}}, {f.a2}},
      {{{"color", "RED"}}, {f.a2}},
      {{{"color", "255,0,0"}}, {}},  // a true colour is not palette red
      {{{"type", "LINE"}, {"color", "bylayer"}}, {f.a1, f.b1}},
      {{{"type", "polyline"}}, {}},
      {{{"type", " all "}, {"layer", "b"}}, {f.b1}},
      {{{"property", "nosuch"}, {"value", 1}}, {}},
      {{{"type", "Circle"}, {"layer", "0"}, {"mode", "exclude"}}, {f.ca}},
      {{{"type", "Line"}, {"layer", "A"}, {"mode", "Include"}}, {f.a1, f.a2}},
      {{{"applyTo", "nonsense"}, {"type", "Circle"}}, {f.ca}},
  };
  for (const Case& c : cases) {
    auto r = execute_action(f.s, "qselect", c.args);
    ASSERT_TRUE(r) << c.args.dump() << " " << r.error().to_string();
    EXPECT_EQ(f.selection(), c.want) << c.args.dump();
    EXPECT_EQ((*r)["selected"], c.want.size()) << c.args.dump();
  }
}

TEST(QuickSelect, ScopesAppendAndErrors) {
  Fixture f;
  set_selection(f.s, {f.b1, f.ca});
  ASSERT_EQ(outcome(f.s, "qselect", {{"applyTo", "selection"}, {"layer", "A"}}), "ok");
  EXPECT_EQ(f.selection(), (std::vector<doc::Handle>{f.ca}));
  ASSERT_EQ(outcome(f.s, "qselect", {{"type", "Line"}, {"mode", "append"}}), "ok");
  EXPECT_EQ(f.selection(), (std::vector<doc::Handle>{f.ca, f.a1, f.a2, f.b1}));
  set_selection(f.s, {});
  ASSERT_EQ(outcome(f.s, "qselect", {{"applyTo", "sel"}}), "ok");
  EXPECT_TRUE(f.selection().empty());

  set_selection(f.s, {f.a1});
  const std::vector<std::pair<json, std::string>> errors{
      {{{"operator", "=>"}}, "invalid parameters for `qselect`: unknown operator `=>` (use =, !=, >, <, *)"},
      {{{"operator", " "}}, "invalid parameters for `qselect`: unknown operator ` ` (use =, !=, >, <, *)"},
      {{{"property", "layer"}}, "invalid parameters for `qselect`: `value` is required with `property`"},
      {{{"mode", "Replace"}}, "invalid parameters for `qselect`: unknown mode `replace` (use new, append or exclude)"},
  };
  for (const auto& [args, text] : errors) {
    EXPECT_EQ(outcome(f.s, "qselect", args), text);
    EXPECT_EQ(f.selection(), (std::vector<doc::Handle>{f.a1}));
  }
  Session none = new_session();
  EXPECT_EQ(run_qselect(none, json::object()).error().to_string(), "no active document");
}

TEST(QuickSelect, HiddenAndFrozenObjectsAreCandidatesProxiesAreNot) {
  Fixture f;
  doc::Drawing& d = **active_drawing_mut(f.s);
  d.layers.push_back(doc::new_layer("F"));
  doc::layer_mut_by_name(d.layers, "F")->frozen = true;
  const doc::Handle frozen = add(f.s, line(0, 0, 2, 2), "F");
  const doc::Handle proxy = add(f.s, doc::make_kind(doc::Unknown{"ACAD_PROXY_ENTITY", {}, {}}), "A");
  const doc::Handle ole = add(f.s, doc::make_kind(doc::Unknown{"ole2frame", {}, {}}), "A");
  ASSERT_EQ(outcome(f.s, "hideobjects", {{"handle", hex(f.a1)}}), "ok");
  const auto all = execute_action(f.s, "qselect", json::object());
  ASSERT_TRUE(all);
  EXPECT_EQ(f.selection(), (std::vector<doc::Handle>{f.a1, f.a2, f.b1, f.ca, frozen, ole}));
  (void)proxy;
}

TEST(QuickSelect, InfoListsTypesPropertiesAndOperators) {
  Fixture f;
  auto r = execute_action(f.s, "qselect.info", {{"type", "Circle"}});
  ASSERT_TRUE(r);
  EXPECT_EQ((*r)["count"], 4);
  EXPECT_EQ((*r)["types"], json::parse(R"([{"count":1,"type":"Circle"},{"count":3,"type":"Line"}])"));
  EXPECT_EQ((*r)["operators"], json::parse(R"(["=","!=",">","<","*"])"));
  std::vector<std::string> props = (*r)["properties"].get<std::vector<std::string>>();
  ASSERT_GE(props.size(), 8u);
  EXPECT_EQ(std::vector<std::string>(props.begin(), props.begin() + 7),
            (std::vector<std::string>{"type", "layer", "color", "linetype", "lineweight", "ltscale", "visible"}));
  EXPECT_EQ(std::count(props.begin(), props.end(), "handle"), 0);
  EXPECT_EQ(std::count(props.begin(), props.end(), "radius"), 1);
  EXPECT_EQ(std::count(props.begin(), props.end(), "centerX"), 1);
  EXPECT_EQ(std::count(props.begin(), props.end(), "length"), 0);  // a line's, not a circle's

  const auto out = typed(f.s, "qselect.info {}");
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(json::parse(out[0])["types"][1]["type"], "Line");
}

TEST(QuickSelect, Comparisons) {
  using Op = QuickSelectOperator;
  struct Case {
    json actual;
    Op op;
    json wanted;
    bool holds;
  };
  const std::vector<Case> cases{
      {10.000000001, Op::Equal, 10, true},
      {10.0001, Op::Equal, "10", false},
      {2.0, Op::Greater, "1'", false},  // a distance: 12 inches
      {13.0, Op::Greater, "1'", true},
      {3.0, Op::Less, "1e1", true},
      {true, Op::Equal, "yes", true},
      {"Red", Op::Equal, 1, true},
      {"1", Op::Equal, " red ", true},
      {"Red", Op::Equal, "255,0,0", false},
      {"Wall-1", Op::Wildcard, "*-#", true},
      {"Wall-x", Op::Wildcard, "*-#", false},
      {"abc", Op::Less, "abcd", true},
      {"ÄBC", Op::Greater, "äbb", true},  // full Unicode lower case
      {"abc", Op::NotEqual, "ABC", false},
      {nullptr, Op::Equal, "null", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(quick_select_compare(c.actual, c.op, c.wanted), c.holds) << c.actual.dump() << " " << c.wanted.dump();
  EXPECT_EQ(normalize_property_name("LINE-WEIGHT"), "lineweight");
  EXPECT_EQ(normalize_property_name("Line\u00A0Weight_"), "lineweight");
  EXPECT_EQ(quick_select_number(json("inf")), std::nullopt);
  EXPECT_EQ(quick_select_text(json(2.5)), "2.5");
  EXPECT_EQ(parse_quick_select_operator(" Greater Than "), QuickSelectOperator::Greater);
  EXPECT_EQ(parse_quick_select_operator("not equal"), QuickSelectOperator::NotEqual);
}

TEST(SelectSimilar, ModesAndErrors) {
  Fixture f;
  const doc::Handle a_lower = add(f.s, line(3, 3, 4, 4), "a");
  auto run = [&](json args) {
    auto r = execute_action(f.s, "selectsimilar", args);
    return r ? f.selection() : std::vector<doc::Handle>{doc::Handle{0xDEAD}};
  };
  EXPECT_EQ(run({{"handle", hex(f.a1)}}), (std::vector<doc::Handle>{f.a1, f.a2, a_lower}));  // 130: name and layer
  EXPECT_EQ(run({{"handle", hex(f.a1)}, {"mode", 0}}), (std::vector<doc::Handle>{f.a1, f.a2, f.b1, a_lower}));
  EXPECT_EQ(run({{"handle", hex(f.a1)}, {"mode", 3}}), (std::vector<doc::Handle>{f.a1, a_lower}));
  EXPECT_EQ(run({{"handles", hexes({f.b1, f.ca})}, {"mode", 2}}), (std::vector<doc::Handle>{f.b1, f.ca}));
  EXPECT_EQ(run({{"handle", hex(f.a1)}, {"mode", nullptr}}), (std::vector<doc::Handle>{f.a1, f.a2, a_lower}));

  set_selection(f.s, {f.ca});
  auto r = execute_action(f.s, "selectsimilar", json::object());
  ASSERT_TRUE(r);
  EXPECT_EQ(*r, json::parse(R"({"handles":[")" + hex(f.ca) + R"("],"message":"1 found","selected":1})"));

  for (const json& bad : {json(256), json(-1), json(2.5), json("2")})
    EXPECT_EQ(outcome(f.s, "selectsimilar", {{"handle", hex(f.a1)}, {"mode", bad}}),
              "invalid parameters for `selectsimilar`: `mode` must be a SELECTSIMILARMODE bit code from 0 to 255")
        << bad.dump();
  set_selection(f.s, {});
  EXPECT_EQ(outcome(f.s, "selectsimilar", json::object()), "invalid parameters for `selectsimilar`: select objects to match");
  EXPECT_EQ(outcome(f.s, "selectsimilar", {{"handle", "FFFF"}}),
            "invalid parameters for `selectsimilar`: none of the given objects exist in the current space");
}

TEST(SelectSimilar, NamesStylesPolylinesAndWhatCannotBeSelected) {
  Fixture f;
  doc::Drawing& d = **active_drawing_mut(f.s);
  d.layers.push_back(doc::new_layer("Off"));
  doc::layer_mut_by_name(d.layers, "Off")->on = false;
  const doc::Handle door1 = add(f.s, doc::make_kind(doc::Insert{.block = "Door"}), "A");
  const doc::Handle door2 = add(f.s, doc::make_kind(doc::Insert{.block = "DOOR"}), "A");
  const doc::Handle window = add(f.s, doc::make_kind(doc::Insert{.block = "Window"}), "A");
  (void)add(f.s, doc::make_kind(doc::Insert{.block = "Door"}), "Off");
  const doc::Handle poly3d = add(f.s, doc::make_kind(doc::Polyline3d{{{0, 0, 0}, {1, 1, 1}}, false}), "A");
  const doc::Handle mesh = add(f.s, doc::make_kind(doc::PolyfaceMesh{}), "A");
  doc::Image named;
  named.name = "site";
  doc::Image unnamed;
  unnamed.path = "C:/img/a.png";
  const doc::Handle img1 = add(f.s, doc::make_kind(unnamed), "A");
  const doc::Handle img2 = add(f.s, doc::make_kind(unnamed), "A");
  (void)add(f.s, doc::make_kind(named), "A");
  ASSERT_EQ(outcome(f.s, "hideobjects", {{"handle", hex(door2)}}), "ok");

  ASSERT_EQ(outcome(f.s, "selectsimilar", {{"handle", hex(door1)}}), "ok");
  EXPECT_EQ(f.selection(), (std::vector<doc::Handle>{door1}));  // hidden and off-layer ones left out
  ASSERT_EQ(outcome(f.s, "unisolateobjects", json::object()), "ok");
  ASSERT_EQ(outcome(f.s, "selectsimilar", {{"handle", hex(door1)}}), "ok");
  EXPECT_EQ(f.selection(), (std::vector<doc::Handle>{door1, door2}));
  ASSERT_EQ(outcome(f.s, "selectsimilar", {{"handle", hex(poly3d)}, {"mode", 2}}), "ok");
  EXPECT_EQ(f.selection(), (std::vector<doc::Handle>{poly3d, mesh}));
  ASSERT_EQ(outcome(f.s, "selectsimilar", {{"handle", hex(img1)}, {"mode", 128}}), "ok");
  EXPECT_EQ(f.selection(), (std::vector<doc::Handle>{img1, img2}));
  (void)window;

  // A reference in another layout than the current one, like nothing of the current space.
  doc::Drawing& d2 = **active_drawing_mut(f.s);
  d2.layouts.push_back(doc::new_layout("Sheet", 1));
  const doc::Handle paper = add(f.s, line(0, 0, 1, 1), "Z", colour::ByLayer{}, doc::SpaceRef::paper("Sheet"));
  EXPECT_EQ(outcome(f.s, "selectsimilar", {{"handle", hex(paper)}}),
            "invalid parameters for `selectsimilar`: none of the given objects exist in the current space");
}

TEST(SelectSimilar, TheCommandAndItsSettings) {
  Fixture f;
  f.s.settings->profile.pickfirst = true;
  set_selection(f.s, {f.a1});
  EXPECT_EQ(typed(f.s, "selectsimilar\n"), (std::vector<std::string>{"2 found"}));

  set_selection(f.s, {});
  (void)typed(f.s, "selectsimilar");
  ASSERT_TRUE(f.s.command->active_command);
  Prompt p = f.s.command->active_command->machine->machine_prompt(f.s);
  EXPECT_EQ(p.message, "Select objects");
  EXPECT_EQ(p.keywords, (std::vector<std::string>{"SEttings"}));
  (void)typed(f.s, "se");
  p = f.s.command->active_command->machine->machine_prompt(f.s);
  EXPECT_EQ(p.message, "Enter properties to match (SELECTSIMILARMODE bit code)");
  EXPECT_EQ(p.default_text, std::optional<std::string>("130"));
  const auto refused = typed(f.s, "300");
  EXPECT_EQ(f.s.command->active_command->machine->machine_prompt(f.s).message,
            "Enter properties to match (SELECTSIMILARMODE bit code)");
  EXPECT_FALSE(refused.empty());
  (void)typed(f.s, "7");
  EXPECT_EQ(f.s.settings->profile.selectsimilarmode, 7u);
  EXPECT_EQ(f.s.command->active_command->machine->machine_prompt(f.s).message, "Select objects");
  // A window around the short line on B; mode 7 matches colour, layer and line type.
  EXPECT_EQ(typed(f.s, "w -1,1.5 2,2.5\n\n").back(), "1 found");
  EXPECT_EQ(f.selection(), (std::vector<doc::Handle>{f.b1}));
  EXPECT_FALSE(f.s.command->active_command);
}

TEST(HideIsolate, HiddenObjectsLeaveWindowsUntilShownAgain) {
  Fixture f;
  const auto window = [&] {
    return select_in_rect_all_layers(*active_drawing(f.s), doc::SpaceRef::model(),
                                     ovik::geom::Box2::of({-1, -1}, {20, 20}), false);
  };
  ASSERT_EQ(window().size(), 4u);
  set_selection(f.s, {f.a1, f.b1});
  auto r = execute_action(f.s, "hideobjects", {{"handle", hex(f.a1)}});
  ASSERT_TRUE(r);
  EXPECT_EQ(*r, json::parse(R"({"hidden":1,"message":"1 object hidden"})"));
  EXPECT_TRUE(f.selection().empty());
  EXPECT_EQ(window(), (std::vector<doc::Handle>{f.a2, f.b1, f.ca}));
  EXPECT_EQ(*execute_action(f.s, "hideobjects", {{"handles", hexes({f.a1, f.a1})}}),
            json::parse(R"({"hidden":0,"message":"0 objects hidden"})"));

  // Undo brings the earlier hidden set back.
  EXPECT_EQ(*execute_action(f.s, "hideobjects", {{"handles", hexes({f.b1, f.b1, f.ca})}}),
            json::parse(R"({"hidden":2,"message":"2 objects hidden"})"));
  (void)typed(f.s, "u\n");
  EXPECT_EQ(window(), (std::vector<doc::Handle>{f.a2, f.b1, f.ca}));

  EXPECT_EQ(*execute_action(f.s, "unisolateobjects", json::object()),
            json::parse(R"({"message":"1 object shown","shown":1})"));
  EXPECT_EQ(window().size(), 4u);
  EXPECT_EQ(*execute_action(f.s, "unisolateobjects", json::object()),
            json::parse(R"({"message":"No objects are isolated or hidden.","shown":0})"));
  EXPECT_EQ(outcome(f.s, "hideobjects", json::object()), "invalid parameters for `hideobjects`: select objects to hide");
}

TEST(HideIsolate, IsolationAddsToWhatIsHidden) {
  Fixture f;
  auto r = execute_action(f.s, "isolateobjects", {{"handles", hexes({f.a1, f.a2})}});
  ASSERT_TRUE(r);
  EXPECT_EQ((*r)["hidden"], 2);
  ASSERT_TRUE(execute_action(f.s, "isolateobjects", {{"handles", hexes({f.a2, f.ca})}}));
  EXPECT_EQ(active_drawing(f.s)->hidden_handles, (std::set<doc::Handle>{f.a1, f.b1, f.ca}));
  EXPECT_EQ(outcome(f.s, "isolateobjects", {{"handle", "FFFFF"}}),
            "invalid parameters for `isolateobjects`: none of the given objects exist");
  EXPECT_EQ(outcome(f.s, "isolateobjects", json::object()),
            "invalid parameters for `isolateobjects`: select objects to isolate");
  EXPECT_EQ((*execute_action(f.s, "unisolateobjects", json::object()))["message"], "3 objects shown");

  // A handle from another layout hides every object of the current space.
  doc::Drawing& d = **active_drawing_mut(f.s);
  d.layouts.push_back(doc::new_layout("Sheet", 1));
  const doc::Handle paper = add(f.s, line(0, 0, 1, 1), "A", colour::ByLayer{}, doc::SpaceRef::paper("Sheet"));
  EXPECT_EQ((*execute_action(f.s, "isolateobjects", {{"handle", hex(paper)}}))["hidden"], 4);
}

TEST(HideIsolate, TypedCommandsAndTheRegistry) {
  Fixture f;
  f.s.settings->profile.pickfirst = true;
  set_selection(f.s, {f.a1, f.b1});
  EXPECT_EQ(typed(f.s, "hideobjects\n"), (std::vector<std::string>{"2 objects hidden"}));
  EXPECT_EQ(typed(f.s, "isolateobjects\nw -1,0.5 20,1.5\n\n").back(), "1 object hidden");
  EXPECT_EQ(typed(f.s, "unisolateobjects\n"), (std::vector<std::string>{"3 objects shown"}));

  std::vector<std::string> ids;
  for (const ActionDescriptor& a : all_actions())
    if (a.id.starts_with("qselect") || a.id.ends_with("objects") || a.id == "selectsimilar") ids.emplace_back(a.id);
  EXPECT_EQ(ids, (std::vector<std::string>{"qselect", "qselect.info", "selectsimilar", "isolateobjects", "hideobjects",
                                           "unisolateobjects"}));
  EXPECT_TRUE(find_action("hideobjects")->edits_drawing);
  EXPECT_FALSE(find_action("qselect")->edits_drawing);
  EXPECT_EQ(resolve_action_name("QS"), "qselect");
}

}  // namespace select_tools_tests
