#include "sys/file_access.hpp"

#include <fmt/core.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "base/strings.hpp"
#include "base/utf8.hpp"

namespace ovik::sys {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kRejected = "automation path rejected: ";

// A path as the checks see it: absolute or not, then its names. Empty pieces (repeated or
// trailing separators) and "." are dropped; ".." is kept for the file system to resolve.
struct Parts {
  bool absolute = false;
  std::vector<std::string> names;

  std::string str() const { return path_from_names(absolute, names); }
  // The first `n` names.
  Parts prefix(std::size_t n) const { return Parts{absolute, {names.begin(), names.begin() + static_cast<long>(n)}}; }
};

Parts split_path(std::string_view p) {
  Parts out;
  out.absolute = !p.empty() && p.front() == '/';
  for (auto piece : base::split(p, '/')) {
    if (piece.empty() || piece == ".") continue;
    out.names.emplace_back(piece);
  }
  return out;
}

Parts split_path(const fs::path& p) { return split_path(std::string_view(p.native())); }

std::string shown(const fs::path& p) { return base::utf8_lossy(p.native()); }

base::Error rejected(std::string_view reason, const fs::path& p) {
  return base::Error{fmt::format("{}{}: {}", kRejected, reason, shown(p))};
}

base::Error cannot_resolve(const fs::path& p, std::string_view why) {
  return base::Error{fmt::format("{}cannot resolve {}: {}", kRejected, shown(p), why)};
}

// Names that Windows reserves for devices: refused wherever they appear, so that a drawing set
// written by an agent stays usable on every system.
bool is_reserved_device_name(std::string_view component) {
  if (component.size() <= 2 || !base::is_valid_utf8(component)) return false;
  std::string_view stem = component.substr(0, component.find_first_of(".:"));
  while (!stem.empty() && stem.back() == ' ') stem.remove_suffix(1);
  const std::string upper = base::to_ascii_upper(stem);
  static constexpr std::string_view kFixed[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$", "CLOCK$"};
  if (std::find(std::begin(kFixed), std::end(kFixed), upper) != std::end(kFixed)) return true;
  if (upper.size() < 4) return false;
  const std::string_view head = std::string_view(upper).substr(0, 3);
  if (head != "COM" && head != "LPT") return false;
  const std::string_view tail = std::string_view(upper).substr(3);
  if (tail.size() == 1 && tail[0] >= '0' && tail[0] <= '9') return true;
  return tail == "\xC2\xB9" || tail == "\xC2\xB2" || tail == "\xC2\xB3";
}

// R's names start with all of root's names (equality counts as inside).
bool inside(const Parts& r, const Parts& root) {
  if (r.absolute != root.absolute || r.names.size() < root.names.size()) return false;
  return std::equal(root.names.begin(), root.names.end(), r.names.begin());
}

bool same_path(const Parts& a, const Parts& b) { return a.absolute == b.absolute && a.names == b.names; }

// The path as typed less its last component; "." when that leaves nothing.
fs::path parent_as_given(const fs::path& p) {
  Parts parts = split_path(p);
  if (parts.names.empty()) return ".";
  parts.names.pop_back();
  if (parts.names.empty() && !parts.absolute) return ".";
  return parts.str();
}

// Made absolute against the current folder, "." and repeated separators folded.
base::Result<Parts> make_absolute(const fs::path& p) {
  Parts parts = split_path(p);
  if (parts.absolute) return parts;
  std::string cwd(PATH_MAX, '\0');
  if (!::getcwd(cwd.data(), cwd.size())) return std::unexpected(cannot_resolve(p, errno_text(errno)));
  cwd.resize(std::char_traits<char>::length(cwd.c_str()));
  Parts out = split_path(std::string_view(cwd));
  out.names.insert(out.names.end(), parts.names.begin(), parts.names.end());
  return out;
}


std::string policy_key_part(const std::optional<fs::path>& root) { return root ? root->native() : "none"; }

}  // namespace

// ---------------------------------------------------------------------------------------------

base::Result<fs::path> open_policy_root(std::string_view root, AccessKind which) {
  const char* kind = which == AccessKind::Read ? "read" : "write";
  auto fail = [&](std::string_view why) {
    return base::fail(fmt::format("cannot open the automation {} root `{}`: {}", kind, root, why));
  };
  const auto [path, err] = canonical(std::string(root));
  if (err) return fail(errno_text(err));
  struct stat st{};
  if (::lstat(path.c_str(), &st) != 0) return fail(errno_text(errno));
  if (!S_ISDIR(st.st_mode)) return fail("not a directory");
  return fs::path(path);
}

base::Result<FileAccessPolicyPtr> new_file_access_policy(std::optional<std::string_view> read_root,
                                                         std::optional<std::string_view> write_root) {
  if (!read_root && !write_root) return FileAccessPolicyPtr{};
  FileAccessPolicy policy;
  if (read_root) {
    auto r = open_policy_root(*read_root, AccessKind::Read);
    if (!r) return std::unexpected(r.error());
    policy.read_root = std::move(*r);
  }
  if (write_root) {
    auto r = open_policy_root(*write_root, AccessKind::Write);
    if (!r) return std::unexpected(r.error());
    policy.write_root = std::move(*r);
  }
  return std::make_shared<const FileAccessPolicy>(std::move(policy));
}

// ---------------------------------------------------------------------------------------------

namespace {
thread_local FileAccessPolicyPtr t_current_policy;
}  // namespace

FileAccessPolicyPtr current_file_access_policy() { return t_current_policy; }

FileAccessPolicyPtr install_file_access_policy(FileAccessPolicyPtr policy) {
  return std::exchange(t_current_policy, std::move(policy));
}

void restore_file_access_policy(FileAccessPolicyPtr previous) { t_current_policy = std::move(previous); }

// ---------------------------------------------------------------------------------------------

base::Result<void> check_path_prefix(const fs::path&, const FileAccessPolicy&) { return {}; }

base::Result<void> check_link_chain(const fs::path& path, const FileAccessPolicy& policy, unsigned depth) {
  if (auto r = check_path_prefix(path, policy); !r) return r;
  const Parts q = split_path(path);
  // Ancestors from the shortest to the path itself; "/" alone is never a link.
  for (std::size_t n = 1; n <= q.names.size(); ++n) {
    const Parts x = q.prefix(n);
    const std::string xs = x.str();
    if (auto r = check_path_prefix(xs, policy); !r) return r;
    struct stat st{};
    if (::lstat(xs.c_str(), &st) != 0) return {};
    if (!S_ISLNK(st.st_mode)) continue;
    if (depth == 0) return base::fail("too many links");
    std::string target(PATH_MAX, '\0');
    const ssize_t len = ::readlink(xs.c_str(), target.data(), target.size());
    if (len <= 0 || static_cast<std::size_t>(len) >= target.size()) return base::fail("a link that leads nowhere");
    target.resize(static_cast<std::size_t>(len));
    std::string next;
    if (target.front() == '/' || (n == 1 && !x.absolute)) {
      next = target;
    } else {
      next = x.prefix(n - 1).str() + "/" + target;
    }
    for (std::size_t i = n; i < q.names.size(); ++i) next += "/" + q.names[i];
    if (auto r = check_path_prefix(next, policy); !r) return r;
    return check_link_chain(next, policy, depth - 1);
  }
  return {};
}

base::Result<fs::path> resolve_policy_path(const fs::path& path, const FileAccessPolicy& policy) {
  if (path.empty()) return base::fail(fmt::format("{}path is empty", kRejected));
  for (const auto& name : split_path(path).names) {
    if (name != ".." && is_reserved_device_name(name)) {
      return base::fail(fmt::format("{}reserved device names are not allowed: {}", kRejected, shown(path)));
    }
  }
  if (auto r = check_path_prefix(path, policy); !r) return std::unexpected(rejected(r.error().message, path));
  auto abs = make_absolute(path);
  if (!abs) return std::unexpected(abs.error());
  Parts a = std::move(*abs);
  if (auto r = check_path_prefix(a.str(), policy); !r) return std::unexpected(rejected(r.error().message, path));

  std::vector<std::string> tail;  // missing names, last first
  for (;;) {
    const std::string as = a.str();
    if (auto r = check_link_chain(as, policy, kMaxPolicyLinks); !r) {
      return std::unexpected(rejected(r.error().message, path));
    }
    const auto [canon, canon_err] = canonical(as);
    if (!canon_err) {
      std::string out = canon;
      for (auto it = tail.rbegin(); it != tail.rend(); ++it) {
        if (out.back() != '/') out += '/';
        out += *it;
      }
      return fs::path(out);
    }
    struct stat st{};
    if (::lstat(as.c_str(), &st) == 0) {
      if (S_ISLNK(st.st_mode)) return std::unexpected(rejected("a link that leads nowhere", path));
      return std::unexpected(cannot_resolve(path, errno_text(canon_err)));
    }
    if (errno != ENOENT) return std::unexpected(cannot_resolve(path, errno_text(errno)));
    if (a.names.empty()) return std::unexpected(cannot_resolve(path, "entity not found"));
    if (a.names.back() == "..") {
      return base::fail(fmt::format("{}parent traversal below a folder that doesn't exist: {}", kRejected, shown(path)));
    }
    tail.push_back(std::move(a.names.back()));
    a.names.pop_back();
  }
}

base::Result<AuthorizedPath> authorize_resolved(const FileAccessPolicy& policy, const fs::path& path, AccessKind kind) {
  auto resolved = resolve_policy_path(path, policy);
  if (!resolved) return std::unexpected(resolved.error());
  const Parts r = split_path(*resolved);
  AuthorizedPath out{{}, *resolved, path.native()};

  if (kind == AccessKind::Read) {
    if (policy.read_root && inside(r, split_path(*policy.read_root))) {
      out.root = *policy.read_root;
      return out;
    }
    if (policy.write_root && inside(r, split_path(*policy.write_root))) {
      out.root = *policy.write_root;
      return out;
    }
    return base::fail(fmt::format("{}outside the read root (or the write root): {}", kRejected, shown(path)));
  }

  if (!policy.write_root) {
    return base::fail(
        fmt::format("automation filesystem access is not granted: write authority is absent: {}", shown(path)));
  }
  const Parts w = split_path(*policy.write_root);
  if (!inside(r, w)) {
    return base::fail(fmt::format("{}outside the write root {}: {}", kRejected, shown(*policy.write_root), shown(path)));
  }
  if (same_path(r, w)) {
    return base::fail(fmt::format("{}the write root itself cannot be written: {}", kRejected, shown(path)));
  }
  auto parent = resolve_policy_path(parent_as_given(path), policy);
  if (!parent) return std::unexpected(parent.error());
  if (!inside(split_path(*parent), w)) {
    return base::fail(
        fmt::format("{}stands outside the write root {}: {}", kRejected, shown(*policy.write_root), shown(path)));
  }
  out.root = *policy.write_root;
  return out;
}

base::Result<void> authorize_path(const FileAccessPolicy& policy, const fs::path& path, AccessKind kind) {
  auto r = authorize_resolved(policy, path, kind);
  if (!r) return std::unexpected(r.error());
  return {};
}

base::Result<void> check_read_access(const fs::path& path) {
  const auto policy = current_file_access_policy();
  if (!policy) return {};
  return authorize_path(*policy, path, AccessKind::Read);
}

base::Result<void> check_write_access(const fs::path& path) {
  const auto policy = current_file_access_policy();
  if (!policy) return {};
  return authorize_path(*policy, path, AccessKind::Write);
}

bool PolicyReadFilter::operator()(const fs::path& path) const {
  return !policy || authorize_path(*policy, path, AccessKind::Read).has_value();
}

PolicyReadFilter policy_read_filter(FileAccessPolicyPtr policy) {
  std::string key = policy ? policy_key_part(policy->read_root) + "|" + policy_key_part(policy->write_root) : "none|none";
  return PolicyReadFilter{std::move(policy), std::move(key)};
}

// ---------------------------------------------------------------------------------------------

namespace {

// The names of `resolved` below `root`.
std::vector<std::string> names_below(const AuthorizedPath& p) {
  const Parts root = split_path(p.root);
  Parts r = split_path(p.resolved);
  return {r.names.begin() + static_cast<long>(root.names.size()), r.names.end()};
}

OsError changed_after_check(const AuthorizedPath& p) {
  return OsError{0, fmt::format("{}the path changed while it was checked: {}", kRejected, base::utf8_lossy(p.given))};
}

// Opens one folder below `dir` without following a link.
OsResult<UniqueFd> open_folder_at(int dir, const std::string& name, bool create, const AuthorizedPath& p) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    const int fd = ::openat(dir, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) return UniqueFd(fd);
    const int err = errno;
    if (err == ENOENT && create && attempt == 0) {
      if (::mkdirat(dir, name.c_str(), 0777) != 0 && errno != EEXIST) return os_fail(errno);
      continue;
    }
    struct stat st{};
    if ((err == ENOTDIR || err == ELOOP) && ::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISLNK(st.st_mode)) {
      return std::unexpected(changed_after_check(p));
    }
    return os_fail(err);
  }
  return os_fail(ENOENT);
}

