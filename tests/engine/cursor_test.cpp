// Picks at a cursor, objects handed to prompts as Lisp hands entity names, the piece of an
// object nearest a point, and the LIST command.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <stdexcept>
#include <string>

#include "doc/kinds/curves.hpp"
#include "doc/placement.hpp"
#include "engine/cmd/families.hpp"
#include "engine/command/cmdline.hpp"
#include "engine/command/guard.hpp"
#include "engine/command/registry.hpp"
#include "engine/command/state.hpp"
#include "engine/input/selection_state.hpp"
#include "engine/document/edit.hpp"
#include "engine/document/view.hpp"
#include "engine/input/input.hpp"
#include "engine/select/cursor.hpp"
#include "engine/session/document.hpp"
#include "engine/session/output.hpp"
#include "engine/session/profile.hpp"
#include "engine/session/session.hpp"
#include "input_test_util.hpp"
#include "session_test_util.hpp"

namespace cursor_tests {

using namespace ovik::engine;
using ovik::geom::Vec2;
namespace doc = ovik::doc;

[[maybe_unused]] const bool kFamiliesInstalled = install_command_families();

doc::EntityKind cursor_line(Vec2 a, Vec2 b) { return doc::make_kind(doc::Line{{a.x, a.y, 0}, {b.x, b.y, 0}}); }

TEST(CursorPick, RadiusFollowsPickBoxAndZoom) {
  Session s = engine_test::session_with_drawing();
  set_document_view(*active_slot(s), View{{0, 0}, 100.0, 0.0});
  s.settings->view_height_px = 500;
  s.settings->profile.pickbox = 3;
  EXPECT_NEAR(cursor_pick_radius(s), 0.9, 1e-12);
  s.settings->profile.pickbox = 0;
  EXPECT_NEAR(cursor_pick_radius(s), 0.3, 1e-12);

  const doc::Handle h = *session_add_entity(s, cursor_line({0, 0}, {10, 0}));
  EXPECT_EQ(pick_at_cursor(s, {5, 0.2}), h);
  EXPECT_EQ(pick_at_cursor(s, {5, 0.5}), std::nullopt);

  Session none = new_session();
  EXPECT_EQ(pick_at_cursor(none, {0, 0}), std::nullopt);
  EXPECT_FALSE(pick_object_at(none, doc::SpaceRef::model(), {0, 0}, 1.0));
}

TEST(CursorPick, SegmentNearestAPoint) {
  Session s = engine_test::session_with_drawing();
  doc::LwPolyline pl;
  pl.vertices = {{{0, 0}}, {{10, 0}}, {{10, 10}}};
  const doc::Handle p = *session_add_entity(s, doc::make_kind(pl));
  const auto seg = segment_at(s, p, {9, 6});
  ASSERT_TRUE(seg);
  ASSERT_TRUE(std::holds_alternative<ovik::geom::LineSegment>(*seg));
  EXPECT_EQ(std::get<ovik::geom::LineSegment>(*seg).start, (Vec2{10, 0}));
  const doc::Handle c = *session_add_entity(s, doc::make_kind(doc::Circle{{0, 0, 0}, 1}));
  EXPECT_FALSE(segment_at(s, c, {1, 0}));
}

TEST(CursorPick, ObjectHandedToAPromptIsPickedExactly) {
  Session s = input_test::session_with_drawing();
  auto rec = input_test::install_recorder(s);
  // Two lines on top of each other: a hit test would take the last one.
  const doc::Handle first = *session_add_entity(s, cursor_line({0, 0}, {10, 0}));
  (void)*session_add_entity(s, cursor_line({0, 0}, {10, 0}));
  rec->prompt = Prompt("Select a line or polyline segment", PromptAccepts{.point = true});
  ASSERT_TRUE(feed_entity_to_prompt(s, first, std::nullopt));
  ASSERT_EQ(rec->inputs.size(), 1u);
  EXPECT_EQ(rec->inputs[0], CommandInput::selection({first}));
  EXPECT_FALSE(s.selection_entry->pick_override);

  // A prompt that accepts a selection is handed a selection.
  rec->inputs.clear();
  rec->prompt = Prompt("Select objects", PromptAccepts{.point = true, .select = true});
  ASSERT_TRUE(feed_entity_to_prompt(s, first, Vec2{3, 0}));
  ASSERT_EQ(rec->inputs.size(), 1u);
  EXPECT_EQ(rec->inputs[0], CommandInput::selection({first}));
}

TEST(ListCommand, DescribesTheSelectionInOrder) {
  Session s = engine_test::session_with_drawing();
  (void)*session_add_entity(s, cursor_line({0, 0}, {1, 0}));
  (void)*session_add_entity(s, doc::make_kind(doc::Circle{{5, 5, 0}, 1}));
  ASSERT_TRUE(run_script(s, "list w -1,-1 10,10\n\n"));
  const auto& lines = s.output->lines;
  const auto line_at = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.find("LINE") != std::string::npos && l.find("Layer") != std::string::npos; });
  const auto circle_at = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.find("CIRCLE") != std::string::npos && l.find("Layer") != std::string::npos; });
  ASSERT_NE(line_at, lines.end());
  ASSERT_NE(circle_at, lines.end());
  EXPECT_LT(line_at - lines.begin(), circle_at - lines.begin());

  // Nothing selected: Enter ends LIST without a listing.
  set_selection(s, {});
  const std::size_t before = s.output->lines.size();
  ASSERT_TRUE(run_script(s, "list\n\n"));
  EXPECT_FALSE(s.command->active_command);
  EXPECT_LE(s.output->lines.size(), before + 2);  // the command line only
}

TEST(CaughtFailure, TextOfThePayload) {
  auto text_of = [](auto&& thrower) {
    try {
      thrower();
    } catch (...) {
      return panic_message(std::current_exception());
    }
    return std::string("nothing thrown");
  };
  EXPECT_EQ(text_of([] { throw std::runtime_error("built " + std::to_string(42)); }), "built 42");
  EXPECT_EQ(text_of([] { throw "static text"; }), "static text");
  EXPECT_EQ(text_of([] { throw 7; }), "panic");
}

}  // namespace cursor_tests
