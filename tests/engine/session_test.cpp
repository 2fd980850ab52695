#include "engine/session/session.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "doc/drawing.hpp"
#include "doc/header.hpp"
#include "engine/command/registry.hpp"
#include "engine/document/edit.hpp"
#include "engine/document/view.hpp"
#include "engine/session/document.hpp"
#include "engine/session/output.hpp"
#include "engine/session/profile.hpp"
#include "engine/session/undo.hpp"
#include "session_test_util.hpp"
#include "test_util.hpp"

namespace {

using namespace ovik::engine;
using ovik::doc::Handle;
using ovik::geom::Vec2;

TEST(Session, WithoutDocumentEveryDocumentOperationAnswersNoActiveDocument) {
  Session s = new_session();
  EXPECT_TRUE(s.documents.empty());
  EXPECT_EQ(active_slot(s), nullptr);
  auto edit = active_drawing_mut(s);
  ASSERT_FALSE(edit);
  EXPECT_EQ(edit.error().to_string(), "no active document");
  EXPECT_TRUE(current_selection(s).empty());
  set_selection(s, {Handle{1}});  // nothing to change, nothing fails
  bump_change_counter(s);
  EXPECT_EQ(session_angbase(s), 0.0);
  EXPECT_EQ(pixel_size(s), 10.0 / 800.0);
  EXPECT_EQ(require_open_drawing(s).error().message, "no drawing open");
  EXPECT_EQ(require_selection(s).error().message, "no drawing open");
}

TEST(Session, NewDrawingsAreNumberedAndNeverReuseANumber) {
  Session s = new_session();
  EXPECT_EQ(start_new_drawing(s, false), 0u);
  EXPECT_EQ(start_new_drawing(s, true), 1u);
  EXPECT_EQ(s.documents[0].name, "Drawing1");
  EXPECT_EQ(s.documents[1].name, "Drawing2");
  EXPECT_EQ(s.active, 1u);
  // Closing a drawing (as the file commands do) does not give its number back.
  s.documents.erase(s.documents.begin());
  s.active = 0;
  start_new_drawing(s, false);
  EXPECT_EQ(s.documents.back().name, "Drawing3");
  EXPECT_EQ(s.documents_generation, 3u);
  // Ids are unique in the process, also across sessions.
  Session other = new_session();
  start_new_drawing(other, false);
  EXPECT_EQ(other.documents[0].name, "Drawing1");
  EXPECT_NE(other.documents[0].id, s.documents[0].id);
  EXPECT_NE(s.documents[0].id, s.documents[1].id);
}

TEST(Session, NewDrawingSlotAndInitialViews) {
  Session s = new_session();
  start_new_drawing(s, false);
  const DocumentSlot& imperial = s.documents[0];
  EXPECT_EQ(imperial.drawing, imperial.saved_drawing);
  EXPECT_EQ(imperial.change_counter, 1u);
  EXPECT_FALSE(imperial.path);
  EXPECT_FALSE(imperial.layout);
  EXPECT_EQ(undoctl_value(imperial.undo), 53);
  EXPECT_EQ(current_view(imperial), (View{{6.0, 4.5}, 10.0, 0.0}));
  EXPECT_EQ(ovik::doc::header_int(imperial.drawing->header, "MEASUREMENT", -1), 0);

  start_new_drawing(s, true);
  EXPECT_EQ(current_view(s.documents[1]), (View{{210.0, 148.5}, 297.0, 0.0}));
  EXPECT_EQ(ovik::doc::header_int(s.documents[1].drawing->header, "MEASUREMENT", -1), 1);
}

TEST(Session, OpenDocumentTakesTheSavedViewAndTwist) {
  Session s = new_session();
  ovik::doc::Drawing d = ovik::doc::new_imperial_drawing();
  ovik::doc::set_header_view(d.header, 50.0, 60.0, 25.0);
  ovik::doc::ViewportConfig active{"*ACTIVE", {ovik::doc::ViewportTile{}}};
  active.tiles[0].twist = -std::numbers::pi / 2;
  d.viewport_configs.push_back(active);
  open_document(s, std::move(d), "plan.dxf", std::filesystem::path("/tmp/plan.dxf"));
  const DocumentSlot& slot = s.documents[0];
  EXPECT_EQ(slot.name, "plan.dxf");
  EXPECT_EQ(slot.path, std::filesystem::path("/tmp/plan.dxf"));
  const View v = current_view(slot);
  EXPECT_EQ(v.center, (Vec2{50.0, 60.0}));
  EXPECT_EQ(v.height, 25.0);
  EXPECT_DOUBLE_EQ(v.twist, 3 * std::numbers::pi / 2);
  EXPECT_EQ(s.drawing_counter, 0u);  // opened documents take no drawing number
}

// The output keeps at most 5000 lines. When it drops the oldest 1000 it says so in a line at the
// front, which counts every line dropped so far.
TEST(Session, OutputDropsOldLinesAndSaysHowMany) {
  Session s = new_session();
  for (int i = 0; i < 5000; ++i) print_line(s, "line " + std::to_string(i));
  EXPECT_EQ(s.output->lines.size(), 5000u);
  EXPECT_EQ(s.output->lines.front(), "line 0");

  print_str(s, "line 5000");
  ASSERT_EQ(s.output->lines.size(), 4002u);
  EXPECT_EQ(s.output->lines[0], "1000 earlier lines dropped");
  EXPECT_EQ(s.output->lines[1], "line 1000");
  EXPECT_EQ(s.output->lines.back(), "line 5000");

  // The next drop takes the note with 999 lines and counts them on.
  for (int i = 5001; s.output->lines.size() < 5000; ++i) print_line(s, "line " + std::to_string(i));
  print_line(s, "last");
  EXPECT_EQ(s.output->lines[0], "1999 earlier lines dropped");
  EXPECT_EQ(s.output->lines[1], "line 1999");
  EXPECT_EQ(s.output->lines.back(), "last");
  EXPECT_EQ(s.output->dropped, 1999u);
}

TEST(Session, MovingKeepsTheStateAndLeavesAFreshSessionBehind) {
  Session a = new_session();
  start_new_drawing(a, true);
  print_line(a, "kept");
  a.settings->view_width_px = 640.0;
  Session b = std::move(a);
  ASSERT_EQ(b.documents.size(), 1u);
  EXPECT_EQ(b.output->lines, std::vector<std::string>{"kept"});
  EXPECT_EQ(b.settings->view_width_px, 640.0);
  // The moved-from session still has every state record, at its initial values.
  EXPECT_TRUE(a.output->lines.empty());
  EXPECT_EQ(a.settings->view_width_px, 1200.0);
  print_line(a, "usable");
  EXPECT_EQ(a.output->lines.size(), 1u);
  a = std::move(b);
  EXPECT_EQ(a.output->lines, std::vector<std::string>{"kept"});
  EXPECT_TRUE(b.output->lines.empty());
}

TEST(Session, AngbaseReadsNumbersAndNumericText) {
  Session s = engine_test::session_with_drawing();
  auto& header = (*active_drawing_mut(s))->header;
  const std::vector<std::pair<ovik::doc::HeaderValue, double>> cases = {
      {0.5, 0.5}, {std::int64_t{2}, 2.0}, {std::string(" 1.25 "), 1.25}, {std::string("east"), 0.0},
      {ovik::geom::Vec3{1, 2, 3}, 0.0}, {kInf, 0.0}};
  for (const auto& [value, expected] : cases) {
    ovik::doc::set_header_var(header, "ANGBASE", value);
    EXPECT_EQ(session_angbase(s), expected);
  }
}

TEST(Session, SelectionKeepsFirstOccurrences) {
  Session s = engine_test::session_with_drawing();
  set_selection(s, {Handle{5}, Handle{3}, Handle{5}, Handle{7}, Handle{3}});
  EXPECT_EQ(current_selection(s), (std::vector<Handle>{Handle{5}, Handle{3}, Handle{7}}));
  set_selection(s, {});
  EXPECT_TRUE(current_selection(s).empty());
}

TEST(Session, DrawingMakeMutCopiesOnlyWhenShared) {
  Session s = engine_test::session_with_drawing();
  DocumentSlot& slot = s.documents[0];
  slot.saved_drawing.reset();
  const ovik::doc::Drawing* first = slot.drawing.get();
  drawing_make_mut(slot);
  EXPECT_EQ(slot.drawing.get(), first);  // sole holder: edited in place

  const std::shared_ptr<const ovik::doc::Drawing> snapshot = slot.drawing;
  ovik::doc::Drawing& edit = drawing_make_mut(slot);
  EXPECT_NE(slot.drawing, snapshot);
  edit.handle_seed = 0x5000;
  EXPECT_NE(snapshot->handle_seed, 0x5000u);  // the snapshot still shows the old drawing
  const ovik::doc::Drawing* copy = slot.drawing.get();
  drawing_make_mut(slot);
  EXPECT_EQ(slot.drawing.get(), copy);
}

TEST(Profile, InitialValuesAndDraftingSnapshot) {
  Session s = new_session();
  const ProfileSettings& p = s.settings->profile;
  EXPECT_EQ(p.osmode, 4133u);
  EXPECT_TRUE(p.polarmode && p.otrack);
  EXPECT_FALSE(p.selectionCycling);
  EXPECT_EQ(p.selectionCyclingDisplay, 2);
  EXPECT_FALSE(p.annoautoscale);
  EXPECT_TRUE(p.pickdrag);
  EXPECT_EQ(p.polarang, std::numbers::pi / 2);
  EXPECT_EQ(p.maxarray, 100000u);
  EXPECT_EQ(p.layerStateMask, 2047u);

  // Without a document the session's own units stay.
  s.settings->profile.snapunit = {2.0, 3.0};
  EXPECT_EQ(drafting_settings(s).snapunit, (Vec2{2.0, 3.0}));

  start_new_drawing(s, false);
  auto& header = (*active_drawing_mut(s))->header;
  ovik::doc::set_header_var(header, "SNAPUNIT", ovik::geom::Vec3{0.0, 1.0, 0.0});
  ovik::doc::set_header_var(header, "GRIDUNIT", ovik::geom::Vec3{0.0, 1.0, 0.0});
  DraftingSettings d = drafting_settings(s);
  EXPECT_EQ(d.snapunit, (Vec2{0.5, 0.5}));
  EXPECT_EQ(d.gridunit, (Vec2{0.0, 1.0}));
  EXPECT_EQ(d.snap_angle, 0.0);

  // The snap angle follows the current UCS: turned by 30 and -90 degrees, then tilted.
  const double c30 = std::cos(std::numbers::pi / 6), s30 = std::sin(std::numbers::pi / 6);
  const struct {
    ovik::geom::Vec3 x, y;
    double angle;
  } ucs_cases[] = {
      {{c30, s30, 0}, {-s30, c30, 0}, std::numbers::pi / 6},
      {{0, -1, 0}, {1, 0, 0}, 3 * std::numbers::pi / 2},
      {{0, 0, 1}, {0, 1, 0}, 0.0},
  };
  for (const auto& c : ucs_cases) {
    auto& h = (*active_drawing_mut(s))->header;
    ovik::doc::set_header_var(h, "UCSORG", ovik::geom::Vec3{0, 0, 0});
    ovik::doc::set_header_var(h, "UCSXDIR", c.x);
    ovik::doc::set_header_var(h, "UCSYDIR", c.y);
    EXPECT_NEAR(drafting_settings(s).snap_angle, c.angle, 1e-12);
  }
}

}  // namespace
