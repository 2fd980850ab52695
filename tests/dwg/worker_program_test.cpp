// The program as its own DWG worker, and DWG files opened through it by `convert` and `info`.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "dwg/messages.hpp"
#include "test_files.hpp"

extern char** environ;

namespace ovik::dwg {
namespace {

namespace fs = std::filesystem;

std::string exe() { return ovik_test::cli_exe(); }

void write_file(const fs::path& p, std::string_view bytes) {
  std::ofstream out(p, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

struct ProgramRun {
  int exit_code = -1;
  std::string output;
};

ProgramRun run_program(const std::string& command) {
  const auto r = ovik_test::run_shell(command);
  return {WIFEXITED(r.status) ? WEXITSTATUS(r.status) : -1, r.output};
}

// The worker's whole reply to the request bytes, with its exit code.
ProgramRun worker_reply(const ovik_test::TempFolder& tmp, std::string_view request, const std::string& args = "") {
  const fs::path in = tmp.path() / "request";
  write_file(in, request);
  return run_program("'" + exe() + "' --dwg-worker" + args + " < '" + in.string() + "'");
}

std::string error_reply(std::string_view text) {
  std::string out(1, '\x01');
  out += text;
  return out;
}

const std::string kBadRequest = error_reply(kBadRequestText);

TEST(DwgWorkerProgram, UnreadableRequestsGetTheBadRequestReply) {
  ovik_test::TempFolder tmp;
  const std::string ok = build_request_head(kOpDwgToDxf, 1, 1, "");
  std::string not_utf8 = build_request_head(kOpDxfToDwg, 1, 1, "\xff");
  not_utf8 += std::string(1, '\0');
  const std::pair<const char*, std::string> cases[] = {
      {"empty", ""},
      {"18 bytes", ok.substr(0, 18)},
      {"version byte 1", "\x01" + ok.substr(1)},
      {"version byte 3", "\x03" + ok.substr(1)},
      {"operation 0", ok.substr(0, 1) + std::string(1, '\0') + ok.substr(2)},
      {"operation 3", ok.substr(0, 1) + "\x03" + ok.substr(2)},
      {"operation 255", ok.substr(0, 1) + "\xff" + ok.substr(2)},
      {"texts not UTF-8", not_utf8},
  };
  for (const auto& [what, request] : cases) {
    const ProgramRun r = worker_reply(tmp, request);
    EXPECT_EQ(r.exit_code, 0) << what;
    EXPECT_EQ(r.output, kBadRequest) << what;
  }
  const ProgramRun extra = worker_reply(tmp, "", " extra");
  EXPECT_EQ(extra.exit_code, 0);
  EXPECT_EQ(extra.output, kBadRequest);
}

TEST(DwgWorkerProgram, NotAWorker) {
  for (const char* args : {"--DWG-WORKER", "info --dwg-worker"}) {
    const ProgramRun r = run_program("'" + exe() + "' " + args + " </dev/null 2>/dev/null");
    EXPECT_EQ(r.exit_code, 2) << args;
    EXPECT_EQ(r.output, "") << args;
  }
}

TEST(DwgWorkerProgram, StdoutClosedBeforeTheReplyExitsOne) {
  // Standard output is a pipe whose reading end is already closed when the worker starts.
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ::close(fds[0]);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  const std::string program = exe();
  std::string flag = "--dwg-worker";
  char* argv[] = {const_cast<char*>(program.c_str()), flag.data(), nullptr};
  pid_t pid = -1;
  const int spawned = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  ASSERT_EQ(spawned, 0);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 1);
}

TEST(DwgWorkerProgram, RawReplies) {
  ovik_test::TempFolder tmp;
  const std::string kBridgeWrites = "(this bridge writes 2000, 2004, 2007, 2010, 2013, 2018)";
  std::string op2 = build_request_head(kOpDxfToDwg, kWriteInputLimit, kWriteOutputLimit, "2010");
  op2 += std::string(1, '\0');
  std::string op2_good = build_request_head(kOpDxfToDwg, kWriteInputLimit, kWriteOutputLimit, "ac1032");
  op2_good += std::string(1, '\0');
  std::string ac1099 = "AC1099" + std::string(200, '\0');
  std::string ac1009 = "AC1009" + std::string(200, '\0');
  const std::pair<std::string, std::string> cases[] = {
      {op2, error_reply("DWG version `2010` can't be written " + kBridgeWrites)},
      {op2_good + "  0\r\nEOF\r\n", error_reply("DWG output is not available in this build")},
      {build_request_head(kOpDwgToDxf, 0, 1000, "") + "x",
       error_reply("DWG: the file is 0.0 MB, larger than the 0.0 MB accepted by this bridge")},
      {build_request_head(kOpDwgToDxf, 1000, 1000, ""), error_reply("DWG: IO error: failed to fill whole buffer")},
      {build_request_head(kOpDwgToDxf, 1000, 1000, "") + ac1099,
       error_reply("DWG: file header read failed, returning partial document: Unsupported CAD version: \"AC1099\"")},
  };
  for (const auto& [request, want] : cases) {
    const ProgramRun r = worker_reply(tmp, request);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.output, want);
  }
  const ProgramRun legacy = worker_reply(tmp, build_request_head(kOpDwgToDxf, 1000, 1000, "") + ac1009);
  EXPECT_EQ(legacy.exit_code, 0);
  EXPECT_TRUE(legacy.output.starts_with(error_reply("DWG: legacy AC1009 read failed: "))) << legacy.output;
}

// The programs a test starts carry a tag of their own in their environment, which the workers
// they start inherit: leftovers are counted among those only, so that programs other tests run at
// the same time are never counted.
std::string run_tag() {
  static int runs = 0;
  return "OVIK_TEST_RUN_TAG=" + std::to_string(::getpid()) + "-" + std::to_string(++runs);
}

// The worker processes still around that carry the tag.
int leftover_workers(const std::string& tag) {
  int n = 0;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string cmdline = ovik_test::read_file_bytes(entry.path() / "cmdline");
    if (cmdline.find("--dwg-worker") == std::string::npos) continue;
    std::string environment = ovik_test::read_file_bytes(entry.path() / "environ");
    std::replace(environment.begin(), environment.end(), '\0', '\n');
    if (("\n" + environment + "\n").find("\n" + tag + "\n") != std::string::npos) ++n;
  }
  return n;
}

TEST(DwgWorkerProgram, LeftoverWorkersAreCountedByTheirTag) {
  // A worker started with the tag is counted while it waits for its request, and one started
  // with another tag is not.
  const std::string tag = run_tag(), other = run_tag();
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
  posix_spawn_file_actions_addclose(&actions, fds[1]);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  const std::string program = exe();
  std::string flag = "--dwg-worker";
  char* argv[] = {const_cast<char*>(program.c_str()), flag.data(), nullptr};
  std::vector<char*> env;
  for (char** e = environ; *e; ++e) env.push_back(*e);
  std::string tagged = tag;
  env.push_back(tagged.data());
  env.push_back(nullptr);
  pid_t pid = -1;
  const int spawned = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, env.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[0]);
  ASSERT_EQ(spawned, 0);
  for (int i = 0; i < 500 && leftover_workers(tag) == 0; ++i) ::usleep(10000);
  EXPECT_EQ(leftover_workers(tag), 1);
  EXPECT_EQ(leftover_workers(other), 0);
  ::kill(pid, SIGKILL);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ::close(fds[1]);
  EXPECT_EQ(leftover_workers(tag), 0);
}

