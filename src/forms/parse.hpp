#pragma once
// Reading JSON text that comes in from outside into a value tree, with the nesting bounded.

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <string_view>

#include "base/result.hpp"

namespace ovik::forms {

// Arrays and objects nested deeper than this are refused when JSON text comes in from outside.
inline constexpr std::size_t kMaxJsonNesting = 128;

// Parses JSON text from outside. The nesting depth is checked on the text before any value is
// built, so later recursive walks of the value stay bounded. Errors carry the reader's message
// without its internal tag.
base::Result<nlohmann::json> parse_json_text(std::string_view text, std::size_t max_nesting = kMaxJsonNesting);

}  // namespace ovik::forms
