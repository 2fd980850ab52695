#pragma once
// The reader of one object record with its up to three bit streams (main data, text stream from
// release 2007, handle stream), each a DwgBitReader over the same shared copy of the record.
// Texts come from the text stream and handle references from the handle stream by themselves.
// The AcDb:Header section of 2007 and later is read through the same reader.

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "dravelin/src/io/dwg/bit_reader.hpp"
#include "dravelin/src/io/dwg/read_context.hpp"

namespace dravelin {

struct CmcColor {
  std::optional<std::string> name;
  CadColor color = CadColor::by_layer();
  std::optional<std::string> book_name;
};

class DwgMergedReader {
 public:
  DwgMergedReader(DwgBitReader main, TextEncoding code_page, CadVersion version)
      : main(std::move(main)), code_page(std::move(code_page)), version(version) {}

  std::shared_ptr<const std::vector<std::uint8_t>> raw_data;  // the header's bytes until attached
  DwgBitReader main;
  TextEncoding code_page;
  std::optional<DwgBitReader> text;
  std::optional<DwgBitReader> handle;
  std::uint64_t handle_stream_bits = 0;
  std::uint64_t own_handle = 0;
  std::int64_t handle_stream_start = 0;
  std::int64_t main_data_end = 0;
  bool separate_text_stream = false;
  CadVersion version = CadVersion::UNKNOWN;

  // Streams.
  void attach_header_streams(std::int64_t size_in_bits);
  void set_handle_stream_start(std::int64_t p);
  std::int64_t bit_reader_remaining_bits() const noexcept;
  std::int64_t check_record_array_count(std::int64_t n);
  std::int64_t check_item_count(std::int64_t n, std::int64_t bits_per_item);
  std::optional<CodecError> first_stream_error() const;
  void record_first_error(std::string message) { main.record_first_error(std::move(message)); }

  // Handles: from the handle stream when the record has one, else the main stream.
  std::uint64_t read_handle_reference();
  std::uint64_t read_main_handle_reference() { return main.read_handle_reference(own_handle); }
  std::uint64_t read_handle_reference_from(std::uint64_t base);

  // Texts: from the text stream when the record has one, else the main stream.
  std::string read_variable_text();
  std::optional<std::string> try_read_variable_text();
  bool read_text_stream_bit() { return text ? text->read_text_stream_bit() : false; }

  CmcColor read_cmc_color();
  CadColor read_cmc_color_only() { return read_cmc_color().color; }

  std::int32_t read_checked_count() { return static_cast<std::int32_t>(check_record_array_count(main.read_bit_long())); }
  std::int32_t read_checked_short_count() {
    return static_cast<std::int32_t>(check_record_array_count(main.read_bit_short()));
  }
};

// The text stream's trailer, read backwards from bit e: where the text data begins, or e when
// there is none (the reader is then left at its end), or 0 after a bad size.
std::int64_t locate_text_stream(DwgBitReader& reader, std::int64_t e);

// One record of the object data; the object type with the reader. Copies the bytes.
std::expected<std::pair<std::uint16_t, DwgMergedReader>, CodecError> new_record_reader(
    const DwgReadContext& context, std::span<const std::uint8_t> bytes, std::uint64_t handle_stream_bits);
std::expected<std::pair<std::uint16_t, DwgMergedReader>, CodecError> new_record_reader(
    CadVersion version, const TextEncoding& code_page, std::span<const std::uint8_t> bytes,
    std::uint64_t handle_stream_bits);

// The header section's reader: a plain bit reader before release 2007, a merged one after.
using HeaderStreamReader = std::variant<DwgBitReader, DwgMergedReader>;
std::expected<HeaderStreamReader, CodecError> open_header_reader(std::vector<std::uint8_t> bytes, CadVersion version,
                                                                  const TextEncoding& code_page);

}  // namespace dravelin
