#pragma once
// The headless back-end: a drawing session inside the process that answers every control
// method, confined by the automation file-access policy of the `mcp` sub-command's roots. The
// policy is made current on the thread for exactly one call at a time.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/session/session.hpp"
#include "mcp/backend.hpp"
#include "sys/file_access.hpp"

namespace ovik::mcp {

// The control methods the back-end lists: {method, params summary, description}.
struct MethodRow {
  std::string_view method;
  std::string_view params;
  std::string_view description;
};
std::span<const MethodRow> control_methods();

class HeadlessBackend final : public McpBackend {
 public:
  // The session should already hold the drawing the client starts on.
  HeadlessBackend(engine::Session session, sys::FileAccessPolicyPtr policy);

  CallResult call(std::string_view method, nlohmann::json params) override;
  bool has_ui() const override { return false; }
  std::string describe() const override { return "headless Ovik session"; }
  // A cancelled call stops the session's long work (Lisp evaluation, scripts).
  void watch_cancellation(std::shared_ptr<const std::atomic<bool>> flag) override { session_.interrupt = std::move(flag); }

  engine::Session& session() noexcept { return session_; }
  const sys::FileAccessPolicyPtr& policy() const noexcept { return policy_; }

 private:
  engine::Session session_;
  sys::FileAccessPolicyPtr policy_;
};

// One control method on a session, under whatever policy is current on the thread.
CallResult headless_call(engine::Session& session, std::string_view method, const nlohmann::json& params);

// The command-line state: accept, buffer, history, historyExpanded, keywords, prompt, running.
nlohmann::json cmdline_state(const engine::Session& session);

// How many lines the session has printed in all, the dropped ones included: a mark that the
// 5000/1000 trimming of the output list cannot shift.
std::uint64_t output_lines_pushed(const engine::Session& session);
// The lines printed since the mark, oldest first (those still kept).
nlohmann::json output_since(const engine::Session& session, std::uint64_t mark);

// Whether the current policy lets a render write its image to the path: nothing, or the refusal.
base::Result<void> check_render_write_path(std::string_view path);

}  // namespace ovik::mcp
