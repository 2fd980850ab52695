#include "engine/cmd/ucs/command.hpp"

#include <fmt/core.h>

#include <cmath>
#include <string>

#include "base/strings.hpp"
#include "engine/cmd/calc/number.hpp"
#include "engine/cmd/ucs/construct.hpp"
#include "engine/cmd/ucs/named.hpp"
#include "engine/document/edit.hpp"
#include "engine/document/units.hpp"
#include "engine/document/view.hpp"
#include "engine/input/point.hpp"
#include "engine/select/cursor.hpp"
#include "engine/session/session.hpp"

namespace ovik::engine {

namespace {

using geom::Vec2;
using geom::Vec3;
using In = CommandInput;

enum class UcsState : std::uint8_t {
  AskOrigin,
  AskNewOrigin,
  AskNewOrigin3Point,
  AskXPoint,
  AskXyPoint,
  AskNamedOption,
  AskRestoreName,
  AskSaveName,
  ConfirmReplace,
  AskDeleteNames,
  AskListNames,
  AskObject,
  AskZAngle,
};

PromptAccepts point_accepts() {
  PromptAccepts a;
  a.point = true;
  a.enter = true;
  return a;
}

PromptAccepts text_accepts() {
  PromptAccepts a;
  a.text = true;
  a.enter = true;
  return a;
}

StepResult done_or(CommandResult<void> r) {
  if (!r) return std::unexpected(std::move(r.error()));
  return Step::Done;
}

StepResult done_or(UcsOutcome r) {
  if (!r) return std::unexpected(failed(r.error()));
  return Step::Done;
}

// The point at the Z of the current UCS origin.
Vec3 lifted(const Session& session, Vec2 p) { return {p.x, p.y, current_ucs(session).origin.z}; }

// The current origin as the new-origin prompts show it: in the planar UCS (0,0,0) when the
// UCS is planar, in world coordinates when it is tilted.
std::string origin_default(const Session& session) {
  const Ucs u = current_ucs(session);
  Vec3 o = u.origin;
  if (is_planar_ucs(u)) {
    const Vec3 local = world_to_ucs(planar_ucs(session), u.origin);
    o = {local.x, local.y, 0.0};
  }
  return fmt::format("{},{},{}", format_calc_number(o.x), format_calc_number(o.y), format_calc_number(o.z));
}

class UcsMachine final : public CommandMachine {
 public:
  explicit UcsMachine(UcsStart start) {
    switch (start) {
      case UcsStart::Full: state_ = UcsState::AskOrigin; break;
      case UcsStart::Origin: state_ = UcsState::AskNewOrigin; break;
      case UcsStart::ThreePoint: state_ = UcsState::AskNewOrigin3Point; break;
      case UcsStart::ZRotation: state_ = UcsState::AskZAngle; break;
    }
  }

  std::string machine_name() const override { return "UCS"; }

  StepResult machine_start(Session& session) override {
    print_line(session, "Current ucs name:  " + current_ucs_display_name(session));
    return Step::Continue;
  }

  Prompt machine_prompt(const Session& session) const override {
    switch (state_) {
      case UcsState::AskOrigin:
        return Prompt("Specify origin of UCS", point_accepts())
            .with_keywords({"Face", "NAmed", "OBject", "Previous", "View", "World", "X", "Y", "Z", "ZAxis"})
            .with_default("World");
      case UcsState::AskNewOrigin:
      case UcsState::AskNewOrigin3Point:
        return Prompt("Specify new origin point", point_accepts()).with_default_string(origin_default(session));
      case UcsState::AskXPoint:
      case UcsState::AskXyPoint: {
        Prompt p(state_ == UcsState::AskXPoint ? "Specify point on X-axis" : "Specify point on the XY plane",
                 point_accepts());
        p.base_point = origin_.xy();
        return std::move(p).with_default("Accept");
      }
      case UcsState::AskNamedOption:
        return Prompt("Enter an option", text_accepts()).with_keywords({"Restore", "Save", "Delete", "?"});
      case UcsState::AskRestoreName:
        return Prompt("Enter name of UCS to restore", text_accepts()).with_keywords({"?"});
      case UcsState::AskSaveName:
        return Prompt("Enter name to save current UCS", text_accepts()).with_keywords({"?"});
      case UcsState::ConfirmReplace:
        return Prompt(fmt::format("UCS \"{}\" already exists. Replace it?", pending_name_), text_accepts())
            .with_keywords({"Yes", "No"})
            .with_default("No");
      case UcsState::AskDeleteNames:
        return Prompt("Enter UCS name(s) to delete", text_accepts()).with_default("none");
      case UcsState::AskListNames:
        return Prompt("Enter UCS name(s) to list", text_accepts()).with_default("*");
      case UcsState::AskObject: {
        Prompt p("Select object to align UCS", point_accepts());
        p.accepts.enter = true;
        p.own_picks = true;
        return p;
      }
      case UcsState::AskZAngle: {
        PromptAccepts a;
        a.number = true;
        a.enter = true;
        return Prompt("Specify rotation angle about Z axis", a)
            .with_default_string(format_calc_number(ucs_axis_angle_default(session)));
      }
    }
    return Prompt();
  }

