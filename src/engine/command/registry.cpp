#include "engine/command/registry.hpp"

#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <mutex>
#include <optional>

#include "base/strings.hpp"
#include "engine/command/command_aliases.hpp"
#include "engine/command/interface_bars.hpp"
#include "engine/document/edit.hpp"
#include "engine/document/view.hpp"
#include "engine/session/document.hpp"

namespace ovik::engine {

base::Result<void> require_open_drawing(const Session& session) {
  if (!active_slot(session)) return base::fail("no drawing open");
  return {};
}

base::Result<void> always_available(const Session&) { return {}; }

base::Result<void> require_selection(const Session& session) {
  const DocumentSlot* slot = active_slot(session);
  if (!slot) return base::fail("no drawing open");
  if (slot_visible_selection(*slot).empty()) return base::fail("nothing selected");
  return {};
}

namespace {

// The registry's own descriptors, in their places among the families. Each group is filled in
// with the commands it names as they are built.

// aliasedit, reinit
std::vector<ActionDescriptor> registry_alias_tools() { return {}; }
// dimoverride.clear, dimstyle.saveas, -dimstyle, dimstyle.overrides
std::vector<ActionDescriptor> registry_dimstyle_tools() { return {}; }
// overkill
std::vector<ActionDescriptor> registry_overkill_tool() { return {}; }
// group, ungroup, groupedit, groups.list, -group, pickstyle
std::vector<ActionDescriptor> registry_group_tools() { return {}; }
// imageattach, image
std::vector<ActionDescriptor> registry_image_tools() { return {}; }
// options, menubar, toolbar
std::vector<ActionDescriptor> registry_settings_tools() { return register_interface_bar_commands(); }
// mtextprops, updatefield, tolerance, toleranceedit, txt2mtxt
std::vector<ActionDescriptor> registry_text_tools() { return {}; }
// appload, lisp
std::vector<ActionDescriptor> registry_lisp_tools() { return {}; }

struct RegistryState {
  std::once_flag once;
  std::atomic<bool> built{false};
  std::mutex extra_lock;
  std::optional<FamilyRegistrars> families;
  std::vector<ActionRegistrar> extra;
  std::vector<ActionDescriptor> actions;
};

RegistryState& registry_state() {
  static RegistryState state;
  return state;
}

}  // namespace

std::vector<ActionDescriptor> build_action_registry() {
  RegistryState& state = registry_state();
  FamilyRegistrars f;
  std::vector<ActionRegistrar> extra;
  {
    std::lock_guard guard(state.extra_lock);
    if (state.families) f = *state.families;
    extra = state.extra;
  }
  const ActionRegistrar order[] = {
      f.file,
      registry_alias_tools,
      f.audit,
      f.edit,
      f.qselect,
      f.selectsimilar,
      f.view,
      f.ucs,
      f.draw,
      f.draw_variants,
      f.dimension,
      registry_dimstyle_tools,
      f.mleaderedit,
      f.annoscale,
      f.hatch,
      registry_overkill_tool,
      f.block,
      f.modify,
      f.draworder,
      f.array,
      f.modify2,
      registry_group_tools,
      f.grips,
      f.compare,
      f.layer,
      f.layout,
      f.exchange,
      registry_image_tools,
      f.pdf_underlay,
      f.properties,
      f.inquiry,
      f.region,
      f.drafting,
      registry_settings_tools,
      f.calc,
      f.table,
      registry_text_tools,
      f.constraints,
      registry_lisp_tools,
  };
  std::vector<ActionDescriptor> all;
  auto append = [&](ActionRegistrar registrar) {
    if (!registrar) return;
    std::vector<ActionDescriptor> part = registrar();
    all.insert(all.end(), std::make_move_iterator(part.begin()), std::make_move_iterator(part.end()));
  };
  for (ActionRegistrar registrar : order) append(registrar);
  for (ActionRegistrar registrar : extra) append(registrar);
  return all;
}

bool set_family_registrars(const FamilyRegistrars& families) {
  RegistryState& state = registry_state();
  std::lock_guard guard(state.extra_lock);
  if (state.built.load() || state.families) return false;
  state.families = families;
  return true;
}

bool add_action_registrar(ActionRegistrar registrar) {
  RegistryState& state = registry_state();
  std::lock_guard guard(state.extra_lock);
  if (state.built.load()) return false;
  state.extra.push_back(registrar);
  return true;
}

const std::vector<ActionDescriptor>& all_actions() {
  RegistryState& state = registry_state();
  std::call_once(state.once, [&] {
    {
      // From here on no registrar can be added.
      std::lock_guard guard(state.extra_lock);
      state.built.store(true);
    }
    state.actions = build_action_registry();
  });
  return state.actions;
}

const ActionDescriptor* find_action(std::string_view name) {
  const std::string lower = base::to_ascii_lower(name);
  for (const ActionDescriptor& action : all_actions()) {
    if (action.id == lower) return &action;
  }
  return nullptr;
}

std::string resolve_action_name(std::string_view name) {
  std::string lower = base::to_ascii_lower(name);
  if (const ActionDescriptor* action = find_action(lower)) return std::string(action->id);
  if (std::optional<std::string> target = resolve_command_alias(lower)) return std::move(*target);
  for (const ActionDescriptor& action : all_actions()) {
    for (std::string_view alias : action.aliases) {
      if (base::iequals_ascii(alias, lower)) return std::string(action.id);
    }
  }
  return lower;
}

CatalogEntry catalog_entry(const ActionDescriptor& action, const Session& session) {
  CatalogEntry entry;
  entry.id = action.id;
  entry.title = action.title;
  entry.menu.assign(action.menu.begin(), action.menu.end());
  if (action.shortcut) entry.shortcut = std::string(*action.shortcut);
  entry.aliases.assign(action.aliases.begin(), action.aliases.end());
  entry.params = action.params;
  entry.interactive = static_cast<bool>(action.factory);
  base::Result<void> available = action.availability ? action.availability(session) : base::Result<void>{};
  if (available && !action.handler) available = base::fail("not available yet");
  entry.enabled = available.has_value();
  if (!available) entry.disabled_reason = std::move(available.error().message);
  return entry;
}

CommandError handler_not_built(std::string_view id) { return failed(fmt::format("`{}` is not available yet", id)); }

nlohmann::ordered_json catalog_entry_json(const CatalogEntry& entry) {
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  j["id"] = entry.id;
  j["label"] = entry.title;
  j["menu"] = entry.menu;
  j["shortcut"] = entry.shortcut ? nlohmann::ordered_json(*entry.shortcut) : nlohmann::ordered_json(nullptr);
  j["aliases"] = entry.aliases;
  j["params"] = entry.params;
  j["interactive"] = entry.interactive;
  j["enabled"] = entry.enabled;
  if (!entry.enabled) j["disabledReason"] = entry.disabled_reason.value_or(std::string());
  return j;
}

nlohmann::ordered_json command_catalog_json(const Session& session) {
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const ActionDescriptor& action : all_actions()) list.push_back(catalog_entry_json(catalog_entry(action, session)));
  return list;
}

}  // namespace ovik::engine
