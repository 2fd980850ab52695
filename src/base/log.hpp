#pragma once
// The logging facade. Messages carry a target named after the library and module
// ("ovik_engine::spatial", "vodle_dwg::worker") and a level. Nothing is written unless a sink
// has been installed; the command-line program installs none, so users only ever see command
// output, results and errors.

#include <fmt/core.h>

#include <functional>
#include <string_view>

namespace ovik::log {

enum class Level { Warn = 1, Debug = 2 };

using Sink = std::function<void(Level, std::string_view target, std::string_view message)>;

// Installs (or, with an empty function, removes) the process-wide sink. `max_level` bounds what
// reaches it: Warn passes only warnings, Debug passes both.
void set_sink(Sink sink, Level max_level = Level::Debug);

// True when a message of this level would reach a sink (cheap: one atomic load).
bool enabled(Level level) noexcept;

void write(Level level, std::string_view target, std::string_view message);

template <class... Args>
void warn(std::string_view target, fmt::format_string<Args...> f, Args&&... args) {
  if (enabled(Level::Warn)) write(Level::Warn, target, fmt::format(f, std::forward<Args>(args)...));
}

template <class... Args>
void debug(std::string_view target, fmt::format_string<Args...> f, Args&&... args) {
  if (enabled(Level::Debug)) write(Level::Debug, target, fmt::format(f, std::forward<Args>(args)...));
}

}  // namespace ovik::log
