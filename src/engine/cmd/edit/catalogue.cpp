#include "engine/cmd/edit/catalogue.hpp"

#include "engine/cmd/edit/undo.hpp"

namespace ovik::engine {

std::vector<ActionDescriptor> register_edit_commands() { return undo_action_descriptors(); }

}  // namespace ovik::engine
