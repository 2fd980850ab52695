#pragma once
// The error of a command or an automation action. Its display text is what the command line
// prints and what automation results carry.

#include <expected>
#include <string>
#include <string_view>
#include <system_error>
#include <variant>

#include "base/result.hpp"

namespace ovik::engine {

struct CommandError {
  // "unknown command `{name}`"
  struct UnknownCommand {
    std::string name;
    friend bool operator==(const UnknownCommand&, const UnknownCommand&) = default;
  };
  // "command `{command}` is not available right now: {reason}"
  struct NotAvailable {
    std::string command;
    std::string reason;
    friend bool operator==(const NotAvailable&, const NotAvailable&) = default;
  };
  // "invalid parameters for `{command}`: {message}"
  struct InvalidParams {
    std::string command;
    std::string message;
    friend bool operator==(const InvalidParams&, const InvalidParams&) = default;
  };
  // "no active document"
  struct NoActiveDocument {
    friend bool operator==(const NoActiveDocument&, const NoActiveDocument&) = default;
  };
  // The message as it is.
  struct Failed {
    std::string message;
    friend bool operator==(const Failed&, const Failed&) = default;
  };
  // "internal error in `{command}` (the drawing was kept as it was): {message}"
  struct Internal {
    std::string command;
    std::string message;
    friend bool operator==(const Internal&, const Internal&) = default;
  };

  using Kind = std::variant<UnknownCommand, NotAvailable, InvalidParams, NoActiveDocument, Failed, Internal>;
  Kind kind;

  // The display text.
  std::string to_string() const;

  template <class T>
  const T* get_if() const noexcept { return std::get_if<T>(&kind); }
  template <class T>
  bool is() const noexcept { return std::holds_alternative<T>(kind); }

  friend bool operator==(const CommandError&, const CommandError&) = default;
};

template <class T>
using CommandResult = std::expected<T, CommandError>;

inline std::string to_string(const CommandError& e) { return e.to_string(); }

CommandError unknown_command(std::string_view name);
CommandError not_available(std::string_view command, std::string_view reason);
CommandError no_active_document();
CommandError internal_error(std::string_view command, std::string_view message);

// InvalidParams from an action id and a message (copied, or taken over).
CommandError invalid_params(std::string_view command, std::string_view message);
CommandError invalid_params_string(std::string_view command, std::string message);

// Failed with a message shown as it is.
CommandError failed(std::string_view message);
// Failed with the display text of another error.
CommandError failed_from_error(const base::Error& error);
CommandError failed_from_error(const CommandError& error);
CommandError failed_from_error(const std::error_code& error);

// Failed "The array parameters are not valid.": array creation given parameters that make no
// valid array.
CommandError array_params_invalid_error();

}  // namespace ovik::engine
