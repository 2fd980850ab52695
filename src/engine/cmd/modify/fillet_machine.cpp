#include <fmt/core.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "doc/drawing.hpp"
#include "doc/header.hpp"
#include "engine/cmd/draw/common.hpp"
#include "engine/cmd/modify/fillet.hpp"
#include "engine/document/edit.hpp"
#include "engine/document/units.hpp"
#include "engine/document/view.hpp"
#include "engine/input/point_state.hpp"
#include "engine/select/cursor.hpp"
#include "engine/session/document.hpp"
#include "engine/session/session.hpp"

namespace ovik::engine {

namespace fillet_machine_impl {

// The settings live in the drawing's header, so they outlast the command and are shared with the
// tools.
double real_var(const Session& s, std::string_view name) { return draw_setting_real(s, name, 0.0); }

std::optional<std::int64_t> int_var(const Session& s, std::string_view name) {
  const doc::Drawing* d = active_drawing(s);
  if (!d) return std::nullopt;
  const doc::HeaderValue* v = doc::header_var(d->header, name);
  return v ? doc::header_value_as_int(*v) : std::nullopt;
}

bool trim_on(const Session& s) { return int_var(s, "TRIMMODE") != std::optional<std::int64_t>{0}; }
bool length_angle_mode(const Session& s) { return int_var(s, "CHAMMODE") == std::optional<std::int64_t>{1}; }

CommandResult<void> set_real(Session& s, std::string_view name, double value) {
  CommandResult<doc::Drawing*> d = active_drawing_mut(s);
  if (!d) return std::unexpected(std::move(d.error()));
  doc::set_header_real((*d)->header, name, value);
  return {};
}

CommandResult<void> set_int(Session& s, std::string_view name, std::int64_t value) {
  CommandResult<doc::Drawing*> d = active_drawing_mut(s);
  if (!d) return std::unexpected(std::move(d.error()));
  doc::set_header_int((*d)->header, name, value);
  return {};
}

std::string chamfer_angle_text(const Session& s) {
  return format_angle(real_var(s, "CHAMFERD"), int_var(s, "AUNITS").value_or(0), int_var(s, "AUPREC").value_or(0));
}

ChamferParams chamfer_settings(const Session& s) {
  if (length_angle_mode(s)) return ChamferLengthAngle{real_var(s, "CHAMFERC"), real_var(s, "CHAMFERD")};
  return ChamferDistances{real_var(s, "CHAMFERA"), real_var(s, "CHAMFERB")};
}

// A distance typed at a prompt: finite and not negative (negative zero passes).
std::optional<double> non_negative(std::string_view text) {
  const std::optional<double> v = parse_distance(text);
  if (!v || !std::isfinite(*v) || *v < 0.0) return std::nullopt;
  return v;
}

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

enum class OptionStep : int { None = -1, TrimMode = 0, Method = 1, Length = 2, Angle = 3 };

class FilletMachine final : public CommandMachine {
 public:
  explicit FilletMachine(bool chamfer) : chamfer_(chamfer) {}

  std::string machine_name() const override { return chamfer_ ? "CHAMFER" : "FILLET"; }

  StepResult machine_start(Session& session) override {
    if (!active_drawing(session)) return std::unexpected(no_active_document());
    set_selection(session, {});
    const std::string mode = trim_on(session) ? "TRIM" : "NOTRIM";
    if (!chamfer_) {
      print_line(session,
                 fmt::format("Current settings: Mode = {}, Radius = {}", mode, four_decimals(real_var(session, "FILLETRAD"))));
    } else if (length_angle_mode(session)) {
      print_line(session, fmt::format("({} mode) Current chamfer Length = {}, Angle = {}", mode,
                                      four_decimals(real_var(session, "CHAMFERC")), chamfer_angle_text(session)));
    } else {
      print_line(session, fmt::format("({} mode) Current chamfer Dist1 = {}, Dist2 = {}", mode,
                                      four_decimals(real_var(session, "CHAMFERA")),
                                      four_decimals(real_var(session, "CHAMFERB"))));
    }
    return Step::Continue;
  }

