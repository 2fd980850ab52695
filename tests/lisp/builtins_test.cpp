// The builtin families, from their worked cases: arithmetic (with INT wrap), predicates and
// EQUAL, lists, strings (UTF-8), wildcards and points.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lisp_test_util.hpp"

namespace lisp_builtin_tests {

using lisp_test::eval;

struct Case {
  std::string_view source;
  std::string_view result;
};

void check(const std::vector<Case>& cases) {
  for (const Case& c : cases) EXPECT_EQ(eval(c.source), c.result) << c.source;
}

TEST(LispArithmetic, IntegersWrapAndRealsFollowTheirArguments) {
  check({
      {"(+)", "0"},
      {"(*)", "1"},
      {"(-)", "0"},
      {"(/)", "error: too few arguments"},
      {"(/ 5)", "5"},
      {"(/ 0)", "0"},
      {"(+ 2147483647 1)", "-2147483648"},
      {"(* 65536 65536)", "0"},
      {"(- -2147483648)", "-2147483648"},
      {"(/ -2147483648 -1)", "-2147483648"},
      {"(1+ 2147483647)", "-2147483648"},
      {"(abs -2147483648)", "-2147483648"},
      {"(abs -0.0)", "0.0"},
      {"(/ 7 2)", "3"},
      {"(/ -7 2)", "-3"},
      {"(/ 7 2.0)", "3.5"},
      {"(/ 1 0)", "error: divide by zero"},
      {"(/ 1.0 0.0)", "error: divide by zero"},
      {"(/ 1.0 0 \"x\")", "error: divide by zero"},
      {"(rem 7 -1)", "0"},
      {"(rem -7 2)", "-1"},
      {"(rem 7.5 2)", "1.5"},
      {"(rem 5 0)", "error: divide by zero"},
      {"(+ 1 \"a\")", "error: bad argument type: numberp: \"a\""},
      {"(+ \"a\" 1)", "error: bad argument type: numberp: \"a\""},
      {"(sqrt 4)", "2.0"},
      {"(sqrt -1)", "error: function undefined for argument"},
      {"(log 0)", "error: function undefined for argument"},
      {"(log 0 5)", "error: function undefined for argument"},
      {"(log 1 2)", "error: too many arguments"},
      {"(sqrt)", "error: bad argument type: numberp: nil"},
      {"(exp 1000)", "error: function undefined for argument"},
      {"(equal (atan 1 0) (/ pi 2) 1e-15)", "T"},
      {"(equal (atan 0 -1) pi 1e-15)", "T"},
      {"(expt 2 10)", "1024"},
      {"(expt 2 31)", "-2147483648"},
      {"(expt 2 -1)", "0.5"},
      {"(expt 2.0 3)", "8.0"},
      {"(expt 0 -1)", "error: function undefined for argument"},
      {"(fix -3.7)", "-3"},
      {"(type (fix 3.0e9))", "REAL"},
      {"(float 3)", "3.0"},
      {"(gcd 12 -18)", "6"},
      {"(gcd 0 0)", "error: bad argument value: 0"},
      {"(gcd -2147483648 0)", "2147483647"},
      {"(gcd 5)", "error: too few arguments"},
      {"(lsh 1 31)", "-2147483648"},
      {"(lsh 1 32)", "0"},
      {"(lsh -1 -31)", "1"},
      {"(lsh -1 -1)", "2147483647"},
      {"(lsh)", "0"},
      {"(logand)", "0"},
      {"(logand 12 10)", "8"},
      {"(logior 12 10)", "14"},
      {"(~ 0)", "-1"},
      {"(max 1 2 3)", "3"},
      {"(min 1 2.0)", "1.0"},
      {"(max 3 2.0)", "3.0"},
      {"(max \"a\")", "error: bad argument type: numberp: \"a\""},
      {"(< 1 2 3)", "T"},
      {"(< 1 3 2)", "nil"},
      {"(< \"a\" \"b\")", "T"},
      {"(< \"B\" \"a\")", "T"},
      {"(< 1 \"a\")", "error: bad argument type: numberp: \"a\""},
      {"(< 2 1 \"a\")", "nil"},
      {"(= 1 1.0 1)", "T"},
      {"(= \"a\" \"a\")", "T"},
      {"(= 'a 'a)", "T"},
      {"(= 1 \"1\")", "nil"},
      {"(/= 1 2 1)", "T"},
      {"(/= 1 1)", "nil"},
      {"(zerop -0.0)", "T"},
      {"(minusp -0.0)", "nil"},
      {"(numberp \"1\")", "nil"},
  });
}

TEST(LispPredicates, TypesEqAndEqual) {
  check({
      {"(atom nil)", "T"},
      {"(listp nil)", "T"},
      {"(vl-consp nil)", "nil"},
      {"(list (null nil) (not nil) (null 0) (not 0))", "(T T nil nil)"},
      {"(mapcar 'type (list 1 1.0 \"a\" 'a '(1) car))", "(INT REAL STR SYM LIST SUBR)"},
      {"(type nil)", "nil"},
      {"(eq \"abc\" \"abc\")", "T"},
      {"(eq (list 1) (list 1))", "nil"},
      {"(setq a (list 1)) (eq a a)", "T"},
      {"(eq 1 1.0)", "T"},
      {"(equal (list 1 2) (list 1 2))", "T"},
      {"(equal (cons 1 2) (cons 1 2.0))", "T"},
      {"(equal \"a\" \"A\")", "nil"},
      {"(equal 'a \"A\")", "nil"},
      {"(equal 1 2 5)", "nil"},
      {"(equal 1.0 2 5)", "T"},
      {"(equal 1.0 1.0 -1)", "nil"},
      {"(equal 1 1 -1)", "T"},
      {"(equal (list 1.0 2.0) (list 1 2.001) 0.01)", "T"},
      {"(equal 1 1 \"x\")", "error: bad argument type: numberp: \"x\""},
      {"(equal 1)", "error: too few arguments"},
      {"(equal 1 2 3 4)", "error: too many arguments"},
  });
  // Nesting: an element inside 2000 levels compares, one inside 2001 does not.
  lisp_test::Evaluator e;
  EXPECT_EQ(e("(defun wrap (n / v) (setq v 1) (repeat n (setq v (list v))) v)"), "WRAP");
  EXPECT_EQ(e("(equal (wrap 2000) (wrap 2000))"), "T");
  EXPECT_EQ(e("(equal (wrap 2001) (wrap 2001))"), "nil");
}

TEST(LispLists, TakenApartBuiltAndSearched) {
  check({
      {"(list (car nil) (cdr nil) (caddr nil))", "(nil nil nil)"},
      {"(cadr (cons 1 2))", "error: bad argument type: consp: 2"},
      {"(car 1)", "error: bad argument type: consp: 1"},
      {"(cdr (cons 1 2))", "2"},
      {"(cons 1 nil)", "(1)"},
      {"(cons nil nil)", "(nil)"},
      {"(cadddr '(1 2 3 4))", "4"},
      {"(cddddr '(1 2 3 4 5))", "(5)"},
      {"(length (cons 1 2))", "error: bad argument type: listp: (1 . 2)"},
      {"(list (vl-list-length (cons 1 2)) (vl-list-length 5) (vl-list-length nil))", "(nil nil 0)"},
      {"(list (nth -1 '(1)) (nth 5 (list 1 2)) (nth 0 \"abc\") (nth 1 (cons 1 2)))", "(nil nil nil nil)"},
      {"(nth 1.0 '(1 2))", "error: bad argument type: fixnump: 1.0"},
      {"(setq l (list 1 2 3)) (eq (member 2.0 l) (cdr l))", "T"},
      {"(member \"A\" (list \"a\"))", "nil"},
      {"(member 1 5)", "nil"},
      {"(assoc 1 (list 5 (list 1 2)))", "(1 2)"},
      {"(subst 9 1 (list 1 (list 1) 1))", "(9 (1) 9)"},
      {"(subst 9 1 1)", "9"},
      {"(subst 9 nil nil)", "nil"},
      {"(subst 9 1 (cons 1 2))", "(1 . 2)"},
      {"(append (list 1) 2)", "error: bad argument type: listp: 2"},
      {"(append)", "nil"},
      {"(setq l '(1 2)) (eq (append l) l)", "nil"},
      {"(append '(1) '(2 3) nil '(4))", "(1 2 3 4)"},
      {"(reverse '(1 2 3))", "(3 2 1)"},
      {"(last '(1 2 3))", "3"},
      {"(vl-position 3 (list 1 2 3))", "2"},
      {"(vl-remove 1 (list 1 1.0 2))", "(2)"},
      {"(acad_strlsort (list \"b\" \"A\" \"a\" \"B\"))", "(\"A\" \"a\" \"b\" \"B\")"},
      {"(acad_strlsort (list \"a\" 1))", "error: bad argument type: stringp: 1"},
  });
}

TEST(LispStrings, CharactersNotBytes) {
  check({
      {"(strlen \"añb\")", "3"},
      {"(strlen)", "0"},
      {"(strlen \"ab\" \"cd\")", "4"},
      {"(strlen 5)", "error: bad argument type: stringp: 5"},
      {"(substr \"añb\" 2 1)", "\"ñ\""},
      {"(substr \"hello\" 2 3)", "\"ell\""},
      {"(substr \"hello\" 9)", "\"\""},
      {"(substr \"hello\" 0)", "error: bad argument value: positive 0"},
      {"(substr \"hello\" 1 -1)", "error: bad argument value: non-negative -1"},
      {"(substr \"hello\" 1.0)", "error: bad argument type: fixnump: 1.0"},
      {"(strcase \"Straße\")", "\"STRASSE\""},
      {"(strcase \"ABC\" t)", "\"abc\""},
      {"(strcase \"ABC\" nil)", "\"ABC\""},
      {"(strcase \"ΟΔΟΣ\" t)", "\"οδος\""},
      {"(atoi \"3000000000\")", "-1294967296"},
      {"(atoi \"4294967297\")", "1"},
      {"(atoi \"99999999999999999999\")", "0"},
      {"(atoi \" -12x\")", "-12"},
      {"(atoi \"  +12abc\")", "12"},
      {"(atoi \"+\")", "0"},
      {"(atoi \"--5\")", "0"},
      {"(atof \"1e999\")", "1.79769e+308"},
      {"(atof \"-1e999\")", "-1.79769e+308"},
      {"(atof \"12.5e\")", "12.5"},
      {"(atof \"2e3x\")", "2000.0"},
      {"(atof \"inf\")", "0.0"},
      {"(atof \"-.25e1\")", "-2.5"},
      {"(atof \".\")", "0.0"},
      {"(atof \"e5\")", "0.0"},
      {"(chr 65)", "\"A\""},
      {"(list (chr 55296) (chr -1))", "(\"\" \"\")"},
      {"(ascii \"\")", "0"},
      {"(ascii \"é\")", "233"},
      {"(itoa -2147483648)", "\"-2147483648\""},
      {"(vl-string-search \"b\" \"abcb\" 2)", "3"},
      {"(vl-string-search \"x\" \"abc\")", "nil"},
      {"(vl-string-search \"b\" \"abc\" -5)", "1"},
      {"(vl-string-search \"\" \"abc\" 10)", "10"},
      {"(vl-string-subst \"X\" \"b\" \"abcb\")", "\"aXcb\""},
      {"(vl-string-subst \"X\" \"b\" \"abcb\" 2)", "\"abcX\""},
      {"(vl-string-subst \"X\" \"\" \"abc\")", "\"abc\""},
      {"(vl-string-trim \" x\" \"xx a xx\")", "\"a\""},
      {"(vl-string-trim \"\" \" a \")", "\" a \""},
      {"(vl-string-left-trim \"x\" \"xax\")", "\"ax\""},
      {"(vl-string-translate \"ab\" \"ba\" \"abc\")", "\"bac\""},
      {"(vl-string-translate \"abc\" \"x\" \"cab\")", "\"xxx\""},
      {"(vl-list->string '(72 105))", "\"Hi\""},
      {"(vl-list->string '(72 -1 105))", "\"Hi\""},
      {"(vl-list->string '(72 . 105))", "error: bad argument type: listp: (72 . 105)"},
      {"(vl-list->string '(72 1.0))", "error: bad argument type: fixnump: 1.0"},
      {"(vl-string->list \"\")", "nil"},
      {"(vl-string->list \"añ\")", "(97 241)"},
      {"(vl-filename-base \"C:\\\\a\\\\b.txt\")", "\"b\""},
      {"(vl-filename-base \"C:\\\\dir\\\\file.tar.gz\")", "\"file.tar\""},
      {"(vl-filename-base \"a/..\")", "\"\""},
      {"(vl-filename-base \".profile\")", "\".profile\""},
      {"(vl-filename-extension \".profile\")", "nil"},
      {"(vl-filename-extension \"a/b.\")", "\".\""},
      {"(vl-filename-extension \"a.tar.gz\")", "\".gz\""},
      {"(vl-filename-directory \"C:\\\\a\\\\b.txt\")", "\"C:\\\\a\""},
      {"(vl-filename-directory \"/file\")", "\"\""},
      {"(vl-symbolp nil)", "nil"},
      {"(vl-symbol-name 'abc)", "\"ABC\""},
      {"(vl-symbol-name nil)", "error: bad argument type: symbolp: nil"},
      {"(read \"(1 2) 3\")", "(1 2)"},
      {"(read \"\")", "nil"},
      {"(read \"(1\")", "error: malformed list on input"},
      {"(vl-prin1-to-string \"a\\\"b\")", "\"\\\"a\\\\\\\"b\\\"\""},
      {"(vl-princ-to-string \"a\\\"b\")", "\"a\\\"b\""},
  });
}

TEST(LispStrings, LengthLimitOfStrcat) {
  lisp_test::Evaluator e;
  EXPECT_EQ(e("(setq h (vl-list->string '(120))) (repeat 22 (setq h (strcat h h))) (strlen h)"), "4194304");
  EXPECT_EQ(e("(strlen (strcat h h))"), "8388608");
  EXPECT_EQ(e("(strcat h h \"x\")"), "error: out of memory: string longer than 8388608 bytes");
  EXPECT_EQ(e("(vl-catch-all-apply 'strcat (list h h \"x\"))"), "error: out of memory: string longer than 8388608 bytes");
}

TEST(LispWildcards, PatternsMatchWholeTexts) {
  check({
      {"(wcmatch \"ABC\" \"A*\")", "T"},
      {"(wcmatch \"abc\" \"A*\")", "nil"},
      {"(wcmatch \"Name\" \"N*,X*\")", "T"},
      {"(wcmatch \"X1\" \"N*,X#\")", "T"},
      {"(wcmatch \"X\" \"N*,X#\")", "nil"},
      {"(wcmatch \"a,b\" \"a`,b\")", "T"},
      {"(wcmatch \"*\" \"`*\")", "T"},
      {"(wcmatch \"x\" \"`*\")", "nil"},
      {"(wcmatch \"ab\" \"ab`\")", "nil"},
      {"(wcmatch \"5\" \"[0-9]\")", "T"},
      {"(wcmatch \"5\" \"[~0-9]\")", "nil"},
      {"(wcmatch \"~\" \"[~]\")", "T"},
      {"(wcmatch \"-\" \"[a-]\")", "T"},
      {"(wcmatch \"b\" \"[a,c]\")", "nil"},
      {"(wcmatch \",\" \"[a,c]\")", "T"},
      {"(wcmatch \"abc\" \"~a*\")", "nil"},
      {"(wcmatch \"xbc\" \"~a*\")", "T"},
      {"(wcmatch \"~\" \"~\")", "T"},
      {"(wcmatch \"a\" \"[a\")", "nil"},
      {"(wcmatch \"a\" \"[]\")", "nil"},
      {"(wcmatch \"\" \"*\")", "T"},
      {"(wcmatch \"\" \"\")", "T"},
      {"(wcmatch \"a\" \"\")", "nil"},
      {"(wcmatch \"é\" \"@\")", "T"},
      {"(wcmatch \"½\" \".\")", "nil"},
      {"(wcmatch \" \" \".\")", "T"},
      {"(wcmatch \"1\" \"@\")", "nil"},
      {"(wcmatch \"a1.b\" \"@#.?\")", "T"},
      {"(wcmatch 1 \"1\")", "error: bad argument type: stringp: 1"},
      {"(wcmatch \"a\")", "error: too few arguments"},
  });
  EXPECT_EQ(eval("(wcmatch \"abc\" \"" + std::string(300, '*') + "\")"), "error: wcmatch: pattern too complex");
}

TEST(LispGeometry, PointsOfTwoOrThreeNumbers) {
  check({
      {"(equal (angle '(0 0) '(0 1)) (/ pi 2) 1e-15)", "T"},
      {"(equal (angle '(0 0) '(-1 -1)) 3.9269908169872414 1e-15)", "T"},
      {"(angle '(0 0 0) '(1 0 5))", "0.0"},
      {"(angle '(1 1) '(1 1))", "0.0"},
      {"(polar '(1 1) 0 2)", "(3.0 1.0)"},
      {"(polar '(1 1 5) 0 2)", "(3.0 1.0 5.0)"},
      {"(polar '(1 1) 0 -2)", "(-1.0 1.0)"},
      {"(polar (list 0 0) 0 10)", "(10.0 0.0)"},
      {"(distance '(0 0) '(3 4))", "5.0"},
      {"(distance '(0 0 0) '(3 4 12))", "13.0"},
      {"(distance '(0 0) '(3 4 12))", "5.0"},
      {"(inters '(0 0) '(1 1) '(0 1) '(1 0))", "(0.5 0.5)"},
      {"(inters '(0 0) '(1 0) '(2 1) '(2 -1))", "nil"},
      {"(inters '(0 0) '(1 0) '(2 1) '(2 -1) nil)", "(2.0 0.0)"},
      {"(inters '(0 0) '(1 0) '(2 1) '(2 -1) t)", "nil"},
      {"(inters '(0 0) '(1 0) '(1 1) '(1 -1))", "(1.0 0.0)"},
      {"(inters '(0 0) '(1 0) '(0 1) '(1 1) nil)", "nil"},
      {"(inters '(0 0 0) '(2 2 2) '(0 2 9) '(2 0 9))", "(1.0 1.0 1.0)"},
      {"(inters '(0 0 0) '(2 2 2) '(0 2) '(2 0 9))", "(1.0 1.0)"},
      {"(polar \"a\" 0 1)", "error: bad argument type: 2D/3D point: \"a\""},
      {"(polar '(0 0) \"a\" 1)", "error: bad argument type: numberp: \"a\""},
      {"(distance '(1) '(2 2))", "error: bad argument type: 2D/3D point: (1)"},
      {"(distance '(1 2 3 4) '(0 0))", "error: bad argument type: 2D/3D point: (1 2 3 4)"},
      {"(distance '(1 2 . 3) '(0 0))", "error: bad argument type: 2D/3D point: (1 2 . 3)"},
  });
}

TEST(LispTable, EveryRowIsBoundAndLaterFamiliesSayTheyAreMissing) {
  check({
      {"(length (vl-remove-if-not 'boundp '(car getpoint command entget ssget tblsearch rtos trans load getvar)))", "10"},
      {"(getpoint)", "error: GETPOINT is not available in this build"},
      {"(vl-catch-all-error-message (vl-catch-all-apply 'entget '(nil)))", "\"ENTGET is not available in this build\""},
      {"(list (vl-load-com) (gc) (redraw 1 3))", "(nil nil nil)"},
  });
  EXPECT_EQ(ovik::lisp::builtin_table().size(), 179u);
  EXPECT_EQ(ovik::lisp::special_form_table().size(), 14u);
}

}  // namespace lisp_builtin_tests
