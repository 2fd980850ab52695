// Words typed with the Greek keyboard layout, read back as the Latin letters of the same keys.

#include <optional>
#include <string>
#include <string_view>

#include "base/strings.hpp"
#include "doc/drawing.hpp"
#include "engine/document/edit.hpp"
#include "engine/input/input.hpp"

namespace ovik::engine {
namespace {

constexpr char32_t kGreekFinalSigma = 0x03C2;
constexpr char32_t kGreekSigma = 0x03C3;
constexpr char32_t kGreekCombiningAcute = 0x0301;
constexpr char32_t kGreekCombiningDiaeresis = 0x0308;

// Simple lower case of the letters that can reach the layout's table; every other character
// is left as it is (and then found in no table entry).
char32_t greek_simple_lower(char32_t c) noexcept {
  if (c >= 0x0391 && c <= 0x03AB && c != 0x03A2) return c + 0x20;  // capitals, with Ϊ and Ϋ
  switch (c) {
    case 0x0386: return 0x03AC;  // Ά
    case 0x0388: return 0x03AD;  // Έ
    case 0x0389: return 0x03AE;  // Ή
    case 0x038A: return 0x03AF;  // Ί
    case 0x038C: return 0x03CC;  // Ό
    case 0x038E: return 0x03CD;  // Ύ
    case 0x038F: return 0x03CE;  // Ώ
    case 0x03F4: return 0x03B8;  // capital theta symbol
    case 0x2126: return 0x03C9;  // ohm sign
    default: return c;
  }
}

// The Latin key of a small Greek letter (or the Greek question mark); 0 when none.
char greek_key_letter(char32_t c) noexcept {
  switch (c) {
    case 0x03B1: case 0x03AC: return 'a';
    case 0x03B2: return 'b';
    case 0x03C8: return 'c';
    case 0x03B4: return 'd';
    case 0x03B5: case 0x03AD: return 'e';
    case 0x03C6: return 'f';
    case 0x03B3: return 'g';
    case 0x03B7: case 0x03AE: return 'h';
    case 0x03B9: case 0x03AF: case 0x03CA: case 0x0390: return 'i';
    case 0x03BE: return 'j';
    case 0x03BA: return 'k';
    case 0x03BB: return 'l';
    case 0x03BC: return 'm';
    case 0x03BD: return 'n';
    case 0x03BF: case 0x03CC: return 'o';
    case 0x03C0: return 'p';
    case 0x037E: return 'q';
    case 0x03C1: return 'r';
    case 0x03C3: return 's';
    case 0x03C4: return 't';
    case 0x03B8: return 'u';
    case 0x03C9: case 0x03CE: return 'v';
    case 0x03C2: return 'w';
    case 0x03C7: return 'x';
    case 0x03C5: case 0x03CD: case 0x03CB: case 0x03B0: return 'y';
    case 0x03B6: return 'z';
    default: return 0;
  }
}

bool greek_is_letter(char32_t c) noexcept { return c >= 0x0386 && c <= 0x03CE && c != 0x0387; }

std::string greek_replace_final_sigma(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t start = pos;
    const char32_t c = base::decode_utf8(text, pos);
    if (c == kGreekFinalSigma) {
      base::append_utf8(out, kGreekSigma);
    } else {
      out.append(text.substr(start, pos - start));
    }
  }
  return out;
}

}  // namespace

std::optional<std::string> greek_keys_to_latin(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool any_greek = false;
  // What the last character was, for the combining accents that may follow a Greek letter once
  // each.
  bool after_greek = false;
  bool acute_used = false;
  bool diaeresis_used = false;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const unsigned char byte = static_cast<unsigned char>(text[pos]);
    if (byte < 0x80) {
      ++pos;
      char c = static_cast<char>(byte);
      if (c == ';') c = 'q';
      out.push_back(base::ascii_lower(c));
      after_greek = false;
      continue;
    }
    const char32_t original = base::decode_utf8(text, pos);
    if (original == kGreekCombiningAcute || original == kGreekCombiningDiaeresis) {
      bool& used = original == kGreekCombiningAcute ? acute_used : diaeresis_used;
      if (!after_greek || used) return std::nullopt;
      used = true;
      continue;
    }
    const char key = greek_key_letter(greek_simple_lower(original));
    if (key == 0) return std::nullopt;
    out.push_back(key);
    const bool greek = greek_is_letter(original);
    any_greek = any_greek || greek;
    after_greek = greek;
    acute_used = false;
    diaeresis_used = false;
  }
  if (!any_greek) return std::nullopt;
  return out;
}

std::optional<std::string> normalize_greek_command(std::string_view text) {
  return greek_keys_to_latin(greek_replace_final_sigma(text));
}

std::optional<std::string> match_block_name(const Session& session, std::string_view text) {
  const auto form = normalize_greek_command(text);
  if (!form) return std::nullopt;
  const doc::Drawing* drawing = active_drawing(session);
  if (drawing == nullptr) return std::nullopt;
  const auto& blocks = drawing->blocks.map();
  if (auto it = blocks.find(text); it != blocks.end()) return it->first;
  // The map is ordered by name, so the first match is the first in name order.
  for (const auto& [name, block] : blocks) {
    const auto reading = greek_keys_to_latin(greek_replace_final_sigma(name));
    if (reading && *reading == *form) return name;
  }
  return std::nullopt;
}

}  // namespace ovik::engine
