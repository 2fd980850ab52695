// The undo history: the stack operations, stepping through it on a session (the drawing swap
// and what follows it), the Lisp routine's history, and how little a step holds.

#include "engine/session/undo.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <set>
#include <string>
#include <vector>

#include "doc/drawing.hpp"
#include "doc/kinds/curves.hpp"
#include "engine/command/actions.hpp"
#include "engine/command/cmdline.hpp"
#include "engine/command/lisp.hpp"
#include "engine/command/state.hpp"
#include "engine/document/edit.hpp"
#include "engine/document/view.hpp"
#include "engine/session/document.hpp"
#include "engine/session/session.hpp"
#include "session_test_util.hpp"

namespace undo_tests {

using namespace ovik::engine;
using engine_test::model_count;
using engine_test::session_with_drawing;
using nlohmann::json;
using DrawingPtr = std::shared_ptr<const ovik::doc::Drawing>;

DrawingPtr fresh_drawing() { return std::make_shared<ovik::doc::Drawing>(ovik::doc::new_imperial_drawing()); }

UndoRecord record(std::string label, DrawingPtr drawing = fresh_drawing()) {
  return UndoRecord{std::move(label), std::move(drawing)};
}

std::vector<std::string> labels(const std::deque<UndoRecord>& list) {
  std::vector<std::string> out;
  for (const UndoRecord& r : list) out.push_back(r.label);
  return out;
}

// A stack of n records labelled "0" to "n-1" that share one drawing.
UndoStack stack_of(std::size_t n) {
  UndoStack stack;
  const DrawingPtr d = fresh_drawing();
  for (std::size_t i = 0; i < n; ++i) stack.undo_list.push_back(record(std::to_string(i), d));
  return stack;
}

// One step back or forward: its label, none when nothing was left (an error fails the test).
std::optional<std::string> back(Session& s) {
  auto r = undo_one_step(s);
  EXPECT_TRUE(r);
  return r ? *r : std::nullopt;
}
std::optional<std::string> forward(Session& s) {
  auto r = redo_one_step(s);
  EXPECT_TRUE(r);
  return r ? *r : std::nullopt;
}

// ---- the stack -------------------------------------------------------------------------------

TEST(UndoStack, TheOldestRecordGoesPastTheCapAndPositionsFollow) {
  UndoStack stack = stack_of(kUndoRecordLimit);
  stack.marks = {0, 5, 2000};
  stack.group_start = 7;
  stack.redo_list.push_back(record("redo"));
  push_undo_record(stack, record("new"));
  ASSERT_EQ(stack.undo_list.size(), kUndoRecordLimit);
  EXPECT_EQ(stack.undo_list.front().label, "1");
  EXPECT_EQ(stack.undo_list.back().label, "new");
  EXPECT_EQ(stack.marks, (std::vector<std::uint64_t>{0, 4, 1999}));
  EXPECT_EQ(stack.group_start, 6u);
  EXPECT_TRUE(stack.redo_list.empty());
}

TEST(UndoStack, ANewStepDropsTheRedoListAndTheMarksAboveTheTop) {
  // Four steps, two undone: the marks at 3 and 4 pointed at steps that no longer exist once a
  // new step is recorded; a group begun above the top starts at it.
  UndoStack stack = stack_of(2);
  stack.redo_list = {record("3"), record("2")};
  stack.marks = {1, 3, 2, 4};
  stack.group_start = 3;
  push_undo_record(stack, record("new"));
  EXPECT_EQ(labels(stack.undo_list), (std::vector<std::string>{"0", "1", "new"}));
  EXPECT_TRUE(stack.redo_list.empty());
  EXPECT_EQ(stack.marks, (std::vector<std::uint64_t>{1, 2}));
  EXPECT_EQ(stack.group_start, 2u);
}

TEST(UndoStack, ControlNoneAndOneKeepNoneOrOnlyTheNewest) {
  UndoStack none = stack_of(3);
  none.control = UndoControl::None;
  none.redo_list.push_back(record("redo"));
  push_undo_record(none, record("dropped"));
  EXPECT_TRUE(none.undo_list.empty());
  EXPECT_TRUE(none.redo_list.empty());

  UndoStack one;
  one.control = UndoControl::One;
  for (const char* label : {"first", "second", "third"}) push_undo_record(one, record(label));
  EXPECT_EQ(labels(one.undo_list), (std::vector<std::string>{"third"}));

  // A record without a drawing could never be undone to anything: it is not kept.
  UndoStack all = stack_of(1);
  push_undo_record(all, UndoRecord{"empty", nullptr});
  EXPECT_EQ(labels(all.undo_list), (std::vector<std::string>{"0"}));
}

TEST(UndoStack, AGroupBecomesOneStepHoldingTheDrawingBeforeIt) {
  UndoStack stack = stack_of(1);
  EXPECT_FALSE(begin_group(stack));
  EXPECT_EQ(stack.group_start, 1u);
  const DrawingPtr before_group = fresh_drawing();
  push_undo_record(stack, record("Line", before_group));
  push_mark(stack);  // inside the group: gone with it
  push_undo_record(stack, record("Circle"));
  push_undo_record(stack, record("Move"));
  EXPECT_EQ(undoctl_value(stack), 53 | 8);
  EXPECT_TRUE(end_group(stack));
  EXPECT_EQ(labels(stack.undo_list), (std::vector<std::string>{"0", "Group"}));
  EXPECT_EQ(stack.undo_list.back().drawing, before_group);
  EXPECT_TRUE(stack.marks.empty());
  EXPECT_FALSE(stack.group_start);

  // A group with no step since it began changes no record and still says it was open.
  EXPECT_FALSE(begin_group(stack));
  EXPECT_TRUE(begin_group(stack));
  EXPECT_TRUE(end_group(stack));
  EXPECT_EQ(labels(stack.undo_list), (std::vector<std::string>{"0", "Group"}));
  EXPECT_FALSE(end_group(stack));
}

TEST(UndoStack, MarksKeepTheNewestThousand) {
  UndoStack stack;
  const DrawingPtr d = fresh_drawing();
  for (std::size_t i = 0; i <= kUndoMarkLimit; ++i) {
    push_mark(stack);
    push_undo_record(stack, record("step", d));
  }
  ASSERT_EQ(stack.marks.size(), kUndoMarkLimit);
  EXPECT_EQ(stack.marks.front(), 1u);
  EXPECT_EQ(stack.marks.back(), kUndoMarkLimit);
  EXPECT_EQ(mark_count(stack), kUndoMarkLimit);
}

TEST(UndoStack, ControlNoneOrOneForgetsMarksGroupAndRedo) {
  const struct {
    UndoControl mode;
    std::size_t kept;
    std::int64_t undoctl;
  } cases[] = {{UndoControl::None, 0, 52}, {UndoControl::One, 1, 55}};
  for (const auto& c : cases) {
    UndoStack stack = stack_of(4);
    stack.marks = {1, 2};
    stack.group_start = 2;
    stack.redo_list.push_back(record("redo"));
    set_undo_control(stack, c.mode);
    EXPECT_EQ(stack.undo_list.size(), c.kept);
    if (c.kept == 1) {
      EXPECT_EQ(stack.undo_list.front().label, "3");  // the newest stays
    }
    EXPECT_TRUE(stack.marks.empty());
    EXPECT_FALSE(stack.group_start);
    EXPECT_TRUE(stack.redo_list.empty());
    EXPECT_EQ(undoctl_value(stack), c.undoctl);
    // Turning undo back on restores nothing.
    set_undo_control(stack, UndoControl::All);
    EXPECT_EQ(stack.undo_list.size(), c.kept);
    EXPECT_EQ(undoctl_value(stack), 53);
  }
}

TEST(UndoStack, UndoctlBitsAndMarksAtOrBelowTheTop) {
  UndoStack stack = stack_of(2);
  EXPECT_EQ(undoctl_value(stack), 53);
  stack.auto_group = false;
  stack.combine = false;
  EXPECT_EQ(undoctl_value(stack), 33);
  stack.layer = false;
  EXPECT_EQ(undoctl_value(stack), 1);
  stack.marks = {0, 2, 3};
  EXPECT_EQ(mark_count(stack), 2u);

  // Back's mark: what survives closing the group and dropping the marks above the top.
  EXPECT_TRUE(has_back_mark(stack));
  stack.marks = {2};
  stack.group_start = 1;
  EXPECT_FALSE(has_back_mark(stack));
  EXPECT_EQ(take_back_mark(stack), std::nullopt);
  EXPECT_EQ(labels(stack.undo_list), (std::vector<std::string>{"0", "Group"}));
  stack.marks = {0, 1};
  EXPECT_EQ(take_back_mark(stack), 1u);
  EXPECT_EQ(stack.marks, (std::vector<std::uint64_t>{0}));
}

// ---- steps on a session ----------------------------------------------------------------------

TEST(UndoSteps, AStepSwapsTheDrawingClearsTheSelectionAndCountsOnce) {
  Session s = session_with_drawing();
  DocumentSlot& slot = s.documents[0];
  const DrawingPtr empty = slot.drawing;
  ASSERT_TRUE(execute_action(s, "tadd", json{{"at", {1, 1}}}));
  const DrawingPtr one = slot.drawing;
  ASSERT_TRUE(execute_action(s, "tadd", json{{"at", {2, 2}}}));
  const DrawingPtr two = slot.drawing;
  slot.selection = {ovik::doc::Handle{0x100}};
  const std::uint64_t counter = slot.change_counter;

  auto undone = undo_one_step(s);
  ASSERT_TRUE(undone);
  EXPECT_EQ(*undone, "Test Add");
  EXPECT_EQ(slot.drawing, one);
  EXPECT_TRUE(slot.selection.empty());
  EXPECT_EQ(slot.change_counter, counter + 1);
  ASSERT_EQ(slot.undo.redo_list.size(), 1u);
  EXPECT_EQ(slot.undo.redo_list.back().drawing, two);

  ASSERT_TRUE(undo_one_step(s));
  EXPECT_EQ(slot.drawing, empty);
  EXPECT_EQ(back(s), std::optional<std::string>{});  // nothing left: no error

  ASSERT_TRUE(redo_one_step(s));
  ASSERT_TRUE(redo_one_step(s));
  EXPECT_EQ(slot.drawing, two);
  EXPECT_EQ(slot.change_counter, counter + 4);
  EXPECT_EQ(labels(slot.undo.undo_list), (std::vector<std::string>{"Test Add", "Test Add"}));
  EXPECT_EQ(forward(s), std::optional<std::string>{});

  Session none = new_session();
  auto refused = undo_one_step(none);
  ASSERT_FALSE(refused);
  EXPECT_TRUE(refused.error().is<CommandError::NoActiveDocument>());
}

// A step the drawing was changed by while the user worked in a layout: renaming it, or making it.
struct LayoutStep {
  Session s = session_with_drawing();
  DocumentSlot& slot = s.documents[0];

