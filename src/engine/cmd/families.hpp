#pragma once
// The command families of the engine, as one library above its core. The program that embeds
// the engine installs their registrars into the core's registry once at start-up, before the
// registry's first use.

#include "engine/command/registry.hpp"

namespace ovik::engine {

// Every family's registrar in its slot; the families not built yet leave theirs empty.
FamilyRegistrars command_families();

// Installs command_families() into the registry: true when this call installed them, false when
// they were installed before or the registry was already built.
bool install_command_families();

}  // namespace ovik::engine
