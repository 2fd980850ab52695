#include "sys/files.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <future>
#include <csignal>
#include <sys/wait.h>
#include <regex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "fifo_reader.hpp"
#include "sys/file_access.hpp"
#include "sys/image_budget.hpp"
#include "sys/plotter_configs.hpp"
#include "sys/sys_test_util.hpp"

namespace ovik::sys {
namespace {

namespace fs = std::filesystem;
using sys_test::TempDir;
using sys_test::read_text;
using sys_test::write_text;

// Names in `dir` that start with the temporary-file prefix.
std::vector<std::string> temp_files(const fs::path& dir) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    if (name.starts_with(kTempFilePrefix)) out.push_back(name);
  }
  return out;
}

mode_t mode_of(const fs::path& p) {
  struct stat st{};
  EXPECT_EQ(::stat(p.c_str(), &st), 0);
  return st.st_mode & 07777;
}

using sys_test::policy_of;

// ---------------------------------------------------------------------------------------------
// Atomic writing

TEST(WriteFileAtomic, CreatesAndReplaces) {
  TempDir tmp;
  const auto target = tmp / "out.dxf";
  ASSERT_TRUE(write_file_atomic(target, "first"));
  EXPECT_EQ(read_text(target), "first");
  ASSERT_TRUE(write_file_atomic(target, "second, longer"));
  EXPECT_EQ(read_text(target), "second, longer");
  ASSERT_TRUE(write_file_atomic(target, ""));
  EXPECT_EQ(read_text(target), "");
  EXPECT_TRUE(temp_files(tmp.path()).empty());
}

TEST(WriteFileAtomic, KeepsThePermissionBitsOfTheFileItReplaces) {
  TempDir tmp;
  const auto target = tmp / "keep.txt";
  write_text(target, "old");
  ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
  ASSERT_TRUE(write_file_atomic(target, "new"));
  EXPECT_EQ(mode_of(target), 0640u);
  ASSERT_EQ(::chmod(target.c_str(), 0604), 0);
  ASSERT_TRUE(write_file_atomic(target, "newer"));
  EXPECT_EQ(mode_of(target), 0604u);
  EXPECT_EQ(read_text(target), "newer");
  // Set-id bits are not carried over to new content.
  ASSERT_EQ(::chmod(target.c_str(), 04755), 0);
  ASSERT_TRUE(write_file_atomic(target, "x"));
  EXPECT_EQ(mode_of(target), 0755u);
}

// A file the caller may not write is not replaced, though the folder would let the rename go
// through: a read-only file, or another user's. As root (who may write anything) the write runs
// in a child process as the unprivileged user 65534, on a root-owned file.
TEST(WriteFileAtomic, RefusesAFileTheCallerMayNotWrite) {
  TempDir tmp;
  ASSERT_EQ(::chmod(tmp.path().c_str(), 0777), 0);
  const auto target = tmp / "ro.dxf";
  write_text(target, "theirs");
  ASSERT_EQ(::chmod(target.c_str(), 0444), 0);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(10);
    const auto r = write_file_atomic(target, "mine");
    if (r) ::_exit(0);
    ::_exit(r.error().message == "Permission denied" ? 3 : 4);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 3);
  EXPECT_EQ(read_text(target), "theirs");
  EXPECT_EQ(mode_of(target), 0444u);
  EXPECT_TRUE(temp_files(tmp.path()).empty());
  // A file the caller may write is still replaced, its bits kept.
  ASSERT_EQ(::chmod(target.c_str(), 0644), 0);
  ASSERT_TRUE(write_file_atomic(target, "mine"));
  EXPECT_EQ(read_text(target), "mine");
}

