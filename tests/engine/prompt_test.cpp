#include "engine/command/prompt.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include <string>
#include <vector>

#include "doc/drawing.hpp"
#include "doc/header.hpp"
#include "engine/input/input.hpp"
#include "test_util.hpp"

namespace {

using ovik::engine::keyword_forms;
using ovik::engine::match_keyword;
using ovik::engine::match_keyword_input;
using ovik::engine::Prompt;
using ovik::engine::PromptAccepts;
using ovik::engine::thickness_prompt;

TEST(Keywords, Forms) {
  const struct {
    const char* keyword;
    const char* full;
    const char* abbreviation;
  } cases[] = {{"eXit", "exit", "x"},  {"LType", "ltype", "lt"}, {"NAmed", "named", "na"},
               {"3P", "3p", "3p"},     {"all", "all", "a"},      {"Halfwidth", "halfwidth", "h"}};
  for (const auto& c : cases) {
    const auto forms = keyword_forms(c.keyword);
    EXPECT_EQ(forms.full, c.full) << c.keyword;
    EXPECT_EQ(forms.abbreviation, c.abbreviation) << c.keyword;
  }
}

TEST(Keywords, MatchByWordAbbreviationOrLongEnoughPrefix) {
  const struct {
    std::vector<std::string> keywords;
    std::vector<std::pair<const char*, const char*>> entries;  // entry -> keyword ("" = none)
  } cases[] = {
      {{"Close", "Halfwidth", "Width", "Undo", "eXit"},
       {{"c", "Close"}, {"h", "Halfwidth"}, {"half", "Halfwidth"}, {"w", "Width"}, {"wid", "Width"},
        {"x", "eXit"}, {"ex", "eXit"}, {"e", ""}, {"", ""}, {"exits", ""}}},
      {{"eXit", "Edit"}, {{"e", "Edit"}, {"x", "eXit"}, {"ex", "eXit"}, {"ed", "Edit"}, {"edit", "Edit"}}},
      {{"Line", "LType"}, {{"l", "Line"}, {"lt", "LType"}, {"li", "Line"}, {"lty", "LType"}}},
      {{"all"}, {{"a", "all"}, {"al", "all"}, {"all", "all"}, {"alx", ""}}},
      // An exact full form beats an earlier keyword's prefix.
      {{"Undoall", "Undo"}, {{"undo", "Undo"}}},
  };
  for (const auto& c : cases) {
    for (const auto& [entry, expected] : c.entries) {
      const auto got = match_keyword(c.keywords, entry);
      EXPECT_EQ(got.value_or(""), expected) << "entry '" << entry << "'";
    }
  }
}

TEST(Keywords, TypedEntriesAreTrimmedAndCaseFolded) {
  const Prompt p = Prompt("Specify next point", PromptAccepts{.point = true}).with_keywords({"Close", "Undo"});
  for (const char* entry : {"c", "C", "close", "CLOSE", "  u  ", "und"}) {
    EXPECT_TRUE(match_keyword_input(p, entry)) << entry;
  }
  EXPECT_EQ(match_keyword_input(p, " u ").value_or(""), "Undo");
  EXPECT_FALSE(match_keyword_input(p, ""));
  EXPECT_FALSE(match_keyword_input(p, "   "));
  EXPECT_FALSE(match_keyword_input(p, "x"));
}

TEST(Prompt, BuildersReplaceTheirField) {
  Prompt p = Prompt("Enter an option", PromptAccepts{.text = true, .enter = true})
                 .with_keywords({"On", "Off"})
                 .with_keywords({"Yes", "No"})
                 .with_default("Yes")
                 .with_default_string("No");
  EXPECT_EQ(p.keywords, (std::vector<std::string>{"Yes", "No"}));
  EXPECT_EQ(p.default_text, "No");
  EXPECT_EQ(p.accepts, (PromptAccepts{.text = true, .enter = true}));
  EXPECT_FALSE(p.base_point);
  EXPECT_FALSE(p.verbatim || p.rectangle || p.deferred_snap || p.block_name || p.further);
  EXPECT_EQ(p.pick_object, 0);
}

TEST(Keywords, GreekLayoutEntries) {
  const struct {
    std::vector<std::string> keywords;
    const char* entry;
    const char* expected;  // "" = none
  } cases[] = {
      // Keywords written in Greek compare by the keys they are typed with: a whole word first,
      // then the first keyword the entry begins.
      {{"Ναιμ", "Ναι"}, "ναι", "Ναι"},
      {{"Ναιμ", "Ναι"}, "να", "Ναιμ"},
      {{"Ναι", "Νεο"}, "  ΝΕ ", "Νεο"},
      {{"Ναι", "Νεο"}, "νω", ""},
      // Latin keywords meet the Latin letters of the keys under the usual rule.
      {{"Close", "Undo"}, "θνδο", "Undo"},
      {{"Close", "Undo"}, "θνδ", "Undo"},
      {{"Undo", "Ναι"}, "θ", "Undo"},
      {{"eXit", "Edit"}, "εχ", "eXit"},
      // A final sigma sits on the W key: it reads as "w" for Latin keywords ...
      {{"Width", "Save"}, "ς", "Width"},
      // ... and as sigma when compared with Greek keywords.
      {{"Σωσε", "Width"}, "ςω", "Σωσε"},
  };
  for (const auto& c : cases) {
    Prompt q("Enter an option", PromptAccepts{.text = true});
    q.keywords = c.keywords;
    EXPECT_EQ(match_keyword_input(q, c.entry).value_or(""), c.expected) << c.entry;
  }
}

TEST(Prompt, ThicknessQuestionShowsTheCurrentValue) {
  using ovik::doc::HeaderValue;
  const struct {
    std::optional<HeaderValue> value;
    const char* shown;
  } cases[] = {
      {HeaderValue{std::int64_t{3}}, "3.0000"},
      {HeaderValue{-0.125}, "-0.1250"},
      {HeaderValue{std::string{" 1.23456 "}}, "1.2346"},
      {HeaderValue{std::string{"thick"}}, "0.0000"},
      {HeaderValue{kNaN}, "0.0000"},
      {HeaderValue{kInf}, "0.0000"},
      {HeaderValue{ovik::geom::Vec3{1, 2, 3}}, "0.0000"},
      {std::nullopt, "0.0000"},
  };
  for (const auto& c : cases) {
    ovik::doc::Drawing d;
    ovik::doc::remove_header_var(d.header, "THICKNESS");
    if (c.value) ovik::doc::set_header_var(d.header, "THICKNESS", *c.value);
    const Prompt p = thickness_prompt(&d);
    EXPECT_EQ(p.default_text, c.shown);
    EXPECT_EQ(p.accepts, (PromptAccepts{.number = true, .enter = true}));
  }
  const Prompt none = thickness_prompt(nullptr);
  EXPECT_EQ(ovik::engine::prompt_text(none), "Enter new value for THICKNESS <0.0000>:");
}

}  // namespace
