#include "dravelin/src/tables/table_key.hpp"

#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <vector>

#include "base/strings.hpp"

namespace dravelin {

namespace {

// Upper-cases one run of valid UTF-8 through UTF-16 and appends it.
void append_upper_run(std::string& out, std::string_view run) {
  if (run.empty()) return;
  UErrorCode err = U_ZERO_ERROR;
  int32_t u16_len = 0;
  u_strFromUTF8(nullptr, 0, &u16_len, run.data(), static_cast<int32_t>(run.size()), &err);
  err = U_ZERO_ERROR;
  std::vector<UChar> source(static_cast<std::size_t>(u16_len) + 1);
  u_strFromUTF8(source.data(), static_cast<int32_t>(source.size()), &u16_len, run.data(),
                static_cast<int32_t>(run.size()), &err);
  // Upper-casing lengthens a text at most threefold (e.g. U+0390 becomes three code points).
  std::vector<UChar> upper(static_cast<std::size_t>(u16_len) * 3 + 1);
  err = U_ZERO_ERROR;
  int32_t upper_len = u_strToUpper(upper.data(), static_cast<int32_t>(upper.size()), source.data(), u16_len, "", &err);
  if (err == U_BUFFER_OVERFLOW_ERROR) {
    upper.resize(static_cast<std::size_t>(upper_len) + 1);
    err = U_ZERO_ERROR;
    upper_len = u_strToUpper(upper.data(), static_cast<int32_t>(upper.size()), source.data(), u16_len, "", &err);
  }
  if (U_FAILURE(err)) {
    out.append(run);
    return;
  }
  int32_t u8_len = 0;
  err = U_ZERO_ERROR;
  u_strToUTF8(nullptr, 0, &u8_len, upper.data(), upper_len, &err);
  const std::size_t at = out.size();
  out.resize(at + static_cast<std::size_t>(u8_len));
  err = U_ZERO_ERROR;
  u_strToUTF8(out.data() + at, u8_len, nullptr, upper.data(), upper_len, &err);
}

}  // namespace

std::string unicode_upper(std::string_view text) {
  const bool ascii = std::ranges::all_of(text, [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (ascii) return ovik::base::to_ascii_upper(text);
  std::string out;
  out.reserve(text.size());
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const auto length = static_cast<int32_t>(text.size());
  int32_t run_start = 0;
  int32_t i = 0;
  while (i < length) {
    const int32_t at = i;
    UChar32 c = 0;
    U8_NEXT(bytes, i, length, c);
    if (c < 0) {
      append_upper_run(out, text.substr(static_cast<std::size_t>(run_start), static_cast<std::size_t>(at - run_start)));
      out.append(text.substr(static_cast<std::size_t>(at), static_cast<std::size_t>(i - at)));
      run_start = i;
    }
  }
  append_upper_run(out, text.substr(static_cast<std::size_t>(run_start)));
  return out;
}

bool key_matches_name(std::string_view key, std::string_view name) {
  const std::string normal = unicode_upper(name);
  if (key.size() < normal.size() || key.substr(0, normal.size()) != normal) return false;
  return key.size() == normal.size() || key[normal.size()] == '\0';
}

}  // namespace dravelin
