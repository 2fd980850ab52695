#pragma once
// Binary DXF: the 22-byte sentinel, then per group a 16-bit little-endian code and the value in
// the width the code's value type gives. A code outside the 16-bit range is refused, never cut.

#include <expected>
#include <optional>
#include <string>

#include "dravelin/src/io/code_page.hpp"
#include "dravelin/src/io/dxf/writer/group_writer.hpp"
#include "dravelin/src/io/dxf/writer/sink.hpp"

namespace dravelin {

inline constexpr std::string_view kBinaryDxfSentinel{"AutoCAD Binary DXF\r\n\x1a\0", 22};

class DxfBinaryWriter final : public DxfGroupWriter {
 public:
  // Appends the sentinel; fails, and no writer exists, when the output refuses it.
  static std::expected<DxfBinaryWriter, CodecError> create(DxfSink& out,
                                                           std::optional<TextEncoding> encoding = std::nullopt);

  WriteResult write_string(std::int32_t code, std::string_view text) override;
  WriteResult write_caret_text(std::int32_t code, std::string_view text) override;
  WriteResult write_i16(std::int32_t code, std::int16_t value) override { return integer_group(code, value); }
  WriteResult write_i32(std::int32_t code, std::int32_t value) override { return integer_group(code, value); }
  WriteResult write_i64(std::int32_t code, std::int64_t value) override { return integer_group(code, value); }
  WriteResult write_byte(std::int32_t code, std::uint8_t value) override;
  WriteResult write_bool(std::int32_t code, bool value) override { return write_byte(code, value ? 1 : 0); }
  WriteResult write_double(std::int32_t code, double value) override;
  WriteResult write_handle(std::int32_t code, Handle handle) override;
  WriteResult write_binary(std::int32_t code, std::span<const std::uint8_t> bytes) override;
  WriteResult write_color(std::int32_t code, const CadColor& color) override;

 private:
  DxfBinaryWriter(DxfSink& out, std::optional<TextEncoding> encoding) : out_(&out), encoding_(std::move(encoding)) {}

  WriteResult append(std::string_view bytes);
  WriteResult code(std::int32_t code);
  WriteResult integer_group(std::int32_t code, std::int64_t value);
  WriteResult text_group(std::int32_t code, std::string_view text, bool line_breaks);
  // Writes the group when the code wants a number; none when the caller is to write text.
  std::optional<WriteResult> text_as_number(std::int32_t code, std::string_view text);

  DxfSink* out_;
  std::optional<TextEncoding> encoding_;
};

}  // namespace dravelin
