// Tokens typed at a running command's prompt: points in the current UCS, angles after ANGBASE and
// ANGDIR, point modifiers, direct distances, keywords and the other kinds of entry.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "doc/header.hpp"
#include "engine/command/cmdline.hpp"
#include "engine/command/lisp.hpp"
#include "engine/command/registry.hpp"
#include "engine/command/state.hpp"
#include "engine/input/input.hpp"
#include "engine/input/point.hpp"
#include "engine/input/point_state.hpp"
#include "engine/session/output.hpp"
#include "engine/session/profile.hpp"
#include "input_test_util.hpp"

using namespace ovik::engine;
using ovik::geom::Vec2;

namespace {

// The points the "tpoints" command was given, in order.
std::vector<Vec2>& tpoints_log() {
  static std::vector<Vec2> log;
  return log;
}

// Asks for a first point and then next points from the last one, like a line command; Enter
// ends it.
class PointsTestMachine final : public CommandMachine {
 public:
  std::string machine_name() const override { return "TPOINTS"; }
  Prompt machine_prompt(const Session&) const override {
    if (!last_) return Prompt("Specify first point", PromptAccepts{.point = true, .enter = true});
    Prompt p = Prompt("Specify next point", PromptAccepts{.point = true, .enter = true}).with_keywords({"Undo"});
    p.base_point = last_;
    return p;
  }
  StepResult machine_on_input(Session&, CommandInput input) override {
    if (input.is<CommandInput::Enter>()) return Step::Done;
    if (const auto* p = input.get_if<CommandInput::Point>()) {
      tpoints_log().push_back(p->point);
      last_ = p->point;
    }
    return Step::Continue;
  }

 private:
  std::optional<Vec2> last_;
};

std::vector<ActionDescriptor> input_point_test_registrar() {
  ActionDescriptor a;
  a.id = "tpoints";
  a.title = "Test Points";
  a.availability = require_open_drawing;
  a.factory = [](Session&) -> CommandResult<MachinePtr> { return std::make_unique<PointsTestMachine>(); };
  return {a};
}

[[maybe_unused]] const bool kInputPointTestRegistered = add_action_registrar(input_point_test_registrar);

void input_expect_near(Vec2 got, Vec2 want, const char* what) {
  EXPECT_NEAR(got.x, want.x, 1e-9) << what;
  EXPECT_NEAR(got.y, want.y, 1e-9) << what;
}

// The one point a recorder received.
Vec2 input_only_point(const input_test::Recording& rec) {
  const auto pts = input_test::points_of(rec);
  EXPECT_EQ(pts.size(), 1u);
  return pts.empty() ? Vec2{NAN, NAN} : pts.front();
}

void input_set_ucs(Session& s, ovik::geom::Vec3 origin, ovik::geom::Vec3 x, ovik::geom::Vec3 y) {
  auto& h = input_test::drawing_of(s).header;
  ovik::doc::set_header_var(h, "UCSORG", origin);
  ovik::doc::set_header_var(h, "UCSXDIR", x);
  ovik::doc::set_header_var(h, "UCSYDIR", y);
}

}  // namespace

TEST(InputPointEntry, LineStyleAbsoluteRelativeAndPolar) {
  Session s = input_test::session_with_drawing();
  tpoints_log().clear();
  ASSERT_TRUE(submit_line(s, "tpoints 0,0 @3,4 @5<90"));
  ASSERT_EQ(tpoints_log().size(), 3u);
  input_expect_near(tpoints_log()[0], {0, 0}, "0,0");
  input_expect_near(tpoints_log()[1], {3, 4}, "@3,4");
  input_expect_near(tpoints_log()[2], {3, 9}, "@5<90");
  ASSERT_TRUE(s.point_entry->point_entry_hint);
  EXPECT_EQ(s.point_entry->point_entry_hint->distance, 5.0);
  EXPECT_NEAR(s.point_entry->point_entry_hint->angle, std::numbers::pi / 2, 1e-12);
  // "Undo" is the command's keyword, and Enter ends it.
  ASSERT_TRUE(submit_line(s, "1,1 "));
  EXPECT_FALSE(s.point_entry->point_entry_hint);
  EXPECT_FALSE(s.command->active_command);
  EXPECT_EQ(tpoints_log().size(), 4u);
}

