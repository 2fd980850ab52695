#include "engine/cmd/draw/text.hpp"

#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include <cmath>

#include "doc/drawing.hpp"
#include "doc/header.hpp"
#include "doc/tables.hpp"
#include "engine/cmd/draw/common.hpp"
#include "engine/command/lisp.hpp"
#include "engine/document/edit.hpp"
#include "engine/document/units.hpp"
#include "engine/input/point.hpp"
#include "engine/json_args.hpp"
#include "engine/names.hpp"
#include "engine/session/session.hpp"

namespace ovik::engine {

namespace {

using nlohmann::json;

constexpr std::string_view kTextId = "text";
constexpr double kDegree = 0.017453292519943295;
// Lines follow each other 5/3 of the height apart.
constexpr double kLineSpacing = 5.0 / 3.0;

std::string text_style_name(const Session& session) {
  const doc::Drawing* d = active_drawing(session);
  return d ? doc::header_text(d->header, "TEXTSTYLE", "Standard") : std::string("Standard");
}

bool style_is_annotative(const Session& session, std::string_view name) {
  const doc::Drawing* d = active_drawing(session);
  const doc::TextStyle* style = d ? doc::find_text_style(d->text_styles, name) : nullptr;
  return style && style->annotative;
}

CommandResult<doc::Handle> add_text(Session& session, doc::Text text) {
  return session_add_entity(session, doc::make_kind(std::move(text)));
}

}  // namespace

double current_text_height(const Session& session) { return draw_setting_real(session, "TEXTSIZE", 0.2); }

doc::Text build_text_entity(const Session& session, geom::Vec2 position, std::string text, double height,
                            double rotation, doc::HAlign halign, doc::VAlign valign) {
  doc::Text t;
  t.insert = {position.x, position.y, 0.0};
  if (halign != doc::HAlign::Left || valign != doc::VAlign::Baseline) t.alignPt = t.insert;
  t.height = height;
  t.value = std::move(text);
  t.rotation = rotation;
  t.widthFactor = 1.0;
  t.oblique = 0.0;
  t.style = text_style_name(session);
  t.halign = halign;
  t.valign = valign;
  return t;
}

// ---------------------------------------------------------------------------------------------
// The command

std::string TextCommand::machine_name() const { return "TEXT"; }

Prompt TextCommand::machine_prompt(const Session& session) const {
  if (justify_entry) {
    return Prompt("Enter an option", PromptAccepts{.text = true})
        .with_keywords({"Left", "Center", "Right", "Align", "Middle", "Fit", "TL", "TC", "TR", "ML", "MC", "MR", "BL",
                        "BC", "BR"});
  }
  if (!start) {
    return Prompt("Specify start point of text", PromptAccepts{.point = true, .enter = true}).with_keywords({"Justify", "Style"});
  }
  if (!height) {
    Prompt p("Specify height", PromptAccepts{.point = true, .number = true, .enter = true});
    p.base_point = start;
    return std::move(p).with_default_string(four_decimals(current_text_height(session)));
  }
  if (!rotation) {
    Prompt p("Specify rotation angle of text", PromptAccepts{.point = true, .number = true, .enter = true});
    p.base_point = start;
    return std::move(p).with_default("0");
  }
  return Prompt("Enter text", PromptAccepts{.text = true, .enter = true});
}

StepResult TextCommand::machine_start(Session& session) {
  const std::string style = text_style_name(session);
  print_line(session, fmt::format("Current text style:  \"{}\"  Text height:  {}  Annotative:  {}  Justify:  Left", style,
                                  four_decimals(current_text_height(session)),
                                  style_is_annotative(session, style) ? "Yes" : "No"));
  return Step::Continue;
}

StepResult TextCommand::machine_on_input(Session& session, CommandInput input) {
  if (justify_entry) {
    std::optional<std::string_view> word;
    if (const auto* k = input.get_if<CommandInput::Keyword>()) word = k->keyword;
    if (const auto* t = input.get_if<CommandInput::Text>()) word = t->text;
    if (!word) return Step::Continue;
    if (const auto codes = parse_text_justification(*word)) {
      halign = codes->first;
      valign = codes->second;
    }
    justify_entry = false;
    return Step::Continue;
  }
  if (!start) {
    if (const auto* p = input.get_if<CommandInput::Point>()) {
      start = p->point;
    } else if (const auto* k = input.get_if<CommandInput::Keyword>(); k && k->keyword == "Justify") {
      justify_entry = true;
    }
    return Step::Continue;
  }
  if (!height) {
    if (input.is<CommandInput::Enter>()) {
      height = current_text_height(session);
    } else if (const auto* p = input.get_if<CommandInput::Point>()) {
      const double d = p->point.distance(*start);
      height = d > 1e-9 ? d : 1e-9;
    } else if (const auto* t = input.get_if<CommandInput::Text>()) {
      const std::optional<double> typed = parse_distance(t->text);
      if (!typed || !(*typed > 0.0)) return std::unexpected(failed("Requires a positive height."));
      CommandResult<doc::Drawing*> d = active_drawing_mut(session);
      if (!d) return std::unexpected(std::move(d.error()));
      doc::set_header_real((*d)->header, "TEXTSIZE", *typed);
      height = *typed;
    }
    return Step::Continue;
  }
  if (!rotation) {
    if (input.is<CommandInput::Enter>()) {
      rotation = 0.0;
    } else if (const auto* p = input.get_if<CommandInput::Point>()) {
      const double a = geom::normalize_angle(geom::vec2_angle(p->point - *start));
      rotation = std::isfinite(a) && a < geom::kTwoPi ? a : 0.0;
    } else if (const auto* t = input.get_if<CommandInput::Text>()) {
      const std::optional<double> a = parse_angle_override(angle_settings_in_ucs(session), t->text);
      if (!a) return std::unexpected(failed("Requires an angle."));
      rotation = *a;
    }
    return Step::Continue;
  }
  if (input.is<CommandInput::Enter>()) return Step::Done;
  const auto* t = input.get_if<CommandInput::Text>();
  if (!t) return Step::Continue;
  const double down = static_cast<double>(lines) * *height * kLineSpacing;
  const double dir = *rotation - geom::kPi / 2.0;
  const geom::Vec2 at = *start + geom::Vec2{std::cos(dir), std::sin(dir)} * down;
  CommandResult<doc::Handle> h = add_text(session, build_text_entity(session, at, t->text, *height, *rotation, halign, valign));
  if (!h) return std::unexpected(std::move(h.error()));
  ++lines;
  return one_line ? Step::Done : Step::Continue;
}

MachinePtr new_text_command(const Session& session) {
  auto c = std::make_unique<TextCommand>();
  c->one_line = session.lisp->running;
  return c;
}

// ---------------------------------------------------------------------------------------------
// The tool

CommandResult<json> text_action(Session& session, const json& args) {
  CommandResult<geom::Vec2> at = point_arg(kTextId, args, "at", typed_point_reader(session));
  if (!at) return std::unexpected(std::move(at.error()));
  const std::optional<std::string_view> text = string_arg(args, "text");
  if (!text) return std::unexpected(invalid_params(kTextId, "`text` is required"));
  const double height = number_arg_or(args, "height", current_text_height(session));
  if (!(height > 0.0)) return std::unexpected(invalid_params(kTextId, "height must be positive"));
  const std::optional<std::string_view> justify = string_arg(args, "justify");
  const auto codes = parse_text_justification(justify.value_or("L"));
  if (!codes) return std::unexpected(invalid_params(kTextId, "unknown justification"));
  const double rotation = number_arg_or(args, "rotation", 0.0) * kDegree;
  CommandResult<doc::Handle> h = add_text(
      session, build_text_entity(session, *at, std::string(*text), height, rotation, codes->first, codes->second));
  if (!h) return std::unexpected(std::move(h.error()));
  return handle_result(*h);
}

}  // namespace ovik::engine
