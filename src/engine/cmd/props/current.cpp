#include "engine/cmd/props/current.hpp"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <string>

#include "base/strings.hpp"
#include "doc/drawing.hpp"
#include "doc/header.hpp"
#include "engine/cmd/draw/common.hpp"
#include "engine/cmd/layer/names.hpp"
#include "engine/document/edit.hpp"
#include "engine/document/props.hpp"
#include "engine/document/units.hpp"
#include "engine/json_args.hpp"
#include "engine/session/session.hpp"

namespace ovik::engine {

namespace {

using nlohmann::json;

constexpr double kThicknessLimit = 1e12;

CommandResult<doc::Lineweight> lweight_arg(const json& args) {
  const json* value = arg_value(args, "lineweight");
  if (!value) return std::unexpected(invalid_params("lweight", "`lineweight` is required"));
  std::optional<doc::Lineweight> lw;
  if (value->is_string()) lw = lineweight_keyword(value->get_ref<const std::string&>());
  else if (value->is_number()) lw = lineweight_from_mm(value->get<double>());
  if (!lw) return std::unexpected(invalid_params("lweight", "bad lineweight"));
  return *lw;
}

// The interactive LTSCALE: asks for the factor until a good one is set or Enter ends it.
class LtscaleMachine final : public CommandMachine {
 public:
  std::string machine_name() const override { return "LTSCALE"; }

  Prompt machine_prompt(const Session& session) const override {
    return Prompt("Enter new linetype scale factor", PromptAccepts{.number = true, .text = true, .enter = true})
        .with_default_string(four_decimals(draw_setting_real(session, "LTSCALE", 1.0)));
  }

  StepResult machine_on_input(Session& session, CommandInput input) override {
    if (input.is<CommandInput::Enter>() || input.is<CommandInput::Cancel>()) return Step::Done;
    const auto* text = input.get_if<CommandInput::Text>();
    if (!text) return Step::Continue;
    const std::optional<double> scale = parse_f64(base::trim(text->text));
    if (!scale || !std::isfinite(*scale) || *scale <= 0.0) {
      print_str(session, "Requires a positive number.");
      return Step::Continue;
    }
    CommandResult<json> done = ltscale_tool(session, json{{"scale", *scale}});
    if (!done) {
      // The handler's own reason (no drawing open, ...), not a guess about the number.
      print_line(session, done.error().to_string());
      return Step::Continue;
    }
    if (const json* message = arg_value(*done, "message"); message && message->is_string()) {
      print_line(session, message->get<std::string>());
    }
    return Step::Done;
  }
};

// The interactive THICKNESS; may run inside another command.
class ThicknessMachine final : public CommandMachine {
 public:
  std::string machine_name() const override { return "THICKNESS"; }

  Prompt machine_prompt(const Session& session) const override {
    return Prompt("Enter new value for THICKNESS", PromptAccepts{.number = true, .text = true, .enter = true})
        .with_default_string(four_decimals(draw_setting_real(session, "THICKNESS", 0.0)));
  }

  StepResult machine_on_input(Session& session, CommandInput input) override {
    if (input.is<CommandInput::Enter>() || input.is<CommandInput::Cancel>()) return Step::Done;
    const auto* text = input.get_if<CommandInput::Text>();
    if (!text) return Step::Continue;
    const std::optional<double> value = parse_distance(base::trim(text->text));
    if (!value) {
      print_str(session, "Requires a number.");
      return Step::Continue;
    }
    if (!std::isfinite(*value) || std::fabs(*value) > kThicknessLimit) {
      print_str(session, "Requires a value between -1e12 and 1e12.");
      return Step::Continue;
    }
    CommandResult<json> done = thickness_tool(session, json{{"thickness", *value}});
    if (!done) print_line(session, done.error().to_string());
    return Step::Done;
  }
};

}  // namespace

std::optional<colour::Color> color_from_arg(const json& value) {
  if (value.is_number_unsigned()) {
    const auto n = value.get<std::uint64_t>();
    if (n > 256) return std::nullopt;
    return colour::color_from_number(static_cast<std::uint16_t>(n));
  }
  if (value.is_number_integer()) {
    const auto n = value.get<std::int64_t>();
    if (n < 0 || n > 256) return std::nullopt;
    return colour::color_from_number(static_cast<std::uint16_t>(n));
  }
  if (value.is_string()) return colour::parse_color(value.get_ref<const std::string&>());
  return std::nullopt;
}

CommandResult<json> color_tool(Session& session, const json& args) {
  const json* value = arg_value(args, "color");
  const std::optional<colour::Color> color = value ? color_from_arg(*value) : std::nullopt;
  if (!color) return std::unexpected(invalid_params("color", "`color` is required"));
  CommandResult<doc::Drawing*> d = active_drawing_mut(session);
  if (!d) return std::unexpected(std::move(d.error()));
  set_current_color(**d, *color);
  return json();
}

CommandResult<json> lweight_tool(Session& session, const json& args) {
  CommandResult<doc::Lineweight> lw = lweight_arg(args);
  if (!lw) return std::unexpected(std::move(lw.error()));
  CommandResult<doc::Drawing*> d = active_drawing_mut(session);
  if (!d) return std::unexpected(std::move(d.error()));
  doc::set_header_int((*d)->header, "CELWEIGHT", doc::lineweight_dxf_code(*lw));
  return json();
}

CommandResult<json> ltscale_tool(Session& session, const json& args) {
  CommandResult<double> scale = number_arg("ltscale", args, "scale");
  if (!scale) return std::unexpected(std::move(scale.error()));
  if (*scale <= 0.0) return std::unexpected(invalid_params("ltscale", "scale must be positive"));
  CommandResult<doc::Drawing*> d = active_drawing_mut(session);
  if (!d) return std::unexpected(std::move(d.error()));
  doc::set_header_real((*d)->header, "LTSCALE", *scale);
  return json{{"message", "Regenerating model."}};
}

CommandResult<json> thickness_tool(Session& session, const json& args) {
  CommandResult<double> value = number_arg("thickness", args, "thickness");
  if (!value) return std::unexpected(std::move(value.error()));
  if (std::fabs(*value) > kThicknessLimit) {
    return std::unexpected(invalid_params("thickness", "thickness is out of range (-1e12 to 1e12)"));
  }
  CommandResult<doc::Drawing*> d = active_drawing_mut(session);
  if (!d) return std::unexpected(std::move(d.error()));
  doc::set_header_real((*d)->header, "THICKNESS", *value);
  return json{{"thickness", *value}};
}

CommandResult<MachinePtr> new_ltscale_machine(Session&) { return std::make_unique<LtscaleMachine>(); }
CommandResult<MachinePtr> new_thickness_machine(Session&) { return std::make_unique<ThicknessMachine>(); }

}  // namespace ovik::engine