TEST(InputPointEntry, TypedInTheCurrentUcs) {
  Session s = input_test::session_with_drawing();
  input_set_ucs(s, {5, 5, 0}, {0, 1, 0}, {-1, 0, 0});
  {
    auto rec = input_test::install_recorder(s);
    input_test::type_tokens(s, {"1,0"});
    input_expect_near(input_only_point(*rec), {5, 6}, "1,0 in the UCS");
  }
  struct Case {
    const char* token;
    Vec2 want;
  };
  // The last point is (5, 6) after the first entry of each case.
  const Case cases[] = {
      {"*1,0", {1, 0}}, {"@1,0", {5, 7}}, {"@1<0", {5, 7}}, {"@*1<0", {6, 6}}, {"#0,0", {5, 5}}, {"2<90", {3, 5}},
  };
  for (const auto& c : cases) {
    auto rec = input_test::install_recorder(s);
    s.point_entry->last_point = {5, 6};
    input_test::type_tokens(s, {c.token});
    input_expect_near(input_only_point(*rec), c.want, c.token);
  }
  EXPECT_FALSE(input_test::printed(s, "The current UCS is tilted out of the XY plane; points are read and shown in the World "
                          "UCS for now."));
}

TEST(InputPointEntry, TiltedUcsReadsWorldCoordinatesAndSaysSoOnce) {
  Session s = input_test::session_with_drawing();
  input_set_ucs(s, {5, 5, 0}, {1, 0, 0}, {0, 0, 1});
  auto rec = input_test::install_recorder(s);
  input_test::type_tokens(s, {"1,2", "3,4"});
  const auto pts = input_test::points_of(*rec);
  ASSERT_EQ(pts.size(), 2u);
  input_expect_near(pts[0], {1, 2}, "world");
  input_expect_near(pts[1], {3, 4}, "world");
  const std::string notice =
      "The current UCS is tilted out of the XY plane; points are read and shown in the World UCS for now.";
  EXPECT_EQ(std::count(s.output->lines.begin(), s.output->lines.end(), notice), 1);
}

TEST(InputPointEntry, AnglesFollowAngbaseAngdirAndUcs) {
  struct Case {
    double angbase_deg;
    int angdir;
    bool turned_ucs;
    const char* token;
    double want_deg;
  };
  const Case cases[] = {
      {0, 0, false, "@1<30", 30},     {90, 0, false, "@1<0", 90},    {90, 0, false, "@1<<0", 0},
      {90, 0, false, "@1<<<0", 0},    {90, 1, false, "@1<30", 60},   {0, 1, false, "@1<30", -30},
      {0, 0, true, "@1<0", 90},       {0, 0, true, "@1<<<0", 90},    {90, 1, true, "@1<30", 150},
      {0, 0, true, "@*1<0", 0},       {0, 0, false, "@1<n", 90},     {90, 0, false, "@1<e", 90},
  };
  for (const auto& c : cases) {
    Session s = input_test::session_with_drawing();
    auto& h = input_test::drawing_of(s).header;
    ovik::doc::set_header_real(h, "ANGBASE", c.angbase_deg * std::numbers::pi / 180);
    ovik::doc::set_header_int(h, "ANGDIR", c.angdir);
    if (c.turned_ucs) input_set_ucs(s, {0, 0, 0}, {0, 1, 0}, {-1, 0, 0});
    auto rec = input_test::install_recorder(s);
    s.point_entry->last_point = {0, 0};
    input_test::type_tokens(s, {c.token});
    const double a = c.want_deg * std::numbers::pi / 180;
    input_expect_near(input_only_point(*rec), {std::cos(a), std::sin(a)}, c.token);
  }
}

TEST(InputPointModifiers, CompletedByPoints) {
  struct Case {
    std::vector<std::string_view> tokens;
    Vec2 want;
  };
  const Case cases[] = {
      {{"from", "10,10", "@5,0"}, {15, 10}},
      {{"_fro", "10,10", "@0,-1"}, {10, 9}},
      {{"m2p", "0,0", "4,2"}, {2, 1}},
      {{"mtp", "1,1", "3,3"}, {2, 2}},
      {{".x", "5,7", "1,2"}, {5, 2}},
      {{".Y", "5,7", "1,2"}, {1, 7}},
      {{".xy", "5,7", "1,2"}, {5, 7}},
      {{"non", "1,1"}, {1, 1}},
      {{"'_NON", "m2p", "0,0", "2,0"}, {1, 0}},
      {{"<30", "10"}, {8.660254037844387, 5}},
      {{"<30", "3,4"}, {3, 4}},
      {{"<<90", "2"}, {0, 2}},
      {{"<45", "4,0"}, {4, 0}},  // typed coordinates win over the override
      {{"tk", "0,0", "5,1", ""}, {5, 0}},
      {{"tracking", "1,1", "1,4", "3,5", ""}, {3, 4}},
      {{"tt", "3,3", "@1,0"}, {4, 3}},
  };
  for (const auto& c : cases) {
    Session s = input_test::session_with_drawing();
    auto rec = input_test::install_recorder(s);
    rec->prompt.base_point = Vec2{0, 0};
    for (const auto t : c.tokens) (void)read_point_input(s, t, true);
    std::string what;
    for (const auto t : c.tokens) what += std::string(t) + " ";
    input_expect_near(input_only_point(*rec), c.want, what.c_str());
    EXPECT_TRUE(s.point_entry->point_modifiers.empty()) << what;
  }
}

