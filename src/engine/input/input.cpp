#include "engine/input/input.hpp"

#include <array>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "base/strings.hpp"
#include "doc/placement.hpp"
#include "engine/command/cmdline.hpp"
#include "engine/command/lisp.hpp"
#include "engine/command/state.hpp"
#include "engine/document/edit.hpp"
#include "engine/document/ucs.hpp"
#include "engine/document/units.hpp"
#include "engine/document/view.hpp"
#include "engine/input/point.hpp"
#include "engine/input/point_state.hpp"
#include "engine/input/selection.hpp"
#include "engine/input/selection_state.hpp"
#include "engine/select/cursor.hpp"
#include "engine/session/document.hpp"
#include "engine/session/profile.hpp"
#include "engine/session/session.hpp"
#include "lisp/print.hpp"

namespace ovik::engine {
namespace {

// Lisp typed at a command's prompt runs without echo and without anyone to answer it; a point
// result is entered as typed coordinates, a number as a typed number.
CommandResult<void> lisp_answer_to_prompt(Session& session, std::string_view source) {
  const auto r = run_lisp_source(session, source, false, true);
  if (!r) {
    print_line(session, r.error().to_string());
    return {};
  }
  if (!*r) return {};
  const lisp::Value& v = **r;
  if (v.is_number()) return read_point_input(session, fmt::format("{}", v.number()), false);
  if (const std::optional<lisp::Point3> p = lisp::value_as_point(v)) {
    std::size_t n = 0;
    for (lisp::ListIter it(v); it.next();) ++n;
    const std::string typed =
        n == 3 ? fmt::format("{},{},{}", p->x, p->y, p->z) : fmt::format("{},{}", p->x, p->y);
    return read_point_input(session, typed, false);
  }
  print_line(session, fmt::format("Invalid input: {}", lisp::print_lisp_value_capped(v, true)));
  return {};
}


// Messages after which the keyword list follows with " [" rather than " or [".
constexpr std::array<std::string_view, 30> kInputBracketOnlyMessages{
    "Bring to front",
    "Calculate rectangle dimensions based on",
    "Choose mode for selected object conversion",
    "Create annotative block",
    "Enter a configuration option",
    "Enter a copy mode option",
    "Enter a plotting preference",
    "Enter an annotation option",
    "Enter an option",
    "Enter an option to change",
    "Enter attribute visibility setting",
    "Enter justification",
    "Enter layout option",
    "Enter leader format option",
    "Enter line spacing type",
    "Enter object ordering option",
    "Enter option",
    "Enter polyline linetype generation option",
    "Enter property to change",
    "Enter states to change",
    "Enter the type of array",
    "Enter type of unused objects to purge",
    "Enter viewport arrangement",
    "Explode block",
    "New color",
    "Orient relative to sheet in paper space viewports",
    "Select a content type",
    "Select a leader type",
    "Use landing",
    "Viewport View Locking",
};

bool input_message_takes_bracket_only(std::string_view message) {
  if (message.ends_with('?')) return true;
  for (const std::string_view m : kInputBracketOnlyMessages) {
    if (m == message) return true;
  }
  return false;
}

bool input_quiet_flag(const Session& session) { return session.lisp->calling || session.command->script_running; }

// The tokens that stand for ready-made selections at a selection prompt.
bool input_is_selection_word(std::string_view token) {
  std::string_view s = token;
  if (s.starts_with('_')) s.remove_prefix(1);
  std::string word;
  if (auto latin = greek_keys_to_latin(s)) {
    word = std::move(*latin);
  } else {
    word = base::to_ascii_lower(s);
  }
  return word == "l" || word == "p" || word == "all" || word == "last" || word == "previous";
}

// A point prompt reads coordinates and point modifiers; a selection prompt does not.
bool input_is_point_prompt(const Prompt& p) {
  return p.accepts.point && p.pick_object == 0 && !p.accepts.select &&
         (p.verbatim || !p.message.starts_with("Select"));
}

// Dispatching an entry to the running command: waiting point modifiers first.
CommandResult<void> input_dispatch_to_command(Session& session, CommandInput input) {
  using In = CommandInput;
  auto& stack = session.point_entry->point_modifiers;
  while (!stack.empty()) {
    const PointModifier& top = stack.back();
    const bool non_point = input.is<In::Keyword>() || input.is<In::Text>() || input.is<In::Selection>();
    if (top.kind == PointModifier::Kind::AngleOverride &&
        (non_point || input.is<In::Enter>() || input.is<In::Cancel>())) {
      stack.pop_back();
      continue;
    }
    if (const auto* p = input.get_if<In::Point>()) return apply_point_modifiers(session, p->point);
    if (const auto* d = input.get_if<In::DeferredSnap>()) {
      if (stack.size() == 1 && stack.front().kind == PointModifier::Kind::Osnap) {
        stack.clear();
        break;
      }
      return apply_point_modifiers(session, d->pick);
    }
    if (non_point) {
      print_str(session, "Invalid point.");
      return {};
    }
    if (input.is<In::Enter>()) {
      if (top.kind == PointModifier::Kind::Tracking && top.held) {
        const geom::Vec2 held = *top.held;
        stack.pop_back();
        return apply_point_modifiers(session, held);
      }
      stack.clear();
      return {};
    }
    // Cancel
    stack.clear();
  }
  return deliver_to_command(session, std::move(input));
}

}  // namespace

CommandResult<void> deliver_to_command(Session& session, CommandInput input) {
  using In = CommandInput;
  if (const auto* d = input.get_if<In::DeferredSnap>()) {
    const auto pending = pending_prompt(session);
    if (!pending || !pending->deferred_snap) input = CommandInput::point(d->pick);
  }

  if (!session.command->active_command) return {};
  const Prompt own = session.command->active_command->machine->machine_prompt(session);
  if (prompt_wants_selection(own)) {
    auto entry = selection_entry(session, own, std::move(input));
    if (!entry) return std::unexpected(std::move(entry.error()));
    if (!*entry) return {};
    input = std::move(**entry);
  }

  const auto* selection = input.get_if<In::Selection>();
  const bool picked_something = selection != nullptr && !selection->handles.empty();
  if (auto r = feed_active_command(session, std::move(input)); !r) return r;

  if (session.selection_entry->single_selection && picked_something) {
    session.selection_entry->single_selection = false;
    if (session.command->active_command &&
        prompt_wants_selection(session.command->active_command->machine->machine_prompt(session))) {
      if (auto r = feed_active_command(session, CommandInput::enter()); !r) return r;
    }
  }

  if (session.lisp->pending && session.lisp->pending->state == PendingLisp::State::WaitingCommandLine) {
    lisp_eval_at_command_line(session);
  }
  return {};
}

CommandResult<void> feed_entity_to_prompt(Session& session, doc::Handle handle, std::optional<geom::Vec2> point) {
  const auto prompt = pending_prompt(session);
  const auto as_selection = [&] { return parse_input(session, CommandInput::selection({handle})); };
  if (!prompt || !prompt->accepts.point || prompt->accepts.select) return as_selection();
  const bool picks = prompt->pick_object == 1 ||
                     (!prompt->verbatim && prompt->message.size() >= 6 && prompt->message.starts_with("Select"));
  if (!picks) return as_selection();
  if (!point) {
    const doc::Drawing* d = active_drawing(session);
    const auto e = d ? doc::find_entity(*d, handle) : nullptr;
    if (e) point = entity_anchor_point(*e);
  }
  if (!point || !point->is_finite()) return as_selection();
  session.selection_entry->pick_override = std::make_pair(handle, *point);
  CommandResult<void> r = parse_input(session, CommandInput::point(*point));
  session.selection_entry->pick_override.reset();
  return r;
}

std::optional<Prompt> pending_prompt(const Session& session) {
  // A Lisp get request would be asked here; this build evaluates no Lisp, so none ever waits.
  if (session.lisp->pending && session.lisp->pending->waiting_on_request()) return std::nullopt;
  if (!session.command->active_command) return std::nullopt;
  Prompt prompt = session.command->active_command->machine->machine_prompt(session);
  if (session.selection_entry->area_selection && prompt_wants_selection(prompt)) {
    return area_selection_prompt(*session.selection_entry->area_selection);
  }
  return prompt;
}

CommandResult<void> parse_input(Session& session, CommandInput input) {
  ++session.point_entry->input_counter;
  if (session.lisp->pending && session.lisp->pending->waiting_on_request()) {
    if (input.is<CommandInput::Cancel>()) {
      print_str(session, "*Cancel*");
      lisp_error(session, "Function cancelled");
    }
    return {};
  }
  if (!session.command->active_command) {
    if (input.is<CommandInput::Enter>() && session.command->last_command) {
      const std::string name = *session.command->last_command;
      return execute_command(session, name, input_quiet_flag(session));
    }
    return {};
  }
  return input_dispatch_to_command(session, std::move(input));
}

CommandResult<void> read_point_input(Session& session, std::string_view token, bool lisp_allowed) {
  const auto pending = pending_prompt(session);
  if (!pending) return {};
  const Prompt& prompt = *pending;
  const std::string_view t = base::trim(token);
  if (t.empty()) return parse_input(session, CommandInput::enter());

  if (input_is_point_prompt(prompt)) {
    if (!match_keyword_input(prompt, t) && push_point_modifier_word(session, t, prompt.base_point)) return {};
    if (!session.point_entry->point_modifiers.empty()) {
      const PointModifier top = session.point_entry->point_modifiers.back();
      if (top.kind == PointModifier::Kind::Tracking && top.held && !read_typed_point(session, t)) {
        if (const auto distance = parse_distance(t)) {
          const geom::Vec2 held = *top.held;
          const double a = angle_settings_in_ucs(session).ucs_angle;
          geom::Vec2 dir = ortho_point(held, session.point_entry->cursor, a) - held;
          const double len = dir.length();
          dir = len <= 1e-9 ? geom::Vec2{std::cos(a), std::sin(a)} : dir / len;
          return apply_point_modifiers(session, held + dir * *distance);
        }
      }
      if (top.kind == PointModifier::Kind::AngleOverride) {
        if (read_typed_point(session, t)) {
          session.point_entry->point_modifiers.pop_back();  // the typed point wins
        } else if (const auto distance = parse_distance(t)) {
          session.point_entry->point_modifiers.pop_back();
          const geom::Vec2 dir{top.cos, top.sin};
          return apply_point_modifiers(session, top.base + dir * *distance);
        }
      }
    }
  }

  if (t.starts_with('\'')) return execute_command(session, t, input_quiet_flag(session));

  const bool lisp_shaped = t.starts_with('(') || (t.size() > 1 && t.starts_with('!'));
  const bool lisp_request_waiting = session.lisp->pending && session.lisp->pending->waiting_on_request();
  if (lisp_allowed && lisp_shaped && !prompt.accepts.text && !lisp_request_waiting) {
    const std::string_view source = t.starts_with('!') ? t.substr(1) : t;
    return lisp_answer_to_prompt(session, source);
  }

  // A prompt for one object that offers its own option under the same letter ("P" for
  // FILLET's Polyline) means that option rather than a selection word.
  if (prompt_wants_selection(prompt) && input_is_selection_word(t) &&
      (prompt.accepts.select || !match_keyword_input(prompt, t))) {
    return parse_input(session, CommandInput::text(std::string(t)));
  }

  if (prompt.block_name && !prompt.extra_text) {
    if (auto name = match_block_name(session, t)) return parse_input(session, CommandInput::text(std::move(*name)));
  }

  auto keyword = match_keyword_input(prompt, t);
  if (!keyword && t.starts_with('_')) keyword = match_keyword_input(prompt, t.substr(1));
  if (keyword && !(prompt.accepts.number && parse_f64(t))) {
    return parse_input(session, CommandInput::keyword(std::move(*keyword)));
  }

  if (prompt.accepts.point) {
    if (DocumentSlot* slot = active_slot(session); slot != nullptr && !slot->ucs_notice_shown) {
      if (!is_planar_ucs(current_ucs(session))) {
        slot->ucs_notice_shown = true;
        print_str(session,
                  "The current UCS is tilted out of the XY plane; points are read and shown in the World UCS for now.");
      }
    }
    if (const auto point = read_typed_point(session, t)) {
      session.point_entry->point_entry_hint = parse_relative_polar(t, angle_settings_in_ucs(session));
      return parse_input(session, CommandInput::point(*point));
    }
    if (const auto distance = parse_distance(t); distance && prompt.base_point && !prompt.accepts.number) {
      const geom::Vec2 base = *prompt.base_point;
      geom::Vec2 cursor = session.point_entry->cursor;
      if (session.settings->profile.orthomode && !prompt.rectangle) {
        cursor = ortho_point_profile(drafting_settings(session), base, cursor);
      }
      geom::Vec2 dir = cursor - base;
      const double len = dir.length();
      dir = len < 1e-9 ? geom::Vec2{1.0, 0.0} : dir / len;
      return parse_input(session, CommandInput::point(base + dir * *distance));
    }
  }

  return parse_input(session, CommandInput::text(std::string(t)));
}

std::string prompt_text(const Prompt& prompt) {
  if (prompt.verbatim) {
    std::string_view m = prompt.message;
    while (!m.empty() && (m.front() == '\n' || m.front() == '\r')) m.remove_prefix(1);
    while (!m.empty() && (m.back() == '\n' || m.back() == '\r')) m.remove_suffix(1);
    return std::string(m);
  }
  std::string out = prompt.message;
  if (!prompt.keywords.empty()) {
    if (prompt.message.empty()) {
      out += "[";
    } else if (input_message_takes_bracket_only(prompt.message)) {
      out += " [";
    } else {
      out += " or [";
    }
    for (std::size_t i = 0; i < prompt.keywords.size(); ++i) {
      if (i > 0) out += '/';
      out += prompt.keywords[i];
    }
    out += ']';
  }
  if (prompt.default_text) {
    out += " <";
    out += *prompt.default_text;
    out += '>';
  }
  out += ':';
  return out;
}

bool prompt_wants_selection(const Prompt& prompt) {
  if (prompt.own_picks) return false;
  return prompt.accepts.select || prompt.pick_object != 0 ||
         (prompt.accepts.point && !prompt.verbatim && prompt.message.size() >= 6 &&
          prompt.message.starts_with("Select"));
}

std::string command_line_prompt(const Session& session) {
  if (!session.command->active_command) return "Command:";
  std::string text = base::to_ascii_upper(session.command->active_command->machine->machine_name());
  if (const auto prompt = pending_prompt(session)) {
    text += ' ';
    text += prompt_text(*prompt);
  }
  if (session.command->suspended_command) text.insert(0, ">>");
  return text;
}

std::string lisp_file_key(std::string_view path) {
  std::string p(path);
  for (char& c : p) {
    if (c == '\\') c = '/';
  }
  std::string_view name = p;
  while (name.size() > 1 && name.ends_with('/')) name.remove_suffix(1);
  if (const auto slash = name.rfind('/'); slash != std::string_view::npos) name = name.substr(slash + 1);
  if (name.empty() || name == "..") name = p;
  std::string key = base::to_ascii_lower(name);
  if (key.ends_with(".lsp")) key.resize(key.size() - 4);
  return key;
}

}  // namespace ovik::engine
