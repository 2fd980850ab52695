#include "sys/plotter_configs.hpp"

#include <fmt/core.h>

#include <cerrno>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/utf8.hpp"
#include "sys/file_access.hpp"
#include "sys/files.hpp"

namespace ovik::sys {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kPlotterSuffix = ".plotter.json";

}  // namespace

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
    if (!name.ends_with(kPlotterSuffix) || !base::is_valid_utf8(name)) continue;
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
  auto r = read_open_file_bounded(file->get(), kPlotterConfigLimit);
  if (!r) {
    switch (r.error().kind) {
      case ReadFailure::Kind::TooLarge: return named("the plotter configuration file is too large");
      case ReadFailure::Kind::NotRegular: return named("not a regular file");
      case ReadFailure::Kind::System: return named(errno_text(r.error().code));
    }
  }
  if (!base::is_valid_utf8(*r)) return named("stream did not contain valid UTF-8");
  return std::move(*r);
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
  if (auto r = write_file_checked(*path, bytes, policy != nullptr); !r) return named(r.error().message);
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

}  // namespace ovik::sys
