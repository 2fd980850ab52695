#pragma once
// The file primitives and the small readers built on them:
// - atomic writes: a fresh ".ovik-tmp-" file beside the target, flushed and renamed over it, so
//   a reader never sees a half-written file and a failed write leaves the old file untouched
//   (a target that is not a regular file is written straight into instead);
// - bounded whole-file reads that open the file once, never wait on a FIFO or device, and
//   refuse anything that is not a regular file or is larger than the caller's limit;
// - the checked forms of both, which apply the thread's automation file-access policy to the
//   very file they open (see sys/file_access.hpp).

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "sys/interrupt_cleanup.hpp"
#include "sys/posix.hpp"

namespace ovik::sys {

// ---------------------------------------------------------------------------------------------
// Atomic writing

inline constexpr std::string_view kTempFilePrefix = ".ovik-tmp-";

// The open temporary file of an atomic write.
class FileSink {
 public:
  // With `early_writeback`, the system is asked to start putting what was written on disk while
  // the rest is still being made, so that the flush at the end has little left to wait for.
  explicit FileSink(int fd, bool early_writeback = false) noexcept : fd_(fd), early_writeback_(early_writeback) {}
  // Writes all of `bytes` (retrying short writes).
  base::Result<void> write(std::string_view bytes);
  int fd() const noexcept { return fd_; }

 private:
  int fd_;
  bool early_writeback_ = false;
  std::uint64_t written_ = 0;  // bytes written so far
  std::uint64_t queued_ = 0;   // bytes whose writeback was started
};

// Writes the file's content into the sink; an error abandons the write.
using FileGenerator = std::function<base::Result<void>(FileSink&)>;

// Replaces `target` atomically. Writing through a symbolic link replaces the link's final
// target. A replaced file keeps its permission bits. Writers of the same file within the
// process take turns (file_write_lock). On failure the target is untouched and the temporary
// file is removed; so it is when the process is interrupted (sys/interrupt_cleanup.hpp).
// An existing target that is not a regular file (a device, a FIFO, a terminal, /dev/stdout) is
// written straight into, with no temporary file and no rename, so it is never replaced; a
// folder is refused with "is a folder, not a file".
base::Result<void> write_file_atomic(const std::filesystem::path& target, std::string_view bytes);
base::Result<void> write_file_atomic(const std::filesystem::path& target, const FileGenerator& generate);

// The same, for the entry `name` of an open folder. A link at `name` is replaced, not followed.
base::Result<void> write_file_atomic_in(int folder_fd, std::string_view name, const FileGenerator& generate);

struct TempFile {
  UniqueFd file;
  std::filesystem::path path;
  InterruptCleanup cleanup;  // an interruption removes the file while this lives
};

// A new ".ovik-tmp-<pid>-<seq>-<nanos>" file in `folder`, open for writing.
base::Result<TempFile> create_temp_file(const std::filesystem::path& folder);

// The canonical parent of `path` joined with its last component.
base::Result<std::filesystem::path> resolve_link_target_path(const std::filesystem::path& path);

// The process-wide lock that serialises writers of one file. The key is the path made absolute
// with its folder canonicalised, so different spellings of one file share a lock.
std::shared_ptr<std::mutex> file_write_lock(const std::filesystem::path& target);

// ---------------------------------------------------------------------------------------------
// Bounded reading

// The whole file when it is a regular file of at most `limit` bytes. Errors: the system's,
// "not a regular file", "file is larger than the <limit>-byte limit". Opening never waits on a
// FIFO or a device.
base::Result<std::string> read_file_limited(const std::filesystem::path& path, std::uint64_t limit);
// The same for a file already open for reading.
base::Result<std::string> read_open_file_limited(int fd, std::uint64_t limit);

// Why a bounded read failed, for callers that word their own messages.
struct ReadFailure {
  enum class Kind : std::uint8_t { System, NotRegular, TooLarge };
  Kind kind = Kind::System;
  int code = 0;  // the errno value of a System failure
};
std::expected<std::string, ReadFailure> read_open_file_bounded(int fd, std::uint64_t limit);

// Opens a file for reading the way the bounded readers do (never waiting on a FIFO or device).
OsResult<UniqueFd> open_for_reading(const std::filesystem::path& path);

// ---------------------------------------------------------------------------------------------
// Checked forms: the thread's automation policy decides, and what it resolved is what is opened.
// Without a policy they are the plain forms above.

// Opens a file (or folder) for reading: the policy's refusal, or the system's error.
OsResult<UniqueFd> open_file_checked(const std::filesystem::path& path);
base::Result<std::string> read_file_checked(const std::filesystem::path& path, std::uint64_t limit);
// With `create_folders`, missing folders on the way to the target are made first.
base::Result<void> write_file_checked(const std::filesystem::path& path, std::string_view bytes, bool create_folders);
base::Result<void> write_file_checked(const std::filesystem::path& path, const FileGenerator& generate,
                                      bool create_folders);

// The outermost missing folder on the way to `path`: none when the path or its folder exists.
std::optional<std::filesystem::path> outermost_missing_folder(const std::filesystem::path& path);
// Makes the missing folders on the way to `path`; the outermost one it made, or none. Fails with
// "the folder F could not be created: ...".
base::Result<std::optional<std::filesystem::path>> create_missing_folders(const std::filesystem::path& path);

// ---------------------------------------------------------------------------------------------

// The last component of a path as text, or the whole path when it has none.
std::string file_display_name(const std::filesystem::path& path);

}  // namespace ovik::sys
