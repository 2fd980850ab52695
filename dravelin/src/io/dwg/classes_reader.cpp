#include "dravelin/src/io/dwg/classes_reader.hpp"

#include <algorithm>
#include <memory>
#include <vector>

#include "dravelin/src/io/dwg/bit_reader.hpp"
#include "dravelin/src/io/dwg/merged_reader.hpp"

namespace dravelin {

namespace {

constexpr std::uint8_t kClassesStart[16] = {0x8D, 0xA1, 0xC4, 0xB8, 0xC4, 0xA9, 0xF8, 0xC5,
                                            0xC0, 0xDC, 0xF4, 0x5F, 0xE7, 0xCF, 0xB6, 0x8A};

}  // namespace

std::size_t dwg_section_data_offset(CadVersion version, std::uint8_t maintenance_version) noexcept {
  if (version == CadVersion::AC1032) return 24;
  if ((version == CadVersion::AC1024 || version == CadVersion::AC1027) && maintenance_version >= 4) return 24;
  return 20;
}

std::expected<DxfClassCollection, CodecError> read_dwg_classes_section(std::span<const std::uint8_t> section,
                                                                       CadVersion version,
                                                                       std::uint8_t maintenance_version,
                                                                       const TextEncoding& code_page) {
  if (version == CadVersion::UNKNOWN) return std::unexpected(CodecError(codec_error::UnsupportedVersion{"Unknown"}));
  if (section.size() < 34) return std::unexpected(CodecError(codec_error::Parse{"Classes section too short"}));
  if (!std::equal(kClassesStart, kClassesStart + 16, section.begin()))
    return std::unexpected(CodecError(codec_error::InvalidSentinel{"Classes section start sentinel mismatch"}));
  const std::int32_t size = static_cast<std::int32_t>(std::uint32_t{section[16]} | (std::uint32_t{section[17]} << 8) |
                                                      (std::uint32_t{section[18]} << 16) |
                                                      (std::uint32_t{section[19]} << 24));
  if (size < 0) return std::unexpected(CodecError(codec_error::Parse{"Classes section has a negative size"}));
  const std::size_t at = dwg_section_data_offset(version, maintenance_version);
  if (section.size() < at + static_cast<std::size_t>(size) + 18)
    return std::unexpected(CodecError(codec_error::Parse{"Classes section data truncated"}));
  auto data = std::make_shared<const std::vector<std::uint8_t>>(section.begin() + static_cast<std::ptrdiff_t>(at),
                                                                section.begin() + static_cast<std::ptrdiff_t>(at + size));
  DwgBitReader r(data, dwg_version_class(version), version, code_page);
  std::int64_t limit = static_cast<std::int64_t>(size) * 8;
  if (version >= CadVersion::AC1021) {
    const std::int32_t bits = r.read_raw_long();
    const std::int64_t after = r.bit_position();
    const std::int64_t t = locate_text_stream(r, static_cast<std::int64_t>(bits) - 1);
    limit = r.no_text_stream() ? r.end_bit() : t;
    r.seek_bits(after);
  }
  std::int16_t max_number = 32767;
  if (version >= CadVersion::AC1018) {
    max_number = r.read_bit_short();
    (void)r.read_byte();
    (void)r.read_byte();
    (void)r.read_bit();
  }
  DxfClassCollection classes;
  while (r.bit_position() < limit) {
    const std::int16_t number = r.read_bit_short();
    if (number < 500 || number > max_number) break;
    const std::uint16_t proxy_flags = static_cast<std::uint16_t>(r.read_bit_short());
    std::string application = r.read_variable_text();
    std::string class_name = r.read_variable_text();
    std::string dxf_name = r.read_variable_text();
    const bool was_a_proxy = r.read_bit();
    const auto item_class_id = static_cast<std::uint16_t>(r.read_bit_short());
    DxfClass c = new_object_class(std::move(dxf_name), std::move(class_name));
    c.application_name = std::move(application);
    c.class_number = number;
    c.proxy_flags = proxy_flags;
    c.was_a_proxy = was_a_proxy;
    c.item_class_id = item_class_id;
    c.is_an_entity = item_class_id == 0x1F2;
    if (version >= CadVersion::AC1018) {
      c.instance_count = r.read_bit_long();
      c.dwg_version = r.read_bit_long();
      c.maintenance_version = r.read_bit_long();
      c.reserved_1 = r.read_bit_long();
      c.reserved_2 = r.read_bit_long();
    }
    // A record cut off by the end of the data is not a class: its names read as empty.
    if (r.has_error()) break;
    classes.push(std::move(c));
  }
  return classes;
}

}  // namespace dravelin
