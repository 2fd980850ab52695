#include "cli/settings.hpp"

#include "base/strings.hpp"
#include "base/utf8.hpp"

namespace ovik::cli {
namespace {

struct SettingsStore {
  std::mutex lock;
  bool config_dir_set = false;
  std::optional<std::string> config_dir;
  FontSettings fonts;
};

SettingsStore& settings_store() {
  static SettingsStore store;
  return store;
}

// The first `limit` characters (Unicode scalar values) of a text.
std::string font_name_prefix(std::string_view s, std::size_t limit) {
  std::size_t pos = 0;
  for (std::size_t n = 0; n < limit && pos < s.size(); ++n) (void)base::decode_utf8(s, pos);
  return std::string(s.substr(0, pos));
}

}  // namespace

std::optional<std::string> legacy_env_var(std::string_view name, const EnvLookup& env) {
  constexpr std::string_view kPrefix = "OVIK_";
  if (!name.starts_with(kPrefix)) return std::nullopt;
  const std::string older = "TESSARON_" + std::string(name.substr(kPrefix.size()));
  auto v = env(older);
  if (!v || !base::is_valid_utf8(*v) || is_blank(*v)) return std::nullopt;
  return v;
}

std::optional<std::string> default_settings_dir(const EnvLookup& env) {
  if (auto xdg = env("XDG_CONFIG_HOME"); xdg && !xdg->empty() && xdg->front() == '/') return *xdg + "/Ovik";
  if (auto home = env("HOME"); home && !home->empty()) return *home + "/.config/Ovik";
  return std::nullopt;
}

ResolvedSettings resolve_settings(const SettingsArgs& group, const EnvLookup& env) {
  ResolvedSettings out;
  if (group.config_dir) {
    if (!is_blank(*group.config_dir)) out.config_dir = group.config_dir;
  } else if (auto older = env("TESSARON_CONFIG_DIR")) {
    if (!is_blank(*older)) out.config_dir = std::move(older);
  } else {
    out.config_dir = default_settings_dir(env);
  }
  if (group.fontalt) out.fontalt = *group.fontalt;
  else if (auto v = legacy_env_var("OVIK_FONTALT", env)) out.fontalt = std::move(*v);
  if (group.fontfallback) out.fontfallback = *group.fontfallback;
  else if (auto v = legacy_env_var("OVIK_FONTFALLBACK", env)) out.fontfallback = std::move(*v);
  return out;
}

void apply_settings(const ResolvedSettings& settings) {
  set_config_dir_override(settings.config_dir);
  set_font_alt(settings.fontalt);
  set_font_fallbacks(settings.fontfallback);
}

void set_config_dir_override(std::optional<std::string> dir) {
  auto& s = settings_store();
  std::lock_guard guard(s.lock);
  s.config_dir_set = true;
  s.config_dir = std::move(dir);
}

std::optional<std::string> config_dir() {
  {
    auto& s = settings_store();
    std::lock_guard guard(s.lock);
    if (s.config_dir_set) return s.config_dir;
  }
  return default_settings_dir(process_env());
}

void set_font_alt(std::string_view text) {
  const std::string_view t = base::trim(text);
  std::string value = t == "." ? std::string() : font_name_prefix(t, 255);
  auto& s = settings_store();
  std::lock_guard guard(s.lock);
  s.fonts.font_alt = std::move(value);
}

void set_font_fallbacks(std::string_view text) {
  std::vector<std::string> names;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size() && names.size() < 16; ++i) {
    if (i < text.size() && text[i] != ',' && text[i] != ';') continue;
    const std::string_view piece = base::trim(text.substr(start, i - start));
    start = i + 1;
    if (piece.empty() || piece == ".") continue;
    names.push_back(font_name_prefix(piece, 255));
  }
  auto& s = settings_store();
  std::lock_guard guard(s.lock);
  s.fonts.font_fallbacks = std::move(names);
}

FontSettings font_settings() {
  auto& s = settings_store();
  std::lock_guard guard(s.lock);
  return s.fonts;
}

}  // namespace ovik::cli
