// Feeds arbitrary bytes to the DXF tokenizer, as text and (behind the sentinel) as binary, and
// checks that whatever it reads, the writers turn into files that read again.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "dxf/reader.hpp"
#include "dxf/writer.hpp"

namespace {

constexpr std::uint64_t kLimit = 1'000'000;

void check_rewrite(const std::string& bytes) {
  const auto again = ovik::dxf::tokenize_dxf(bytes, kLimit);
  if (!again) __builtin_trap();  // a file we wrote must always read
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace ovik::dxf;
  if (size == 0) return 0;
  // The first byte picks the form; the rest is the file (or the body after the sentinel).
  const bool binary = data[0] & 1;
  const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  std::string bytes;
  if (binary) bytes = std::string(BINARY_DXF_SENTINEL);
  bytes += rest;

  const auto result = tokenize_dxf(bytes, kLimit);
  if (!result) {
    (void)result.error().message();
    return 0;
  }
  if (result->tags.empty()) return 0;
  const DxfTextTarget ascii{DxfTextTarget::Ascii{}};
  check_rewrite(format_dxf_text(result->tags, ascii));
  // Binary DXF has 16-bit codes: groups outside them are left out, and a file of none is empty.
  bool any_16bit = false;
  for (const auto& t : result->tags) any_16bit = any_16bit || (t.code >= -32768 && t.code <= 32767);
  if (any_16bit) check_rewrite(dxf_tags_to_binary(result->tags, ascii));
  (void)dxf_tags_to_codepage_bytes(result->tags, "ANSI_932");
  return 0;
}
