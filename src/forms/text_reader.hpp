#pragma once
// A cursor over JSON text for the typed readers of the JSON forms: it reads objects and
// arrays member by member in the order the text gives them (so a member given twice can be
// refused), skips values it is not asked for, and knows the line and column it stands at.
// Errors read "<message> at line L column C", the position of the last character read.
// Arrays and objects nested deeper than the limit are refused.

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"

namespace ovik::forms {

class JsonTextReader {
 public:
  explicit JsonTextReader(std::string_view text, std::size_t max_depth = 128) : text_(text), max_depth_(max_depth) {}

  // The next character that is not white space, or '\0' at the end.
  char peek();
  // An error carrying the current position.
  base::Error error(std::string_view message) const;

  // '{' then the members: next_key gives each key, then the caller reads or skips its value;
  // it gives none once the closing '}' is read.
  base::Result<void> begin_object();
  base::Result<std::optional<std::string>> next_key();
  // '[' then the elements: next_element tells whether another element follows (and consumes
  // the separator); false once the closing ']' is read.
  base::Result<void> begin_array();
  base::Result<bool> next_element();

  // The next value, whole, as a value tree.
  base::Result<nlohmann::json> read_value();
  base::Result<void> skip_value();
  // Only white space may follow.
  base::Result<void> finish();

 private:
  base::Result<void> skip_string();
  base::Result<void> skip_number();
  base::Result<void> skip_literal();
  void advance(std::size_t n = 1);

  std::string_view text_;
  std::size_t pos_ = 0;
  std::size_t line_ = 1;
  std::size_t column_ = 0;
  std::size_t depth_ = 0;
  std::size_t max_depth_;
  // Per open container: whether its first member or element has been read.
  std::string first_flags_;
};

}  // namespace ovik::forms
