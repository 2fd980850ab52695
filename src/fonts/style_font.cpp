#include "fonts/style_font.hpp"

#include "base/strings.hpp"
#include "sys/settings.hpp"

namespace ovik::fonts {
namespace {

// Matched in this order: "dejavusansmono" must come before "dejavusans".
constexpr FontFileSubstitute kSubstitutes[] = {
    {"liberationsans", "arial.ttf", "arialbd.ttf", "ariali.ttf", "arialbi.ttf"},
    {"liberationserif", "times.ttf", "timesbd.ttf", "timesi.ttf", "timesbi.ttf"},
    {"liberationmono", "cour.ttf", "courbd.ttf", "couri.ttf", "courbi.ttf"},
    {"opensans", "arial.ttf", "arialbd.ttf", "ariali.ttf", "arialbi.ttf"},
    {"dejavusansmono", "cour.ttf", "courbd.ttf", "couri.ttf", "courbi.ttf"},
    {"dejavusans", "verdana.ttf", "verdanab.ttf", "verdanai.ttf", "verdanaz.ttf"},
    {"dejavuserif", "times.ttf", "timesbd.ttf", "timesi.ttf", "timesbi.ttf"},
};

bool ends_with(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

}  // namespace

bool is_builtin_stroke_font_name(std::string_view name) noexcept {
  const std::string_view t = base::trim(name);
  return base::iequals_ascii(t, "Ovik Stroke") || base::iequals_ascii(t, "Tessaron Stroke");
}

// No SHX reader is part of this build.
std::shared_ptr<const LoadedShxFont> load_shx_font(std::string_view) { return nullptr; }

ResolvedFont resolve_style_font(std::string_view font, std::string_view big_font, bool vertical) {
  if (auto face = find_system_font(font)) return *face;
  const std::string_view main = base::trim(font);
  const bool stroke = main.empty() || is_builtin_stroke_font_name(main);

  // FONTALT is read only when an attempt needs it: the common style in the stroke font takes
  // no lock.
  std::string alt_setting;
  std::string_view alt_font, alt_big;
  bool alt_read = false;
  const auto read_alt = [&] {
    if (alt_read) return;
    alt_read = true;
    alt_setting = sys::font_alt();
    alt_font = alt_setting;
    if (const std::size_t comma = alt_setting.find(','); comma != std::string::npos) {
      alt_font = base::trim(std::string_view(alt_setting).substr(0, comma));
      alt_big = base::trim(std::string_view(alt_setting).substr(comma + 1));
    }
  };

  std::shared_ptr<const LoadedShxFont> shx_main;
  if (!stroke) {
    shx_main = load_shx_font(main);
    if (!shx_main) {
      read_alt();
      shx_main = load_shx_font(alt_font);
    }
  }
  std::shared_ptr<const LoadedShxFont> shx_big;
  std::string big_name;
  if (const std::string_view b = base::trim(big_font); !b.empty()) {
    shx_big = load_shx_font(b);
    if (shx_big) {
      big_name = b;
    } else {
      read_alt();
      shx_big = load_shx_font(alt_big);
      big_name = alt_big;
    }
  }
  if (shx_main || shx_big) return ShxFontPair{shx_main, shx_big, std::move(big_name), vertical};
  if (stroke) return StrokeFont{};
  read_alt();
  if (auto face = find_system_font(alt_font)) return *face;
  return StrokeFont{};
}

std::optional<std::pair<const FontFileSubstitute*, std::string>> open_font_family_file(std::string_view name) {
  std::string_view t = base::trim(name);
  if (const std::size_t slash = t.find_last_of("/\\"); slash != std::string_view::npos) t = t.substr(slash + 1);
  std::string stem = base::to_ascii_lower(t);
  if (ends_with(stem, ".ttf") || ends_with(stem, ".otf")) stem.resize(stem.size() - 4);
  if (stem.find('.') != std::string::npos) return std::nullopt;
  std::string norm;
  for (char c : stem)
    if (c != ' ' && c != '-' && c != '_') norm.push_back(c);
  for (const FontFileSubstitute& row : kSubstitutes)
    if (norm.starts_with(row.family)) return std::pair{&row, norm.substr(row.family.size())};
  return std::nullopt;
}

std::optional<std::string> style_font_for_file(std::string_view name) {
  const auto found = open_font_family_file(name);
  if (!found) return std::nullopt;
  const auto& [row, style] = *found;
  if (style.find("narrow") != std::string::npos || style.find("condensed") != std::string::npos) return std::nullopt;
  const bool bold = style.find("bold") != std::string::npos;
  const bool slanted = style.find("italic") != std::string::npos || style.find("oblique") != std::string::npos;
  return std::string(bold ? (slanted ? row->bold_italic : row->bold) : (slanted ? row->italic : row->regular));
}

}  // namespace ovik::fonts
