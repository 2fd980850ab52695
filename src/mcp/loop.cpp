#include "mcp/loop.hpp"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "sys/posix.hpp"

namespace ovik::mcp {
namespace {

base::Result<void> send(const ReplySink& sink, std::string reply) {
  reply.push_back('\n');
  std::error_code ec = sink.write(reply);
  if (!ec && sink.flush) ec = sink.flush();
  if (ec) return base::fail(ec.message());
  return {};
}

// What the reading thread hands over: a whole line, a line that was too long, or the end of the
// input (with the read error, if any).
struct InputEvent {
  enum class Kind { Line, Oversized, End } kind = Kind::Line;
  std::string text;
  std::optional<std::string> error;
};

// The lines read so far and not yet served. The reader never waits for the server: a
// cancellation must reach the server while the request it cancels runs.
class InputQueue {
 public:
  void push(InputEvent e) {
    {
      const std::lock_guard lock(mutex_);
      events_.push_back(std::move(e));
    }
    ready_.notify_one();
  }
  InputEvent pop() {
    std::unique_lock lock(mutex_);
    ready_.wait(lock, [&] { return !events_.empty(); });
    InputEvent e = std::move(events_.front());
    events_.pop_front();
    return e;
  }

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<InputEvent> events_;
};

// Splits the input into lines as the file comment says; every complete line is first shown to
// the cancellation check, then queued. Stops at the end of the input, at a read error, or when
// the stop pipe becomes readable.
void read_lines(int input_fd, int stop_fd, std::size_t max_line_bytes, CancelState& cancel, InputQueue& queue) {
  std::string line;
  bool skipping = false;  // inside a line that is too long: drop bytes up to its line feed
  char buffer[65536];
  const auto finish_line = [&] {
    if (skipping) {
      skipping = false;
      queue.push({InputEvent::Kind::Oversized, {}, {}});
      return;
    }
    std::string text = std::move(line);
    line.clear();
    if (!text.empty() && text.back() == '\r') text.pop_back();
    if (text.size() > max_line_bytes) {
      queue.push({InputEvent::Kind::Oversized, {}, {}});
      return;
    }
    note_cancellation(cancel, text);
    queue.push({InputEvent::Kind::Line, std::move(text), {}});
  };
  for (;;) {
    pollfd fds[2] = {{input_fd, POLLIN, 0}, {stop_fd, POLLIN, 0}};
    const int ready = ::poll(fds, 2, -1);
    if (ready < 0) {
      if (errno == EINTR) continue;
      queue.push({InputEvent::Kind::End, {}, std::error_code(errno, std::system_category()).message()});
      return;
    }
    if (fds[1].revents != 0) return;  // the server has stopped
    if (fds[0].revents == 0) continue;
    const ssize_t n = ::read(input_fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      queue.push({InputEvent::Kind::End, {}, std::error_code(errno, std::system_category()).message()});
      return;
    }
    if (n == 0) break;
    std::string_view chunk(buffer, static_cast<std::size_t>(n));
    while (!chunk.empty()) {
      const std::size_t lf = chunk.find('\n');
      const std::string_view part = chunk.substr(0, lf);
      if (!skipping) {
        // The carriage return of a line at the limit does not count against it.
        if (line.size() + part.size() > max_line_bytes + 1) {
          skipping = true;
          line.clear();
          line.shrink_to_fit();
        } else {
          line.append(part);
        }
      }
      if (lf == std::string_view::npos) break;
      finish_line();
      chunk.remove_prefix(lf + 1);
    }
  }
  if (skipping || !line.empty()) finish_line();
  queue.push({InputEvent::Kind::End, {}, {}});
}

}  // namespace

base::Result<void> serve_lines(AutomationServer& server, int input_fd, const ReplySink& sink,
                               std::size_t max_line_bytes) {
  int stop_pipe[2];
  if (::pipe(stop_pipe) != 0) return base::fail(std::error_code(errno, std::system_category()).message());
  sys::UniqueFd stop_read(stop_pipe[0]), stop_write(stop_pipe[1]);
  InputQueue queue;
  std::thread reader(read_lines, input_fd, stop_read.get(), max_line_bytes, std::ref(*server.cancel), std::ref(queue));

  base::Result<void> outcome;
  for (;;) {
    InputEvent e = queue.pop();
    if (e.kind == InputEvent::Kind::End) {
      if (e.error) outcome = base::fail(std::move(*e.error));
      break;
    }
    if (e.kind == InputEvent::Kind::Oversized) {
      outcome = send(sink, oversized_line_reply());
    } else if (std::optional<std::string> reply = handle_line(server, e.text)) {
      outcome = send(sink, std::move(*reply));
    }
    if (!outcome) break;
  }
  // The reader may still wait for input: the stop pipe wakes it.
  const char stop = 0;
  while (::write(stop_write.get(), &stop, 1) < 0 && errno == EINTR) {
  }
  reader.join();
  return outcome;
}

}  // namespace ovik::mcp
