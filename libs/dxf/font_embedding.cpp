#include "dxf/font_embedding.hpp"

#include <optional>
#include <string_view>

namespace ovik::dxf {
namespace {

std::optional<std::uint32_t> be32(std::span<const std::uint8_t> d, std::size_t at) {
  if (at > d.size() || d.size() - at < 4) return std::nullopt;
  return (std::uint32_t{d[at]} << 24) | (std::uint32_t{d[at + 1]} << 16) | (std::uint32_t{d[at + 2]} << 8) | d[at + 3];
}

std::optional<std::uint16_t> be16(std::span<const std::uint8_t> d, std::size_t at) {
  if (at > d.size() || d.size() - at < 2) return std::nullopt;
  return static_cast<std::uint16_t>((d[at] << 8) | d[at + 1]);
}

// One table of a face: its bytes, checked to lie within the data.
struct TableSpan {
  std::size_t offset = 0, length = 0;
};

struct FaceTables {
  std::optional<TableSpan> glyf, loca, head, os2;
};

// The table directory of the face at `dir` (the offset of its sfnt header).
std::optional<FaceTables> read_directory(std::span<const std::uint8_t> d, std::size_t dir) {
  const std::optional<std::uint32_t> version = be32(d, dir);
  const std::optional<std::uint16_t> count = be16(d, dir + 4);
  if (!version || !count) return std::nullopt;
  // TrueType (1.0 or 'true') and OpenType with PostScript outlines ('OTTO') are faces this
  // reader understands; the latter simply has no glyf table.
  if (*version != 0x00010000u && *version != 0x74727565u && *version != 0x4F54544Fu) return std::nullopt;
  FaceTables t;
  for (std::uint16_t i = 0; i < *count; ++i) {
    const std::size_t rec = dir + 12 + std::size_t{i} * 16;
    const std::optional<std::uint32_t> tag = be32(d, rec), off = be32(d, rec + 8), len = be32(d, rec + 12);
    if (!tag || !off || !len) return std::nullopt;
    if (*off > d.size() || d.size() - *off < *len) return std::nullopt;
    const TableSpan span{*off, *len};
    switch (*tag) {
      case 0x676C7966u: t.glyf = span; break;  // glyf
      case 0x6C6F6361u: t.loca = span; break;  // loca
      case 0x68656164u: t.head = span; break;  // head
      case 0x4F532F32u: t.os2 = span; break;   // OS/2
      default: break;
    }
  }
  return t;
}

}  // namespace

FontEmbedding font_embedding_permission(std::span<const std::uint8_t> data, std::uint32_t face_index) {
  std::size_t dir = 0;
  const std::optional<std::uint32_t> magic = be32(data, 0);
  if (!magic) return FontEmbedding::NotTrueType;
  if (*magic == 0x74746366u) {  // 'ttcf': a collection
    const std::optional<std::uint32_t> faces = be32(data, 8);
    if (!faces || face_index >= *faces) return FontEmbedding::NotTrueType;
    const std::optional<std::uint32_t> at = be32(data, 12 + std::size_t{face_index} * 4);
    if (!at) return FontEmbedding::NotTrueType;
    dir = *at;
  } else if (face_index != 0) {
    return FontEmbedding::NotTrueType;
  }
  const std::optional<FaceTables> t = read_directory(data, dir);
  if (!t || !t->glyf || !t->loca || !t->head) return FontEmbedding::NotTrueType;
  if (!t->os2 || t->os2->length < 10) return FontEmbedding::Allowed;
  const std::uint16_t fs_type = *be16(data, t->os2->offset + 8);
  if (fs_type & 0x0200u) return FontEmbedding::BitmapOnly;
  if ((fs_type & 0x000Fu) == 0x0002u) return FontEmbedding::Restricted;
  if (fs_type & 0x0100u) return FontEmbedding::NoSubsetting;
  return FontEmbedding::Allowed;
}

}  // namespace ovik::dxf
