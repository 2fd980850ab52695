#include "mcp/jsonrpc.hpp"

namespace ovik::mcp {

nlohmann::json jsonrpc_error_response(nlohmann::json id, RpcError error) {
  nlohmann::json inner = nlohmann::json::object();
  inner["code"] = error.code;
  inner["message"] = std::move(error.message);
  if (error.data) inner["data"] = std::move(*error.data);
  nlohmann::json reply = nlohmann::json::object();
  reply["jsonrpc"] = "2.0";
  reply["id"] = std::move(id);
  reply["error"] = std::move(inner);
  return reply;
}

nlohmann::json jsonrpc_success_response(nlohmann::json id, nlohmann::json result) {
  nlohmann::json reply = nlohmann::json::object();
  reply["jsonrpc"] = "2.0";
  reply["id"] = std::move(id);
  reply["result"] = std::move(result);
  return reply;
}

}  // namespace ovik::mcp
