// The codec's MTEXT inline-format parser on any text, with and without merging of runs; its plain
// text from the result. Seeds: MTEXT contents, for example the group 1 and 3 values of a DXF file.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "dravelin/src/entities/mtext_format/parser.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (const bool merge : {false, true}) {
    const auto paragraphs = dravelin::parse_mtext_paragraphs(text, merge);
    (void)dravelin::format_result_plain_text(paragraphs);
  }
  return 0;
}
