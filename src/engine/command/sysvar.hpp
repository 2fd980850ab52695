#pragma once
// System variables as the command line sees them: a name typed at an idle prompt that is a
// readable system variable runs SETVAR for it.

#include <string_view>

namespace ovik::engine {

struct Session;

// Whether `name` (upper case) is a system variable that can be read in this session.
bool is_readable_sysvar(const Session& session, std::string_view name);

}  // namespace ovik::engine
