#pragma once
// The few POSIX services the file primitives need: owned descriptors, error texts, and paths
// that name an open descriptor.

#include <expected>
#include <string>
#include <utility>

#include "base/result.hpp"

namespace ovik::sys {

// An owned file descriptor, closed when it goes out of scope.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) noexcept : fd_(fd) {}
  UniqueFd(UniqueFd&& o) noexcept : fd_(std::exchange(o.fd_, -1)) {}
  UniqueFd& operator=(UniqueFd&& o) noexcept {
    if (this != &o) reset(std::exchange(o.fd_, -1));
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd() { reset(); }

  int get() const noexcept { return fd_; }
  explicit operator bool() const noexcept { return fd_ >= 0; }
  int release() noexcept { return std::exchange(fd_, -1); }
  void reset(int fd = -1) noexcept;
  // Closes now and reports the error of close() (0 when none).
  int close() noexcept;

 private:
  int fd_ = -1;
};

// The operating system's text for an errno value ("No such file or directory").
std::string errno_text(int err);

// A failure of a file operation: the errno value (0 when the failure is not the system's, such
// as a refusal or a limit) and the text to show.
struct OsError {
  int code = 0;
  std::string message;
};

template <class T>
using OsResult = std::expected<T, OsError>;

// The system's error for an errno value, with its text.
inline OsError os_error(int code) { return OsError{code, errno_text(code)}; }
inline std::unexpected<OsError> os_fail(int code) { return std::unexpected(os_error(code)); }
// A failure of our own, with its text.
inline std::unexpected<OsError> own_fail(std::string message) { return std::unexpected(OsError{0, std::move(message)}); }

// The same failures as plain errors, with the text alone.
inline std::unexpected<base::Error> fail_errno(int code) { return base::fail(errno_text(code)); }
inline std::unexpected<base::Error> fail_os(const OsError& e) { return base::fail(e.message); }

// "/proc/self/fd/N": names what the descriptor refers to, as long as it stays open.
// realpath(3): the canonical path, or the errno of its failure.
std::pair<std::string, int> canonical(const std::string& path);

std::string fd_path(int fd);

// The path the kernel reports for an open descriptor (its folder resolved, no links), or
// empty when it cannot tell.
std::string descriptor_path(int fd);

}  // namespace ovik::sys
