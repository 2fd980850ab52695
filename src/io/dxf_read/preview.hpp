#pragma once
// The preview picture of a DXF file: its THUMBNAILIMAGE section gives the byte count (group 90)
// and the bytes as hexadecimal digits (groups 310, in order).

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "dxf/value.hpp"

namespace ovik::io {

struct PreviewSection {
  // The bytes read, as far as the section is sound; null when none could be read.
  std::shared_ptr<const std::vector<std::uint8_t>> bytes;
  // What is wrong with the section, as a note for the reader; none when it is sound.
  std::optional<std::string> note;
};

// The bytes of the section body. Reading stops at the first group 310 that is not whole bytes of
// hexadecimal digits (the whole bytes before the fault are kept); more bytes than the size says
// are cut to the size. A missing or unusable size, fewer bytes than it says, or any fault is
// named in the note.
PreviewSection read_preview_section(std::span<const dxf::DxfTag> tags);

}  // namespace ovik::io