// A failed write leaves the target as it was and no temporary file behind.
TEST(WriteFileAtomic, FailureLeavesTheTargetUntouched) {
  TempDir tmp;
  const auto target = tmp / "data.bin";
  write_text(target, "original");

  // The generator fails after writing part of the content.
  const auto midway = write_file_atomic(target, [](FileSink& sink) -> base::Result<void> {
    if (auto r = sink.write("partial content"); !r) return r;
    return base::fail("generator gave up");
  });
  ASSERT_FALSE(midway);
  EXPECT_EQ(midway.error().message, "generator gave up");
  EXPECT_EQ(read_text(target), "original");
  EXPECT_TRUE(temp_files(tmp.path()).empty());

  // The folder of the target is a file.
  write_text(tmp / "afile", "x");
  const auto not_a_folder = write_file_atomic(tmp / "afile/out.txt", "x");
  ASSERT_FALSE(not_a_folder);
  EXPECT_EQ(not_a_folder.error().message, "Not a directory");

  // The folder does not exist.
  const auto missing = write_file_atomic(tmp / "missing/out.txt", "x");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message, "No such file or directory");
}

TEST(WriteFileAtomic, UnwritableFolder) {
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
  TempDir tmp;
  fs::create_directories(tmp / "ro");
  write_text(tmp / "ro/t.txt", "original");
  ASSERT_EQ(::chmod((tmp / "ro").c_str(), 0555), 0);
  const auto r = write_file_atomic(tmp / "ro/t.txt", "new");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message, "Permission denied");
  EXPECT_EQ(read_text(tmp / "ro/t.txt"), "original");
  EXPECT_TRUE(temp_files(tmp / "ro").empty());
}

TEST(WriteFileAtomic, WritesThroughLinksToTheirFinalTarget) {
  TempDir tmp;
  write_text(tmp / "real.txt", "old");
  fs::create_symlink("real.txt", tmp / "link1");
  fs::create_symlink(tmp / "link1", tmp / "link2");
  ASSERT_TRUE(write_file_atomic(tmp / "link2", "new"));
  EXPECT_TRUE(fs::is_symlink(tmp / "link2"));
  EXPECT_TRUE(fs::is_symlink(tmp / "link1"));
  EXPECT_EQ(read_text(tmp / "real.txt"), "new");

  // A dangling chain: the file at its end is created.
  fs::create_directories(tmp / "sub");
  fs::create_symlink("sub/made.txt", tmp / "dangling1");
  fs::create_symlink("dangling1", tmp / "dangling2");
  ASSERT_TRUE(write_file_atomic(tmp / "dangling2", "made"));
  EXPECT_TRUE(fs::is_symlink(tmp / "dangling2"));
  EXPECT_EQ(read_text(tmp / "sub/made.txt"), "made");

  // A loop cannot be written through.
  fs::create_symlink("loop2", tmp / "loop1");
  fs::create_symlink("loop1", tmp / "loop2");
  const auto loop = write_file_atomic(tmp / "loop1", "x");
  ASSERT_FALSE(loop);
  EXPECT_EQ(loop.error().message, "too many levels of symbolic links");
  EXPECT_TRUE(temp_files(tmp.path()).empty());
}

TEST(WriteFileAtomic, WritersOfOneFileTakeTurns) {
  TempDir tmp;
  const auto target = tmp / "shared.txt";
  EXPECT_EQ(file_write_lock(target), file_write_lock(tmp / "./shared.txt"));
  EXPECT_NE(file_write_lock(target), file_write_lock(tmp / "other.txt"));

  // Each writer checks that nobody else is inside its write; the lock makes that hold.
  std::atomic<int> inside{0};
  std::atomic<bool> overlapped{false};
  std::vector<std::thread> writers;
  for (int t = 0; t < 4; ++t) {
    writers.emplace_back([&, t] {
      const std::string content(1000, static_cast<char>('a' + t));
      for (int i = 0; i < 20; ++i) {
        const auto r = write_file_atomic(target, [&](FileSink& sink) {
          if (inside.fetch_add(1) != 0) overlapped = true;
          std::this_thread::yield();
          auto w = sink.write(content);
          inside.fetch_sub(1);
          return w;
        });
        EXPECT_TRUE(r);
      }
    });
  }
  for (auto& w : writers) w.join();
  EXPECT_FALSE(overlapped);
  const std::string final_text = read_text(target);
  ASSERT_EQ(final_text.size(), 1000u);
  EXPECT_EQ(final_text.find_first_not_of(final_text[0]), std::string::npos);
  EXPECT_TRUE(temp_files(tmp.path()).empty());
}

// The ways a file is written, each onto `name` in `dir`.
struct Writer {
  const char* label;
  std::function<base::Result<void>(const fs::path& dir, const std::string& name, std::string_view bytes)> write;
};

