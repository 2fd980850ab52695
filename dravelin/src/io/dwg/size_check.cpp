#include "dravelin/src/io/dwg/size_check.hpp"

#include <string>

namespace dravelin {

namespace {

CodecError outside(std::string_view label, const std::string& value, SizeRange range) {
  return CodecError(codec_error::InvalidFormat{std::string(label) + " " + value + " is outside the accepted range " +
                                               std::to_string(range.low) + "..=" + std::to_string(range.high) +
                                               " bytes"});
}

bool inside(std::uint64_t v, SizeRange r) { return v >= r.low && (r.high_exclusive ? v < r.high : v <= r.high); }

}  // namespace

std::expected<std::uint64_t, CodecError> check_size_range(std::string_view label, std::int32_t value, SizeRange range) {
  if (value < 0 || !inside(static_cast<std::uint64_t>(value), range))
    return std::unexpected(outside(label, std::to_string(value), range));
  return static_cast<std::uint64_t>(value);
}

std::expected<std::uint64_t, CodecError> check_size_range(std::string_view label, std::uint64_t value, SizeRange range) {
  if (!inside(value, range)) return std::unexpected(outside(label, std::to_string(value), range));
  return value;
}

}  // namespace dravelin
