#pragma once
// Ending and cancelling commands, and the guard around every command machine.
//
// When an interactive command finishes, the session checks the edit, runs the upkeep steps and
// records one undo step; when the user cancels, it unwinds the command, the transparent command
// on top of it and a waiting Lisp evaluation. Every machine runs inside `GuardedMachine`, which
// turns an exception thrown by the machine into an orderly internal error: the command ends,
// the drawing goes back to its state before the command, and the session keeps working.

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "doc/handle.hpp"
#include "engine/command/command.hpp"
#include "engine/command/error.hpp"
#include "engine/command/registry.hpp"

namespace ovik::doc {
struct Drawing;
}

namespace ovik::engine {

struct Session;
struct ActiveCommand;

inline constexpr std::string_view kInternalErrorPrompt = "Internal error; press Enter to end the command";

// The text of a caught exception: what() of a standard exception, a thrown string, else "panic".
std::string panic_message(std::exception_ptr failure);

// Wraps a command's machine; once an operation has thrown, the guard is failed for good.
class GuardedMachine final : public CommandMachine {
 public:
  explicit GuardedMachine(MachinePtr inner) : inner_(std::move(inner)) {}

  const std::optional<std::string>& failure() const noexcept { return failure_; }

  std::string machine_name() const override;
  Prompt machine_prompt(const Session& session) const override;
  StepResult machine_on_input(Session& session, CommandInput input) override;
  StepResult machine_start(Session& session) override;
  void machine_cancel(Session& session) override;
  std::vector<TransientItem> machine_preview(const Session& session, geom::Vec2 cursor) const override;
  std::vector<TransientItem> machine_preview_secondary(const Session& session, geom::Vec2 cursor) const override;
  std::optional<nlohmann::json> machine_cursor_query(const Session& session, geom::Vec2 cursor) const override;
  std::optional<nlohmann::json> machine_pick_query(const Session& session, geom::Vec2 point, double radius,
                                                   bool flag) const override;
  std::optional<nlohmann::json> machine_hover_query(const Session& session, geom::Vec2 cursor) const override;
  std::optional<DragPreview> machine_drag_transform(const Session& session, geom::Vec2 cursor) const override;
  std::optional<nlohmann::json> machine_text_state() const override;
  std::optional<nlohmann::json> machine_text_editor() const override;
  std::optional<nlohmann::json> machine_view_state() const override;
  std::optional<nlohmann::json> machine_insert_state() const override;
  std::optional<InplaceText> machine_inplace_text() const override;
  std::optional<AttributeForm> machine_attribute_form() const override;
  std::optional<doc::ArrayParams> machine_live_array_params() const override;
  CommandResult<void> machine_apply_array_params(Session& session, const doc::ArrayParams& params) override;
  bool machine_array_switch() override;
  bool machine_array_reset() override;

 private:
  template <class T, class F>
  T guarded(std::string_view failure_text, T neutral, F&& op) const;
  CommandError internal(std::string_view message) const;
  std::string lower_name() const;

  MachinePtr inner_;
  // Set by the first exception; the const hooks may set it too.
  mutable std::optional<std::string> failure_;
};

// Calls the factory and wraps its machine in a new guard; the factory's error unchanged, and an
// exception from the factory as Internal.
CommandResult<MachinePtr> create_command_machine(std::string_view action_id, const MachineFactory& factory,
                                                 Session& session);

// Ends a finished command: the finite-coordinates check, upkeep and one undo step.
void end_command(Session& session, ActiveCommand command);
// Escape: cancels the transparent command and the command it interrupted, or a waiting Lisp
// evaluation; with nothing running clears the selection.
void cancel_command(Session& session);
// Prints "Resuming NAME command." and makes the interrupted command active again.
void resume_suspended_command(Session& session);

// Which document a check applies to: the active one, or the one with this id.
struct DocumentRef {
  std::optional<std::uint64_t> id;
  static DocumentRef active_document() { return {}; }
  static DocumentRef with_id(std::uint64_t id) { return {id}; }
};

// Fails with InvalidParams "the result is too large: object H would get infinite or undefined
// coordinates. Nothing was changed" after putting the document's drawing and selection back,
// when an object the command changed has a coordinate that is not finite.
CommandResult<void> check_result_finite(Session& session, DocumentRef document,
                                        const std::shared_ptr<const doc::Drawing>& drawing_before,
                                        const std::vector<doc::Handle>& selection_before,
                                        std::string_view command);

// Whether a command records undo steps: its action has the records-undo flag, or it has no
// registry entry. Only such a command has its drawing put back when it fails; any other either
// changes nothing or, like the undo commands, moves the drawing and its history together, and a
// failure must not part the two.
bool command_records_undo(const ActionDescriptor* action);

// Group members pruned, constraints re-solved, associative hatches updated.
void post_command_upkeep(Session& session, const std::shared_ptr<const doc::Drawing>& drawing_before,
                         bool has_snapshot, std::uint64_t document_id, bool solve);

}  // namespace ovik::engine
