// The parent's side of the DWG conversion against fake workers: shell scripts that answer, fail,
// crash, hang or flood in the ways a real worker could.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <mutex>
#include <string>
#include <vector>

#include <dirent.h>
#include <sys/wait.h>
#include <unistd.h>

#include "base/log.hpp"
#include "dwg/bridge.hpp"
#include "dwg/messages.hpp"
#include "test_files.hpp"

namespace ovik::dwg {
namespace {

using namespace std::chrono_literals;

// A shell script as the worker: `/bin/sh -c script`.
void use_script(const std::string& script) { use_worker("/bin/sh", {"-c", script}); }

// The children of this process that have not been reaped (zombies included).
int child_count() {
  int n = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::string stat = ovik_test::read_file_bytes(entry.path() / "stat");
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos) continue;
    // After ") S " comes the parent's id.
    const std::size_t ppid_at = stat.find(' ', close + 2);
    if (ppid_at == std::string::npos) continue;
    if (std::stol(stat.substr(ppid_at + 1)) == ::getpid()) ++n;
  }
  return n;
}

// A printf text for the bytes (octal escapes), so that any reply can be canned in a script.
std::string printf_bytes(std::string_view bytes) {
  std::string out = "printf '";
  for (unsigned char c : bytes) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "\\%03o", c);
    out += buf;
  }
  return out + "'";
}

std::string canned_success(std::string_view payload, const std::vector<std::string>& notes = {}) {
  return encode_success_head(notes, payload.size()) + std::string(payload);
}

// Runs only in a fresh copy of this test program (see below), where no worker was ever set.
TEST(DwgBridgeFreshProcess, NoConfigurationAnswersWithoutAProcess) {
  if (!std::getenv("OVIK_DWG_FRESH_PROCESS")) GTEST_SKIP() << "run by DwgBridge.NoConfiguration";
  const int before = child_count();
  const auto r = read_dwg("AC1032 and more", 1000, 1000);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), kNoWorkerText);
  EXPECT_EQ(child_count(), before);
  const auto w = write_dwg("DXF", "AC1032", std::nullopt);
  ASSERT_FALSE(w);
  EXPECT_EQ(w.error(), kNoWorkerText);
}

TEST(DwgBridge, NoConfiguration) {
  // The configuration is process-wide and never cleared: the case runs in a new process.
  const auto self = std::filesystem::read_symlink("/proc/self/exe").string();
  const auto run = ovik_test::run_shell("OVIK_DWG_FRESH_PROCESS=1 '" + self +
                                        "' --gtest_filter=DwgBridgeFreshProcess.* 2>&1");
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("[  PASSED  ] 1 test"), std::string::npos) << run.output;
}

TEST(DwgBridge, CannedReplyIsConverted) {
  use_script("cat >/dev/null; " + printf_bytes(canned_success("  0\r\nEOF\r\n", {"DWG: a note"})));
  const auto r = read_dwg("AC1032 payload", 1000, 1000);
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(r->dxf, "  0\r\nEOF\r\n");
  EXPECT_EQ(r->notes, std::vector<std::string>{"DWG: a note"});
}

TEST(DwgBridge, WorkerErrorTextPassesThrough) {
  use_script("cat >/dev/null; " + printf_bytes(encode_error("DWG: broken \xff here")));
  const auto r = read_dwg("AC1032", 1000, 1000);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "DWG: broken \xef\xbf\xbd here");
}

TEST(DwgBridge, FailuresOfTheChild) {
  const std::string valid = printf_bytes(canned_success("DXF"));
  struct Case {
    const char* what;
    std::string script;
  };
  const Case cases[] = {
      {"valid reply, then exit 3", "cat >/dev/null; " + valid + "; exit 3"},
      {"killed by a signal", "cat >/dev/null; " + valid + "; kill -SEGV $$"},
      {"exit 0 without a reply", "exit 0"},
      {"malformed reply", "cat >/dev/null; printf '\\002'"},
      {"reply one byte short", "cat >/dev/null; " + printf_bytes(canned_success("DXF").substr(0, 15))},
  };
  for (const Case& c : cases) {
    use_script(c.script);
    const auto r = read_dwg("AC1032 payload", 1000, 1000);
    ASSERT_FALSE(r) << c.what;
    EXPECT_EQ(r.error(), "the DWG worker stopped while reading this file; nothing else is affected") << c.what;
  }
}

TEST(DwgBridge, HangingWorkerIsKilledAndReaped) {
  use_script("sleep 60");
  const int before = child_count();
  const auto start = std::chrono::steady_clock::now();
  const auto r = write_dwg("  0\r\nEOF\r\n", "AC1032", std::nullopt, 1s);
  const auto took = std::chrono::steady_clock::now() - start;
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "writing this file took too long, so the DWG worker was stopped; nothing else is affected");
  EXPECT_LT(took, 10s);
  EXPECT_EQ(child_count(), before);
}

