#include "cli/env.hpp"

#include <cstdlib>

#include "base/strings.hpp"
#include "base/utf8.hpp"

namespace ovik::cli {

EnvLookup process_env() {
  return [](std::string_view name) -> std::optional<std::string> {
    const std::string key(name);
    const char* v = std::getenv(key.c_str());
    if (!v) return std::nullopt;
    return std::string(v);
  };
}

bool is_blank(std::string_view value) noexcept { return base::is_valid_utf8(value) && base::trim(value).empty(); }

}  // namespace ovik::cli
