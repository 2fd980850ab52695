#include "sys/files.hpp"

#include <fmt/core.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

#include <tbb/parallel_for.h>

#include "base/pages.hpp"
#include "base/phase_times.hpp"
#include "base/strings.hpp"
#include "base/utf8.hpp"
#include "sys/file_access.hpp"
#include "sys/interrupt_cleanup.hpp"

namespace ovik::sys {
namespace {

namespace fs = std::filesystem;

constexpr unsigned kMaxWriteLinks = 40;
constexpr int kTempAttempts = 32;


// A path's names with empty pieces and "." dropped.
std::vector<std::string_view> names_of(std::string_view p) {
  std::vector<std::string_view> out;
  for (auto piece : base::split(p, '/')) {
    if (!piece.empty() && piece != ".") out.push_back(piece);
  }
  return out;
}

// The last name, or nothing when the path ends in ".." or has no name.
std::optional<std::string> last_name(const fs::path& p) {
  const auto names = names_of(p.native());
  if (names.empty() || names.back() == "..") return std::nullopt;
  return std::string(names.back());
}

// The path less its last name; "." when that leaves nothing.
fs::path parent_or_dot(const fs::path& p) {
  const std::string_view s = p.native();
  auto names = names_of(s);
  const bool absolute = !s.empty() && s.front() == '/';
  if (names.empty()) return absolute ? fs::path("/") : fs::path(".");
  names.pop_back();
  return path_from_names(absolute, names);
}


std::string join(std::string_view folder, std::string_view name) {
  std::string out(folder);
  if (out.empty() || out.back() != '/') out += '/';
  out += name;
  return out;
}

// ---------------------------------------------------------------------------------------------
// Write locks

struct LockRegistry {
  std::mutex guard;
  std::map<std::string, std::weak_ptr<std::mutex>> locks;
  std::size_t prune_at = 64;
};

LockRegistry& lock_registry() {
  static LockRegistry registry;
  return registry;
}

std::shared_ptr<std::mutex> lock_for_key(const std::string& key) {
  auto& reg = lock_registry();
  std::lock_guard g(reg.guard);
  auto& slot = reg.locks[key];
  if (auto existing = slot.lock()) return existing;
  auto fresh = std::make_shared<std::mutex>();
  slot = fresh;
  // Forget the paths whose locks nobody holds any more, now and then.
  if (reg.locks.size() >= reg.prune_at) {
    std::erase_if(reg.locks, [](const auto& kv) { return kv.second.expired(); });
    reg.prune_at = std::max<std::size_t>(64, reg.locks.size() * 2);
  }
  return fresh;
}

std::string write_lock_key(const fs::path& target) {
  std::string abs = target.native();
  if (abs.empty() || abs.front() != '/') {
    std::string cwd(PATH_MAX, '\0');
    if (::getcwd(cwd.data(), cwd.size())) {
      cwd.resize(std::char_traits<char>::length(cwd.c_str()));
      abs = join(cwd, abs);
    }
  }
  const auto name = last_name(abs);
  if (!name) return abs;
  const auto [folder, err] = canonical(parent_or_dot(abs).native());
  if (err) return abs;
  return join(folder, *name);
}

// ---------------------------------------------------------------------------------------------
// Temporary files

std::atomic<std::uint64_t> g_temp_sequence{0};

std::string next_temp_name() {
  const std::uint64_t seq = g_temp_sequence.fetch_add(1, std::memory_order_relaxed);
  const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  long long nanos = 0;
  if (since_epoch.count() >= 0) {
    nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch).count() % 1'000'000'000;
  }
  return fmt::format("{}{}-{}-{}", kTempFilePrefix, ::getpid(), seq, nanos);
}

struct OpenTemp {
  UniqueFd fd;
  std::string name;
  InterruptCleanup cleanup;
};

// The name goes on the interruption list before the file exists, so that an interruption at
// any moment of the write removes it.
OsResult<OpenTemp> create_temp_at(int folder) {
  int last = EEXIST;
  for (int attempt = 0; attempt < kTempAttempts; ++attempt) {
    std::string name = next_temp_name();
    InterruptCleanup cleanup(folder, name);
    const int fd = ::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0) return OpenTemp{UniqueFd(fd), std::move(name), std::move(cleanup)};
    last = errno;
    if (last != EEXIST) break;
  }
  return os_fail(last);
}

