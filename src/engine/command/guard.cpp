#include "engine/command/guard.hpp"

#include "engine/input/osnap_words.hpp"

#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include <bit>
#include <stdexcept>

#include "base/strings.hpp"
#include "doc/drawing.hpp"
#include "engine/command/cmdline.hpp"
#include "engine/command/lisp.hpp"
#include "engine/command/state.hpp"
#include "engine/command/upkeep.hpp"
#include "engine/document/edit.hpp"
#include "engine/input/point_state.hpp"
#include "engine/input/selection_state.hpp"
#include "engine/session/document.hpp"
#include "engine/session/session.hpp"
#include "engine/session/undo.hpp"

namespace ovik::engine {

std::string panic_message(std::exception_ptr failure) {
  if (!failure) return "panic";
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& e) {
    return e.what();
  } catch (const std::string& s) {
    return s;
  } catch (const char* s) {
    return s ? std::string(s) : std::string("panic");
  } catch (...) {
    return "panic";
  }
}

// ---------------------------------------------------------------------------------------------
// Prompt decoration by pending point modifiers

namespace {

constexpr std::string_view kPanicInPrompt = "panic in prompt";
constexpr std::string_view kPanicInPreview = "panic in preview";

std::string filter_letters(const PointModifier& m, bool chosen) {
  std::string out;
  if (m.filter_x == chosen) out += 'X';
  if (m.filter_y == chosen) out += 'Y';
  if (m.filter_z == chosen) out += 'Z';
  return out;
}

std::optional<std::string> modifier_message(const PointModifier& m) {
  using Kind = PointModifier::Kind;
  switch (m.kind) {
    case Kind::MidBetween:
      return std::string(m.held ? "Second point of mid" : "First point of mid");
    case Kind::Filter:
      return m.held ? fmt::format("(need {})", filter_letters(m, false)) : fmt::format(".{} of", filter_letters(m, true));
    case Kind::Osnap:
      if (m.snap_modes == 0) return std::nullopt;
      return fmt::format("{} of", snap_mode_name(m.snap_modes));
    case Kind::TempTracking:
      return std::string("Specify temporary OTRACK point");
    case Kind::Tracking:
      return std::string(m.held ? "Next point (Press ENTER to end tracking)" : "First tracking point");
    case Kind::AngleOverride:
      return std::nullopt;
    case Kind::From:
    default:
      return std::string(m.held ? "<Offset>" : "Base point");
  }
}

void decorate_prompt(Prompt& prompt, const std::vector<PointModifier>& modifiers) {
  for (const PointModifier& m : modifiers) {
    std::optional<std::string> message = modifier_message(m);
    if (!message) continue;
    prompt.message = std::move(*message);
    prompt.keywords.clear();
    prompt.default_text.reset();
    prompt.accepts = PromptAccepts{.point = true, .enter = true};
    prompt.base_point = m.held;
  }
}

Prompt failed_prompt() { return Prompt(kInternalErrorPrompt, PromptAccepts{.text = true, .enter = true}); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// GuardedMachine

template <class T, class F>
T GuardedMachine::guarded(std::string_view failure_text, T neutral, F&& op) const {
  if (failure_) return neutral;
  try {
    return op();
  } catch (...) {
    failure_ = std::string(failure_text);
    return neutral;
  }
}

std::string GuardedMachine::lower_name() const { return base::to_ascii_lower(inner_->machine_name()); }

CommandError GuardedMachine::internal(std::string_view message) const {
  return internal_error(inner_->machine_name(), message);
}

std::string GuardedMachine::machine_name() const { return inner_->machine_name(); }

Prompt GuardedMachine::machine_prompt(const Session& session) const {
  if (failure_) return failed_prompt();
  try {
    Prompt prompt = inner_->machine_prompt(session);
    if (!session.point_entry->point_modifiers.empty()) decorate_prompt(prompt, session.point_entry->point_modifiers);
    return prompt;
  } catch (...) {
    failure_ = std::string(kPanicInPrompt);
    return failed_prompt();
  }
}

StepResult GuardedMachine::machine_on_input(Session& session, CommandInput input) {
  if (failure_) return std::unexpected(internal_error(lower_name(), *failure_));
  try {
    return inner_->machine_on_input(session, std::move(input));
  } catch (...) {
    return std::unexpected(internal(panic_message(std::current_exception())));
  }
}

StepResult GuardedMachine::machine_start(Session& session) {
  try {
    return inner_->machine_start(session);
  } catch (...) {
    return std::unexpected(internal(panic_message(std::current_exception())));
  }
}

void GuardedMachine::machine_cancel(Session& session) {
  if (failure_) return;
  try {
    inner_->machine_cancel(session);
  } catch (...) {
    // The command is ended by the cancel whatever its hook did.
  }
}

std::vector<TransientItem> GuardedMachine::machine_preview(const Session& session, geom::Vec2 cursor) const {
  return guarded(kPanicInPreview, std::vector<TransientItem>{},
                 [&] { return inner_->machine_preview(session, cursor); });
}

std::vector<TransientItem> GuardedMachine::machine_preview_secondary(const Session& session,
                                                                    geom::Vec2 cursor) const {
  return guarded(kPanicInPreview, std::vector<TransientItem>{},
                 [&] { return inner_->machine_preview_secondary(session, cursor); });
}

std::optional<nlohmann::json> GuardedMachine::machine_cursor_query(const Session& session, geom::Vec2 cursor) const {
  return guarded(kPanicInPreview, std::optional<nlohmann::json>{},
                 [&] { return inner_->machine_cursor_query(session, cursor); });
}

std::optional<nlohmann::json> GuardedMachine::machine_pick_query(const Session& session, geom::Vec2 point,
                                                                 double radius, bool flag) const {
  return guarded(kPanicInPreview, std::optional<nlohmann::json>{},
                 [&] { return inner_->machine_pick_query(session, point, radius, flag); });
}

std::optional<nlohmann::json> GuardedMachine::machine_hover_query(const Session& session, geom::Vec2 cursor) const {
  return guarded(kPanicInPreview, std::optional<nlohmann::json>{},
                 [&] { return inner_->machine_hover_query(session, cursor); });
}

std::optional<DragPreview> GuardedMachine::machine_drag_transform(const Session& session, geom::Vec2 cursor) const {
  return guarded(kPanicInPreview, std::optional<DragPreview>{},
                 [&] { return inner_->machine_drag_transform(session, cursor); });
}

std::optional<nlohmann::json> GuardedMachine::machine_text_state() const {
  return guarded(kPanicInPrompt, std::optional<nlohmann::json>{}, [&] { return inner_->machine_text_state(); });
}

std::optional<nlohmann::json> GuardedMachine::machine_text_editor() const {
  return guarded(kPanicInPrompt, std::optional<nlohmann::json>{}, [&] { return inner_->machine_text_editor(); });
}

std::optional<nlohmann::json> GuardedMachine::machine_view_state() const {
  return guarded(kPanicInPreview, std::optional<nlohmann::json>{}, [&] { return inner_->machine_view_state(); });
}

std::optional<nlohmann::json> GuardedMachine::machine_insert_state() const {
  return guarded(kPanicInPrompt, std::optional<nlohmann::json>{}, [&] { return inner_->machine_insert_state(); });
}

std::optional<InplaceText> GuardedMachine::machine_inplace_text() const {
  return guarded(kPanicInPrompt, std::optional<InplaceText>{}, [&] { return inner_->machine_inplace_text(); });
}

std::optional<AttributeForm> GuardedMachine::machine_attribute_form() const {
  return guarded(kPanicInPrompt, std::optional<AttributeForm>{}, [&] { return inner_->machine_attribute_form(); });
}

std::optional<doc::ArrayParams> GuardedMachine::machine_live_array_params() const {
  return guarded(kPanicInPrompt, std::optional<doc::ArrayParams>{},
                 [&] { return inner_->machine_live_array_params(); });
}

CommandResult<void> GuardedMachine::machine_apply_array_params(Session& session, const doc::ArrayParams& params) {
  if (failure_) return std::unexpected(internal_error(lower_name(), *failure_));
  try {
    return inner_->machine_apply_array_params(session, params);
  } catch (...) {
    return std::unexpected(internal(panic_message(std::current_exception())));
  }
}

bool GuardedMachine::machine_array_switch() {
  return guarded(kPanicInPrompt, false, [&] { return inner_->machine_array_switch(); });
}

bool GuardedMachine::machine_array_reset() {
  return guarded(kPanicInPrompt, false, [&] { return inner_->machine_array_reset(); });
}

CommandResult<MachinePtr> create_command_machine(std::string_view action_id, const MachineFactory& factory,
                                                 Session& session) {
  CommandResult<MachinePtr> made = std::unexpected(failed(""));
  try {
    made = factory(session);
  } catch (...) {
    return std::unexpected(internal_error(action_id, panic_message(std::current_exception())));
  }
  if (!made) return std::unexpected(std::move(made.error()));
  return std::make_unique<GuardedMachine>(std::move(*made));
}

// ---------------------------------------------------------------------------------------------
// Ending and cancelling

void end_command(Session& session, ActiveCommand command) {
  session.selection_entry->area_selection.reset();
  session.selection_entry->single_selection = false;
  const ActionDescriptor* action = find_action(command.name);
  if (action && action->edits_drawing) {
    CommandResult<void> finite = check_result_finite(session, DocumentRef::active_document(), command.drawing_before,
                                                     command.selection_before, command.name);
    if (!finite) print_line(session, finite.error().to_string());
  }
  DocumentSlot* slot = active_slot(session);
  if (action && !action->edits_drawing && slot && slot->drawing != command.drawing_before) {
    // The command replaced the drawing itself (undo, redo, open): no upkeep, no undo step.
    session.selection_entry->implied_window_corner.reset();
    return;
  }
  session.selection_entry->implied_window_corner.reset();
  session.selection_entry->area_selection.reset();
  std::string title = action ? std::string(action->title) : std::string("Command");

  if (std::optional<std::string> refused = refedit_command_allowed(session, command.drawing_before, command.name)) {
    print_line(session, std::move(*refused));
  }
  prune_group_members(session, command.drawing_before);
  resolve_constraints_after_command(session, command.drawing_before, true);
  update_associative_hatches(session, command.drawing_before, false, 0);

  slot = active_slot(session);
  if (slot && slot->drawing != command.drawing_before) {
    if (session.command->suspended_command) {
      ++slot->change_counter;
    } else {
      record_undo_step(session, *slot, UndoRecord{std::move(title), std::move(command.drawing_before)});
    }
  }
}

void cancel_command(Session& session) {
  session.point_entry->point_modifiers.clear();
  if (session.lisp->pending) {
    if (session.command->active_command) (void)feed_active_command(session, CommandInput::cancel());
    print_line(session, "*Cancel*");
    if (session.lisp->pending) lisp_error(session, "Function cancelled");
    return;
  }
  if (!session.command->active_command) {
    session.selection_entry->implied_window_corner.reset();
    set_selection(session, {});
    return;
  }
  if (session.command->suspended_command) {
    ActiveCommand transparent = std::move(*session.command->active_command);
    session.command->active_command.reset();
    transparent.machine->machine_cancel(session);
    end_command(session, std::move(transparent));
    session.command->active_command = std::move(session.command->suspended_command);
    session.command->suspended_command.reset();
  }
  (void)feed_active_command(session, CommandInput::cancel());
}

void resume_suspended_command(Session& session) {
  if (!session.command->suspended_command) return;
  print_line(session, fmt::format("Resuming {} command.", base::to_ascii_upper(session.command->suspended_command->name)));
  session.command->active_command = std::move(session.command->suspended_command);
  session.command->suspended_command.reset();
}

// ---------------------------------------------------------------------------------------------
// Checks shared with action execution

CommandResult<void> check_result_finite(Session& session, DocumentRef document,
                                        const std::shared_ptr<const doc::Drawing>& drawing_before,
                                        const std::vector<doc::Handle>& selection_before,
                                        std::string_view command) {
  DocumentSlot* slot = document.id ? find_document(session, *document.id) : active_slot(session);
  if (!slot || !drawing_before || slot->drawing == drawing_before) return {};
  const doc::Drawing& after = *slot->drawing;
  const doc::Drawing& before = *drawing_before;
  std::optional<doc::Handle> bad = find_non_finite_change(after.model_space, before.model_space);
  if (!bad) {
    static const doc::EntityStore kNoEntities;
    for (const doc::Layout& layout : after.layouts) {
      const doc::Layout* earlier = nullptr;
      for (const doc::Layout& b : before.layouts) {
        if (b.name == layout.name) {
          earlier = &b;
          break;
        }
      }
      bad = find_non_finite_change(layout.entities, earlier ? earlier->entities : kNoEntities);
      if (bad) break;
    }
  }
  if (!bad) return {};
  slot->drawing = drawing_before;
  slot->selection = selection_before;
  return std::unexpected(invalid_params_string(
      command, fmt::format("the result is too large: object {} would get infinite or undefined coordinates. "
                           "Nothing was changed",
                           doc::handle_hex(*bad))));
}

bool command_records_undo(const ActionDescriptor* action) { return !action || action->edits_drawing; }

void post_command_upkeep(Session& session, const std::shared_ptr<const doc::Drawing>& drawing_before,
                         bool has_snapshot, std::uint64_t document_id, bool solve) {
  prune_group_members(session, drawing_before);
  resolve_constraints_after_command(session, drawing_before, solve);
  update_associative_hatches(session, drawing_before, has_snapshot, document_id);
}

}  // namespace ovik::engine
