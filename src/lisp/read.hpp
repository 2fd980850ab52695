#pragma once
// The Lisp reader: source text to values, one expression at a time. It keeps its own stack of
// open lists and quotes (at most 2000), so deep nesting costs no native stack.

#include <string_view>
#include <vector>

#include "lisp/value.hpp"

namespace ovik::lisp {

class LispReader {
 public:
  explicit LispReader(std::string_view text);
  // The next expression; nullopt at the end of the text.
  LispResult<std::optional<Value>> read();

 private:
  std::u32string text_;
  std::size_t pos_ = 0;
};

inline constexpr std::size_t kReaderDepthLimit = 2000;

// The first expression of a text, nil when it holds none.
LispResult<Value> read_first_expression(std::string_view text);
// Every expression of a text, or the first reader error.
LispResult<std::vector<Value>> read_all_lisp(std::string_view text);

}  // namespace ovik::lisp
