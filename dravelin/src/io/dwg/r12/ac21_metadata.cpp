#include "dravelin/src/io/dwg/r12/ac21_metadata.hpp"

#include <algorithm>
#include <string>

namespace dravelin {

std::expected<Ac21Metadata, CodecError> read_ac21_metadata(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < kAc21MetadataSize) {
    return std::unexpected(CodecError(codec_error::InvalidFormat{
        "AC1021 metadata buffer too small: " + std::to_string(bytes.size()) + " bytes, expected at least 0x110 (272)"}));
  }
  Ac21Metadata block{};
  std::ranges::copy(bytes.first(kAc21MetadataSize), block.begin());
  return block;
}

}  // namespace dravelin
