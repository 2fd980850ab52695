#include "dravelin/src/io/dwg/record_access.hpp"

#include <algorithm>
#include <string_view>

#include "dravelin/src/io/code_page.hpp"
#include "dravelin/src/io/dwg/record_framing.hpp"

namespace dravelin {

std::expected<std::uint16_t, CodecError> read_record_type(const DwgReadContext& context, std::uint64_t offset) {
  const std::span<const std::uint8_t> data = context.data ? std::span<const std::uint8_t>(*context.data)
                                                          : std::span<const std::uint8_t>();
  const auto framing = read_record_framing(data, offset, context.version_class);
  if (!framing) return std::unexpected(framing.error());
  if (framing->size == 0)
    return std::unexpected(
        CodecError(codec_error::Parse{"Object record at " + std::to_string(offset) + " has no type prefix"}));
  // Bits beyond the window read as zero: the window is padded rather than cut.
  std::vector<std::uint8_t> window(32, 0);
  const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(framing->size, 32));
  std::copy_n(data.begin() + static_cast<std::ptrdiff_t>(framing->record_start), n, window.begin());
  auto r = DwgBitReader::from_bytes(window, context.version, context.code_page);
  return r.read_object_type();
}

double read_default_double(DwgMergedReader& reader, double default_value) {
  const double v = reader.main.read_bit_double_with_default(default_value);
  // A code that cannot be read counts as code 0.
  return reader.main.has_error() ? default_value : v;
}

DwgPoint3 read_3bd(DwgMergedReader& reader) { return reader.main.read_3bit_double(); }

std::string decode_code_page_text(const DwgMergedReader& reader, std::span<const std::uint8_t> bytes) {
  auto decoded = decode_with_code_page(reader.main.code_page(),
                                       std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  return expand_unicode_escapes(decode_mbcs_escapes(decoded.text));
}

std::vector<std::uint8_t> reader_bytes_to_vec(const DwgMergedReader& reader) {
  const auto& buffer = reader.main.buffer();
  return buffer ? *buffer : std::vector<std::uint8_t>{};
}

}  // namespace dravelin
