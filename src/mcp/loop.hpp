#pragma once
// The line loop of the `mcp` sub-command: reads a file descriptor line by line (a line ends at
// a line feed; a carriage return before it is dropped; a last line without one still counts),
// hands each line to the server and writes each reply, then one line feed, then flushes, before
// it reads the next line. A line longer than kMaxLineBytes is answered with a parse error and
// skipped to its line feed without being kept.

#include <functional>
#include <string_view>
#include <system_error>

#include "base/result.hpp"
#include "mcp/server.hpp"

namespace ovik::mcp {

struct ReplySink {
  // Writes all of the bytes.
  std::function<std::error_code(std::string_view)> write;
  std::function<std::error_code()> flush;
};

// Success at the end of input; a read error, or a failed write or flush, ends it with the
// error's text.
base::Result<void> serve_lines(AutomationServer& server, int input_fd, const ReplySink& sink,
                               std::size_t max_line_bytes = kMaxLineBytes);

}  // namespace ovik::mcp