  Prompt machine_prompt(const Session& session) const override {
    const PromptAccepts value{.number = true, .text = true, .enter = true};
    const PromptAccepts option{.text = true, .enter = true};
    const PromptAccepts pick{.point = true, .enter = true};
    if (value_step_ == 1) {
      return Prompt(chamfer_ ? "Specify first chamfer distance" : "Specify fillet radius", value)
          .with_default_string(four_decimals(real_var(session, chamfer_ ? "CHAMFERA" : "FILLETRAD")));
    }
    if (value_step_ == 2) {
      return Prompt("Specify second chamfer distance", value)
          .with_default_string(four_decimals(real_var(session, "CHAMFERA")));
    }
    switch (option_) {
      case OptionStep::TrimMode:
        return Prompt("Enter Trim mode option", option)
            .with_keywords({"Trim", "No trim"})
            .with_default(trim_on(session) ? "Trim" : "No trim");
      case OptionStep::Method:
        return Prompt("Enter trim method", option)
            .with_keywords({"Distance", "Angle"})
            .with_default(length_angle_mode(session) ? "Angle" : "Distance");
      case OptionStep::Length:
        return Prompt("Specify chamfer length on the first line", value)
            .with_default_string(four_decimals(real_var(session, "CHAMFERC")));
      case OptionStep::Angle:
        return Prompt("Specify chamfer angle from the first line", value)
            .with_default_string(chamfer_angle_text(session));
      case OptionStep::None:
        break;
    }
    if (polyline_) return Prompt("Select 2D polyline", pick);
    if (!chamfer_) {
      if (first_) return Prompt("Select second object or shift-select to apply corner", pick).with_keywords({"Radius"});
      return Prompt("Select first object", pick).with_keywords({"Undo", "Polyline", "Radius", "Trim", "Multiple"});
    }
    if (first_) {
      return Prompt("Select second line or shift-select to apply corner", pick)
          .with_keywords({"Distance", "Angle", "Method"});
    }
    return Prompt("Select first line", pick)
        .with_keywords({"Undo", "Polyline", "Distance", "Angle", "Trim", "mEthod", "Multiple"});
  }

  StepResult machine_on_input(Session& session, CommandInput input) override {
    if (value_step_ != 0) return value_input(session, input);
    if (option_ != OptionStep::None) return option_input(session, input);
    return selection_input(session, input);
  }

 private:
  // The text of an entry at a value or option prompt; an empty text for Enter; none otherwise.
  static std::optional<std::string> typed(const CommandInput& input) {
    if (input.is<CommandInput::Enter>()) return std::string();
    if (const auto* t = input.get_if<CommandInput::Text>()) return t->text;
    if (const auto* k = input.get_if<CommandInput::Keyword>()) return k->keyword;
    return std::nullopt;
  }

  StepResult value_input(Session& session, const CommandInput& input) {
    std::optional<std::string> text = typed(input);
    if (!text || input.is<CommandInput::Keyword>()) return Step::Continue;
    std::optional<double> value;
    if (!text->empty()) {
      value = non_negative(*text);
      if (!value) return std::unexpected(failed("Requires a non-negative distance."));
    }
    if (!chamfer_) {
      if (value) {
        if (auto r = set_real(session, "FILLETRAD", *value); !r) return std::unexpected(std::move(r.error()));
      }
      value_step_ = 0;
    } else if (value_step_ == 1) {
      if (value) {
        if (auto r = set_real(session, "CHAMFERA", *value); !r) return std::unexpected(std::move(r.error()));
      }
      value_step_ = 2;
    } else {
      // Enter makes the second distance equal to the first.
      const double second = value ? *value : real_var(session, "CHAMFERA");
      if (auto r = set_real(session, "CHAMFERB", second); !r) return std::unexpected(std::move(r.error()));
      value_step_ = 0;
    }
    return Step::Continue;
  }

  StepResult option_input(Session& session, const CommandInput& input) {
    const std::optional<std::string> raw = typed(input);
    if (!raw) return Step::Continue;
    const std::string text = lower(*raw);
    const OptionStep step = option_;
    option_ = OptionStep::None;
    CommandResult<void> r{};
    switch (step) {
      case OptionStep::TrimMode:
        if (text.empty()) break;
        if (text[0] == 'n') r = set_int(session, "TRIMMODE", 0);
        else if (text[0] == 't') r = set_int(session, "TRIMMODE", 1);
        else return std::unexpected(failed("Invalid option keyword."));
        break;
      case OptionStep::Method:
        if (text.empty()) break;
        if (text[0] == 'a') r = set_int(session, "CHAMMODE", 1);
        else if (text[0] == 'd') r = set_int(session, "CHAMMODE", 0);
        else return std::unexpected(failed("Invalid option keyword."));
        break;
      case OptionStep::Length:
        if (!text.empty()) {
          const std::optional<double> v = non_negative(text);
          if (!v) return std::unexpected(failed("Requires a non-negative distance."));
          r = set_real(session, "CHAMFERC", *v);
        }
        if (r) option_ = OptionStep::Angle;
        break;
      case OptionStep::Angle:
        if (!text.empty()) {
          const std::optional<AngleEntry> a = parse_angle(text, int_var(session, "AUNITS").value_or(0));
          if (!a || !std::isfinite(a->radians) || a->radians < 0.0 || a->radians >= 3.141592653589793) {
            return std::unexpected(failed("Requires an angle from 0 to 180 degrees."));
          }
          r = set_real(session, "CHAMFERD", a->radians);
        }
        break;
      case OptionStep::None:
        break;
    }
    if (!r) return std::unexpected(std::move(r.error()));
    return Step::Continue;
  }

