#pragma once
// Text DXF: a code line (the code right-aligned in three columns) and a value line, each ended by
// CR LF. Texts before AC1021 are written in the drawing's code page, characters outside it as
// "\U+XXXX".

#include <array>
#include <optional>
#include <string>

#include "dravelin/src/io/code_page.hpp"
#include "dravelin/src/io/dxf/writer/group_writer.hpp"
#include "dravelin/src/io/dxf/writer/sink.hpp"

namespace dravelin {

class DxfTextWriter final : public DxfGroupWriter {
 public:
  // Writes nothing: text DXF has no signature.
  DxfTextWriter(DxfSink& out, std::optional<TextEncoding> encoding) : out_(out), encoding_(std::move(encoding)) {}

  WriteResult write_string(std::int32_t code, std::string_view text) override;
  WriteResult write_caret_text(std::int32_t code, std::string_view text) override;
  WriteResult write_i16(std::int32_t code, std::int16_t value) override;
  WriteResult write_i32(std::int32_t code, std::int32_t value) override;
  WriteResult write_i64(std::int32_t code, std::int64_t value) override;
  WriteResult write_byte(std::int32_t code, std::uint8_t value) override;
  WriteResult write_bool(std::int32_t code, bool value) override;
  WriteResult write_double(std::int32_t code, double value) override;
  WriteResult write_handle(std::int32_t code, Handle handle) override;
  WriteResult write_binary(std::int32_t code, std::span<const std::uint8_t> bytes) override;
  WriteResult write_color(std::int32_t code, const CadColor& color) override;

  // "  0", then "EOF" through the value-line path.
  WriteResult write_eof();

 private:
  WriteResult append(std::string_view bytes);
  WriteResult code_line(std::int32_t code);
  WriteResult value_line(std::string_view text);   // encoded, then CR LF
  WriteResult padded_integer(std::int32_t code, std::int64_t value);

  DxfSink& out_;
  std::optional<TextEncoding> encoding_;
  std::array<char, 64> line_{};
};

// The value line of a double: "0.0" for NaN and infinities, sixteen-digit exponent form below
// 1e-15 and from 1e15 on, else the shortest round-trip decimal with at least one decimal.
std::string format_dxf_double(double value);

// Caret escaping and "\P" line breaks of a text value.
std::string escape_dxf_text(std::string_view text);
// Control characters as caret escapes ("^M^J", "^I"), every caret followed by a space.
std::string caret_escape_text(std::string_view text);

}  // namespace dravelin
