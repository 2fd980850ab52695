#pragma once
// The lines commands print in a session (print_line in engine/session/session.hpp adds them).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ovik::engine {

inline constexpr std::size_t kOutputLineLimit = 5000;
inline constexpr std::size_t kOutputLineDrop = 1000;

struct OutputState {
  // Oldest first, bounded (see print_line).
  std::vector<std::string> lines;
  std::uint64_t dropped = 0;  // lines dropped from the front so far
};

}  // namespace ovik::engine