TEST(DwgWorkerProgram, DamagedDwgFilesFailConvertAndInfo) {
  ovik_test::TempFolder tmp;
  const fs::path corpus = ovik_test::corpus_dwg_dir();
  const std::string dwg2010 = ovik_test::read_file_bytes(corpus / "ldwg_example_2010.dwg");
  ASSERT_GT(dwg2010.size(), 3000u);
  const std::pair<std::string, std::string> files[] = {
      {"AC1099" + std::string(200, '\0'),
       "DWG: file header read failed, returning partial document: Unsupported CAD version: \"AC1099\""},
      {"AC1009" + std::string(200, '\0'), "DWG: legacy AC1009 read failed: "},
      {dwg2010.substr(0, 3000), ""},
  };
  const fs::path out = tmp.path() / "out.dxf";
  const std::string existing = "  0\r\nEOF\r\n";
  const std::string tag = run_tag();
  for (const auto& [bytes, sentence] : files) {
    const fs::path in = tmp.path() / "in.dwg";
    write_file(in, bytes);
    write_file(out, existing);
    for (const std::string& command : {"convert '" + in.string() + "' '" + out.string() + "'", "info '" + in.string() + "'"}) {
      const ProgramRun r = run_program("env " + tag + " '" + exe() + "' " + command + " 2>&1");
      EXPECT_EQ(r.exit_code, 1) << command << "\n" << r.output;
      ASSERT_FALSE(r.output.empty()) << command;
      EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output;
      EXPECT_NE(r.output.find("DWG"), std::string::npos) << r.output;
      if (!sentence.empty()) {
        EXPECT_NE(r.output.find(sentence), std::string::npos) << r.output;
      }
      EXPECT_EQ(ovik_test::read_file_bytes(out), existing) << command;
    }
  }
  for (const auto& entry : fs::directory_iterator(tmp.path()))
    EXPECT_FALSE(entry.path().filename().string().starts_with(".ovik-tmp-")) << entry.path();
  EXPECT_EQ(leftover_workers(tag), 0);
}

