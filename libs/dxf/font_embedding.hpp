#pragma once
// Whether a TrueType face may be embedded, subset, in a PDF: the face must carry TrueType
// outlines (glyf, loca and head tables), and the embedding bits of its OS/2 table (fsType) must
// allow it. Faces of font collections are chosen by index.

#include <cstdint>
#include <span>

namespace ovik::dxf {

enum class FontEmbedding : std::uint8_t {
  Allowed = 0,       // outlines present; embedding and subsetting allowed, or nothing stated
  Restricted = 1,    // restricted-licence embedding
  NoSubsetting = 2,  // only the whole font may be embedded
  BitmapOnly = 3,    // only bitmaps may be embedded
  NotTrueType = 4,   // not a face this check can read, or no TrueType outlines
};

// Never fails: unreadable data gives NotTrueType.
FontEmbedding font_embedding_permission(std::span<const std::uint8_t> data, std::uint32_t face_index);

}  // namespace ovik::dxf
