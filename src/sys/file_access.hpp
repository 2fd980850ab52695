#pragma once
// The automation file-access policy: what an automation agent may reach on disk. The headless
// automation back-end installs one policy per thread around each call it serves; the
// operations that open a file named by their caller ask this module first. Without a current
// policy nothing is checked. The policy binds only the operations that ask it: it is no sandbox.
//
// On POSIX every absolute path is of one form, so the prefix rule that keeps network shares
// and device namespaces apart has nothing to refuse; ".." is resolved by the file system (as
// the kernel does when it opens the path), not folded away as text.
//
// Checking a path and then opening it again by name would let the path change in between (a
// folder swapped for a link). The open_authorized_* functions therefore open what the check
// resolved, component by component beneath the root, refusing any link met on the way; the
// checked readers and writers in sys/files.hpp are built on them.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/result.hpp"
#include "sys/posix.hpp"

namespace ovik::sys {

enum class AccessKind { Read, Write };

// Two optional roots in canonical form (absolute, links resolved); at least one is present.
// Immutable once built and shared by reference count.
struct FileAccessPolicy {
  std::optional<std::filesystem::path> read_root;
  std::optional<std::filesystem::path> write_root;
};

using FileAccessPolicyPtr = std::shared_ptr<const FileAccessPolicy>;

// No policy (null) when both roots are absent; otherwise each root (the read root first) is
// opened with open_policy_root and the first failure is the result.
base::Result<FileAccessPolicyPtr> new_file_access_policy(std::optional<std::string_view> read_root,
                                                         std::optional<std::string_view> write_root);

// The canonical path of an existing folder, or "cannot open the automation read root `X`: ..."
// ("write" for the write root).
base::Result<std::filesystem::path> open_policy_root(std::string_view root, AccessKind which);

// ---------------------------------------------------------------------------------------------
// The current policy of this thread

// A new shared reference to this thread's policy, or null.
FileAccessPolicyPtr current_file_access_policy();
// Makes `policy` current on this thread and hands back the one it replaces.
FileAccessPolicyPtr install_file_access_policy(FileAccessPolicyPtr policy);
// Puts a value handed back by install_file_access_policy back in place.
void restore_file_access_policy(FileAccessPolicyPtr previous);

// Installs a policy for its own lifetime (also when the scope is left by an exception).
class ScopedFileAccessPolicy {
 public:
  explicit ScopedFileAccessPolicy(FileAccessPolicyPtr policy)
      : previous_(install_file_access_policy(std::move(policy))) {}
  ~ScopedFileAccessPolicy() { restore_file_access_policy(std::move(previous_)); }
  ScopedFileAccessPolicy(const ScopedFileAccessPolicy&) = delete;
  ScopedFileAccessPolicy& operator=(const ScopedFileAccessPolicy&) = delete;

 private:
  FileAccessPolicyPtr previous_;
};

// Runs `call` with `policy` current on this thread, then restores the previous policy.
template <class F>
decltype(auto) with_automation_policy(FileAccessPolicyPtr policy, F&& call) {
  ScopedFileAccessPolicy scope(std::move(policy));
  return std::forward<F>(call)();
}

// ---------------------------------------------------------------------------------------------
// A path's text from its names: "/" first when absolute, "/" between names, "." for no names.
template <class Names>
std::string path_from_names(bool absolute, const Names& names) {
  std::string out;
  if (absolute) out.push_back('/');
  bool first = true;
  for (const auto& name : names) {
    if (!first) out.push_back('/');
    first = false;
    out.append(name);
  }
  if (out.empty()) out.push_back('.');
  return out;
}

// Checks. Each gives nothing (allowed) or the refusal text.

// The current policy's read and write rules; everything is allowed when there is none.
base::Result<void> check_read_access(const std::filesystem::path& path);
base::Result<void> check_write_access(const std::filesystem::path& path);

base::Result<void> authorize_path(const FileAccessPolicy& policy, const std::filesystem::path& path, AccessKind kind);

// The canonical form of the deepest existing ancestor of `path` with the missing rest appended
// as typed, or the refusal text.
base::Result<std::filesystem::path> resolve_policy_path(const std::filesystem::path& path,
                                                        const FileAccessPolicy& policy);

// The prefix rule: a short reason, or nothing. POSIX paths have no drive, share, device or
// verbatim prefix, so every path passes.
base::Result<void> check_path_prefix(const std::filesystem::path& path, const FileAccessPolicy& policy);

// Follows the links among the ancestors of `path` by hand, at most `depth` of them; a short
// reason ("too many links", "a link that leads nowhere"), or nothing.
base::Result<void> check_link_chain(const std::filesystem::path& path, const FileAccessPolicy& policy,
                                    unsigned depth);

inline constexpr unsigned kMaxPolicyLinks = 40;

// For the font catalogue: whether reading a path is allowed under `policy`, and a text key
// that tells policies apart ("<read root>|<write root>", "none" for an absent root).
struct PolicyReadFilter {
  FileAccessPolicyPtr policy;
  std::string key;
  bool operator()(const std::filesystem::path& path) const;
};
PolicyReadFilter policy_read_filter(FileAccessPolicyPtr policy);

// ---------------------------------------------------------------------------------------------
// Opening what a check allowed

// A path a policy allowed: the root it lies in and the resolved path.
struct AuthorizedPath {
  std::filesystem::path root;
  std::filesystem::path resolved;
  std::string given;  // the path as the caller gave it, for messages
};

// authorize_path that also hands back what it resolved.
base::Result<AuthorizedPath> authorize_resolved(const FileAccessPolicy& policy, const std::filesystem::path& path,
                                                AccessKind kind);

// Opens the authorized file or folder for reading (non-blocking, so a FIFO or device never
// waits). Every component below the root is opened without following links; a link met there
// means the path changed after the check and is refused (an error with code 0). Other failures
// are the system's.
OsResult<UniqueFd> open_authorized_read(const AuthorizedPath& path);

// The folder that holds an authorized write target, opened the same way, and the target's name.
// With `create_folders`, missing folders below the root are made on the way.
struct WriteTarget {
  UniqueFd folder;
  std::string name;
};
OsResult<WriteTarget> open_authorized_write(const AuthorizedPath& path, bool create_folders);

}  // namespace ovik::sys
