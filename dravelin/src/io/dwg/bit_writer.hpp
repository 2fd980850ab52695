#pragma once
// Writing DWG bit streams: bits most significant first within each byte, for one release. The
// conversions use it to put an undecoded record back into the framing the file held it in.

#include <cstdint>
#include <span>
#include <vector>

#include "dravelin/src/document/version.hpp"
#include "dravelin/src/io/dwg/version_class.hpp"

namespace dravelin {

class DwgBitWriter {
 public:
  DwgBitWriter(DwgVersionClass version_class, CadVersion version) : version_class_(version_class), version_(version) {}

  DwgVersionClass version_class() const noexcept { return version_class_; }
  CadVersion version() const noexcept { return version_; }

  void write_bit(bool bit);
  // Eight bits of the byte, most significant first, at the current bit position.
  void write_byte(std::uint8_t byte);
  void write_bytes(std::span<const std::uint8_t> bytes);
  // 15-bit groups, lowest first, in little-endian 2-byte words; the top bit of every word but the
  // last is set.
  void write_modular_short(std::uint64_t value);
  // 7-bit groups, lowest first; the top bit of every byte but the last is set.
  void write_modular_char(std::uint64_t value);

  std::uint64_t bit_position() const noexcept { return bits_; }
  // The bytes written; a partly filled last byte is padded with zero bits.
  std::vector<std::uint8_t> finish() &&;

 private:
  DwgVersionClass version_class_;
  CadVersion version_;
  std::vector<std::uint8_t> bytes_;
  std::uint64_t bits_ = 0;
};

}  // namespace dravelin
