#include "io/dxf_read/preview.hpp"

#include <fmt/format.h>

#include "base/strings.hpp"

namespace ovik::io {
namespace {

int hex_digit(char c) noexcept {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

PreviewSection read_preview_section(std::span<const dxf::DxfTag> tags) {
  std::optional<std::int64_t> size;
  std::vector<std::uint8_t> bytes;
  std::optional<std::string> fault;
  for (const auto& t : tags) {
    if (t.code == 90 && !size) {
      size = dxf::dxf_value_as_i64(t.value);
      continue;
    }
    if (t.code != 310) continue;
    const std::string digits = dxf::dxf_value_to_string(t.value);
    const std::string_view d = base::trim(digits);
    std::size_t i = 0;
    for (; i + 1 < d.size(); i += 2) {
      const int hi = hex_digit(d[i]), lo = hex_digit(d[i + 1]);
      if (hi < 0 || lo < 0) break;
      bytes.push_back(static_cast<std::uint8_t>(hi << 4 | lo));
    }
    if (i < d.size()) {
      fault = i + 1 == d.size() && hex_digit(d[i]) >= 0 ? "a group 310 holds an odd number of hexadecimal digits"
                                                         : "a group 310 holds a character that is no hexadecimal digit";
      break;
    }
  }
  if (!fault) {
    if (!size || *size < 0)
      fault = "it gives no usable byte count";
    else if (static_cast<std::uint64_t>(*size) != bytes.size())
      fault = fmt::format("it holds {} bytes where its byte count says {}", bytes.size(), *size);
  }
  if (size && *size >= 0 && static_cast<std::uint64_t>(*size) < bytes.size()) bytes.resize(static_cast<std::size_t>(*size));
  PreviewSection out;
  if (!bytes.empty()) out.bytes = std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
  if (fault) {
    const std::size_t n = out.bytes ? out.bytes->size() : 0;
    out.note = n > 0 ? fmt::format("DXF: the preview image (THUMBNAILIMAGE section) is damaged: {}; its first {} "
                                   "{} kept.",
                                   *fault, n, n == 1 ? "byte was" : "bytes were")
                     : fmt::format("DXF: the preview image (THUMBNAILIMAGE section) is damaged: {}; it was left out.",
                                   *fault);
  }
  return out;
}

}  // namespace ovik::io
