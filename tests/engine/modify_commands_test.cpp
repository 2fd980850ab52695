// MOVE, COPY, ROTATE, SCALE and MIRROR typed at the command line: their prompts, options and
// refusals, the values they remember between runs, and one undo step per command.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "doc/header.hpp"
#include "engine/command/actions.hpp"
#include "engine/command/cmdline.hpp"
#include "engine/command/guard.hpp"
#include "engine/command/state.hpp"
#include "engine/input/input.hpp"
#include "engine/session/output.hpp"
#include "modify_test_util.hpp"
#include "session_test_util.hpp"

namespace modify_commands_tests {

using namespace ovik::engine;
using namespace modify_test;

// The last line the entry printed (a refused entry prints why), or none.
std::optional<std::string> type(Session& s, std::string_view entry) {
  const std::size_t before = s.output->lines.size();
  CommandResult<void> r = submit_line(s, entry);
  if (!r) return r.error().to_string();
  if (s.output->lines.size() == before) return std::nullopt;
  return s.output->lines.back();
}

void type_all(Session& s, std::initializer_list<std::string_view> entries) {
  for (std::string_view e : entries) {
    CommandResult<void> r = submit_line(s, e);
    EXPECT_TRUE(r) << "\"" << e << "\": " << r.error().to_string();
  }
}

struct Expected {
  std::string message;
  std::vector<std::string> keywords;
  std::optional<std::string> default_text;
};

void expect_prompt(const Session& s, const Expected& e) {
  const std::optional<Prompt> p = pending_prompt(s);
  ASSERT_TRUE(p) << e.message;
  EXPECT_EQ(p->message, e.message);
  EXPECT_EQ(p->keywords, e.keywords) << e.message;
  EXPECT_EQ(p->default_text, e.default_text) << e.message;
}

bool running(const Session& s) { return s.command->active_command.has_value(); }

// A session with one line (1,0)-(2,0), selected when `pick_first`.
struct OneLine {
  Session s = engine_test::session_with_drawing();
  doc::Handle line = add_line(s, 1, 0, 2, 0);
};

TEST(ModifyCommands, MovePromptsAndDisplacement) {
  {
    OneLine t;
    type_all(t.s, {"m"});
    expect_prompt(t.s, {"Select objects", {}, std::nullopt});
    type_all(t.s, {"l", ""});
    expect_prompt(t.s, {"Specify base point", {"Displacement"}, "Displacement"});
    type_all(t.s, {""});
    expect_prompt(t.s, {"Specify displacement", {}, "0,0"});
    type_all(t.s, {"5,0"});
    EXPECT_FALSE(running(t.s));
    expect_line(t.s, t.line, 6, 0, 7, 0);
    EXPECT_EQ(undo_steps(t.s), 1u);
  }
  {
    // A zero displacement changes nothing and records nothing.
    OneLine t;
    set_selection(t.s, {t.line});
    type_all(t.s, {"move", "d", ""});
    EXPECT_FALSE(running(t.s));
    expect_line(t.s, t.line, 1, 0, 2, 0);
    EXPECT_EQ(undo_steps(t.s), 0u);
    EXPECT_TRUE(active_slot(t.s)->selection.empty());
  }
  {
    // Enter at the second point takes the base point as the displacement.
    OneLine t;
    set_selection(t.s, {t.line});
    type_all(t.s, {"move", "2,3"});
    expect_prompt(t.s, {"Specify second point or <use first point as displacement>", {}, std::nullopt});
    type_all(t.s, {""});
    expect_line(t.s, t.line, 3, 3, 4, 3);
  }
  {
    OneLine t;
    set_selection(t.s, {t.line});
    type_all(t.s, {"move", "1,1", "4,5"});
    expect_line(t.s, t.line, 4, 4, 5, 4);
    EXPECT_TRUE(active_slot(t.s)->selection.empty());
  }
}

TEST(ModifyCommands, CopyPlacementsUndoAndExit) {
  OneLine t;
  set_selection(t.s, {t.line});
  type_all(t.s, {"co"});
  expect_prompt(t.s, {"Specify base point", {"Displacement", "mOde"}, "Displacement"});
  type_all(t.s, {"0,0"});
  expect_prompt(t.s, {"Specify second point", {"Array"}, "use first point as displacement"});
  type_all(t.s, {"10,0"});
  expect_prompt(t.s, {"Specify second point", {"Array", "Exit", "Undo"}, "Exit"});
  type_all(t.s, {"20,0"});
  EXPECT_EQ(engine_test::model_count(t.s), 3u);
  type_all(t.s, {"u"});
  EXPECT_EQ(engine_test::model_count(t.s), 2u);
  EXPECT_FALSE(engine_test::printed(t.s, "Command has been completely undone."));
  type_all(t.s, {"u"});
  EXPECT_EQ(engine_test::model_count(t.s), 1u);
  EXPECT_TRUE(engine_test::printed(t.s, "Command has been completely undone."));
  expect_prompt(t.s, {"Specify second point", {"Array"}, "use first point as displacement"});
  type_all(t.s, {"u", "30,0", "e"});
  EXPECT_FALSE(running(t.s));
  ASSERT_EQ(engine_test::model_count(t.s), 2u);
  expect_line(t.s, model_handles(t.s)[1], 31, 0, 32, 0);
  EXPECT_EQ(undo_steps(t.s), 1u);
  EXPECT_TRUE(active_slot(t.s)->selection.empty());
}

TEST(ModifyCommands, CopyEnterMakesOneCopyByTheBasePointOnlyBeforeTheFirst) {
  {
    OneLine t;
    set_selection(t.s, {t.line});
    type_all(t.s, {"copy", "3,4", ""});
    EXPECT_FALSE(running(t.s));
    ASSERT_EQ(engine_test::model_count(t.s), 2u);
    expect_line(t.s, model_handles(t.s)[1], 4, 4, 5, 4);
  }
  {
    OneLine t;
    set_selection(t.s, {t.line});
    type_all(t.s, {"copy", "0,0", "0,5", ""});
    EXPECT_FALSE(running(t.s));
    EXPECT_EQ(engine_test::model_count(t.s), 2u);
  }
  {
    // Displacement makes exactly one copy, even in Multiple mode.
    OneLine t;
    set_selection(t.s, {t.line});
    type_all(t.s, {"copy", "d", "3,4"});
    EXPECT_FALSE(running(t.s));
    ASSERT_EQ(engine_test::model_count(t.s), 2u);
    expect_line(t.s, model_handles(t.s)[1], 4, 4, 5, 4);
  }
}

TEST(ModifyCommands, CopyArrayAndFit) {
  struct Case {
    std::string_view base;
    std::vector<std::string_view> entries;
    std::vector<double> xs;  // where the copies start
  };
  const Case cases[] = {
      {"0,0", {"a", "4", "30,0"}, {31, 61, 91}},
      {"0,0", {"a", "4", "f", "30,0"}, {11, 21, 31}},
      {"2,0", {"a", "4", "f", "32,0"}, {11, 21, 31}},
      {"0,0", {"a", "+3", "f", "a", "5,0"}, {6, 11}},
      // Enter at the array's second point takes the base point as the step, as the plain second
      // point does: the items do not pile up on the selected objects.
      {"2,0", {"a", "3", ""}, {3, 5}},
  };
  for (const Case& c : cases) {
    OneLine t;
    set_selection(t.s, {t.line});
    type_all(t.s, {"copy", c.base});
    for (std::string_view e : c.entries) type_all(t.s, {e});
    ASSERT_TRUE(running(t.s));
    expect_prompt(t.s, {"Specify second point", {"Array", "Exit", "Undo"}, "Exit"});
    const std::vector<doc::Handle> order = model_handles(t.s);
    ASSERT_EQ(order.size(), c.xs.size() + 1);
    for (std::size_t i = 0; i < c.xs.size(); ++i) expect_line(t.s, order[i + 1], c.xs[i], 0, c.xs[i] + 1, 0);
    // One Undo takes back the whole array.
    type_all(t.s, {"u"});
    EXPECT_EQ(engine_test::model_count(t.s), 1u);
    cancel_command(t.s);
  }
}

TEST(ModifyCommands, CopyArrayItemCounts) {
  OneLine t;
  set_selection(t.s, {t.line});
  type_all(t.s, {"copy", "0,0", "a"});
  expect_prompt(t.s, {"Enter number of items to array", {}, std::nullopt});
  for (std::string_view bad : {"1", "0", "-3", "abc", "40000", "32768", "2.5", "1e3", "3,4"}) {
    EXPECT_EQ(type(t.s, bad), "Requires an integer between 2 and 32767.") << bad;
    expect_prompt(t.s, {"Enter number of items to array", {}, std::nullopt});
  }
  type_all(t.s, {"32767"});
  expect_prompt(t.s, {"Specify second point", {"Fit"}, std::nullopt});
  type_all(t.s, {"f"});
  expect_prompt(t.s, {"Specify second point", {"Array"}, std::nullopt});
  cancel_command(t.s);
  EXPECT_EQ(engine_test::model_count(t.s), 1u);

  // Enter at the item count ends the command (the selection is still the pick-first set).
  type_all(t.s, {"copy", "0,0", "a", ""});
  EXPECT_FALSE(running(t.s));
}

// One placement may make at most ten million objects; the check comes before any copy.
TEST(ModifyCommands, CopyArrayLimit) {
  Session s = engine_test::session_with_drawing();
  std::vector<doc::Handle> many;
  for (int i = 0; i < 2001; ++i) many.push_back(add_line(s, 0, i, 1, i));
  set_selection(s, many);
  type_all(s, {"copy", "0,0", "a"});
  EXPECT_EQ(type(s, "5000"),
            "The array would create 10002999 objects; the limit is 10000000. Use fewer items or select fewer objects.");
  expect_prompt(s, {"Enter number of items to array", {}, std::nullopt});
  cancel_command(s);

  many.pop_back();
  set_selection(s, many);
  type_all(s, {"copy", "0,0", "a", "5000"});
  expect_prompt(s, {"Specify second point", {"Fit"}, std::nullopt});
  cancel_command(s);
  EXPECT_EQ(engine_test::model_count(s), 2001u);
}

TEST(ModifyCommands, CopyModeIsRememberedForLaterRuns) {
  OneLine t;
  set_selection(t.s, {t.line});
  type_all(t.s, {"copy", "o"});
  expect_prompt(t.s, {"Enter a copy mode option", {"Single", "Multiple"}, "Multiple"});
  type_all(t.s, {"s"});
  expect_prompt(t.s, {"Specify base point", {"Displacement", "mOde", "Multiple"}, "Displacement"});
  type_all(t.s, {"0,0", "0,1"});
  EXPECT_FALSE(running(t.s));
  EXPECT_EQ(engine_test::model_count(t.s), 2u);
  EXPECT_TRUE(t.s.command->copy_mode_single);

  // The next COPY starts in Single mode; "Multiple" there changes only this run.
  set_selection(t.s, {t.line});
  type_all(t.s, {"copy"});
  expect_prompt(t.s, {"Specify base point", {"Displacement", "mOde", "Multiple"}, "Displacement"});
  type_all(t.s, {"m"});
  expect_prompt(t.s, {"Specify base point", {"Displacement", "mOde"}, "Displacement"});
  type_all(t.s, {"0,0", "0,2", "0,3", ""});
  EXPECT_EQ(engine_test::model_count(t.s), 4u);
  EXPECT_TRUE(t.s.command->copy_mode_single);

  // Enter in the mode entry keeps the session's mode.
  set_selection(t.s, {t.line});
  type_all(t.s, {"copy", "o"});
  expect_prompt(t.s, {"Enter a copy mode option", {"Single", "Multiple"}, "Single"});
  type_all(t.s, {"", "0,0", "0,4"});
  EXPECT_FALSE(running(t.s));
  type_all(t.s, {"copy", "l", "", "o", "m", "0,0", "0,5"});
  EXPECT_TRUE(running(t.s));
  EXPECT_FALSE(t.s.command->copy_mode_single);
}

TEST(ModifyCommands, RotatePromptsAngleAndTheLastAngle) {
  OneLine t;
  set_selection(t.s, {t.line});
  type_all(t.s, {"ro"});
  expect_prompt(t.s, {"Specify base point", {}, std::nullopt});
  type_all(t.s, {"0,0"});
  expect_prompt(t.s, {"Specify rotation angle", {"Copy", "Reference"}, "0"});
  // A point straight below the base point: 270 degrees.
  type_all(t.s, {"0,-5"});
  EXPECT_FALSE(running(t.s));
  expect_line(t.s, t.line, 0, -1, 0, -2);
  EXPECT_NEAR(t.s.command->last_rotation_angle, 1.5 * std::numbers::pi, 1e-12);

  // The next ROTATE offers it and Enter takes it.
  set_selection(t.s, {t.line});
  type_all(t.s, {"rotate", "0,0"});
  expect_prompt(t.s, {"Specify rotation angle", {"Copy", "Reference"}, "270"});
  EXPECT_EQ(type(t.s, "sideways"), "Requires an angle or point.");
  type_all(t.s, {""});
  expect_line(t.s, t.line, -1, 0, -2, 0);
  EXPECT_EQ(undo_steps(t.s), 2u);
}

TEST(ModifyCommands, RotateClockwiseAnglesCopyAndReference) {
  {
    // With ANGDIR 1 a typed 90 turns clockwise, and the default is shown as the user typed it.
    OneLine t;
    doc::set_header_int(drawing_mut(t.s).header, "ANGDIR", 1);
    set_selection(t.s, {t.line});
    type_all(t.s, {"rotate", "0,0", "90"});
    expect_line(t.s, t.line, 0, -1, 0, -2);
    set_selection(t.s, {t.line});
    type_all(t.s, {"rotate", "0,0"});
    expect_prompt(t.s, {"Specify rotation angle", {"Copy", "Reference"}, "90"});
    cancel_command(t.s);
  }
  {
    OneLine t;
    set_selection(t.s, {t.line});
    type_all(t.s, {"rotate", "0,0", "c"});
    EXPECT_TRUE(engine_test::printed(t.s, "Rotating/scaling a copy of the selected objects."));
    type_all(t.s, {"90"});
    expect_line(t.s, t.line, 1, 0, 2, 0);
    ASSERT_EQ(engine_test::model_count(t.s), 2u);
    expect_line(t.s, model_handles(t.s)[1], 0, 1, 0, 2);
  }
  {
    // Reference by two points at 45 degrees, new angle 90: a turn of 45 degrees.
    OneLine t;
    set_selection(t.s, {t.line});
    type_all(t.s, {"rotate", "0,0", "r"});
    expect_prompt(t.s, {"Specify the reference angle", {}, "0"});
    type_all(t.s, {"1,1"});
    expect_prompt(t.s, {"Specify second point", {}, std::nullopt});
    EXPECT_EQ(type(t.s, "1,1"), "The two points must differ.");
    type_all(t.s, {"2,2"});
    expect_prompt(t.s, {"Specify the new angle", {"Points"}, "0"});
    type_all(t.s, {"90"});
    EXPECT_FALSE(running(t.s));
    const double r = std::sqrt(0.5);
    expect_line(t.s, t.line, r, r, 2 * r, 2 * r);
    EXPECT_EQ(t.s.command->last_rotation_angle, 0.0);  // the Reference path leaves it
  }
  {
    // The new angle by two points.
    OneLine t;
    set_selection(t.s, {t.line});
    type_all(t.s, {"rotate", "0,0", "r", "", "p"});
    expect_prompt(t.s, {"Specify first point", {}, std::nullopt});
    type_all(t.s, {"5,5"});
    expect_prompt(t.s, {"Specify second point", {}, std::nullopt});
    type_all(t.s, {"5,9"});
    expect_line(t.s, t.line, 0, 1, 0, 2);
  }
}

TEST(ModifyCommands, ScaleFactorReferenceAndElevation) {
  {
    OneLine t;
    set_selection(t.s, {t.line});
    type_all(t.s, {"sc", "0,0"});
    expect_prompt(t.s, {"Specify scale factor", {"Copy", "Reference"}, "1.0000"});
    for (std::string_view bad : {"-2", "0", "abc"}) EXPECT_EQ(type(t.s, bad), "Requires a positive number.") << bad;
    type_all(t.s, {"0,2"});  // two units from the base point
    expect_line(t.s, t.line, 2, 0, 4, 0);
    EXPECT_EQ(t.s.command->last_scale_factor, 2.0);
    set_selection(t.s, {t.line});
    type_all(t.s, {"scale", "0,0"});
    expect_prompt(t.s, {"Specify scale factor", {"Copy", "Reference"}, "2.0000"});
    type_all(t.s, {""});
    expect_line(t.s, t.line, 4, 0, 8, 0);
    // A point on the base point ends without scaling.
    set_selection(t.s, {t.line});
    type_all(t.s, {"scale", "0,0", "0,0"});
    EXPECT_FALSE(running(t.s));
    expect_line(t.s, t.line, 4, 0, 8, 0);
    EXPECT_EQ(undo_steps(t.s), 2u);
  }
  {
    OneLine t;
    set_selection(t.s, {t.line});
    type_all(t.s, {"scale", "0,0", "r"});
    expect_prompt(t.s, {"Specify reference length", {}, "1"});
    type_all(t.s, {""});
    expect_prompt(t.s, {"Specify new length", {}, std::nullopt});
    type_all(t.s, {"3"});
    expect_line(t.s, t.line, 3, 0, 6, 0);
    EXPECT_EQ(t.s.command->last_scale_factor, 3.0);
  }
  {
    // Reference by two points; Enter at the new length scales nothing.
    OneLine t;
    set_selection(t.s, {t.line});
    type_all(t.s, {"scale", "0,0", "r", "1,1"});
    expect_prompt(t.s, {"Specify second point", {}, std::nullopt});
    EXPECT_EQ(type(t.s, "1,1"), "Requires a positive number.");
    type_all(t.s, {"1,5", ""});
    EXPECT_FALSE(running(t.s));
    expect_line(t.s, t.line, 1, 0, 2, 0);
    EXPECT_EQ(undo_steps(t.s), 0u);
  }
  {
    // The base point lies at ELEVATION.
    OneLine t;
    doc::set_header_real(drawing_mut(t.s).header, "ELEVATION", 5.0);
    const doc::Handle high = add(t.s, doc::make_kind(doc::Line{{0, 0, 7}, {1, 0, 7}}));
    set_selection(t.s, {high});
    type_all(t.s, {"scale", "0,0", "2"});
    EXPECT_EQ(line_of(t.s, high)->a.z, 9.0);
  }
}

TEST(ModifyCommands, MirrorPromptsAndTheEraseQuestion) {
  struct Case {
    std::string_view answer;
    bool erased;
  };
  const Case cases[] = {{"yep", true}, {"Y", true}, {"y", true}, {"", false}, {"n", false}, {"nope", false}, {"4,4", false}};
  for (const Case& c : cases) {
    OneLine t;
    set_selection(t.s, {t.line});
    type_all(t.s, {"mi"});
    expect_prompt(t.s, {"Specify first point of mirror line", {}, std::nullopt});
    type_all(t.s, {"0,0"});
    expect_prompt(t.s, {"Specify second point of mirror line", {}, std::nullopt});
    EXPECT_EQ(type(t.s, "0,0"), "Mirror line points must differ.");
    type_all(t.s, {"0,1"});
    expect_prompt(t.s, {"Erase source objects?", {"Yes", "No"}, "No"});
    type_all(t.s, {c.answer});
    EXPECT_FALSE(running(t.s)) << c.answer;
    const std::vector<doc::Handle> order = model_handles(t.s);
    ASSERT_EQ(order.size(), c.erased ? 1u : 2u) << c.answer;
    expect_line(t.s, order.back(), -1, 0, -2, 0);
    EXPECT_EQ(undo_steps(t.s), 1u);
  }
}

// Enter where no point has been given ends ROTATE, SCALE and MIRROR without a change; a
// refused entry followed by a cancel leaves the drawing as it was, with no undo step.
TEST(ModifyCommands, EndingWithoutAnEditRecordsNoStep) {
  const std::vector<std::vector<std::string_view>> runs = {
      {"rotate", ""}, {"scale", ""}, {"mirror", ""}, {"move", ""}, {"scale", "0,0", "-2"},
      {"rotate", "0,0", "sideways"}, {"mirror", "0,0", "0,0"}, {"copy", "0,0", "a", "abc"}, {"move", "0,0"}};
  for (const auto& entries : runs) {
    OneLine t;
    const auto before = active_slot(t.s)->drawing;
    set_selection(t.s, {t.line});
    for (std::string_view e : entries) type_all(t.s, {e});
    cancel_command(t.s);
    EXPECT_FALSE(running(t.s)) << entries[0];
    EXPECT_EQ(active_slot(t.s)->drawing, before) << entries[0];
    EXPECT_EQ(undo_steps(t.s), 0u) << entries[0];
  }
}

TEST(ModifyCommands, AliasesStartTheirMachines) {
  const std::pair<std::string_view, std::string_view> started[] = {
      {"m", "MOVE"}, {"co", "COPY"}, {"cp", "COPY"}, {"ro", "ROTATE"}, {"sc", "SCALE"},
      {"mi", "MIRROR"}, {"x", "EXPLODE"}, {"e", "ERASE"}, {"delete", "ERASE"}};
  for (const auto& [typed, name] : started) {
    OneLine t;
    type_all(t.s, {typed});
    ASSERT_TRUE(running(t.s)) << typed;
    EXPECT_EQ(t.s.command->active_command->machine->machine_name(), name) << typed;
    expect_prompt(t.s, {"Select objects", {}, std::nullopt});
  }
}

// Commands built later say so, at the command line and as tools.
TEST(ModifyCommands, LaterCommandsAreNotAvailableYet) {
  const std::pair<std::string_view, std::string_view> typed[] = {
      {"s", "STRETCH"}, {"o", "OFFSET"}, {"br", "BREAK"}, {"breakatpoint", "BREAKATPOINT"}, {"j", "JOIN"}};
  for (const auto& [entry, name] : typed) {
    OneLine t;
    EXPECT_EQ(type(t.s, entry), std::string(name) + " is not available yet.") << entry;
    EXPECT_FALSE(running(t.s));
  }
  for (std::string_view id : {"join", "stretch", "offset", "break", "breakatpoint"}) {
    OneLine t;
    auto r = execute_action(t.s, id, nlohmann::json::object());
    ASSERT_FALSE(r) << id;
    EXPECT_EQ(r.error().to_string(), "`" + std::string(id) + "` is not available yet") << id;
  }
}

}  // namespace modify_commands_tests
