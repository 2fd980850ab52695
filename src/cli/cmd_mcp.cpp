// mcp: the automation server on standard input and output, over a headless drawing session.

#include <unistd.h>

#include "cli/lang.hpp"
#include "cli/subcommands.hpp"
#include "engine/session/session.hpp"
#include "mcp/headless.hpp"
#include "mcp/loop.hpp"
#include "sys/file_access.hpp"

namespace ovik::cli {

const std::string_view kUnconfinedNote =
    "ovik-cli mcp: file access is not confined: without --automation-read-root or --automation-write-root the "
    "client's commands may read and write any file this user may";

CliResult cmd_mcp(const McpArgs& args, OutputWriter& w) {
  if (args.connect) return base::fail("the bridge to a running app is not available in this build");
  base::Result<sys::FileAccessPolicyPtr> policy =
      sys::new_file_access_policy(args.automation_read_root, args.automation_write_root);
  if (!policy) return std::unexpected(std::move(policy.error()));
  if (!*policy) {
    // Said once, where the person who started the server sees it, never on the protocol's channel.
    (void)print_stderr(w, std::string(tr(kUnconfinedNote)));
  }
  engine::Session session = engine::new_session();
  (void)engine::start_new_drawing(session, false);
  auto backend = std::make_unique<mcp::HeadlessBackend>(std::move(session), std::move(*policy));
  mcp::AutomationServer server =
      mcp::new_mcp_server(std::move(backend), [](std::string_view text) { return std::string(tr(text)); });
  // Standard output carries nothing but the replies, each flushed before the next line is read.
  const mcp::ReplySink sink{[&](std::string_view bytes) { return w.out.write(bytes); }, [&] { return w.out.flush(); }};
  return mcp::serve_lines(server, STDIN_FILENO, sink);
}

}  // namespace ovik::cli
