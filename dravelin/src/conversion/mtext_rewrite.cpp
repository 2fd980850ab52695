#include "dravelin/src/conversion/mtext_rewrite.hpp"

#include <set>
#include <utility>

#include "base/strings.hpp"
#include "base/utf8.hpp"

namespace dravelin {
namespace {

bool needs_rewrite(std::string_view text) { return text.find_first_of("\t\n^") != std::string_view::npos; }

bool is_pair_space(char c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; }

std::string_view trim_pair(std::string_view s) {
  while (!s.empty() && is_pair_space(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_pair_space(s.back())) s.remove_suffix(1);
  return s;
}

std::optional<std::uint64_t> parse_handle(std::string_view text) {
  if (!ovik::base::is_valid_utf8(text)) return std::nullopt;
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t v = 0;
  for (char c : text) {
    unsigned d;
    if (c >= '0' && c <= '9') d = unsigned(c - '0');
    else if (c >= 'a' && c <= 'f') d = unsigned(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F') d = unsigned(c - 'A' + 10);
    else return std::nullopt;
    if (v >> 60) return std::nullopt;
    v = (v << 4) | d;
  }
  return v;
}

// The text writer's string group: code right-aligned in three columns, the value with caret
// escapes, each line ended by CR LF.
std::string string_group(int code, std::string_view text, const std::optional<TextEncoding>& encoding) {
  std::string escaped;
  escaped.reserve(text.size() + 8);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '^') escaped += "^ ";
    else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      escaped += "^M^J";
      ++i;
    } else if (c == '\r') escaped += "^M";
    else if (c == '\n') escaped += "^J";
    else if (c == '\t') escaped += "^I";
    else escaped += c;
  }
  std::string code_text = std::to_string(code);
  std::string out(code_text.size() < 3 ? 3 - code_text.size() : 0, ' ');
  out += code_text;
  out += "\r\n";
  out += encoding ? encode_with_code_page(*encoding, escaped).bytes : escaped;
  out += "\r\n";
  return out;
}

std::expected<void, CodecError> write_replacement(std::string_view text, const std::optional<TextEncoding>& encoding,
                                                  SizeLimitedWriter& sink) {
  // Slices of 125 characters: all but the last as group 3, the last as group 1.
  std::vector<std::string_view> slices;
  std::string_view rest = text;
  while (true) {
    const std::string_view slice = ovik::base::utf8_prefix(rest, 125);
    if (slice.size() == rest.size()) {
      slices.push_back(rest);
      break;
    }
    slices.push_back(slice);
    rest.remove_prefix(slice.size());
  }
  for (std::size_t i = 0; i < slices.size(); ++i) {
    const int code = i + 1 == slices.size() ? 1 : 3;
    if (auto w = sink.write_all(string_group(code, slices[i], encoding)); !w) return std::unexpected(CodecError(w.error()));
  }
  return {};
}

}  // namespace

std::map<std::uint64_t, std::string> mtext_replacements(const CadDocument& document) {
  std::map<std::uint64_t, std::string> out;
  std::set<std::uint64_t> seen;
  std::set<std::uint64_t> doubled;
  for (const EntityEntry& e : document.iter_entities()) {
    const auto* boxed = std::get_if<Boxed<MText>>(&e->record());
    if (!boxed) continue;
    const MText& m = **boxed;
    if (!seen.insert(m.common.handle).second) doubled.insert(m.common.handle);
    if (needs_rewrite(m.value)) out.emplace(m.common.handle, m.value);
  }
  for (std::uint64_t h : doubled) out.erase(h);
  return out;
}

std::expected<void, CodecError> rewrite_mtext_pairs(const std::map<std::uint64_t, std::string>& replacements,
                                                    const std::optional<TextEncoding>& encoding,
                                                    SizeLimitedWriter& sink) {
  if (replacements.empty()) return {};
  const std::string written = sink.take();
  std::string_view rest(written);
  bool in_mtext = false;
  const std::string* replacement = nullptr;
  bool replaced = false;
  const auto copy = [&](std::string_view bytes) -> std::expected<void, CodecError> {
    if (auto w = sink.write_all(bytes); !w) return std::unexpected(CodecError(w.error()));
    return {};
  };
  while (!rest.empty()) {
    const std::size_t code_end = rest.find('\n');
    if (code_end == std::string_view::npos || code_end + 1 == rest.size())
      return std::unexpected(CodecError(IoError{{}, std::string(kIncompletePairText)}));
    const std::string_view code_line = rest.substr(0, code_end + 1);
    const std::size_t value_end = rest.find('\n', code_end + 1);
    const std::size_t pair_end = value_end == std::string_view::npos ? rest.size() : value_end + 1;
    const std::string_view value_line = rest.substr(code_end + 1, pair_end - code_end - 1);
    const std::string_view pair = rest.substr(0, pair_end);
    rest.remove_prefix(pair_end);
    const std::string_view code = trim_pair(code_line);
    const std::string_view value = trim_pair(value_line);
    if (code == "0") {
      in_mtext = value == "MTEXT";
      replacement = nullptr;
      replaced = false;
    } else if (code == "5" && in_mtext) {
      replacement = nullptr;
      if (auto h = parse_handle(value)) {
        const auto it = replacements.find(*h);
        if (it != replacements.end()) replacement = &it->second;
      }
    } else if ((code == "1" || code == "3") && in_mtext && replacement) {
      if (!replaced) {
        if (auto w = write_replacement(*replacement, encoding, sink); !w) return w;
        replaced = true;
      }
      continue;
    } else if (code.size() == 3 && code.starts_with("10")) {
      if (code[2] == '1') in_mtext = false;
    }
    if (auto w = copy(pair); !w) return w;
  }
  return {};
}

std::expected<void, CodecError> rewrite_mtext_texts(const CadDocument& document, SizeLimitedWriter& sink) {
  const auto replacements = mtext_replacements(document);
  if (replacements.empty()) return {};
  std::optional<TextEncoding> encoding;
  const CadVersion v = document.output_version.value_or(document.version);
  if (v == CadVersion::UNKNOWN || version_byte(v) < version_byte(CadVersion::AC1021))
    encoding = encoding_from_code_page_name(document.header.DWGCODEPAGE);
  return rewrite_mtext_pairs(replacements, encoding, sink);
}

}  // namespace dravelin
