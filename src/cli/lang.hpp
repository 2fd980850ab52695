#pragma once
// The interface language (English, Spanish or Russian) and the translation of English texts
// through the Spanish and Russian catalogues embedded in the program.
//
// A catalogue is UTF-8 text, one entry per line: context, English source and translation,
// separated by tabs. Lines starting with "#" are comments, empty lines are skipped. The context
// is empty for a plain text and "@plural" for a text with a count, whose translation holds the
// language's plural forms separated by "|". Fields are taken literally (no escapes).

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "cli/env.hpp"

namespace ovik::cli {

struct Language {
  std::string_view code;         // "en", "es", "ru"
  std::string_view native_name;  // "English", "Español", "Русский"
  std::string_view catalog;      // the embedded catalogue text; empty for English
  std::size_t (*plural)(std::uint64_t n);  // the index of the plural form for a count
  std::size_t plural_forms;
};

// The supported languages in their fixed order: en, es, ru.
std::span<const Language> languages();

// The code of the language a locale names ("es_ES.UTF-8" -> "es"), or empty when it names none
// of the supported languages.
std::string_view language_from_locale(std::string_view locale);

// OVIK_LOCALE, LC_ALL, LC_MESSAGES, LANGUAGE, LANG in that order, each a ":"-separated list;
// the first piece naming a supported language decides. None at all gives "ru".
std::string_view detect_language(const EnvLookup& env);

// Sets the calling thread's language from the process environment (or from `env`).
void init_language();
void init_language(const EnvLookup& env);
// Sets the calling thread's language to a supported code (anything else means English).
void set_current_language(std::string_view code);
// The calling thread's language; "en" on a thread where it was never set.
std::string_view current_language();

// The translation of `text` in language `code`, or `text` itself when there is none.
std::string_view translate(std::string_view code, std::string_view text);
// `translate` in the current language.
std::string_view tr(std::string_view text);

struct CatalogKey {
  std::string_view context;
  std::string_view source;
  friend bool operator==(const CatalogKey&, const CatalogKey&) = default;
};

struct CatalogKeyHash {
  std::size_t operator()(const CatalogKey& k) const noexcept;
};

// Key -> translation; every text is a view into the catalogue text it was parsed from.
using Catalog = std::unordered_map<CatalogKey, std::string_view, CatalogKeyHash>;

struct CatalogParse {
  Catalog entries;
  // "line N: expected context, source, translation", "line N: duplicate key SOURCE", in line order.
  std::vector<std::string> errors;
};

CatalogParse parse_catalog(std::string_view text);

// The embedded catalogue texts.
extern const std::string_view kSpanishCatalog;
extern const std::string_view kRussianCatalog;

}  // namespace ovik::cli
