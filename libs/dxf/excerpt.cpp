#include "dxf/excerpt.hpp"

#include <fmt/core.h>

#include "base/strings.hpp"

namespace ovik::dxf {

std::string message_excerpt(std::string_view text, std::size_t max_chars) {
  std::string out;
  std::size_t chars = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    if (chars == max_chars) {
      out += "\u2026";
      break;
    }
    const char32_t c = base::decode_utf8(text, pos);
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) out += fmt::format("\\x{:02X}", static_cast<unsigned>(c));
    else base::append_utf8(out, c);
    ++chars;
  }
  return out;
}

}  // namespace ovik::dxf