const Writer kWriters[] = {
    {"write_file_atomic",
     [](const fs::path& dir, const std::string& name, std::string_view bytes) {
       return write_file_atomic(dir / name, bytes);
     }},
    {"write_file_checked",
     [](const fs::path& dir, const std::string& name, std::string_view bytes) {
       return write_file_checked(dir / name, bytes, false);
     }},
    {"write_file_checked under a policy",
     [](const fs::path& dir, const std::string& name, std::string_view bytes) {
       ScopedFileAccessPolicy scope(policy_of(std::nullopt, dir));
       return write_file_checked(dir / name, bytes, false);
     }},
    {"write_file_atomic_in",
     [](const fs::path& dir, const std::string& name, std::string_view bytes) -> base::Result<void> {
       UniqueFd folder(::open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
       if (!folder) return base::fail("the folder did not open");
       return write_file_atomic_in(folder.get(), name, [bytes](FileSink& sink) { return sink.write(bytes); });
     }},
};

// A FIFO gets the bytes through its reader, whichever writer writes it, and stays a FIFO; a
// folder is refused and kept as it was. Neither leaves a temporary file.
TEST(WriteFileAtomic, TargetsThatAreNotRegularFilesAreWrittenIntoNotReplaced) {
  std::string bytes(300000, 'x');  // more than a pipe holds: the reader takes it as it comes
  for (std::size_t i = 0; i < bytes.size(); i += 997) bytes[i] = static_cast<char>('a' + i % 26);
  for (const Writer& writer : kWriters) {
    TempDir tmp;
    const auto fifo = tmp / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    auto received = test_fifo::read_async(fifo);
    const auto written = writer.write(tmp.path(), "pipe", bytes);
    ASSERT_TRUE(written) << writer.label << ": " << written.error().message;
    const std::string got = received.get();
    EXPECT_TRUE(got == bytes) << writer.label << ": the reader got " << got.size() << " bytes of " << bytes.size();
    struct stat st{};
    ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode)) << writer.label;

    write_text(tmp / "folder/inner.txt", "keep");
    const auto onto_folder = writer.write(tmp.path(), "folder", "x");
    ASSERT_FALSE(onto_folder) << writer.label;
    EXPECT_EQ(onto_folder.error().message, "is a folder, not a file") << writer.label;
    EXPECT_EQ(read_text(tmp / "folder/inner.txt"), "keep") << writer.label;
    EXPECT_TRUE(temp_files(tmp.path()).empty()) << writer.label;
  }
}

