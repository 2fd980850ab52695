#pragma once
// -ATTEDIT: editing attribute values at the command line.

#include <string>

namespace ovik::engine {

// The command name the -ATTEDIT machine shows.
inline std::string attedit_name() { return "-ATTEDIT"; }

}  // namespace ovik::engine
