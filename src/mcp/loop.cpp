#include "mcp/loop.hpp"

#include <unistd.h>

#include <cerrno>
#include <string>

namespace ovik::mcp {
namespace {

base::Result<void> send(const ReplySink& sink, std::string reply) {
  reply.push_back('\n');
  std::error_code ec = sink.write(reply);
  if (!ec && sink.flush) ec = sink.flush();
  if (ec) return base::fail(ec.message());
  return {};
}

}  // namespace

base::Result<void> serve_lines(AutomationServer& server, int input_fd, const ReplySink& sink,
                               std::size_t max_line_bytes) {
  std::string line;
  bool skipping = false;  // inside a line that is too long: drop bytes up to its line feed
  char buffer[65536];
  const auto finish_line = [&]() -> base::Result<void> {
    if (skipping) {
      skipping = false;
      return send(sink, oversized_line_reply());
    }
    std::string_view text = line;
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    if (text.size() > max_line_bytes) {
      line.clear();
      return send(sink, oversized_line_reply());
    }
    std::optional<std::string> reply = handle_line(server, text);
    line.clear();
    if (reply) return send(sink, std::move(*reply));
    return {};
  };
  for (;;) {
    const ssize_t n = ::read(input_fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      return base::fail(std::error_code(errno, std::system_category()).message());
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
      if (auto done = finish_line(); !done) return done;
      chunk.remove_prefix(lf + 1);
    }
  }
  if (skipping || !line.empty()) return finish_line();
  return {};
}

}  // namespace ovik::mcp
