#include "dxf/decode.hpp"

#include <cstring>

#include "base/log.hpp"
#include "base/strings.hpp"
#include "base/utf8.hpp"
#include "dxf/excerpt.hpp"
#include "dxf/release.hpp"
#include "dxf/utf8.hpp"

namespace ovik::dxf {

namespace {

constexpr std::string_view kLogTarget = "vodle_dxf::codepage";

// White space around a header line: the line ends count, lines being cut at CR and at LF alike.
constexpr bool is_header_space(char c) noexcept {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

std::string_view trim_ascii(std::string_view s) noexcept {
  while (!s.empty() && is_header_space(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_header_space(s.back())) s.remove_suffix(1);
  return s;
}

void warn_unknown_page(std::string_view name) {
  log::warn(kLogTarget, "DXF: unknown code page {}; reading the text as ANSI_1252", shorten_for_log(name));
}

// Cuts lines at every CR and every LF; blank lines (after trimming) are skipped.
class HeaderLines {
 public:
  explicit HeaderLines(std::string_view bytes) : rest_(bytes) {}
  std::optional<std::string_view> next() {
    while (!rest_.empty()) {
      std::size_t end = 0;
      while (end < rest_.size() && rest_[end] != '\r' && rest_[end] != '\n') ++end;
      const std::string_view line = trim_ascii(rest_.substr(0, end));
      rest_.remove_prefix(std::min(end + 1, rest_.size()));
      if (!line.empty()) return line;
    }
    return std::nullopt;
  }

 private:
  std::string_view rest_;
};

}  // namespace

std::string shorten_for_log(std::string_view text) { return message_excerpt(text, 64); }

std::optional<std::string_view> find_header_value(std::string_view bytes, std::string_view name, char code) {
  HeaderLines lines(bytes);
  while (auto line = lines.next()) {
    if (*line == "ENDSEC") return std::nullopt;
    if (!base::iequals_ascii(*line, name)) continue;
    const auto code_line = lines.next();
    if (!code_line || code_line->size() != 1 || (*code_line)[0] != code) return std::nullopt;
    return lines.next();
  }
  return std::nullopt;
}

DecodedText decode_dxf_text(std::string_view bytes) {
  if (base::is_valid_utf8(bytes)) {
    if (std::memchr(bytes.data(), '%', bytes.size()) == nullptr || has_high_byte(bytes))
      return DecodedText::borrowed(bytes);
    // Pure ASCII with a percent sign: in page 864 the byte 0x25 is the Arabic percent sign.
    const auto page = find_header_value(bytes, "$DWGCODEPAGE", '3');
    if (page && base::iequals_ascii(*page, "dos864")) {
      const auto ver = find_header_value(bytes, "$ACADVER", '1');
      const auto v = ver ? parse_dxf_version(*ver) : std::nullopt;
      if (!v || *v < DxfVersion::AC1021) return decode_code_page_bytes(bytes, DxfCodePage{DxfCodePage::Dos864{}});
    }
    return DecodedText::borrowed(bytes);
  }

  DxfCodePage page{DxfCodePage::Utf8{}};
  if (const auto name_bytes = find_header_value(bytes, "$DWGCODEPAGE", '3')) {
    const std::string name = base::utf8_lossy(*name_bytes);
    if (const auto p = lookup_code_page(name)) page = *p;
    else warn_unknown_page(name);
  }
  if (page.is_multibyte()) return decode_code_page_bytes(bytes, page);

  // Line by line, so that the UTF-8 lines of a mixed file stay as they are.
  std::string out;
  out.reserve(bytes.size());
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    std::size_t end = pos;
    while (end < bytes.size() && bytes[end] != '\r' && bytes[end] != '\n') ++end;
    if (end < bytes.size()) ++end;  // the ending byte belongs to the line
    const std::string_view line = bytes.substr(pos, end - pos);
    if (base::is_valid_utf8(line)) out.append(line);
    else out.append(decode_code_page_bytes(line, page).view());
    pos = end;
  }
  return DecodedText::owned(std::move(out));
}

DecodedText decode_binary_dxf_value(DxfTextDecodeState& state, std::string_view bytes) {
  if (state.utf8 || !state.page) return decode_code_page_bytes(bytes, DxfCodePage{DxfCodePage::Utf8{}});
  const DxfCodePage& page = *state.page;
  if (!page.is_multibyte() || state.forced) return decode_code_page_bytes(bytes, page);
  if (!has_high_byte(bytes)) return DecodedText::borrowed(bytes);
  if (base::is_valid_utf8(bytes)) {
    state.saw_valid_utf8 = true;
    return DecodedText::borrowed(bytes);
  }
  state.saw_invalid_utf8 = true;
  return decode_code_page_bytes(bytes, page);
}

void follow_dxf_header(DxfTextDecodeState& state, std::int32_t code, std::string_view text) {
  const auto pending = state.pending;
  state.pending = DxfTextDecodeState::Pending::None;
  if (code == 1 && pending == DxfTextDecodeState::Pending::Version) {
    const auto v = parse_dxf_version(text);
    state.utf8 = v && *v >= DxfVersion::AC1021;
  } else if (code == 3 && pending == DxfTextDecodeState::Pending::CodePage) {
    state.page = lookup_code_page(text);
    if (!state.page) warn_unknown_page(base::trim(text));
  } else if (code == 9) {
    const std::string_view t = base::trim(text);
    if (t == "$DWGCODEPAGE") state.pending = DxfTextDecodeState::Pending::CodePage;
    else if (t == "$ACADVER") state.pending = DxfTextDecodeState::Pending::Version;
  }
}

std::string decode_binary_dxf_text(DxfTextDecodeState& state, std::int32_t code, std::string_view bytes) {
  std::string text = decode_binary_dxf_value(state, bytes).into_string();
  follow_dxf_header(state, code, text);
  return text;
}

}  // namespace ovik::dxf
