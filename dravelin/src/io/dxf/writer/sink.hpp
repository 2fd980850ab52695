#pragma once
// Where the DXF writer's bytes go. Every append is whole or refused whole; a refusal ends
// the write with the sink's error.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string_view>
#include <vector>

#include "dravelin/src/error/codec_error.hpp"

namespace dravelin {

class DxfSink {
 public:
  virtual ~DxfSink() = default;
  // Appends all the bytes or none of them. An empty append always succeeds.
  virtual std::expected<void, IoError> write_all(std::span<const std::uint8_t> bytes) = 0;

  std::expected<void, IoError> write_all(std::string_view text) {
    return write_all(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
  }
};

// A growable buffer that never refuses.
class DxfBufferSink final : public DxfSink {
 public:
  explicit DxfBufferSink(std::size_t capacity = 0) { bytes_.reserve(capacity); }
  using DxfSink::write_all;
  std::expected<void, IoError> write_all(std::span<const std::uint8_t> bytes) override {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    return {};
  }
  const std::vector<std::uint8_t>& bytes() const noexcept { return bytes_; }
  std::vector<std::uint8_t> take() && { return std::move(bytes_); }

 private:
  std::vector<std::uint8_t> bytes_;
};

// An in-memory buffer with a byte limit: an append that would pass the limit is refused with
// "DXF size limit reached", and so is every later one.
class DxfSizeLimitedSink final : public DxfSink {
 public:
  explicit DxfSizeLimitedSink(std::size_t limit) : limit_(limit) {}
  using DxfSink::write_all;
  std::expected<void, IoError> write_all(std::span<const std::uint8_t> bytes) override;

  bool overflowed() const noexcept { return overflow_; }
  const std::vector<std::uint8_t>& bytes() const noexcept { return bytes_; }
  std::vector<std::uint8_t> take() && { return std::move(bytes_); }

 private:
  std::vector<std::uint8_t> bytes_;
  std::size_t limit_;
  bool overflow_ = false;
};

// The error every refused append of a size-limited output carries.
IoError dxf_size_limit_error();

}  // namespace dravelin
