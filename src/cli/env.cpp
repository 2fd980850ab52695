#include "cli/env.hpp"

#include "base/strings.hpp"
#include "base/utf8.hpp"
#include "sys/settings.hpp"

namespace ovik::cli {

EnvLookup process_env() { return sys::environment_variable; }

bool is_blank(std::string_view value) noexcept { return base::is_valid_utf8(value) && base::trim(value).empty(); }

}  // namespace ovik::cli
