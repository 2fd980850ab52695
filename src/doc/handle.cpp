#include "doc/handle.hpp"

#include <fmt/core.h>

namespace ovik::doc {

std::string handle_hex(Handle h) { return fmt::format("{:X}", h.value); }

std::string handle_debug(Handle h) { return fmt::format("Handle({})", h.value); }

}  // namespace ovik::doc
