// Entries at a prompt that selects objects: picks and implied windows, the area words and their
// sub-prompts, the ready-made selections, groups and the single-pick option.

#include <gtest/gtest.h>

#include <numbers>
#include <string>
#include <vector>

#include "doc/drawing.hpp"
#include "doc/placement.hpp"
#include "engine/command/cmdline.hpp"
#include "engine/command/state.hpp"
#include "engine/document/view.hpp"
#include "engine/input/input.hpp"
#include "engine/input/selection.hpp"
#include "engine/input/selection_state.hpp"
#include "engine/session/document.hpp"
#include "engine/session/profile.hpp"
#include "input_test_util.hpp"
#include "session_test_util.hpp"

using namespace ovik::engine;
using ovik::doc::Handle;
using ovik::geom::Vec2;

namespace {

Handle add_input_line(Session& s, Vec2 a, Vec2 b, std::string layer = "0") {
  ovik::doc::EntityCommon common;
  common.layer = std::move(layer);
  return *ovik::doc::add_entity(input_test::drawing_of(s), ovik::doc::SpaceRef::model(), std::move(common),
                                ovik::doc::make_kind(ovik::doc::Line{{a.x, a.y, 0}, {b.x, b.y, 0}}));
}

// A drawing with two short lines: A along the X axis near the origin, B up and to the right. The
// default view makes a pick radius of about 0.06.
struct InputSelectionFixture {
  Session s = input_test::session_with_drawing();
  Handle a = add_input_line(s, {0, 0}, {1, 0});
  Handle b = add_input_line(s, {5, 5}, {6, 5});
  std::shared_ptr<input_test::Recording> rec = input_test::install_recorder(s);

  InputSelectionFixture() {
    rec->prompt = Prompt("Select objects", PromptAccepts{.point = true, .select = true, .enter = true});
  }
  CommandResult<void> pick(Vec2 p) { return parse_input(s, CommandInput::point(p)); }
  std::vector<std::vector<Handle>> selections() const {
    std::vector<std::vector<Handle>> out;
    for (const auto& in : rec->inputs) {
      if (const auto* sel = in.get_if<CommandInput::Selection>()) out.push_back(sel->handles);
    }
    return out;
  }
  std::string prompt_line() const { return prompt_text(*pending_prompt(s)); }
};

using InputSel = std::vector<std::vector<Handle>>;

}  // namespace

