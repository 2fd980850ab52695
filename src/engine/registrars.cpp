#include "engine/registrars.hpp"

#include "engine/cmd/file/open.hpp"

// Families whose commands are not built yet. Each family defines its registrar in its own
// module and removes its line here.

namespace ovik::engine {

// Only "open" of the file family is built so far.
std::vector<ActionDescriptor> register_file_commands() { return {open_action_descriptor()}; }
std::vector<ActionDescriptor> register_audit_commands() { return {}; }
std::vector<ActionDescriptor> register_edit_commands() { return {}; }
std::vector<ActionDescriptor> register_selectsimilar_action() { return {}; }
std::vector<ActionDescriptor> register_view_commands() { return {}; }
std::vector<ActionDescriptor> register_ucs_actions() { return {}; }
std::vector<ActionDescriptor> register_dimension_commands() { return {}; }
std::vector<ActionDescriptor> register_mleaderedit_commands() { return {}; }
std::vector<ActionDescriptor> register_annoscale_commands() { return {}; }
std::vector<ActionDescriptor> register_hatch_commands() { return {}; }
std::vector<ActionDescriptor> register_block_commands() { return {}; }
std::vector<ActionDescriptor> register_modify_commands() { return {}; }
std::vector<ActionDescriptor> register_draworder_commands() { return {}; }
std::vector<ActionDescriptor> register_array_commands() { return {}; }
std::vector<ActionDescriptor> register_modify2_commands() { return {}; }
std::vector<ActionDescriptor> register_grip_actions() { return {}; }
std::vector<ActionDescriptor> register_compare_commands() { return {}; }
std::vector<ActionDescriptor> register_layer_commands() { return {}; }
std::vector<ActionDescriptor> register_layout_commands() { return {}; }
std::vector<ActionDescriptor> register_exchange_commands() { return {}; }
std::vector<ActionDescriptor> register_pdf_underlay_commands() { return {}; }
std::vector<ActionDescriptor> register_properties_commands() { return {}; }
std::vector<ActionDescriptor> register_region_commands() { return {}; }
std::vector<ActionDescriptor> register_drafting_commands() { return {}; }
std::vector<ActionDescriptor> register_calc_commands() { return {}; }
std::vector<ActionDescriptor> register_table_commands() { return {}; }
std::vector<ActionDescriptor> register_constraint_actions() { return {}; }

}  // namespace ovik::engine
