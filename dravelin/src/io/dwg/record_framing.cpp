#include "dravelin/src/io/dwg/record_framing.hpp"

#include <string>

namespace dravelin {

namespace {

CodecError framing_error(std::string text) { return CodecError(codec_error::Parse{std::move(text)}); }

enum class FramingFault { truncated, overflow };

// 15-bit little-endian words, lowest first, the top bit announcing another word: four full
// words and the low 4 bits of a fifth fill 64 bits.
std::expected<std::uint64_t, FramingFault> read_ms(std::span<const std::uint8_t> d, std::uint64_t& pos) {
  std::uint64_t v = 0;
  for (unsigned word = 0;; ++word) {
    if (pos > d.size() || d.size() - pos < 2) return std::unexpected(FramingFault::truncated);
    const std::uint32_t w = d[pos] | (d[pos + 1] << 8);
    pos += 2;
    const std::uint64_t bits = w & 0x7FFF;
    if (word == 4 && bits > 0xF) return std::unexpected(FramingFault::overflow);
    // A sixth word cannot fit 64 bits; without one the size is merely cut short.
    if (word == 4 && (w & 0x8000))
      return std::unexpected(d.size() - pos >= 2 ? FramingFault::overflow : FramingFault::truncated);
    v |= bits << (15 * word);
    if (!(w & 0x8000)) return v;
  }
}

// 7-bit groups, lowest first, the top bit announcing another byte: nine full bytes and the low
// bit of a tenth fill 64 bits.
std::expected<std::uint64_t, FramingFault> read_mc(std::span<const std::uint8_t> d, std::uint64_t& pos) {
  std::uint64_t v = 0;
  for (unsigned i = 0;; ++i) {
    if (pos >= d.size()) return std::unexpected(FramingFault::truncated);
    const std::uint8_t b = d[pos++];
    const std::uint64_t bits = b & 0x7F;
    if (i == 9 && (bits > 1 || (b & 0x80))) return std::unexpected(FramingFault::overflow);
    v |= bits << (7 * i);
    if (!(b & 0x80)) return v;
  }
}

CodecError from_fault(FramingFault f) {
  return framing_error(f == FramingFault::truncated ? "Truncated DWG record framing"
                                                    : "DWG record framing integer overflow");
}

}  // namespace

std::expected<DwgRecordFraming, CodecError> read_record_framing(std::span<const std::uint8_t> data,
                                                               std::uint64_t offset, DwgVersionClass version_class) {
  if (offset >= data.size())
    return std::unexpected(framing_error("Object offset " + std::to_string(offset) + " out of range (data len " +
                                         std::to_string(data.size()) + ")"));
  std::uint64_t pos = offset;
  const auto size = read_ms(data, pos);
  if (!size) return std::unexpected(from_fault(size.error()));
  DwgRecordFraming f;
  f.size = *size;
  if (version_class == DwgVersionClass::AC24) {
    const auto bits = read_mc(data, pos);
    if (!bits) return std::unexpected(from_fault(bits.error()));
    f.handle_stream_bits = *bits;
  }
  f.record_start = pos;
  if (f.size > data.size() - pos)
    return std::unexpected(framing_error("Object record extends past data: offset=" + std::to_string(offset) +
                                         ", size=" + std::to_string(f.size) +
                                         ", data_len=" + std::to_string(data.size())));
  return f;
}

}  // namespace dravelin
