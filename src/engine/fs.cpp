#include "engine/fs.hpp"

#include <fmt/core.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <nlohmann/json.hpp>
#include <sys/stat.h>
#include <unistd.h>

#include "base/strings.hpp"
#include "engine/file_access.hpp"
#include "base/numeric.hpp"

namespace ovik::engine {
namespace {

namespace fs = std::filesystem;
using platform::OsError;
using platform::OsResult;
using platform::UniqueFd;
using platform::errno_text;
using platform::canonical;

constexpr unsigned kMaxWriteLinks = 40;
constexpr int kTempAttempts = 32;
constexpr std::string_view kPlotterSuffix = ".plotter.json";

std::unexpected<base::Error> fail_errno(int err) { return base::fail(errno_text(err)); }
std::unexpected<base::Error> fail_os(const OsError& e) { return base::fail(e.message); }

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
};

OsResult<OpenTemp> create_temp_at(int folder) {
  int last = EEXIST;
  for (int attempt = 0; attempt < kTempAttempts; ++attempt) {
    std::string name = next_temp_name();
    const int fd = ::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0) return OpenTemp{UniqueFd(fd), std::move(name)};
    last = errno;
    if (last != EEXIST) break;
  }
  return platform::os_fail(last);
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
    if (!S_ISDIR(st.st_mode) && !S_ISLNK(st.st_mode)) keep_mode = st.st_mode & 0777;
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
  FileSink sink(temp->fd.get());
  if (auto r = generate(sink); !r) return abandon(r.error());
  if (::fsync(temp->fd.get()) != 0) return abandon(base::Error{errno_text(errno)});
  if (const int err = temp->fd.close(); err != 0) return abandon(base::Error{errno_text(err)});
  if (::renameat(folder, temp->name.c_str(), folder, name.c_str()) != 0) return abandon(base::Error{errno_text(errno)});
  return {};
}

FileGenerator bytes_generator(std::string_view bytes) {
  return [bytes](FileSink& sink) { return sink.write(bytes); };
}

// ---------------------------------------------------------------------------------------------
// Reading

struct LimitedRead {
  enum class Failure { None, Os, NotRegular, TooLarge };
  Failure failure = Failure::None;
  int code = 0;
  std::string bytes;
};

LimitedRead read_limited(int fd, std::uint64_t limit) {
  LimitedRead out;
  struct stat st{};
  if (::fstat(fd, &st) != 0) return {LimitedRead::Failure::Os, errno, {}};
  if (!S_ISREG(st.st_mode)) return {LimitedRead::Failure::NotRegular, 0, {}};
  // A file already over the limit is refused before a byte of it is read; the read below still
  // stops at the limit for a file that grows meanwhile.
  if (st.st_size > 0 && static_cast<std::uint64_t>(st.st_size) > limit) return {LimitedRead::Failure::TooLarge, 0, {}};
  const std::uint64_t want = limit == UINT64_MAX ? limit : limit + 1;
  if (st.st_size > 0) out.bytes.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(static_cast<std::uint64_t>(st.st_size), want)));
  char buf[65536];
  std::uint64_t total = 0;
  while (total < want) {
    const std::size_t chunk = static_cast<std::size_t>(std::min<std::uint64_t>(sizeof buf, want - total));
    const ssize_t n = ::read(fd, buf, chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      return {LimitedRead::Failure::Os, errno, {}};
    }
    if (n == 0) break;
    out.bytes.append(buf, static_cast<std::size_t>(n));
    total += static_cast<std::uint64_t>(n);
  }
  if (total > limit) return {LimitedRead::Failure::TooLarge, 0, {}};
  return out;
}

