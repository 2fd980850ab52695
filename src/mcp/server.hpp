#pragma once
// The automation server: the handshake record joined with one back-end, and the steps from a
// line of input to a reply text: JSON parsing, batches, sorting each message into request,
// notification, response or fault, and the dispatch of the methods the handshake leaves to the
// server (tools and resources). Everything runs on the caller's thread, one line at a time.

#include <nlohmann/json.hpp>

#include <atomic>
#include <cstdint>
#include <deque>
#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mcp/backend.hpp"
#include "mcp/handshake.hpp"
#include "mcp/jsonrpc.hpp"

namespace ovik::mcp {

// The longest line the server reads; a longer one is answered with a parse error and skipped.
inline constexpr std::size_t kMaxLineBytes = std::size_t{256} << 20;
// Arrays and objects may nest this deep (the outermost counting as the first level).
inline constexpr std::size_t kMaxJsonDepth = 127;

// The English base paragraph of the instructions (the catalogue key of its translations).
std::string_view instructions_text();
// The English names of the two resources: "Active drawing", "Command catalog".
std::vector<std::string_view> resource_names();

// The cancellation of requests (the client's `notifications/cancelled`). A cancellation may
// arrive while its request runs: the line loop reads on while the server works and hands each
// such line to `note_cancellation` from its reading thread, which raises the flag the back-end
// watches when the request named is the one in progress, or remembers the request otherwise
// (it may be waiting in line). A cancelled request gets no reply.
struct CancelState {
  std::mutex mutex;
  std::optional<nlohmann::json> running;          // the id of the request in progress
  std::deque<nlohmann::json> cancelled;           // ids cancelled before they ran (the latest 256)
  std::shared_ptr<std::atomic<bool>> flag = std::make_shared<std::atomic<bool>>(false);
};

struct AutomationServer {
  McpServer handshake;
  std::unique_ptr<McpBackend> backend;
  Translate translate = untranslated;
  std::shared_ptr<CancelState> cancel = std::make_shared<CancelState>();
};

// Called with every input line, from any thread: a `notifications/cancelled` line cancels the
// request it names (see CancelState). Other lines are left alone.
void note_cancellation(CancelState& cancel, std::string_view line);

// Name "ovik", version "0.21.0", the tools and resources capabilities, the three protocol
// versions ("2025-06-18" first) and the server information.
AutomationServer new_mcp_server(std::unique_ptr<McpBackend> backend, Translate translate = untranslated);

// The reply text (one line of compact JSON) to one input line, or none. Never fails: faults are
// error replies. A line that is not UTF-8 is a parse error.
std::optional<std::string> handle_line(AutomationServer& server, std::string_view line);
// The reply to a line longer than kMaxLineBytes (a parse error with a null id).
std::string oversized_line_reply();

std::optional<nlohmann::json> handle_value(AutomationServer& server, const nlohmann::json& value);
std::vector<nlohmann::json> handle_batch(AutomationServer& server, const nlohmann::json& elements);
std::optional<nlohmann::json> handle_message(AutomationServer& server, const nlohmann::json& message);
std::expected<nlohmann::json, RpcError> dispatch_method(AutomationServer& server, std::string_view method,
                                                        const nlohmann::json& params);

// Parses one JSON value with the server's rules (nesting limit, no byte-order mark, nothing but
// white space after it); the reader's description of the fault otherwise.
std::expected<nlohmann::json, std::string> parse_message_text(std::string_view text);

}  // namespace ovik::mcp
