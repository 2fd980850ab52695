#include "sys/settings.hpp"

#include <cstdlib>
#include <mutex>

#include "base/strings.hpp"

namespace ovik::sys {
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

std::optional<std::string> environment_variable(std::string_view name) {
  const std::string key(name);
  const char* v = std::getenv(key.c_str());
  if (!v) return std::nullopt;
  return std::string(v);
}

std::optional<std::string> default_settings_dir(const EnvironmentLookup& env) {
  if (auto xdg = env("XDG_CONFIG_HOME"); xdg && !xdg->empty() && xdg->front() == '/') return *xdg + "/Ovik";
  if (auto home = env("HOME"); home && !home->empty()) return *home + "/.config/Ovik";
  return std::nullopt;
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
  return default_settings_dir(environment_variable);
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

std::string font_alt() { return font_settings().font_alt; }

std::string font_fallbacks_text() {
  const FontSettings fonts = font_settings();
  std::string out;
  for (const std::string& name : fonts.font_fallbacks) {
    if (!out.empty()) out += ", ";
    out += name;
  }
  return out;
}

}  // namespace ovik::sys
