#include "engine/command/prompt.hpp"

#include <cmath>

#include <fmt/format.h>

#include "base/strings.hpp"
#include "doc/drawing.hpp"
#include "doc/header.hpp"
#include "engine/input/input.hpp"

namespace ovik::engine {

Prompt Prompt::with_keywords(std::initializer_list<std::string_view> words) && {
  return std::move(*this).with_keywords(std::span<const std::string_view>(words.begin(), words.size()));
}

Prompt Prompt::with_keywords(std::span<const std::string_view> words) && {
  keywords.assign(words.begin(), words.end());
  return std::move(*this);
}

Prompt Prompt::with_default(std::string_view text) && {
  default_text = std::string(text);
  return std::move(*this);
}

Prompt Prompt::with_default_string(std::string text) && {
  default_text = std::move(text);
  return std::move(*this);
}

namespace {

bool is_keyword_mark(char c) noexcept { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// The length of the keyword up to and including its last capital or digit; 0 when it has none.
std::size_t keyword_required_length(std::string_view keyword) noexcept {
  for (std::size_t i = keyword.size(); i > 0; --i) {
    if (is_keyword_mark(keyword[i - 1])) return i;
  }
  return 0;
}

}  // namespace

KeywordForms keyword_forms(std::string_view keyword) {
  KeywordForms forms;
  forms.full = base::to_ascii_lower(keyword);
  for (char c : keyword) {
    if (is_keyword_mark(c)) forms.abbreviation += base::ascii_lower(c);
  }
  if (forms.abbreviation.empty() && !keyword.empty()) {
    std::size_t pos = 0;
    base::decode_utf8(keyword, pos);
    forms.abbreviation = base::to_ascii_lower(keyword.substr(0, pos));
  }
  return forms;
}

std::optional<std::string> match_keyword(std::span<const std::string> keywords, std::string_view entry) {
  if (entry.empty()) return std::nullopt;
  for (const std::string& k : keywords) {
    const KeywordForms forms = keyword_forms(k);
    if (forms.full == entry || forms.abbreviation == entry) return k;
  }
  for (const std::string& k : keywords) {
    const std::string full = base::to_ascii_lower(k);
    if (!full.starts_with(entry)) continue;
    if (entry.size() >= keyword_required_length(k)) return k;
  }
  return std::nullopt;
}

std::optional<std::string> match_keyword_input(const Prompt& prompt, std::string_view entry) {
  const std::string_view trimmed = base::trim(entry);
  if (trimmed.empty()) return std::nullopt;
  const std::optional<std::string> latin = greek_keys_to_latin(trimmed);
  if (!latin) return match_keyword(prompt.keywords, base::to_ascii_lower(trimmed));

  // Typed with the Greek keyboard layout: compare the Latin letters of the same keys.
  const std::optional<std::string> converted = normalize_greek_command(trimmed);
  if (converted) {
    std::vector<std::optional<std::string>> forms;
    forms.reserve(prompt.keywords.size());
    for (const std::string& k : prompt.keywords) forms.push_back(normalize_greek_command(k));
    for (std::size_t i = 0; i < forms.size(); ++i) {
      if (forms[i] && *forms[i] == *converted) return prompt.keywords[i];
    }
    for (std::size_t i = 0; i < forms.size(); ++i) {
      if (forms[i] && forms[i]->starts_with(*converted)) return prompt.keywords[i];
    }
  }
  return match_keyword(prompt.keywords, *latin);
}

Prompt thickness_prompt(const doc::Drawing* drawing) {
  double thickness = 0.0;
  if (const doc::HeaderValue* v = drawing ? doc::header_var(drawing->header, "THICKNESS") : nullptr) {
    const std::optional<double> r = doc::header_value_as_real(*v);
    if (r && std::isfinite(*r)) thickness = *r;
  }
  return Prompt("Enter new value for THICKNESS", PromptAccepts{.number = true, .enter = true})
      .with_default_string(fmt::format("{:.4f}", thickness));
}

}  // namespace ovik::engine
