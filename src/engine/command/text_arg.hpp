#pragma once
// Support-file content given to an automation action inline or by path.

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/command/error.hpp"

namespace ovik::engine {

inline constexpr std::uint64_t kSupportFileLimit = 8388608;

struct TextArg {
  std::string content;
  std::string source;  // the path as given, or "the given text"
};

// Support-file content from args[text_key] (inline) or args[path_key] (a file read under the
// automation read rule). Nothing when neither is given; errors are InvalidParams of `action`.
CommandResult<std::optional<TextArg>> text_or_path_arg(std::string_view action, const nlohmann::json& args,
                                                       std::string_view path_key, std::string_view text_key);

}  // namespace ovik::engine
