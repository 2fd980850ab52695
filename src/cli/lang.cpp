#include "cli/lang.hpp"

#include <array>
#include <functional>
#include <mutex>

#include <fmt/core.h>

#include "base/strings.hpp"
#include "base/utf8.hpp"

namespace ovik::cli {
namespace {

std::size_t plural_one_other(std::uint64_t n) { return n == 1 ? 0 : 1; }

std::size_t plural_russian(std::uint64_t n) {
  const auto m10 = n % 10;
  const auto m100 = n % 100;
  if (m10 == 1 && m100 != 11) return 0;
  if (m10 >= 2 && m10 <= 4 && (m100 < 12 || m100 > 14)) return 1;
  return 2;
}

// Built on first use: the catalogue texts are defined in other files.
const std::array<Language, 3>& language_table() {
  static const std::array<Language, 3> table{{
      {"en", "English", {}, &plural_one_other, 2},
      {"es", "Español", kSpanishCatalog, &plural_one_other, 2},
      {"ru", "Русский", kRussianCatalog, &plural_russian, 3},
  }};
  return table;
}

// Each catalogue is parsed once, on the first lookup in its language.
const Catalog& language_catalog(std::size_t index) {
  static std::array<std::once_flag, 3> once;
  static std::array<Catalog, 3> catalogs;
  std::call_once(once[index], [index] { catalogs[index] = parse_catalog(language_table()[index].catalog).entries; });
  return catalogs[index];
}

thread_local std::string_view t_language = "en";

}  // namespace

std::span<const Language> languages() { return language_table(); }

std::size_t CatalogKeyHash::operator()(const CatalogKey& k) const noexcept {
  const std::size_t a = std::hash<std::string_view>{}(k.context);
  const std::size_t b = std::hash<std::string_view>{}(k.source);
  return a ^ (b + 0x9e3779b97f4a7c15ull + (a << 6) + (a >> 2));
}

std::string_view language_from_locale(std::string_view locale) {
  std::string_view s = base::trim(locale);
  const auto cut = s.find_first_of("-_.@");
  if (cut != std::string_view::npos) s = s.substr(0, cut);
  for (const auto& lang : language_table())
    if (base::iequals_ascii(s, lang.code)) return lang.code;
  return {};
}

std::string_view detect_language(const EnvLookup& env) {
  static constexpr std::array<std::string_view, 5> kVars{"OVIK_LOCALE", "LC_ALL", "LC_MESSAGES", "LANGUAGE", "LANG"};
  for (const auto var : kVars) {
    const auto value = env(var);
    if (!value || !base::is_valid_utf8(*value) || is_blank(*value)) continue;
    for (const auto piece : base::split(*value, ':')) {
      const auto code = language_from_locale(piece);
      if (!code.empty()) return code;
    }
  }
  return "ru";
}

void init_language() { init_language(process_env()); }

void init_language(const EnvLookup& env) { set_current_language(detect_language(env)); }

void set_current_language(std::string_view code) {
  for (const auto& lang : language_table()) {
    if (lang.code == code) {
      t_language = lang.code;
      return;
    }
  }
  t_language = "en";
}

std::string_view current_language() { return t_language; }

std::string_view translate(std::string_view code, std::string_view text) {
  const auto& table = language_table();
  for (std::size_t i = 0; i < table.size(); ++i) {
    if (table[i].code != code) continue;
    if (table[i].catalog.empty()) return text;
    const Catalog& cat = language_catalog(i);
    const auto it = cat.find(CatalogKey{{}, text});
    return it == cat.end() ? text : it->second;
  }
  return text;
}

std::string_view tr(std::string_view text) { return translate(current_language(), text); }

CatalogParse parse_catalog(std::string_view text) {
  CatalogParse out;
  std::size_t line_no = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    auto end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    ++line_no;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    const auto fields = base::split(line, '\t');
    if (fields.size() != 3 || fields[1].empty() || fields[2].empty()) {
      out.errors.push_back(fmt::format("line {}: expected context, source, translation", line_no));
      continue;
    }
    const CatalogKey key{fields[0], fields[1]};
    const auto [it, inserted] = out.entries.try_emplace(key, fields[2]);
    if (!inserted) {
      it->second = fields[2];
      out.errors.push_back(fmt::format("line {}: duplicate key {}", line_no, fields[1]));
    }
  }
  return out;
}

}  // namespace ovik::cli
