#include "engine/command/sysvar.hpp"

namespace ovik::engine {

// The system-variable catalogue is not built yet: no name reads as a variable.
bool is_readable_sysvar(const Session&, std::string_view) { return false; }

}  // namespace ovik::engine
