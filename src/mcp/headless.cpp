#include "mcp/headless.hpp"

#include <fmt/core.h>

#include <array>
#include <filesystem>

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
constexpr std::string_view kPngUnavailable = "PNG output is not available in this build";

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

CallResult render(engine::Session& session, const json& params) {
  const doc::Drawing* drawing = engine::active_drawing(session);
  if (!drawing) return std::unexpected(engine::no_active_document().to_string());
  std::expected<RenderArgs, std::string> args = parse_render_args(*drawing, params);
  if (!args) return std::unexpected(std::move(args.error()));
  if (params.is_object()) {
    if (const auto path = params.find("path"); path != params.end() && path->is_string()) {
      if (base::Result<void> allowed = check_render_write_path(path->get_ref<const std::string&>()); !allowed)
        return std::unexpected(std::move(allowed.error().message));
    }
  }
  // The display list, the rasteriser and the PNG encoder are not part of this build, so the
  // pixel size and the window have nothing to act on yet.
  return std::unexpected(std::string(kPngUnavailable));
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