// ---------------------------------------------------------------------------------------------
// Targets that are not regular files

// A folder is never replaced by a file.
constexpr std::string_view kFolderRefused = "is a folder, not a file";
std::unexpected<base::Error> folder_refused() { return base::fail(std::string(kFolderRefused)); }

// Writes straight into an open target that is not a regular file (a device, a FIFO, a
// terminal): whoever is on its other end takes the bytes as they come, and replacing it by a
// file would destroy it. Nothing when the open file is a regular file after all (the name was
// replaced meanwhile): the caller then writes it as one.
std::optional<base::Result<void>> write_into_special(UniqueFd file, const FileGenerator& generate) {
  struct stat st{};
  if (::fstat(file.get(), &st) != 0) return fail_errno(errno);
  if (S_ISREG(st.st_mode)) return std::nullopt;
  if (S_ISDIR(st.st_mode)) return folder_refused();
  FileSink sink(file.get());
  if (auto r = generate(sink); !r) return r;
  if (const int err = file.close(); err != 0) return fail_errno(err);
  return base::Result<void>{};
}

// An existing target, followed through links, that is not a regular file: refused when it is a
// folder, else written straight into. This also serves the kernel's links to pipes and sockets
// (/dev/stdout, /proc/self/fd/N), which name nothing a folder holds. Nothing when the path is
// a regular file or names nothing yet.
std::optional<base::Result<void>> write_if_not_regular(const fs::path& target, const FileGenerator& generate) {
  struct stat st{};
  if (::stat(target.c_str(), &st) != 0 || S_ISREG(st.st_mode)) return std::nullopt;
  if (S_ISDIR(st.st_mode)) return folder_refused();
  const auto lock = lock_for_key(write_lock_key(target));
  std::lock_guard held(*lock);
  const int fd = ::open(target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return fail_errno(errno);
  return write_into_special(UniqueFd(fd), generate);
}

// The final target of a write: the path itself, or the end of the link chain it names.
base::Result<fs::path> final_write_target(const fs::path& target) {
  struct stat st{};
  if (::lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return target;
  if (const auto [canon, err] = canonical(target.native()); !err) return fs::path(canon);
  // A dangling or looping chain: follow it by hand to the name that will be created.
  fs::path cur = target;
  for (unsigned i = 0; i < kMaxWriteLinks; ++i) {
    std::string link(PATH_MAX, '\0');
    const ssize_t len = ::readlink(cur.c_str(), link.data(), link.size());
    if (len < 0) return fail_errno(errno);
    if (static_cast<std::size_t>(len) >= link.size()) return fail_errno(ENAMETOOLONG);
    link.resize(static_cast<std::size_t>(len));
    fs::path next = (!link.empty() && link.front() == '/') ? fs::path(link) : fs::path(join(parent_or_dot(cur).native(), link));
    if (::lstat(next.c_str(), &st) != 0) {
      if (errno != ENOENT) return fail_errno(errno);
      return resolve_link_target_path(next);
    }
    if (!S_ISLNK(st.st_mode)) return resolve_link_target_path(next);
    cur = std::move(next);
  }
  return base::fail("too many levels of symbolic links");
}

// Steps common to every atomic write, once the folder is open.
base::Result<void> write_atomic_core(int folder, const std::string& name, const std::string& lock_key,
                                     const FileGenerator& generate) {
  const auto lock = lock_for_key(lock_key);
  std::lock_guard held(*lock);

  std::optional<mode_t> keep_mode;
  struct stat st{};
  if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
    if (S_ISDIR(st.st_mode)) return folder_refused();
    if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) {
      const int fd = ::openat(folder, name.c_str(), O_WRONLY | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC);
      if (fd < 0) return fail_errno(errno);
      if (auto written = write_into_special(UniqueFd(fd), generate)) return std::move(*written);
      if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return fail_errno(errno);
    }
    if (S_ISREG(st.st_mode)) {
      // The rename needs only the folder's permission, which would let a file the caller may not
      // write (read-only, or another user's) be replaced: such a file is refused as its own open
      // for writing would be.
      if (::faccessat(folder, name.c_str(), W_OK, AT_EACCESS) != 0) return fail_errno(errno);
      keep_mode = st.st_mode & 0777;
    }
  } else if (errno != ENOENT) {
    return fail_errno(errno);
  }

  auto temp = create_temp_at(folder);
  if (!temp) return fail_os(temp.error());

  auto abandon = [&](base::Error error) -> base::Result<void> {
    ::unlinkat(folder, temp->name.c_str(), 0);
    temp->fd.reset();
    return std::unexpected(std::move(error));
  };

  if (keep_mode && ::fchmod(temp->fd.get(), *keep_mode) != 0) return abandon(base::Error{errno_text(errno)});
  base::PhaseTimes times("file-write");
  FileSink sink(temp->fd.get(), true);
  if (auto r = generate(sink); !r) return abandon(r.error());
  times.lap("write");
  if (::fsync(temp->fd.get()) != 0) return abandon(base::Error{errno_text(errno)});
  times.lap("fsync");
  if (const int err = temp->fd.close(); err != 0) return abandon(base::Error{errno_text(err)});
  if (::renameat(folder, temp->name.c_str(), folder, name.c_str()) != 0) return abandon(base::Error{errno_text(errno)});
  times.lap("rename");
  return {};
}

