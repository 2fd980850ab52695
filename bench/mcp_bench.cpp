// The automation server as a client sees it: `tools/call` of `command_line` written to the
// program's standard input through a pipe, one request at a time, each reply read back before
// the next request is sent (as MCP clients do). The program is the ovik-cli built beside this
// benchmark; each benchmark run starts one `ovik-cli mcp` and sends it every iteration's call.
//
// Two lines: "circle 0,0 5" (a command that adds an object and records an undo step; the
// drawing grows with the iterations) and "bogus" (refused at once: the protocol, the tool
// mapping and the command-line state alone).

#include <benchmark/benchmark.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

namespace {

std::string sibling_cli() {
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return (self.parent_path() / "ovik-cli").string();
}

class McpProcess {
 public:
  McpProcess() {
    int in[2], out[2];
    if (::pipe(in) != 0 || ::pipe(out) != 0) std::abort();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    for (int fd : {in[0], in[1], out[0], out[1]}) posix_spawn_file_actions_addclose(&actions, fd);
    const std::string exe = sibling_cli();
    std::string a0 = exe, a1 = "mcp";
    char* argv[] = {a0.data(), a1.data(), nullptr};
    ok_ = posix_spawn(&pid_, exe.c_str(), &actions, nullptr, argv, environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    to_ = in[1];
    from_ = out[0];
  }
  ~McpProcess() {
    ::close(to_);
    ::close(from_);
    int status = 0;
    if (ok_) ::waitpid(pid_, &status, 0);
  }
  bool ok() const { return ok_; }

  // Sends one line and reads one reply line; false when the program went away.
  bool round_trip(std::string_view line) {
    for (std::string_view rest = line; !rest.empty();) {
      const ssize_t n = ::write(to_, rest.data(), rest.size());
      if (n <= 0) return false;
      rest.remove_prefix(static_cast<std::size_t>(n));
    }
    for (;;) {
      if (const auto lf = buffer_.find('\n'); lf != std::string::npos) {
        buffer_.erase(0, lf + 1);
        return true;
      }
      char chunk[65536];
      const ssize_t n = ::read(from_, chunk, sizeof chunk);
      if (n <= 0) return false;
      buffer_.append(chunk, static_cast<std::size_t>(n));
    }
  }

 private:
  pid_t pid_ = 0;
  int to_ = -1, from_ = -1;
  bool ok_ = false;
  std::string buffer_;
};

void run_calls(benchmark::State& state, std::string_view text) {
  ::signal(SIGPIPE, SIG_IGN);
  McpProcess server;
  if (!server.ok()) {
    state.SkipWithError("cannot start ovik-cli mcp beside the benchmark");
    return;
  }
  const std::string line = R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"command_line",)"
                           R"("arguments":{"text":")" +
                           std::string(text) + "\"}}}\n";
  for (auto _ : state) {
    if (!server.round_trip(line)) {
      state.SkipWithError("the server stopped answering");
      return;
    }
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_McpCommandLineCircle(benchmark::State& state) { run_calls(state, "circle 0,0 5"); }
BENCHMARK(BM_McpCommandLineCircle)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_McpCommandLineRefused(benchmark::State& state) { run_calls(state, "bogus"); }
BENCHMARK(BM_McpCommandLineRefused)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
