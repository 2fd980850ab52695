#pragma once
// The settings group of convert, run, mcp and sample: the settings folder, FONTALT and
// FONTFALLBACK, resolved from the options, the OVIK_ variables and their older TESSARON_ names,
// and stored in the process-wide settings (sys/settings.hpp), where the engine reads them too.

#include <optional>
#include <string>
#include <string_view>

#include "cli/args.hpp"
#include "cli/env.hpp"

namespace ovik::cli {

struct ResolvedSettings {
  std::optional<std::string> config_dir;  // none: no settings folder
  std::string fontalt;                    // the text handed to set_font_alt
  std::string fontfallback;               // the text handed to set_font_fallbacks
  friend bool operator==(const ResolvedSettings&, const ResolvedSettings&) = default;
};

// The value of the older variable of an OVIK_ name (TESSARON_ in place of OVIK_) when it is
// set, valid UTF-8 and not blank.
std::optional<std::string> legacy_env_var(std::string_view name, const EnvLookup& env);

// Resolves the group (the parser already took OVIK_CONFIG_DIR, OVIK_FONTALT and
// OVIK_FONTFALLBACK as fallbacks).
ResolvedSettings resolve_settings(const SettingsArgs& group, const EnvLookup& env);

// Stores the three settings process-wide, in this order: settings folder, FONTALT,
// FONTFALLBACK.
void apply_settings(const ResolvedSettings& settings);

}  // namespace ovik::cli
