#pragma once
// The automation command gate: while a file-access policy is in force on the thread, only the
// commands known to check every path they touch, or to reach no file, may run.

#include <span>
#include <string_view>

#include "base/result.hpp"

namespace ovik::engine {

// The lists of classified action ids: the commands that check every path they touch, and
// those that reach no file.
struct CommandClassification {
  std::span<const std::string_view> checks_paths;
  std::span<const std::string_view> reaches_no_file;
};

// The two lists the gate lets through.
const CommandClassification& command_classification();

// Nothing when the thread has no policy; otherwise drawingrecovery and blocklibraries are
// refused, a classified id passes, and every other id is refused.
base::Result<void> authorize_command(std::string_view action_id, const CommandClassification& classified);

}  // namespace ovik::engine
