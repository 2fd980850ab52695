#include "engine/command/interface_bars.hpp"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

#include "base/strings.hpp"
#include "engine/command/command.hpp"
#include "engine/session/profile.hpp"
#include "engine/session/session.hpp"
#include "engine/sysvars/convert.hpp"

namespace ovik::engine {
namespace {

using nlohmann::json;

// The wanted menu-bar value: a non-negative whole number, or text of an optional "+" and digits
// with nothing around them; none for anything else.
std::optional<std::uint64_t> menubar_wanted(const json& v) {
  if (v.is_string() && base::trim(v.get_ref<const std::string&>()).size() != v.get_ref<const std::string&>().size()) {
    return std::nullopt;
  }
  return json_as_uint(v);
}

class MenubarMachine final : public CommandMachine {
 public:
  explicit MenubarMachine(std::uint8_t value) : value_(value) {}
  std::string machine_name() const override { return "MENUBAR"; }
  Prompt machine_prompt(const Session&) const override {
    return Prompt("Enter new value for MENUBAR", PromptAccepts{.number = true, .enter = true})
        .with_default(value_ ? "1" : "0");
  }
  StepResult machine_on_input(Session& session, CommandInput input) override {
    if (input.is<CommandInput::Enter>()) return Step::Done;
    if (const auto* t = input.get_if<CommandInput::Text>()) {
      if (menubar_tool(session, json{{"value", t->text}})) return Step::Done;
      print_line(session, "Requires 0 or 1.");
    }
    return Step::Continue;
  }

 private:
  std::uint8_t value_;
};

class ToolbarMachine final : public CommandMachine {
 public:
  std::string machine_name() const override { return "TOOLBAR"; }
  Prompt machine_prompt(const Session&) const override {
    return Prompt("Enter tool bar option", PromptAccepts{.text = true, .enter = true})
        .with_keywords({"Show", "Hide"})
        .with_default("Show");
  }
  StepResult machine_on_input(Session& session, CommandInput input) override {
    std::optional<bool> show;
    if (input.is<CommandInput::Enter>()) {
      show = true;
    } else {
      const std::string* word = nullptr;
      if (const auto* k = input.get_if<CommandInput::Keyword>()) word = &k->keyword;
      if (const auto* t = input.get_if<CommandInput::Text>()) word = &t->text;
      if (!word) return Step::Continue;
      const std::string lower = base::to_ascii_lower(*word);
      const auto starts = [&](std::string_view full) {
        return !lower.empty() && lower.size() <= full.size() && full.starts_with(lower);
      };
      if (starts("show")) {
        show = true;
      } else if (starts("hide")) {
        show = false;
      } else {
        print_line(session, "Invalid option keyword.");
        return Step::Continue;
      }
    }
    CommandResult<json> r = toolbar_tool(session, json{{"show", *show}});
    if (!r) return std::unexpected(std::move(r.error()));
    return Step::Done;
  }
};

}  // namespace

CommandResult<json> menubar_tool(Session& session, const json& args) {
  std::uint8_t& visible = session.settings->menu_bar_visible;
  if (args.is_object()) {
    const auto it = args.find("value");
    if (it != args.end() && !it->is_null()) {
      const std::optional<std::uint64_t> wanted = menubar_wanted(*it);
      if (!wanted || *wanted > 1) return std::unexpected(invalid_params("menubar", "`value` must be 0 or 1"));
      visible = static_cast<std::uint8_t>(*wanted);
    }
  }
  return json{{"value", visible}};
}

CommandResult<json> toolbar_tool(Session& session, const json& args) {
  std::uint8_t& visible = session.settings->tool_bar_visible;
  if (args.is_object()) {
    const auto it = args.find("show");
    if (it != args.end() && !it->is_null()) {
      if (!it->is_boolean()) return std::unexpected(invalid_params("toolbar", "`show` must be true or false"));
      visible = it->get<bool>() ? 1 : 0;
    }
  }
  return json{{"show", visible != 0}};
}

std::vector<ActionDescriptor> register_interface_bar_commands() {
  std::vector<ActionDescriptor> out;
  ActionDescriptor menubar;
  menubar.id = "menubar";
  menubar.title = "Menu Bar";
  menubar.params = "{value?: 0|1} (1 shows the in-window menu bar, 0 hides it; without it, reports it)";
  menubar.factory = [](Session& session) -> CommandResult<MachinePtr> {
    return std::make_unique<MenubarMachine>(session.settings->menu_bar_visible);
  };
  menubar.availability = always_available;
  menubar.handler = menubar_tool;
  out.push_back(std::move(menubar));

  ActionDescriptor toolbar;
  toolbar.id = "toolbar";
  toolbar.title = "Tool Bar";
  toolbar.aliases = {"-toolbar"};
  toolbar.params = "{show?: bool} (without it, reports it)";
  toolbar.factory = [](Session&) -> CommandResult<MachinePtr> { return std::make_unique<ToolbarMachine>(); };
  toolbar.availability = always_available;
  toolbar.handler = toolbar_tool;
  out.push_back(std::move(toolbar));
  return out;
}

}  // namespace ovik::engine
