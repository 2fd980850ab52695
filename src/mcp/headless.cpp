#include "mcp/headless.hpp"

#include <fmt/core.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <new>

#include "base/base64.hpp"
#include "base/strings.hpp"
#include "doc/drawing.hpp"
#include "engine/command/actions.hpp"
#include "engine/command/cmdline.hpp"
#include "engine/command/guard.hpp"
#include "engine/command/registry.hpp"
#include "engine/command/state.hpp"
#include "engine/document/edit.hpp"
#include "engine/input/input.hpp"
#include "engine/session/output.hpp"
#include "mcp/render_args.hpp"
#include "render/build.hpp"
#include "render/export_png.hpp"
#include "render/png.hpp"
#include "engine/document/view.hpp"
#include "engine/session/profile.hpp"
#include "sys/files.hpp"

namespace ovik::mcp {
namespace {

using nlohmann::json;

constexpr std::array<MethodRow, 12> kMethods{{
    {"cmdline.input", "{text}",
     "Type a line at the command line exactly like a user (commands, prompts, keywords; empty = Enter)."},
    {"cmdline.script", "{text}", "Run a multi-line script, like a .scr file."},
    {"cmdline.key", "{key: \"enter\"|\"escape\"}", "Press Enter or Escape at the command line."},
    {"cmdline.state", "", "Current prompt, keywords, accepted input kinds and history tail."},
    {"engine.execute", "{command, params}", "Run any command with JSON parameters. Never opens a dialog."},
    {"engine.commands", "", "Every command: id, label, menu path, shortcut, aliases, params doc, enabled."},
    {"drawing.inspect", "{entities?, limit?}", "Drawing summary and entities with handles and geometry."},
    {"ui.render", "{path?, width?, height?, fit?, window?, background?, plot_style?}",
     "Render the drawing; replies pngBase64."},
    {"app.open", "{path}", "Open a drawing."},
    {"app.save", "{path?}", "Save the drawing (Save As with a path)."},
    {"control.methods", "", "This list."},
    {"ping", "", "Replies \"pong\"."},
}};

constexpr std::size_t kHistoryLines = 20;

std::string text_param(const json& params) {
  if (!params.is_object()) return {};
  const auto it = params.find("text");
  return it != params.end() && it->is_string() ? it->get<std::string>() : std::string();
}

CallResult action(engine::Session& session, std::string_view id, const json& args) {
  engine::CommandResult<json> r = engine::execute_action(session, id, args);
  if (!r) return std::unexpected(r.error().to_string());
  return std::move(*r);
}

// The state after a typed line or key, with what the call printed and the refusal, if any.
json line_result(engine::Session& session, std::uint64_t mark, const engine::CommandResult<void>& outcome) {
  std::optional<std::string> error;
  if (!outcome) {
    error = outcome.error().to_string();
    engine::print_line(session, *error);
  }
  json result = cmdline_state(session);
  result["output"] = output_since(session, mark);
  if (error) result["error"] = *error;
  return result;
}

json catalog_entry_value(const engine::CatalogEntry& e) {
  json entry = {{"id", e.id},
                {"label", e.title},
                {"menu", e.menu},
                {"shortcut", e.shortcut ? json(*e.shortcut) : json()},
                {"aliases", e.aliases},
                {"params", e.params},
                {"interactive", e.interactive},
                {"enabled", e.enabled}};
  if (!e.enabled) entry["disabledReason"] = e.disabled_reason.value_or(std::string());
  return entry;
}

constexpr std::uint32_t kMinSide = 16;
constexpr std::uint32_t kMaxSide = 8192;

// A pixel side from a JSON number: NaN gives the smallest side, the fraction is dropped.
std::uint32_t clamp_side(double v) {
  if (std::isnan(v)) return kMinSide;
  return static_cast<std::uint32_t>(std::clamp(std::trunc(v), double(kMinSide), double(kMaxSide)));
}

std::optional<double> number_member(const json& params, const char* key) {
  if (!params.is_object()) return std::nullopt;
  const auto it = params.find(key);
  if (it == params.end() || !it->is_number()) return std::nullopt;
  return it->get<double>();
}

// Two points of two finite numbers each that span a box of positive width and height.
std::optional<render::ExportWindow> window_param(const json& params) {
  if (!params.is_object()) return std::nullopt;
  const auto it = params.find("window");
  if (it == params.end() || !it->is_array() || it->size() != 2) return std::nullopt;
  double c[4];
  for (std::size_t p = 0; p < 2; ++p) {
    const json& point = (*it)[p];
    if (!point.is_array() || point.size() != 2) return std::nullopt;
    for (std::size_t k = 0; k < 2; ++k) {
      if (!point[k].is_number()) return std::nullopt;
      c[2 * p + k] = point[k].get<double>();
      if (!std::isfinite(c[2 * p + k])) return std::nullopt;
    }
  }
  const render::ExportWindow w{std::min(c[0], c[2]), std::min(c[1], c[3]), std::max(c[0], c[2]),
                               std::max(c[1], c[3])};
  if (!(w.x1 - w.x0 > 0.0 && w.y1 - w.y0 > 0.0)) return std::nullopt;
  return w;
}

// The window shown in the asked sides, the missing one following the window's shape. A side that
// shape would push past the largest is held there and the other follows, so no request can ask
// for a raster of gigabytes.
render::RasterView window_view(const render::ExportWindow& w, const json& params) {
  const auto side = [&](const char* key) -> std::optional<std::uint32_t> {
    if (const auto v = number_member(params, key)) return clamp_side(*v);
    return std::nullopt;
  };
  const geom::Vec2 lo{w.x0, w.y0}, hi{w.x1, w.y1};
  render::RasterView v = render::size_render_view(lo, hi, side("width"), side("height"));
  if (v.height > kMaxSide) v = render::size_render_view(lo, hi, std::nullopt, kMaxSide);
  if (v.width > kMaxSide) v = render::size_render_view(lo, hi, kMaxSide, std::nullopt);
  if (v.width > kMaxSide || v.height > kMaxSide)
    v = render::fit_render_view(lo, hi, std::min(v.width, kMaxSide), std::min(v.height, kMaxSide), 0.0);
  return v;
}

// Writes the image, creating the missing folders; the outermost folder it made, if any.
base::Result<std::optional<std::filesystem::path>> write_png_file(const std::string& given, std::string_view bytes) {
  const std::filesystem::path target{given};
  base::Result<std::optional<std::filesystem::path>> created = sys::create_missing_folders(target);
  if (!created) return created;
  if (base::Result<void> written = sys::write_file_atomic(target, bytes); !written)
    return base::fail(fmt::format("{}: {}", given, written.error().message));
  return created;
}

CallResult render_picture(engine::Session& session, const json& params) {
  const std::uint32_t width = clamp_side(number_member(params, "width").value_or(1600.0));
  const std::uint32_t height = clamp_side(number_member(params, "height").value_or(1000.0));
  const doc::Drawing* drawing = engine::active_drawing(session);
  const engine::DocumentSlot* slot = engine::active_slot(session);
  if (!drawing || !slot) return std::unexpected(engine::no_active_document().to_string());
  const std::optional<render::ExportWindow> window = window_param(params);
  std::expected<RenderArgs, std::string> args = parse_render_args(*drawing, params);
  if (!args) return std::unexpected(std::move(args.error()));

  // The display list draws every object with its own properties; a picture that claimed a named
  // table's colours and weights without them would mislead the caller.
  if (args->plot_style && args->plot_style->name != none_plot_style_table().name)
    return std::unexpected(fmt::format("the plot style table {} is not available in this build: use `plot_style` none",
                                       args->plot_style->name));

  render::RenderOptions options = render::export_render_options();
  if (window) options.window = render::RenderOptions::Window{window->x0, window->y0, window->x1, window->y1};
  options.show_lineweights = session.settings->profile.lwdisplay;
  options.show_transparency = false;
  const render::DisplayList list = render::build_display_list(*drawing, options);

  std::optional<bool> fit;
  if (params.is_object())
    if (const auto it = params.find("fit"); it != params.end() && it->is_boolean()) fit = it->get<bool>();
  render::RasterView view;
  if (window) {
    view = window_view(*window, params);
  } else if (fit.value_or(true)) {
    view = render::fit_render_view(list.bounds_min, list.bounds_max, width, height, 0.05);
  } else {
    const engine::View current = engine::current_view(*slot);
    view = render::RasterView{current.center.x, current.center.y, height / std::max(current.height, 1e-12), width,
                              height};
  }

  render::RasterStyle style;
  style.base_width = 1.0f;
  style.px_per_mm = 0.0f;
  style.background[0] = args->background.r;
  style.background[1] = args->background.g;
  style.background[2] = args->background.b;
  style.antialias = true;
  const std::optional<render::Pixmap> pixmap = render::rasterize_display_list(list, view, style);
  if (!pixmap) return std::unexpected(std::string("render failed"));
  std::expected<std::string, std::string> png = render::encode_pixmap_png(*pixmap);
  if (!png) return std::unexpected(std::string("render failed"));

  json warnings = json::array();
  for (const std::string& w : list.warnings) warnings.push_back(w);
  json result = {{"pngBase64", base::encode_base64(*png)},
                 {"width", pixmap->width},
                 {"height", pixmap->height},
                 {"truncated", list.truncated},
                 {"warnings", std::move(warnings)}};

  if (params.is_object()) {
    if (const auto path = params.find("path"); path != params.end() && path->is_string()) {
      const std::string& given = path->get_ref<const std::string&>();
      if (base::Result<void> allowed = check_render_write_path(given); !allowed)
        return std::unexpected(std::move(allowed.error().message));
      auto written = write_png_file(given, *png);
      if (!written) return std::unexpected(std::move(written.error().message));
      if (*written) result["createdFolder"] = (*written)->string();
    }
  }
  return result;
}

// A picture too large for the memory at hand fails this one call; the server goes on.
CallResult render(engine::Session& session, const json& params) {
  try {
    return render_picture(session, params);
  } catch (const std::bad_alloc&) {
    return std::unexpected(std::string("render failed"));
  }
}

}  // namespace

std::span<const MethodRow> control_methods() { return kMethods; }

HeadlessBackend::HeadlessBackend(engine::Session session, sys::FileAccessPolicyPtr policy)
    : session_(std::move(session)), policy_(std::move(policy)) {}

CallResult HeadlessBackend::call(std::string_view method, json params) {
  return sys::with_automation_policy(policy_, [&] { return headless_call(session_, method, params); });
}

std::uint64_t output_lines_pushed(const engine::Session& session) {
  const engine::OutputState& out = *session.output;
  // Once lines have been dropped, the first line of the list is the note that says so.
  const std::uint64_t kept = out.lines.size() - (out.dropped > 0 && !out.lines.empty() ? 1 : 0);
  return out.dropped + kept;
}

json output_since(const engine::Session& session, std::uint64_t mark) {
  const engine::OutputState& out = *session.output;
  const std::uint64_t pushed = output_lines_pushed(session);
  const std::uint64_t note = out.dropped > 0 && !out.lines.empty() ? 1 : 0;
  const std::uint64_t kept = out.lines.size() - note;
  const std::uint64_t wanted = pushed > mark ? std::min(pushed - mark, kept) : 0;
  json lines = json::array();
  for (std::size_t i = out.lines.size() - wanted; i < out.lines.size(); ++i) lines.push_back(out.lines[i]);
  return lines;
}

json cmdline_state(const engine::Session& session) {
  json state = json::object();
  const std::optional<engine::Prompt> prompt = engine::pending_prompt(session);
  state["prompt"] = engine::command_line_prompt(session);
  state["running"] = session.command->active_command ? json(session.command->active_command->name) : json();
  json keywords = json::array();
  json accept;
  if (prompt) {
    for (const std::string& k : prompt->keywords) keywords.push_back(k);
    accept = json{{"point", prompt->accepts.point},
                  {"number", prompt->accepts.number},
                  {"text", prompt->accepts.text},
                  {"select", prompt->accepts.select},
                  {"enter", prompt->accepts.enter}};
  }
  state["keywords"] = std::move(keywords);
  state["accept"] = std::move(accept);
  state["buffer"] = "";
  const std::vector<std::string>& lines = session.output->lines;
  const std::size_t from = lines.size() > kHistoryLines ? lines.size() - kHistoryLines : 0;
  json history = json::array();
  for (std::size_t i = from; i < lines.size(); ++i) history.push_back(lines[i]);
  state["history"] = std::move(history);
  state["historyExpanded"] = false;
  return state;
}

base::Result<void> check_render_write_path(std::string_view path) {
  const sys::FileAccessPolicyPtr policy = sys::current_file_access_policy();
  if (!policy) return {};
  const std::filesystem::path given{std::string(path)};
  base::Result<std::filesystem::path> resolved = sys::resolve_policy_path(given, *policy);
  if (!resolved) return std::unexpected(std::move(resolved.error()));
  if (!policy->write_root) {
    return base::fail(fmt::format("automation filesystem access is not granted: write authority is absent: {}", path));
  }
  const std::filesystem::path& root = *policy->write_root;
  const auto within = [&](const std::filesystem::path& p) {
    auto r = root.begin();
    auto q = p.begin();
    for (; r != root.end(); ++r, ++q) {
      if (q == p.end() || *q != *r) return false;
    }
    return true;
  };
  if (!within(*resolved)) {
    return base::fail(fmt::format("automation path rejected: outside the write root {}: {}", root.native(), path));
  }
  if (*resolved == root) {
    return base::fail(fmt::format("automation path rejected: the write root itself cannot be written: {}", path));
  }
  std::filesystem::path parent = given.parent_path();
  if (parent.empty()) parent = ".";
  base::Result<std::filesystem::path> parent_resolved = sys::resolve_policy_path(parent, *policy);
  if (!parent_resolved) return std::unexpected(std::move(parent_resolved.error()));
  if (!within(*parent_resolved)) {
    return base::fail(fmt::format("automation path rejected: stands outside the write root {}: {}", root.native(), path));
  }
  return {};
}

CallResult headless_call(engine::Session& session, std::string_view method, const json& params) {
  if (method == "cmdline.input") {
    const std::uint64_t mark = output_lines_pushed(session);
    const engine::CommandResult<void> outcome = engine::submit_line(session, text_param(params));
    return line_result(session, mark, outcome);
  }
  if (method == "cmdline.key") {
    const std::uint64_t mark = output_lines_pushed(session);
    std::string key;
    if (params.is_object()) {
      if (const auto it = params.find("key"); it != params.end() && it->is_string()) key = it->get<std::string>();
    }
    if (base::iequals_ascii(key, "esc") || base::iequals_ascii(key, "escape")) {
      engine::cancel_command(session);
      return line_result(session, mark, {});
    }
    const engine::CommandResult<void> outcome =
        engine::parse_input(session, engine::CommandInput{engine::CommandInput::Enter{}});
    return line_result(session, mark, outcome);
  }
  if (method == "cmdline.script") {
    const std::uint64_t mark = output_lines_pushed(session);
    const engine::CommandResult<void> outcome = engine::run_script(session, text_param(params));
    if (!outcome) return std::unexpected(outcome.error().to_string());
    return json{{"output", output_since(session, mark)}, {"state", cmdline_state(session)}};
  }
  if (method == "cmdline.state") return cmdline_state(session);
  if (method == "engine.execute" || method == "command") {
    const auto command = params.is_object() ? params.find("command") : params.end();
    if (!params.is_object() || command == params.end() || !command->is_string()) {
      return std::unexpected(std::string("missing `command`"));
    }
    const auto p = params.find("params");
    const json args = p == params.end() || p->is_null() ? json::object() : *p;
    return action(session, command->get_ref<const std::string&>(), args);
  }
  if (method == "drawing.inspect" || method == "document.inspect") return action(session, "drawing.inspect", params);
  if (method == "app.open") {
    const auto path = params.is_object() ? params.find("path") : params.end();
    if (!params.is_object() || path == params.end() || !path->is_string()) {
      return std::unexpected(std::string("missing path"));
    }
    return action(session, "open", json{{"path", *path}});
  }
  if (method == "app.save") {
    const bool save_as = params.is_object() && params.contains("path");
    return action(session, save_as ? "saveas" : "qsave", params);
  }
  if (method == "engine.commands") {
    json list = json::array();
    for (const engine::ActionDescriptor& d : engine::all_actions()) {
      list.push_back(catalog_entry_value(engine::catalog_entry(d, session)));
    }
    return list;
  }
  if (method == "control.methods") {
    json list = json::array();
    for (const MethodRow& row : kMethods) {
      list.push_back(json{{"method", row.method}, {"params", row.params}, {"description", row.description}});
    }
    return list;
  }
  if (method == "ping") return json("pong");
  if (method == "ui.screenshot") return std::unexpected(std::string("no UI in headless mode; use render"));
  if (method == "ui.render") return render(session, params);
  return std::unexpected(
      fmt::format("unknown method `{}`; `control.methods` lists them (docs/control-protocol.md)", method));
}

}  // namespace ovik::mcp
