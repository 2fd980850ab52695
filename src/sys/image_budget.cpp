#include "sys/image_budget.hpp"

#include "base/numeric.hpp"

namespace ovik::sys {

namespace {

std::uint64_t saturating_mul(std::uint64_t a, std::uint64_t b) {
  return (b != 0 && a > UINT64_MAX / b) ? UINT64_MAX : a * b;
}

}  // namespace

std::optional<ImageBudgetTicket> acquire_image_budget(ImageBudget& budget) {
  std::unique_lock held(budget.lock);
  for (;;) {
    if (budget.used > ImageBudget::kLimit) return std::nullopt;
    const std::uint64_t reserved = saturating_mul(base::saturating_add(budget.running, 1), ImageBudget::kReservation);
    if (budget.running == 0 || base::saturating_add(budget.used, reserved) <= ImageBudget::kLimit) {
      ++budget.running;
      return ImageBudgetTicket{&budget, 0};
    }
    budget.wake.wait(held);
  }
}

void release_image_budget(ImageBudgetTicket ticket) {
  if (!ticket.budget) return;
  ImageBudget& budget = *ticket.budget;
  {
    std::lock_guard held(budget.lock);
    if (budget.running > 0) --budget.running;
    budget.used = base::saturating_add(budget.used, ticket.decoded);
  }
  budget.wake.notify_all();
}

}  // namespace ovik::sys
