#pragma once
// The capped in-memory sink the DWG to DXF conversion writes its DXF into: a file that expands
// into more than the limit stops at the first refused write instead of exhausting memory.

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "dravelin/src/error/codec_error.hpp"

namespace dravelin {

inline constexpr std::string_view kDxfSizeLimitText = "DXF size limit reached";

class SizeLimitedWriter {
 public:
  explicit SizeLimitedWriter(std::uint64_t limit) : limit_(limit) {}

  // All of the bytes or none: a write that would pass the limit sets the overflow flag (never
  // cleared) and fails with "DXF size limit reached"; so does every later non-empty write.
  std::expected<void, IoError> write_all(std::string_view bytes);

  bool overflow() const noexcept { return overflow_; }
  std::uint64_t limit() const noexcept { return limit_; }
  const std::string& buffer() const noexcept { return buffer_; }
  // Hands the bytes over and leaves the sink empty, with its limit and flag as they were.
  std::string take() noexcept;

 private:
  std::string buffer_;
  std::uint64_t limit_;
  bool overflow_ = false;
};

}  // namespace dravelin
