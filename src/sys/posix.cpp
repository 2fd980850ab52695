#include "sys/posix.hpp"

#include <fmt/core.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace ovik::sys {

void UniqueFd::reset(int fd) noexcept {
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
}

int UniqueFd::close() noexcept {
  if (fd_ < 0) return 0;
  const int rc = ::close(std::exchange(fd_, -1));
  return rc == 0 ? 0 : errno;
}

std::string errno_text(int err) {
  char buf[256];
  // The GNU strerror_r returns the text (possibly not in buf).
  const char* text = ::strerror_r(err, buf, sizeof buf);
  return text ? std::string(text) : fmt::format("error {}", err);
}

std::pair<std::string, int> canonical(const std::string& p) {
  char* r = ::realpath(p.c_str(), nullptr);
  if (!r) return {{}, errno};
  std::string out(r);
  std::free(r);
  return {out, 0};
}

std::string fd_path(int fd) { return fmt::format("/proc/self/fd/{}", fd); }

std::string descriptor_path(int fd) {
  const std::string link = fd_path(fd);
  std::string out(4096, '\0');
  const ssize_t n = ::readlink(link.c_str(), out.data(), out.size());
  if (n <= 0 || static_cast<std::size_t>(n) >= out.size()) return {};
  out.resize(static_cast<std::size_t>(n));
  return out;
}

}  // namespace ovik::sys