FileGenerator bytes_generator(std::string_view bytes) {
  return [bytes](FileSink& sink) { return sink.write(bytes); };
}

// ---------------------------------------------------------------------------------------------
// Reading

base::Result<std::string> limited_result(std::expected<std::string, ReadFailure> r, std::uint64_t limit) {
  if (r) return std::move(*r);
  switch (r.error().kind) {
    case ReadFailure::Kind::System: return fail_errno(r.error().code);
    case ReadFailure::Kind::NotRegular: return base::fail("not a regular file");
    case ReadFailure::Kind::TooLarge: return base::fail(fmt::format("file is larger than the {}-byte limit", limit));
  }
  return base::fail("unreachable");
}

constexpr int kReadFlags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

// What a checked write will write into: an open folder and a name in it.
struct OpenWriteTarget {
  UniqueFd folder;
  std::string name;
  std::string lock_key;
};

// The refusal (code 0) or the system's error while opening a checked write target.
OsResult<OpenWriteTarget> open_write_target_checked(const fs::path& path, bool create_folders) {
  const auto policy = current_file_access_policy();
  if (policy) {
    auto auth = authorize_resolved(*policy, path, AccessKind::Write);
    if (!auth) return own_fail(auth.error().message);
    auto target = open_authorized_write(*auth, create_folders);
    if (!target) return std::unexpected(target.error());
    std::string key = join(descriptor_path(target->folder.get()), target->name);
    return OpenWriteTarget{std::move(target->folder), std::move(target->name), std::move(key)};
  }
  auto final_target = final_write_target(path);
  if (!final_target) return own_fail(final_target.error().message);
  const auto name = last_name(*final_target);
  if (!name) return own_fail(std::string(kFolderRefused));
  const fs::path folder = parent_or_dot(*final_target);
  if (create_folders) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) return os_fail(ec.value());
  }
  const int fd = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return os_fail(errno);
  return OpenWriteTarget{UniqueFd(fd), *name, write_lock_key(*final_target)};
}

}  // namespace

// ---------------------------------------------------------------------------------------------

base::Result<void> FileSink::write(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail_errno(errno);
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
    written_ += static_cast<std::uint64_t>(n);
  }
#if defined(__linux__)
  // Only a hint: a failure here shows again at the flush, which checks it.
  constexpr std::uint64_t kWritebackStep = std::uint64_t(8) << 20;
  if (early_writeback_ && written_ - queued_ >= kWritebackStep) {
    (void)::sync_file_range(fd_, static_cast<off_t>(queued_), static_cast<off_t>(written_ - queued_),
                            SYNC_FILE_RANGE_WRITE);
    queued_ = written_;
  }
#endif
  return {};
}

std::shared_ptr<std::mutex> file_write_lock(const fs::path& target) { return lock_for_key(write_lock_key(target)); }

base::Result<fs::path> resolve_link_target_path(const fs::path& path) {
  const auto name = last_name(path);
  if (!name) return base::fail("symlink target has no file name");
  const auto [folder, err] = canonical(parent_or_dot(path).native());
  if (err) return fail_errno(err);
  return fs::path(join(folder, *name));
}

base::Result<TempFile> create_temp_file(const fs::path& folder) {
  const int dir = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return fail_errno(errno);
  UniqueFd dir_fd(dir);
  auto temp = create_temp_at(dir);
  if (!temp) return fail_os(temp.error());
  return TempFile{std::move(temp->fd), folder / temp->name, std::move(temp->cleanup)};
}