TEST(InputSelectionWords, AreaModesPointsAndPrompts) {
  struct Case {
    const char* text;
    std::optional<AreaMode> mode;
  };
  const Case cases[] = {
      {"w", AreaMode::Window},          {"WINDOW", AreaMode::Window},     {" c ", AreaMode::Crossing},
      {"crossing", AreaMode::Crossing}, {"f", AreaMode::Fence},           {"Fence", AreaMode::Fence},
      {"wp", AreaMode::WindowPolygon},  {"wpolygon", AreaMode::WindowPolygon},
      {"cp", AreaMode::CrossingPolygon}, {"CPolygon", AreaMode::CrossingPolygon},
      {"box", AreaMode::Box},           {"g", AreaMode::Group},           {"group", AreaMode::Group},
      {"b", std::nullopt},              {"cr", std::nullopt},             {"win", std::nullopt},
      {"", std::nullopt},               {"boxes", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto area = parse_area_mode(c.text);
    ASSERT_EQ(area.has_value(), c.mode.has_value()) << c.text;
    if (area) {
      EXPECT_EQ(area->mode, static_cast<std::uint8_t>(*c.mode)) << c.text;
      EXPECT_TRUE(area->points.empty());
    }
  }

  AreaSelection w = *parse_area_mode("w");
  EXPECT_EQ(prompt_text(area_selection_prompt(w)), "Specify first corner:");
  EXPECT_FALSE(push_area_point(w, {1, 1}));
  EXPECT_FALSE(push_area_point(w, {NAN, 1}));  // ignored
  Prompt second = area_selection_prompt(w);
  EXPECT_EQ(prompt_text(second), "Specify opposite corner:");
  EXPECT_TRUE(second.rectangle);
  EXPECT_EQ(second.base_point, (Vec2{1, 1}));
  EXPECT_TRUE(push_area_point(w, {2, 2}));

  AreaSelection f = *parse_area_mode("f");
  EXPECT_EQ(prompt_text(area_selection_prompt(f)), "Specify first fence point:");
  EXPECT_FALSE(push_area_point(f, {0, 0}));
  EXPECT_FALSE(push_area_point(f, {1, 0}));
  EXPECT_EQ(prompt_text(area_selection_prompt(f)), "Specify next fence point or [Undo]:");
  AreaSelection p = *parse_area_mode("cp");
  EXPECT_EQ(prompt_text(area_selection_prompt(p)), "Specify first polygon point:");
  push_area_point(p, {0, 0});
  EXPECT_EQ(prompt_text(area_selection_prompt(p)), "Specify endpoint of line or [Undo]:");
  const Prompt g = area_selection_prompt(*parse_area_mode("g"));
  EXPECT_EQ(prompt_text(g), "Enter group name:");
  EXPECT_EQ(g.accepts, (PromptAccepts{.text = true, .enter = true}));

  // At most 10000 points are kept.
  AreaSelection many = *parse_area_mode("f");
  for (int i = 0; i < 10005; ++i) push_area_point(many, {double(i), 0});
  EXPECT_EQ(many.points.size(), kAreaPointLimit);
}

TEST(InputSelection, PicksAndImpliedWindows) {
  InputSelectionFixture f;
  // A pick on A selects it.
  ASSERT_TRUE(f.pick({0.5, 0.01}));
  // A miss holds a corner; to the right it is a window, to the left a crossing.
  ASSERT_TRUE(f.pick({3, 3}));
  EXPECT_EQ(f.s.selection_entry->implied_window_corner, (Vec2{3, 3}));
  EXPECT_TRUE(f.rec->inputs.size() == 1);
  ASSERT_TRUE(f.pick({7, 7}));
  ASSERT_TRUE(f.pick({2, 1}));
  ASSERT_TRUE(f.pick({0.5, -1}));
  // The same drag to the right is a window, which A does not fit in.
  ASSERT_TRUE(f.pick({0.5, -1}));
  ASSERT_TRUE(f.pick({2, 1}));
  EXPECT_EQ(f.selections(), (InputSel{{f.a}, {f.b}, {f.a}, {}}));
  EXPECT_FALSE(f.s.selection_entry->implied_window_corner);

  // With the view turned half round, left and right change places.
  InputSelectionFixture t;
  DocumentSlot& slot = *active_slot(t.s);
  View v = current_view(slot);
  v.twist = std::numbers::pi;
  set_document_view(slot, v);
  EXPECT_TRUE(corner_is_left(t.s, {0, 0}, {1, 0}));
  ASSERT_TRUE(t.pick({0.5, -1}));
  ASSERT_TRUE(t.pick({2, 1}));
  EXPECT_EQ(t.selections(), (InputSel{{t.a}}));
  // Cancel drops a held corner and reaches the command.
  ASSERT_TRUE(t.pick({3, 3}));
  ASSERT_TRUE(parse_input(t.s, CommandInput::cancel()));
  EXPECT_FALSE(t.s.selection_entry->implied_window_corner);
}

TEST(InputSelection, AreaWordsCollectPoints) {
  {
    // "W", one point, Enter: nothing selected, and the selection prompt is back.
    InputSelectionFixture f;
    input_test::type_tokens(f.s, {"W", "4,4"});
    EXPECT_EQ(f.prompt_line(), "Specify opposite corner:");
    EXPECT_EQ(command_line_prompt(f.s), "RECORD Specify opposite corner:");
    input_test::type_tokens(f.s, {""});
    EXPECT_TRUE(f.rec->inputs.empty());
    EXPECT_FALSE(f.s.selection_entry->area_selection);
    EXPECT_EQ(f.prompt_line(), "Select objects:");
  }
  {
    // "F", three points, "Undo", Enter: a fence through the first two points.
    InputSelectionFixture f;
    input_test::type_tokens(f.s, {"F", "0.5,-1", "0.5,1", "5.5,6", "u"});
    EXPECT_EQ(f.s.selection_entry->area_selection->points.size(), 2u);
    input_test::type_tokens(f.s, {"hello"});
    EXPECT_TRUE(input_test::printed(f.s, "Invalid point."));
    input_test::type_tokens(f.s, {""});
    EXPECT_EQ(f.selections(), (InputSel{{f.a}}));
    EXPECT_FALSE(f.s.selection_entry->area_selection);
  }
  {
    // "WP" with two points selects nothing; with three it takes what lies inside.
    InputSelectionFixture f;
    input_test::type_tokens(f.s, {"wp", "-1,-1", "2,2", ""});
    EXPECT_TRUE(f.rec->inputs.empty());
    input_test::type_tokens(f.s, {"wp", "-1,-1", "2,-1", "2,2", "-1,2", ""});
    EXPECT_EQ(f.selections(), (InputSel{{f.a}}));
  }
  {
    // Crossing and box end at their second corner; a box drawn leftwards is a crossing.
    InputSelectionFixture f;
    input_test::type_tokens(f.s, {"c", "0.5,-1", "2,1"});
    // A corner given through point modifiers reaches the area too.
    input_test::type_tokens(f.s, {"c", "from", "0.5,-1", "@0,0", "m2p", "1,1", "3,1"});
    input_test::type_tokens(f.s, {"box", "2,1", "0.5,-1"});
    input_test::type_tokens(f.s, {"box", "0.5,-1", "2,1"});  // a window that holds nothing: consumed
    input_test::type_tokens(f.s, {"_cp", "0.5,-1", "2,-1", "2,1", "0.5,1", ""});
    EXPECT_EQ(f.selections(), (InputSel{{f.a}, {f.a}, {f.a}, {f.a}}));
  }
  {
    // A selection or Cancel ends the area and goes on.
    InputSelectionFixture f;
    input_test::type_tokens(f.s, {"f", "0,0"});
    ASSERT_TRUE(parse_input(f.s, CommandInput::selection({f.b})));
    EXPECT_FALSE(f.s.selection_entry->area_selection);
    EXPECT_EQ(f.selections(), (InputSel{{f.b}}));
  }
}

TEST(InputSelection, ReadyMadeSelectionsAndOptions) {
  InputSelectionFixture f;
  f.rec->prompt.keywords = {"All", "Remove"};
  active_slot(f.s)->previous_selection = {f.b};
  input_test::type_tokens(f.s, {"all", "l", "LAST", "p", "_previous", "αλλ"});
  EXPECT_EQ(f.selections(), (InputSel{{f.a, f.b}, {f.b}, {f.b}, {f.b}, {f.b}, {f.a, f.b}}));
  // Options that change nothing are used up; the command's own keywords pass.
  input_test::type_tokens(f.s, {"m", "AUTO", "r"});
  ASSERT_EQ(f.rec->inputs.size(), 7u);
  EXPECT_EQ(f.rec->inputs.back(), CommandInput::keyword("Remove"));
  // Single: the first pick that selects something ends the selection.
  f.rec->inputs.clear();
  input_test::type_tokens(f.s, {"si"});
  EXPECT_TRUE(f.s.selection_entry->single_selection);
  ASSERT_TRUE(f.pick({3, 3}));  // a miss selects nothing: still single
  ASSERT_TRUE(f.pick({3.1, 3}));
  EXPECT_TRUE(f.s.selection_entry->single_selection);
  ASSERT_TRUE(f.pick({0.5, 0}));
  EXPECT_FALSE(f.s.selection_entry->single_selection);
  ASSERT_EQ(f.rec->inputs.size(), 3u);
  EXPECT_EQ(f.rec->inputs[1], CommandInput::selection({f.a}));
  EXPECT_EQ(f.rec->inputs[2], CommandInput::enter());
}

TEST(InputSelection, Groups) {
  InputSelectionFixture f;
  const Handle c = add_input_line(f.s, {10, 10}, {11, 10});
  input_test::drawing_of(f.s).groups.push_back(ovik::doc::Group{"Pair", "", {f.a, c}, true});
  // Picking a member brings the selectable group along (PICKSTYLE 1).
  ASSERT_TRUE(f.pick({0.5, 0}));
  f.s.settings->profile.pickstyle = 0;
  ASSERT_TRUE(f.pick({0.5, 0}));
  // The group word asks for a name.
  input_test::type_tokens(f.s, {"g"});
  EXPECT_EQ(f.prompt_line(), "Enter group name:");
  ASSERT_TRUE(f.pick({1, 1}));
  EXPECT_TRUE(input_test::printed(f.s, "Invalid group name."));
  input_test::type_tokens(f.s, {"nosuch"});
  EXPECT_TRUE(input_test::printed(f.s, "No group named \"nosuch\"."));
  EXPECT_EQ(f.prompt_line(), "Select objects:");
  input_test::type_tokens(f.s, {"group", "PAIR"});
  input_test::type_tokens(f.s, {"g", ""});
  EXPECT_FALSE(f.s.selection_entry->area_selection);
  EXPECT_EQ(f.selections(), (InputSel{{f.a, c}, {f.a}, {f.a, c}}));

  // Selecting by group name leaves out members elsewhere and unselectable ones.
  const ovik::doc::Drawing& d = *active_drawing(f.s);
  EXPECT_EQ(select_group_by_name(d, ovik::doc::SpaceRef::model(), {}, " pair "), (std::vector<Handle>{f.a, c}));
  EXPECT_EQ(select_group_by_name(d, ovik::doc::SpaceRef::model(), {}, "none"), std::nullopt);
  EXPECT_EQ(select_group_by_name(d, ovik::doc::SpaceRef::paper("Nowhere"), {}, "pair"), std::nullopt);
}

TEST(InputSelection, NeedsADocument) {
  Session s = new_session();
  auto rec = input_test::install_recorder(s);
  rec->prompt = Prompt("Select objects", PromptAccepts{.point = true, .select = true, .enter = true});
  const auto r = parse_input(s, CommandInput::point({1, 1}));
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().is<CommandError::NoActiveDocument>());
  const auto w = read_point_input(s, "all", true);
  ASSERT_FALSE(w);
  EXPECT_TRUE(w.error().is<CommandError::NoActiveDocument>());
  // Enter needs nothing.
  EXPECT_TRUE(parse_input(s, CommandInput::enter()));
}

