#pragma once
// The memory budget of one load of a drawing's attached images, shared by the loading threads.

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string_view>

namespace ovik::sys {

struct ImageBudget {
  static constexpr std::uint64_t kLimit = 2147483648;       // 2048 MB of decoded images
  static constexpr std::uint64_t kReservation = 512000000;  // held by each running load

  std::mutex lock;
  std::condition_variable wake;
  std::uint64_t used = 0;     // decoded bytes so far
  std::uint64_t running = 0;  // loads admitted and not yet finished
};

// The result of an image that the budget did not admit.
inline constexpr std::string_view kImageBudgetSpent = "not loaded (more than 2048 MB of images)";

struct ImageBudgetTicket {
  ImageBudget* budget = nullptr;
  std::uint64_t decoded = 0;  // added to the budget's total on release
};

// Admits a load (waiting while running loads hold the room), or none once the budget is spent.
std::optional<ImageBudgetTicket> acquire_image_budget(ImageBudget& budget);
void release_image_budget(ImageBudgetTicket ticket);

}  // namespace ovik::sys
