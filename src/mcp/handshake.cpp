#include "mcp/handshake.hpp"

#include <algorithm>

namespace ovik::mcp {

McpServer McpServer::make(std::string name, std::string version) {
  McpServer s;
  s.name = std::move(name);
  s.version = std::move(version);
  s.protocol_versions = {"2025-03-26"};
  s.capabilities = nlohmann::json{{"tools", nlohmann::json::object()}};
  return s;
}

McpServer with_capabilities(McpServer server, nlohmann::json capabilities) {
  server.capabilities = std::move(capabilities);
  return server;
}

McpServer with_server_info(McpServer server, std::vector<std::string> versions, nlohmann::json info) {
  if (!versions.empty()) server.protocol_versions = std::move(versions);
  server.server_info = std::move(info);
  return server;
}

void set_instructions(McpServer& server, std::string text) { server.instructions = std::move(text); }

std::optional<nlohmann::json> mcp_initialize(McpServer& server, std::string_view method,
                                             const nlohmann::json* params) {
  if (method == "ping") return nlohmann::json::object();
  if (method != "initialize") return std::nullopt;
  // The client's version when we speak it byte for byte, else our preferred one; nothing else
  // of the client's parameters matters to us.
  std::string chosen = server.protocol_versions.empty() ? std::string() : server.protocol_versions.front();
  if (params && params->is_object()) {
    const auto it = params->find("protocolVersion");
    if (it != params->end() && it->is_string()) {
      const std::string& asked = it->get_ref<const std::string&>();
      if (std::ranges::find(server.protocol_versions, asked) != server.protocol_versions.end()) chosen = asked;
    }
  }
  nlohmann::json result = nlohmann::json::object();
  result["protocolVersion"] = std::move(chosen);
  result["capabilities"] = server.capabilities;
  result["serverInfo"] = server.server_info ? *server.server_info : nlohmann::json();
  if (server.instructions) result["instructions"] = *server.instructions;
  server.state = HandshakeState::Initialized;
  return result;
}

}  // namespace ovik::mcp