base::Result<std::string> limited_result(LimitedRead r, std::uint64_t limit) {
  switch (r.failure) {
    case LimitedRead::Failure::None: return std::move(r.bytes);
    case LimitedRead::Failure::Os: return fail_errno(r.code);
    case LimitedRead::Failure::NotRegular: return base::fail("not a regular file");
    case LimitedRead::Failure::TooLarge: return base::fail(fmt::format("file is larger than the {}-byte limit", limit));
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
    if (!auth) return platform::own_fail(auth.error().message);
    auto target = open_authorized_write(*auth, create_folders);
    if (!target) return std::unexpected(target.error());
    std::string key = join(platform::descriptor_path(target->folder.get()), target->name);
    return OpenWriteTarget{std::move(target->folder), std::move(target->name), std::move(key)};
  }
  auto final_target = final_write_target(path);
  if (!final_target) return platform::own_fail(final_target.error().message);
  const auto name = last_name(*final_target);
  if (!name) return platform::os_fail(EISDIR);
  const fs::path folder = parent_or_dot(*final_target);
  if (create_folders) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) return platform::os_fail(ec.value());
  }
  const int fd = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return platform::os_fail(errno);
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
  }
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
  return TempFile{std::move(temp->fd), folder / temp->name};
}

base::Result<void> write_file_atomic(const fs::path& target, std::string_view bytes) {
  return write_file_atomic(target, bytes_generator(bytes));
}

base::Result<void> write_file_atomic(const fs::path& target, const FileGenerator& generate) {
  auto final_target = final_write_target(target);
  if (!final_target) return std::unexpected(final_target.error());
  const auto name = last_name(*final_target);
  if (!name) return fail_errno(EISDIR);
  const std::string key = write_lock_key(*final_target);
  const int fd = ::open(parent_or_dot(*final_target).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return fail_errno(errno);
  UniqueFd folder(fd);
  return write_atomic_core(folder.get(), *name, key, generate);
}

base::Result<void> write_file_atomic_in(int folder_fd, std::string_view name, const FileGenerator& generate) {
  const std::string n(name);
  if (n.empty() || n == "." || n == ".." || n.find('/') != std::string::npos) return fail_errno(EINVAL);
  return write_atomic_core(folder_fd, n, join(platform::descriptor_path(folder_fd), n), generate);
}

base::Result<std::string> read_file_limited(const fs::path& path, std::uint64_t limit) {
  const int fd = ::open(path.c_str(), kReadFlags);
  if (fd < 0) return fail_errno(errno);
  UniqueFd file(fd);
  return limited_result(read_limited(file.get(), limit), limit);
}

base::Result<std::string> read_open_file_limited(int fd, std::uint64_t limit) {
  return limited_result(read_limited(fd, limit), limit);
}

OsResult<UniqueFd> open_file_checked(const fs::path& path) {
  if (const auto policy = current_file_access_policy()) {
    auto auth = authorize_resolved(*policy, path, AccessKind::Read);
    if (!auth) return platform::own_fail(auth.error().message);
    return open_authorized_read(*auth);
  }
  const int fd = ::open(path.c_str(), kReadFlags);
  if (fd < 0) return platform::os_fail(errno);
  return UniqueFd(fd);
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
  auto target = open_write_target_checked(path, create_folders);
  if (!target) return fail_os(target.error());
  return write_atomic_core(target->folder.get(), target->name, target->lock_key, generate);
}

// ---------------------------------------------------------------------------------------------

std::string utf8_lossy(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) {
      out.push_back(static_cast<char>(b0));
      ++i;
      continue;
    }
    int need = 0;
    unsigned char lo = 0x80, hi = 0xBF;
    if (b0 >= 0xC2 && b0 <= 0xDF) need = 1;
    else if (b0 == 0xE0) { need = 2; lo = 0xA0; }
    else if ((b0 >= 0xE1 && b0 <= 0xEC) || b0 == 0xEE || b0 == 0xEF) need = 2;
    else if (b0 == 0xED) { need = 2; hi = 0x9F; }
    else if (b0 == 0xF0) { need = 3; lo = 0x90; }
    else if (b0 >= 0xF1 && b0 <= 0xF3) need = 3;
    else if (b0 == 0xF4) { need = 3; hi = 0x8F; }
    std::size_t j = i + 1;
    int got = 0;
    while (got < need && j < s.size()) {
      const auto c = static_cast<unsigned char>(s[j]);
      const bool ok = got == 0 ? (c >= lo && c <= hi) : (c >= 0x80 && c <= 0xBF);
      if (!ok) break;
      ++j;
      ++got;
    }
    if (need > 0 && got == need) out.append(s.substr(i, j - i));
    else out += "\xEF\xBF\xBD";  // one replacement for the longest valid-looking start
    i = j;
  }
  return out;
}

