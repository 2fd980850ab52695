// The EXTRIM command and the "extrim" tool.

#include <nlohmann/json.hpp>

#include <string>

#include "doc/kinds/curves.hpp"
#include "engine/cmd/modify/extrim.hpp"
#include "engine/document/edit.hpp"
#include "engine/document/view.hpp"
#include "engine/input/point.hpp"
#include "engine/json_args.hpp"
#include "engine/session/document.hpp"
#include "engine/session/session.hpp"

namespace ovik::engine {

using geom::Vec2;
using nlohmann::json;

namespace {

// More candidate objects than this and the side preview shows nothing.
constexpr std::size_t kMaxPreviewObjects = 2000;

bool is_extrim_edge_kind(const doc::EntityKind& kind) {
  return doc::kind_if<doc::Line>(kind) || doc::kind_if<doc::Circle>(kind) || doc::kind_if<doc::Arc>(kind) ||
         doc::kind_if<doc::Ellipse>(kind) || doc::kind_if<doc::LwPolyline>(kind) || doc::kind_if<doc::Spline>(kind);
}

}  // namespace

CommandResult<json> extrim_action(Session& session, const json& args) {
  std::optional<doc::Handle> handle;
  const json* edge_arg = args.is_object() ? arg_value(args, "edge") : nullptr;
  if (edge_arg && !edge_arg->is_null()) {
    std::optional<doc::Handle> h;
    if (edge_arg->is_string()) h = doc::parse_handle_hex(edge_arg->get_ref<const std::string&>());
    if (!h) return std::unexpected(invalid_params("extrim", "`edge` must be an object handle (a hex string such as \"1A2\")"));
    handle = h;
  } else {
    std::vector<doc::Handle> selection;
    if (const DocumentSlot* slot = active_slot(session)) selection = slot_visible_selection(*slot);
    CommandResult<std::vector<doc::Handle>> handles = handles_arg(args, selection);
    if (!handles) return std::unexpected(std::move(handles.error()));
    if (handles->empty()) return std::unexpected(invalid_params("extrim", "`edge` is required"));
    if (handles->size() > 1) return std::unexpected(invalid_params("extrim", "give exactly one cutting edge"));
    handle = handles->front();
  }
  const std::optional<Vec2> side_point =
      args.is_object() ? opt_point_arg(args, "side", typed_point_reader(session)) : std::nullopt;
  if (!side_point) return std::unexpected(invalid_params("extrim", "`side` ([x, y]) is required"));
  CommandResult<ExtrimEdge> edge = build_extrim_edge(session, *handle);
  if (!edge) return std::unexpected(std::move(edge.error()));
  const std::optional<TrimSide> side = extrim_side_of_point(*edge, *side_point);
  if (!side) return std::unexpected(invalid_params("extrim", "pick the side away from the cutting edge"));
  return run_extended_trim(session, *edge, *side);
}

void ExtrimMachine::set_edge(Session& session, doc::Handle handle) {
  CommandResult<ExtrimEdge> edge = build_extrim_edge(session, handle);
  if (!edge) {
    print_line(session, edge.error().to_string());
    return;
  }
  edge_ = std::move(*edge);
  left_cache_.reset();
  right_cache_.reset();
}

StepResult ExtrimMachine::machine_start(Session& session) {
  const DocumentSlot* slot = active_slot(session);
  if (!slot || !session.settings->profile.pickfirst) return Step::Continue;
  const std::vector<doc::Handle> picked = slot_visible_selection(*slot);
  if (picked.size() != 1) return Step::Continue;
  const std::shared_ptr<const doc::Entity> e = doc::find_entity(*slot->drawing, picked.front());
  if (!e || !is_extrim_edge_kind(e->kind)) return Step::Continue;
  set_edge(session, picked.front());
  return Step::Continue;
}

Prompt ExtrimMachine::machine_prompt(const Session&) const {
  if (!edge_)
    return Prompt("Select the cutting edge (line, arc, circle, ellipse, polyline or spline)",
                  PromptAccepts{.point = true, .select = true, .enter = true});
  return Prompt("Specify the side to trim on", PromptAccepts{.point = true, .enter = true});
}

StepResult ExtrimMachine::machine_on_input(Session& session, CommandInput input) {
  if (input.is<CommandInput::Enter>()) return Step::Done;
  if (const auto* sel = input.get_if<CommandInput::Selection>()) {
    if (edge_) return Step::Continue;
    if (sel->handles.empty()) {
      print_line(session, "No object found.");
    } else if (sel->handles.size() > 1) {
      print_line(session, "Select exactly one cutting edge.");
    } else {
      set_edge(session, sel->handles.front());
    }
    return Step::Continue;
  }
  const auto* p = input.get_if<CommandInput::Point>();
  if (!p || !edge_) return Step::Continue;
  const std::optional<TrimSide> side = extrim_side_of_point(*edge_, p->point);
  if (!side) {
    print_line(session, "Pick the side away from the cutting edge.");
    return Step::Continue;
  }
  set_selection(session, {});
  CommandResult<json> result = run_extended_trim(session, *edge_, *side);
  if (!result) {
    print_line(session, result.error().to_string());
  } else {
    const auto it = result->find("message");
    print_line(session, it != result->end() && it->is_string() ? it->get<std::string>() : std::string());
  }
  return Step::Done;
}

std::vector<TransientItem> ExtrimMachine::machine_preview_secondary(const Session& session, Vec2 cursor) const {
  if (!edge_) return {};
  const std::optional<TrimSide> side = extrim_side_of_point(*edge_, cursor);
  if (!side) return {};
  std::optional<std::vector<TransientItem>>& cache = *side == TrimSide::Left ? left_cache_ : right_cache_;
  if (!cache) {
    std::vector<TransientItem> items;
    const DocumentSlot* slot = active_slot(session);
    ++searches_;
    CommandResult<TrimSearch> found =
        slot ? find_trim_pieces(*slot->drawing, slot_current_space(*slot), *edge_, *side)
             : CommandResult<TrimSearch>(std::unexpected(no_active_document()));
    if (found && found->candidates.size() <= kMaxPreviewObjects) {
      for (const TrimCandidate& c : found->candidates) {
        for (const TrimPiece& piece : c.pieces) {
          for (const std::vector<Vec2>& part : piece.parts) {
            if (part.size() < 2) continue;
            doc::LwPolyline line;
            for (Vec2 q : part) line.vertices.push_back(geom::BulgeVertex{q});
            items.push_back(doc::make_kind(std::move(line)));
          }
        }
      }
    }
    cache = std::move(items);
  }
  std::vector<TransientItem> out = *cache;
  const double width = 3.0 * pixel_size(session);
  for (TransientItem& item : out)
    if (auto* line = doc::kind_if<doc::LwPolyline>(item)) line->const_width = width;
  return out;
}

MachinePtr new_extrim_machine() { return std::make_unique<ExtrimMachine>(); }

}  // namespace ovik::engine