  StepResult machine_on_input(Session& session, CommandInput input) override {
    if (input.is<In::Cancel>()) return Step::Cancelled;
    const Vec2* point = nullptr;
    if (const auto* p = input.get_if<In::Point>()) point = &p->point;
    const std::string* keyword = nullptr;
    if (const auto* k = input.get_if<In::Keyword>()) keyword = &k->keyword;
    const std::string* text = nullptr;
    if (const auto* t = input.get_if<In::Text>()) text = &t->text;
    const bool enter = input.is<In::Enter>();

    switch (state_) {
      case UcsState::AskOrigin:
        if (point) {
          origin_ = lifted(session, *point);
          state_ = UcsState::AskXPoint;
          return Step::Continue;
        }
        if (enter || (keyword && *keyword == "World")) return done_or(set_current_ucs(session, world_ucs(), ""));
        if (keyword) return origin_option(session, *keyword);
        if (text) return std::unexpected(failed("Requires a point or an option keyword."));
        break;
      case UcsState::AskNewOrigin:
        if (point) {
          const Ucs c = current_ucs(session);
          return done_or(set_current_ucs(session, Ucs{lifted(session, *point), c.x_axis, c.y_axis}, ""));
        }
        if (enter) return Step::Done;
        break;
      case UcsState::AskNewOrigin3Point:
        if (point || enter) {
          origin_ = point ? lifted(session, *point) : current_ucs(session).origin;
          state_ = UcsState::AskXPoint;
          return Step::Continue;
        }
        break;
      case UcsState::AskXPoint:
        if (point) {
          if ((*point - origin_.xy()).length() <= 1e-12)
            return std::unexpected(failed("The point on the X axis must differ from the origin."));
          x_point_ = lifted(session, *point);
          state_ = UcsState::AskXyPoint;
          return Step::Continue;
        }
        if (enter) return done_or(set_ucs_from_points(session, origin_, std::nullopt, std::nullopt));
        break;
      case UcsState::AskXyPoint:
        if (point) return done_or(set_ucs_from_points(session, origin_, x_point_, lifted(session, *point)));
        if (enter) return done_or(set_ucs_from_points(session, origin_, x_point_, std::nullopt));
        break;
      case UcsState::AskNamedOption:
        if (keyword) {
          state_ = *keyword == "Restore" ? UcsState::AskRestoreName
                   : *keyword == "Save"  ? UcsState::AskSaveName
                   : *keyword == "Delete" ? UcsState::AskDeleteNames
                                          : UcsState::AskListNames;
          return Step::Continue;
        }
        if (enter) return Step::Done;
        break;
      case UcsState::AskRestoreName:
        if (keyword) {
          print_line(session, list_named_ucs(session, "*"));
          return Step::Continue;
        }
        if (text) return done_or(restore_named_ucs(session, *text));
        if (enter) return Step::Done;
        break;
      case UcsState::AskSaveName:
        if (keyword) {
          print_line(session, list_named_ucs(session, "*"));
          return Step::Continue;
        }
        if (text) {
          std::expected<std::string, std::string> name = validate_ucs_name(*text);
          if (!name) return std::unexpected(failed(name.error()));
          if (named_ucs_exists(active_drawing(session), *name)) {
            pending_name_ = std::move(*name);
            state_ = UcsState::ConfirmReplace;
            return Step::Continue;
          }
          return done_or(save_named_ucs(session, *name, false));
        }
        if (enter) return Step::Done;
        break;
      case UcsState::ConfirmReplace:
        if (keyword && *keyword == "Yes") return done_or(save_named_ucs(session, pending_name_, true));
        if (keyword || enter) return Step::Done;
        break;
      case UcsState::AskDeleteNames:
        if (text) {
          CommandResult<std::size_t> deleted = delete_named_ucs(session, *text);
          if (!deleted) return std::unexpected(std::move(deleted.error()));
          print_line(session, fmt::format("{} UCS name(s) deleted.", *deleted));
          return Step::Done;
        }
        if (enter) return Step::Done;
        break;
      case UcsState::AskListNames:
        if (text || enter) {
          print_line(session, list_named_ucs(session, text ? std::string_view(*text) : std::string_view("*")));
          return Step::Done;
        }
        break;
      case UcsState::AskObject:
        if (point) {
          const std::optional<doc::Handle> picked = pick_at_cursor(session, *point);
          if (!picked) return std::unexpected(failed("No object found there; select an object."));
          return done_or(set_ucs_from_object(session, *picked, *point));
        }
        if (enter) return Step::Done;
        break;
      case UcsState::AskZAngle:
        if (text) {
          const AngleSettings settings = angle_settings_in_ucs(session);
          const std::optional<AngleEntry> angle = parse_angle(base::trim(*text), settings.aunits);
          if (!angle || !std::isfinite(angle->radians)) return std::unexpected(failed("Requires a valid angle."));
          return done_or(rotate_ucs_about_z(session, angle->radians));
        }
        if (enter) return done_or(rotate_ucs_about_z(session, ucs_axis_angle_default(session) * kRadiansPerDegree));
        break;
    }
    return std::unexpected(failed("Invalid input."));
  }

 private:
  StepResult origin_option(Session& session, const std::string& keyword) {
    if (keyword == "NAmed") state_ = UcsState::AskNamedOption;
    else if (keyword == "OBject") state_ = UcsState::AskObject;
    else if (keyword == "Z") state_ = UcsState::AskZAngle;
    else if (keyword == "Previous") {
      if (!restore_previous_ucs(session)) print_line(session, "There is no previous UCS.");
      return Step::Done;
    } else if (keyword == "View") {
      return done_or(set_current_ucs(session, view_ucs(session), ""));
    } else if (keyword == "X" || keyword == "Y" || keyword == "ZAxis" || keyword == "Face") {
      print_line(session, tilt_unavailable_message(keyword));
    }
    return Step::Continue;
  }

  UcsState state_ = UcsState::AskOrigin;
  Vec3 origin_;
  Vec3 x_point_;
  std::string pending_name_;
};

}  // namespace

MachinePtr new_ucs_command(UcsStart start) { return std::make_unique<UcsMachine>(start); }

}  // namespace ovik::engine
