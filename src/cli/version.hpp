#pragma once

namespace ovik::cli {

inline constexpr const char* kProgramName = "ovik-cli";
inline constexpr const char* kVersion = "0.21.0";
inline constexpr const char* kBuildLabel = "dev";

}  // namespace ovik::cli
