#include "mcp/server.hpp"

#include <fmt/core.h>

#include <algorithm>
#include <array>

#include "base/strings.hpp"
#include "base/utf8.hpp"
#include "mcp/tools.hpp"

namespace ovik::mcp {
namespace {

using nlohmann::json;

constexpr std::string_view kInstructions =
    "Ovik is a 2D/3D CAD drafting app that works on DXF and DWG drawings. Coordinates are drawing units, y up. The "
    "fastest path is the command_line tool, typed exactly like the ordinary command line: `line 0,0 10,0 10,5 c`, "
    "`circle 5,2.5 1`, `rectang 0,0 4,3`, `offset 1` then pick, `zoom e`. Or execute with JSON (list_commands shows "
    "ids and params). Verify with inspect_drawing / query_entities and look with render.";

struct ResourceRow {
  std::string_view uri;
  std::string_view name;
  std::string_view method;
};

constexpr std::array<ResourceRow, 2> kResources{{
    {"ovik://drawing", "Active drawing", "drawing.inspect"},
    {"ovik://commands", "Command catalog", "engine.commands"},
}};

constexpr std::string_view kVersion = "0.21.0";

RpcError rpc_error(std::int64_t code, std::string message) { return RpcError{code, std::move(message), std::nullopt}; }

// The nesting depth check runs before the reader so that a deep line is refused in linear time
// without the reader building what it would refuse anyway.
std::optional<std::string> nesting_fault(std::string_view text) {
  std::size_t depth = 0;
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        in_string = false;
      }
      continue;
    }
    if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > kMaxJsonDepth) {
        return fmt::format("nesting deeper than {} levels at byte {}", kMaxJsonDepth, i + 1);
      }
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return std::nullopt;
}

// The reader's text without its exception tag: "[json.exception.parse_error.101] parse error at
// line 1, column 2: ..." becomes "at line 1, column 2: ...".
std::string reader_fault(std::string_view what) {
  if (what.starts_with("[")) {
    const std::size_t close = what.find("] ");
    if (close != std::string_view::npos) what.remove_prefix(close + 2);
  }
  if (what.starts_with("parse error ")) what.remove_prefix(12);
  return std::string(what);
}

json parse_error_reply(std::string_view fault) {
  return jsonrpc_error_response(json(), rpc_error(kParseError, "parse error: " + std::string(fault)));
}

}  // namespace

std::string_view instructions_text() { return kInstructions; }

std::vector<std::string_view> resource_names() { return {kResources[0].name, kResources[1].name}; }

AutomationServer new_mcp_server(std::unique_ptr<McpBackend> backend, Translate translate) {
  McpServer hs = McpServer::make("ovik", std::string(kVersion));
  const json not_changing = {{"listChanged", false}};
  hs = with_capabilities(std::move(hs), json{{"tools", not_changing}, {"resources", not_changing}});
  hs = with_server_info(std::move(hs), {"2025-06-18", "2025-03-26", "2024-11-05"},
                        json{{"name", "ovik"}, {"title", "Ovik"}, {"version", kVersion}});
  AutomationServer server{std::move(hs), std::move(backend), translate ? std::move(translate) : Translate(untranslated)};
  server.backend->watch_cancellation(server.cancel->flag);
  return server;
}

void note_cancellation(CancelState& cancel, std::string_view line) {
  if (line.find("notifications/cancelled") == std::string_view::npos) return;
  const json message = json::parse(line, nullptr, false);
  if (!message.is_object()) return;
  const auto method = message.find("method");
  if (method == message.end() || *method != "notifications/cancelled" || message.contains("id")) return;
  const auto params = message.find("params");
  if (params == message.end() || !params->is_object()) return;
  const auto id = params->find("requestId");
  if (id == params->end() || !(id->is_string() || id->is_number())) return;
  const std::lock_guard lock(cancel.mutex);
  if (cancel.running && *cancel.running == *id) {
    cancel.flag->store(true);
    return;
  }
  cancel.cancelled.push_back(*id);
  if (cancel.cancelled.size() > 256) cancel.cancelled.pop_front();
}

std::expected<json, std::string> parse_message_text(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF")) return std::unexpected(std::string("a byte-order mark is not JSON"));
  if (auto fault = nesting_fault(text)) return std::unexpected(std::move(*fault));
  json value = json::parse(text, nullptr, false);
  if (!value.is_discarded()) return value;
  // Parse again with exceptions only for the wording of the fault.
  try {
    const json strict = json::parse(text);
    (void)strict;
  } catch (const json::exception& e) {
    return std::unexpected(reader_fault(e.what()));
  }
  return std::unexpected(std::string("not a JSON value"));
}

std::string oversized_line_reply() {
  return compact_json(parse_error_reply(fmt::format("the line is longer than {} bytes", kMaxLineBytes)));
}

std::optional<std::string> handle_line(AutomationServer& server, std::string_view line) {
  if (!base::is_valid_utf8(line)) return compact_json(parse_error_reply("the line is not valid UTF-8"));
  const std::string_view text = base::trim(line);
  if (text.empty()) return std::nullopt;
  std::expected<json, std::string> value = parse_message_text(text);
  if (!value) return compact_json(parse_error_reply(value.error()));
  std::optional<json> reply;
  try {
    reply = handle_value(server, *value);
  } catch (const std::exception& e) {
    // A fault of ours must not end the session the client is working in.
    reply = jsonrpc_error_response(json(), rpc_error(kInternalError, fmt::format("internal error: {}", e.what())));
  }
  if (!reply) return std::nullopt;
  return compact_json(*reply);
}

