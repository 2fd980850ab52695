#pragma once
// Running ovik-cli in-process with in-memory writers and a given environment, and running the
// built executable with its standard output captured, closed or sent to /dev/full.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/app.hpp"
#include "cli/env.hpp"
#include "test_files.hpp"
#include "test_paths.hpp"

namespace cli_test {

using Env = std::map<std::string, std::string>;

inline ovik::cli::EnvLookup env_of(const Env& env) {
  return [env](std::string_view name) -> std::optional<std::string> {
    const auto it = env.find(std::string(name));
    if (it == env.end()) return std::nullopt;
    return it->second;
  };
}

struct Run {
  std::string out, err;
  int code = -1;
};

// In-process, English unless the environment says otherwise.
inline Run run(const std::vector<std::string>& args, Env env = {{"OVIK_LOCALE", "en"}}) {
  ovik::cli::StringWriter out, err;
  Run r;
  r.code = ovik::cli::run_cli(args, out, err, env_of(env));
  r.out = out.text;
  r.err = err.text;
  return r;
}

enum class Stdout { Capture, ClosedPipe, DevFull };

inline std::string read_all(int fd) {
  std::string s;
  char buf[4096];
  ssize_t n;
  while ((n = ::read(fd, buf, sizeof buf)) > 0) s.append(buf, static_cast<std::size_t>(n));
  return s;
}

// The built executable with exactly the given environment.
inline Run run_exe(const std::vector<std::string>& args, const Env& env, Stdout mode = Stdout::Capture) {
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

  int out_pipe[2], err_pipe[2];
  if (::pipe(out_pipe) != 0 || ::pipe(err_pipe) != 0) std::abort();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (mode == Stdout::DevFull) {
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/full", O_WRONLY, 0);
  } else {
    posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
  }
  posix_spawn_file_actions_adddup2(&actions, err_pipe[1], 2);
  posix_spawn_file_actions_addclose(&actions, err_pipe[0]);
  // A reader that has already gone away: every write to standard output meets a closed pipe.
  if (mode == Stdout::ClosedPipe) ::close(out_pipe[0]);
  else posix_spawn_file_actions_addclose(&actions, out_pipe[0]);

  pid_t pid = 0;
  if (posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) std::abort();
  posix_spawn_file_actions_destroy(&actions);
  ::close(out_pipe[1]);
  ::close(err_pipe[1]);

  Run r;
  std::thread reader([&] {
    if (mode == Stdout::Capture) r.out = read_all(out_pipe[0]);
  });
  r.err = read_all(err_pipe[0]);
  reader.join();
  if (mode != Stdout::ClosedPipe) ::close(out_pipe[0]);
  ::close(err_pipe[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return r;
}

// One JSON value per output line that starts with "{"; other lines are skipped.
inline std::vector<nlohmann::json> json_lines(const std::string& out) {
  std::vector<nlohmann::json> lines;
  std::size_t start = 0;
  while (start < out.size()) {
    const std::size_t end = out.find('\n', start);
    const std::string line = out.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!line.empty() && line.front() == '{') lines.push_back(nlohmann::json::parse(line));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

// A fresh folder, removed afterwards.
using TempFolder = ovik_test::TempFolder;

}  // namespace cli_test
