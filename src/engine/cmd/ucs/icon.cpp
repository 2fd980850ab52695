#include "engine/cmd/ucs/icon.hpp"

#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include <algorithm>

#include "doc/drawing.hpp"
#include "doc/header.hpp"
#include "engine/document/edit.hpp"
#include "engine/json_args.hpp"
#include "engine/session/document.hpp"
#include "engine/session/session.hpp"

namespace ovik::engine {

namespace {

using nlohmann::json;

std::optional<std::int64_t> stored_ucs_icon(const Session& session) {
  const doc::Drawing* d = active_drawing(session);
  if (!d) return std::nullopt;
  const doc::HeaderValue* v = doc::header_var(d->header, "UCSICON");
  return v ? doc::header_value_as_int(*v) : std::nullopt;
}

class UcsIconMachine final : public CommandMachine {
 public:
  std::string machine_name() const override { return "UCSICON"; }

  Prompt machine_prompt(const Session& session) const override {
    PromptAccepts accepts;
    accepts.text = true;
    accepts.enter = true;
    const bool off = stored_ucs_icon(session).has_value() && (ucs_icon_setting(session) & 1) == 0;
    return Prompt("Enter an option", accepts)
        .with_keywords({"ON", "OFF", "All", "Noorigin", "ORigin", "Selectable", "Properties"})
        .with_default(off ? "OFF" : "ON");
  }

  StepResult machine_on_input(Session& session, CommandInput input) override {
    if (input.is<CommandInput::Enter>() || input.is<CommandInput::Cancel>()) return Step::Done;
    const auto* k = input.get_if<CommandInput::Keyword>();
    if (!k) return std::unexpected(failed("Requires an option keyword."));
    std::optional<bool> on;
    std::optional<bool> origin;
    if (k->keyword == "ON") on = true;
    else if (k->keyword == "OFF") on = false;
    else if (k->keyword == "ORigin") origin = true;
    else if (k->keyword == "Noorigin") origin = false;
    else {
      print_line(session, fmt::format("UCSICON {} is not available yet.", k->keyword));
      return Step::Continue;
    }
    if (auto set = set_ucs_icon(session, on, origin); !set) return std::unexpected(set.error());
    return Step::Done;
  }
};

}  // namespace

int ucs_icon_setting(const Session& session) {
  const std::optional<std::int64_t> v = stored_ucs_icon(session);
  return v ? static_cast<int>(std::clamp<std::int64_t>(*v, 0, 3)) : 3;
}

CommandResult<json> set_ucs_icon(Session& session, std::optional<bool> on, std::optional<bool> origin) {
  const int v = ucs_icon_setting(session);
  int e = v;
  if (on) e = *on ? (e | 1) : (e & ~1);
  if (origin) e = *origin ? (e | 2) : (e & ~2);
  if (e != v) {
    DocumentSlot* slot = active_slot(session);
    if (!slot) return std::unexpected(no_active_document());
    doc::set_header_int(drawing_make_mut(*slot).header, "UCSICON", e);
  }
  json result = json::object();
  result["on"] = (e & 1) != 0;
  result["origin"] = (e & 2) != 0;
  return result;
}

CommandResult<json> ucsicon_action(Session& session, const json& args) {
  std::optional<bool> flags[2];
  const char* keys[2] = {"on", "origin"};
  if (args.is_object()) {
    for (int i = 0; i < 2; ++i) {
      const json* v = arg_value(args, keys[i]);
      if (!v || v->is_null()) continue;
      if (!v->is_boolean())
        return std::unexpected(
            invalid_params_string("ucsicon", fmt::format("`{}` must be true or false, got {}", keys[i], v->dump())));
      flags[i] = v->get<bool>();
    }
  }
  return set_ucs_icon(session, flags[0], flags[1]);
}

MachinePtr new_ucsicon_command() { return std::make_unique<UcsIconMachine>(); }

}  // namespace ovik::engine