TEST(InputPointModifiers, AngleOverrideIsAnnouncedAndTakesAPointOnItsLine) {
  Session s = input_test::session_with_drawing();
  auto rec = input_test::install_recorder(s);
  rec->prompt.base_point = Vec2{1, 1};
  input_test::type_tokens(s, {"<90"});
  EXPECT_TRUE(input_test::printed(s, "Angle Override: 90"));
  input_test::type_tokens(s, {"<<45"});
  EXPECT_TRUE(input_test::printed(s, "Angle Override: 45"));
  ASSERT_EQ(s.point_entry->point_modifiers.size(), 2u);
  // A picked point goes onto the newest override's line, then onto the older one's.
  ASSERT_TRUE(parse_input(s, CommandInput::point({5, 1})));
  input_expect_near(input_only_point(*rec), {1, 3}, "projected twice");
}

// A snap word with no snap point within the aperture says so, is counted as a refused entry,
// and the point is not used: the prompt asks again. "none" lets a point through unsnapped.
TEST(InputPointModifiers, SnapWordWithoutSnapPointAsksAgain) {
  Session s = input_test::session_with_drawing();
  auto rec = input_test::install_recorder(s);
  const struct {
    std::string_view word;
    std::string_view line;
  } cases[] = {{"end", "No Endpoint found for specified point."},
               {"_mid", "No Midpoint found for specified point."},
               {"'cen", "No Center found for specified point."},
               {"INT", "No Intersection found for specified point."},
               {"ext", "No Extension found for specified point."}};
  for (const auto& c : cases) {
    const std::uint64_t refused = s.command->rejected_inputs;
    s.output->lines.clear();
    input_test::type_tokens(s, {c.word, "1,1"});
    EXPECT_TRUE(input_test::printed(s, c.line)) << c.word;
    EXPECT_EQ(s.command->rejected_inputs, refused + 1) << c.word;
    EXPECT_TRUE(s.point_entry->point_modifiers.empty()) << c.word;
    EXPECT_TRUE(rec->inputs.empty()) << c.word;
  }
  input_test::type_tokens(s, {"non", "2,2"});
  input_expect_near(input_only_point(*rec), {2, 2}, "none");
}

TEST(InputPointModifiers, TooManyModifiers) {
  Session s = input_test::session_with_drawing();
  input_test::install_recorder(s);
  for (int i = 0; i < 32; ++i) input_test::type_tokens(s, {".x"});
  EXPECT_FALSE(input_test::printed(s, "Too many point modifiers."));
  EXPECT_EQ(s.point_entry->point_modifiers.size(), 32u);
  input_test::type_tokens(s, {"m2p"});
  EXPECT_TRUE(input_test::printed(s, "Too many point modifiers."));
  EXPECT_EQ(s.point_entry->point_modifiers.size(), 32u);
  // A full stack still takes the place of a newest snap override.
  s.point_entry->point_modifiers.back().kind = PointModifier::Kind::Osnap;
  s.point_entry->point_modifiers.back().snap_modes = 4;
  input_test::type_tokens(s, {"non"});
  EXPECT_EQ(s.point_entry->point_modifiers.size(), 32u);
  EXPECT_EQ(s.point_entry->point_modifiers.back().snap_modes, 0u);
}

