#include "engine/cmd/families.hpp"

#include "engine/cmd/drafting/registrar.hpp"
#include "engine/cmd/draw/catalogue.hpp"
#include "engine/cmd/edit/catalogue.hpp"
#include "engine/cmd/file/open.hpp"
#include "engine/cmd/grips/actions.hpp"
#include "engine/cmd/inquiry/drawing_summary.hpp"
#include "engine/cmd/layer/registrar.hpp"
#include "engine/cmd/modify/catalogue.hpp"
#include "engine/cmd/props/registrar.hpp"
#include "engine/cmd/select/qselect.hpp"
#include "engine/cmd/select/similar.hpp"
#include "engine/cmd/ucs/actions.hpp"

namespace ovik::engine {

FamilyRegistrars command_families() {
  FamilyRegistrars f;
  f.file = register_file_commands;
  f.edit = register_edit_commands;
  f.qselect = register_qselect_actions;
  f.selectsimilar = register_selectsimilar_action;
  f.ucs = register_ucs_actions;
  f.draw = register_draw_commands;
  f.draw_variants = register_draw_variant_commands;
  f.layer = register_layer_commands;
  f.properties = register_properties_commands;
  f.modify = register_modify_commands;
  f.inquiry = register_inquiry_commands;
  f.grips = register_grip_actions;
  f.drafting = register_drafting_commands;
  return f;
}

bool install_command_families() { return set_family_registrars(command_families()); }

}  // namespace ovik::engine