// Runs `body` in a child process and gives its exit status as waitpid(2) reports it.
int status_of_child(const std::function<int()>& body, const std::function<void(pid_t)>& meanwhile = {}) {
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(body());
  if (pid < 0) return -1;
  if (meanwhile) meanwhile(pid);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

// /dev/stdout names whatever standard output is: a pipe gets the bytes written into it, and a
// file that standard output was sent to gets them as any file would.
TEST(WriteFileAtomic, StandardOutputAsTarget) {
  const std::string bytes = "  0\nSECTION\n  0\nEOF\n";
  int pipe_ends[2];
  ASSERT_EQ(::pipe2(pipe_ends, O_CLOEXEC), 0);
  UniqueFd read_end(pipe_ends[0]);
  UniqueFd write_end(pipe_ends[1]);
  const int through_pipe = status_of_child([&] {
    if (::dup2(write_end.get(), STDOUT_FILENO) < 0) return 2;
    return write_file_atomic("/dev/stdout", bytes) ? 0 : 1;
  });
  write_end.reset();
  std::string got;
  char buf[256];
  for (ssize_t n; (n = ::read(read_end.get(), buf, sizeof buf)) > 0;) got.append(buf, static_cast<std::size_t>(n));
  ASSERT_TRUE(WIFEXITED(through_pipe));
  EXPECT_EQ(WEXITSTATUS(through_pipe), 0);
  EXPECT_EQ(got, bytes);

  TempDir tmp;
  const auto file = tmp / "out.dxf";
  write_text(file, "old content, longer than the new");
  const int into_file = status_of_child([&] {
    UniqueFd out(::open(file.c_str(), O_WRONLY | O_CLOEXEC));
    if (!out || ::dup2(out.get(), STDOUT_FILENO) < 0) return 2;
    return write_file_atomic("/dev/stdout", bytes) ? 0 : 1;
  });
  ASSERT_TRUE(WIFEXITED(into_file));
  EXPECT_EQ(WEXITSTATUS(into_file), 0);
  EXPECT_EQ(read_text(file), bytes);
  EXPECT_TRUE(temp_files(tmp.path()).empty());
}

// A process interrupted in the middle of a write (by SIGINT, SIGTERM or SIGHUP, on the writing
// thread or another) leaves no temporary file, and still ends as that signal ends a process.
TEST(WriteFileAtomic, AnInterruptedWriteLeavesNoTemporaryFile) {
  struct Case {
    int sig;
    bool on_a_worker;
  };
  for (const Case c : {Case{SIGINT, false}, Case{SIGTERM, false}, Case{SIGTERM, true}, Case{SIGHUP, true}}) {
    TempDir tmp;
    const auto target = tmp / "big.dxf";
    int ready[2];
    ASSERT_EQ(::pipe2(ready, O_CLOEXEC), 0);
    UniqueFd ready_in(ready[0]);
    UniqueFd ready_out(ready[1]);
    bool temp_seen = false;
    const int status = status_of_child(
        [&] {
          // As a program started in the foreground has them, whatever this test runs under.
          for (const int sig : {SIGINT, SIGTERM, SIGHUP}) ::signal(sig, SIG_DFL);
          const auto write = [&] {
            (void)write_file_atomic(target, [&](FileSink& sink) -> base::Result<void> {
              if (auto r = sink.write(std::string(1 << 20, 'x')); !r) return r;
              (void)!::write(ready_out.get(), "r", 1);
              for (;;) ::pause();  // halfway through, until the signal comes
            });
          };
          if (c.on_a_worker) {
            std::thread worker(write);
            worker.join();
          } else {
            write();
          }
          return 0;
        },
        [&](pid_t child) {
          ready_out.reset();
          char r = 0;
          if (::read(ready_in.get(), &r, 1) == 1) temp_seen = temp_files(tmp.path()).size() == 1;
          ::kill(child, c.sig);
        });
    EXPECT_TRUE(temp_seen) << c.sig;
    ASSERT_TRUE(WIFSIGNALED(status)) << c.sig << " status " << status;
    EXPECT_EQ(WTERMSIG(status), c.sig);
    EXPECT_TRUE(temp_files(tmp.path()).empty()) << c.sig << (c.on_a_worker ? " on a worker" : "");
    EXPECT_FALSE(fs::exists(target)) << c.sig;
  }
}

TEST(CreateTempFile, NamesAndUniqueness) {
  TempDir tmp;
  auto a = create_temp_file(tmp.path());
  auto b = create_temp_file(tmp.path());
  ASSERT_TRUE(a && b);
  EXPECT_NE(a->path, b->path);
  const std::regex form("\\.ovik-tmp-" + std::to_string(::getpid()) + "-[0-9]+-[0-9]{1,9}");
  EXPECT_TRUE(std::regex_match(a->path.filename().string(), form)) << a->path;
  EXPECT_EQ(a->path.parent_path(), tmp.path());
  EXPECT_TRUE(fs::is_regular_file(a->path));
  EXPECT_FALSE(create_temp_file(tmp / "missing"));
}

TEST(ResolveLinkTargetPath, CanonicalFolderAndName) {
  TempDir tmp;
  fs::create_directories(tmp / "a/b");
  EXPECT_EQ(resolve_link_target_path(tmp / "a/./b/../b/new.txt"), tmp / "a/b/new.txt");
  const auto no_name = resolve_link_target_path(tmp / "a/..");
  ASSERT_FALSE(no_name);
  EXPECT_EQ(no_name.error().message, "symlink target has no file name");
  EXPECT_FALSE(resolve_link_target_path(tmp / "missing/new.txt"));
}

// ---------------------------------------------------------------------------------------------
// Bounded reading

TEST(ReadFileLimited, SizeLimitAndKinds) {
  TempDir tmp;
  write_text(tmp / "100", std::string(100, 'x'));
  write_text(tmp / "101", std::string(101, 'x'));
  write_text(tmp / "empty", "");
  EXPECT_EQ(read_file_limited(tmp / "100", 100), std::string(100, 'x'));
  const auto big = read_file_limited(tmp / "101", 100);
  ASSERT_FALSE(big);
  EXPECT_EQ(big.error().message, "file is larger than the 100-byte limit");
  EXPECT_EQ(read_file_limited(tmp / "empty", 0), "");
  EXPECT_EQ(read_file_limited(tmp / "100", UINT64_MAX), std::string(100, 'x'));
  EXPECT_EQ(read_file_limited(tmp.path(), 100).error().message, "not a regular file");
  EXPECT_EQ(read_file_limited("/dev/null", 100).error().message, "not a regular file");
  EXPECT_EQ(read_file_limited(tmp / "missing", 100).error().message, "No such file or directory");
  // A link to a regular file is read through.
  fs::create_symlink("100", tmp / "link");
  EXPECT_TRUE(read_file_limited(tmp / "link", 100));
}

// Reading never waits for a writer to appear on a FIFO.
TEST(ReadFileLimited, FifoIsRefusedAtOnce) {
  TempDir tmp;
  const auto fifo = tmp / "pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  auto plain = std::async(std::launch::async, [&] { return read_file_limited(fifo, 100); });
  auto checked = std::async(std::launch::async, [&] {
    return with_automation_policy(policy_of(tmp.path(), std::nullopt), [&] { return read_file_checked(fifo, 100); });
  });
  for (auto* f : {&plain, &checked}) {
    if (f->wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
      // Unblock the reader so the test can end, then fail.
      const int w = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
      if (w >= 0) ::close(w);
      ADD_FAILURE() << "reading a FIFO blocked";
    }
    const auto r = f->get();
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message, "not a regular file");
  }
}

