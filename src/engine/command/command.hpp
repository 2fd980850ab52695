#pragma once
// The command framework: the interface every interactive command implements
// (`CommandMachine`), the parsed entry the session hands to a command (`CommandInput`), the
// result of one step (`StepResult`), the select-objects step most editing commands embed
// (`SelectObjectsState`) and the generic machine that selects objects and then runs an action
// on them (`SelectThenAction`).
//
// The session holds at most one running machine; the command line starts it, feeds it one
// input at a time and ends it according to the step results.

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "doc/array_params.hpp"
#include "doc/entity.hpp"
#include "doc/handle.hpp"
#include "engine/command/error.hpp"
#include "engine/command/prompt.hpp"
#include "engine/snap/deferred_curve.hpp"
#include "geom/vec.hpp"

namespace ovik::engine {

struct Session;

// ---------------------------------------------------------------------------------------------
// Inputs


// One parsed entry, in variant order: a point, a deferred snap, an option keyword (canonical
// spelling), any other typed text (unparsed), a selection (pick order), Enter, Cancel.
struct CommandInput {
  struct Point {
    geom::Vec2 point;
    friend bool operator==(const Point&, const Point&) = default;
  };
  struct DeferredSnap {
    DeferredCurve curve;
    geom::Vec2 pick;
    std::int32_t snap = 0;  // which deferred snap was asked for (tangent or perpendicular)
    friend bool operator==(const DeferredSnap&, const DeferredSnap&) = default;
  };
  struct Keyword {
    std::string keyword;
    friend bool operator==(const Keyword&, const Keyword&) = default;
  };
  struct Text {
    std::string text;
    friend bool operator==(const Text&, const Text&) = default;
  };
  struct Selection {
    std::vector<doc::Handle> handles;
    friend bool operator==(const Selection&, const Selection&) = default;
  };
  struct Enter {
    friend bool operator==(const Enter&, const Enter&) = default;
  };
  struct Cancel {
    friend bool operator==(const Cancel&, const Cancel&) = default;
  };
  using Kind = std::variant<Point, DeferredSnap, Keyword, Text, Selection, Enter, Cancel>;
  Kind kind;

  static CommandInput point(geom::Vec2 p) { return {Point{p}}; }
  static CommandInput keyword(std::string k) { return {Keyword{std::move(k)}}; }
  static CommandInput text(std::string t) { return {Text{std::move(t)}}; }
  static CommandInput selection(std::vector<doc::Handle> h) { return {Selection{std::move(h)}}; }
  static CommandInput enter() { return {Enter{}}; }
  static CommandInput cancel() { return {Cancel{}}; }

  template <class T>
  const T* get_if() const noexcept { return std::get_if<T>(&kind); }
  template <class T>
  bool is() const noexcept { return std::holds_alternative<T>(kind); }

  friend bool operator==(const CommandInput&, const CommandInput&) = default;
};

// ---------------------------------------------------------------------------------------------
// Steps

enum class Step : std::uint8_t {
  Continue,   // the command stays active and is asked for its next prompt
  Done,       // the command has finished; the session ends it
  Cancelled,  // the command gave up; the session prints "*Cancel*" and ends it
};

// A step, or an error whose text the session prints while the command goes on (only the
// guard's internal error ends a command).
using StepResult = CommandResult<Step>;

// ---------------------------------------------------------------------------------------------
// The machine interface

// What a graphical front end draws under the cursor: kind data shown as it is.
using TransientItem = doc::EntityKind;

// A drag preview: the objects dragged by the transform, transient items drawn beside them, the
// transform, and a flag of the command's own (the paste machine sets it).
struct DragPreview {
  std::vector<doc::Handle> handles;
  std::vector<TransientItem> items;
  geom::Affine2 transform;
  bool flag = false;
};

// A text object a command offers for editing in place (MTEXT while its text is being typed),
// with the editor's state as a new editor starts: the caret at 0, a zoom of 1, no selection and
// no text typed into the editor yet.
struct InplaceText {
  // The forms of target; the multiline text is the first.
  enum class Form : std::uint8_t { MText };
  Form form = Form::MText;
  doc::EntityKind text;  // the object as it would be added now: an MText for the multiline form
  std::size_t caret = 0;
  double zoom = 1.0;
  std::size_t selection = 0;
  std::optional<std::string> edited;
  friend bool operator==(const InplaceText&, const InplaceText&) = default;
};

// One attribute a block insertion asks a value for, in block order.
struct AttributePrompt {
  std::string tag;
  std::string prompt;
  std::string default_value;
  bool verify = false;
  friend bool operator==(const AttributePrompt&, const AttributePrompt&) = default;
};

// What a host's attribute dialog shows while a block insertion waits for attribute values: the
// attributes asked for and the text of the answer being typed (empty when none).
struct AttributeForm {
  std::vector<AttributePrompt> entries;
  std::string pending;
  friend bool operator==(const AttributeForm&, const AttributeForm&) = default;
};

// A running interactive command. Operations 0 to 4 are the ones the session calls; the rest
// are hooks for a graphical front end with neutral defaults. The order of the operations is
// part of the interface. Records of the command's own travel as JSON values.
class CommandMachine {
 public:
  virtual ~CommandMachine();

