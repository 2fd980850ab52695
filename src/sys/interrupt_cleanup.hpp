#pragma once
// Temporary files that an interruption removes. While a write is in progress its temporary file
// is on a process-wide list; SIGINT, SIGTERM or SIGHUP unlinks every file on the list and then
// ends the process as the signal would have without us (the default action, so the exit status
// still says which signal it was).
//
// The handler is async-signal-safe: the list is a fixed table of slots claimed with lock-free
// atomics, each holding its own descriptor of the file's folder and the file's name, so the
// handler only compares, exchanges and calls unlinkat(2) and raise(3). It is installed for a
// signal only while that signal has its default action: a signal the process ignores (a
// background job, nohup) stays ignored, and a program that handles one itself keeps its handler.

#include <string_view>

namespace ovik::sys {

// Keeps one temporary file on the list from construction to destruction. Registered before the
// file is created and dropped after it is renamed or removed, so no moment of its life is
// unguarded; unlinking a name that is already gone does no harm. When the table is full (more
// writes at once than it has slots) or the name is too long the file is simply not listed.
class InterruptCleanup {
 public:
  InterruptCleanup() noexcept = default;
  // `folder` is duplicated: the caller may close its own descriptor.
  InterruptCleanup(int folder, std::string_view name) noexcept;
  InterruptCleanup(InterruptCleanup&& other) noexcept;
  InterruptCleanup& operator=(InterruptCleanup&& other) noexcept;
  InterruptCleanup(const InterruptCleanup&) = delete;
  InterruptCleanup& operator=(const InterruptCleanup&) = delete;
  ~InterruptCleanup() { reset(); }

  // Takes the file off the list.
  void reset() noexcept;
  bool listed() const noexcept { return slot_ >= 0; }

 private:
  int slot_ = -1;
};

}  // namespace ovik::sys
