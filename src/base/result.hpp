#pragma once
// Error values. Fallible operations return Result<T>; nothing is thrown across libraries.

#include <expected>
#include <string>
#include <utility>

namespace ovik::base {

// A failure with its plain-sentence message (already worded for the user).
struct Error {
  std::string message;

  friend bool operator==(const Error&, const Error&) = default;
};

template <class T>
using Result = std::expected<T, Error>;

// `return fail("`path` is required");`
inline std::unexpected<Error> fail(std::string message) {
  return std::unexpected<Error>(Error{std::move(message)});
}

}  // namespace ovik::base
