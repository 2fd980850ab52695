#pragma once
// The back-end of the automation server: whatever answers the control methods (a dotted method
// name and JSON params in; a JSON result or an error text out). The server never touches a
// drawing session itself; every tool and resource goes through one of these.

#include <nlohmann/json.hpp>

#include <atomic>
#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace ovik::mcp {

using CallResult = std::expected<nlohmann::json, std::string>;

class McpBackend {
 public:
  virtual ~McpBackend() = default;
  // Runs one control method; the params are taken over.
  virtual CallResult call(std::string_view method, nlohmann::json params) = 0;
  // True when the back-end drives an application that has a window.
  virtual bool has_ui() const = 0;
  // One line naming the back-end, for the handshake's instructions.
  virtual std::string describe() const = 0;
  // The flag the server raises, from another thread, when the client cancels the call in
  // progress; a back-end that can stop its work watches it. By default nothing watches it.
  virtual void watch_cancellation(std::shared_ptr<const std::atomic<bool>> /*flag*/) {}
};

// The interface language of the program, handed down by the program that embeds the server:
// the translation of an English text, or the text itself.
using Translate = std::function<std::string(std::string_view english)>;

// Keeps every text English.
std::string untranslated(std::string_view english);

}  // namespace ovik::mcp
