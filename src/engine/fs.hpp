#pragma once
// The engine's file primitives and the small readers built on them:
// - atomic writes: a fresh ".ovik-tmp-" file beside the target, flushed and renamed over it, so
//   a reader never sees a half-written file and a failed write leaves the old file untouched;
// - bounded whole-file reads that open the file once, never wait on a FIFO or device, and
//   refuse anything that is not a regular file or is larger than the caller's limit;
// - the checked forms of both, which apply the thread's automation file-access policy to the
//   very file they open (see engine/file_access.hpp);
// - support-file content given inline or by path, the plotter-configuration store, and the
//   memory budget of attached-image loading.

#include <nlohmann/json_fwd.hpp>

#include <condition_variable>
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
#include "engine/error.hpp"
#include "engine/platform/posix.hpp"

namespace ovik::engine {

// ---------------------------------------------------------------------------------------------
// Atomic writing

inline constexpr std::string_view kTempFilePrefix = ".ovik-tmp-";

// The open temporary file of an atomic write.
class FileSink {
 public:
  explicit FileSink(int fd) noexcept : fd_(fd) {}
  // Writes all of `bytes` (retrying short writes).
  base::Result<void> write(std::string_view bytes);
  int fd() const noexcept { return fd_; }

 private:
  int fd_;
};

// Writes the file's content into the sink; an error abandons the write.
using FileGenerator = std::function<base::Result<void>(FileSink&)>;

// Replaces `target` atomically. Writing through a symbolic link replaces the link's final
// target. A replaced file keeps its permission bits. Writers of the same file within the
// process take turns (file_write_lock). On failure the target is untouched and the temporary
// file is removed.
base::Result<void> write_file_atomic(const std::filesystem::path& target, std::string_view bytes);
base::Result<void> write_file_atomic(const std::filesystem::path& target, const FileGenerator& generate);

// The same, for the entry `name` of an open folder. A link at `name` is replaced, not followed.
base::Result<void> write_file_atomic_in(int folder_fd, std::string_view name, const FileGenerator& generate);

struct TempFile {
  platform::UniqueFd file;
  std::filesystem::path path;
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

// ---------------------------------------------------------------------------------------------
// Checked forms: the thread's automation policy decides, and what it resolved is what is opened.
// Without a policy they are the plain forms above.

// Opens a file (or folder) for reading: the policy's refusal, or the system's error.
platform::OsResult<platform::UniqueFd> open_file_checked(const std::filesystem::path& path);
base::Result<std::string> read_file_checked(const std::filesystem::path& path, std::uint64_t limit);
// With `create_folders`, missing folders on the way to the target are made first.
base::Result<void> write_file_checked(const std::filesystem::path& path, std::string_view bytes, bool create_folders);
base::Result<void> write_file_checked(const std::filesystem::path& path, const FileGenerator& generate,
                                      bool create_folders);

// ---------------------------------------------------------------------------------------------
// Support files

inline constexpr std::uint64_t kSupportFileLimit = 8388608;

struct TextArg {
  std::string content;
  std::string source;  // the path as given, or "the given text"
};

// Support-file content from args[text_key] (inline) or args[path_key] (a file read under the
// automation read rule). Nothing when neither is given; errors are InvalidParams of `action`.
CommandResult<std::optional<TextArg>> text_or_path_arg(std::string_view action, const nlohmann::json& args,
                                                       std::string_view path_key, std::string_view text_key);

// The text with each invalid UTF-8 sequence replaced by U+FFFD.
std::string utf8_lossy(std::string_view bytes);

// The last component of a path as text, or the whole path when it has none.
std::string file_display_name(const std::filesystem::path& path);

// ---------------------------------------------------------------------------------------------
// Plotter configurations: "<name>.plotter.json" files in the plotters folder the caller names.

inline constexpr std::uint64_t kPlotterConfigLimit = 1048576;
inline constexpr std::size_t kPlotterConfigListLimit = 1000;

// Ends with ".plotter.json", is longer than 12 bytes, does not start with "." and holds none
// of "/", "\" and ":".
bool is_plotter_config_name(std::string_view name);
base::Result<std::filesystem::path> plotter_config_path(const std::filesystem::path& plotters_dir,
                                                        std::string_view name);
// Up to 1000 names in folder order; a folder that does not exist gives an empty list.
base::Result<std::vector<std::string>> list_plotter_configs(const std::filesystem::path& plotters_dir);
base::Result<std::string> read_plotter_config(const std::filesystem::path& plotters_dir, std::string_view name);
// Creates the folder (with its parents) when it is missing.
base::Result<void> write_plotter_config(const std::filesystem::path& plotters_dir, std::string_view name,
                                        std::string_view bytes);
base::Result<void> delete_plotter_config(const std::filesystem::path& plotters_dir, std::string_view name);

// ---------------------------------------------------------------------------------------------
// Memory budget of one load of a drawing's attached images, shared by the loading threads.

struct ImageBudget {
  static constexpr std::uint64_t kLimit = 2147483648;       // 2048 MB of decoded images
  static constexpr std::uint64_t kReservation = 512000000;  // held by each running load

  std::mutex lock;
  std::condition_variable wake;
  std::uint64_t used = 0;     // decoded bytes so far
  std::uint64_t running = 0;  // loads admitted and not yet finished
};

// The result of an image that the budget did not admit.
inline constexpr std::string_view kImageBudgetSpent = "not loaded (more than 2048 MB of images)";

struct ImageBudgetTicket {
  ImageBudget* budget = nullptr;
  std::uint64_t decoded = 0;  // added to the budget's total on release
};

// Admits a load (waiting while running loads hold the room), or none once the budget is spent.
std::optional<ImageBudgetTicket> acquire_image_budget(ImageBudget& budget);
void release_image_budget(ImageBudgetTicket ticket);

}  // namespace ovik::engine