TEST(ReadFileChecked, FollowsTheThreadPolicy) {
  TempDir tmp;
  write_text(tmp / "R/in.txt", "in");
  write_text(tmp / "out.txt", "out");
  EXPECT_EQ(read_file_checked(tmp / "out.txt", 10), "out");  // no policy
  ScopedFileAccessPolicy scope(policy_of(tmp / "R", std::nullopt));
  EXPECT_EQ(read_file_checked(tmp / "R/in.txt", 10), "in");
  EXPECT_EQ(read_file_checked(tmp / "out.txt", 10).error().message,
            "automation path rejected: outside the read root (or the write root): " + tmp.str("out.txt"));
  EXPECT_EQ(read_file_checked(tmp / "R/in.txt", 1).error().message, "file is larger than the 1-byte limit");
  EXPECT_EQ(read_file_checked(tmp / "R/none.txt", 1).error().message, "No such file or directory");
}

TEST(WriteFileChecked, WritesBeneathTheWriteRootOnly) {
  TempDir tmp;
  fs::create_directories(tmp / "W");
  fs::create_directories(tmp / "outside");
  fs::create_directory_symlink(tmp / "outside", tmp / "W/escape");
  write_text(tmp / "W/kept.txt", "old");
  ASSERT_EQ(::chmod((tmp / "W/kept.txt").c_str(), 0600), 0);
  {
    ScopedFileAccessPolicy scope(policy_of(std::nullopt, tmp / "W"));
    EXPECT_TRUE(write_file_checked(tmp / "W/a.txt", "a", false));
    EXPECT_FALSE(write_file_checked(tmp / "W/deep/er/b.txt", "b", false));
    EXPECT_TRUE(write_file_checked(tmp / "W/deep/er/b.txt", "b", true));
    EXPECT_TRUE(write_file_checked(tmp / "W/kept.txt", "new", false));
    EXPECT_EQ(write_file_checked(tmp / "W/escape/x.txt", "x", true).error().message,
              "automation path rejected: outside the write root " + tmp.str("W") + ": " + tmp.str("W/escape/x.txt"));
    EXPECT_EQ(write_file_checked(tmp / "W", "x", false).error().message,
              "automation path rejected: the write root itself cannot be written: " + tmp.str("W"));
    const auto midway = write_file_checked(tmp / "W/kept.txt", [](FileSink& s) -> base::Result<void> {
      (void)s.write("junk");
      return base::fail("stopped");
    }, false);
    EXPECT_FALSE(midway);
  }
  EXPECT_EQ(read_text(tmp / "W/a.txt"), "a");
  EXPECT_EQ(read_text(tmp / "W/deep/er/b.txt"), "b");
  EXPECT_EQ(read_text(tmp / "W/kept.txt"), "new");
  EXPECT_EQ(mode_of(tmp / "W/kept.txt"), 0600u);
  EXPECT_TRUE(fs::is_empty(tmp / "outside"));
  EXPECT_TRUE(temp_files(tmp / "W").empty());
  // Without a policy: the plain atomic write, folders made on request.
  EXPECT_TRUE(write_file_checked(tmp / "free/x.txt", "x", true));
  EXPECT_EQ(read_text(tmp / "free/x.txt"), "x");
}

