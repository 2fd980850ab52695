#pragma once
// The registrars of the command families: each returns its family's descriptors. The registry
// calls them once, in a fixed order. A family whose commands are not built yet registers
// nothing.

#include <vector>

#include "engine/registry.hpp"

namespace ovik::engine {

std::vector<ActionDescriptor> register_file_commands();
std::vector<ActionDescriptor> register_audit_commands();
std::vector<ActionDescriptor> register_edit_commands();
std::vector<ActionDescriptor> register_selectsimilar_action();
std::vector<ActionDescriptor> register_view_commands();
std::vector<ActionDescriptor> register_ucs_actions();
std::vector<ActionDescriptor> register_draw_commands();
std::vector<ActionDescriptor> register_draw_variant_commands();
std::vector<ActionDescriptor> register_dimension_commands();
std::vector<ActionDescriptor> register_mleaderedit_commands();
std::vector<ActionDescriptor> register_annoscale_commands();
std::vector<ActionDescriptor> register_hatch_commands();
std::vector<ActionDescriptor> register_block_commands();
std::vector<ActionDescriptor> register_modify_commands();
std::vector<ActionDescriptor> register_draworder_commands();
std::vector<ActionDescriptor> register_array_commands();
std::vector<ActionDescriptor> register_modify2_commands();
std::vector<ActionDescriptor> register_grip_actions();
std::vector<ActionDescriptor> register_compare_commands();
std::vector<ActionDescriptor> register_layer_commands();
std::vector<ActionDescriptor> register_layout_commands();
std::vector<ActionDescriptor> register_exchange_commands();
std::vector<ActionDescriptor> register_pdf_underlay_commands();
std::vector<ActionDescriptor> register_properties_commands();
std::vector<ActionDescriptor> register_region_commands();
std::vector<ActionDescriptor> register_drafting_commands();
std::vector<ActionDescriptor> register_calc_commands();
std::vector<ActionDescriptor> register_table_commands();
std::vector<ActionDescriptor> register_constraint_actions();

}  // namespace ovik::engine
