#pragma once
// Parsing JSON text that comes from outside (files, automation arguments, settings) into a
// value. Nesting deeper than a limit is refused before the text is parsed, so no later walk
// over the value can recurse without bound.

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <string_view>

#include "base/result.hpp"

namespace ovik::doc {

inline constexpr std::size_t kJsonNestingLimit = 128;

// The parsed value, or "recursion limit exceeded at line L column C" when arrays and objects
// nest deeper than `max_depth`, or the parser's message for malformed text.
base::Result<nlohmann::json> parse_json_text(std::string_view text, std::size_t max_depth = kJsonNestingLimit);

}  // namespace ovik::doc
