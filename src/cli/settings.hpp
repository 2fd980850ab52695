#pragma once
// The settings group of convert, run, mcp and sample: the settings folder, FONTALT and
// FONTFALLBACK, resolved from the options, the OVIK_ variables and their older TESSARON_ names,
// and stored process-wide.
//
// On POSIX the platform's settings folder is Ovik under $XDG_CONFIG_HOME, or under ~/.config
// when that variable is unset, empty or not an absolute path.

#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// The platform's settings folder, or none.
std::optional<std::string> default_settings_dir(const EnvLookup& env);

// Resolves the group (the parser already took OVIK_CONFIG_DIR, OVIK_FONTALT and
// OVIK_FONTFALLBACK as fallbacks).
ResolvedSettings resolve_settings(const SettingsArgs& group, const EnvLookup& env);

// Stores the three settings, in this order: settings folder, FONTALT, FONTFALLBACK.
void apply_settings(const ResolvedSettings& settings);

// ---- the process-wide settings ----------------------------------------------------------

// Replaces the settings folder for the rest of the process (none: no settings folder).
void set_config_dir_override(std::optional<std::string> dir);
// The override when one was set, else default_settings_dir of the process environment.
std::optional<std::string> config_dir();

// FONTALT: trimmed, cut to 255 characters; empty or "." stores an empty setting.
void set_font_alt(std::string_view text);
// FONTFALLBACK: split at "," and ";", each piece trimmed and cut to 255 characters, empty
// pieces and "." dropped, at most 16 names.
void set_font_fallbacks(std::string_view text);

struct FontSettings {
  std::string font_alt;
  std::vector<std::string> font_fallbacks;
};
FontSettings font_settings();

}  // namespace ovik::cli
