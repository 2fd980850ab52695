#include "dravelin/src/conversion/size_limited_writer.hpp"

#include <algorithm>
#include <system_error>
#include <utility>

namespace dravelin {

std::expected<void, IoError> SizeLimitedWriter::write_all(std::string_view bytes) {
  if (bytes.empty()) return {};
  const std::uint64_t held = buffer_.size();
  if (overflow_ || bytes.size() > limit_ - std::min<std::uint64_t>(held, limit_)) {
    overflow_ = true;
    return std::unexpected(IoError{{}, std::string(kDxfSizeLimitText)});
  }
  buffer_.append(bytes);
  return {};
}

std::string SizeLimitedWriter::take() noexcept {
  std::string out = std::move(buffer_);
  buffer_.clear();
  return out;
}

}  // namespace dravelin