TEST(InputPointModifiers, OtherEntriesWhileModifiersWait) {
  Session s = input_test::session_with_drawing();
  auto rec = input_test::install_recorder(s);
  rec->prompt.keywords = {"Undo"};
  // Text and keywords are refused while a point is awaited.
  input_test::type_tokens(s, {"from", "hello"});
  EXPECT_TRUE(input_test::printed(s, "Invalid point."));
  ASSERT_EQ(s.point_entry->point_modifiers.size(), 1u);
  ASSERT_TRUE(parse_input(s, CommandInput::keyword("Undo")));
  EXPECT_TRUE(rec->inputs.empty());
  // Enter gives up the modifiers without reaching the command.
  input_test::type_tokens(s, {""});
  EXPECT_TRUE(s.point_entry->point_modifiers.empty());
  EXPECT_TRUE(rec->inputs.empty());
  // An angle override is dropped by a non-point entry, which then goes on.
  input_test::type_tokens(s, {"<30"});
  ASSERT_TRUE(parse_input(s, CommandInput::keyword("Undo")));
  EXPECT_TRUE(s.point_entry->point_modifiers.empty());
  ASSERT_EQ(rec->inputs.size(), 1u);
  EXPECT_EQ(rec->inputs[0], CommandInput::keyword("Undo"));
  // Cancel clears the stack and reaches the command.
  input_test::type_tokens(s, {"m2p", "0,0"});
  ASSERT_TRUE(parse_input(s, CommandInput::cancel()));
  EXPECT_TRUE(s.point_entry->point_modifiers.empty());
  EXPECT_FALSE(s.command->active_command);
  // A point that is not finite is refused.
  Session t = input_test::session_with_drawing();
  auto rec2 = input_test::install_recorder(t);
  input_test::type_tokens(t, {"from"});
  ASSERT_TRUE(parse_input(t, CommandInput::point({NAN, 0})));
  EXPECT_TRUE(input_test::printed(t, "Invalid point."));
  EXPECT_TRUE(rec2->inputs.empty());
}

TEST(InputPointModifiers, TrackingMovesByTypedDistances) {
  Session s = input_test::session_with_drawing();
  auto rec = input_test::install_recorder(s);
  input_test::type_tokens(s, {"tk", "0,0"});
  s.point_entry->cursor = {1, 10};  // up, roughly
  input_test::type_tokens(s, {"4"});
  ASSERT_EQ(s.point_entry->point_modifiers.size(), 1u);
  ASSERT_TRUE(s.point_entry->point_modifiers[0].held);
  input_expect_near(*s.point_entry->point_modifiers[0].held, {0, 4}, "tracked up");
  s.point_entry->cursor = {-10, 3};  // left
  input_test::type_tokens(s, {"2", ""});
  input_expect_near(input_only_point(*rec), {-2, 4}, "tracked left");
}

TEST(InputPointEntry, DirectDistanceAlongTheRubberBand) {
  struct Case {
    Vec2 cursor;
    bool ortho;
    Vec2 want;
  };
  const Case cases[] = {
      {{10, 0}, false, {5, 0}},
      {{0, 0}, false, {5, 0}},  // the cursor on the base point
      {{3, 4}, false, {3, 4}},
      {{3, 4}, true, {0, 5}},
      {{-4, 3}, true, {-5, 0}},
  };
  for (const auto& c : cases) {
    Session s = input_test::session_with_drawing();
    s.settings->profile.orthomode = c.ortho;
    s.point_entry->cursor = c.cursor;
    auto rec = input_test::install_recorder(s);
    rec->prompt.base_point = Vec2{0, 0};
    input_test::type_tokens(s, {"5"});
    input_expect_near(input_only_point(*rec), c.want, "direct distance");
  }
  // Without a base point, or where a number is taken, the distance is text.
  Session s = input_test::session_with_drawing();
  auto rec = input_test::install_recorder(s);
  input_test::type_tokens(s, {"5"});
  rec->prompt = Prompt("Specify radius", PromptAccepts{.point = true, .number = true});
  rec->prompt.base_point = Vec2{0, 0};
  input_test::type_tokens(s, {"5"});
  ASSERT_EQ(rec->inputs.size(), 2u);
  EXPECT_EQ(rec->inputs[0], CommandInput::text("5"));
  EXPECT_EQ(rec->inputs[1], CommandInput::text("5"));
}