std::string file_display_name(const fs::path& path) {
  if (const auto name = last_name(path)) return utf8_lossy(*name);
  return utf8_lossy(path.native());
}

CommandResult<std::optional<TextArg>> text_or_path_arg(std::string_view action, const nlohmann::json& args,
                                                       std::string_view path_key, std::string_view text_key) {
  using Out = std::optional<TextArg>;
  if (!args.is_object()) return Out{};
  if (const auto it = args.find(text_key); it != args.end() && it->is_string()) {
    const auto& text = it->get_ref<const std::string&>();
    if (text.size() > kSupportFileLimit) {
      return std::unexpected(invalid_params_string(action, fmt::format("`{}` is larger than 8 MB", text_key)));
    }
    return Out{TextArg{text, "the given text"}};
  }
  const auto it = args.find(path_key);
  if (it == args.end() || it->is_null()) return Out{};
  if (!it->is_string()) {
    return std::unexpected(invalid_params_string(action, fmt::format("`{}` must be a file path", path_key)));
  }
  const std::string& path = it->get_ref<const std::string&>();
  UniqueFd file;
  if (const auto policy = current_file_access_policy()) {
    auto auth = authorize_resolved(*policy, path, AccessKind::Read);
    if (!auth) return std::unexpected(invalid_params(action, auth.error().message));
    auto opened = open_authorized_read(*auth);
    if (!opened) return std::unexpected(invalid_params_string(action, fmt::format("{}: {}", path, opened.error().message)));
    file = std::move(*opened);
  } else {
    const int fd = ::open(path.c_str(), kReadFlags);
    if (fd < 0) return std::unexpected(invalid_params_string(action, fmt::format("{}: {}", path, errno_text(errno))));
    file.reset(fd);
  }
  LimitedRead r = read_limited(file.get(), kSupportFileLimit);
  switch (r.failure) {
    case LimitedRead::Failure::None: break;
    case LimitedRead::Failure::TooLarge:
      return std::unexpected(invalid_params_string(action, fmt::format("{}: larger than 8 MB", path)));
    case LimitedRead::Failure::NotRegular:
      return std::unexpected(invalid_params_string(action, fmt::format("{}: not a regular file", path)));
    case LimitedRead::Failure::Os:
      return std::unexpected(invalid_params_string(action, fmt::format("{}: {}", path, errno_text(r.code))));
  }
  return Out{TextArg{utf8_lossy(r.bytes), path}};
}

// ---------------------------------------------------------------------------------------------

bool is_plotter_config_name(std::string_view name) {
  return name.size() > 12 && name.ends_with(kPlotterSuffix) && !name.starts_with('.') &&
         name.find_first_of("/\\:") == std::string_view::npos;
}

base::Result<fs::path> plotter_config_path(const fs::path& plotters_dir, std::string_view name) {
  if (!is_plotter_config_name(name)) {
    return base::fail(fmt::format("`{}` is not a plotter configuration file name", name));
  }
  return plotters_dir / std::string(name);
}

base::Result<std::vector<std::string>> list_plotter_configs(const fs::path& plotters_dir) {
  auto folder = open_file_checked(plotters_dir);
  if (!folder) {
    if (folder.error().code == ENOENT) return std::vector<std::string>{};
    return fail_os(folder.error());
  }
  struct stat st{};
  if (::fstat(folder->get(), &st) != 0) return fail_errno(errno);
  if (!S_ISDIR(st.st_mode)) return fail_errno(ENOTDIR);
  DIR* dir = ::fdopendir(folder->get());
  if (!dir) return fail_errno(errno);
  folder->release();
  std::vector<std::string> names;
  while (names.size() < kPlotterConfigListLimit) {
    errno = 0;
    const dirent* entry = ::readdir(dir);
    if (!entry) break;
    const std::string_view name = entry->d_name;
    if (!name.ends_with(kPlotterSuffix) || utf8_lossy(name) != name) continue;
    names.emplace_back(name);
  }
  ::closedir(dir);
  return names;
}

