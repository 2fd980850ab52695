// ERASE and OOPS: what is removed and kept, and OOPS putting objects back at their old place in
// the draw order, or not at all when their space, layer or block has gone since.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <set>
#include <string>
#include <vector>

#include "doc/kinds/reference.hpp"
#include "engine/cmd/modify/erase.hpp"
#include "engine/command/actions.hpp"
#include "engine/command/cmdline.hpp"
#include "engine/command/state.hpp"
#include "engine/input/input.hpp"
#include "modify_test_util.hpp"
#include "session_test_util.hpp"

namespace modify_erase_tests {

using namespace ovik::engine;
using namespace modify_test;
using nlohmann::json;

json one(const char* key, std::size_t n) { return json{{key, n}}; }

json erase(Session& s, std::vector<doc::Handle> hs) {
  json list = json::array();
  for (doc::Handle h : hs) list.push_back(hex(h));
  auto r = execute_action(s, "erase", json{{"handles", list}});
  EXPECT_TRUE(r) << r.error().to_string();
  return r ? *r : json();
}

json oops(Session& s) {
  auto r = execute_action(s, "oops", json::object());
  EXPECT_TRUE(r) << r.error().to_string();
  return r ? *r : json();
}

// Whatever order the handles come in, OOPS puts every object back between its old neighbours.
TEST(EraseOops, ObjectsComeBackInTheirOldOrder) {
  struct Case {
    std::vector<int> erased;  // indices of the five lines
  };
  const Case cases[] = {{{1, 2}}, {{2, 1}}, {{0}}, {{4}}, {{0, 4}}, {{4, 3, 2, 1, 0}}, {{3, 1}}, {{1, 1}}, {{0, 1, 2, 3, 4}}};
  for (const Case& c : cases) {
    Session s = engine_test::session_with_drawing();
    std::vector<doc::Handle> lines;
    for (int i = 0; i < 5; ++i) lines.push_back(add_line(s, i, 0, i, 1));
    std::vector<doc::Handle> chosen;
    for (int i : c.erased) chosen.push_back(lines[static_cast<std::size_t>(i)]);
    const std::size_t distinct = std::set<int>(c.erased.begin(), c.erased.end()).size();
    EXPECT_EQ(erase(s, chosen), one("erased", distinct));
    EXPECT_EQ(engine_test::model_count(s), 5 - distinct);
    EXPECT_EQ(active_slot(s)->oops_buffer.size(), distinct);
    EXPECT_EQ(oops(s), one("restored", distinct));
    EXPECT_EQ(model_handles(s), lines);
    // The objects are back, so a second OOPS has nothing to do and changes nothing.
    const auto before = active_slot(s)->drawing;
    EXPECT_EQ(oops(s), one("restored", 0));
    EXPECT_EQ(active_slot(s)->drawing, before);
    EXPECT_EQ(undo_steps(s), 2u);
  }
}

TEST(EraseOops, ErasingNothingKeepsWhatOopsWouldBringBack) {
  Session s = engine_test::session_with_drawing();
  const doc::Handle a = add_line(s, 0, 0, 1, 0);
  add_line(s, 0, 1, 1, 1);
  EXPECT_EQ(erase(s, {a}), one("erased", 1));
  EXPECT_EQ(erase(s, {doc::Handle{0xFFFF}}), one("erased", 0));
  EXPECT_EQ(erase(s, {}), one("erased", 0));
  EXPECT_EQ(oops(s), one("restored", 1));
  EXPECT_EQ(model_handles(s).front(), a);
}

TEST(EraseOops, LockedObjectsStayAndTheSelectionIsEmptied) {
  Session s = engine_test::session_with_drawing();
  lock_layer(s, "Locked");
  const doc::Handle locked = add_line(s, 0, 0, 1, 0, "Locked");
  const doc::Handle free = add_line(s, 0, 1, 1, 1);
  set_selection(s, {locked, free});
  auto r = execute_action(s, "erase", json::object());
  ASSERT_TRUE(r);
  EXPECT_EQ(*r, one("erased", 1));
  EXPECT_TRUE(line_of(s, locked));
  EXPECT_FALSE(line_of(s, free));
  EXPECT_TRUE(active_slot(s)->selection.empty());
  EXPECT_EQ(oops(s), one("restored", 1));
  EXPECT_EQ(model_handles(s), (std::vector<doc::Handle>{locked, free}));
}

TEST(EraseOops, ObjectsWhoseSpaceLayerOrBlockWentAreNotRestored) {
  Session s = engine_test::session_with_drawing();
  const doc::Handle kept = add_line(s, 0, 0, 1, 0);
  const doc::Handle on_gone_layer = add_line(s, 0, 1, 1, 1, "Gone");
  const doc::Handle in_layout = add(s, doc::make_kind(doc::Line{{0, 0, 0}, {2, 2, 0}}), "0", doc::SpaceRef::paper("Layout1"));
  const doc::Handle in_other_layout =
      add(s, doc::make_kind(doc::Line{{0, 0, 0}, {3, 3, 0}}), "0", doc::SpaceRef::paper("Layout2"));
  doc::Block block;
  block.name = "B";
  drawing_mut(s).blocks.insert(block);
  doc::Insert ref;
  ref.block = "B";
  const doc::Handle reference = add(s, doc::make_kind(ref));
  EXPECT_EQ(erase(s, {kept, on_gone_layer, in_layout, in_other_layout, reference}), one("erased", 5));

  doc::Drawing& d = drawing_mut(s);
  auto& layers = d.layers.records_mut();
  std::erase_if(layers, [](const doc::Layer& l) { return l.name == "Gone"; });
  auto& layouts = d.layouts.records_mut();
  std::erase_if(layouts, [](const doc::Layout& l) { return l.name == "Layout1"; });
  (void)d.blocks.erase("B");

  EXPECT_EQ(oops(s), one("restored", 2));
  EXPECT_TRUE(line_of(s, kept));
  const doc::EntityStore* layout2 = doc::space_store(*active_drawing(s), doc::SpaceRef::paper("Layout2"));
  ASSERT_TRUE(layout2);
  EXPECT_TRUE(doc::store_contains(*layout2, in_other_layout));
  EXPECT_FALSE(doc::find_entity(*active_drawing(s), on_gone_layer));
  EXPECT_FALSE(doc::find_entity(*active_drawing(s), reference));
}

// Objects that BLOCK made part of a block definition stay there, unless that block is being
// edited.
TEST(EraseOops, ObjectsNowInABlockStayThereUnlessItIsBeingEdited) {
  for (const bool editing : {false, true}) {
    Session s = engine_test::session_with_drawing();
    const doc::Handle a = add_line(s, 0, 0, 1, 0);
    const doc::Handle b = add_line(s, 0, 1, 1, 1);
    EXPECT_EQ(erase(s, {a, b}), one("erased", 2));
    doc::Block block;
    block.name = "Door";
    ASSERT_TRUE(doc::store_insert(block.entities, doc::entity_from_kind(doc::make_kind(doc::Line{{0, 0, 0}, {1, 0, 0}}), a)));
    drawing_mut(s).blocks.insert(std::move(block));
    if (editing) active_slot(s)->block_editing = BlockEditorState{"DOOR", nullptr};
    EXPECT_EQ(oops(s), one("restored", editing ? 2 : 1)) << editing;
    EXPECT_EQ(line_of(s, a).has_value(), editing);
    EXPECT_TRUE(line_of(s, b));
  }
}

// While a reference is edited in place, ERASE leaves objects outside the working set alone; an
// erase of objects outside it (by the core, which looks at no lock) keeps OOPS's old content.
TEST(EraseOops, ReferenceEditWorkingSet) {
  Session s = engine_test::session_with_drawing();
  const doc::Handle inside = add_line(s, 0, 0, 1, 0);
  const doc::Handle outside = add_line(s, 0, 1, 1, 1);
  doc::RefEditState edit;
  edit.working.push_back(doc::RefEditState::WorkingEntry{std::nullopt, inside});
  drawing_mut(s).ref_edit = edit;

  auto n = erase_unlocked(s, std::vector<doc::Handle>{inside, outside});
  ASSERT_TRUE(n);
  EXPECT_EQ(*n, 1u);
  EXPECT_TRUE(line_of(s, outside));
  ASSERT_EQ(active_slot(s)->oops_buffer.size(), 1u);

  auto forced = erase_objects(s, std::vector<doc::Handle>{outside});
  ASSERT_TRUE(forced);
  EXPECT_EQ(*forced, 1u);
  ASSERT_EQ(active_slot(s)->oops_buffer.size(), 1u);
  EXPECT_EQ(active_slot(s)->oops_buffer[0].entity->handle, inside);
  EXPECT_EQ(oops(s), one("restored", 1));
  EXPECT_TRUE(line_of(s, inside));
}

TEST(EraseOops, TypedEraseAndOops) {
  Session s = engine_test::session_with_drawing();
  const doc::Handle a = add_line(s, 0, 0, 1, 0);
  const doc::Handle b = add_line(s, 5, 0, 6, 0);
  const doc::Handle c = add_line(s, 10, 0, 11, 0);
  // A pick-first set is erased at once, without a prompt.
  set_selection(s, {c, a});
  ASSERT_TRUE(submit_line(s, "e"));
  EXPECT_FALSE(s.command->active_command);
  EXPECT_EQ(model_handles(s), std::vector<doc::Handle>{b});
  ASSERT_TRUE(submit_line(s, "oops"));
  EXPECT_FALSE(s.command->active_command);
  EXPECT_EQ(model_handles(s), (std::vector<doc::Handle>{a, b, c}));
  // Without one, "Select objects" gathers them.
  ASSERT_TRUE(submit_line(s, "delete"));
  EXPECT_EQ(pending_prompt(s)->message, "Select objects");
  ASSERT_TRUE(submit_line(s, "l"));
  ASSERT_TRUE(submit_line(s, ""));
  EXPECT_FALSE(s.command->active_command);
  EXPECT_EQ(model_handles(s), (std::vector<doc::Handle>{a, b}));
  EXPECT_EQ(undo_steps(s), 3u);
}

}  // namespace modify_erase_tests