  // 0: the command name shown to the user ("LINE", "-GROUP").
  virtual std::string machine_name() const = 0;
  // 1: the prompt for the next input.
  virtual Prompt machine_prompt(const Session& session) const = 0;
  // 2: one input.
  virtual StepResult machine_on_input(Session& session, CommandInput input) = 0;
  // 3: once, when the command begins.
  virtual StepResult machine_start(Session& session);
  // 4: the user cancelled.
  virtual void machine_cancel(Session& session);
  // 5, 6: transient graphics for a cursor position.
  virtual std::vector<TransientItem> machine_preview(const Session& session, geom::Vec2 cursor) const;
  virtual std::vector<TransientItem> machine_preview_secondary(const Session& session, geom::Vec2 cursor) const;
  // 7: what the command shows for a cursor position (TRIM and EXTEND).
  virtual std::optional<nlohmann::json> machine_cursor_query(const Session& session, geom::Vec2 cursor) const;
  // 8: a pick query of the command's own: the point, a radius and a flag.
  virtual std::optional<nlohmann::json> machine_pick_query(const Session& session, geom::Vec2 point, double radius,
                                                           bool flag) const;
  // 9: what the cursor hovers over.
  virtual std::optional<nlohmann::json> machine_hover_query(const Session& session, geom::Vec2 cursor) const;
  // 10: the drag preview for a cursor position.
  virtual std::optional<DragPreview> machine_drag_transform(const Session& session, geom::Vec2 cursor) const;
  // 11 to 14: state records of in-place text editing, views and block insertion.
  virtual std::optional<nlohmann::json> machine_text_state() const;
  virtual std::optional<nlohmann::json> machine_text_editor() const;
  virtual std::optional<nlohmann::json> machine_view_state() const;
  virtual std::optional<nlohmann::json> machine_insert_state() const;
  // 15: the text object offered for editing in place (MTEXT).
  virtual std::optional<InplaceText> machine_inplace_text() const;
  // 16: the attribute values a block insertion waits for (INSERT, MINSERT).
  virtual std::optional<AttributeForm> machine_attribute_form() const;
  // 17 to 20: live array editing.
  virtual std::optional<doc::ArrayParams> machine_live_array_params() const;
  // Default: Failed "this command has no live array parameters".
  virtual CommandResult<void> machine_apply_array_params(Session& session, const doc::ArrayParams& params);
  virtual bool machine_array_switch();
  virtual bool machine_array_reset();
};

using MachinePtr = std::unique_ptr<CommandMachine>;

// ---------------------------------------------------------------------------------------------
// The select-objects step

// The objects one input actually added or removed.
struct SelectionChange {
  std::vector<doc::Handle> handles;
  bool was_removal = false;
  friend bool operator==(const SelectionChange&, const SelectionChange&) = default;
};

inline constexpr std::size_t kSelectionHistoryLimit = 1000;

struct SelectObjectsState {
  std::vector<doc::Handle> selected;     // in the order added, no duplicates
  std::vector<SelectionChange> history;  // most recent last, at most 1000
  bool done = false;                     // finished, or taken from the pick-first set
  bool single = false;                   // ends with the first pick that selects something
  bool remove_mode = false;              // picks remove objects
};

// Pending: keep asking. Empty: finished with nothing. Selected: finished with these handles.
struct SelectOutcome {
  enum class Kind : std::uint8_t { Pending, Empty, Selected };
  Kind kind = Kind::Pending;
  std::vector<doc::Handle> handles;

  static SelectOutcome pending() { return {Kind::Pending, {}}; }
  static SelectOutcome empty() { return {Kind::Empty, {}}; }
  static SelectOutcome selected(std::vector<doc::Handle> h) { return {Kind::Selected, std::move(h)}; }
  friend bool operator==(const SelectOutcome&, const SelectOutcome&) = default;
};

// One select-objects step. Keywords and texts switch between add and remove mode or undo the
// last change; selections add or remove; Enter finishes. Never fails.
CommandResult<SelectOutcome> select_objects_step(SelectObjectsState& state, Session& session,
                                                 const CommandInput& input);
// "Remove objects", "Select object" (single) or "Select objects"; accepts point, select, Enter.
Prompt select_objects_prompt(const SelectObjectsState& state);
// The pick-first set as a finished state when PICKFIRST is on and it is not empty; else an
// empty state.
SelectObjectsState take_pickfirst(Session& session);
// Keeps the handles as the active document's previous selection.
void remember_previous_selection(Session& session, std::span<const doc::Handle> handles);
// Runs the action's JSON handler on {"handles": [...]} and prints a "message" string of its
// result.
CommandResult<void> run_action_on_selection(std::string_view action_id, Session& session,
                                            std::span<const doc::Handle> handles);

// Selects objects, then runs an action on them (once at the end, or on every pick).
class SelectThenAction : public CommandMachine {
 public:
  SelectThenAction(std::string action_id, std::string command_name, std::optional<std::string> custom_prompt,
                   bool per_pick);

  std::string machine_name() const override;
  Prompt machine_prompt(const Session& session) const override;
  StepResult machine_on_input(Session& session, CommandInput input) override;
  StepResult machine_start(Session& session) override;

  const SelectObjectsState& select_state() const noexcept { return select_; }

 private:
  SelectObjectsState select_;
  std::string action_id_;
  std::string command_name_;
  std::optional<std::string> custom_prompt_;
  bool per_pick_ = false;
};

}  // namespace ovik::engine
