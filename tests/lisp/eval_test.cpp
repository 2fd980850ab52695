// The evaluator, function application and the special forms, each case on a fresh interpreter.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lisp_test_util.hpp"

namespace lisp_eval_tests {

using lisp_test::eval;

struct Case {
  std::string_view source;
  std::string_view result;  // PRIN1 text, or "error: " and the message
};

void check(const std::vector<Case>& cases) {
  for (const Case& c : cases) EXPECT_EQ(eval(c.source), c.result) << c.source;
}

TEST(LispEval, FormsAndFunctionApplication) {
  check({
      {"", "nil"},
      {"1 2 3", "3"},
      {"unbound", "nil"},
      {"(foo 1)", "error: no function definition: FOO"},
      {"(1 2)", "error: bad function: 1"},
      {"(\"f\" 2)", "error: bad function: \"f\""},
      {"((quote car) '(1))", "error: bad function: CAR"},
      {"((lambda (x) (* x 2)) 4)", "8"},
      {"((function (lambda (x) x)) 7)", "7"},
      {"(defun f (a b) (list a b)) (f 1)", "error: too few arguments"},
      {"(defun f (a b) (list a b)) (f 1 2 3)", "error: too many arguments"},
      {"(defun g (x / y) (setq y x) y) (list (g 5) x y)", "(5 nil nil)"},
      {"(setq x 1 y 2) (defun g (x / y) (setq y x) y) (g 5) (list x y)", "(1 2)"},
      {"(defun h (a / a) a) (h 1)", "nil"},
      {"(defun k (/ / z) (setq z 3)) (list (k) z)", "(3 nil)"},
      {"(defun bad (1) 1)", "error: bad argument type: symbolp: 1"},
      {"(lambda 5)", "error: bad argument type: listp: 5"},
      {"(lambda (x . y) x)", "error: bad argument type: listp: (X . Y)"},
      {"(defun s (a) (setq a 9 other 4)) (s 1) (list a other)", "(nil 4)"},
      {"(setq a 1) (setq a nil) (boundp 'a)", "nil"},
      {"(apply 'quote '(1))", "error: bad function: QUOTE"},
      {"(apply 'setq '(a 1))", "error: bad function: SETQ"},
      {"(type car)", "SUBR"},
      {"car", "#<SUBR @0 CAR>"},
      {"(type quote)", "SUBR"},
      {"(type (lambda (x) x))", "USUBR"},
      {"(lambda (x) x)", "#<USUBR -lambda->"},
      {"(defun named () 1) named", "#<USUBR NAMED>"},
      {"pi", "3.14159"},
      {"(strlen pause)", "1"},
      {"pause", "\"\\\\\""},
      {"(setq t nil) t", "nil"},
      {"(setq car 5) (car '(1))", "error: bad function: 5"},
      {"(setq my-if if) (my-if nil 1 2)", "2"},
  });
}

TEST(LispEval, SpecialForms) {
  check({
      {"(quote)", "nil"},
      {"(quote a b)", "A"},
      {"(function car)", "CAR"},
      {"(function (foo x))", "(FOO X)"},
      {"(setq a 1 b)", "error: too few arguments"},
      {"(setq)", "error: too few arguments"},
      {"(setq 1 2)", "error: bad argument type: symbolp: 1"},
      {"(if t 1)", "1"},
      {"(if nil 1)", "nil"},
      {"(if t)", "error: too few arguments"},
      {"(if t 1 2 3)", "error: too many arguments"},
      {"(cond (nil 1) (5))", "5"},
      {"(cond (t))", "T"},
      {"(cond)", "nil"},
      {"(cond 7 (t 2))", "2"},
      {"(while nil (foo))", "nil"},
      {"(setq n 0) (while (< n 5) (setq n (1+ n)))", "5"},
      {"(setq n 0) (repeat 3 (setq n (1+ n)))", "3"},
      {"(repeat 0 (foo))", "nil"},
      {"(repeat -2 (foo))", "nil"},
      {"(repeat 2.0 1)", "error: bad argument type: fixnump: 2.0"},
      {"(repeat)", "error: bad argument type: fixnump: nil"},
      {"(setq x 5) (foreach x '(1 2 3) (setq last x)) (list x last)", "(5 3)"},
      {"(foreach x nil 1)", "nil"},
      {"(foreach x '(1 . 2) 1)", "error: bad argument type: listp: (1 . 2)"},
      {"(foreach \"x\" '(1) 1)", "error: bad argument type: symbolp: \"x\""},
      {"(and)", "T"},
      {"(or)", "nil"},
      {"(and 1 2)", "T"},
      {"(or nil 3)", "T"},
      {"(and nil (foo))", "nil"},
      {"(progn)", "nil"},
      {"(progn 1 2)", "2"},
      {"(defun f (x) (* x 2))", "F"},
      {"(defun f (x) (* x 2)) (f 4)", "8"},
      {"(defun-q f (x) (* x 3)) (f 4)", "12"},
      {"(setq if 5) (if t 1 2)", "error: bad function: 5"},
  });
}

TEST(LispEval, RecursionStopsAtTheFrameLimitAndRestoresBindings) {
  lisp_test::Evaluator e;
  EXPECT_EQ(e("(setq n 'before) (defun f (n) (f (1+ n))) (f 0)"), "error: internal stack limit reached");
  EXPECT_EQ(e("n"), "BEFORE");
  // Deep but bounded recursion works.
  EXPECT_EQ(e("(defun down (k) (if (= k 0) 0 (1+ (down (1- k))))) (down 20000)"), "20000");
}

TEST(LispEval, PausedRunsGoOnWhereTheyStopped) {
  using namespace ovik::lisp;
  Interpreter interp;
  CallbackAccounting acct;
  LispContext ctx{interp, nullptr, acct, 0};
  Machine m = Machine::for_forms(*read_all_lisp("(setq i 0 s 0) (while (< i 10000) (setq s (+ s i) i (1+ i))) s"));
  int runs = 0;
  EvalOutcome out;
  do {
    std::uint64_t steps = 0;
    out = lisp_eval_line(m, ctx, 1000, steps);
    EXPECT_LE(steps, 1001u + 10u);
    ++runs;
  } while (out.kind == EvalOutcome::Kind::Paused);
  ASSERT_EQ(out.kind, EvalOutcome::Kind::Finished);
  EXPECT_EQ(print_lisp_value_capped(out.value, true), "49995000");
  EXPECT_GT(runs, 10);
}

TEST(LispEval, CatchAllApplyCatchesOrdinaryErrorsOnly) {
  check({
      {"(vl-catch-all-apply '/ '(1 0))", "(*VL-CATCH-ALL-APPLY-ERROR* . \"divide by zero\")"},
      {"(vl-catch-all-error-message (vl-catch-all-apply '/ '(1 0)))", "\"divide by zero\""},
      {"(vl-catch-all-error-p (vl-catch-all-apply '/ '(1 0)))", "T"},
      {"(vl-catch-all-error-p (cons '*vl-catch-all-apply-error* 1))", "T"},
      {"(vl-catch-all-error-message 5)", "error: bad argument type: vl-catch-all-apply-error-p: 5"},
      {"(vl-catch-all-apply 'exit nil)", "error: quit / exit abort"},
      {"(vl-catch-all-apply '+ 5)", "error: bad argument type: listp: 5"},
      {"(vl-catch-all-apply '(lambda () (car 1)) nil)", "(*VL-CATCH-ALL-APPLY-ERROR* . \"bad argument type: consp: 1\")"},
      // A global set before the error stays; the function's own parameter is restored.
      {"(setq p 'outer) (defun boom (p) (setq g 1) (/ 1 0)) (vl-catch-all-apply 'boom '(2)) (list p g)", "(OUTER 1)"},
      {"(exit 1 2 3)", "error: quit / exit abort"},
      {"(strlen (ver 1))", "21"},
  });
}

TEST(LispEval, HigherOrderBuiltins) {
  check({
      {"(apply '+ '(1 2 3))", "6"},
      {"(apply '+ nil)", "0"},
      {"(apply '+ '(1 . 2))", "error: bad argument type: listp: (1 . 2)"},
      {"(apply 'nosuch '(1))", "error: no function definition: NOSUCH"},
      {"(apply 5 nil)", "error: bad function: 5"},
      {"(apply '(lambda (a / b) (list a b)) '(1))", "(1 nil)"},
      {"(apply '(lambda (1) 1) nil)", "error: bad argument type: symbolp: 1"},
      {"(mapcar '(lambda (x) (* x x)) '(1 2 3))", "(1 4 9)"},
      {"(mapcar '+ '(1 2 3) '(10 20))", "(11 22)"},
      {"(mapcar '1+ nil)", "nil"},
      {"(mapcar '1+ '(1 . 2))", "error: bad argument type: listp: (1 . 2)"},
      {"(vl-sort '(3 1 2 1) '<)", "(1 1 2 3)"},
      {"(vl-sort '((1 . \"b\") (0 . \"x\") (1 . \"a\")) '(lambda (a b) (< (car a) (car b))))",
       "((0 . \"x\") (1 . \"b\") (1 . \"a\"))"},
      {"(vl-sort 5 'nosuch)", "error: no function definition: NOSUCH"},
      {"(setq calls 0) (vl-sort '(5 4 3 2 1) '(lambda (a b) (setq calls (1+ calls)) (if (= calls 3) (car 1) (< a b))))",
       "error: bad argument type: consp: 1"},
      {"(setq calls 0) (vl-catch-all-apply 'vl-sort (list '(5 4 3 2 1) '(lambda (a b) (setq calls (1+ calls)) (if (= calls 3) (car 1) (< a b))))) calls",
       "3"},
      {"(vl-remove-if 'numberp '(1 \"a\" 2 b))", "(\"a\" B)"},
      {"(vl-remove-if-not 'numberp '(1 \"a\" 2 b))", "(1 2)"},
      {"(vl-member-if '(lambda (x) (= (type x) 'str)) '(1 \"a\" 2))", "(\"a\" 2)"},
      {"(vl-member-if 'numberp 5)", "nil"},
      {"(vl-some '= '(1 2 3) '(0 2))", "T"},
      {"(vl-every '= '(1 2) '(1 2 3))", "T"},
      {"(vl-every 'numberp nil)", "T"},
      {"(vl-some 'numberp nil)", "nil"},
      {"(set 'x 5) x", "5"},
      {"(set \"x\" 5)", "error: bad argument type: symbolp: \"x\""},
      {"(set 'x)", "error: too few arguments"},
      {"(eval '(+ 1 2))", "3"},
      {"(eval 5)", "5"},
      {"(eval)", "error: too few arguments"},
      {"(boundp 'car)", "T"},
      {"(vl-symbol-value 'pi)", "3.14159"},
      // Callbacks nest at most 32 deep.
      {"(defun deep (n) (vl-some '(lambda (x) (deep (1+ n))) '(1))) (deep 0)", "error: internal stack limit reached"},
  });
}

TEST(LispEval, RunawayCallbackStopsAtItsBudget) {
  lisp_test::Evaluator e;
  e.accounting.budget = 100000;
  EXPECT_EQ(e("(vl-sort '(2 1) '(lambda (a b) (while t)))"), "error: callback stopped after 100000 steps");
}

TEST(LispEval, LongListsAreReleasedWithoutDeepRecursion) {
  using namespace ovik::lisp;
  const std::uint64_t before = live_cells();
  {
    Value list;
    for (int i = 0; i < 3000000; ++i) list = make_cons(Value::integer(i), std::move(list));
    Value nested;
    for (int i = 0; i < 1000000; ++i) nested = make_cons(std::move(nested), Value());
    const Value held = list;
    { Value copy = held; }
    EXPECT_EQ(live_cells(), before + 4000000);
  }
  EXPECT_EQ(live_cells(), before);
}

TEST(LispEval, ListCellLimitEndsTheEvaluation) {
  using namespace ovik::lisp;
  lisp_test::Evaluator e;
  const std::uint64_t limit = list_cell_limit();
  set_list_cell_limit(live_cells() + 1000);
  // The error is not caught by VL-CATCH-ALL-APPLY.
  EXPECT_EQ(e("(setq l nil) (vl-catch-all-apply '(lambda () (repeat 2000 (setq l (cons 1 l)))) nil)"),
            "error: out of memory: too many list cells");
  set_list_cell_limit(limit);
  EXPECT_EQ(e("(setq l nil) (length (append '(1 2) '(3)))"), "3");
}

}  // namespace lisp_eval_tests
