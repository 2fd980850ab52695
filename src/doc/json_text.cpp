#include "doc/json_text.hpp"

#include <fmt/core.h>

#include <nlohmann/json.hpp>

namespace ovik::doc {

base::Result<nlohmann::json> parse_json_text(std::string_view text, std::size_t max_depth) {
  // Brackets inside strings do not count; an escaped quote does not end a string.
  std::size_t depth = 0, line = 1, column = 0;
  bool in_string = false, escaped = false;
  for (char c : text) {
    if (c == '\n') {
      ++line;
      column = 0;
    } else {
      ++column;
    }
    if (in_string) {
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') in_string = false;
      continue;
    }
    if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > max_depth)
        return base::fail(fmt::format("recursion limit exceeded at line {} column {}", line, column));
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  try {
    return nlohmann::json::parse(text.begin(), text.end());
  } catch (const nlohmann::json::parse_error& e) {
    std::string_view what = e.what();
    // Drop the library's "[json.exception.parse_error.N] " tag.
    if (auto close = what.find("] "); what.starts_with("[json.exception.") && close != std::string_view::npos)
      what.remove_prefix(close + 2);
    return base::fail(std::string(what));
  }
}

}  // namespace ovik::doc
