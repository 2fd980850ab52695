#include "fonts/plain_text.hpp"

#include "base/strings.hpp"
#include "dxf/mtext.hpp"

namespace ovik::fonts {
namespace {

bool is_ascii_digit(char c) noexcept { return c >= '0' && c <= '9'; }

}  // namespace

void stack_plain_text(std::string_view argument, std::string& out) {
  for (char c : argument) out.push_back(c == '#' || c == '^' ? '/' : c);
}

std::string mtext_to_plain_text(std::string_view contents) {
  const dxf::DecodedText decoded = dxf::decode_unicode_escapes(contents);
  const std::string_view text = decoded.view();
  std::string out;
  out.reserve(text.size());
  dxf::MtextScanner scanner{text, 0, false};
  while (const auto token = dxf::next_mtext_token(scanner)) {
    switch (token->kind) {
      case dxf::MtextTokenKind::Char:
        if (token->ch != '\r') base::append_utf8(out, token->ch);
        break;
      case dxf::MtextTokenKind::GroupOpen:
      case dxf::MtextTokenKind::GroupClose:
      case dxf::MtextTokenKind::CodeWithArgument:
        break;
      case dxf::MtextTokenKind::Code:
        switch (token->ch) {
          case '\\': case '{': case '}': out.push_back(char(token->ch)); break;
          case 'P': case 'N': out.push_back('\n'); break;
          case '~': out.push_back(' '); break;
          default: break;  // underline, overline and strike-through marks
        }
        break;
      case dxf::MtextTokenKind::Stack: {
        std::string stacked;
        stack_plain_text(token->argument, stacked);
        while (!stacked.empty() && stacked.back() == '/') stacked.pop_back();
        // "1\S1/2;" reads "1 1/2": a space between a whole number and its fraction.
        if (!out.empty() && is_ascii_digit(out.back()) && !stacked.empty() && is_ascii_digit(stacked.front()))
          out.push_back(' ');
        out += stacked;
        break;
      }
      case dxf::MtextTokenKind::Escaped:
        out.push_back('\\');
        if (token->ch != '\r') base::append_utf8(out, token->ch);
        break;
    }
  }
  return out;
}

}  // namespace ovik::fonts
