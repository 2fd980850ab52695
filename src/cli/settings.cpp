#include "cli/settings.hpp"

#include "base/utf8.hpp"
#include "sys/settings.hpp"

namespace ovik::cli {

std::optional<std::string> legacy_env_var(std::string_view name, const EnvLookup& env) {
  constexpr std::string_view kPrefix = "OVIK_";
  if (!name.starts_with(kPrefix)) return std::nullopt;
  const std::string older = "TESSARON_" + std::string(name.substr(kPrefix.size()));
  auto v = env(older);
  if (!v || !base::is_valid_utf8(*v) || is_blank(*v)) return std::nullopt;
  return v;
}

ResolvedSettings resolve_settings(const SettingsArgs& group, const EnvLookup& env) {
  ResolvedSettings out;
  if (group.config_dir) {
    if (!is_blank(*group.config_dir)) out.config_dir = group.config_dir;
  } else if (auto older = env("TESSARON_CONFIG_DIR")) {
    if (!is_blank(*older)) out.config_dir = std::move(older);
  } else {
    out.config_dir = sys::default_settings_dir(env);
  }
  if (group.fontalt) out.fontalt = *group.fontalt;
  else if (auto v = legacy_env_var("OVIK_FONTALT", env)) out.fontalt = std::move(*v);
  if (group.fontfallback) out.fontfallback = *group.fontfallback;
  else if (auto v = legacy_env_var("OVIK_FONTFALLBACK", env)) out.fontfallback = std::move(*v);
  return out;
}

void apply_settings(const ResolvedSettings& settings) {
  sys::set_config_dir_override(settings.config_dir);
  sys::set_font_alt(settings.fontalt);
  sys::set_font_fallbacks(settings.fontfallback);
}

}  // namespace ovik::cli