TEST(DwgBridge, MissingProgramCannotStartAndWarns) {
  std::mutex m;
  std::vector<std::string> warnings;
  log::set_sink(
      [&](log::Level level, std::string_view target, std::string_view message) {
        std::lock_guard lock(m);
        if (level == log::Level::Warn && target == kWorkerLogTarget) warnings.emplace_back(message);
      },
      log::Level::Warn);
  use_worker("/nonexistent/ovik-worker", {"--dwg-worker"});
  const auto r = read_dwg("AC1032", 1000, 1000);
  log::set_sink({});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "the DWG worker could not start (No such file or directory); nothing else is affected");
  EXPECT_EQ(warnings, std::vector<std::string>{"DWG worker: can't start it: No such file or directory"});
}

TEST(DwgBridge, ReplyOverItsCapIsRefused) {
  // The reply limit of a read is its output limit plus 64 MiB: the worker writes more than that.
  use_script("cat >/dev/null; head -c 67108880 /dev/zero");
  const auto r = read_dwg("AC1032", 1000, 10);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "the DWG worker stopped while reading this file; nothing else is affected");
}

TEST(DwgBridge, ConcurrentCallsDoNotHoldEachOthersPipes) {
  // Each worker answers only once its input has ended: a child that inherited the other call's
  // input pipe would keep that call waiting until the time limit.
  use_script("cat >/dev/null; " + printf_bytes(canned_success("DXF")));
  const auto start = std::chrono::steady_clock::now();
  auto call = [] { return read_dwg("AC1032 payload", 1000, 1000, 20s); };
  std::vector<std::future<std::expected<DwgToDxf, std::string>>> calls;
  for (int i = 0; i < 4; ++i) calls.push_back(std::async(std::launch::async, call));
  for (auto& f : calls) {
    const auto r = f.get();
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(r->dxf, "DXF");
  }
  EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
}

TEST(DwgBridge, InputOverTheLimitStartsNoProcess) {
  use_script("cat >/dev/null; " + printf_bytes(canned_success("DXF")));
  const int before = child_count();
  const auto over = read_dwg(std::string(11, 'A'), 10, 1000);
  ASSERT_FALSE(over);
  EXPECT_EQ(over.error(), "DWG: the file is 0.0 MB, larger than the 0.0 MB accepted by this bridge");
  EXPECT_EQ(child_count(), before);
  EXPECT_TRUE(read_dwg(std::string(10, 'A'), 10, 1000));  // exactly the limit goes to the worker
}

TEST(DwgBridge, RequestBytesReachTheWorker) {
  ovik_test::TempFolder tmp;
  const std::string seen = (tmp.path() / "request").string();
  use_script("cat > '" + seen + "'; " + printf_bytes(canned_success("")));
  ASSERT_TRUE(read_dwg("PAYLOAD", 100, 200));
  EXPECT_EQ(ovik_test::read_file_bytes(seen), build_request_head(kOpDwgToDxf, 100, 200, "") + "PAYLOAD");

  use_script("cat > '" + seen + "'; " + printf_bytes(canned_success("DWG", {"a\t2", "a\t5", "b"})));
  const auto w = write_dwg("DXF", "AC1027", std::string(256, 'R'));
  ASSERT_TRUE(w) << w.error();
  EXPECT_EQ(w->counts, (std::map<std::string, std::uint64_t>{{"a", 5}}));
  // A text-release name of 256 bytes is not sent.
  EXPECT_EQ(ovik_test::read_file_bytes(seen),
            build_request_head(kOpDxfToDwg, kWriteInputLimit, kWriteOutputLimit, "AC1027") + std::string(1, '\0') +
                "DXF");
  ASSERT_TRUE(write_dwg("DXF", "AC1027", "AC1009"));
  EXPECT_EQ(ovik_test::read_file_bytes(seen),
            build_request_head(kOpDxfToDwg, kWriteInputLimit, kWriteOutputLimit, "AC1027") + "\x06" "AC1009DXF");
}

TEST(DwgBridge, LongVersionTextIsRefusedWithoutAWorker) {
  use_script("exit 7");
  const std::string v256(256, 'v');
  const auto r = write_dwg("DXF", v256, std::nullopt);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(),
            "DWG version `" + v256 + "` can't be written (this bridge writes 2000, 2004, 2007, 2010, 2013, 2018)");
  // 255 bytes are sent: this worker fails, so the answer is the worker's.
  EXPECT_EQ(write_dwg("DXF", std::string(255, 'v'), std::nullopt).error(),
            "the DWG worker stopped while writing this file; nothing else is affected");
}

TEST(DwgBridge, ChildGoneBeforeReadingMakesNoSignal) {
  // The worker exits at once: the parent's writes of a large payload fail with EPIPE and the
  // call reports the stopped worker; this process keeps running.
  use_script("exit 0");
  const std::string big(8 << 20, 'x');
  const auto r = read_dwg(big, big.size(), 1000);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "the DWG worker stopped while reading this file; nothing else is affected");
}

}  // namespace
}  // namespace ovik::dwg
