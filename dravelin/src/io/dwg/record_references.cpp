#include "dravelin/src/io/dwg/record_references.hpp"

namespace dravelin {

std::uint64_t read_handle_reference_from(DwgMergedReader& reader, std::uint64_t base) {
  DwgBitReader& s = reader.handle ? *reader.handle : reader.main;
  const std::uint8_t code_size = s.read_byte();
  const unsigned code = code_size >> 4;
  const unsigned n = code_size & 0x0F;
  const auto value = [&]() -> std::uint64_t {
    if (n > 8) {
      s.record_first_error("DWG handle exceeds 64 bits");
      return 0;
    }
    std::uint64_t v = 0;
    // n is at most 8, so the shift never reaches 64 bits with a byte still to come.
    for (unsigned i = 0; i < n; ++i) v = (v << 8) | s.read_byte();
    return v;
  };
  switch (code) {
    case 0: case 1: case 2: case 3: case 4: case 5: return value();
    case 6: return base + 1;
    case 8: return base - 1;
    case 10: return base + value();
    case 12: return base - value();
    default: return 0;
  }
}

std::uint64_t read_handle_reference_from_own(DwgMergedReader& reader) {
  return read_handle_reference_from(reader, reader.own_handle);
}

std::uint64_t handle_stream_bits_remaining(const DwgMergedReader& reader) noexcept {
  if (reader.main.has_error() || (reader.text && reader.text->has_error())) return 0;
  if (reader.handle) return reader.handle->remaining_bits();  // 0 once it holds an error
  return reader.main.remaining_bits();
}

}  // namespace dravelin