// ---------------------------------------------------------------------------------------------

TEST(FileDisplayName, LastComponentOrWholePath) {
  EXPECT_EQ(file_display_name("/a/b/plan.dxf"), "plan.dxf");
  EXPECT_EQ(file_display_name("plan.dxf"), "plan.dxf");
  EXPECT_EQ(file_display_name("/a/b/"), "b");
  EXPECT_EQ(file_display_name("/a/.."), "/a/..");
  EXPECT_EQ(file_display_name("/"), "/");
  EXPECT_EQ(file_display_name("/a/bad\xFF.dxf"), "bad\xEF\xBF\xBD.dxf");
}

// ---------------------------------------------------------------------------------------------
// Plotter configurations

TEST(PlotterConfigs, NameRule) {
  for (const char* ok : {"Plotter 1.plotter.json", "x.plotter.json"}) EXPECT_TRUE(is_plotter_config_name(ok)) << ok;
  for (const char* bad : {".x.plotter.json", "a/b.plotter.json", "a\\b.plotter.json", "c:x.plotter.json", ".plotter.json",
                          "x.plotter.jsn", "x.json"}) {
    EXPECT_FALSE(is_plotter_config_name(bad)) << bad;
  }
  EXPECT_EQ(plotter_config_path("/cfg/plotters", "a/b.plotter.json").error().message,
            "`a/b.plotter.json` is not a plotter configuration file name");
  EXPECT_EQ(plotter_config_path("/cfg/plotters", "P.plotter.json"), fs::path("/cfg/plotters/P.plotter.json"));
}

TEST(PlotterConfigs, ListReadWriteDelete) {
  TempDir tmp;
  const auto dir = tmp / "settings/plotters";
  EXPECT_EQ(list_plotter_configs(dir), std::vector<std::string>{});  // not there yet

  ASSERT_TRUE(write_plotter_config(dir, "A.plotter.json", "{\"a\":1}"));
  ASSERT_TRUE(write_plotter_config(dir, "B.plotter.json", "{}"));
  write_text(dir / "notes.txt", "x");
  auto names = list_plotter_configs(dir);
  ASSERT_TRUE(names);
  std::sort(names->begin(), names->end());
  EXPECT_EQ(*names, (std::vector<std::string>{"A.plotter.json", "B.plotter.json"}));
  EXPECT_EQ(read_plotter_config(dir, "A.plotter.json"), "{\"a\":1}");
  EXPECT_EQ(read_plotter_config(dir, "C.plotter.json").error().message, "C.plotter.json: No such file or directory");
  EXPECT_EQ(read_plotter_config(dir, "bad").error().message, "`bad` is not a plotter configuration file name");

  write_text(dir / "Big.plotter.json", std::string(kPlotterConfigLimit + 1, ' '));
  EXPECT_EQ(read_plotter_config(dir, "Big.plotter.json").error().message,
            "Big.plotter.json: the plotter configuration file is too large");
  write_text(dir / "Bin.plotter.json", "\xFF");
  EXPECT_EQ(read_plotter_config(dir, "Bin.plotter.json").error().message,
            "Bin.plotter.json: stream did not contain valid UTF-8");

  ASSERT_TRUE(delete_plotter_config(dir, "A.plotter.json"));
  EXPECT_FALSE(fs::exists(dir / "A.plotter.json"));
  EXPECT_EQ(delete_plotter_config(dir, "A.plotter.json").error().message, "A.plotter.json: No such file or directory");

  // At most 1000 names.
  for (int i = 0; i < 1005; ++i) write_text(dir / (std::to_string(i) + ".plotter.json"), "{}");
  EXPECT_EQ(list_plotter_configs(dir)->size(), kPlotterConfigListLimit);

  write_text(tmp / "afile", "x");
  EXPECT_EQ(list_plotter_configs(tmp / "afile").error().message, "Not a directory");
}

