#include "engine/cmd/drafting/variables.hpp"

#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include <optional>
#include <string_view>

#include "base/strings.hpp"
#include "doc/header.hpp"
#include "engine/document/edit.hpp"
#include "engine/session/session.hpp"
#include "engine/sysvars/catalogue.hpp"
#include "engine/sysvars/read.hpp"
#include "engine/sysvars/write.hpp"

namespace ovik::engine {
namespace {

using nlohmann::json;

// The text under "name", when the arguments are an object that holds one.
std::optional<std::string_view> variable_name_arg(const json& args) {
  if (!args.is_object()) return std::nullopt;
  const auto it = args.find("name");
  if (it == args.end() || !it->is_string()) return std::nullopt;
  return std::string_view(it->get_ref<const std::string&>());
}

class SetvarMachine final : public CommandMachine {
 public:
  std::string machine_name() const override { return "SETVAR"; }

  Prompt machine_prompt(const Session& session) const override {
    const PromptAccepts accepts{.number = true, .text = true, .enter = true};
    if (!name_) return Prompt("Enter variable name", accepts).with_keywords({"?"});
    Prompt p(fmt::format("Enter new value for {}", *name_), accepts);
    if (const std::optional<json> current = get_sysvar(session, *name_)) {
      return std::move(p).with_default_string(sysvar_value_text(*current));
    }
    return p;
  }

  StepResult machine_on_input(Session& session, CommandInput input) override {
    if (input.is<CommandInput::Enter>() || input.is<CommandInput::Cancel>()) return Step::Done;
    if (!name_ && input.is<CommandInput::Keyword>()) {
      const json listing = sysvar_snapshot(session);
      for (const auto& [name, value] : listing.items()) {
        print_line(session, fmt::format("{:<12} {}", name, sysvar_value_text(value)));
      }
      return Step::Done;
    }
    const auto* text = input.get_if<CommandInput::Text>();
    if (!text) return Step::Continue;
    if (!name_) {
      std::string name = base::to_ascii_upper(text->text);
      const std::optional<json> current = get_sysvar(session, name);
      if (!current) {
        print_line(session, fmt::format("Unknown variable {}. Type SETVAR ? to list variables.", name));
        return Step::Done;
      }
      if (sysvar_is_read_only(name)) {
        print_line(session, fmt::format("{} = {} (read only)", name, sysvar_value_text(*current)));
        return Step::Done;
      }
      name_ = std::move(name);
      return Step::Continue;
    }
    if (CommandResult<void> set = set_sysvar(session, *name_, json(text->text)); !set) {
      print_line(session, set.error().to_string());
      return Step::Continue;
    }
    bump_change_counter(session);
    return Step::Done;
  }

 private:
  std::optional<std::string> name_;
};

}  // namespace

CommandResult<json> setvar_tool(Session& session, const json& args) {
  const std::optional<std::string_view> name = variable_name_arg(args);
  // A blank name (or one of "$" only) would otherwise make a header variable without a name.
  if (!name || doc::normalize_header_name(base::trim(*name)).empty()) return std::unexpected(invalid_params("setvar", "`name` is required"));
  const auto value = args.find("value");
  if (value == args.end()) return std::unexpected(invalid_params("setvar", "`value` is required"));
  if (CommandResult<void> set = set_sysvar(session, *name, *value); !set) return std::unexpected(std::move(set.error()));
  bump_change_counter(session);
  return json{{"name", normalize_sysvar_name(*name)}, {"value", get_sysvar(session, *name).value_or(json())}};
}

CommandResult<json> getvar_tool(Session& session, const json& args) {
  const std::optional<std::string_view> name = variable_name_arg(args);
  if (!name) return std::unexpected(invalid_params("getvar", "`name` is required"));
  std::optional<json> value = get_sysvar(session, *name);
  if (!value) return std::unexpected(invalid_params_string("getvar", fmt::format("unknown variable `{}`", *name)));
  return json{{"name", normalize_sysvar_name(*name)}, {"value", std::move(*value)}};
}

CommandResult<json> sysvars_tool(Session& session, const json&) { return sysvar_snapshot(session); }

CommandResult<MachinePtr> new_setvar_machine(Session&) { return std::make_unique<SetvarMachine>(); }

std::string sysvar_value_text(const json& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_array()) {
    std::string out;
    for (const json& element : value) {
      if (!out.empty()) out += ',';
      out += sysvar_value_text(element);
    }
    return out;
  }
  return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

}  // namespace ovik::engine
