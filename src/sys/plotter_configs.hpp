#pragma once
// The plotter-configuration store: "<name>.plotter.json" files in the plotters folder the caller
// names, read and written through the checked file forms (sys/files.hpp), so the thread's
// automation policy applies to each of them.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"

namespace ovik::sys {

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

}  // namespace ovik::sys
