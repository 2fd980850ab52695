#include "dwg/child_process.hpp"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/uio.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

namespace ovik::dwg {
namespace {

using Clock = std::chrono::steady_clock;

class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() { close(); }
  int get() const noexcept { return fd_; }
  bool open() const noexcept { return fd_ >= 0; }
  void close() noexcept {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
};

// Keeps SIGPIPE of this thread blocked while the loop writes to the child, and takes back a
// SIGPIPE the writes raised, so that a gone child shows as EPIPE and nothing else.
class SigpipeBlock {
 public:
  SigpipeBlock() {
    sigset_t pipe_set;
    sigemptyset(&pipe_set);
    sigaddset(&pipe_set, SIGPIPE);
    sigset_t pending;
    sigemptyset(&pending);
    sigpending(&pending);
    was_pending_ = sigismember(&pending, SIGPIPE) == 1;
    pthread_sigmask(SIG_BLOCK, &pipe_set, &old_);
  }
  SigpipeBlock(const SigpipeBlock&) = delete;
  SigpipeBlock& operator=(const SigpipeBlock&) = delete;
  ~SigpipeBlock() {
    if (!was_pending_) {
      sigset_t pipe_set;
      sigemptyset(&pipe_set);
      sigaddset(&pipe_set, SIGPIPE);
      const timespec zero{0, 0};
      while (sigtimedwait(&pipe_set, nullptr, &zero) == SIGPIPE) {
      }
    }
    pthread_sigmask(SIG_SETMASK, &old_, nullptr);
  }

