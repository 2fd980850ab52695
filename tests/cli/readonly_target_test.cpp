// A file the caller may not write is never replaced by any writer of the program: `convert`,
// `run --save`, `run --export`, SAVEAS and the automation server's `save`. The folder is
// writable, so a rename alone would go through. As root, who may write anything, the program
// runs as the unprivileged user 65534 on a root-owned file.

#include <gtest/gtest.h>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "cli_test_util.hpp"
#include "test_files.hpp"

namespace readonly_target_tests {

namespace fs = std::filesystem;

struct Outcome {
  int code = -1;
  std::string out, err;
};

// The program with `input` on its standard input, as user 65534 when this test runs as root.
Outcome run_as_caller(const std::vector<std::string>& args, const std::string& input = {}) {
  const std::string exe = ovik_test::cli_exe();
  int in[2], out[2], err[2];
  if (::pipe(in) != 0 || ::pipe(out) != 0 || ::pipe(err) != 0) std::abort();
  const pid_t pid = ::fork();
  if (pid < 0) std::abort();
  if (pid == 0) {
    ::dup2(in[0], 0);
    ::dup2(out[1], 1);
    ::dup2(err[1], 2);
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) ::close(fd);
    if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(99);
    std::vector<std::string> argv_s{exe};
    argv_s.insert(argv_s.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argv_s) argv.push_back(a.data());
    argv.push_back(nullptr);
    char locale[] = "OVIK_LOCALE=en";
    char* envp[] = {locale, nullptr};
    ::execve(exe.c_str(), argv.data(), envp);
    ::_exit(98);
  }
  ::close(in[0]);
  ::close(out[1]);
  ::close(err[1]);
  std::thread writer([&] {
    std::string_view rest = input;
    while (!rest.empty()) {
      const ssize_t n = ::write(in[1], rest.data(), rest.size());
      if (n <= 0) break;
      rest.remove_prefix(static_cast<std::size_t>(n));
    }
    ::close(in[1]);
  });
  Outcome o;
  std::thread errors([&] { o.err = cli_test::read_all(err[0]); });
  o.out = cli_test::read_all(out[0]);
  errors.join();
  writer.join();
  ::close(out[0]);
  ::close(err[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  o.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return o;
}

std::vector<std::string> leftovers(const fs::path& dir) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().starts_with(".ovik-tmp-")) out.push_back(e.path().filename().string());
  return out;
}

TEST(ReadOnlyTarget, EveryWriterRefusesIt) {
  ovik_test::TempFolder dir;
  ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
  const fs::path in = dir.path() / "in.dxf";
  const auto made = cli_test::run({"run", "--script", "line 0,0 10,10\n\n", "--save", in.string()});
  ASSERT_EQ(made.code, 0) << made.err;
  ASSERT_EQ(::chmod(in.c_str(), 0644), 0);

  const std::string theirs = "  0\nEOF\n";
  struct Case {
    std::string what, target;
    std::vector<std::string> args;
    std::string input;
  };
  const std::string ro_dxf = (dir.path() / "ro.dxf").string(), ro_png = (dir.path() / "ro.png").string();
  const std::vector<Case> cases = {
      {"convert", ro_dxf, {"convert", in.string(), ro_dxf}, {}},
      {"run --save", ro_dxf, {"run", in.string(), "--save", ro_dxf}, {}},
      {"run --export", ro_png, {"run", in.string(), "--export", ro_png}, {}},
      {"SAVEAS", ro_dxf, {"run", in.string(), "--cmd", "saveas {\"path\":\"" + ro_dxf + "\"}"}, {}},
      {"mcp save", ro_dxf, {"mcp"},
       R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"save","arguments":{"path":")" + ro_dxf +
           "\"}}}\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ::chmod(c.target.c_str(), 0644);
    std::ofstream(c.target, std::ios::binary | std::ios::trunc) << theirs;
    ASSERT_EQ(::chmod(c.target.c_str(), 0444), 0);
    const Outcome r = run_as_caller(c.args, c.input);
    if (c.what == "mcp save") {
      EXPECT_EQ(r.code, 0) << r.err;
      EXPECT_NE(r.out.find("Permission denied"), std::string::npos) << r.out;
      EXPECT_NE(r.out.find("\"isError\":true"), std::string::npos) << r.out;
    } else {
      EXPECT_EQ(r.code, 1) << r.err;
      EXPECT_NE(r.err.find("Permission denied"), std::string::npos) << r.err;
    }
    EXPECT_EQ(ovik_test::read_file_bytes(c.target), theirs);
    struct stat st{};
    ASSERT_EQ(::stat(c.target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0444u);
    EXPECT_TRUE(leftovers(dir.path()).empty());
  }

  // A target the caller may write is written.
  ASSERT_EQ(::chmod(ro_dxf.c_str(), 0666), 0);
  const Outcome ok = run_as_caller({"convert", in.string(), ro_dxf});
  EXPECT_EQ(ok.code, 0) << ok.err;
  EXPECT_NE(ovik_test::read_file_bytes(ro_dxf), theirs);
}

}  // namespace readonly_target_tests
