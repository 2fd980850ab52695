#pragma once
// The syntax of MTEXT contents: the "\U+" and "\M+" escapes, and a scanner that cuts the
// contents into characters, braces and format codes. Meaning is given to the codes elsewhere
// (the font layer turns contents into plain text and lays them out).

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "dxf/codepage.hpp"

namespace ovik::dxf {

// The contents with "\U+XXXX" (surrogate pairs joined) and "\M+nXXXX" escapes expanded; still
// MTEXT contents: a decoded backslash or brace is written back with a backslash in front. An
// escape that names no character (a lone surrogate, an undecodable two-byte code) becomes
// U+FFFD; an incomplete one stays as written. The input itself when it holds neither escape.
DecodedText decode_unicode_escapes(std::string_view text);

// Appends one decoded character to MTEXT contents: a backslash or a brace escaped.
void push_mtext_char(std::string& out, char32_t c);

enum class MtextTokenKind : std::uint8_t {
  Char,              // any character but a backslash and a brace
  GroupOpen,         // "{"
  GroupClose,        // "}"
  Code,              // \K \L \N \O \P \k \l \o \\ \{ \} \~
  CodeWithArgument,  // \A \C \F \H \Q \T \W \c \f \p, the argument up to ";"
  Stack,             // \S, the argument up to ";"
  Escaped,           // a backslash and any other character
};

struct MtextToken {
  MtextTokenKind kind = MtextTokenKind::Char;
  char32_t ch = 0;            // the character, brace, code letter or escaped character (not for Stack)
  std::string_view argument;  // CodeWithArgument and Stack: without the ending ";"
};

// A scan over contents the caller keeps alive.
struct MtextScanner {
  std::string_view text;
  std::size_t position = 0;
  // Inside the argument of \S, a backslash takes the next character with it (so an escaped
  // semicolon does not end the argument).
  bool stack_escapes = false;
};

// The next token, the position moved past it; nothing at the end of the text (also after a
// backslash that ends the text).
std::optional<MtextToken> next_mtext_token(MtextScanner& s);

// The argument from the position up to the next ";" (excluded), the position moved past the ";"
// (or to the end). With `backslash_escapes`, a backslash and the character after it are passed
// over together.
std::string_view read_mtext_code_argument(MtextScanner& s, bool backslash_escapes);

// The halves of a \S argument: numerator, denominator and the separator ("^", "/" or "#"; none
// when the argument has none). A backslash makes the next character plain.
struct MtextStack {
  std::string numerator;
  std::string denominator;
  std::optional<char> separator;
  friend bool operator==(const MtextStack&, const MtextStack&) = default;
};
MtextStack split_mtext_stack(std::string_view argument);

// The plain text a reader sees of MTEXT contents: format codes dropped, paragraph breaks as line
// feeds, stacked fractions as numerator, slash, denominator. Never fails.
std::string mtext_plain_text(std::string_view contents);

// Appends the argument of a stacking code with "#" and "^" read as "/".
void stack_plain_text(std::string_view argument, std::string& out);

}  // namespace ovik::dxf
