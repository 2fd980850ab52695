#include "engine/cmd/select/isolate.hpp"

#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include <utility>

#include "doc/drawing.hpp"
#include "doc/placement.hpp"
#include "doc/store.hpp"
#include "engine/cmd/descriptor.hpp"
#include "engine/cmd/select/space_walk.hpp"
#include "engine/document/edit.hpp"
#include "engine/document/view.hpp"
#include "engine/json_args.hpp"
#include "engine/session/document.hpp"
#include "engine/session/session.hpp"

namespace ovik::engine {

namespace {

using nlohmann::json;

// The handles of the action: given, else the visible current selection.
CommandResult<std::vector<doc::Handle>> isolation_handles(const Session& session, const json& args) {
  const DocumentSlot* slot = active_slot(session);
  const std::vector<doc::Handle> visible = slot ? slot_visible_selection(*slot) : std::vector<doc::Handle>{};
  return handles_arg(args, visible);
}

bool names_an_object(const doc::Drawing& d, doc::Handle h) { return doc::entity_space(d, h).has_value(); }

json hidden_result(std::uint64_t count) {
  json result = json::object();
  result["hidden"] = count;
  result["message"] = objects_hidden_message(count);
  return result;
}

}  // namespace

std::vector<doc::Handle> hideable_handles(const doc::Drawing& drawing, std::span<const doc::Handle> handles) {
  std::vector<doc::Handle> out;
  for (doc::Handle h : handles)
    if (!drawing.hidden_handles.contains(h) && names_an_object(drawing, h)) out.push_back(h);
  return out;
}

std::vector<doc::Handle> other_space_handles(const doc::EntityStore& store,
                                             const std::unordered_set<doc::Handle>& keep) {
  return walk_space_objects(store, [&](const doc::Entity& e) {
           return keep.contains(e.handle) ? WalkVerdict::Skip : WalkVerdict::First;
         }).first;
}

CommandResult<std::uint64_t> hide_objects(Session& session, std::span<const doc::Handle> handles) {
  DocumentSlot* slot = active_slot(session);
  if (!slot) return std::unexpected(no_active_document());
  const std::vector<doc::Handle> kept = hideable_handles(*slot->drawing, handles);
  std::uint64_t hidden = 0;
  if (!kept.empty()) {
    doc::Drawing& d = drawing_make_mut(*slot);
    for (doc::Handle h : kept)
      if (d.hidden_handles.insert(h).second) ++hidden;
  }
  set_selection(session, {});
  return hidden;
}

std::string objects_hidden_message(std::uint64_t count) {
  return count == 1 ? std::string("1 object hidden") : fmt::format("{} objects hidden", count);
}

CommandResult<json> run_hideobjects(Session& session, const json& args) {
  CommandResult<std::vector<doc::Handle>> handles = isolation_handles(session, args);
  if (!handles) return std::unexpected(std::move(handles.error()));
  if (handles->empty()) return std::unexpected(invalid_params("hideobjects", "select objects to hide"));
  CommandResult<std::uint64_t> hidden = hide_objects(session, *handles);
  if (!hidden) return std::unexpected(std::move(hidden.error()));
  return hidden_result(*hidden);
}

CommandResult<json> run_isolateobjects(Session& session, const json& args) {
  CommandResult<std::vector<doc::Handle>> handles = isolation_handles(session, args);
  if (!handles) return std::unexpected(std::move(handles.error()));
  if (handles->empty()) return std::unexpected(invalid_params("isolateobjects", "select objects to isolate"));
  const DocumentSlot* slot = active_slot(session);
  if (!slot) return std::unexpected(no_active_document());
  const std::shared_ptr<const doc::Drawing> drawing = slot->drawing;
  bool any = false;
  for (doc::Handle h : *handles) any = any || names_an_object(*drawing, h);
  if (!any) return std::unexpected(invalid_params("isolateobjects", "none of the given objects exist"));
  const std::unordered_set<doc::Handle> keep(handles->begin(), handles->end());
  std::vector<doc::Handle> others;
  if (const doc::EntityStore* store = doc::space_store(*drawing, slot_current_space(*slot)))
    others = other_space_handles(*store, keep);
  CommandResult<std::uint64_t> hidden = hide_objects(session, others);
  if (!hidden) return std::unexpected(std::move(hidden.error()));
  return hidden_result(*hidden);
}

CommandResult<json> run_unisolateobjects(Session& session, const json&) {
  DocumentSlot* slot = active_slot(session);
  if (!slot) return std::unexpected(no_active_document());
  const std::size_t n = slot->drawing->hidden_handles.size();
  json result = json::object();
  result["shown"] = n;
  if (n == 0) {
    result["message"] = "No objects are isolated or hidden.";
    return result;
  }
  drawing_make_mut(*slot).hidden_handles.clear();
  result["message"] = n == 1 ? std::string("1 object shown") : fmt::format("{} objects shown", n);
  return result;
}

MachinePtr new_hideobjects_command() {
  return std::make_unique<SelectThenAction>("hideobjects", "HIDEOBJECTS", std::nullopt, false);
}

MachinePtr new_isolateobjects_command() {
  return std::make_unique<SelectThenAction>("isolateobjects", "ISOLATEOBJECTS", std::nullopt, false);
}

std::vector<ActionDescriptor> register_isolation_actions() {
  std::vector<ActionDescriptor> out;
  out.push_back(editing_descriptor(
      "isolateobjects", "Isolate Objects", {"Tools", "Isolate", "Isolate Objects"}, {},
      "{handles? (default the selection)} → hides every other object of the current space for this session: {hidden}",
      machine_of(new_isolateobjects_command), run_isolateobjects));
  out.push_back(editing_descriptor("hideobjects", "Hide Objects", {"Tools", "Isolate", "Hide Objects"}, {},
                                   "{handles? (default the selection)} → hides these objects for this session: {hidden}",
                                   machine_of(new_hideobjects_command), run_hideobjects));
  out.push_back(editing_descriptor("unisolateobjects", "End Object Isolation",
                                   {"Tools", "Isolate", "End Object Isolation"}, {},
                                   "{} → shows every object ISOLATEOBJECTS or HIDEOBJECTS hid: {shown}", nullptr,
                                   run_unisolateobjects));
  return out;
}

}  // namespace ovik::engine
