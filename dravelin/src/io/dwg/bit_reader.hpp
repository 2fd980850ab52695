#pragma once
// The reader of the DWG bit codes over one shared, immutable byte buffer. Reads never fail: a
// shortage stores one message as the reader's first error and every later read gives zero, an
// empty text or handle 0, so a damaged record decodes to zeros and its owner asks for the error
// once the record or section is done.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "dravelin/src/document/version.hpp"
#include "dravelin/src/entities/values.hpp"
#include "dravelin/src/error/codec_error.hpp"
#include "dravelin/src/io/code_page.hpp"
#include "dravelin/src/io/dwg/version_class.hpp"

namespace dravelin {

struct DwgPoint3 {
  double x = 0.0, y = 0.0, z = 0.0;
  friend bool operator==(const DwgPoint3&, const DwgPoint3&) = default;
};

// What an ENC field holds.
struct EntityColorField {
  CadColor color = CadColor::by_layer();
  std::uint8_t transparency_kind = 0;   // 0 by layer, 1 by block, 2 explicit
  std::uint8_t transparency_value = 0;  // kind 2: 255 minus the stored alpha, so 0 is opaque
  bool has_color_handle = false;        // a colour-book handle follows in the handle stream
  friend bool operator==(const EntityColorField&, const EntityColorField&) = default;
};

// 0 by block, 256 by layer, 257 none, 1-255 an index; a negative number (a layer switched off)
// the index |n| up to 255; anything else index 7.
CadColor color_from_number(std::int32_t n) noexcept;
// 0 by block, else the palette index.
CadColor color_from_index(std::uint8_t i) noexcept;

class DwgBitReader {
 public:
  using Buffer = std::shared_ptr<const std::vector<std::uint8_t>>;

  DwgBitReader(Buffer data, DwgVersionClass version_class, CadVersion version,
               TextEncoding code_page = TextEncoding::standard(StandardEncoding::Windows1252));

  // Copies the bytes into a new shared buffer.
  static DwgBitReader from_bytes(std::span<const std::uint8_t> bytes, CadVersion version,
                                 TextEncoding code_page = TextEncoding::standard(StandardEncoding::Windows1252));

  // Primitive and composite codes.
  bool read_bit();
  std::uint8_t read_2bits();
  std::uint8_t read_byte();
  std::int16_t read_raw_short();
  std::int32_t read_raw_long();
  double read_raw_double();
  std::array<double, 2> read_2raw_double();
  std::int16_t read_bit_short();
  std::int32_t read_bit_long();
  std::uint64_t read_bit_long_long();
  double read_bit_double();
  std::array<double, 2> read_2bit_double();
  DwgPoint3 read_3bit_double();
  double read_bit_double_with_default(double default_value);
  DwgPoint3 read_bit_extrusion();
  double read_bit_thickness();
  std::uint16_t read_object_type();
  std::uint64_t read_handle_bytes(std::uint64_t n);
  std::uint64_t read_plain_handle_reference();
  // The handle table against a base: the record's own handle for record reads.
  std::uint64_t read_handle_reference(std::uint64_t base);
  std::string read_variable_text();
  EntityColorField read_entity_color();
  CadColor read_cmc_color_value();
  std::vector<std::uint8_t> read_bytes_vec(std::uint64_t n);
  void read_bytes_into(std::span<std::uint8_t> buffer);

  // Optional reads: they record no error for missing bits and answer none instead.
  std::optional<std::int16_t> try_read_bit_short();
  std::optional<std::int32_t> try_read_bit_long();
  std::optional<std::string> read_unicode_text();
  std::optional<std::string> try_read_variable_text();

  // Position and stream control.
  bool ensure_bits(std::uint64_t n);
  void seek_bits(std::int64_t p);
  std::int64_t bit_position() const noexcept;
  // Bits left before the readable end, 0 when none or after an error.
  std::uint64_t remaining_bits() const noexcept;
  bool read_text_stream_bit();
  std::optional<CodecError> bit_reader_error() const;
  void record_first_error(std::string message);
  bool has_error() const noexcept { return !first_error_.empty(); }

  // The record reader narrows the readable end and places the text stream.
  void set_end_bit(std::int64_t end) noexcept { end_bit_ = end; }
  std::int64_t end_bit() const noexcept { return end_bit_; }
  void set_text_cursor(std::int64_t cursor) noexcept { text_cursor_ = cursor; }
  std::int64_t text_cursor() const noexcept { return text_cursor_; }
  void set_text_end(std::int64_t end) noexcept { text_end_ = end; }
  std::int64_t text_end() const noexcept { return text_end_; }
  void set_no_text_stream(bool v) noexcept { no_text_stream_ = v; }
  bool no_text_stream() const noexcept { return no_text_stream_; }

  DwgVersionClass version_class() const noexcept { return version_class_; }
  CadVersion version() const noexcept { return version_; }
  const TextEncoding& code_page() const noexcept { return code_page_; }
  void set_code_page(TextEncoding cp) { code_page_ = std::move(cp); }
  const Buffer& buffer() const noexcept { return data_; }
  std::int64_t length() const noexcept { return length_; }

 private:
  std::uint8_t load_byte();
  std::uint8_t raw_byte();  // RC after ensure_bits succeeded
  std::string decode_tv(std::int32_t n);
  std::string read_tu_here();

  TextEncoding code_page_;
  Buffer data_;
  std::int64_t length_ = 0;
  std::int64_t byte_position_ = 0;
  std::int64_t text_cursor_ = -1;
  std::int64_t text_end_ = -1;
  std::int64_t end_bit_ = 0;
  std::string first_error_;
  bool no_text_stream_ = false;
  DwgVersionClass version_class_;
  CadVersion version_;
  std::uint8_t bit_index_ = 0;
  std::uint8_t current_byte_ = 0;
};

}  // namespace dravelin