base::Result<std::string> read_plotter_config(const fs::path& plotters_dir, std::string_view name) {
  auto path = plotter_config_path(plotters_dir, name);
  if (!path) return std::unexpected(path.error());
  auto named = [&](std::string_view why) { return base::fail(fmt::format("{}: {}", name, why)); };
  auto file = open_file_checked(*path);
  if (!file) return named(file.error().message);
  LimitedRead r = read_limited(file->get(), kPlotterConfigLimit);
  switch (r.failure) {
    case LimitedRead::Failure::None: break;
    case LimitedRead::Failure::TooLarge: return named("the plotter configuration file is too large");
    case LimitedRead::Failure::NotRegular: return named("not a regular file");
    case LimitedRead::Failure::Os: return named(errno_text(r.code));
  }
  if (utf8_lossy(r.bytes) != r.bytes) return named("stream did not contain valid UTF-8");
  return std::move(r.bytes);
}

base::Result<void> write_plotter_config(const fs::path& plotters_dir, std::string_view name, std::string_view bytes) {
  auto path = plotter_config_path(plotters_dir, name);
  if (!path) return std::unexpected(path.error());
  auto named = [&](std::string_view why) { return base::fail(fmt::format("{}: {}", name, why)); };
  const auto policy = current_file_access_policy();
  if (!policy) {
    std::error_code ec;
    fs::create_directories(plotters_dir, ec);
    if (ec) return base::fail(errno_text(ec.value()));
  }
  // Under a policy the folders are made beneath the write root while the target is opened.
  auto target = open_write_target_checked(*path, policy != nullptr);
  if (!target) return named(target.error().message);
  auto r = write_atomic_core(target->folder.get(), target->name, target->lock_key, bytes_generator(bytes));
  if (!r) return named(r.error().message);
  return {};
}

base::Result<void> delete_plotter_config(const fs::path& plotters_dir, std::string_view name) {
  auto path = plotter_config_path(plotters_dir, name);
  if (!path) return std::unexpected(path.error());
  auto named = [&](std::string_view why) { return base::fail(fmt::format("{}: {}", name, why)); };
  if (const auto policy = current_file_access_policy()) {
    auto auth = authorize_resolved(*policy, *path, AccessKind::Write);
    if (!auth) return named(auth.error().message);
    auto target = open_authorized_write(*auth, false);
    if (!target) return named(target.error().message);
    if (::unlinkat(target->folder.get(), target->name.c_str(), 0) != 0) return named(errno_text(errno));
    return {};
  }
  if (::unlink(path->c_str()) != 0) return named(errno_text(errno));
  return {};
}

// ---------------------------------------------------------------------------------------------

namespace {
std::uint64_t saturating_mul(std::uint64_t a, std::uint64_t b) {
  return (b != 0 && a > UINT64_MAX / b) ? UINT64_MAX : a * b;
}
}  // namespace

std::optional<ImageBudgetTicket> acquire_image_budget(ImageBudget& budget) {
  std::unique_lock held(budget.lock);
  for (;;) {
    if (budget.used > ImageBudget::kLimit) return std::nullopt;
    const std::uint64_t reserved = saturating_mul(base::saturating_add(budget.running, 1), ImageBudget::kReservation);
    if (budget.running == 0 || base::saturating_add(budget.used, reserved) <= ImageBudget::kLimit) {
      ++budget.running;
      return ImageBudgetTicket{&budget, 0};
    }
    budget.wake.wait(held);
  }
}

void release_image_budget(ImageBudgetTicket ticket) {
  if (!ticket.budget) return;
  ImageBudget& budget = *ticket.budget;
  {
    std::lock_guard held(budget.lock);
    if (budget.running > 0) --budget.running;
    budget.used = base::saturating_add(budget.used, ticket.decoded);
  }
  budget.wake.notify_all();
}

}  // namespace ovik::engine
