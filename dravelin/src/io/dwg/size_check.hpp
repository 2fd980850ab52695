#pragma once
// Every size the DWG file-structure readers take from a file passes one of these checks before
// anything of that size is allocated; all of them share one error text.

#include <cstdint>
#include <expected>
#include <string_view>

#include "dravelin/src/error/codec_error.hpp"

namespace dravelin {

struct SizeRange {
  std::uint64_t low = 0;
  std::uint64_t high = 0;
  bool high_exclusive = false;
};

// A signed 32-bit field: a negative value is refused (and shown as it is).
std::expected<std::uint64_t, CodecError> check_size_range(std::string_view label, std::int32_t value, SizeRange range);
// An unsigned 64-bit field, with the label already filled in.
std::expected<std::uint64_t, CodecError> check_size_range(std::string_view label, std::uint64_t value, SizeRange range);

}  // namespace dravelin
