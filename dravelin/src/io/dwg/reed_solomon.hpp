#pragma once
// Release-2007 pages are Reed-Solomon code words over GF(256), interleaved byte by byte. The
// reader takes the data bytes as they are: the parity is neither checked nor used to correct.
// The encoder is the writer's.

#include <cstdint>
#include <expected>
#include <span>
#include <vector>

#include "dravelin/src/error/codec_error.hpp"

namespace dravelin {

// Code words of 239 data bytes (system pages, the file header's data block) and of 251 (data
// pages), with their primitive polynomials.
inline constexpr std::uint64_t kRsSystemBlock = 239;
inline constexpr std::uint64_t kRsDataBlock = 251;
inline constexpr std::uint16_t kRsSystemPolynomial = 0x169;
inline constexpr std::uint16_t kRsDataPolynomial = 0x11D;

// Gathers n data bytes, code word after code word (byte j of word i sits at i + j × factor),
// into `destination`; bytes the encoded data does not hold are left as they are.
void rs_deinterleave(std::span<const std::uint8_t> encoded, std::span<std::uint8_t> destination,
                     std::uint64_t factor, std::uint64_t k);

// The page's bytes: the gathered data, cut to the compressed size when the page is stored
// as it is, else decompressed to `decompressed_size` bytes. The caller bounds n and the sizes.
std::vector<std::uint8_t> read_rs_page(std::span<const std::uint8_t> encoded, std::uint64_t n, std::uint64_t factor,
                                       std::uint64_t k, std::uint64_t compressed_size,
                                       std::uint64_t decompressed_size);

// g(x) = (x + α^k)(x + α^(k+1)) … (x + α^254), coefficients from the highest degree down.
std::vector<std::uint8_t> rs_generator_polynomial(std::uint64_t k, std::uint16_t polynomial);

// Writes factor interleaved code words of the data (padded with zeros) into `output`, which must
// be factor × 255 bytes, with the data at most factor × k bytes.
std::expected<void, CodecError> rs_encode(std::span<const std::uint8_t> data, std::span<std::uint8_t> output,
                                          std::uint64_t factor, std::uint64_t k, std::uint16_t polynomial);

}  // namespace dravelin
