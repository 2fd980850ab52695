// The interface language and the translation catalogues.

#include <gtest/gtest.h>

#include <functional>

#include "cli/grammar.hpp"
#include "cli/lang.hpp"
#include "cli_test_util.hpp"

using namespace ovik::cli;

TEST(CliLanguage, DetectedFromTheLocaleVariables) {
  struct Case {
    cli_test::Env env;
    std::string_view want;
  };
  const std::vector<Case> cases = {
      {{}, "ru"},
      {{{"LANG", "de_DE.UTF-8"}}, "ru"},
      {{{"LANG", "de_DE.UTF-8"}, {"LANGUAGE", "de:es"}}, "es"},
      {{{"OVIK_LOCALE", "en"}, {"LC_ALL", "ru_RU.UTF-8"}}, "en"},
      {{{"OVIK_LOCALE", "  "}, {"LC_ALL", "es_ES"}}, "es"},
      {{{"LANGUAGE", "fr:en_GB"}}, "en"},
      {{{"LC_ALL", "C.UTF-8"}, {"LANG", "es_ES.UTF-8"}}, "es"},
      {{{"LC_MESSAGES", "ES"}}, "es"},
      {{{"LANG", "ru-RU"}}, "ru"},
      {{{"LANG", "spanish"}, {"LANGUAGE", "POSIX"}}, "ru"},
      {{{"OVIK_LOCALE", "\xff"}, {"LANG", "en_US@euro"}}, "en"},
  };
  for (const auto& c : cases) EXPECT_EQ(detect_language(cli_test::env_of(c.env)), c.want);
  EXPECT_EQ(language_from_locale(" es_ES.UTF-8 "), "es");
  EXPECT_EQ(language_from_locale("C"), "");
}

TEST(CliLanguage, CurrentLanguageIsPerThread) {
  set_current_language("es");
  std::string_view other;
  std::thread([&] { other = current_language(); }).join();
  EXPECT_EQ(other, "en");
  EXPECT_EQ(current_language(), "es");
  EXPECT_EQ(tr("Settings"), "Ajustes");
  set_current_language("en");
  EXPECT_EQ(tr("Settings"), "Settings");
}

TEST(CliLanguage, TranslationLookups) {
  EXPECT_EQ(translate("es", "Print a drawing's summary as JSON"), "Imprimir un resumen del dibujo como JSON");
  EXPECT_EQ(translate("ru", "Print a drawing's summary as JSON"), "Вывести сводку чертежа в JSON");
  EXPECT_EQ(translate("ru", "the file name is not valid Unicode"), "имя файла не является допустимым Unicode");
  EXPECT_EQ(translate("es", "  OK  "), "Aceptar");
  EXPECT_EQ(translate("ru", "  OK  "), "  ОК  ");
  EXPECT_EQ(translate("es", "*VARIES*"), "*VARIOS*");
  // Keys are exact: case and spaces count.
  EXPECT_EQ(translate("es", "OK"), "OK");
  EXPECT_EQ(translate("es", "settings"), "settings");
  EXPECT_EQ(translate("xx", "Settings"), "Settings");
  EXPECT_EQ(translate("en", "Settings"), "Settings");
}

TEST(CliLanguage, PluralRules) {
  const auto langs = languages();
  ASSERT_EQ(langs.size(), 3u);
  EXPECT_EQ(langs[2].code, "ru");
  const auto ru = langs[2].plural;
  struct Case {
    std::uint64_t n;
    std::size_t form;
  };
  for (const auto& c : std::vector<Case>{{1, 0}, {21, 0}, {11, 2}, {2, 1}, {24, 1}, {12, 2}, {14, 2}, {5, 2}, {0, 2},
                                         {111, 2}, {101, 0}, {22, 1}})
    EXPECT_EQ(ru(c.n), c.form) << c.n;
  EXPECT_EQ(langs[1].plural(1), 0u);
  EXPECT_EQ(langs[1].plural(0), 1u);
  EXPECT_EQ(langs[0].plural_forms, 2u);
  EXPECT_EQ(langs[2].plural_forms, 3u);
}

TEST(CliLanguage, CatalogueFormatAndErrors) {
  const auto r = parse_catalog(
      "# comment\r\n"
      "\n"
      "\tOne\tUno\r\n"
      "\tTwo\n"
      "@plural\t{n} file\t{n} archivo|{n} archivos\n"
      "\t\tempty source\n"
      "\tOne\tUno otra vez\n"
      "\tA\\nB\tC\n");
  EXPECT_EQ(r.errors, (std::vector<std::string>{"line 4: expected context, source, translation",
                                                 "line 6: expected context, source, translation",
                                                 "line 7: duplicate key One"}));
  EXPECT_EQ(r.entries.size(), 3u);
  EXPECT_EQ(r.entries.at(CatalogKey{"", "One"}), "Uno otra vez");
  EXPECT_EQ(r.entries.at(CatalogKey{"@plural", "{n} file"}), "{n} archivo|{n} archivos");
  EXPECT_EQ(r.entries.at(CatalogKey{"", "A\\nB"}), "C");
}

TEST(CliLanguage, ShippedCataloguesParseCleanlyAndCoverTheHelp) {
  for (const auto text : {kSpanishCatalog, kRussianCatalog}) {
    const auto r = parse_catalog(text);
    EXPECT_TRUE(r.errors.empty()) << r.errors.front();
    EXPECT_EQ(r.entries.at(CatalogKey{"@plural", "{n} object"}).empty(), false);
  }
  const auto es = parse_catalog(kSpanishCatalog);
  const auto ru = parse_catalog(kRussianCatalog);
  for (const auto& [key, _] : ru.entries) EXPECT_TRUE(es.entries.contains(key)) << key.source;

  // Every text the grammar looks up has both translations.
  set_current_language("en");
  const auto grammar = build_grammar(cli_test::env_of({}));
  std::vector<std::string> keys;
  std::function<void(const argp::Command&)> walk = [&](const argp::Command& c) {
    keys.push_back(c.about);
    if (!c.long_about.empty()) keys.push_back(c.long_about.substr(0, c.long_about.find('\n')));
    for (const auto& a : c.args) keys.push_back(a.help);
    for (const auto& s : c.subcommands) walk(s);
  };
  walk(grammar);
  keys.emplace_back("the file name is not valid Unicode");
  for (const auto& k : keys) {
    EXPECT_TRUE(es.entries.contains(CatalogKey{"", k})) << "es: " << k;
    EXPECT_TRUE(ru.entries.contains(CatalogKey{"", k})) << "ru: " << k;
  }
}
