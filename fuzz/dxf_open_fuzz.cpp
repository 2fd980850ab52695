// Feeds arbitrary bytes to the drawing opener. Whatever opens must save, and what is saved must
// open again: a drawing read from any file never makes a file the program cannot read.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "dxf/reader.hpp"
#include "io/open.hpp"
#include "io/save.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace ovik;
  if (size == 0) return 0;
  // The first byte picks text or binary, and the release and form of the save.
  const std::uint8_t pick = data[0];
  const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  std::string bytes;
  if (pick & 1) bytes = std::string(dxf::BINARY_DXF_SENTINEL);
  bytes += rest;

  auto opened = io::open_drawing(bytes, "fuzz.dxf");
  if (!opened) return 0;
  constexpr dxf::DxfVersion kReleases[] = {dxf::DxfVersion::AC1015, dxf::DxfVersion::AC1018, dxf::DxfVersion::AC1021,
                                           dxf::DxfVersion::AC1024, dxf::DxfVersion::AC1027, dxf::DxfVersion::AC1032};
  const auto release = kReleases[(pick >> 1) % 6];
  const auto format = (pick & 0x80) ? io::DxfFileFormat::Binary : io::DxfFileFormat::Text;
  const io::DxfSaveResult saved = io::save_dxf_bytes(opened->drawing, release, format);
  const auto again = io::open_drawing(saved.bytes, "fuzz-saved.dxf");
  if (!again) __builtin_trap();
  return 0;
}
