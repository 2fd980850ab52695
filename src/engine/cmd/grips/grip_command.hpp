#pragma once
// GRIP: the interactive grip editor. Grips of the selected objects are picked and become hot;
// Enter starts editing in one of the five grip modes (stretch, move, rotate, scale, mirror),
// cycled with Enter, with Base point, Copy, Undo, Reference and eXit, and, for one hot grip of
// a polyline, line or arc, that grip's options.

#include "engine/command/command.hpp"

namespace ovik::engine {

struct Session;

CommandResult<MachinePtr> new_grip_command(Session& session);

}  // namespace ovik::engine
