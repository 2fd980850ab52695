// The frame of an image export and the handle chaining of `run --cmd` steps.

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>

#include "cli/subcommands.hpp"
#include "doc/drawing.hpp"
#include "doc/placement.hpp"
#include "engine/document/edit.hpp"
#include "engine/session/document.hpp"
#include "engine/session/profile.hpp"
#include "engine/session/session.hpp"

namespace ovik::cli {
namespace {

// The stored model-space view of a document, if it has one.
std::optional<ModelView> slot_model_view(const engine::DocumentSlot& slot) {
  for (const auto& [space, view] : slot.views)
    if (!space) return ModelView{view.center.x, view.center.y, view.height, view.twist};
  return std::nullopt;
}

// The rectangle the current view shows on the session's screen (the twist is not used).
WindowRect current_view_rect(const engine::Session& session, const ModelView& v) {
  const double half_h = v.height / 2.0;
  const double half_w = session.settings->view_width_px * v.height / std::max(session.settings->view_height_px, 1.0) / 2.0;
  return WindowRect{std::min(v.cx - half_w, v.cx + half_w), std::min(v.cy - half_h, v.cy + half_h),
                    std::max(v.cx - half_w, v.cx + half_w), std::max(v.cy - half_h, v.cy + half_h)};
}

// Exact comparison: a NaN never equals anything.
bool same_model_view(const ModelView& a, const ModelView& b) {
  return a.cx == b.cx && a.cy == b.cy && a.height == b.height && a.twist == b.twist;
}

constexpr unsigned kHandleWalkDepth = 16;

struct HandleWalk {
  const doc::Drawing* drawing = nullptr;
  std::vector<doc::Handle> found;

  void object_members(const nlohmann::json& value, unsigned level) {
    for (const auto& [key, member] : value.items()) {
      if (is_handle_key(key)) strict(member, level + 1);
      else open(member, level + 1);
    }
  }

  void open(const nlohmann::json& value, unsigned level) {
    if (level > kHandleWalkDepth) return;
    if (value.is_array()) {
      for (const auto& e : value) open(e, level + 1);
    } else if (value.is_object()) {
      object_members(value, level);
    }
  }

  void strict(const nlohmann::json& value, unsigned level) {
    if (level > kHandleWalkDepth) return;
    if (value.is_string()) {
      const std::optional<doc::Handle> h = doc::parse_handle_hex(value.get_ref<const std::string&>());
      if (h && drawing && doc::find_entity(*drawing, *h)) found.push_back(*h);
    } else if (value.is_array()) {
      for (const auto& e : value) strict(e, level + 1);
    } else if (value.is_object()) {
      object_members(value, level);
    }
  }
};

}  // namespace

std::vector<ViewSnapshot> snapshot_model_views(const engine::Session& session) {
  std::vector<ViewSnapshot> list;
  list.reserve(session.documents.size());
  for (const engine::DocumentSlot& slot : session.documents) list.push_back({slot.id, slot_model_view(slot)});
  return list;
}

base::Result<std::optional<WindowRect>> resolve_export_frame(const engine::Session& session, Framing framing,
                                                             const std::optional<WindowRect>& window,
                                                             const std::vector<ViewSnapshot>* snapshots) {
  using Frame = std::optional<WindowRect>;
  const engine::DocumentSlot* slot = engine::active_slot(session);
  const std::optional<ModelView> now = slot ? slot_model_view(*slot) : std::nullopt;
  switch (framing) {
    case Framing::Window: return window;
    case Framing::Extents: return Frame{};
    case Framing::Current:
      if (!now) return base::fail("--view current: the drawing has no model-space view");
      return Frame{current_view_rect(session, *now)};
    case Framing::Auto: break;
  }
  if (!snapshots || !slot) return Frame{};
  const auto snap = std::find_if(snapshots->begin(), snapshots->end(),
                                 [&](const ViewSnapshot& s) { return s.document_id == slot->id; });
  if (snap == snapshots->end()) return Frame{};
  bool changed = false;
  if (!snap->view) changed = now.has_value();
  else changed = !now || !same_model_view(*snap->view, *now);
  if (!changed || !now) return Frame{};
  return Frame{current_view_rect(session, *now)};
}

bool is_handle_key(std::string_view name) {
  static constexpr std::array<std::string_view, 18> kKeys{
      "arc",     "clip",    "line",    "refs",    "parts",    "handle",   "insert",   "source",    "blocks",
      "handles", "members", "objects", "matches", "viewport", "boundary", "entities", "viewports", "selection"};
  return std::find(kKeys.begin(), kKeys.end(), name) != kKeys.end();
}

base::Result<nlohmann::json> substitute_last_handle(const nlohmann::json& args, std::optional<doc::Handle> remembered,
                                                    std::string_view id) {
  bool missing = false;
  const std::string text = remembered ? doc::handle_hex(*remembered) : std::string();
  // Recursion follows the arguments' own nesting, which the JSON reader bounds.
  const auto substitute = [&](const auto& self, const nlohmann::json& v) -> nlohmann::json {
    if (v.is_string()) {
      if (v.get_ref<const std::string&>() != "{last}") return v;
      if (!remembered) missing = true;
      return text;
    }
    if (v.is_array()) {
      nlohmann::json out = nlohmann::json::array();
      for (const auto& e : v) out.push_back(self(self, e));
      return out;
    }
    if (v.is_object()) {
      nlohmann::json out = nlohmann::json::object();
      for (const auto& [key, member] : v.items()) out[key] = self(self, member);
      return out;
    }
    return v;
  };
  nlohmann::json out = substitute(substitute, args);
  if (missing) {
    return base::fail("--cmd " + std::string(id) +
                      ": `{last}` needs an earlier --cmd in this run to have returned a handle");
  }
  return out;
}

std::vector<doc::Handle> collect_result_handles(const engine::Session& session, const nlohmann::json& result) {
  HandleWalk walk;
  walk.drawing = engine::active_drawing(session);
  const bool all_strings =
      result.is_array() && std::all_of(result.begin(), result.end(), [](const nlohmann::json& e) { return e.is_string(); });
  if (result.is_string() || all_strings) walk.strict(result, 0);
  else if (result.is_object() || result.is_array()) walk.open(result, 0);
  return std::move(walk.found);
}

std::optional<doc::Handle> update_remembered_handle(std::optional<doc::Handle> remembered,
                                                    std::optional<std::uint64_t> before,
                                                    std::optional<std::uint64_t> after,
                                                    const std::vector<doc::Handle>* collected) {
  if (before != after) remembered.reset();
  if (collected && !collected->empty()) remembered = collected->back();
  return remembered;
}

}  // namespace ovik::cli
