// The UCS family: the named-UCS table, the ways a UCS is made, the UCS command typed at the
// command line, the `ucs` actions and the UCS icon setting.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <string>
#include <vector>

#include "doc/drawing.hpp"
#include "doc/header.hpp"
#include "doc/kinds/all.hpp"
#include "doc/placement.hpp"
#include "engine/cmd/calc/number.hpp"
#include "engine/cmd/families.hpp"
#include "engine/cmd/ucs/actions.hpp"
#include "engine/cmd/ucs/construct.hpp"
#include "engine/cmd/ucs/icon.hpp"
#include "engine/cmd/ucs/named.hpp"
#include "engine/command/actions.hpp"
#include "engine/command/cmdline.hpp"
#include "engine/command/registry.hpp"
#include "engine/command/state.hpp"
#include "engine/document/edit.hpp"
#include "engine/document/ucs.hpp"
#include "engine/document/view.hpp"
#include "engine/input/input.hpp"
#include "engine/session/document.hpp"
#include "engine/session/output.hpp"
#include "engine/session/session.hpp"
#include "session_test_util.hpp"

namespace ucs_family_tests {

using namespace ovik::engine;
namespace doc = ovik::doc;
using nlohmann::json;
using ovik::geom::Vec2;
using ovik::geom::Vec3;

[[maybe_unused]] const bool kFamiliesInstalled = install_command_families();

constexpr double kPi = 3.141592653589793;

std::vector<std::string> typed(Session& s, std::string_view script) { return engine_test::script_output(s, script); }

bool has(const std::vector<std::string>& lines, std::string_view line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

bool active(const Session& s) { return s.command->active_command.has_value(); }
void cancel(Session& s) { (void)parse_input(s, CommandInput::cancel()); }
Prompt prompt(const Session& s) { return s.command->active_command->machine->machine_prompt(s); }

void expect_near(Vec3 a, Vec3 b, const char* what = "") {
  EXPECT_NEAR(a.x, b.x, 1e-9) << what;
  EXPECT_NEAR(a.y, b.y, 1e-9) << what;
  EXPECT_NEAR(a.z, b.z, 1e-9) << what;
}

std::string outcome(Session& s, std::string_view id, const json& args) {
  auto r = execute_action(s, id, args);
  return r ? std::string("ok") : r.error().to_string();
}

const doc::Drawing& drawing(const Session& s) { return *active_drawing(s); }

doc::Handle add(Session& s, doc::EntityKind kind) {
  return *doc::add_entity(**active_drawing_mut(s), doc::SpaceRef::model(), doc::EntityCommon{}, std::move(kind));
}

// ---- the command -------------------------------------------------------------------------

TEST(UcsCommand, OriginThenLineIsDrawnInTheNewUcs) {
  Session s = engine_test::session_with_drawing();
  (void)typed(s, "ucs 5,5,0\n\nline 0,0 1,0\n\n");
  const Ucs u = current_ucs(s);
  expect_near(u.origin, {5, 5, 0});
  const doc::Entity& e = *drawing(s).model_space.begin();
  const auto* l = doc::kind_if<doc::Line>(e.kind);
  ASSERT_NE(l, nullptr);
  expect_near(l->a, {5, 5, 0});
  expect_near(l->b, {6, 5, 0});
  EXPECT_EQ(doc::header_point(drawing(s).header, "UCSORG"), (Vec3{5, 5, 0}));
}

TEST(UcsCommand, ThreePointsTurnTheAxes) {
  Session s = engine_test::session_with_drawing();
  (void)typed(s, "ucs 0,0 0,1 -1,0\n");
  const Ucs u = current_ucs(s);
  expect_near(u.x_axis, {0, 1, 0}, "x");
  expect_near(u.y_axis, {-1, 0, 0}, "y");
  EXPECT_FALSE(active(s));
  // An XY point on the clockwise side turns the UCS over: refused, nothing changes.
  Session t = engine_test::session_with_drawing();
  const auto out = typed(t, "ucs 0,0 0,5 1,0\n");
  EXPECT_TRUE(has(out, "That UCS is tilted out of the XY plane (or turned over), which is not available yet."));
  EXPECT_TRUE(is_world_ucs(current_ucs(t)));
  EXPECT_TRUE(drawing(t).ucs_history.empty());
  // The same point twice, and points on one line.
  cancel(t);
  EXPECT_TRUE(has(typed(t, "ucs 1,1 1,1"), "The point on the X axis must differ from the origin."));
  EXPECT_EQ(prompt(t).message, "Specify point on X-axis");
  EXPECT_TRUE(has(typed(t, "2,2 3,3"), "Those points don't define a UCS: they lie on one line."));
  EXPECT_TRUE(is_world_ucs(current_ucs(t)));
}

TEST(UcsCommand, NamedSaveRestoreDeleteAndList) {
  Session s = engine_test::session_with_drawing();
  (void)typed(s, "ucs 2,3\n\nucs na s Plan\n");
  ASSERT_EQ(drawing(s).ucs_list.size(), 1u);
  EXPECT_EQ(current_named_ucs(s).name, "Plan");
  (void)typed(s, "ucs w\n");
  EXPECT_TRUE(is_world_ucs(current_ucs(s)));
  auto out = typed(s, "ucs na r PLAN\n");
  EXPECT_EQ(out.at(0), "Current ucs name:  *WORLD*");
  EXPECT_EQ(current_named_ucs(s).name, "Plan");
  expect_near(current_ucs(s).origin, {2, 3, 0});
  EXPECT_TRUE(has(typed(s, "ucs na r Nothing\n"), "Cannot find UCS \"Nothing\"."));
  ASSERT_TRUE(active(s));
  (void)typed(s, "\n");

  // Saving over a name asks first, showing the name as typed.
  (void)typed(s, "ucs na s plan");
  EXPECT_EQ(prompt(s).message, "UCS \"plan\" already exists. Replace it?");
  EXPECT_EQ(prompt(s).default_text, std::optional<std::string>("No"));
  (void)typed(s, "\n");
  EXPECT_FALSE(active(s));

  out = typed(s, "ucs na ? *\n");
  EXPECT_NE(std::find_if(out.begin(), out.end(),
                         [](const std::string& l) { return l.find("\nSaved coordinate systems:\n\nPlan\n") != l.npos; }),
            out.end());
  out = typed(s, "ucs na d Plan\n");
  EXPECT_TRUE(has(out, "1 UCS name(s) deleted."));
  EXPECT_TRUE(drawing(s).ucs_list.empty());
  EXPECT_EQ(current_named_ucs(s).name, "");  // the name leaves the current UCS too
  out = typed(s, "ucs na d\n\n");
  EXPECT_FALSE(std::any_of(out.begin(), out.end(), [](const std::string& l) { return l.ends_with("deleted."); }));
}

TEST(UcsCommand, PreviousWorldAndTheTiltedOptions) {
  Session s = engine_test::session_with_drawing();
  EXPECT_TRUE(has(typed(s, "ucs p\n"), "There is no previous UCS."));
  (void)typed(s, "ucs\n\n");
  EXPECT_TRUE(drawing(s).ucs_history.empty());  // the World UCS was current already
  // Each origin is typed in the UCS before it: one unit further along X every time.
  for (int i = 1; i <= 12; ++i) (void)typed(s, "ucs 1,0\n\n");
  expect_near(current_ucs(s).origin, {12, 0, 0});
  EXPECT_EQ(drawing(s).ucs_history.size(), 10u);
  for (int i = 11; i >= 2; --i) {
    (void)typed(s, "ucs p\n");
    expect_near(current_ucs(s).origin, {double(i), 0, 0});
  }
  EXPECT_TRUE(has(typed(s, "ucs p\n"), "There is no previous UCS."));
  (void)typed(s, "ucs w\n");
  EXPECT_TRUE(is_world_ucs(current_ucs(s)));

  const auto out = typed(s, "ucs x");
  EXPECT_TRUE(has(out, "UCS X tilts the UCS out of the XY plane, which is not available yet."));
  EXPECT_EQ(prompt(s).message, "Specify origin of UCS");
  (void)typed(s, "z");
  EXPECT_EQ(prompt(s).message, "Specify rotation angle about Z axis");
  EXPECT_EQ(prompt(s).default_text, std::optional<std::string>("90"));
  (void)typed(s, "\n");
  expect_near(current_ucs(s).x_axis, {0, 1, 0});
  EXPECT_TRUE(has(typed(s, "ucs.z bad"), "Requires a valid angle."));
  (void)typed(s, "-90\n");
  expect_near(current_ucs(s).x_axis, {1, 0, 0});
  EXPECT_TRUE(has(typed(s, "ucs foo"), "Requires a point or an option keyword."));
}

TEST(UcsCommand, OriginVariantsObjectsAndTheStartLine) {
  Session s = engine_test::session_with_drawing();
  const doc::Handle line = add(s, doc::make_kind(doc::Line{{0, 0, 0}, {10, 0, 0}}));
  auto out = typed(s, "ucs.origin");
  EXPECT_EQ(out.at(0), "Current ucs name:  *WORLD*");
  EXPECT_EQ(prompt(s).default_text, std::optional<std::string>("0,0,0"));
  (void)typed(s, "3,4\n");
  expect_near(current_ucs(s).origin, {3, 4, 0});
  (void)typed(s, "ucs w\nucs.3point\n\n0,1\n\n");
  expect_near(current_ucs(s).x_axis, {0, 1, 0});

  (void)typed(s, "ucs w\nucs ob 20,20");
  EXPECT_EQ(prompt(s).message, "Select object to align UCS");
  cancel(s);
  (void)typed(s, "ucs w\nucs ob 9,0\n");
  expect_near(current_ucs(s).origin, {10, 0, 0});
  expect_near(current_ucs(s).x_axis, {-1, 0, 0});
  (void)line;
}

// ---- the named table ------------------------------------------------------------------------

TEST(NamedUcs, NamesThatCanBeSaved) {
  struct Case {
    std::string text;
    std::string want;  // the name, or the message
    bool ok;
  };
  const std::vector<Case> cases{
      {"  Front ", "Front", true},
      {std::string(255, 'n'), std::string(255, 'n'), true},
      {std::string(256, 'n'), "A UCS name has at most 255 characters.", false},
      {std::string(300, '*'), "A UCS name has at most 255 characters.", false},
      {"a,b", "\"a,b\" is not a valid UCS name.", false},
      {"a*", "\"a*\" is not a valid UCS name.", false},
      {"a:b", "\"a:b\" is not a valid UCS name.", false},
      {"a\tb", "\"a\tb\" is not a valid UCS name.", false},
      {"world", "\"World\" is the World UCS; save under another name.", false},
      {"*WORLD*", "\"World\" is the World UCS; save under another name.", false},
      {"   ", "A UCS name is required.", false},
  };
  for (const Case& c : cases) {
    const auto v = validate_ucs_name(c.text);
    ASSERT_EQ(v.has_value(), c.ok) << c.text;
    EXPECT_EQ(c.ok ? *v : v.error(), c.want) << c.text;
  }
  EXPECT_TRUE(ucs_name_matches("f*,top", "FRONT"));
  EXPECT_TRUE(ucs_name_matches("f*,top", "Top"));
  EXPECT_FALSE(ucs_name_matches(" , ,", "x"));
  EXPECT_FALSE(ucs_name_matches("", "x"));
}

TEST(NamedUcs, RedefiningTakesTheNameFromWhatItNoLongerDescribes) {
  Session s = engine_test::session_with_drawing();
  ASSERT_TRUE(set_current_ucs(s, Ucs{{1, 0, 0}, {1, 0, 0}, {0, 1, 0}}, ""));
  ASSERT_TRUE(save_named_ucs(s, " Front ", false));
  EXPECT_EQ(current_named_ucs(s).name, "Front");
  EXPECT_EQ(save_named_ucs(s, "FRONT", false).error(), "UCS \"FRONT\" already exists.");
  // Moving the origin leaves the current UCS unnamed and Front in the previous list.
  ASSERT_TRUE(set_current_ucs(s, Ucs{{7, 0, 0}, {1, 0, 0}, {0, 1, 0}}, ""));
  ASSERT_EQ(drawing(s).ucs_history.back().name, "Front");
  ASSERT_TRUE(save_named_ucs(s, "FRONT", true));
  EXPECT_EQ(drawing(s).ucs_list.at(0).name, "Front");  // the spelling stays
  expect_near(drawing(s).ucs_list.at(0).origin, {7, 0, 0});
  EXPECT_EQ(current_named_ucs(s).name, "Front");
  for (const NamedUcs& entry : drawing(s).ucs_history)
    if (entry.origin == Vec3{1, 0, 0}) EXPECT_EQ(entry.name, "") << "a stale entry keeps no name";

  // Deleting Front while a layout's UCS is the world UCS named Front removes that UCS.
  doc::Drawing& d = **active_drawing_mut(s);
  d.layouts.push_back(doc::new_layout("Sheet", 1));
  store_ucs_of_space(d, doc::SpaceRef::paper("Sheet"), world_ucs(), "Front");
  ASSERT_TRUE(doc::find_layout(drawing(s).layouts, "Sheet")->ucs);
  EXPECT_EQ(delete_named_ucs(s, "f*,nothing"), std::size_t{1});
  EXPECT_FALSE(doc::find_layout(drawing(s).layouts, "Sheet")->ucs);
  EXPECT_EQ(delete_named_ucs(s, " , "), std::size_t{0});
  EXPECT_EQ(list_named_ucs(s, "*"), "Current ucs name:  *NO NAME*\nSaved coordinate systems:\n\n(none)");
}

TEST(NamedUcs, ListingLimitAndRecordsThatCannotBeUsed) {
  Session s = engine_test::session_with_drawing();
  doc::Drawing& d = **active_drawing_mut(s);
  d.ucs_list.push_back(NamedUcs{"Side", {1, 2, 3}, {0, 1, 0}, {-1, 0, 0}});
  d.ucs_list.push_back(NamedUcs{"Bad", {0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
  EXPECT_EQ(list_named_ucs(s, "*"),
            "Current ucs name:  *WORLD*\nSaved coordinate systems:\n\nSide\n    Origin = <1.0000,2.0000,3.0000>, X Axis = "
            "<0.0000,1.0000,0.0000>\n    Y Axis = <-1.0000,0.0000,0.0000>, Z Axis = <0.0000,0.0000,1.0000>\n\nBad\n    "
            "Its axes are unusable.");
  EXPECT_EQ(restore_named_ucs(s, "bad").error(), "Cannot find UCS \"bad\".");
  d.ucs_list.push_back(NamedUcs{"Up", {0, 0, 0}, {1, 0, 0}, {0, 0, 1}});
  EXPECT_EQ(restore_named_ucs(s, "up").error(), "UCS \"Up\" is tilted out of the XY plane, which is not available yet.");

  doc::Drawing& full = **active_drawing_mut(s);
  while (full.ucs_list.size() < kNamedUcsLimit) full.ucs_list.push_back(NamedUcs{"n" + std::to_string(full.ucs_list.size())});
  EXPECT_EQ(save_named_ucs(s, "Another", false).error(), "A drawing keeps at most 10000 named UCSs.");
  EXPECT_TRUE(save_named_ucs(s, "Side", true));
  EXPECT_EQ(drawing(s).ucs_list.size(), kNamedUcsLimit);

  Session none = new_session();
  EXPECT_EQ(save_named_ucs(none, "X", false).error(), "no active document");
  EXPECT_EQ(list_named_ucs(none, "*"), "");
}

// ---- construction ---------------------------------------------------------------------------

TEST(UcsConstruction, PointsAndObjects) {
  const Ucs turned{{0, 0, 0}, {std::cos(kPi / 6), std::sin(kPi / 6), 0}, {-std::sin(kPi / 6), std::cos(kPi / 6), 0}};
  const auto moved = ucs_from_three_points(turned, {10, 0, 0}, std::nullopt, Vec3{1, 1, 0});
  ASSERT_TRUE(moved);
  expect_near(moved->x_axis, turned.x_axis);
  expect_near(moved->origin, {10, 0, 0});
  const auto x_only = ucs_from_three_points(world_ucs(), {0, 0, 0}, Vec3{0, 5, 0}, std::nullopt);
  ASSERT_TRUE(x_only);
  expect_near(x_only->y_axis, {-1, 0, 0});
  EXPECT_FALSE(ucs_from_three_points(world_ucs(), {1, 1, 0}, Vec3{1, 1, 0}, std::nullopt));

  Session s = engine_test::session_with_drawing();
  const doc::Handle line = add(s, doc::make_kind(doc::Line{{0, 0, 0}, {10, 0, 0}}));
  const doc::Handle arc = add(s, doc::make_kind(doc::Arc{{0, 0, 0}, 5, 0, kPi / 2}));
  const doc::Handle circle = add(s, doc::make_kind(doc::Circle{{3, 3, 0}, 1}));
  const doc::Handle poly = add(s, doc::make_kind(doc::LwPolyline{{{{1, 1}, 0, 0, 0}, {{1, 1}, 0, 0, 0}, {{1, 4}, 0, 0, 0}},
                                                                true, 0, 2, false}));
  const doc::Handle text = add(s, doc::make_kind(doc::Text{.insert = {2, 2, 0}, .rotation = kPi}));
  const doc::Handle face = add(s, doc::make_kind(doc::Face3d{{Vec3{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}}}));
  const doc::Handle mtext = add(s, doc::make_kind(doc::MText{}));
  doc::Entity flipped = doc::entity_from_kind(doc::make_kind(doc::Circle{{0, 0, 0}, 1}));
  flipped.common.extrusion = {0, 0, -1};
  const doc::Handle down = *doc::add_entity(**active_drawing_mut(s), doc::SpaceRef::model(), flipped.common, flipped.kind);

  struct Case {
    doc::Handle h;
    std::optional<Vec2> pick;
    Vec3 origin, x_axis;
  };
  const std::vector<Case> cases{
      {line, Vec2{9, 1}, {10, 0, 0}, {-1, 0, 0}}, {line, Vec2{5, 0}, {0, 0, 0}, {1, 0, 0}},
      {line, std::nullopt, {0, 0, 0}, {1, 0, 0}}, {arc, Vec2{0, 4}, {0, 0, 0}, {0, 1, 0}},
      {arc, Vec2{4, 1}, {0, 0, 0}, {1, 0, 0}},    {circle, Vec2{3, 3}, {3, 3, 0}, {1, 0, 0}},
      {circle, Vec2{3, 5}, {3, 3, 0}, {0, 1, 0}}, {poly, std::nullopt, {1, 1, 2}, {0, 1, 0}},
      {text, std::nullopt, {2, 2, 0}, {-1, 0, 0}},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(set_current_ucs(s, world_ucs(), ""));
    ASSERT_TRUE(set_ucs_from_object(s, c.h, c.pick)) << doc::handle_hex(c.h);
    expect_near(current_ucs(s).origin, c.origin, doc::handle_hex(c.h).c_str());
    expect_near(current_ucs(s).x_axis, c.x_axis, doc::handle_hex(c.h).c_str());
  }
  EXPECT_EQ(set_ucs_from_object(s, face, std::nullopt).error().to_string(),
            "That face lies out of the XY plane; a UCS out of it is not available yet.");
  EXPECT_EQ(set_ucs_from_object(s, down, std::nullopt).error().to_string(),
            "That object lies in a tilted plane; a UCS out of the XY plane is not available yet.");
  EXPECT_TRUE(set_ucs_from_object(s, mtext, std::nullopt).error().to_string().starts_with("The UCS can't be lined up"));
  EXPECT_EQ(set_ucs_from_object(s, doc::Handle{0xFFFFF}, std::nullopt).error().to_string(), "No such object.");

  // The view's twist, and UCSAXISANG stored as a real.
  set_document_view(*active_slot(s), View{{0, 0}, 10, 2 * kPi + 0.1});
  expect_near(view_ucs(s).x_axis, {std::cos(0.1), -std::sin(0.1), 0});
  doc::set_header_real(active_drawing_mut(s).value()->header, "UCSAXISANG", 45.6);
  EXPECT_EQ(ucs_axis_angle_default(s), 46.0);
  EXPECT_EQ(tilt_unavailable_message("ZA"), "UCS ZAxis tilts the UCS out of the XY plane, which is not available yet.");
  EXPECT_EQ(tilt_unavailable_message("Face"), "UCS Face tilts the UCS out of the XY plane, which is not available yet.");
}

// ---- actions ----------------------------------------------------------------------------------

TEST(UcsActions, ArgumentsAndResults) {
  Session s = engine_test::session_with_drawing();
  const std::vector<std::pair<json, std::string>> errors{
      {json::object(), "invalid parameters for `ucs`: `origin` ([x, y] or [x, y, z]) is required"},
      {{{"option", "o"}}, "invalid parameters for `ucs`: unknown option `o`"},
      {{{"origin", {0, 0}}, {"xyPoint", {0, 1}}}, "invalid parameters for `ucs`: `xyPoint` needs `xPoint`"},
      {{{"origin", json::array({0, 0, "z"})}}, "invalid parameters for `ucs`: `origin` must be a finite point [x, y] or [x, y, z]"},
      {{{"origin", {{"x", 1}}}}, "invalid parameters for `ucs`: `origin` must be a finite point [x, y] or [x, y, z]"},
      {{{"option", "z"}, {"angle", "90"}}, "invalid parameters for `ucs`: `angle` must be a finite number of degrees"},
      {{{"option", "previous"}}, "invalid parameters for `ucs`: there is no previous UCS"},
      {{{"option", "zaxis"}}, "invalid parameters for `ucs`: UCS ZAxis tilts the UCS out of the XY plane, which is not available yet."},
      {{{"option", "named"}, {"action", "rename"}}, "invalid parameters for `ucs`: unknown named action `rename` (restore, save, delete or list)"},
      {{{"option", "named"}, {"action", "save"}, {"name", "a|b"}}, "invalid parameters for `ucs`: \"a|b\" is not a valid UCS name."},
      {{{"option", "object"}}, "invalid parameters for `ucs`: `handle` (the object) is required"},
      {{{"origin", {0, 0}}, {"xPoint", {0, 0}}}, "Those points don't define a UCS: they lie on one line."},
  };
  for (const auto& [args, text] : errors) EXPECT_EQ(outcome(s, "ucs", args), text) << args.dump();
  EXPECT_TRUE(is_world_ucs(current_ucs(s)));
  EXPECT_TRUE(drawing(s).ucs_history.empty());

  auto r = execute_action(s, "ucs", {{"option", "3point"}, {"origin", {1, 2}}});
  ASSERT_TRUE(r);
  EXPECT_EQ((*r)["ucs"], json::parse(R"({"name":"","origin":[1.0,2.0,0.0],"world":false,"xAxis":[1.0,0.0,0.0],"yAxis":[0.0,1.0,0.0]})"));
  ASSERT_TRUE(execute_action(s, "ucs.world", {{"option", "view"}}));
  EXPECT_TRUE(is_world_ucs(current_ucs(s)));
  r = execute_action(s, "ucs", {{"option", " World "}});
  ASSERT_TRUE(r);
  EXPECT_EQ((*r)["ucs"]["world"], true);
  r = execute_action(s, "ucs.z", {{"angle", nullptr}});
  ASSERT_TRUE(r);
  EXPECT_NEAR((*r)["ucs"]["xAxis"][1].get<double>(), 1.0, 1e-12);
  ASSERT_TRUE(execute_action(s, "ucs", {{"option", "named"}, {"action", "save"}, {"name", "Turned"}}));
  r = execute_action(s, "ucs", {{"option", "named"}, {"action", "list"}});
  ASSERT_TRUE(r);
  EXPECT_NE((*r)["list"].get<std::string>().find("\n\nTurned\n"), std::string::npos);
  r = execute_action(s, "ucs", {{"option", "NA"}, {"action", "delete"}});
  ASSERT_TRUE(r);
  EXPECT_EQ((*r)["deleted"], 0);
  r = execute_action(s, "ucs", {{"option", "named"}, {"action", "d"}, {"name", "turned"}});
  EXPECT_EQ((*r)["deleted"], 1);
  const doc::Handle line = add(s, doc::make_kind(doc::Line{{0, 0, 0}, {0, 3, 0}}));
  r = execute_action(s, "ucs", {{"option", "ob"}, {"handle", doc::handle_hex(line)}, {"at", {0, 3}}});
  ASSERT_TRUE(r);
  EXPECT_EQ((*r)["ucs"]["origin"], json::parse("[0.0,3.0,0.0]"));

  std::vector<std::string> ids;
  for (const ActionDescriptor& a : all_actions())
    if (a.id.starts_with("ucs")) ids.emplace_back(a.id);
  EXPECT_EQ(ids, (std::vector<std::string>{"ucs", "ucs.world", "ucs.origin", "ucs.3point", "ucs.view", "ucs.z", "ucsicon"}));
  EXPECT_TRUE(find_action("ucs.3point")->factory);
  EXPECT_FALSE(find_action("ucs.view")->factory);
}

TEST(UcsIcon, TheSettingAndItsCommand) {
  Session s = engine_test::session_with_drawing();
  doc::Drawing& d = **active_drawing_mut(s);
  doc::remove_header_var(d.header.mut(), "UCSICON");
  EXPECT_EQ(*execute_action(s, "ucsicon", json::object()), json::parse(R"({"on":true,"origin":true})"));
  EXPECT_EQ(doc::header_var(drawing(s).header, "UCSICON"), nullptr);  // nothing written
  EXPECT_EQ(*execute_action(s, "ucsicon", {{"on", false}}), json::parse(R"({"on":false,"origin":true})"));
  EXPECT_EQ(doc::header_int(drawing(s).header, "UCSICON", -9), 2);
  EXPECT_EQ(outcome(s, "ucsicon", {{"origin", "yes"}}), "invalid parameters for `ucsicon`: `origin` must be true or false, got \"yes\"");
  EXPECT_EQ(doc::header_int(drawing(s).header, "UCSICON", -9), 2);
  for (const auto& [stored, setting] : {std::pair{7, 3}, std::pair{-1, 0}}) {
    doc::set_header_int(active_drawing_mut(s).value()->header, "UCSICON", stored);
    EXPECT_EQ(ucs_icon_setting(s), setting);
  }
  (void)typed(s, "ucsicon");
  EXPECT_EQ(prompt(s).default_text, std::optional<std::string>("OFF"));
  EXPECT_TRUE(has(typed(s, "s"), "UCSICON Selectable is not available yet."));
  (void)typed(s, "on");
  EXPECT_FALSE(active(s));
  EXPECT_EQ(ucs_icon_setting(s), 1);

  Session none = new_session();
  EXPECT_TRUE(set_ucs_icon(none, true, std::nullopt));
  EXPECT_EQ(set_ucs_icon(none, false, std::nullopt).error().to_string(), "no active document");
}

TEST(CalcNumber, PlainNumbers) {
  struct Case {
    double x;
    const char* text;
  };
  for (const Case& c : {Case{0, "0"}, Case{-0.0, "0"}, Case{28, "28"}, Case{2.5, "2.5"}, Case{1.0 / 3, "0.3333333333"},
                        Case{1e-6, "0.000001"}, Case{2.0 / 3, "0.6666666667"}, Case{1e15, "1e15"},
                        Case{999999999999999, "999999999999999"}, Case{0.0000001, "1e-7"}, Case{-1234.5, "-1234.5"},
                        Case{0.1 + 0.2, "0.3"}, Case{1.5e-7, "1.5e-7"}, Case{-2.25e20, "-2.25e20"}})
    EXPECT_EQ(format_calc_number(c.x), c.text) << c.x;
}

}  // namespace ucs_family_tests
