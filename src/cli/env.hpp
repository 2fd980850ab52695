#pragma once
// The process environment as the program reads it, and the two text tests that decide how a
// value read from it counts. Values are bytes (POSIX): a value that is not valid UTF-8 is kept
// as it is, and every rule says what such a value does.

#include <string_view>

#include "sys/settings.hpp"

namespace ovik::cli {

// The value of an environment variable, or none when it is not set.
using EnvLookup = sys::EnvironmentLookup;

// Reads the real process environment.
EnvLookup process_env();

// Valid UTF-8 and empty once Unicode white space is removed from both ends.
bool is_blank(std::string_view value) noexcept;

}  // namespace ovik::cli
