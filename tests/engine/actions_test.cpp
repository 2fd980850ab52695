#include "engine/command/actions.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>

#include "doc/drawing.hpp"
#include "doc/placement.hpp"
#include "engine/document/edit.hpp"
#include "engine/session/document.hpp"
#include "engine/session/session.hpp"
#include "session_test_util.hpp"
#include "sys/file_access.hpp"
#include "sys/sys_test_util.hpp"

namespace {

using namespace ovik::engine;
using engine_test::model_count;
using engine_test::session_with_drawing;
using nlohmann::json;

TEST(ExecuteAction, SuccessGivesTheResultAndOneUndoStep) {
  Session s = session_with_drawing();
  const auto before = s.documents[0].drawing;
  s.documents[0].selection = {ovik::doc::Handle{0x42}};
  auto r = execute_action(s, "TADD", json{{"at", {1.0, 2.0}}});
  ASSERT_TRUE(r) << r.error().to_string();
  EXPECT_EQ((*r)["handle"], ovik::doc::handle_hex(*ovik::doc::alloc_handle(*before)));
  const DocumentSlot& slot = s.documents[0];
  ASSERT_EQ(slot.undo.undo_list.size(), 1u);
  EXPECT_EQ(slot.undo.undo_list[0].label, "Test Add");
  EXPECT_EQ(slot.undo.undo_list[0].drawing, before);
  EXPECT_EQ(slot.change_counter, 2u);
  EXPECT_EQ(model_count(s), 1u);

  // An action that changes nothing records nothing.
  ASSERT_TRUE(execute_action(s, "techo", json{{"x", 1}}));
  EXPECT_EQ(slot.undo.undo_list.size(), 1u);
  EXPECT_EQ(slot.change_counter, 2u);
}

TEST(ExecuteAction, FailuresBeforeTheHandler) {
  Session none = new_session();
  const struct {
    Session* session;
    const char* id;
    const char* message;
  } cases[] = {
      {&none, "bogus", "unknown command `bogus`"},
      {&none, "ta", "unknown command `ta`"},  // aliases belong to the command line
      {&none, "tadd", "command `tadd` is not available right now: no drawing open"},
  };
  for (const auto& c : cases) {
    auto r = execute_action(*c.session, c.id, json::object());
    ASSERT_FALSE(r) << c.id;
    EXPECT_EQ(r.error().to_string(), c.message);
  }
  // Tools that need no drawing run without one.
  EXPECT_EQ(*execute_action(none, "techo", json{{"a", 1}}), (json{{"a", 1}}));

  // Under an automation policy only classified commands start.
  Session s = session_with_drawing();
  sys_test::TempDir dir;
  ovik::sys::ScopedFileAccessPolicy policy(sys_test::policy_of(dir.path(), std::nullopt));
  auto refused = execute_action(s, "techo", json::object());
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().to_string(),
            "command `techo` is not available right now: automation command refused: it is not classified for the "
            "automation roots");
}

TEST(ExecuteAction, FailingHandlerLeavesTheDrawingIdentical) {
  Session s = session_with_drawing();
  const auto before = s.documents[0].drawing;
  auto r = execute_action(s, "tfail", json::object());
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().to_string(), "invalid parameters for `tfail`: `n` is required");
  EXPECT_EQ(s.documents[0].drawing, before);  // the same value, not a copy
  EXPECT_TRUE(s.documents[0].undo.undo_list.empty());
  EXPECT_EQ(s.documents[0].change_counter, 1u);
}

TEST(ExecuteAction, HandlerThatThrowsIsRolledBack) {
  Session s = session_with_drawing();
  const auto before = s.documents[0].drawing;
  s.documents[0].selection = {ovik::doc::Handle{7}};
  auto r = execute_action(s, "tthrow", json{{"index", 5}});
  ASSERT_FALSE(r);
  ASSERT_TRUE(r.error().is<CommandError::Internal>());
  EXPECT_EQ(r.error().get_if<CommandError::Internal>()->command, "tthrow");
  EXPECT_EQ(s.documents[0].drawing, before);
  EXPECT_EQ(s.documents[0].selection, std::vector<ovik::doc::Handle>{ovik::doc::Handle{7}});
  EXPECT_TRUE(s.documents[0].undo.undo_list.empty());
  // The session keeps working.
  EXPECT_TRUE(execute_action(s, "tthrow", json{{"index", 1}}));
  EXPECT_EQ(s.documents[0].undo.undo_list.size(), 1u);
}

// A handler that fails after changing the drawing keeps nothing: the drawing is the very value
// it was before, and no undo step is recorded.
TEST(ExecuteAction, FailedActionKeepsNothingItChanged) {
  Session s = session_with_drawing();
  const auto before = s.documents[0].drawing;
  const auto selection = s.documents[0].selection;
  auto r = execute_action(s, "tpartial", json::object());
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().to_string(), "stopped half way");
  EXPECT_EQ(model_count(s), 0u);
  EXPECT_EQ(s.documents[0].drawing, before);
  EXPECT_EQ(s.documents[0].selection, selection);
  EXPECT_TRUE(s.documents[0].undo.undo_list.empty());
}

TEST(ExecuteAction, NonFiniteResultIsRolledBack) {
  Session s = session_with_drawing();
  const auto before = s.documents[0].drawing;
  s.documents[0].selection = {ovik::doc::Handle{3}};
  const std::string handle = ovik::doc::handle_hex(*ovik::doc::alloc_handle(*before));
  auto r = execute_action(s, "tinf", json::object());
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().to_string(), "invalid parameters for `tinf`: the result is too large: object " + handle +
                                       " would get infinite or undefined coordinates. Nothing was changed");
  EXPECT_EQ(s.documents[0].drawing, before);
  EXPECT_TRUE(s.documents[0].undo.undo_list.empty());
}

// Only what the action changed is tested: an object that already had bad coordinates (read from
// a file, say) does not make every later edit of its neighbours fail.
TEST(ExecuteAction, EarlierNonFiniteObjectDoesNotBlockEdits) {
  Session s = session_with_drawing();
  engine_test::add_test_point(s, 1.0, 1.0);
  engine_test::add_test_point(s, NAN, 0.0);
  auto r = execute_action(s, "tadd", json{{"at", {2, 2}}});
  ASSERT_TRUE(r) << r.error().to_string();
  EXPECT_EQ(model_count(s), 3u);
  const std::string next = ovik::doc::handle_hex(*ovik::doc::alloc_handle(*s.documents[0].drawing));
  auto bad = execute_action(s, "tinf", json::object());
  ASSERT_FALSE(bad);
  EXPECT_NE(bad.error().to_string().find("object " + next + " would get"), std::string::npos);
  EXPECT_EQ(model_count(s), 3u);
}

TEST(ExecuteAction, UndoStepGoesToTheDocumentThatWasActive) {
  Session s = session_with_drawing();
  const std::uint64_t first = s.documents[0].id;
  // An action that edits and then switches documents: the step belongs to the first one.
  ASSERT_TRUE(execute_action(s, "tadd", json{{"at", {0, 0}}}));
  start_new_drawing(s, false);
  ASSERT_TRUE(execute_action(s, "tadd", json{{"at", {0, 0}}}));
  EXPECT_EQ(find_document(s, first)->undo.undo_list.size(), 1u);
  EXPECT_EQ(s.documents[1].undo.undo_list.size(), 1u);
}

}  // namespace
