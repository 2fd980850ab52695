// Lisp at the command line of a session: echo, errors and the *ERROR* handler, the step total,
// the one undo step of an evaluation, internal errors, and Lisp answering a command's prompt.

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "doc/drawing.hpp"
#include "doc/entity.hpp"
#include "doc/placement.hpp"
#include "engine/cmd/families.hpp"
#include "engine/command/cmdline.hpp"
#include "engine/command/state.hpp"
#include "engine/command/lisp.hpp"
#include "engine/document/edit.hpp"
#include "engine/session/document.hpp"
#include "engine/session/output.hpp"
#include "engine/session/session.hpp"
#include "engine/session/undo.hpp"

namespace lisp_command_line_tests {

using namespace ovik::engine;
namespace lisp = ovik::lisp;
using Lines = std::vector<std::string>;

Session session_with_drawing() {
  (void)install_command_families();
  Session s = new_session();
  start_new_drawing(s, false);
  return s;
}

// Runs a script and hands back the lines it printed.
Lines script(Session& s, std::string_view text) {
  s.output->lines.clear();
  EXPECT_TRUE(run_script(s, text)) << text;
  return s.output->lines;
}

std::size_t model_count(const Session& s) { return active_drawing(s)->model_space.size(); }

// A builtin that adds a point to the drawing, and one that also fails afterwards.
ovik::lisp::BuiltinOutcome add_point(lisp::LispContext& ctx, const lisp::Builtin& self, std::span<const lisp::Value>) {
  Session* s = lisp_session(ctx);
  if (!s) return lisp::LispError{"no session"};
  ovik::doc::Drawing* d = *active_drawing_mut(*s);
  (void)ovik::doc::add_entity(*d, ovik::doc::SpaceRef::model(), ovik::doc::EntityCommon{},
                              ovik::doc::make_kind(ovik::doc::Point{{1.0, 2.0, 0.0}}));
  if (self.name == "TEST-THROW") throw std::runtime_error("boom");
  return lisp::symbol_t();
}

const lisp::Builtin kAddPoint{"TEST-ADD-POINT", lisp::Builtin::Kind::Session, 0, nullptr, &add_point};
const lisp::Builtin kThrow{"TEST-THROW", lisp::Builtin::Kind::Session, 0, nullptr, &add_point};

void install_test_builtins(Session& s) {
  ASSERT_TRUE(run_script(s, "(princ)"));  // makes the document's interpreter
  lisp::Interpreter& interp = *s.lisp->interpreters.at(active_slot(s)->id);
  interp.set(kAddPoint.name, lisp::Value::subr(&kAddPoint));
  interp.set(kThrow.name, lisp::Value::subr(&kThrow));
}

TEST(LispCommandLine, EachExpressionIsEvaluatedAndEchoed) {
  Session s = session_with_drawing();
  EXPECT_EQ(script(s, "(+ 1 2)"), Lines{"3"});
  EXPECT_EQ(script(s, "(setq a 5) (setq b 6)"), (Lines{"5", "6"}));
  EXPECT_EQ(script(s, "(princ)"), Lines{});
  EXPECT_EQ(script(s, "!a"), Lines{"5"});
  EXPECT_EQ(script(s, "(progn (princ \"a\") (princ \"b\") nil)"), (Lines{"ab", "nil"}));
  EXPECT_EQ(script(s, "(princ \"a\\n\\nb\")"), (Lines{"a", "", "b", "\"a\\n\\nb\""}));
  EXPECT_EQ(script(s, "(prin1 \"a\") (print 5) (princ)"), (Lines{"\"a\"", "\"a\"", "5 ", "5"}));
  // A typed line (not a script) goes on after a Lisp expression too.
  s.output->lines.clear();
  ASSERT_TRUE(submit_line(s, "(setq c 7) (setq d 8)"));
  EXPECT_EQ(s.output->lines, (Lines{"7", "8"}));
}

TEST(LispCommandLine, OutputBuiltinsBecomeSessionLines) {
  Session s = session_with_drawing();
  // ALERT prints what is pending first, then its message line by line.
  EXPECT_EQ(script(s, "(progn (princ \"p\") (alert \"one\\r\\ntwo\\n\") (princ))"), (Lines{"p", "one", "two"}));
  EXPECT_EQ(script(s, "(progn (alert \"\") (princ))"), Lines{});
  EXPECT_EQ(script(s, "(progn (princ \"a\") (terpri) (alert \"b\") (princ))"), (Lines{"a\n", "b"}));
  EXPECT_EQ(script(s, "(progn (prompt \"ask\") (princ))"), Lines{"ask"});
  EXPECT_EQ(script(s, "(prompt 5)"), Lines{"\t; error: bad argument type: stringp: 5"});
  EXPECT_EQ(script(s, "(prompt \"a\" \"b\")"), Lines{"\t; error: too many arguments"});
  EXPECT_EQ(script(s, "(princ 1 2 3)"), Lines{"\t; error: too many arguments"});
  EXPECT_EQ(script(s, "(list (vl-load-com) (gc) (redraw))"), Lines{"(nil nil nil)"});
}

TEST(LispCommandLine, ErrorsArePrintedOrHandled) {
  Session s = session_with_drawing();
  EXPECT_EQ(script(s, "(car 1)"), Lines{"\t; error: bad argument type: consp: 1"});
  EXPECT_EQ(script(s, "(foo)"), Lines{"\t; error: no function definition: FOO"});
  EXPECT_EQ(script(s, "(+ 1"), Lines{"\t; error: malformed list on input"});
  EXPECT_EQ(script(s, "(princ \"partial\") (car 1)"), (Lines{"partial", "\"partial\"", "\t; error: bad argument type: consp: 1"}));
  EXPECT_FALSE(s.lisp->pending);
  EXPECT_FALSE(s.lisp->running);

  ASSERT_TRUE(run_script(s, "(defun *error* (m) (princ m) (princ))"));
  EXPECT_EQ(script(s, "(car 1)"), Lines{"bad argument type: consp: 1"});
  // A handler that fails itself gets the default report, once.
  ASSERT_TRUE(run_script(s, "(defun *error* (m) (princ \"handler \") (cdr 5))"));
  EXPECT_EQ(script(s, "(car 1)"), (Lines{"handler ", "\t; error: bad argument type: consp: 5"}));
}

TEST(LispCommandLine, RunawayRoutinesStopAtTheStepTotal) {
  Session s = session_with_drawing();
  s.lisp->limits[2] = 2000000;  // the routine step total, lowered to keep the test short
  EXPECT_EQ(script(s, "(while t)"), Lines{"\t; error: routine stopped after 2000000 steps"});
  // A routine longer than one run of steps but under the total finishes.
  EXPECT_EQ(script(s, "(setq i 0) (while (< i 50000) (setq i (1+ i)))"), (Lines{"0", "50000"}));

  // The handler runs after the stopped frames are unwound: X has its value from before the
  // call, and the handler's value does not resume the loop.
  ASSERT_TRUE(run_script(s, "(setq x 'outer) (defun *error* (m) (princ x) (princ \" \") (princ m) (princ))"));
  ASSERT_TRUE(run_script(s, "(defun spin (x) (while t))"));
  EXPECT_EQ(script(s, "(progn (spin 'inner) (setq after 1))"), Lines{"OUTER routine stopped after 2000000 steps"});
  EXPECT_EQ(script(s, "!after"), Lines{"nil"});
}

TEST(LispCommandLine, AnEvaluationThatChangedTheDrawingIsOneUndoStep) {
  Session s = session_with_drawing();
  install_test_builtins(s);
  DocumentSlot* slot = active_slot(s);
  const std::size_t records = slot->undo.undo_list.size();

  EXPECT_EQ(script(s, "(+ 1 2)"), Lines{"3"});
  EXPECT_EQ(slot->undo.undo_list.size(), records);

  EXPECT_EQ(script(s, "(test-add-point) (test-add-point)"), (Lines{"T", "T"}));
  // Two evaluations (one per expression), two steps.
  EXPECT_EQ(model_count(s), 2u);
  ASSERT_EQ(slot->undo.undo_list.size(), records + 2);
  EXPECT_EQ(slot->undo.undo_list.back().label, "LISP");

  // A failed evaluation keeps its change, reports, and is one step too.
  EXPECT_EQ(script(s, "(progn (test-add-point) (test-add-point) (car 1))"), Lines{"\t; error: bad argument type: consp: 1"});
  EXPECT_EQ(model_count(s), 4u);
  ASSERT_EQ(slot->undo.undo_list.size(), records + 3);
  ASSERT_TRUE(undo_one_step(s));
  EXPECT_EQ(model_count(s), 2u);
}

TEST(LispCommandLine, AnExceptionIsAnInternalErrorAndTheDrawingIsPutBack) {
  Session s = session_with_drawing();
  install_test_builtins(s);
  DocumentSlot* slot = active_slot(s);
  const std::size_t records = slot->undo.undo_list.size();
  ASSERT_TRUE(run_script(s, "(defun *error* (m) (princ \"handler\") (princ))"));
  EXPECT_EQ(script(s, "(test-add-point) (progn (test-add-point) (test-throw))"), (Lines{"T", "\t; error: internal error: boom"}));
  EXPECT_EQ(model_count(s), 1u);
  EXPECT_EQ(slot->undo.undo_list.size(), records + 1);
  EXPECT_FALSE(s.lisp->pending);
  EXPECT_EQ(script(s, "(+ 1 1)"), Lines{"2"});
  // Also from inside a callback: its limit is put back, so later callbacks run as before.
  EXPECT_EQ(script(s, "(vl-sort '(2 1) '(lambda (a b) (test-throw)))"), Lines{"\t; error: internal error: boom"});
  EXPECT_FALSE(s.lisp->accounting.current_limit);
  EXPECT_EQ(script(s, "(vl-sort '(2 1) '<)"), Lines{"(1 2)"});
  EXPECT_EQ(model_count(s), 1u);
}

TEST(LispCommandLine, LispAtAPointPromptSuppliesThePoint) {
  Session s = session_with_drawing();
  EXPECT_TRUE(run_script(s, "line (list 0 0) (polar (list 0 0) 0 10) \n"));
  std::vector<ovik::doc::Line> lines;
  for (const ovik::doc::Entity& e : active_drawing(s)->model_space) {
    if (const auto* l = ovik::doc::kind_if<ovik::doc::Line>(e.kind)) lines.push_back(*l);
  }
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].a.x, 0.0);
  EXPECT_EQ(lines[0].a.y, 0.0);
  EXPECT_EQ(lines[0].b.x, 10.0);
  EXPECT_EQ(lines[0].b.y, 0.0);
  // A value that is neither a point nor a number is refused, and the prompt stays.
  s.output->lines.clear();
  ASSERT_TRUE(run_script(s, "line (strcat \"a\")"));
  EXPECT_NE(std::find(s.output->lines.begin(), s.output->lines.end(), "Invalid input: \"a\""), s.output->lines.end());
  EXPECT_TRUE(s.command->active_command);
}

}  // namespace lisp_command_line_tests
