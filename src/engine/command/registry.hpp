#pragma once
// The action registry: every command and automation tool is described once by an
// `ActionDescriptor`. The registry is the single process-wide list of them, built once on first
// use from the registrars of the command families (in a fixed order) and read-only afterwards.
// The families are a library above the engine's core: the program that embeds the engine
// installs their registrars once at start-up (set_family_registrars), and the core never names
// a family.
// The command line finds commands in it, JSON action execution finds tools in it, and the
// command catalogue lists it.

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "engine/command/command.hpp"
#include "engine/command/error.hpp"

namespace ovik::engine {

struct Session;

// Builds the command's interactive machine for a session, or fails.
using MachineFactory = std::function<CommandResult<MachinePtr>(Session&)>;
// Success when the action can run now, else the reason (the error's message).
using AvailabilityCheck = std::function<base::Result<void>(const Session&)>;
// Runs the action from JSON arguments: the JSON result, or an error.
using ActionHandler = std::function<CommandResult<nlohmann::json>(Session&, const nlohmann::json&)>;

// One command or tool. Texts are fixed texts of the program.
struct ActionDescriptor {
  std::optional<std::string_view> shortcut;  // "Cmd+N", "F8"
  std::string_view id;                       // lower case, dotted for variants, "-" for command-line forms
  std::string_view title;
  std::vector<std::string_view> menu;     // outermost first
  std::vector<std::string_view> aliases;  // further names the command line accepts
  std::string_view params;                // one-line argument schema
  MachineFactory factory;                 // empty for tools without an interactive machine
  AvailabilityCheck availability;
  ActionHandler handler;                  // empty while the tool is not built (handler_not_built)
  bool edits_drawing = false;
  bool transparent = false;
};

// A family's registrar: its list of descriptors.
using ActionRegistrar = std::vector<ActionDescriptor> (*)();

// The command families' registrars, one slot per family, named in the registry's fixed order.
// A family that is not built leaves its slot empty and registers nothing.
struct FamilyRegistrars {
  ActionRegistrar file = nullptr;
  ActionRegistrar audit = nullptr;
  ActionRegistrar edit = nullptr;
  // qselect, qselect.info
  ActionRegistrar qselect = nullptr;
  ActionRegistrar selectsimilar = nullptr;
  ActionRegistrar view = nullptr;
  ActionRegistrar ucs = nullptr;
  ActionRegistrar draw = nullptr;
  ActionRegistrar draw_variants = nullptr;
  ActionRegistrar dimension = nullptr;
  ActionRegistrar mleaderedit = nullptr;
  ActionRegistrar annoscale = nullptr;
  ActionRegistrar hatch = nullptr;
  ActionRegistrar block = nullptr;
  ActionRegistrar modify = nullptr;
  ActionRegistrar draworder = nullptr;
  ActionRegistrar array = nullptr;
  ActionRegistrar modify2 = nullptr;
  ActionRegistrar grips = nullptr;
  ActionRegistrar compare = nullptr;
  ActionRegistrar layer = nullptr;
  ActionRegistrar layout = nullptr;
  ActionRegistrar exchange = nullptr;
  ActionRegistrar pdf_underlay = nullptr;
  ActionRegistrar properties = nullptr;
  // dist, id, list, area, time, status, drawing.inspect, entities, shapes, usage, loops, texts,
  // countlist, counttable, count
  ActionRegistrar inquiry = nullptr;
  ActionRegistrar region = nullptr;
  ActionRegistrar drafting = nullptr;
  ActionRegistrar calc = nullptr;
  ActionRegistrar table = nullptr;
  ActionRegistrar constraints = nullptr;
};

// The catalogue view of one descriptor on one session.
struct CatalogEntry {
  std::string id;
  std::string title;
  std::vector<std::string> menu;
  std::optional<std::string> shortcut;
  std::vector<std::string> aliases;
  std::string params;
  bool interactive = false;
  bool enabled = false;
  std::optional<std::string> disabled_reason;
};

// Availability checks.
// "no drawing open" without an active document.
base::Result<void> require_open_drawing(const Session& session);
base::Result<void> always_available(const Session& session);
// "no drawing open"; "nothing selected" when the visible current selection is empty.
base::Result<void> require_selection(const Session& session);

// The whole registry in registration order (built on first use).
const std::vector<ActionDescriptor>& all_actions();
// The descriptor whose id equals the name in ASCII lower case; aliases are not consulted.
const ActionDescriptor* find_action(std::string_view name);
// What a typed name stands for: an id, else the user's command alias, else a built-in alias
// (ASCII case ignored), else the lower-cased name itself.
std::string resolve_action_name(std::string_view name);
// A tool whose handler is not built yet answers "`<id>` is not available yet" when run.
CommandError handler_not_built(std::string_view id);

// Runs the availability check once and copies the descriptor's texts. A tool that passes it but
// has no handler is listed as not enabled, with the reason "not available yet".
CatalogEntry catalog_entry(const ActionDescriptor& action, const Session& session);
// The entry as the catalogue writes it: "id", "label", "menu", "shortcut", "aliases", "params",
// "interactive", "enabled" and, only when disabled, "disabledReason", in that order.
nlohmann::ordered_json catalog_entry_json(const CatalogEntry& entry);
// The whole catalogue for a session, one entry per descriptor in registration order.
nlohmann::ordered_json command_catalog_json(const Session& session);

// Every descriptor: the installed families' registrars and the registry's own descriptors in
// their fixed order, then the registrars added with add_action_registrar. Called once, by the
// first use.
std::vector<ActionDescriptor> build_action_registry();

// Installs the families' registrars. Set once: false, installing nothing, when they were
// installed before or the registry is already built.
bool set_family_registrars(const FamilyRegistrars& families);

// Adds a registrar whose descriptors follow the built-in ones (for embedders and tests). It
// must come before the registry's first use: false, adding nothing, once the registry is built.
bool add_action_registrar(ActionRegistrar registrar);

}  // namespace ovik::engine
