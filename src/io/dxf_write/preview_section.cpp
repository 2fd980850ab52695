#include "io/dxf_write/preview_section.hpp"

#include <algorithm>

namespace ovik::io {

namespace {
constexpr std::size_t kPreviewChunkBytes = 127;
}  // namespace

void write_preview_section(std::vector<DxfTag>& tags, const doc::Drawing& d) {
  if (!d.preview_image || d.preview_image->empty()) return;
  const std::vector<std::uint8_t>& bytes = *d.preview_image;
  std::vector<DxfTag> section;
  section.reserve(4 + bytes.size() / kPreviewChunkBytes + 1);
  section.emplace_back(0, DxfValue::from_text("SECTION"));
  section.emplace_back(2, DxfValue::from_text("THUMBNAILIMAGE"));
  section.emplace_back(90, DxfValue::from_integer(static_cast<std::int64_t>(bytes.size())));
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  for (std::size_t at = 0; at < bytes.size(); at += kPreviewChunkBytes) {
    const std::size_t n = std::min(kPreviewChunkBytes, bytes.size() - at);
    hex.clear();
    for (std::size_t k = at; k < at + n; ++k) {
      hex.push_back(kDigits[bytes[k] >> 4]);
      hex.push_back(kDigits[bytes[k] & 0xF]);
    }
    section.emplace_back(310, DxfValue::from_binary(hex));
  }
  section.emplace_back(0, DxfValue::from_text("ENDSEC"));
  insert_section_before_eof(tags, section);
}

}  // namespace ovik::io
