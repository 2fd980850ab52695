#include "dravelin/src/io/dwg/bit_writer.hpp"

#include <utility>

namespace dravelin {

void DwgBitWriter::write_bit(bool bit) {
  const unsigned shift = static_cast<unsigned>(bits_ % 8);
  if (shift == 0) bytes_.push_back(0);
  if (bit) bytes_.back() = static_cast<std::uint8_t>(bytes_.back() | (0x80u >> shift));
  ++bits_;
}

void DwgBitWriter::write_byte(std::uint8_t byte) {
  const unsigned shift = static_cast<unsigned>(bits_ % 8);
  if (shift == 0) {
    bytes_.push_back(byte);
  } else {
    bytes_.back() = static_cast<std::uint8_t>(bytes_.back() | (byte >> shift));
    bytes_.push_back(static_cast<std::uint8_t>(byte << (8 - shift)));
  }
  bits_ += 8;
}

void DwgBitWriter::write_bytes(std::span<const std::uint8_t> bytes) {
  if (bits_ % 8 == 0) {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    bits_ += 8 * static_cast<std::uint64_t>(bytes.size());
    return;
  }
  for (std::uint8_t b : bytes) write_byte(b);
}

void DwgBitWriter::write_modular_short(std::uint64_t value) {
  do {
    std::uint32_t word = static_cast<std::uint32_t>(value & 0x7FFF);
    value >>= 15;
    if (value != 0) word |= 0x8000;
    write_byte(static_cast<std::uint8_t>(word & 0xFF));
    write_byte(static_cast<std::uint8_t>(word >> 8));
  } while (value != 0);
}

void DwgBitWriter::write_modular_char(std::uint64_t value) {
  do {
    std::uint8_t b = static_cast<std::uint8_t>(value & 0x7F);
    value >>= 7;
    if (value != 0) b |= 0x80;
    write_byte(b);
  } while (value != 0);
}

std::vector<std::uint8_t> DwgBitWriter::finish() && { return std::move(bytes_); }

}  // namespace dravelin
