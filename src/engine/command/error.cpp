#include "engine/command/error.hpp"

#include <fmt/core.h>

namespace ovik::engine {

std::string CommandError::to_string() const {
  struct Display {
    std::string operator()(const UnknownCommand& e) const { return fmt::format("unknown command `{}`", e.name); }
    std::string operator()(const NotAvailable& e) const {
      return fmt::format("command `{}` is not available right now: {}", e.command, e.reason);
    }
    std::string operator()(const InvalidParams& e) const {
      return fmt::format("invalid parameters for `{}`: {}", e.command, e.message);
    }
    std::string operator()(const NoActiveDocument&) const { return "no active document"; }
    std::string operator()(const Failed& e) const { return e.message; }
    std::string operator()(const Internal& e) const {
      return fmt::format("internal error in `{}` (the drawing was kept as it was): {}", e.command, e.message);
    }
  };
  return std::visit(Display{}, kind);
}

CommandError unknown_command(std::string_view name) { return {CommandError::UnknownCommand{std::string(name)}}; }

CommandError not_available(std::string_view command, std::string_view reason) {
  return {CommandError::NotAvailable{std::string(command), std::string(reason)}};
}

CommandError no_active_document() { return {CommandError::NoActiveDocument{}}; }

CommandError internal_error(std::string_view command, std::string_view message) {
  return {CommandError::Internal{std::string(command), std::string(message)}};
}

CommandError invalid_params(std::string_view command, std::string_view message) {
  return {CommandError::InvalidParams{std::string(command), std::string(message)}};
}

CommandError invalid_params_string(std::string_view command, std::string message) {
  return {CommandError::InvalidParams{std::string(command), std::move(message)}};
}

CommandError failed(std::string_view message) { return {CommandError::Failed{std::string(message)}}; }

CommandError failed_from_error(const base::Error& error) { return failed(error.message); }

CommandError array_params_invalid_error() { return failed("The array parameters are not valid."); }

CommandError failed_from_error(const CommandError& error) { return failed(error.to_string()); }

CommandError failed_from_error(const std::error_code& error) { return failed(error.message()); }

}  // namespace ovik::engine
