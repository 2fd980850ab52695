// Wildcard matching under a work budget, a depth limit on "*" and a memo of failed states, so
// a hostile pattern ends as "too complex" instead of running for ever.

#include "lisp/builtins/wcmatch.hpp"

#include <set>
#include <tuple>

#include "lisp/builtins/common.hpp"
#include "lisp/builtins/families.hpp"
#include "lisp/builtins/unicode.hpp"

namespace ovik::lisp::builtins {

namespace {

enum class Match { Yes, No, TooComplex };

constexpr std::uint64_t kBudget = 200000000;
constexpr unsigned kMaxDepth = 256;
constexpr std::size_t kMemoLimit = 100000;

using Memo = std::set<std::tuple<std::size_t, std::size_t, unsigned>>;

bool take(std::uint64_t& budget) {
  if (budget == 0) return false;
  --budget;
  return true;
}

bool is_alnum(char32_t c) {
  if ((c >= U'0' && c <= U'9') || (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z')) return true;
  return is_alphabetic(c) || is_numeric(c);
}

Match match(std::u32string_view text, std::u32string_view pat, unsigned depth, std::uint64_t& budget, Memo& memo) {
  if (!take(budget)) return Match::TooComplex;
  const auto key = std::make_tuple(text.size(), pat.size(), depth);
  if (memo.contains(key)) return Match::No;
  if (!take(budget)) return Match::TooComplex;
  if (depth > kMaxDepth) return Match::TooComplex;
  auto fail = [&] {
    if (memo.size() < kMemoLimit) memo.insert(key);
    return Match::No;
  };
  std::size_t i = 0;
  std::size_t e = 0;
  while (e < pat.size()) {
    if (!take(budget)) return Match::TooComplex;
    const char32_t p = pat[e];
    if (p == U'[') {
      std::size_t close = std::u32string_view::npos;
      for (std::size_t k = e; k < pat.size(); ++k) {
        if (!take(budget)) return Match::TooComplex;
        if (pat[k] == U']' && k > e) {
          close = k;
          break;
        }
      }
      if (close == std::u32string_view::npos) return fail();
      if (i >= text.size() || close == e + 1) return fail();
      std::u32string_view items = pat.substr(e + 1, close - e - 1);
      bool negate = false;
      if (items.size() > 1 && items[0] == U'~') {
        negate = true;
        items.remove_prefix(1);
      }
      const char32_t c = text[i];
      bool in = false;
      for (std::size_t k = 0; k < items.size();) {
        if (!take(budget)) return Match::TooComplex;
        if (k + 2 < items.size() && items[k + 1] == U'-') {
          in = in || (c >= items[k] && c <= items[k + 2]);
          k += 3;
        } else {
          in = in || c == items[k];
          k += 1;
        }
      }
      if (in == negate) return fail();
      ++i;
      e = close + 1;
    } else if (p == U'`') {
      if (e + 1 >= pat.size() || i >= text.size()) return fail();
      if (pat[e + 1] != text[i]) return fail();
      ++i;
      e += 2;
    } else if (p == U'*') {
      for (std::size_t n = 0; i + n <= text.size(); ++n) {
        const Match m = match(text.substr(i + n), pat.substr(e + 1), depth + 1, budget, memo);
        if (m != Match::No) return m;
      }
      return fail();
    } else {
      if (i >= text.size()) return fail();
      const char32_t c = text[i];
      bool ok;
      switch (p) {
        case U'#': ok = c >= U'0' && c <= U'9'; break;
        case U'@': ok = (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= 0xAA && is_alphabetic(c)); break;
        case U'.': ok = !is_alnum(c); break;
        case U'?': ok = true; break;
        default: ok = c == p; break;
      }
      if (!ok) return fail();
      ++i;
      ++e;
    }
  }
  return i == text.size() ? Match::Yes : fail();
}

std::optional<std::vector<std::u32string>> split(std::u32string_view pattern, std::uint64_t& budget) {
  std::vector<std::u32string> out(1);
  bool in_class = false;
  for (std::size_t k = 0; k < pattern.size(); ++k) {
    if (!take(budget)) return std::nullopt;
    const char32_t c = pattern[k];
    if (c == U'[') {
      out.back().push_back(c);
      in_class = true;
    } else if (c == U']') {
      out.back().push_back(c);
      in_class = false;
    } else if (c == U',' && !in_class) {
      out.emplace_back();
    } else if (c == U'`') {
      out.back().push_back(c);
      if (k + 1 == pattern.size()) break;
      if (!take(budget)) return std::nullopt;
      out.back().push_back(pattern[++k]);
    } else {
      out.back().push_back(c);
    }
  }
  return out;
}

Match alternative(std::u32string_view text, std::u32string_view alt, std::uint64_t& budget) {
  Memo memo;
  if (alt.size() >= 2 && alt[0] == U'~') {
    const Match m = match(text, alt.substr(1), 0, budget, memo);
    return m == Match::TooComplex ? m : (m == Match::Yes ? Match::No : Match::Yes);
  }
  return match(text, alt, 0, budget, memo);
}

}  // namespace

bool wcmatch_matches(std::string_view text, std::string_view pattern) {
  std::uint64_t budget = kBudget;
  const std::u32string t = utf8_chars(text);
  const std::optional<std::vector<std::u32string>> alts = split(utf8_chars(pattern), budget);
  if (!alts) return false;
  for (const std::u32string& a : *alts) {
    if (alternative(t, a, budget) == Match::Yes) return true;
  }
  return false;
}

LispResult<Value> b_wcmatch(std::span<const Value> args) {
  OVIK_TRY(check_count(args, 2, 2));
  LispResult<const std::string*> text = string_arg(args[0]);
  if (!text) return std::unexpected(text.error());
  LispResult<const std::string*> pattern = string_arg(args[1]);
  if (!pattern) return std::unexpected(pattern.error());
  std::uint64_t budget = kBudget;
  const std::u32string t = utf8_chars(**text);
  const std::optional<std::vector<std::u32string>> alts = split(utf8_chars(**pattern), budget);
  if (!alts) return lisp_fail("wcmatch: pattern too complex");
  for (const std::u32string& a : *alts) {
    const Match m = alternative(t, a, budget);
    if (m == Match::Yes) return symbol_t();
    if (m == Match::TooComplex) return lisp_fail("wcmatch: pattern too complex");
  }
  return Value();
}

}  // namespace ovik::lisp::builtins
