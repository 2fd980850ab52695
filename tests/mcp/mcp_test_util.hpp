#pragma once
// Running the built ovik-cli with bytes on its standard input (written from a thread, then
// closed) and its standard output and error captured; a fresh folder per test; a fake back-end
// that records the control methods it is asked for.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "mcp/backend.hpp"
#include "test_files.hpp"
#include "test_paths.hpp"

namespace mcp_test {

// The line the server writes on standard error at its start when no root confines file access.
inline const std::string kUnconfinedNote =
    "ovik-cli mcp: file access is not confined: without --automation-read-root or --automation-write-root the "
    "client's commands may read and write any file this user may\n";

struct Run {
  std::string out, err;
  int code = -1;
};

inline std::string read_fd(int fd) {
  std::string s;
  char buf[65536];
  ssize_t n;
  while ((n = ::read(fd, buf, sizeof buf)) > 0) s.append(buf, static_cast<std::size_t>(n));
  return s;
}

// The executable with the arguments, English texts unless `env` says otherwise.
// With `full_stdout`, standard output is /dev/full: every reply fails to be written.
// With `pieces`, the input is written piece by piece, `pause` apart.
inline Run run_mcp_pieces(const std::vector<std::string>& args, const std::vector<std::string>& pieces,
                          std::chrono::milliseconds pause, std::map<std::string, std::string> env,
                          bool full_stdout);

inline Run run_mcp(const std::vector<std::string>& args, std::string_view input,
                   std::map<std::string, std::string> env = {{"OVIK_LOCALE", "en"}}, bool full_stdout = false) {
  return run_mcp_pieces(args, {std::string(input)}, std::chrono::milliseconds(0), std::move(env), full_stdout);
}

// The pieces of input written `pause` apart (English texts).
inline Run run_mcp_paced(const std::vector<std::string>& args, const std::vector<std::string>& pieces,
                         std::chrono::milliseconds pause) {
  return run_mcp_pieces(args, pieces, pause, {{"OVIK_LOCALE", "en"}}, false);
}

inline Run run_mcp_pieces(const std::vector<std::string>& args, const std::vector<std::string>& pieces,
                          std::chrono::milliseconds pause, std::map<std::string, std::string> env,
                          bool full_stdout) {
  const std::string exe = ovik_test::cli_exe();
  std::vector<std::string> argv_s{exe};
  argv_s.insert(argv_s.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : argv_s) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_s;
  for (const auto& [k, v] : env) env_s.push_back(k + "=" + v);
  std::vector<char*> envp;
  for (auto& e : env_s) envp.push_back(e.data());
  envp.push_back(nullptr);

  int in_pipe[2], out_pipe[2], err_pipe[2];
  if (::pipe(in_pipe) != 0 || ::pipe(out_pipe) != 0 || ::pipe(err_pipe) != 0) std::abort();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in_pipe[0], 0);
  if (full_stdout) {
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/full", O_WRONLY, 0);
  } else {
    posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
  }
  posix_spawn_file_actions_adddup2(&actions, err_pipe[1], 2);
  for (int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]})
    posix_spawn_file_actions_addclose(&actions, fd);
  pid_t pid = 0;
  if (posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) std::abort();
  posix_spawn_file_actions_destroy(&actions);
  ::close(in_pipe[0]);
  ::close(out_pipe[1]);
  ::close(err_pipe[1]);

  Run r;
  std::thread writer([&] {
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      if (i > 0) std::this_thread::sleep_for(pause);
      std::string_view rest = pieces[i];
      while (!rest.empty()) {
        const ssize_t n = ::write(in_pipe[1], rest.data(), rest.size());
        if (n <= 0) break;  // the program stopped reading
        rest.remove_prefix(static_cast<std::size_t>(n));
      }
    }
    ::close(in_pipe[1]);
  });
  std::thread reader([&] { r.err = read_fd(err_pipe[0]); });
  r.out = read_fd(out_pipe[0]);
  reader.join();
  writer.join();
  ::close(out_pipe[0]);
  ::close(err_pipe[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return r;
}

// The lines of a text that ends with a line feed (no empty last element).
inline std::vector<std::string> lines_of(std::string_view text) {
  std::vector<std::string> out;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t lf = text.find('\n', pos);
    if (lf == std::string_view::npos) {
      out.emplace_back(text.substr(pos));
      break;
    }
    out.emplace_back(text.substr(pos, lf - pos));
    pos = lf + 1;
  }
  return out;
}

// A request line.
inline std::string request(int id, std::string_view method, const nlohmann::json& params) {
  return nlohmann::json{{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", params}}.dump() + "\n";
}

inline std::string tool_call(int id, std::string_view name, const nlohmann::json& arguments) {
  return request(id, "tools/call", {{"name", name}, {"arguments", arguments}});
}

// A fresh folder, removed afterwards.
using TempFolder = ovik_test::TempFolder;

// Records every call and answers with what the test set for the method (else {"ok": method}).
class FakeBackend final : public ovik::mcp::McpBackend {
 public:
  struct Call {
    std::string method;
    nlohmann::json params;
  };
  std::vector<Call>* calls;
  std::map<std::string, ovik::mcp::CallResult> answers;
  bool ui = false;

  explicit FakeBackend(std::vector<Call>* log) : calls(log) {}
  ovik::mcp::CallResult call(std::string_view method, nlohmann::json params) override {
    calls->push_back({std::string(method), params});
    const auto it = answers.find(std::string(method));
    if (it != answers.end()) return it->second;
    return nlohmann::json{{"ok", method}};
  }
  bool has_ui() const override { return ui; }
  std::string describe() const override { return "fake back-end"; }
};

}  // namespace mcp_test
