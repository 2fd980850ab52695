#pragma once
// The group writer every section writer writes through: one group (a code and a typed value) at
// a time, as text or binary DXF. The document writer picks the form once, when it builds the
// writer; the section writers never ask which one they hold.

#include <cstdint>
#include <expected>
#include <span>
#include <string_view>

#include "dravelin/src/entities/values.hpp"
#include "dravelin/src/error/codec_error.hpp"
#include "dravelin/src/handle.hpp"

namespace dravelin {

using WriteResult = std::expected<void, CodecError>;

class DxfGroupWriter {
 public:
  virtual ~DxfGroupWriter() = default;

  // Text with line breaks as "\P" (and, in text DXF, carets escaped).
  virtual WriteResult write_string(std::int32_t code, std::string_view text) = 0;
  // Text whose control characters must survive: caret escapes in text DXF, unchanged in binary.
  virtual WriteResult write_caret_text(std::int32_t code, std::string_view text) = 0;
  virtual WriteResult write_i16(std::int32_t code, std::int16_t value) = 0;
  virtual WriteResult write_i32(std::int32_t code, std::int32_t value) = 0;
  virtual WriteResult write_i64(std::int32_t code, std::int64_t value) = 0;
  virtual WriteResult write_byte(std::int32_t code, std::uint8_t value) = 0;
  virtual WriteResult write_bool(std::int32_t code, bool value) = 0;
  virtual WriteResult write_double(std::int32_t code, double value) = 0;
  virtual WriteResult write_handle(std::int32_t code, Handle handle) = 0;
  virtual WriteResult write_binary(std::int32_t code, std::span<const std::uint8_t> bytes) = 0;
  // The colour number of the colour (colors.hpp) as an integer group.
  virtual WriteResult write_color(std::int32_t code, const CadColor& color) = 0;

  // code and code + 10 (+ code + 20); stops at the first group that fails.
  WriteResult write_point2(std::int32_t code, double x, double y) {
    if (auto r = write_double(code, x); !r) return r;
    return write_double(code + 10, y);
  }
  WriteResult write_point(std::int32_t code, double x, double y, double z) {
    if (auto r = write_double(code, x); !r) return r;
    if (auto r = write_double(code + 10, y); !r) return r;
    return write_double(code + 20, z);
  }
};

}  // namespace dravelin
