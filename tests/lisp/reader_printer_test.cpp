// The reader and the printer: what texts read as, how values print, and the reader's errors.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lisp/print.hpp"
#include "lisp/read.hpp"
#include "lisp_test_util.hpp"

namespace lisp_reader_tests {

using namespace ovik::lisp;

// The first expression of a text, printed as PRIN1 prints it, or "error: " and the message.
std::string read_print(std::string_view text) {
  LispResult<Value> v = read_first_expression(text);
  if (!v) return "error: " + v.error().message;
  return print_lisp_value_capped(*v, true);
}

TEST(LispReader, TextsReadAsValues) {
  struct Case {
    std::string_view text;
    std::string_view printed;
  };
  const std::vector<Case> cases = {
      {"", "nil"},
      {"  ; only a comment\n", "nil"},
      {") 5", "5"},
      {"'x", "'X"},
      {"''x", "''X"},
      {"(1 . 2)", "(1 . 2)"},
      {"(1 . (2 3))", "(1 2 3)"},
      {"(a .b)", "(A .B)"},
      {"(. b)", "(. B)"},
      {"(a . 'b)", "(A QUOTE B)"},
      {"2147483647", "2147483647"},
      {"2147483648", "2.14748e+009"},
      {"-2147483649", "-2.14748e+009"},
      {"99999999999999999999", "1.0e+020"},
      {"+7", "7"},
      {"-007", "-7"},
      {"1.", "1.0"},
      {".5", "0.5"},
      {"1e5", "100000.0"},
      {"2.5E-3", "0.0025"},
      {"1e", "1E"},
      {"1-2", "1-2"},
      {"1.2.3", "1.2.3"},
      {"- + 1+", "-"},
      {"inf", "INF"},
      {"NIL", "nil"},
      {"Nil", "nil"},
      {"t", "T"},
      {"\"a\\tb\"", "\"a\\tb\""},
      {"\"\\q\"", "\"q\""},
      {"\"\\101\\102\"", "\"AB\""},
      {"\"a\\\"b\"", "\"a\\\"b\""},
      {"\"x\ny\"", "\"x\\ny\""},
      {";| block |; 5", "5"},
      {";| never closed 5", "nil"},
      {"(quote)", "(QUOTE)"},
      {"(quote a b)", "(QUOTE A B)"},
      {"'(a b)", "'(A B)"},
      {"\"ñ\"", "\"ñ\""},
      {"(\"a\" 1.5 -2.5 100.0)", "(\"a\" 1.5 -2.5 100.0)"},
  };
  for (const Case& c : cases) EXPECT_EQ(read_print(c.text), c.printed) << c.text;
}

TEST(LispReader, ErrorsNameWhatIsWrong) {
  struct Case {
    std::string text;
    std::string_view message;
  };
  const std::vector<Case> cases = {
      {"(+ 1", "malformed list on input"},
      {"\"abc", "malformed string on input"},
      {"\"abc\\", "malformed string on input"},
      {"'", "malformed quote on input"},
      {"(')", "malformed quote on input"},
      {"(1 .)", "misplaced dot on input"},
      {"(1 . 2 3)", "misplaced dot on input"},
      {"(a . b . c)", "misplaced dot on input"},
      {std::string(2001, '('), "too deeply nested input"},
      {std::string(2001, '\''), "too deeply nested input"},
  };
  for (const Case& c : cases) EXPECT_EQ(read_print(c.text), "error: " + std::string(c.message)) << c.text.substr(0, 20);
  // 2000 levels are allowed.
  EXPECT_TRUE(read_print(std::string(2000, '(') + std::string(2000, ')')).starts_with("((("));
}

TEST(LispReader, OneReaderReadsExpressionsInTurn) {
  LispReader reader("(a b) (c)");
  std::vector<std::string> seen;
  for (;;) {
    LispResult<std::optional<Value>> r = reader.read();
    ASSERT_TRUE(r);
    if (!*r) break;
    seen.push_back(print_lisp_value_capped(**r, true));
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"(A B)", "(C)"}));
}

TEST(LispPrinter, RealsPrintWithSixSignificantDigits) {
  struct Case {
    double x;
    std::string_view text;
  };
  const std::vector<Case> cases = {
      {3.141592653589793, "3.14159"}, {0.1, "0.1"},           {100.0, "100.0"},         {-2.5, "-2.5"},
      {123456.0, "123456.0"},         {1234567.0, "1.23457e+006"}, {0.00001, "0.00001"}, {0.000001, "1.0e-006"},
      {1e20, "1.0e+020"},             {1e-300, "1.0e-300"},   {1.0, "1.0"},             {1e5, "100000.0"},
      {1e6, "1.0e+006"},              {-1e-7, "-1.0e-007"},   {999999.7, "1.0e+006"},   {0.0, "0.0"},
      {-0.0, "0.0"},                  {1.0 / 3.0, "0.333333"},
  };
  for (const Case& c : cases) EXPECT_EQ(format_lisp_real(c.x), c.text) << c.x;
  EXPECT_EQ(format_lisp_real(std::numeric_limits<double>::infinity()), "1.#INF");
  EXPECT_EQ(format_lisp_real(-std::numeric_limits<double>::infinity()), "-1.#INF");
  EXPECT_EQ(format_lisp_real(std::numeric_limits<double>::quiet_NaN()), "-1.#IND");
}

TEST(LispPrinter, QuotedAndPlainForms) {
  const Value s = make_string("a\tb\"\\");
  EXPECT_EQ(print_lisp_value_capped(s, true), "\"a\\tb\\\"\\\\\"");
  EXPECT_EQ(print_lisp_value_capped(s, false), "a\tb\"\\");
  EXPECT_EQ(print_lisp_value_capped(make_symbol("a b"), true), "A B");
  EXPECT_EQ(print_lisp_value_capped(Value::ename(0x2A), true), "<Entity name: 2a>");
  EXPECT_EQ(print_lisp_value_capped(Value::file(31), true), "#<FILE 1f>");
}

TEST(LispPrinter, BoundsDepthLengthAndSize) {
  // 2001 nested lists print their inner part as "...".
  Value v = Value::integer(1);
  for (int i = 0; i < 2001; ++i) {
    const Value one[1] = {v};
    v = list_from_values(one);
  }
  EXPECT_EQ(print_lisp_value_capped(v, true), std::string(2001, '(') + "..." + std::string(2001, ')'));

  std::vector<Value> items(1000001, Value::integer(0));
  std::string printed = print_lisp_value_capped(list_from_values(items), true);
  EXPECT_TRUE(printed.ends_with("0 0 ...)"));
  items.pop_back();
  printed = print_lisp_value_capped(list_from_values(items), true);
  EXPECT_TRUE(printed.ends_with(" 0 0)"));
  EXPECT_EQ(printed.size(), 2 * 1000000 + 1);

  // A value over 8 MiB is cut on a character boundary (two-byte characters).
  std::string accented;
  for (int i = 0; i < 4200000; ++i) accented += "é";
  const std::string cut = print_lisp_value_capped(make_string(accented), false);
  EXPECT_LE(cut.size(), kStringLimit);
  EXPECT_EQ(cut.size() % 2, 0u);
  EXPECT_EQ(cut.size(), kStringLimit);
}

}  // namespace lisp_reader_tests