TEST(InputSelection, ViewportsOfALayoutAtAPoint) {
  ovik::doc::Drawing d = ovik::doc::new_drawing();
  d.layouts.push_back(ovik::doc::new_layout("Sheet", 1));
  const auto add_viewport = [&](ovik::geom::Vec3 centre, double w, double h, Vec2 view, double view_h, bool on,
                                std::string layer) {
    ovik::doc::Viewport vp;
    vp.center = centre;
    vp.width = w;
    vp.height = h;
    vp.viewCenter = view;
    vp.viewHeight = view_h;
    vp.on = on;
    ovik::doc::EntityCommon common;
    common.layer = std::move(layer);
    return *ovik::doc::add_entity(d, ovik::doc::SpaceRef::paper("Sheet"), std::move(common),
                                  ovik::doc::make_kind(std::move(vp)));
  };
  // Scale 0.5: a 10 x 10 paper window shows 20 x 20 of model space around (100, 100).
  const Handle near = add_viewport({5, 5, 0}, 10, 10, {100, 100}, 20, true, "0");
  add_viewport({5, 5, 0}, 10, 10, {100, 100}, 20, false, "0");  // off
  ovik::doc::ensure_layer(d, "frozen");
  ovik::doc::find_layer_mut(d, "frozen")->frozen = true;
  add_viewport({5, 5, 0}, 10, 10, {100, 100}, 20, true, "frozen");
  add_viewport({5, 5, 0}, 10, 10, {100, 100}, 0, true, "0");  // no view height
  EXPECT_EQ(layout_viewports_at(d, "Sheet", {109, 91}, 0.5), (std::vector<Handle>{near}));
  EXPECT_EQ(layout_viewports_at(d, "Sheet", {110.4, 100}, 0.5), (std::vector<Handle>{near}));
  EXPECT_TRUE(layout_viewports_at(d, "Sheet", {112, 100}, 0.5).empty());
  EXPECT_TRUE(layout_viewports_at(d, "Other", {100, 100}, 0.5).empty());
}

TEST(InputSelection, TypedLineThroughASelectingCommand) {
  // "tsel" is the test command that selects objects and then acts on them (test_commands.cpp).
  InputSelectionFixture f;
  f.s.command->active_command.reset();
  const std::size_t before = engine_test::command_log().size();
  ASSERT_TRUE(submit_line(f.s, "tsel c 0.5,-1 2,1 w 4,4 7,7 r l "));
  EXPECT_FALSE(f.s.command->active_command);
  ASSERT_EQ(engine_test::command_log().size(), before + 1);
  EXPECT_EQ(engine_test::command_log().back(), "tselact:1");  // A, then B added and removed again
  EXPECT_TRUE(input_test::printed(f.s, "1 found, 2 total"));
}
