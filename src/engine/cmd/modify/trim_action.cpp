// The automation form of TRIM and EXTEND: one object with a pick, a fence or a crossing window,
// without prompts. The JSON default is Standard mode: a pick never erases unless asked to.

#include <nlohmann/json.hpp>

#include <string>

#include "base/strings.hpp"
#include "engine/cmd/modify/transform_actions.hpp"
#include "engine/cmd/modify/trim_extend.hpp"
#include "engine/input/point.hpp"
#include "engine/json_args.hpp"

namespace ovik::engine {

namespace {

using nlohmann::json;

constexpr std::size_t kMaxFencePoints = 10000;

struct TrimExtendArgs {
  CuttingEdges edges;
  bool quick = false;
};

std::optional<std::vector<doc::Handle>> edges_arg(const json& args) {
  const json* v = arg_value(args, "edges");
  if (!v || !v->is_array()) return std::nullopt;
  std::vector<doc::Handle> out;
  for (const json& item : *v) {
    if (!item.is_string()) continue;
    if (const auto h = doc::parse_handle_hex(item.get_ref<const std::string&>())) out.push_back(*h);
  }
  return out;
}

CommandResult<bool> quick_arg(std::string_view id, const json& args) {
  const json* v = arg_value(args, "mode");
  if (!v || v->is_null()) return false;
  if (v->is_string()) {
    const std::string mode = base::to_ascii_lower(v->get_ref<const std::string&>());
    if (mode == "quick") return true;
    if (mode == "standard") return false;
  }
  return std::unexpected(invalid_params(id, "`mode` must be \"quick\" or \"standard\""));
}

CommandResult<bool> edge_mode_arg(std::string_view id, const json& args) {
  const json* v = arg_value(args, "edgeMode");
  if (!v || v->is_null()) return false;
  if (v->is_boolean()) return v->get<bool>();
  if (v->is_string()) {
    std::string mode;
    for (char c : v->get_ref<const std::string&>())
      if (c != ' ' && c != '\t' && c != '-' && c != '_') mode.push_back(base::ascii_lower(c));
    if (mode == "extend") return true;
    if (mode == "none" || mode == "noextend") return false;
  }
  return std::unexpected(invalid_params(id, "`edgeMode` must be \"extend\" or \"none\""));
}

json count_result(bool extend, std::size_t n) { return json{{extend ? "extended" : "trimmed", n}}; }

CommandResult<json> run_trim_extend_action(Session& session, const json& args, bool extend) {
  const std::string_view id = extend ? "extend" : "trim";
  TrimExtendArgs opts;
  if (args.is_object()) {
    opts.edges.edges = edges_arg(args);
    CommandResult<bool> quick = quick_arg(id, args);
    if (!quick) return std::unexpected(std::move(quick.error()));
    opts.quick = *quick;
    CommandResult<bool> extend_edges = edge_mode_arg(id, args);
    if (!extend_edges) return std::unexpected(std::move(extend_edges.error()));
    opts.edges.extend_edges = *extend_edges;
  }
  const PointTextReader reader = typed_point_reader(session);
  if (const json* fence = arg_value(args, "fence"); fence && !fence->is_null()) {
    const auto points = points_arg(args, "fence", reader);
    if (!points || points->size() < 2 || points->size() > kMaxFencePoints)
      return std::unexpected(invalid_params(id, "`fence` needs two or more points [[x,y], ...]"));
    CommandResult<CrossingResult> crossings = fence_crossings(session, *points);
    if (!crossings) return std::unexpected(std::move(crossings.error()));
    CommandResult<std::size_t> n = trim_extend_crossings(session, *crossings, extend, opts.edges, opts.quick);
    if (!n) return std::unexpected(std::move(n.error()));
    return count_result(extend, *n);
  }
  if (const json* crossing = arg_value(args, "crossing"); crossing && !crossing->is_null()) {
    const auto points = points_arg(args, "crossing", reader);
    if (!points || points->size() != 2)
      return std::unexpected(invalid_params(id, "`crossing` needs two corners [[x,y], [x,y]]"));
    CommandResult<std::size_t> n = trim_extend_window(session, (*points)[0], (*points)[1], extend, opts.edges, opts.quick);
    if (!n) return std::unexpected(std::move(n.error()));
    return count_result(extend, *n);
  }
  CommandResult<std::vector<doc::Handle>> handles = modify_objects_arg(session, args);
  if (!handles) return std::unexpected(std::move(handles.error()));
  if (handles->empty()) return std::unexpected(invalid_params(id, "`handle` is required"));
  const doc::Handle handle = handles->front();
  const std::optional<geom::Vec2> pick = args.is_object() ? opt_point_arg(args, "pick", reader) : std::nullopt;
  if (!pick) {
    return std::unexpected(invalid_params(
        id, extend ? "`pick` ([x, y]) is required: point toward the boundary to extend to, selecting the nearer end"
                   : "`pick` ([x, y]) is required: select the portion of the object to trim away"));
  }
  auto done = trim_extend_at_pick(session, handle, *pick, extend, opts.edges, opts.quick);
  if (!done)
    return std::unexpected(
        explain_trim_extend_failure(session, handle, *pick, opts.edges, extend, std::move(done.error().error)));
  if (extend) return json(nullptr);
  return handles_json(*done);
}

}  // namespace

CommandResult<json> trim_action(Session& session, const json& args) { return run_trim_extend_action(session, args, false); }

CommandResult<json> extend_action(Session& session, const json& args) { return run_trim_extend_action(session, args, true); }

}  // namespace ovik::engine
