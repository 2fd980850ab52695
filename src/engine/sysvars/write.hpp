#pragma once
// Setting system variables by name: SETVAR and the drafting tools, a variable name typed at the
// command line, the OPTIONS tool and the Lisp SETVAR all end here. The value is checked by the
// variable's own rule and stored in its home (see engine/sysvars/catalogue.hpp). A refused
// value changes nothing: not the session, not the process-wide settings, and not the drawing,
// which is taken for change only to store an accepted value (so a refusal never makes the
// document count as modified).
//
// Errors (NAME: the trimmed, upper-cased name):
//   InvalidParams for "setvar": "NAME is read-only", "invalid value for NAME", or
//     "invalid value for NAME (what is expected)";
//   Failed: "SAVEFILEPATH cannot be changed under the automation roots",
//     "OBJECTISOLATIONMODE 1 (isolation saved with the drawing) is not available yet";
//   NoActiveDocument for a value that is good but lives in a drawing when none is open;
//   what setting CANNOSCALE reports.

#include <nlohmann/json_fwd.hpp>

#include <string_view>

#include "engine/command/error.hpp"

namespace ovik::engine {

struct Session;

CommandResult<void> set_sysvar(Session& session, std::string_view name, const nlohmann::json& value);

}  // namespace ovik::engine
