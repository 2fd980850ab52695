#pragma once
// Little-endian fields of the DWG file structure, read from the reader's buffer with the one
// end-of-data error every file-structure reader gives.

#include <cstdint>
#include <system_error>

#include "dravelin/src/error/codec_error.hpp"
#include "dravelin/src/io/dwg/dwg_reader.hpp"

namespace dravelin::dwg_bytes {

inline CodecError end_of_data() {
  return CodecError(IoError{std::make_error_code(std::errc::io_error), "failed to fill whole buffer"});
}

inline std::uint16_t le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
inline std::int32_t le32(const std::uint8_t* p) {
  return static_cast<std::int32_t>(std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) |
                                   (std::uint32_t{p[3]} << 24));
}
inline std::int64_t le64(const std::uint8_t* p) {
  std::uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
  return static_cast<std::int64_t>(v);
}

// The n bytes at pos with the cursor after them; null, with the cursor at the end, when they
// are not all there.
inline const std::uint8_t* take(DwgReader& r, std::uint64_t pos, std::uint64_t n) {
  const std::uint64_t size = r.size();
  if (pos > size || size - pos < n) {
    r.position = size;
    return nullptr;
  }
  r.position = pos + n;
  return r.input->data() + pos;
}

}  // namespace dravelin::dwg_bytes
