#include "forms/parse.hpp"

#include <fmt/core.h>
#include <nlohmann/json.hpp>

namespace ovik::forms {

base::Result<nlohmann::json> parse_json_text(std::string_view text, std::size_t max_nesting) {
  // Depth check on the raw text: brackets inside strings do not count.
  std::size_t depth = 0, line = 1, column = 0;
  bool in_string = false, escaped = false;
  for (const char c : text) {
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
    switch (c) {
      case '"': in_string = true; break;
      case '[':
      case '{':
        if (++depth > max_nesting) {
          return base::fail(fmt::format("JSON nesting is deeper than {} levels at line {} column {}", max_nesting,
                                        line, column));
        }
        break;
      case ']':
      case '}':
        if (depth > 0) --depth;
        break;
      default: break;
    }
  }
  try {
    return nlohmann::json::parse(text.begin(), text.end());
  } catch (const nlohmann::json::exception& e) {
    // Drop the library's "[json.exception.parse_error.101] " tag.
    std::string_view what = e.what();
    if (what.starts_with("[json.exception.")) {
      if (const auto close = what.find("] "); close != std::string_view::npos) what.remove_prefix(close + 2);
    }
    return base::fail(std::string(what));
  }
}

}  // namespace ovik::forms