  void clear_pick(Session& session) {
    first_.reset();
    set_selection(session, {});
  }

  StepResult undo(Session& session) {
    if (undo_list_.empty()) {
      print_line(session, "Nothing to undo.");
    } else if (DocumentSlot* slot = active_slot(session)) {
      // Settings changed since that fillet stay: the restored drawing keeps today's header.
      auto restored = std::make_shared<doc::Drawing>(*undo_list_.back());
      restored->header = slot->drawing->header;
      undo_list_.pop_back();
      slot->drawing = std::move(restored);
    }
    clear_pick(session);
    return Step::Continue;
  }

  StepResult keyword_input(Session& session, std::string_view keyword) {
    const std::string k = lower(keyword);
    if (k == "trim") {
      option_ = OptionStep::TrimMode;
    } else if (k == "undo") {
      return undo(session);
    } else if (k == "angle" && chamfer_) {
      if (auto r = set_int(session, "CHAMMODE", 1); !r) return std::unexpected(std::move(r.error()));
      option_ = OptionStep::Length;
    } else if ((k == "radius" && !chamfer_) || (k == "distance" && chamfer_)) {
      if (chamfer_) {
        if (auto r = set_int(session, "CHAMMODE", 0); !r) return std::unexpected(std::move(r.error()));
      }
      value_step_ = 1;
    } else if (k == "method" && chamfer_) {
      option_ = OptionStep::Method;
    } else if (k == "multiple") {
      multiple_ = true;
    } else if (k == "polyline") {
      polyline_ = true;
    }
    return Step::Continue;
  }

  StepResult success(Session& session, std::shared_ptr<const doc::Drawing> before) {
    undo_list_.push_back(std::move(before));
    polyline_ = false;
    clear_pick(session);
    return multiple_ ? Step::Continue : Step::Done;
  }

  StepResult selection_input(Session& session, const CommandInput& input) {
    if (input.is<CommandInput::Enter>()) return Step::Done;
    if (const auto* k = input.get_if<CommandInput::Keyword>()) return keyword_input(session, k->keyword);
    std::optional<std::pair<doc::Handle, geom::Vec2>> picked;
    if (const auto* p = input.get_if<CommandInput::Point>()) {
      CommandResult<std::optional<doc::Handle>> hit =
          pick_object_at(session, current_space(session), p->point, cursor_pick_radius(session));
      if (!hit) return std::unexpected(std::move(hit.error()));
      if (*hit) picked = std::pair{**hit, p->point};
    } else if (const auto* sel = input.get_if<CommandInput::Selection>()) {
      // The command line turns a pick at a selection prompt into the object; where it was picked
      // decides which side is kept, so only a single pick with its point counts.
      const auto& at = session.point_entry->picked_object;
      if (sel->handles.size() == 1 && at && at->first == sel->handles.front()) picked = *at;
    } else {
      return Step::Continue;
    }
    if (!picked) {
      print_line(session, "*Invalid selection*");
      return Step::Continue;
    }
    const doc::Handle h = picked->first;
    const geom::Vec2 point = picked->second;
    const DocumentSlot* slot = active_slot(session);
    if (!slot) return std::unexpected(no_active_document());
    std::shared_ptr<const doc::Drawing> before = slot->drawing;

    if (polyline_) {
      CommandResult<std::size_t> n = chamfer_ ? chamfer_polyline(session, h, chamfer_settings(session))
                                              : fillet_polyline_vertices(session, h, real_var(session, "FILLETRAD"));
      if (!n) return std::unexpected(std::move(n.error()));
      print_line(session, fmt::format("{} lines were {}", *n, chamfer_ ? "chamfered" : "filleted"));
      return success(session, std::move(before));
    }
    if (!first_) {
      first_ = std::pair{h, point};
      set_selection(session, {h});
      return Step::Continue;
    }
    std::optional<ChamferParams> params;
    if (chamfer_) params = chamfer_settings(session);
    CommandResult<std::optional<doc::Handle>> made =
        fillet_or_chamfer_objects(session, first_->first, first_->second, h, point,
                                  real_var(session, "FILLETRAD"), params, trim_on(session));
    if (!made) {
      print_line(session, made.error().to_string());
      clear_pick(session);
      return Step::Continue;
    }
    return success(session, std::move(before));
  }

  bool chamfer_;
  std::optional<std::pair<doc::Handle, geom::Vec2>> first_;
  std::vector<std::shared_ptr<const doc::Drawing>> undo_list_;
  bool polyline_ = false;
  bool multiple_ = false;
  OptionStep option_ = OptionStep::None;
  int value_step_ = 0;
};

}  // namespace fillet_machine_impl

using namespace fillet_machine_impl;

MachinePtr new_fillet_machine() { return std::make_unique<FilletMachine>(false); }
MachinePtr new_chamfer_machine() { return std::make_unique<FilletMachine>(true); }

}  // namespace ovik::engine
