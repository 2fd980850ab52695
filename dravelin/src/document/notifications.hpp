#pragma once
// The notes that readers leave in a document: a bounded list and the counts of what did not fit.

#include <cstdint>
#include <string>
#include <vector>

namespace dravelin {

// Kind 3 marks an error; the read summary counts those apart.
inline constexpr std::uint8_t kErrorNotification = 3;

struct Notification {
  std::string message;
  std::uint8_t kind = 0;

  friend bool operator==(const Notification&, const Notification&) = default;
};

struct Notifications {
  static constexpr std::size_t kLimit = 1000;

  std::vector<Notification> entries;  // at most kLimit
  std::uint64_t omitted = 0;          // dropped because the list was full; saturates
  std::uint64_t omitted_errors = 0;   // those of them of kind 3; saturates
};

}  // namespace dravelin
