#include "base/utf8.hpp"

#include <gtest/gtest.h>

#include <string>

namespace ovik::base {
namespace {

TEST(Utf8Check, ValidAndInvalidForms) {
  struct Row { std::string text; bool valid; };
  const Row rows[] = {
      {"", true},
      {"plain ASCII, longer than sixteen bytes so the word scan runs", true},
      {"\xC3\xA9t\xC3\xA9", true},
      {"\xEF\xBF\xBD", true},                          // U+FFFD itself is valid
      {"\xF0\x9F\x98\x80", true},
      {"\xF4\x8F\xBF\xBF", true},                     // U+10FFFF
      {"\xF4\x90\x80\x80", false},                    // above U+10FFFF
      {"\xC0\xAF", false},                              // overlong
      {"\xE0\x80\xAF", false},                         // overlong
      {"\xED\xA0\x80", false},                         // surrogate
      {"\xE2\x82", false},                              // cut at the end
      {"0123456789abcdef0123\xE2\x82", false},          // cut after a word-scanned run
      {"\x80", false},
      {"\xFF", false},
  };
  for (const Row& row : rows) EXPECT_EQ(is_valid_utf8(row.text), row.valid) << row.text;
}

TEST(Utf8Lossy, ReplacesEachInvalidSequenceOnce) {
  struct Row { std::string in; std::string out; };
  const std::string r = "\xEF\xBF\xBD";
  const Row rows[] = {
      {"plain", "plain"},
      {"\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},
      {"a\xE2\x82" "b", "a" + r + "b"},            // truncated 3-byte sequence: one replacement
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
      {"\xF0\x9F\x98", r},
      {"\xC0\xAF", r + r},                          // overlong: each byte
      {"\xED\xA0\x80", r + r + r},                  // surrogate
      {"\xFF\xFE", r + r},
      {"\x80", r},
  };
  for (const auto& row : rows) EXPECT_EQ(utf8_lossy(row.in), row.out);
}

}  // namespace
}  // namespace ovik::base