base::Result<void> write_file_atomic(const fs::path& target, std::string_view bytes) {
  return write_file_atomic(target, bytes_generator(bytes));
}

base::Result<void> write_file_atomic(const fs::path& target, const FileGenerator& generate) {
  if (auto written = write_if_not_regular(target, generate)) return std::move(*written);
  auto final_target = final_write_target(target);
  if (!final_target) return std::unexpected(final_target.error());
  const auto name = last_name(*final_target);
  if (!name) return folder_refused();
  const std::string key = write_lock_key(*final_target);
  const int fd = ::open(parent_or_dot(*final_target).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return fail_errno(errno);
  UniqueFd folder(fd);
  return write_atomic_core(folder.get(), *name, key, generate);
}

base::Result<void> write_file_atomic_in(int folder_fd, std::string_view name, const FileGenerator& generate) {
  const std::string n(name);
  if (n.empty() || n == "." || n == ".." || n.find('/') != std::string::npos) return fail_errno(EINVAL);
  return write_atomic_core(folder_fd, n, join(descriptor_path(folder_fd), n), generate);
}

namespace {

constexpr std::uint64_t kParallelReadFrom = std::uint64_t{32} << 20;

// Reads the first `size` bytes of the file into `bytes` (empty, with room for them) in parts of
// 8 MiB at once; false when a part fails or comes back short (the file shrank meanwhile), and
// the caller reads sequentially instead.
bool read_parts_at_once(int fd, std::string& bytes, std::size_t size) {
  constexpr std::size_t kPart = std::size_t{8} << 20;
  std::atomic<bool> whole{true};
  bytes.resize_and_overwrite(size, [&](char* p, std::size_t) {
    try {
      tbb::parallel_for(std::size_t{0}, (size + kPart - 1) / kPart, [&](std::size_t i) {
        const std::size_t from = i * kPart;
        const std::size_t to = std::min(size, from + kPart);
        for (std::size_t at = from; at < to && whole.load(std::memory_order_relaxed);) {
          const ssize_t n = ::pread(fd, p + at, to - at, static_cast<off_t>(at));
          if (n < 0 && errno == EINTR) continue;
          if (n <= 0) whole = false;
          else at += static_cast<std::size_t>(n);
        }
      });
    } catch (...) {
      whole = false;
    }
    return size;
  });
  return whole;
}

}  // namespace

std::expected<std::string, ReadFailure> read_open_file_bounded(int fd, std::uint64_t limit) {
  using Kind = ReadFailure::Kind;
  struct stat st{};
  if (::fstat(fd, &st) != 0) return std::unexpected(ReadFailure{Kind::System, errno});
  if (!S_ISREG(st.st_mode)) return std::unexpected(ReadFailure{Kind::NotRegular, 0});
  // A file already over the limit is refused before a byte of it is read; the read below still
  // stops at the limit for a file that grows meanwhile.
  if (st.st_size > 0 && static_cast<std::uint64_t>(st.st_size) > limit) return std::unexpected(ReadFailure{Kind::TooLarge, 0});
  std::string bytes;
  const std::uint64_t want = limit == UINT64_MAX ? limit : limit + 1;
  // The bytes are read straight into the string, one byte of room beyond the size the file has
  // now so that the read finding its end needs no more; a large file's block is backed by huge
  // pages, as page faults cost more than the copy.
  if (st.st_size > 0) {
    bytes.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(static_cast<std::uint64_t>(st.st_size), want - 1) + 1));
    base::advise_huge_pages(bytes.data(), bytes.capacity());
  }
  constexpr std::size_t kReadStep = std::size_t{8} << 20;
  std::uint64_t total = 0;
  // A large file is read in parts on all cores: the copy out of the page cache and the backing
  // of the block then cost a fraction of their time on one thread. The read below goes on from
  // the end the file had, finding its end as a sequential read would.
  if (st.st_size > 0 && static_cast<std::uint64_t>(st.st_size) >= kParallelReadFrom &&
      static_cast<std::uint64_t>(st.st_size) < want) {
    const std::size_t size = static_cast<std::size_t>(st.st_size);
    if (read_parts_at_once(fd, bytes, size) && ::lseek(fd, static_cast<off_t>(size), SEEK_SET) >= 0) {
      total = size;
    } else {
      bytes.clear();
      if (::lseek(fd, 0, SEEK_SET) < 0) return std::unexpected(ReadFailure{Kind::System, errno});
    }
  }
  while (total < want) {
    // A file that grows while it is read, or whose size the system does not tell, gets more room.
    if (bytes.size() == bytes.capacity()) bytes.reserve(std::max<std::size_t>(bytes.capacity() * 2, 65536));
    const std::size_t chunk = static_cast<std::size_t>(
        std::min<std::uint64_t>({bytes.capacity() - bytes.size(), kReadStep, want - total}));
    ssize_t n = 0;
    int error = 0;
    const std::size_t at = bytes.size();
    bytes.resize_and_overwrite(at + chunk, [&](char* p, std::size_t) {
      n = ::read(fd, p + at, chunk);
      if (n < 0) error = errno;
      return at + (n > 0 ? static_cast<std::size_t>(n) : 0);
    });
    if (n < 0) {
      if (error == EINTR) continue;
      return std::unexpected(ReadFailure{Kind::System, error});
    }
    if (n == 0) break;
    total += static_cast<std::uint64_t>(n);
  }
  if (total > limit) return std::unexpected(ReadFailure{Kind::TooLarge, 0});
  return bytes;
}