OsResult<UniqueFd> walk_folders(const AuthorizedPath& p, const std::vector<std::string>& names, std::size_t count,
                                    bool create) {
  const int root = ::open(p.root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (root < 0) return os_fail(errno);
  UniqueFd cur(root);
  for (std::size_t i = 0; i < count; ++i) {
    auto next = open_folder_at(cur.get(), names[i], create, p);
    if (!next) return next;
    cur = std::move(*next);
  }
  return cur;
}

}  // namespace

OsResult<UniqueFd> open_authorized_read(const AuthorizedPath& p) {
  const auto names = names_below(p);
  constexpr int kFlags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  if (names.empty()) {
    const int fd = ::open(p.root.c_str(), kFlags | O_DIRECTORY);
    if (fd < 0) return os_fail(errno);
    return UniqueFd(fd);
  }
  auto folder = walk_folders(p, names, names.size() - 1, false);
  if (!folder) return std::unexpected(folder.error());
  const int fd = ::openat(folder->get(), names.back().c_str(), kFlags);
  if (fd >= 0) return UniqueFd(fd);
  const int err = errno;
  struct stat st{};
  if (err == ELOOP && ::fstatat(folder->get(), names.back().c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
      S_ISLNK(st.st_mode)) {
    return std::unexpected(changed_after_check(p));
  }
  return os_fail(err);
}

OsResult<WriteTarget> open_authorized_write(const AuthorizedPath& p, bool create_folders) {
  const auto names = names_below(p);
  if (names.empty()) {
    return own_fail(fmt::format("{}the write root itself cannot be written: {}", kRejected, base::utf8_lossy(p.given)));
  }
  auto folder = walk_folders(p, names, names.size() - 1, create_folders);
  if (!folder) return std::unexpected(folder.error());
  return WriteTarget{std::move(*folder), names.back()};
}

}  // namespace ovik::sys
