#pragma once
// The reading end of a FIFO for tests that write into one.

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <string>
#include <thread>

namespace test_fifo {

// Everything a writer puts into the FIFO until it closes its end, read on another thread. The
// reading end is open before this returns, so a writer does not wait for it; a writer that never
// comes gives an empty text after a while instead of a test that hangs.
inline std::future<std::string> read_async(const std::filesystem::path& fifo) {
  const int fd = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  return std::async(std::launch::async, [fd] {
    std::string got;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    char buf[8192];
    while (fd >= 0 && std::chrono::steady_clock::now() < deadline) {
      const ssize_t n = ::read(fd, buf, sizeof buf);
      if (n > 0) {
        got.append(buf, static_cast<std::size_t>(n));
      } else if (n == 0 && !got.empty()) {
        break;  // the writer closed its end
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));  // no writer yet, or no bytes yet
      }
    }
    if (fd >= 0) ::close(fd);
    return got;
  });
}

}  // namespace test_fifo