TEST(PlotterConfigs, UnderTheAutomationRoots) {
  TempDir tmp;
  const auto inside = tmp / "W/plotters";
  const auto outside = tmp / "cfg/plotters";
  write_text(outside / "X.plotter.json", "{}");
  fs::create_directories(tmp / "W");
  ScopedFileAccessPolicy scope(policy_of(std::nullopt, tmp / "W"));
  const auto written = write_plotter_config(inside, "P.plotter.json", "{}");  // folder made beneath the root
  ASSERT_TRUE(written) << written.error().message;
  EXPECT_EQ(list_plotter_configs(inside), std::vector<std::string>{"P.plotter.json"});
  EXPECT_EQ(read_plotter_config(inside, "P.plotter.json"), "{}");
  EXPECT_TRUE(delete_plotter_config(inside, "P.plotter.json"));

  const std::string x = (outside / "X.plotter.json").string();
  EXPECT_EQ(list_plotter_configs(outside).error().message,
            "automation path rejected: outside the read root (or the write root): " + outside.string());
  EXPECT_EQ(read_plotter_config(outside, "X.plotter.json").error().message,
            "X.plotter.json: automation path rejected: outside the read root (or the write root): " + x);
  EXPECT_EQ(write_plotter_config(outside, "X.plotter.json", "[]").error().message,
            "X.plotter.json: automation path rejected: outside the write root " + tmp.str("W") + ": " + x);
  EXPECT_FALSE(delete_plotter_config(outside, "X.plotter.json"));
  EXPECT_EQ(read_text(outside / "X.plotter.json"), "{}");
}

// ---------------------------------------------------------------------------------------------
// Image budget

TEST(ImageBudget, SequentialLoadsStopOnceTheTotalPassesTheLimit) {
  ImageBudget budget;
  int loaded = 0, refused = 0;
  for (int i = 0; i < 10; ++i) {
    auto ticket = acquire_image_budget(budget);
    if (!ticket) {
      ++refused;
      continue;
    }
    ticket->decoded = 300000000;
    release_image_budget(*ticket);
    ++loaded;
  }
  EXPECT_EQ(loaded, 8);
  EXPECT_EQ(refused, 2);
  EXPECT_EQ(budget.running, 0u);
}

TEST(ImageBudget, AtMostFourLoadsRunAtOnce) {
  ImageBudget budget;
  std::vector<ImageBudgetTicket> held;
  for (int i = 0; i < 4; ++i) {
    auto t = acquire_image_budget(budget);
    ASSERT_TRUE(t);
    held.push_back(*t);
  }
  std::atomic<bool> admitted{false};
  std::thread fifth([&] {
    auto t = acquire_image_budget(budget);
    admitted = t.has_value();
    if (t) release_image_budget(*t);
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(admitted);  // still waiting
  release_image_budget(held.back());  // nothing decoded: room for one more reservation
  held.pop_back();
  fifth.join();
  EXPECT_TRUE(admitted);

  // A waiting load gets none once the decoded total passes the limit.
  std::atomic<int> result{-1};
  std::thread waiter([&] {
    auto extra = acquire_image_budget(budget);  // 4th running slot is free again
    auto t = acquire_image_budget(budget);      // must wait
    result = t.has_value() ? 1 : 0;
    if (t) release_image_budget(*t);
    if (extra) release_image_budget(*extra);
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(result, -1);
  held.back().decoded = ImageBudget::kLimit + 1;
  release_image_budget(held.back());
  held.pop_back();
  waiter.join();
  EXPECT_EQ(result, 0);
  for (auto& t : held) release_image_budget(t);
}

}  // namespace
}  // namespace ovik::sys
