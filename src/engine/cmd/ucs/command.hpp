#pragma once
// The UCS command: asks for an origin or an option, then for what that option needs, and
// changes the current UCS of the space the document works in. It starts in one of four places:
// the full command, the origin option, the three-point option and the Z rotation.

#include <cstdint>

#include "engine/command/command.hpp"

namespace ovik::engine {

enum class UcsStart : std::uint8_t { Full, Origin, ThreePoint, ZRotation };

MachinePtr new_ucs_command(UcsStart start);

}  // namespace ovik::engine
