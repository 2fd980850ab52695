#pragma once
// Path rules that saving, exporting, opening and the exchange commands share: which format a
// file name asks for, the folder a save will have to create, writing a file into folders that
// do not exist yet, and joining a name to a folder.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"

namespace ovik::sys {

// The formats a file name can ask for; the numbers are the codes callers report. Other: an
// extension that names no known format.
enum class FileFormat : std::uint8_t { Dxf = 0, Dwg = 1, Dwt = 2, Svg = 3, Svgz = 4, Png = 5, Pdf = 6, Eps = 7, Wmf = 8, Other = 255 };

// The extension of the path's last component (after its last "."), ASCII lower-cased; empty for
// no name, "..", a name without a dot, a name whose only dot is its first character, and a name
// ending in its dot.
std::string lowercase_extension(std::string_view path);
// The format the extension names; no extension counts as DXF.
FileFormat file_format_of_path(std::string_view path);
FileFormat file_format_of_path(const std::filesystem::path& path);

// The highest folder on the way to `path` that does not exist, right below one that does; none
// when the path exists or its own folder does (the folder a save into the path creates).
std::optional<std::filesystem::path> first_missing_folder(const std::filesystem::path& path);
// The same as display text.
std::optional<std::string> first_missing_folder_text(const std::filesystem::path& path);

// Makes the missing folders on the way to `path`, then writes the bytes atomically. Under the
// thread's automation policy the target is checked first and only folders below the allowed
// root are made. Fails with "the folder F could not be created: ..." or the write's error.
base::Result<void> write_file_creating_folders(const std::filesystem::path& path, std::string_view bytes);

// `second` after `folder` by the platform's rule: an absolute `second` replaces the folder. The
// result is only a path: whoever opens it goes through the checked readers and writers
// (sys/files.hpp), so the automation policy judges the joined path, whatever its parts were.
std::filesystem::path join_path(std::string_view folder, std::filesystem::path second);

}  // namespace ovik::sys
