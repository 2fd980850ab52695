#pragma once
// The fixed-size metadata block at the head of a decoded AC1021 file header.

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>

#include "dravelin/src/error/codec_error.hpp"

namespace dravelin {

inline constexpr std::size_t kAc21MetadataSize = 0x110;

using Ac21Metadata = std::array<std::uint8_t, kAc21MetadataSize>;

// The first 272 bytes of the decoded header; fails when fewer are given.
std::expected<Ac21Metadata, CodecError> read_ac21_metadata(std::span<const std::uint8_t> bytes);

}  // namespace dravelin
