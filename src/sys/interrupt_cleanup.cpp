#include "sys/interrupt_cleanup.hpp"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include <utility>

namespace ovik::sys {
namespace {

// A slot's life: Free -> Filling (its owner writes folder and name) -> Listed -> Free again
// through Filling when the owner drops it, or -> Taken when the handler removes its file; a
// taken slot is never used again (the process is ending).
enum SlotState : int { kFree, kFilling, kListed, kTaken };

// Temporary names are ".ovik-tmp-<pid>-<seq>-<nanos>", well within this.
constexpr std::size_t kNameBytes = 72;
// More writes in progress at once than this is not expected of one process.
constexpr std::size_t kSlots = 128;

struct Slot {
  std::atomic<int> state{kFree};
  int folder = -1;
  char name[kNameBytes] = {};
};

static_assert(std::atomic<int>::is_always_lock_free, "the signal handler needs lock-free atomics");

Slot g_slots[kSlots];

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

void remove_listed_files(int sig) {
  const int saved = errno;
  for (Slot& slot : g_slots) {
    int listed = kListed;
    if (slot.state.compare_exchange_strong(listed, kTaken, std::memory_order_acquire)) {
      ::unlinkat(slot.folder, slot.name, 0);
    }
  }
  errno = saved;
  // SA_RESETHAND put the default action back; the signal, held while this handler runs, ends
  // the process once it returns.
  ::raise(sig);
}

// Installs the handler for each of the signals that still has its default action.
void install_handlers() noexcept {
  for (const int sig : kSignals) {
    struct sigaction current{};
    if (::sigaction(sig, nullptr, &current) != 0) continue;
    if ((current.sa_flags & SA_SIGINFO) != 0 || current.sa_handler != SIG_DFL) continue;
    struct sigaction action{};
    action.sa_handler = &remove_listed_files;
    ::sigemptyset(&action.sa_mask);
    for (const int other : kSignals) ::sigaddset(&action.sa_mask, other);
    action.sa_flags = SA_RESETHAND | SA_RESTART;
    ::sigaction(sig, &action, nullptr);
  }
}

}  // namespace

InterruptCleanup::InterruptCleanup(int folder, std::string_view name) noexcept {
  if (name.empty() || name.size() >= kNameBytes) return;
  install_handlers();
  for (std::size_t i = 0; i < kSlots; ++i) {
    Slot& slot = g_slots[i];
    int free = kFree;
    if (!slot.state.compare_exchange_strong(free, kFilling, std::memory_order_acquire)) continue;
    slot.folder = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
    if (slot.folder < 0) {
      slot.state.store(kFree, std::memory_order_release);
      return;
    }
    std::memcpy(slot.name, name.data(), name.size());
    slot.name[name.size()] = '\0';
    slot.state.store(kListed, std::memory_order_release);
    slot_ = static_cast<int>(i);
    return;
  }
}

InterruptCleanup::InterruptCleanup(InterruptCleanup&& other) noexcept : slot_(std::exchange(other.slot_, -1)) {}

InterruptCleanup& InterruptCleanup::operator=(InterruptCleanup&& other) noexcept {
  if (this != &other) {
    reset();
    slot_ = std::exchange(other.slot_, -1);
  }
  return *this;
}

void InterruptCleanup::reset() noexcept {
  if (slot_ < 0) return;
  Slot& slot = g_slots[static_cast<std::size_t>(std::exchange(slot_, -1))];
  int listed = kListed;
  // When the handler has taken the slot the process is ending: leave it to the handler.
  if (!slot.state.compare_exchange_strong(listed, kFilling, std::memory_order_acquire)) return;
  ::close(std::exchange(slot.folder, -1));
  slot.state.store(kFree, std::memory_order_release);
}

}  // namespace ovik::sys
