// Printing a JSON value on standard output (kept apart: the JSON writer is a heavy template).

#include <nlohmann/json.hpp>

#include "cli/app.hpp"

namespace ovik::cli {

void print_json(OutputWriter& w, const nlohmann::json& value, bool compact) {
  if (w.stdout_stopped) return;
  // Objects are key-ordered maps, so members print in byte order of their keys. Invalid UTF-8
  // in strings is replaced rather than refused.
  std::string text = compact ? value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)
                             : value.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
  text.push_back('\n');
  if (const auto ec = w.out.write(text)) report_stdout_failure(w, ec);
}

}  // namespace ovik::cli
