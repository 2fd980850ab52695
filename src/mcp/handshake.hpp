#pragma once
// The Model Context Protocol handshake: the record of what the server says about itself
// (name, version, the protocol versions it accepts, capabilities, server information and the
// instructions for the agent) and the step that answers `initialize` and `ping`.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ovik::mcp {

enum class HandshakeState : std::uint8_t { New = 0, Initialized = 1, Ready = 2 };

struct McpServer {
  std::string name;
  std::string version;
  std::vector<std::string> protocol_versions;  // most preferred first
  std::optional<std::string> instructions;
  nlohmann::json capabilities;
  std::optional<nlohmann::json> server_info;
  HandshakeState state = HandshakeState::New;

  // Accepts "2025-03-26" only, capabilities {"tools": {}}, no instructions or server information.
  static McpServer make(std::string name, std::string version);
};

McpServer with_capabilities(McpServer server, nlohmann::json capabilities);
// An empty list keeps the versions the record has.
McpServer with_server_info(McpServer server, std::vector<std::string> versions, nlohmann::json info);
void set_instructions(McpServer& server, std::string text);

// The result of `ping` (an empty object) or `initialize` (the chosen protocol version, the
// capabilities, the server information and the instructions); none for every other method,
// which the caller dispatches itself. `initialize` moves the state to initialized.
std::optional<nlohmann::json> mcp_initialize(McpServer& server, std::string_view method,
                                             const nlohmann::json* params);

}  // namespace ovik::mcp
