#include "engine/cmd/modify/select_then.hpp"

#include <fmt/core.h>

#include <cmath>

#include "base/strings.hpp"
#include "doc/drawing.hpp"
#include "doc/header.hpp"
#include "doc/placement.hpp"
#include "engine/cmd/modify/erase.hpp"
#include "engine/cmd/modify/explode.hpp"
#include "engine/cmd/modify/transform.hpp"
#include "engine/cmd/modify/transform_actions.hpp"
#include "engine/command/state.hpp"
#include "engine/document/edit.hpp"
#include "engine/document/units.hpp"
#include "engine/input/point.hpp"
#include "engine/session/session.hpp"

namespace ovik::engine {

namespace {

constexpr PromptAccepts kPointOrEnter{.point = true, .enter = true};
constexpr PromptAccepts kValue{.point = true, .number = true, .text = true, .enter = true};
constexpr PromptAccepts kAnswer{.text = true, .enter = true};
constexpr std::uint64_t kMaxArrayItems = 32767;

const std::string* keyword_of(const CommandInput& input) {
  const auto* k = input.get_if<CommandInput::Keyword>();
  return k ? &k->keyword : nullptr;
}

bool is_keyword(const CommandInput& input, std::string_view word) {
  const std::string* k = keyword_of(input);
  return k && *k == word;
}

const std::string* text_of(const CommandInput& input) {
  const auto* t = input.get_if<CommandInput::Text>();
  return t ? &t->text : nullptr;
}

std::optional<geom::Vec2> point_of(const CommandInput& input) {
  const auto* p = input.get_if<CommandInput::Point>();
  return p ? std::optional<geom::Vec2>(p->point) : std::nullopt;
}

Prompt prompt_from(std::string_view message, PromptAccepts accepts, std::optional<geom::Vec2> base) {
  Prompt p(message, accepts);
  p.base_point = base;
  return p;
}

// A positive finite length typed as a distance, or none.
std::optional<double> positive_distance(std::string_view text) {
  const std::optional<double> v = parse_distance(base::trim(text));
  if (!v || !std::isfinite(*v) || !(*v > 1e-12)) return std::nullopt;
  return v;
}

// The item count of COPY's array: an optional "+" and decimal digits only.
std::optional<std::uint64_t> item_count_text(std::string_view text) {
  std::string_view t = base::trim(text);
  if (t.starts_with('+')) t.remove_prefix(1);
  if (t.empty() || t.size() > 9) return std::nullopt;
  std::uint64_t v = 0;
  for (char c : t) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return v;
}

CommandError item_count_error() { return failed("Requires an integer between 2 and 32767."); }

std::string rotation_default(const Session& session) {
  const doc::Drawing* d = active_drawing(session);
  const AngleSettings settings = angle_settings_in_ucs(session);
  const std::int64_t auprec = d ? doc::header_int(d->header, "AUPREC", 0) : 0;
  double angle = session.command->last_rotation_angle;
  if (settings.clockwise) angle = -angle;
  return format_angle(angle, settings.aunits, auprec);
}

std::optional<double> reference_angle_text(const Session& session, std::string_view text) {
  const std::optional<double> a = parse_angle_override(angle_settings_in_ucs(session), base::trim(text));
  if (!a || !std::isfinite(*a)) return std::nullopt;
  return a;
}

}  // namespace

std::string_view modify_kind_name(ModifyKind kind) noexcept {
  switch (kind) {
    case ModifyKind::Erase: return "ERASE";
    case ModifyKind::Move: return "MOVE";
    case ModifyKind::Copy: return "COPY";
    case ModifyKind::Rotate: return "ROTATE";
    case ModifyKind::Scale: return "SCALE";
    case ModifyKind::Mirror: return "MIRROR";
    case ModifyKind::Explode: return "EXPLODE";
    case ModifyKind::Join: return "JOIN";
  }
  return "ERASE";
}

CommandError positive_number_error() { return failed("Requires a positive number."); }
CommandError angle_or_point_error() { return failed("Requires an angle or point."); }

// ---------------------------------------------------------------------------------------------
// SelectThenCommand

std::string SelectThenCommand::machine_name() const { return std::string(modify_kind_name(kind)); }

Prompt SelectThenCommand::machine_prompt(const Session& session) const { return select_then_prompt(session); }

StepResult SelectThenCommand::machine_start(Session& session) {
  select = take_pickfirst(session);
  if (!select.done) return Step::Continue;
  selection = select.selected;
  return after_selection(session);
}

StepResult SelectThenCommand::machine_on_input(Session& session, CommandInput input) {
  return select_then_step(session, input);
}

Prompt SelectThenCommand::select_then_prompt(const Session& session) const {
  if (!select.done) return select_objects_prompt(select);
  const std::optional<geom::Vec2> base = points.empty() ? std::nullopt : std::optional<geom::Vec2>(points.front());
  if (points.empty()) {
    if (kind == ModifyKind::Mirror) return prompt_from("Specify first point of mirror line", kPointOrEnter, base);
    return prompt_from("Specify base point", kPointOrEnter, base);
  }
  switch (kind) {
    case ModifyKind::Mirror:
      if (mirror_question) return prompt_from("Erase source objects?", kAnswer, base).with_keywords({"Yes", "No"}).with_default("No");
      return prompt_from("Specify second point of mirror line", kPointOrEnter, base);
    case ModifyKind::Rotate:
      if (!reference_mode) {
        return prompt_from("Specify rotation angle", kValue, base)
            .with_keywords({"Copy", "Reference"})
            .with_default_string(rotation_default(session));
      }
      if (points_mode) {
        if (reference_first) return prompt_from("Specify second point", kPointOrEnter, reference_first);
        return prompt_from("Specify first point", kPointOrEnter, base);
      }
      if (reference_angle) return prompt_from("Specify the new angle", kValue, base).with_keywords({"Points"}).with_default("0");
      if (reference_first) return prompt_from("Specify second point", kPointOrEnter, reference_first);
      return prompt_from("Specify the reference angle", kValue, base).with_default("0");
    case ModifyKind::Scale:
      if (!reference_mode) {
        return prompt_from("Specify scale factor", kValue, base)
            .with_keywords({"Copy", "Reference"})
            .with_default_string(fmt::format("{:.4f}", session.command->last_scale_factor));
      }
      if (reference_length) return prompt_from("Specify new length", kValue, base);
      if (reference_first) return prompt_from("Specify second point", kPointOrEnter, reference_first);
      return prompt_from("Specify reference length", kValue, base).with_default("1");
    case ModifyKind::Move:
      return prompt_from("Specify second point or <use first point as displacement>", kPointOrEnter, base);
    case ModifyKind::Copy:
      if (array_state == 1) {
        return prompt_from("Enter number of items to array", PromptAccepts{.number = true, .text = true, .enter = true},
                           base);
      }
      if (array_state == 2) return prompt_from("Specify second point", kPointOrEnter, base).with_keywords({fit ? "Array" : "Fit"});
      if (copy_groups.empty()) {
        return prompt_from("Specify second point", kPointOrEnter, base)
            .with_keywords({"Array"})
            .with_default("use first point as displacement");
      }
      return prompt_from("Specify second point", kPointOrEnter, base).with_keywords({"Array", "Exit", "Undo"}).with_default("Exit");
    case ModifyKind::Erase:
    case ModifyKind::Explode:
    case ModifyKind::Join:
      break;
  }
  return select_objects_prompt(select);
}

StepResult SelectThenCommand::select_then_step(Session& session, const CommandInput& input) {
  if (!select.done) {
    CommandResult<SelectOutcome> outcome = select_objects_step(select, session, input);
    if (!outcome) return std::unexpected(std::move(outcome.error()));
    switch (outcome->kind) {
      case SelectOutcome::Kind::Pending:
        return Step::Continue;
      case SelectOutcome::Kind::Empty:
        return Step::Done;
      case SelectOutcome::Kind::Selected:
        selection = std::move(outcome->handles);
        return after_selection(session);
    }
    return Step::Continue;
  }
  if (points.empty()) {
    if (const auto p = point_of(input)) {
      points.push_back(*p);
      return Step::Continue;
    }
    if (input.is<CommandInput::Enter>()) return Step::Done;
    return Step::Continue;
  }
  switch (kind) {
    case ModifyKind::Move: return move_second_point(session, input);
    case ModifyKind::Copy: return copy_second_point_step(session, input);
    case ModifyKind::Rotate: return reference_mode ? rotate_reference_step(session, input) : rotate_step(session, input);
    case ModifyKind::Scale: return reference_mode ? scale_reference_step(session, input) : scale_step(session, input);
    case ModifyKind::Mirror: return mirror_step(session, input);
    case ModifyKind::Erase:
    case ModifyKind::Explode:
    case ModifyKind::Join:
      break;
  }
  return Step::Done;
}

StepResult SelectThenCommand::after_selection(Session& session) {
  switch (kind) {
    case ModifyKind::Erase: {
      CommandResult<std::size_t> erased = erase_unlocked(session, selection);
      if (!erased) return std::unexpected(std::move(erased.error()));
      return Step::Done;
    }
    case ModifyKind::Explode: {
      CommandResult<std::vector<doc::Handle>> made = explode_objects(session, selection);
      if (!made) return std::unexpected(std::move(made.error()));
      return Step::Done;
    }
    case ModifyKind::Join:
      return std::unexpected(failed("JOIN is not available yet."));
    default:
      return Step::Continue;
  }
}

StepResult SelectThenCommand::mirror_step(Session& session, const CommandInput& input) {
  if (!mirror_question) {
    if (const auto p = point_of(input)) {
      if (p->distance(points.front()) <= 1e-9) return std::unexpected(failed("Mirror line points must differ."));
      points.push_back(*p);
      mirror_question = true;
      return Step::Continue;
    }
    if (input.is<CommandInput::Enter>()) return Step::Done;
    return Step::Continue;
  }
  bool erase_source = is_keyword(input, "Yes");
  if (const std::string* t = text_of(input)) erase_source = base::to_ascii_lower(base::trim(*t)).starts_with('y');
  CommandResult<std::vector<doc::Handle>> done =
      transform_selection(session, selection, mirror_transform(points[0], points[1]), !erase_source);
  if (!done) return std::unexpected(std::move(done.error()));
  set_selection(session, {});
  return Step::Done;
}

StepResult SelectThenCommand::rotate_by(Session& session, double radians) {
  CommandResult<std::vector<doc::Handle>> done =
      transform_objects(session, selection, rotation_transform(points.front(), radians), copy);
  if (!done) return std::unexpected(std::move(done.error()));
  set_selection(session, {});
  return Step::Done;
}

StepResult SelectThenCommand::rotate_step(Session& session, const CommandInput& input) {
  if (is_keyword(input, "Copy") || is_keyword(input, "Reference")) {
    if (is_keyword(input, "Copy")) {
      copy = true;
      print_line(session, "Rotating/scaling a copy of the selected objects.");
    } else {
      reference_mode = true;
    }
    return Step::Continue;
  }
  double angle = 0.0;
  if (const auto p = point_of(input)) {
    angle = geom::vec2_angle(*p - points.front());
  } else if (const std::string* t = text_of(input)) {
    const AngleSettings settings = angle_settings_in_ucs(session);
    const std::optional<AngleEntry> entry = parse_angle(base::trim(*t), settings.aunits);
    if (!entry || !std::isfinite(entry->radians)) return std::unexpected(angle_or_point_error());
    angle = settings.clockwise ? -entry->radians : entry->radians;
  } else if (input.is<CommandInput::Enter>()) {
    angle = session.command->last_rotation_angle;
  } else {
    return Step::Continue;
  }
  session.command->last_rotation_angle = angle;
  return rotate_by(session, angle);
}

StepResult SelectThenCommand::rotate_reference_step(Session& session, const CommandInput& input) {
  const auto p = point_of(input);
  const std::string* t = text_of(input);
  if (points_mode) {
    if (!p) return Step::Continue;
    if (!reference_first) {
      reference_first = *p;
      return Step::Continue;
    }
    if (p->distance(*reference_first) <= 1e-12) return std::unexpected(failed("The two points must differ."));
    const double new_angle = geom::vec2_angle(*p - *reference_first);
    return rotate_by(session, new_angle - reference_angle.value_or(0.0));
  }
  if (!reference_angle) {
    if (reference_first) {
      if (!p) return Step::Continue;
      if (p->distance(*reference_first) <= 1e-12) return std::unexpected(failed("The two points must differ."));
      reference_angle = geom::vec2_angle(*p - *reference_first);
      reference_first.reset();
      return Step::Continue;
    }
    if (p) {
      reference_first = *p;
    } else if (t) {
      const std::optional<double> a = reference_angle_text(session, *t);
      if (!a) return std::unexpected(angle_or_point_error());
      reference_angle = *a;
    } else if (input.is<CommandInput::Enter>()) {
      reference_angle = 0.0;
    }
    return Step::Continue;
  }
  double new_angle = 0.0;
  if (p) {
    new_angle = geom::vec2_angle(*p - points.front());
  } else if (t) {
    const std::optional<double> a = reference_angle_text(session, *t);
    if (!a) return std::unexpected(angle_or_point_error());
    new_angle = *a;
  } else if (is_keyword(input, "Points")) {
    points_mode = true;
    return Step::Continue;
  } else if (!input.is<CommandInput::Enter>()) {
    return Step::Continue;
  }
  return rotate_by(session, new_angle - *reference_angle);
}

StepResult SelectThenCommand::scale_by_factor(Session& session, double factor) {
  if (!std::isfinite(factor) || !(factor > 1e-12)) return std::unexpected(positive_number_error());
  session.command->last_scale_factor = factor;
  const geom::Vec3 base = point_at_elevation(session, points.front().x, points.front().y);
  CommandResult<std::vector<doc::Handle>> done = scale_objects(session, selection, base, factor, copy);
  if (!done) return std::unexpected(std::move(done.error()));
  set_selection(session, {});
  return Step::Done;
}

StepResult SelectThenCommand::scale_step(Session& session, const CommandInput& input) {
  if (is_keyword(input, "Copy")) {
    copy = true;
    print_line(session, "Rotating/scaling a copy of the selected objects.");
    return Step::Continue;
  }
  if (is_keyword(input, "Reference")) {
    reference_mode = true;
    return Step::Continue;
  }
  double factor = 0.0;
  if (const auto p = point_of(input)) {
    factor = p->distance(points.front());
  } else if (const std::string* t = text_of(input)) {
    const std::optional<double> v = positive_distance(*t);
    if (!v) return std::unexpected(positive_number_error());
    factor = *v;
  } else if (input.is<CommandInput::Enter>()) {
    factor = session.command->last_scale_factor;
  } else {
    return Step::Continue;
  }
  // A point on the base point ends the command without scaling.
  if (std::isfinite(factor) && factor > 1e-12) return scale_by_factor(session, factor);
  set_selection(session, {});
  return Step::Done;
}

StepResult SelectThenCommand::scale_reference_step(Session& session, const CommandInput& input) {
  const auto p = point_of(input);
  const std::string* t = text_of(input);
  if (!reference_length && !reference_first) {
    if (p) {
      reference_first = *p;
    } else if (t) {
      const std::optional<double> v = positive_distance(*t);
      if (!v) return std::unexpected(positive_number_error());
      reference_length = *v;
    } else if (input.is<CommandInput::Enter>()) {
      reference_length = 1.0;
    }
    return Step::Continue;
  }
  if (!reference_length) {
    if (input.is<CommandInput::Enter>()) return Step::Done;
    if (!p) return Step::Continue;
    const double d = p->distance(*reference_first);
    if (!std::isfinite(d) || !(d > 1e-12)) return std::unexpected(positive_number_error());
    reference_length = d;
    reference_first.reset();
    return Step::Continue;
  }
  double new_length = 0.0;
  if (p) {
    new_length = p->distance(points.front());
  } else if (t) {
    const std::optional<double> v = positive_distance(*t);
    if (!v) return std::unexpected(positive_number_error());
    new_length = *v;
  } else if (input.is<CommandInput::Enter>()) {
    return Step::Done;
  } else {
    return Step::Continue;
  }
  return scale_by_factor(session, new_length / *reference_length);
}

StepResult SelectThenCommand::move_second_point(Session& session, const CommandInput& input) {
  geom::Vec2 delta;
  if (const auto p = point_of(input)) {
    delta = *p - points.front();
  } else if (input.is<CommandInput::Enter>()) {
    delta = points.front();
  } else {
    return Step::Continue;
  }
  CommandResult<std::vector<doc::Handle>> done =
      transform_objects(session, selection, geom::Affine2::translation(delta), false);
  if (!done) return std::unexpected(std::move(done.error()));
  set_selection(session, {});
  return Step::Done;
}

StepResult SelectThenCommand::copy_by(Session& session, geom::Vec2 displacement) {
  CommandResult<std::vector<doc::Handle>> made =
      transform_objects(session, selection, geom::Affine2::translation(displacement), true);
  if (!made) return std::unexpected(std::move(made.error()));
  copy_groups.push_back(std::move(*made));
  return Step::Continue;
}

StepResult SelectThenCommand::copy_second_point_step(Session& session, const CommandInput& input) {
  const geom::Vec2 base = points.front();
  if (array_state == 1) {
    if (input.is<CommandInput::Enter>()) {
      set_selection(session, {});
      return Step::Done;
    }
    const std::string* t = text_of(input);
    const std::optional<std::uint64_t> n = t ? item_count_text(*t) : std::nullopt;
    if (!n || *n < 2 || *n > kMaxArrayItems) return std::unexpected(item_count_error());
    const std::uint64_t objects = (*n - 1) * selection.size();
    if (objects > kCopyObjectLimit) return std::unexpected(failed(copy_limit_message(objects)));
    array_state = 2;
    item_count = static_cast<std::uint16_t>(*n);
    fit = false;
    return Step::Continue;
  }
  if (array_state == 2) {
    if (is_keyword(input, fit ? "Array" : "Fit")) {
      fit = !fit;
      return Step::Continue;
    }
    geom::Vec2 step;
    if (const auto p = point_of(input)) {
      step = *p - base;
    } else if (input.is<CommandInput::Enter>()) {
      // As at the plain second point: the base point is the displacement.
      step = base;
    } else {
      return Step::Continue;
    }
    if (fit) step = step / static_cast<double>(item_count - 1);
    array_state = 0;
    std::vector<doc::Handle> group;
    for (std::uint16_t i = 1; i < item_count; ++i) {
      CommandResult<std::vector<doc::Handle>> made = transform_objects(
          session, selection, geom::Affine2::translation(step * static_cast<double>(i)), true);
      if (!made) {
        copy_groups.push_back(std::move(group));
        return std::unexpected(std::move(made.error()));
      }
      group.insert(group.end(), made->begin(), made->end());
    }
    copy_groups.push_back(std::move(group));
    if (single) {
      set_selection(session, {});
      return Step::Done;
    }
    return Step::Continue;
  }
  if (const auto p = point_of(input)) {
    if (StepResult r = copy_by(session, *p - base); !r) return r;
    if (single) {
      set_selection(session, {});
      return Step::Done;
    }
    return Step::Continue;
  }
  if (is_keyword(input, "Array")) {
    array_state = 1;
    return Step::Continue;
  }
  if (is_keyword(input, "Exit")) {
    set_selection(session, {});
    return Step::Done;
  }
  if (is_keyword(input, "Undo")) {
    if (!copy_groups.empty()) {
      const std::vector<doc::Handle> last = std::move(copy_groups.back());
      copy_groups.pop_back();
      if (!last.empty()) {
        CommandResult<doc::Drawing*> d = active_drawing_mut(session);
        if (!d) return std::unexpected(std::move(d.error()));
        for (doc::Handle h : last) doc::remove_entity(**d, h);
      }
      if (copy_groups.empty()) print_line(session, "Command has been completely undone.");
    }
    return Step::Continue;
  }
  if (input.is<CommandInput::Enter>()) {
    if (copy_groups.empty()) {
      if (StepResult r = copy_by(session, base); !r) return r;
    }
    set_selection(session, {});
    return Step::Done;
  }
  return Step::Continue;
}

// ---------------------------------------------------------------------------------------------
// MoveCopyCommand

Prompt MoveCopyCommand::machine_prompt(const Session& session) const {
  if (displacement_entry) return Prompt("Specify displacement", kPointOrEnter).with_default("0,0");
  if (copy_mode_entry) {
    return Prompt("Enter a copy mode option", kAnswer)
        .with_keywords({"Single", "Multiple"})
        .with_default(session.command->copy_mode_single ? "Single" : "Multiple");
  }
  if (select.done && points.empty()) {
    Prompt p("Specify base point", kPointOrEnter);
    if (kind != ModifyKind::Copy) return std::move(p).with_keywords({"Displacement"}).with_default("Displacement");
    if (single) return std::move(p).with_keywords({"Displacement", "mOde", "Multiple"}).with_default("Displacement");
    return std::move(p).with_keywords({"Displacement", "mOde"}).with_default("Displacement");
  }
  return select_then_prompt(session);
}

StepResult MoveCopyCommand::machine_start(Session& session) {
  single = kind == ModifyKind::Copy && session.command->copy_mode_single;
  return SelectThenCommand::machine_start(session);
}

StepResult MoveCopyCommand::machine_on_input(Session& session, CommandInput input) {
  if (displacement_entry) {
    geom::Vec2 delta{0.0, 0.0};
    if (const auto p = point_of(input)) {
      delta = *p;
    } else if (!input.is<CommandInput::Enter>()) {
      return Step::Continue;
    }
    if (delta.x != 0.0 || delta.y != 0.0) {
      CommandResult<std::vector<doc::Handle>> done =
          transform_objects(session, selection, geom::Affine2::translation(delta), kind == ModifyKind::Copy);
      if (!done) return std::unexpected(std::move(done.error()));
    }
    set_selection(session, {});
    return Step::Done;
  }
  if (copy_mode_entry) {
    if (is_keyword(input, "Single") || is_keyword(input, "Multiple")) {
      session.command->copy_mode_single = is_keyword(input, "Single");
      single = session.command->copy_mode_single;
      copy_mode_entry = false;
    } else if (input.is<CommandInput::Enter>()) {
      single = session.command->copy_mode_single;
      copy_mode_entry = false;
    }
    return Step::Continue;
  }
  if (select.done && points.empty()) {
    if (is_keyword(input, "Displacement") || input.is<CommandInput::Enter>()) {
      displacement_entry = true;
      return Step::Continue;
    }
    if (kind == ModifyKind::Copy && is_keyword(input, "Multiple")) {
      single = false;
      return Step::Continue;
    }
    if (kind == ModifyKind::Copy && is_keyword(input, "mOde")) {
      copy_mode_entry = true;
      return Step::Continue;
    }
  }
  return select_then_step(session, input);
}

// ---------------------------------------------------------------------------------------------
// Factories

MachinePtr new_erase_machine() { return std::make_unique<SelectThenCommand>(ModifyKind::Erase); }
MachinePtr new_move_machine() { return std::make_unique<MoveCopyCommand>(ModifyKind::Move); }
MachinePtr new_copy_machine() { return std::make_unique<MoveCopyCommand>(ModifyKind::Copy); }
MachinePtr new_rotate_machine() { return std::make_unique<SelectThenCommand>(ModifyKind::Rotate); }
MachinePtr new_scale_machine() { return std::make_unique<SelectThenCommand>(ModifyKind::Scale); }
MachinePtr new_mirror_machine() { return std::make_unique<SelectThenCommand>(ModifyKind::Mirror); }
MachinePtr new_explode_machine() { return std::make_unique<SelectThenCommand>(ModifyKind::Explode); }

}  // namespace ovik::engine
