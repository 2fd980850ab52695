#include "base/log.hpp"

#include <atomic>
#include <mutex>

namespace ovik::log {
namespace {

std::atomic<int> g_max_level{0};  // 0: no sink
std::mutex g_mutex;
Sink& sink_slot() {
  static Sink sink;
  return sink;
}

}  // namespace

void set_sink(Sink sink, Level max_level) {
  std::lock_guard lock(g_mutex);
  const bool has = static_cast<bool>(sink);
  sink_slot() = std::move(sink);
  g_max_level.store(has ? static_cast<int>(max_level) : 0, std::memory_order_release);
}

bool enabled(Level level) noexcept {
  return static_cast<int>(level) <= g_max_level.load(std::memory_order_acquire);
}

void write(Level level, std::string_view target, std::string_view message) {
  std::lock_guard lock(g_mutex);
  if (auto& s = sink_slot(); s && static_cast<int>(level) <= g_max_level.load(std::memory_order_relaxed))
    s(level, target, message);
}

}  // namespace ovik::log
