#pragma once
// What a running command asks for next. Every interactive command builds a `Prompt` each time
// the command line asks it: the message, the option keywords, the default, the kinds of entry
// it accepts and a few flags that change how an entry is read and previewed. Typed entries are
// matched against the keywords here.

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "geom/vec.hpp"

namespace ovik::doc {
struct Drawing;
}

namespace ovik::engine {

// The kinds of entry a prompt takes; the prompt's JSON form uses these five names as keys.
struct PromptAccepts {
  bool point = false;
  bool number = false;
  bool text = false;
  bool select = false;
  bool enter = false;
  friend bool operator==(const PromptAccepts&, const PromptAccepts&) = default;
};

struct Prompt {
  // The start of the rubber band and the base of relative entries (world coordinates).
  std::optional<geom::Vec2> base_point;
  // Extra data of the command's own, carried along (the hot-grip prompt keeps the grip's object
  // handle and grip number here).
  std::optional<std::pair<std::uint64_t, std::uint64_t>> second;
  // The question without a trailing colon ("Specify next point").
  std::string message;
  // The options, each with its abbreviation in capitals or digits ("Undo", "eXit", "3P").
  std::vector<std::string> keywords;
  // Shown in angle brackets; the command applies it itself when it receives Enter.
  std::optional<std::string> default_text;
  // Present on hatch-pattern name prompts: a Greek-layout entry is then read as a pattern name.
  std::optional<std::string> extra_text;
  PromptAccepts accepts;
  // The command resolves deferred tangent and perpendicular picks itself.
  bool deferred_snap = false;
  // The rubber band from the base point is a rectangle.
  bool rectangle = false;
  // The message is shown as given (Lisp prompts): no options, default or colon.
  bool verbatim = false;
  // A point given here answers by its distance from the base point.
  bool measured_from_base = false;
  // Non-zero when exactly one object is to be picked.
  std::uint8_t pick_object = 0;
  // Carried along; nothing sets it.
  bool further = false;
  // A point given at this "Select…" prompt reaches the command as a point, which finds the object
  // itself (TRIM and EXTEND: a pick on empty space starts a fence or a window there).
  bool own_picks = false;
  // The prompt asks for a block name: a Greek-layout entry is then read as a block name.
  bool block_name = false;

  Prompt() = default;
  Prompt(std::string_view message, PromptAccepts accepts) : message(message), accepts(accepts) {}

  // Builders: each replaces the field and hands the prompt back.
  Prompt with_keywords(std::initializer_list<std::string_view> words) &&;
  Prompt with_keywords(std::span<const std::string_view> words) &&;
  Prompt with_default(std::string_view text) &&;
  Prompt with_default_string(std::string text) &&;

  friend bool operator==(const Prompt&, const Prompt&) = default;
};

// The lower-case full form of a keyword and its abbreviation: its ASCII capitals and digits in
// order, or its first character when it has none ("eXit" -> "exit", "x").
struct KeywordForms {
  std::string full;
  std::string abbreviation;
};
KeywordForms keyword_forms(std::string_view keyword);

// The keyword an already lower-cased entry stands for, as written in the list: an exact full
// form or abbreviation first (earliest keyword wins), then a prefix of the full form that
// reaches the keyword's last capital or digit. None when nothing matches.
std::optional<std::string> match_keyword(std::span<const std::string> keywords, std::string_view entry);

// The keyword a typed entry stands for: the entry trimmed (empty matches nothing), then read as
// typed with the Greek keyboard layout when it is, else lower-cased and matched as above.
std::optional<std::string> match_keyword_input(const Prompt& prompt, std::string_view entry);

// The THICKNESS command's question: a number or Enter, the default the drawing's THICKNESS
// (an integer, a real or a numeric text; 0 when missing, unreadable or not finite) with four
// decimals. Without a drawing the default is 0.
Prompt thickness_prompt(const doc::Drawing* drawing);

}  // namespace ovik::engine