// The whole file converts through the worker; what this build cannot write yet is named.
TEST(DwgWorkerProgram, WholeDwgConvertsAndNamesWhatIsLeftOut) {
  ovik_test::TempFolder tmp;
  const fs::path in = ovik_test::corpus_dwg_dir() / "ldwg_example_2010.dwg";
  if (!fs::exists(in)) GTEST_SKIP() << "no corpus at " << in;
  const fs::path out = tmp.path() / "out.dxf";
  const std::string tag = run_tag();
  const ProgramRun r =
      run_program("env " + tag + " '" + exe() + "' convert '" + in.string() + "' '" + out.string() + "' 2>&1");
  ASSERT_EQ(r.exit_code, 0) << r.output;
  EXPECT_NE(r.output.find("records of kinds this build can't write to DXF yet were left out ("), std::string::npos)
      << r.output;
  EXPECT_NE(r.output.find("VISUALSTYLE \xC3\x97 24"), std::string::npos) << r.output;
  const std::string dxf = ovik_test::read_file_bytes(out);
  EXPECT_TRUE(dxf.starts_with("  0\r\nSECTION\r\n")) << dxf.substr(0, 40);
  EXPECT_TRUE(dxf.ends_with("  0\r\nEOF\r\n"));
  EXPECT_NE(dxf.find("\r\nAC1024\r\n"), std::string::npos);
  for (const auto& entry : fs::directory_iterator(tmp.path()))
    EXPECT_FALSE(entry.path().filename().string().starts_with(".ovik-tmp-")) << entry.path();
  EXPECT_EQ(leftover_workers(tag), 0);
}

TEST(DwgWorkerProgram, OversizedDwgNamedDxfIsRefusedBeforeAnyWorker) {
  ovik_test::TempFolder tmp;
  const fs::path in = tmp.path() / "big.dxf";
  write_file(in, "AC1032" + std::string(200, '\0'));
  fs::resize_file(in, 513ull << 20);  // sparse: quick to make
  const ProgramRun r = run_program("'" + exe() + "' info '" + in.string() + "' 2>&1");
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.output.find("DWG: the file is 513 MB, larger than the 512 MB Ovik opens"), std::string::npos)
      << r.output;
}

}  // namespace
}  // namespace ovik::dwg
