#include "engine/document/text_capacity.hpp"

#include <optional>

#include "base/strings.hpp"

namespace ovik::engine {

namespace {

// The content read code point by code point, with the code-point index of the read position.
struct Reader {
  std::string_view text;
  std::size_t pos = 0;
  std::size_t index = 0;

  bool done() const noexcept { return pos >= text.size(); }
  char32_t next() noexcept {
    ++index;
    return base::decode_utf8(text, pos);
  }
  // Reads up to the byte position `end`.
  void advance_to(std::size_t end) noexcept {
    while (pos < end) next();
  }
  // Reads past the next ";", or to the end.
  void skip_argument() noexcept {
    const std::size_t semicolon = text.find(';', pos);
    advance_to(semicolon == std::string_view::npos ? text.size() : semicolon + 1);
  }
};

// The next ">%" at or after a position, found once and kept until the reading passes it, so
// that many "%<" before one far-away ">%" cost one search and one count in all.
struct FieldClose {
  bool searched = false;
  std::size_t from = 0;   // where the last search started
  std::size_t byte = std::string_view::npos;
  std::size_t index = 0;  // the code-point index of its ">"

  // The ">%" at or after the reader's position, or none.
  std::optional<std::size_t> find(const Reader& at) {
    if (!searched || (byte != std::string_view::npos && byte < at.pos) ||
        (byte == std::string_view::npos && at.pos < from)) {
      searched = true;
      from = at.pos;
      byte = at.text.find(">%", at.pos);
      if (byte != std::string_view::npos) {
        Reader count = at;
        count.advance_to(byte);
        index = count.index;
      }
    }
    if (byte == std::string_view::npos) return std::nullopt;
    return byte;
  }
};

}  // namespace

bool text_fits_editor(std::string_view content) {
  std::size_t chars = 0;
  std::size_t paragraphs = 1;
  std::size_t depth = 0;
  std::size_t specials = 0;
  Reader in{content};
  FieldClose close;

  const auto add_special = [&] {
    if (specials == kEditorSpecialLimit) return false;
    ++specials;
    ++chars;  // shown as one placeholder character
    return true;
  };
  const auto add_paragraph = [&] {
    if (paragraphs == kEditorParagraphLimit) return false;
    ++paragraphs;
    ++chars;  // the line feed
    return true;
  };

  while (!in.done()) {
    const std::size_t start = in.index;
    const char32_t c = in.next();
    if (c == U'\r') continue;
    if (c == U'{') {
      if (depth == kEditorBraceLimit) return false;
      ++depth;
      continue;
    }
    if (c == U'}') {
      if (depth > 0) --depth;
      continue;
    }
    if (chars >= kEditorCharLimit) return false;
    if (c == U'\n') {
      if (!add_paragraph()) return false;
      continue;
    }
    if (c == U'%' && !in.done() && in.text[in.pos] == '<') {
      Reader after = in;
      after.next();  // the "<"
      const auto end = close.find(after);
      if (end && close.index <= start + kEditorFieldReach) {
        if (!add_special()) return false;
        in = after;
        in.advance_to(*end + 2);
        continue;
      }
      ++chars;  // a plain "%"; the "<" is read next
      continue;
    }
    if (c != U'\\' || in.done()) {
      ++chars;
      continue;
    }
    const char32_t code = in.next();
    switch (code) {
      case U'C': case U'c': case U'F': case U'f': case U'H': case U'p':
        in.skip_argument();  // a format: no character
        break;
      case U'L': case U'l': case U'O': case U'o':
        break;
      case U'P':
        if (!add_paragraph()) return false;
        break;
      case U'\\': case U'{': case U'}':
        ++chars;
        break;
      case U'K': case U'N': case U'w': case U'~':
        if (!add_special()) return false;
        break;
      default:
        in.skip_argument();
        if (!add_special()) return false;
        break;
    }
  }
  return true;
}

}  // namespace ovik::engine