std::optional<json> handle_value(AutomationServer& server, const json& value) {
  if (value.is_array()) {
    if (value.empty()) return jsonrpc_error_response(json(), rpc_error(kInvalidRequest, "empty batch"));
    std::vector<json> replies = handle_batch(server, value);
    if (replies.empty()) return std::nullopt;
    return json(std::move(replies));
  }
  return handle_message(server, value);
}

std::vector<json> handle_batch(AutomationServer& server, const json& elements) {
  std::vector<json> replies;
  for (const json& element : elements) {
    if (std::optional<json> reply = handle_message(server, element)) replies.push_back(std::move(*reply));
  }
  return replies;
}

std::optional<json> handle_message(AutomationServer& server, const json& message) {
  if (!message.is_object()) {
    return jsonrpc_error_response(json(), rpc_error(kInvalidRequest, "message must be an object"));
  }
  const auto method_it = message.find("method");
  const auto id_it = message.find("id");
  if (method_it == message.end() || !method_it->is_string()) {
    if (message.contains("result") || message.contains("error")) return std::nullopt;  // the peer's response
    return jsonrpc_error_response(id_it == message.end() ? json() : *id_it,
                                  rpc_error(kInvalidRequest, "missing `method`"));
  }
  const std::string& method = method_it->get_ref<const std::string&>();
  const auto version = message.find("jsonrpc");
  if (id_it != message.end() && (version == message.end() || *version != "2.0")) {
    return jsonrpc_error_response(*id_it, rpc_error(kInvalidRequest, "`jsonrpc` must be \"2.0\""));
  }
  if (id_it == message.end()) {
    if (method == "notifications/initialized" && server.handshake.state == HandshakeState::Initialized) {
      server.handshake.state = HandshakeState::Ready;
    }
    return std::nullopt;
  }
  const auto params_it = message.find("params");
  const json* params = params_it == message.end() ? nullptr : &*params_it;
  if (method == "initialize") {
    set_instructions(server.handshake, server.translate(kInstructions) + " Backend: " + server.backend->describe() + ".");
  }
  if (std::optional<json> result = mcp_initialize(server.handshake, method, params)) {
    return jsonrpc_success_response(*id_it, std::move(*result));
  }
  CancelState& cancel = *server.cancel;
  {
    const std::lock_guard lock(cancel.mutex);
    if (const auto it = std::find(cancel.cancelled.begin(), cancel.cancelled.end(), *id_it); it != cancel.cancelled.end()) {
      cancel.cancelled.erase(it);
      return std::nullopt;
    }
    cancel.running = *id_it;
    cancel.flag->store(false);
  }
  std::expected<json, RpcError> answer;
  try {
    answer = dispatch_method(server, method, params ? *params : json());
  } catch (...) {
    const std::lock_guard lock(cancel.mutex);
    cancel.running.reset();
    cancel.flag->store(false);
    throw;
  }
  bool cancelled = false;
  {
    const std::lock_guard lock(cancel.mutex);
    cancel.running.reset();
    cancelled = cancel.flag->exchange(false);
  }
  if (cancelled) return std::nullopt;
  if (!answer) return jsonrpc_error_response(*id_it, std::move(answer.error()));
  return jsonrpc_success_response(*id_it, std::move(*answer));
}

std::expected<json, RpcError> dispatch_method(AutomationServer& server, std::string_view method, const json& params) {
  if (method == "tools/list") return tool_catalog(server.backend->has_ui(), server.translate);
  if (method == "tools/call") {
    const auto name = params.is_object() ? params.find("name") : params.end();
    if (!params.is_object() || name == params.end() || !name->is_string()) {
      return std::unexpected(rpc_error(kInvalidParams, "missing tool `name`"));
    }
    const auto args = params.find("arguments");
    std::expected<json, std::string> result =
        call_tool(*server.backend, name->get_ref<const std::string&>(), args == params.end() ? json() : *args,
                  server.translate);
    if (!result) return std::unexpected(rpc_error(kInvalidParams, std::move(result.error())));
    return std::move(*result);
  }
  if (method == "resources/list") {
    json list = json::array();
    for (const ResourceRow& row : kResources) {
      list.push_back(json{{"uri", row.uri}, {"name", server.translate(row.name)}, {"mimeType", "application/json"}});
    }
    return json{{"resources", std::move(list)}};
  }
  if (method == "resources/read") {
    std::string uri;
    if (params.is_object()) {
      if (const auto it = params.find("uri"); it != params.end() && it->is_string()) uri = it->get<std::string>();
    }
    for (const ResourceRow& row : kResources) {
      if (uri != row.uri) continue;
      CallResult answer = server.backend->call(row.method, json::object());
      if (!answer) return std::unexpected(rpc_error(kInternalError, std::move(answer.error())));
      json content = {{"uri", uri}, {"mimeType", "application/json"}, {"text", compact_json(*answer)}};
      return json{{"contents", json::array({std::move(content)})}};
    }
    return std::unexpected(rpc_error(kUnknownResource, fmt::format("unknown resource `{}`", uri)));
  }
  return std::unexpected(rpc_error(kMethodNotFound, fmt::format("method `{}` not found", method)));
}

}  // namespace ovik::mcp
