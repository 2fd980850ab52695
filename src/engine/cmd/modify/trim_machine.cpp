#include "engine/cmd/modify/trim_machine.hpp"

#include <fmt/core.h>

#include <algorithm>
#include <array>
#include <string>
#include <utility>

#include "doc/header.hpp"
#include "doc/placement.hpp"
#include "engine/cmd/modify/trim_extend.hpp"
#include "engine/document/edit.hpp"
#include "engine/document/view.hpp"
#include "engine/select/cursor.hpp"
#include "engine/session/document.hpp"
#include "engine/session/session.hpp"

namespace ovik::engine {

namespace trim_machine_impl {

using namespace trim_states;

std::optional<std::int64_t> int_var(const Session& s, std::string_view name) {
  const doc::Drawing* d = active_drawing(s);
  if (!d) return std::nullopt;
  const doc::HeaderValue* v = doc::header_var(d->header, name);
  return v ? doc::header_value_as_int(*v) : std::nullopt;
}

bool quick_mode(const Session& s) { return trim_extend_quick(s); }
bool standard_set(const Session& s) { return int_var(s, "TRIMEXTENDMODE") == std::optional<std::int64_t>{0}; }
bool implied_extension(const Session& s) { return trim_extend_implied_extension(s); }
std::int64_t projection(const Session& s) { return int_var(s, "PROJMODE").value_or(1); }

std::string_view projection_text(std::int64_t v) { return v == 0 ? "None" : v == 2 ? "View" : "UCS"; }

CommandResult<void> set_int(Session& s, std::string_view name, std::int64_t value) {
  CommandResult<doc::Drawing*> d = active_drawing_mut(s);
  if (!d) return std::unexpected(std::move(d.error()));
  doc::set_header_int((*d)->header, name, value);
  return {};
}

std::optional<std::string> typed_text(const CommandInput& input) {
  if (input.is<CommandInput::Enter>()) return std::string();
  if (const auto* t = input.get_if<CommandInput::Text>()) return t->text;
  if (const auto* k = input.get_if<CommandInput::Keyword>()) return k->keyword;
  return std::nullopt;
}

// The first letter of a typed option, lower-cased; 0 for Enter.
char option_letter(std::string_view text) {
  for (char c : text) {
    if (c == ' ' || c == '\t') continue;
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return 0;
}

void append_new(std::vector<doc::Handle>& list, std::span<const doc::Handle> handles) {
  for (doc::Handle h : handles)
    if (std::find(list.begin(), list.end(), h) == list.end()) list.push_back(h);
}

}  // namespace trim_machine_impl

using namespace trim_machine_impl;

bool trim_extend_quick(const Session& session) { return int_var(session, "TRIMEXTENDMODE").value_or(1) != 0; }
bool trim_extend_implied_extension(const Session& session) {
  return !trim_extend_quick(session) && int_var(session, "EDGEMODE").value_or(0) != 0;
}

std::string TrimExtendMachine::machine_name() const { return extend_ ? "EXTEND" : "TRIM"; }

void TrimExtendMachine::begin_edge_selection(Session& session) {
  print_line(session, extend_ ? "Select boundary edges ..." : "Select cutting edges ...");
  set_selection(session, {});
  state_ = SelectEdges{};
}

StepResult TrimExtendMachine::machine_start(Session& session) {
  set_selection(session, {});
  print_line(session, fmt::format("Current settings: Projection={}, Edge={}, Mode={}", projection_text(projection(session)),
                                  int_var(session, "EDGEMODE").value_or(0) != 0 ? "Extend" : "None",
                                  quick_mode(session) ? "Quick" : "Standard"));
  if (!quick_mode(session)) begin_edge_selection(session);
  return Step::Continue;
}

Prompt TrimExtendMachine::machine_prompt(const Session& session) const {
  const PromptAccepts point{.point = true, .enter = true};
  const PromptAccepts option{.text = true, .enter = true};
  const PromptAccepts select{.point = true, .select = true, .enter = true};
  return std::visit(
      [&](const auto& s) -> Prompt {
        using S = std::decay_t<decltype(s)>;
        if constexpr (std::is_same_v<S, PickObjects>) {
          std::vector<std::string_view> words;
          words.push_back(extend_ ? "Boundary edges" : "cuTting edges");
          words.insert(words.end(), {"Fence", "Crossing", "mOde", "Project"});
          if (standard_set(session)) words.push_back("Edge");
          if (!extend_) words.push_back("eRase");
          words.push_back("Undo");
          Prompt p = Prompt(extend_ ? "Select object to extend or shift-select to trim"
                                    : "Select object to trim or shift-select to extend",
                            point)
                         .with_keywords(words);
          p.own_picks = true;
          return p;
        } else if constexpr (std::is_same_v<S, SelectEdges>) {
          return Prompt("Select objects or", select).with_default("select all");
        } else if constexpr (std::is_same_v<S, Fence>) {
          if (s.points.empty()) return Prompt("Specify first fence point", point);
          Prompt p = Prompt("Specify next fence point", point).with_keywords({"Undo"});
          p.base_point = s.points.back();
          return p;
        } else if constexpr (std::is_same_v<S, QuickFence>) {
          Prompt p("Specify next fence point", point);
          p.base_point = s.start;
          return p;
        } else if constexpr (std::is_same_v<S, Crossing>) {
          return Prompt(s.first ? "Specify opposite corner" : "Specify first corner", point);
        } else if constexpr (std::is_same_v<S, ModeOption>) {
          return Prompt(extend_ ? "Enter an extend mode option" : "Enter a trim mode option", option)
              .with_keywords({"Quick", "Standard"})
              .with_default(standard_set(session) ? "Standard" : "Quick");
        } else if constexpr (std::is_same_v<S, ProjectionOption>) {
          const std::int64_t v = projection(session);
          return Prompt("Enter a projection option", option)
              .with_keywords({"None", "Ucs", "View"})
              .with_default(v == 0 ? "None" : v == 2 ? "View" : "Ucs");
        } else if constexpr (std::is_same_v<S, EdgeOption>) {
          return Prompt("Enter an implied edge extension mode", option)
              .with_keywords({"Extend", "No extend"})
              .with_default(int_var(session, "EDGEMODE").value_or(0) != 0 ? "Extend" : "No extend");
        } else {
          return Prompt("Select objects to erase or", select).with_default("exit");
        }
      },
      state_);
}

template <class Operation>
void TrimExtendMachine::with_undo(Session& session, Operation&& operation) {
  const DocumentSlot* slot = active_slot(session);
  std::shared_ptr<const doc::Drawing> before = slot ? slot->drawing : nullptr;
  CommandResult<void> r = operation();
  if (const DocumentSlot* now = active_slot(session); before && now && now->drawing != before)
    undo_.push_back(std::move(before));
  if (!r) print_line(session, r.error().to_string());
}

void TrimExtendMachine::run_fence(Session& session, std::span<const geom::Vec2> fence) {
  const CuttingEdges edges{edges_, implied_extension(session)};
  const bool quick = quick_mode(session);
  with_undo(session, [&]() -> CommandResult<void> {
    CommandResult<CrossingResult> crossings = fence_crossings(session, fence);
    if (!crossings) return std::unexpected(std::move(crossings.error()));
    CommandResult<std::size_t> n = trim_extend_crossings(session, *crossings, extend_, edges, quick);
    if (!n) return std::unexpected(std::move(n.error()));
    return {};
  });
}

void TrimExtendMachine::run_window(Session& session, geom::Vec2 first, geom::Vec2 opposite) {
  const CuttingEdges edges{edges_, implied_extension(session)};
  const bool quick = quick_mode(session);
  with_undo(session, [&]() -> CommandResult<void> {
    CommandResult<CrossingResult> crossings = window_crossings(session, first, opposite);
    if (!crossings) return std::unexpected(std::move(crossings.error()));
    CommandResult<std::size_t> n = trim_extend_crossings(session, *crossings, extend_, edges, quick);
    if (!n) return std::unexpected(std::move(n.error()));
    return {};
  });
}

StepResult TrimExtendMachine::undo(Session& session) {
  if (undo_.empty()) {
    print_line(session, "Nothing to undo.");
    return Step::Continue;
  }
  DocumentSlot* slot = active_slot(session);
  if (!slot) return std::unexpected(no_active_document());
  // Options set since that step stay: the restored drawing keeps today's header.
  auto restored = std::make_shared<doc::Drawing>(*undo_.back());
  restored->header = slot->drawing->header;
  undo_.pop_back();
  slot->drawing = std::move(restored);
  return Step::Continue;
}

StepResult TrimExtendMachine::pick_objects_input(Session& session, const CommandInput& input) {
  if (input.is<CommandInput::Enter>()) return Step::Done;
  if (const auto* p = input.get_if<CommandInput::Point>()) {
    CommandResult<std::optional<doc::Handle>> hit =
        pick_object_at(session, current_space(session), p->point, cursor_pick_radius(session));
    if (!hit) return std::unexpected(std::move(hit.error()));
    const bool quick = quick_mode(session);
    if (!*hit) {
      if (quick) {
        state_ = QuickFence{p->point};
      } else {
        state_ = Crossing{p->point};
      }
      return Step::Continue;
    }
    const CuttingEdges edges{edges_, implied_extension(session)};
    const doc::Handle handle = **hit;
    const geom::Vec2 at = p->point;
    with_undo(session, [&]() -> CommandResult<void> {
      auto r = trim_extend_at_pick(session, handle, at, extend_, edges, quick);
      if (!r) return std::unexpected(std::move(r.error().error));
      return {};
    });
    return Step::Continue;
  }
  const auto* k = input.get_if<CommandInput::Keyword>();
  if (!k) return Step::Continue;
  const std::string& word = k->keyword;
  if (word == "cuTting edges" || word == "Boundary edges") {
    begin_edge_selection(session);
  } else if (word == "Fence") {
    state_ = Fence{};
  } else if (word == "Crossing") {
    state_ = Crossing{};
  } else if (word == "mOde") {
    state_ = ModeOption{};
  } else if (word == "Project") {
    state_ = ProjectionOption{};
  } else if (word == "Edge") {
    state_ = EdgeOption{};
  } else if (word == "eRase" && !extend_) {
    set_selection(session, {});
    state_ = EraseObjects{};
  } else if (word == "Undo") {
    return undo(session);
  }
  return Step::Continue;
}

StepResult TrimExtendMachine::option_input(Session& session, const CommandInput& input) {
  const std::optional<std::string> text = typed_text(input);
  if (!text) return Step::Continue;
  const char letter = option_letter(*text);
  const auto invalid = [] { return std::unexpected(failed("Invalid option keyword.")); };
  if (std::holds_alternative<ModeOption>(state_)) {
    if (letter != 0 && letter != 's' && letter != 'q') return invalid();
    const bool standard = letter == 0 ? standard_set(session) : letter == 's';
    if (auto r = set_int(session, "TRIMEXTENDMODE", standard ? 0 : 1); !r) return std::unexpected(std::move(r.error()));
    if (standard) {
      begin_edge_selection(session);
    } else {
      edges_.reset();
      state_ = PickObjects{};
    }
    return Step::Continue;
  }
  if (std::holds_alternative<ProjectionOption>(state_)) {
    std::int64_t v = projection(session);
    if (letter == 'n') v = 0;
    else if (letter == 'u') v = 1;
    else if (letter == 'v') v = 2;
    else if (letter != 0) return invalid();
    if (auto r = set_int(session, "PROJMODE", v); !r) return std::unexpected(std::move(r.error()));
    state_ = PickObjects{};
    return Step::Continue;
  }
  std::int64_t v = int_var(session, "EDGEMODE").value_or(0) != 0 ? 1 : 0;
  if (letter == 'e') v = 1;
  else if (letter == 'n') v = 0;
  else if (letter != 0) return invalid();
  if (auto r = set_int(session, "EDGEMODE", v); !r) return std::unexpected(std::move(r.error()));
  state_ = PickObjects{};
  return Step::Continue;
}

StepResult TrimExtendMachine::machine_on_input(Session& session, CommandInput input) {
  hover_.reset();
  ++generation_;
  if (std::holds_alternative<PickObjects>(state_)) return pick_objects_input(session, input);
  if (auto* s = std::get_if<SelectEdges>(&state_)) {
    if (const auto* sel = input.get_if<CommandInput::Selection>()) {
      append_new(s->handles, sel->handles);
      set_selection(session, s->handles);
    } else if (input.is<CommandInput::Enter>()) {
      set_selection(session, {});
      if (s->handles.empty()) {
        edges_.reset();
      } else {
        edges_ = std::move(s->handles);
      }
      state_ = PickObjects{};
    }
    return Step::Continue;
  }
  if (auto* s = std::get_if<Fence>(&state_)) {
    if (const auto* p = input.get_if<CommandInput::Point>()) {
      s->points.push_back(p->point);
    } else if (const auto* k = input.get_if<CommandInput::Keyword>()) {
      if (k->keyword == "Undo" && !s->points.empty()) s->points.pop_back();
    } else if (input.is<CommandInput::Enter>()) {
      std::vector<geom::Vec2> points = std::move(s->points);
      state_ = PickObjects{};
      if (points.size() >= 2) run_fence(session, points);
    }
    return Step::Continue;
  }
  if (auto* s = std::get_if<QuickFence>(&state_)) {
    const geom::Vec2 start = s->start;
    state_ = PickObjects{};
    if (const auto* p = input.get_if<CommandInput::Point>()) {
      const std::array<geom::Vec2, 2> fence{start, p->point};
      run_fence(session, fence);
    }
    return Step::Continue;
  }
  if (auto* s = std::get_if<Crossing>(&state_)) {
    if (input.is<CommandInput::Enter>()) {
      state_ = PickObjects{};
    } else if (const auto* p = input.get_if<CommandInput::Point>()) {
      if (!s->first) {
        s->first = p->point;
      } else {
        const geom::Vec2 first = *s->first;
        state_ = PickObjects{};
        run_window(session, first, p->point);
      }
    }
    return Step::Continue;
  }
  if (auto* s = std::get_if<EraseObjects>(&state_)) {
    if (const auto* sel = input.get_if<CommandInput::Selection>()) {
      append_new(s->handles, sel->handles);
      set_selection(session, s->handles);
    } else if (input.is<CommandInput::Enter>()) {
      std::vector<doc::Handle> handles = std::move(s->handles);
      state_ = PickObjects{};
      set_selection(session, {});
      std::optional<CommandError> failure;
      with_undo(session, [&]() -> CommandResult<void> {
        std::vector<doc::Handle> unlocked;
        const doc::Drawing* now = active_drawing(session);
        for (doc::Handle h : handles)
          if (now && doc::find_entity(*now, h) && !entity_is_locked(session, h)) unlocked.push_back(h);
        if (unlocked.empty()) return {};
        CommandResult<doc::Drawing*> d = active_drawing_mut(session);
        if (!d) {
          failure = d.error();
          return {};
        }
        for (doc::Handle h : unlocked) (void)doc::remove_entity(**d, h);
        return {};
      });
      if (failure) return std::unexpected(std::move(*failure));
    }
    return Step::Continue;
  }
  return option_input(session, input);
}

MachinePtr new_trim_machine() { return std::make_unique<TrimExtendMachine>(false); }
MachinePtr new_extend_machine() { return std::make_unique<TrimExtendMachine>(true); }

}  // namespace ovik::engine
