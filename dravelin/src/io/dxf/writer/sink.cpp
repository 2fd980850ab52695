#include "dravelin/src/io/dxf/writer/sink.hpp"

namespace dravelin {

IoError dxf_size_limit_error() { return IoError{{}, "DXF size limit reached"}; }

std::expected<void, IoError> DxfSizeLimitedSink::write_all(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return {};
  // bytes_ never holds more than the limit, so the subtraction cannot wrap.
  if (overflow_ || bytes.size() > limit_ - bytes_.size()) {
    overflow_ = true;
    return std::unexpected(dxf_size_limit_error());
  }
  bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
  return {};
}

}  // namespace dravelin
