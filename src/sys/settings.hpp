#pragma once
// The process-wide settings that every session of the process shares and that the program sets
// once at start-up: the settings folder and the font substitutions (FONTALT, FONTFALLBACK).
// They live here, below the engine, so that the program's settings step and the engine's
// system variables reach the same values. Each is guarded by a lock held only for the copy or
// the replacement.
//
// On POSIX the platform's settings folder is Ovik under $XDG_CONFIG_HOME, or under ~/.config
// when that variable is unset, empty or not an absolute path.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ovik::sys {

// The value of an environment variable, or none when it is not set.
using EnvironmentLookup = std::function<std::optional<std::string>(std::string_view name)>;

// The process environment's value of a variable (getenv), or none when it is not set.
std::optional<std::string> environment_variable(std::string_view name);

// The platform's settings folder, or none.
std::optional<std::string> default_settings_dir(const EnvironmentLookup& env);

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
  friend bool operator==(const FontSettings&, const FontSettings&) = default;
};
FontSettings font_settings();
// FONTALT as stored (empty when none).
std::string font_alt();
// FONTFALLBACK joined with ", ".
std::string font_fallbacks_text();

}  // namespace ovik::sys