TEST(InputKeywords, MatchedAtThePrompt) {
  struct Case {
    std::vector<std::string> keywords;
    const char* token;
    CommandInput want;
  };
  const std::vector<std::string> exit_edit{"eXit", "Edit"};
  const std::vector<std::string> pline{"Close", "Halfwidth", "Width", "Undo", "eXit"};
  const Case cases[] = {
      {exit_edit, "e", CommandInput::keyword("Edit")},
      {exit_edit, "x", CommandInput::keyword("eXit")},
      {exit_edit, "ex", CommandInput::keyword("eXit")},
      {exit_edit, "ed", CommandInput::keyword("Edit")},
      {exit_edit, "EDIT", CommandInput::keyword("Edit")},
      {exit_edit, "_exi", CommandInput::keyword("eXit")},
      {exit_edit, "ε", CommandInput::keyword("Edit")},    // the E key on the Greek layout
      {exit_edit, "εχ", CommandInput::keyword("eXit")},   // E, X
      {pline, "e", CommandInput::text("e")},
      {pline, "half", CommandInput::keyword("Halfwidth")},
      {pline, "wid", CommandInput::keyword("Width")},
      {pline, "θνδο", CommandInput::keyword("Undo")},     // U, N, D, O
      {pline, "_undo", CommandInput::keyword("Undo")},
      {{"Mid", "Tangent"}, "mid", CommandInput::keyword("Mid")},  // a keyword before a snap word
      {{"Mid", "Tangent"}, "tan", CommandInput::keyword("Tangent")},
      {{"Mid"}, "from", CommandInput::text("from")},  // no modifier at a prompt without points
  };
  for (const auto& c : cases) {
    Session s = input_test::session_with_drawing();
    auto rec = input_test::install_recorder(s);
    rec->prompt.keywords = c.keywords;
    if (std::string_view(c.token) == "from") rec->prompt.accepts = PromptAccepts{.text = true};
    input_test::type_tokens(s, {c.token});
    ASSERT_EQ(rec->inputs.size(), 1u) << c.token;
    EXPECT_EQ(rec->inputs[0], c.want) << c.token;
    EXPECT_TRUE(s.point_entry->point_modifiers.empty()) << c.token;
  }
  // A keyword that reads as a number stays a number where numbers are taken.
  Session s = input_test::session_with_drawing();
  auto rec = input_test::install_recorder(s);
  rec->prompt = Prompt("Enter scale", PromptAccepts{.number = true}).with_keywords({"Infinite", "3P"});
  input_test::type_tokens(s, {"inf", "infi", "3p"});
  ASSERT_EQ(rec->inputs.size(), 3u);
  EXPECT_EQ(rec->inputs[0], CommandInput::text("inf"));
  EXPECT_EQ(rec->inputs[1], CommandInput::keyword("Infinite"));
  EXPECT_EQ(rec->inputs[2], CommandInput::keyword("3P"));
}

TEST(InputDispatch, OtherTokensAndThePromptLine) {
  Session s = new_session();
  EXPECT_EQ(command_line_prompt(s), "Command:");
  // Idle: Enter without a last command does nothing; other entries are ignored.
  EXPECT_TRUE(parse_input(s, CommandInput::enter()));
  EXPECT_TRUE(parse_input(s, CommandInput::text("x")));
  EXPECT_EQ(s.point_entry->input_counter, 2u);
  EXPECT_TRUE(read_point_input(s, "5,5", true));  // nothing waits

  s = input_test::session_with_drawing();
  auto rec = input_test::install_recorder(s);
  rec->prompt.keywords = {"Undo"};
  EXPECT_EQ(command_line_prompt(s), "RECORD Specify point or [Undo]:");
  input_test::type_tokens(s, {"from"});
  EXPECT_EQ(command_line_prompt(s), "RECORD Base point:");
  s.point_entry->point_modifiers.clear();

  // A transparent command that does not exist is an error; Lisp answers with its value, here
  // the number 3 entered as if typed.
  const auto r = read_point_input(s, "'nosuchcommand", true);
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().is<CommandError::UnknownCommand>());
  EXPECT_TRUE(read_point_input(s, "(+ 1 2)", true));
  ASSERT_EQ(rec->inputs.size(), 1u);
  EXPECT_EQ(rec->inputs[0], CommandInput::text("3"));
  // Without Lisp the same token is text; so is anything that fits nothing.
  input_test::type_tokens(s, {"hello"});
  ASSERT_TRUE(read_point_input(s, "(+ 1 2)", false));
  ASSERT_EQ(rec->inputs.size(), 3u);
  EXPECT_EQ(rec->inputs[1], CommandInput::text("hello"));
  EXPECT_EQ(rec->inputs[2], CommandInput::text("(+ 1 2)"));
}