 private:
  sigset_t old_{};
  bool was_pending_ = false;
};

// Hands the payload's pages to the pipe instead of copying them into it: the child's read is the
// one copy. The pages stay referenced only until the child has read them or the pipe is gone,
// and both happen before the call that owns the payload returns. Falls back to write().
ssize_t write_some(int fd, std::string_view bytes, bool& splice_ok) {
  const std::size_t n = std::min<std::size_t>(bytes.size(), 1 << 20);
  if (splice_ok) {
    iovec iov{const_cast<char*>(bytes.data()), n};
    const ssize_t r = ::vmsplice(fd, &iov, 1, SPLICE_F_NONBLOCK);
    if (r >= 0 || (errno != EINVAL && errno != ENOSYS)) return r;
    splice_ok = false;
  }
  return ::write(fd, bytes.data(), n);
}

int remaining_ms(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  if (left <= 0) return 0;
  return static_cast<int>(std::min<long long>(left + 1, 60'000));
}

// Waits for the child's exit until the deadline, then kills it and waits without limit.
int reap(pid_t pid, Clock::time_point deadline, bool& exited_zero) {
  int status = 0;
  auto pause = std::chrono::microseconds(50);
  while (true) {
    const pid_t r = ::waitpid(pid, &status, WNOHANG);
    if (r == pid) break;
    if (r < 0 && errno != EINTR) return -1;
    if (r == 0 && Clock::now() >= deadline) {
      ::kill(pid, SIGKILL);
      while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
      }
      break;
    }
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, std::chrono::microseconds(20'000));
  }
  exited_zero = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return 0;
}

}  // namespace

std::expected<ChildRunResult, ChildStartFailure> run_child(const std::string& program,
                                                           const std::vector<std::string>& args,
                                                           std::string_view head, std::string_view payload,
                                                           std::uint64_t output_limit,
                                                           Clock::time_point deadline) {
  // Both pipes close on exec: only the ends put on 0 and 1 reach this child, and no other
  // child started meanwhile (by another thread) holds them open.
  int in_pipe[2];
  int out_pipe[2];
  if (::pipe2(in_pipe, O_CLOEXEC) != 0) return std::unexpected(ChildStartFailure{std::strerror(errno)});
  Fd in_read(in_pipe[0]);
  Fd in_write(in_pipe[1]);
  if (::pipe2(out_pipe, O_CLOEXEC) != 0) return std::unexpected(ChildStartFailure{std::strerror(errno)});
  Fd out_read(out_pipe[0]);
  Fd out_write(out_pipe[1]);
  // Larger pipe buffers stream big payloads with fewer wake-ups; failing that is harmless.
  ::fcntl(in_write.get(), F_SETPIPE_SZ, 1 << 20);
  ::fcntl(out_read.get(), F_SETPIPE_SZ, 1 << 20);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in_read.get(), 0);
  posix_spawn_file_actions_adddup2(&actions, out_write.get(), 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int spawned = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return std::unexpected(ChildStartFailure{std::strerror(spawned)});
  in_read.close();
  out_write.close();
  ::fcntl(in_write.get(), F_SETFL, ::fcntl(in_write.get(), F_GETFL) | O_NONBLOCK);
  ::fcntl(out_read.get(), F_SETFL, ::fcntl(out_read.get(), F_GETFL) | O_NONBLOCK);

  ChildRunResult result;
  {
    SigpipeBlock no_sigpipe;
    std::size_t sent = 0;
    const std::size_t total = head.size() + payload.size();
    if (total == 0) in_write.close();
    std::size_t chunk = 1 << 16;
    bool splice_ok = true;
    while (out_read.open()) {
      pollfd fds[2];
      nfds_t n = 0;
      fds[n++] = {out_read.get(), POLLIN, 0};
      if (in_write.open()) fds[n++] = {in_write.get(), POLLOUT, 0};
      const int timeout = remaining_ms(deadline);
      if (timeout == 0) {
        result.timed_out = true;
        ::kill(pid, SIGKILL);
        break;
      }
      const int ready = ::poll(fds, n, timeout);
      if (ready < 0) {
        if (errno == EINTR) continue;
        result.read_failed = true;
        break;
      }
      if (n == 2 && fds[1].revents != 0) {
        while (sent < total) {
          const std::string_view from = sent < head.size() ? head.substr(sent) : payload.substr(sent - head.size());
          const ssize_t w = sent < head.size() ? ::write(in_write.get(), from.data(), from.size())
                                               : write_some(in_write.get(), from, splice_ok);
          if (w < 0) {
            if (errno == EINTR) continue;
            if (errno != EAGAIN) sent = total;  // the child is gone or stopped reading
            break;
          }
          sent += static_cast<std::size_t>(w);
        }
        if (sent >= total) in_write.close();
      }
      if (fds[0].revents != 0) {
        while (out_read.open()) {
          const std::uint64_t room = output_limit - result.output.size();
          if (room == 0) {
            out_read.close();  // the limit: the child's further writes fail
            break;
          }
          const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(room, chunk));
          const std::size_t at = result.output.size();
          result.output.resize(at + want);
          const ssize_t r = ::read(out_read.get(), result.output.data() + at, want);
          result.output.resize(at + (r > 0 ? static_cast<std::size_t>(r) : 0));
          if (r > 0) {
            if (static_cast<std::size_t>(r) == want) chunk = std::min<std::size_t>(chunk * 2, 1 << 24);
            continue;
          }
          if (r == 0) {
            out_read.close();
          } else if (errno == EINTR) {
            continue;
          } else if (errno != EAGAIN) {
            result.read_failed = true;
            out_read.close();
          }
          break;
        }
      }
    }
    in_write.close();
    out_read.close();
  }
  if (reap(pid, deadline, result.exited_zero) != 0) result.exited_zero = false;
  return result;
}

std::expected<std::string, std::string> own_executable_path() {
  std::string path(4096, '\0');
  while (true) {
    const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
    if (n < 0) return std::unexpected(std::string(std::strerror(errno)));
    if (static_cast<std::size_t>(n) < path.size()) {
      path.resize(static_cast<std::size_t>(n));
      return path;
    }
    path.resize(path.size() * 2);
  }
}

}  // namespace ovik::dwg