OsResult<UniqueFd> open_for_reading(const fs::path& path) {
  const int fd = ::open(path.c_str(), kReadFlags);
  if (fd < 0) return os_fail(errno);
  return UniqueFd(fd);
}

base::Result<std::string> read_file_limited(const fs::path& path, std::uint64_t limit) {
  auto file = open_for_reading(path);
  if (!file) return fail_os(file.error());
  return read_open_file_limited(file->get(), limit);
}

base::Result<std::string> read_open_file_limited(int fd, std::uint64_t limit) {
  return limited_result(read_open_file_bounded(fd, limit), limit);
}

OsResult<UniqueFd> open_file_checked(const fs::path& path) {
  if (const auto policy = current_file_access_policy()) {
    auto auth = authorize_resolved(*policy, path, AccessKind::Read);
    if (!auth) return own_fail(auth.error().message);
    return open_authorized_read(*auth);
  }
  return open_for_reading(path);
}

base::Result<std::string> read_file_checked(const fs::path& path, std::uint64_t limit) {
  auto file = open_file_checked(path);
  if (!file) return fail_os(file.error());
  return read_open_file_limited(file->get(), limit);
}

base::Result<void> write_file_checked(const fs::path& path, std::string_view bytes, bool create_folders) {
  return write_file_checked(path, bytes_generator(bytes), create_folders);
}

base::Result<void> write_file_checked(const fs::path& path, const FileGenerator& generate, bool create_folders) {
  // Under a policy the target is the entry the policy resolved, which the write itself checks.
  if (!current_file_access_policy()) {
    if (auto written = write_if_not_regular(path, generate)) return std::move(*written);
  }
  auto target = open_write_target_checked(path, create_folders);
  if (!target) return fail_os(target.error());
  return write_atomic_core(target->folder.get(), target->name, target->lock_key, generate);
}

// ---------------------------------------------------------------------------------------------

std::string file_display_name(const fs::path& path) {
  if (const auto name = last_name(path)) return base::utf8_lossy(*name);
  return base::utf8_lossy(path.native());
}

std::optional<fs::path> outermost_missing_folder(const fs::path& path) {
  std::error_code ec;
  if (fs::exists(fs::symlink_status(path, ec))) return std::nullopt;
  fs::path folder = path.parent_path();
  if (folder.empty() || fs::exists(folder, ec)) return std::nullopt;
  fs::path outermost = folder;
  for (fs::path up = folder.parent_path(); !up.empty() && up != outermost; up = up.parent_path()) {
    if (fs::exists(up, ec)) break;
    outermost = up;
  }
  return outermost;
}

base::Result<std::optional<fs::path>> create_missing_folders(const fs::path& path) {
  std::optional<fs::path> created = outermost_missing_folder(path);
  if (created) {
    std::error_code ec;
    const fs::path folder = path.parent_path();
    fs::create_directories(folder, ec);
    if (ec) {
      return base::fail(
          fmt::format("the folder {} could not be created: {}", base::utf8_lossy(folder.native()), ec.message()));
    }
  }
  return created;
}

}  // namespace ovik::sys
