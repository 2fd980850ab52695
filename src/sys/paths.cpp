#include "sys/paths.hpp"

#include "base/strings.hpp"
#include "base/utf8.hpp"
#include "sys/file_access.hpp"
#include "sys/files.hpp"

namespace ovik::sys {

namespace fs = std::filesystem;

std::string lowercase_extension(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  if (name.empty() || name == "..") return {};
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return {};
  return base::to_ascii_lower(base::utf8_lossy(name.substr(dot + 1)));
}

FileFormat file_format_of_path(std::string_view path) {
  const std::string ext = lowercase_extension(path);
  if (ext.empty() || ext == "dxf") return FileFormat::Dxf;
  if (ext == "dwg") return FileFormat::Dwg;
  if (ext == "dwt") return FileFormat::Dwt;
  if (ext == "svg") return FileFormat::Svg;
  if (ext == "svgz") return FileFormat::Svgz;
  if (ext == "png") return FileFormat::Png;
  if (ext == "pdf") return FileFormat::Pdf;
  if (ext == "eps") return FileFormat::Eps;
  if (ext == "wmf") return FileFormat::Wmf;
  return FileFormat::Other;
}

FileFormat file_format_of_path(const fs::path& path) { return file_format_of_path(std::string_view(path.native())); }

std::optional<fs::path> first_missing_folder(const fs::path& path) { return outermost_missing_folder(path); }

std::optional<std::string> first_missing_folder_text(const fs::path& path) {
  std::optional<fs::path> folder = first_missing_folder(path);
  if (!folder) return std::nullopt;
  return base::utf8_lossy(folder->native());
}

base::Result<void> write_file_creating_folders(const fs::path& path, std::string_view bytes) {
  // Without a policy the folders are made here, so that a failure names the folder; under one
  // the checked write makes them itself, below the root it allowed, never before the check.
  if (!current_file_access_policy()) {
    if (auto made = create_missing_folders(path); !made) return std::unexpected(std::move(made.error()));
  }
  return write_file_checked(path, bytes, true);
}

fs::path join_path(std::string_view folder, fs::path second) { return fs::path(folder) / second; }

}  // namespace ovik::sys
