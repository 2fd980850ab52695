#pragma once
// The JSON-RPC 2.0 message layer of the automation server: the error value and the two reply
// forms. Replies are JSON values whose members are kept in ascending byte order of their keys,
// so a reply is written `error`, `id`, `jsonrpc` or `id`, `jsonrpc`, `result`.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>

namespace ovik::mcp {

// The error codes the server answers with.
inline constexpr std::int64_t kParseError = -32700;
inline constexpr std::int64_t kInvalidRequest = -32600;
inline constexpr std::int64_t kMethodNotFound = -32601;
inline constexpr std::int64_t kInvalidParams = -32602;
inline constexpr std::int64_t kInternalError = -32603;
inline constexpr std::int64_t kUnknownResource = -32002;

struct RpcError {
  std::int64_t code = 0;
  std::string message;
  std::optional<nlohmann::json> data;  // written only when present
};

// {"error": {"code", "data"?, "message"}, "id": id, "jsonrpc": "2.0"}; a null id where none is known.
nlohmann::json jsonrpc_error_response(nlohmann::json id, RpcError error);
// {"id": id, "jsonrpc": "2.0", "result": result}.
nlohmann::json jsonrpc_success_response(nlohmann::json id, nlohmann::json result);

}  // namespace ovik::mcp