  void record_change(const char* label, auto&& change) {
    const DrawingPtr before = slot.drawing;
    change(drawing_make_mut(slot));
    record_undo_step(s, slot, UndoRecord{label, before});
  }
};

TEST(UndoSteps, UndoingPastALayoutRenameKeepsTheUserInThatLayout) {
  LayoutStep f;
  f.record_change("Rename", [](ovik::doc::Drawing& d) { d.layouts.records_mut()[0].name = "Plan"; });
  f.slot.layout = "Plan";
  f.slot.views = {{std::nullopt, View{}}, {std::string("Plan"), View{{1, 2}, 3, 0}}};

  ASSERT_TRUE(undo_one_step(f.s));
  EXPECT_EQ(f.slot.layout, "Layout1");
  EXPECT_EQ(f.slot.views[1].first, "Layout1");
  EXPECT_EQ(f.slot.views[1].second, (View{{1, 2}, 3, 0}));
  ASSERT_TRUE(redo_one_step(f.s));
  EXPECT_EQ(f.slot.layout, "Plan");
  EXPECT_EQ(f.slot.views[1].first, "Plan");
}

TEST(UndoSteps, UndoingPastTheCreationOfTheCurrentLayoutGoesToModelSpace) {
  LayoutStep f;
  f.record_change("New Layout", [](ovik::doc::Drawing& d) { d.layouts.push_back(ovik::doc::new_layout("Sheet", 3)); });
  f.slot.layout = "Sheet";
  f.slot.in_viewport = true;
  f.slot.viewport = ovik::doc::Handle{0x42};
  ASSERT_TRUE(undo_one_step(f.s));
  EXPECT_FALSE(f.slot.layout);
  EXPECT_FALSE(f.slot.in_viewport);
  EXPECT_TRUE(f.slot.viewport.is_null());
}

TEST(UndoSteps, TheRestoredDrawingTakesTheModelViewTwist) {
  const auto active_tiles = [](const DocumentSlot& slot) {
    const ovik::doc::ViewportConfig* c = active_viewport_config(*slot.drawing);
    return c ? c->tiles : std::vector<ovik::doc::ViewportTile>{};
  };
  Session s = session_with_drawing();
  DocumentSlot& slot = s.documents[0];
  ASSERT_TRUE(execute_action(s, "tadd", json{{"at", {1, 1}}}));
  set_document_view(slot, View{{5, 6}, 7, 0.5});
  const DrawingPtr kept = slot.undo.undo_list.back().drawing;
  ASSERT_TRUE(undo_one_step(s));
  auto tiles = active_tiles(slot);
  ASSERT_EQ(tiles.size(), 1u);
  EXPECT_EQ(tiles[0].twist, 0.5);
  EXPECT_EQ(tiles[0].viewCenter, (ovik::geom::Vec2{5, 6}));
  EXPECT_EQ(tiles[0].viewHeight, 7.0);
  EXPECT_EQ(active_viewport_config(*kept), nullptr);  // the record's drawing was copied, not changed

  // Back to no twist: the entry goes. A tiled configuration is left as it is.
  set_document_view(slot, View{{5, 6}, 7, 0.0});
  ASSERT_TRUE(redo_one_step(s));
  ASSERT_TRUE(undo_one_step(s));
  EXPECT_TRUE(active_tiles(slot).empty());
  ovik::doc::Drawing& d = drawing_make_mut(slot);
  d.viewport_configs.push_back({"*ACTIVE", {ovik::doc::ViewportTile{}, ovik::doc::ViewportTile{}}});
  d.viewport_configs.back().tiles[0].twist = 1.0;
  set_document_view(slot, View{{5, 6}, 7, 0.25});
  ASSERT_TRUE(redo_one_step(s));
  ASSERT_TRUE(undo_one_step(s));
  EXPECT_EQ(active_tiles(slot).size(), 2u);
  EXPECT_EQ(active_tiles(slot)[0].twist, 1.0);
}

// A command that walks the history records nothing, so its drawing is not put back when it
// fails: the drawing and the history stay as the step left them, together.
TEST(UndoSteps, AWalkThatFailsAfterItsStepKeepsDrawingAndHistoryTogether) {
  for (const char* id : {"tstepfail", "tstepthrow", "tstepboom"}) {
    SCOPED_TRACE(id);
    Session s = session_with_drawing();
    DocumentSlot& slot = s.documents[0];
    const DrawingPtr empty = slot.drawing;
    ASSERT_TRUE(execute_action(s, "tadd", json{{"at", {1, 1}}}));
    const DrawingPtr one = slot.drawing;
    if (std::string_view(id) == "tstepboom") {
      ASSERT_TRUE(submit_line(s, id));
      EXPECT_FALSE(submit_line(s, ""));
      EXPECT_FALSE(s.command->active_command);
    } else {
      EXPECT_FALSE(execute_action(s, id, json::object()));
    }
    EXPECT_EQ(slot.drawing, empty);
    EXPECT_TRUE(slot.undo.undo_list.empty());
    ASSERT_EQ(slot.undo.redo_list.size(), 1u);
    EXPECT_EQ(slot.undo.redo_list.back().drawing, one);
    ASSERT_TRUE(redo_one_step(s));
    EXPECT_EQ(slot.drawing, one);
    EXPECT_EQ(model_count(s), 1u);
  }
}

TEST(UndoSteps, AnActionThatChangedNothingRecordsNothing) {
  Session s = session_with_drawing();
  ASSERT_TRUE(execute_action(s, "tadd", json{{"at", {1, 1}}}));
  ASSERT_TRUE(undo_one_step(s));
  // techo and the failing tnudge leave the drawing the very same value.
  ASSERT_TRUE(execute_action(s, "techo", json::object()));
  EXPECT_FALSE(execute_action(s, "tnudge", json{{"handle", "FFFF"}}));
  EXPECT_TRUE(s.documents[0].undo.undo_list.empty());
  EXPECT_EQ(s.documents[0].undo.redo_list.size(), 1u);  // nothing recorded, so nothing dropped
}

// ---- the Lisp routine's history --------------------------------------------------------------

TEST(LispHistory, StepsGoOneByOneDuringTheRoutineAndAsOneAfterIt) {
  Session s = session_with_drawing();
  DocumentSlot& slot = s.documents[0];
  ASSERT_TRUE(execute_action(s, "tadd", json{{"at", {0, 0}}}));
  ASSERT_TRUE(undo_one_step(s));
  ASSERT_TRUE(redo_one_step(s));
  ASSERT_TRUE(undo_one_step(s));
  ASSERT_EQ(slot.undo.redo_list.size(), 1u);
  const DrawingPtr start = slot.drawing;

  begin_lisp_undo_history(s);
  EXPECT_TRUE(s.lisp->running);
  EXPECT_EQ(s.lisp->document, slot.id);
  EXPECT_EQ(s.lisp->undo_history.baseline, start);
  for (int i = 1; i <= 3; ++i) ASSERT_TRUE(execute_action(s, "tadd", json{{"at", {i, i}}}));
  EXPECT_TRUE(slot.undo.undo_list.empty());
  EXPECT_TRUE(slot.undo.redo_list.empty());  // a step in the routine drops the document's redo list
  EXPECT_EQ(s.lisp->undo_history.undo_queue.size(), 3u);

  // Undo inside the routine takes its own steps back one by one, and redo brings them back.
  EXPECT_EQ(back(s), std::optional<std::string>{"Test Add"});
  EXPECT_EQ(model_count(s), 2u);
  EXPECT_EQ(forward(s), std::optional<std::string>{"Test Add"});
  EXPECT_EQ(model_count(s), 3u);
  EXPECT_EQ(back(s), std::optional<std::string>{"Test Add"});
  // A new step drops the routine's redo queue.
  ASSERT_TRUE(execute_action(s, "tadd", json{{"at", {9, 9}}}));
  EXPECT_TRUE(s.lisp->undo_history.redo_queue.empty());
  EXPECT_EQ(s.lisp->undo_history.undo_queue.size(), 3u);

  end_lisp_undo_history(s, "(routine)");
  EXPECT_FALSE(s.lisp->running);
  EXPECT_TRUE(s.lisp->undo_history.undo_queue.empty());
  EXPECT_FALSE(s.lisp->undo_history.baseline);
  EXPECT_EQ(labels(slot.undo.undo_list), (std::vector<std::string>{"(routine)"}));
  const std::uint64_t counter = slot.change_counter;
  EXPECT_EQ(back(s), std::optional<std::string>{"(routine)"});
  EXPECT_EQ(slot.drawing, start);
  EXPECT_EQ(slot.change_counter, counter + 1);
}

TEST(LispHistory, PastItsOwnStepsUndoGoesToTheDocumentAndMovesTheBaseline) {
  Session s = session_with_drawing();
  DocumentSlot& slot = s.documents[0];
  ASSERT_TRUE(execute_action(s, "tadd", json{{"at", {0, 0}}}));
  const DrawingPtr before_routine = slot.drawing;
  begin_lisp_undo_history(s);
  ASSERT_TRUE(execute_action(s, "tadd", json{{"at", {1, 1}}}));
  ASSERT_TRUE(undo_one_step(s));  // the routine's step
  EXPECT_EQ(slot.drawing, before_routine);
  EXPECT_EQ(s.lisp->undo_history.redo_queue.size(), 1u);
  ASSERT_TRUE(undo_one_step(s));  // the document's step from before the routine
  EXPECT_EQ(model_count(s), 0u);
  EXPECT_EQ(s.lisp->undo_history.baseline, slot.drawing);
  EXPECT_TRUE(s.lisp->undo_history.redo_queue.empty());
  // The routine now ends with the drawing it moved to: nothing more to record.
  end_lisp_undo_history(s, "(routine)");
  EXPECT_TRUE(slot.undo.undo_list.empty());
  EXPECT_EQ(slot.undo.redo_list.size(), 1u);
}

TEST(LispHistory, RecordingFollowsTheControlModeAndTheRoutinesDocument) {
  Session s = session_with_drawing();
  DocumentSlot& slot = s.documents[0];
  begin_lisp_undo_history(s);
  const auto step = [&](std::string label) { record_undo_in_lisp_history(s, UndoRecord{std::move(label), slot.drawing}); };
  auto& queue = s.lisp->undo_history.undo_queue;
  step("a");
  step("b");
  slot.undo.control = UndoControl::One;
  step("c");
  EXPECT_EQ(labels(queue), (std::vector<std::string>{"c"}));
  slot.undo.control = UndoControl::None;
  step("d");
  EXPECT_TRUE(queue.empty());
  slot.undo.control = UndoControl::All;
  for (std::size_t i = 0; i <= kUndoRecordLimit; ++i) step(std::to_string(i));
  EXPECT_EQ(queue.size(), kUndoRecordLimit);
  EXPECT_EQ(queue.front().label, "1");

  // Another document active: the record is dropped.
  start_new_drawing(s, false);
  record_undo_in_lisp_history(s, UndoRecord{"elsewhere", s.documents[1].drawing});
  EXPECT_EQ(queue.back().label, std::to_string(kUndoRecordLimit));
}

// ---- sharing ---------------------------------------------------------------------------------

TEST(UndoSharing, EachStepHoldsOnlyTheChunkItTouched) {
  constexpr std::uint64_t kObjects = 40000;
  constexpr int kSteps = 12;
  ovik::doc::Drawing big = ovik::doc::new_imperial_drawing();
  std::vector<ovik::doc::Handle> handles;
  for (std::uint64_t i = 0; i < kObjects; ++i) {
    const ovik::doc::Handle h{0x1000 + i};
    ovik::doc::Entity e = ovik::doc::entity_from_kind(ovik::doc::make_kind(ovik::doc::Point{{double(i), 0, 0}}), h);
    ASSERT_TRUE(ovik::doc::store_insert(big.model_space, std::move(e)));
    handles.push_back(h);
  }
  big.handle_seed = 0x1000 + kObjects;
  Session s = new_session();
  open_document(s, std::move(big), "big", std::nullopt);
  DocumentSlot& slot = s.documents[0];
  const DrawingPtr original = slot.drawing;
  const std::size_t chunks = original->model_space.chunks().size();
  ASSERT_GT(chunks, 30u);

  using Chunk = ovik::doc::EntityStore::Chunk;
  std::vector<DrawingPtr> states{original};
  for (int i = 0; i < kSteps; ++i) {
    const ovik::doc::Handle h = handles[(static_cast<std::size_t>(i) * 7919) % kObjects];
    ASSERT_TRUE(execute_action(s, "tnudge", json{{"handle", ovik::doc::handle_hex(h)}}));
    const auto& now = slot.drawing->model_space.chunks();
    const auto& then = states.back()->model_space.chunks();
    ASSERT_EQ(now.size(), then.size());
    std::size_t copied = 0;
    for (std::size_t c = 0; c < now.size(); ++c) copied += now[c] != then[c];
    EXPECT_EQ(copied, 1u) << "step " << i;  // no step copies a chunk it did not touch
    states.push_back(slot.drawing);
  }
  ASSERT_EQ(slot.undo.undo_list.size(), static_cast<std::size_t>(kSteps));

  std::set<const Chunk*> held;
  const auto hold = [&](const DrawingPtr& d) {
    for (const auto& c : d->model_space.chunks()) held.insert(c.get());
  };
  hold(slot.drawing);
  for (const UndoRecord& r : slot.undo.undo_list) hold(r.drawing);
  EXPECT_LE(held.size(), chunks + kSteps);

  // Every step back gives the very drawing of the step before, and forward again.
  for (int i = kSteps; i > 0; --i) {
    ASSERT_TRUE(undo_one_step(s));
    EXPECT_EQ(slot.drawing, states[static_cast<std::size_t>(i) - 1]);
  }
  for (int i = 1; i <= kSteps; ++i) {
    ASSERT_TRUE(redo_one_step(s));
    EXPECT_EQ(slot.drawing, states[static_cast<std::size_t>(i)]);
  }
}

}  // namespace undo_tests
