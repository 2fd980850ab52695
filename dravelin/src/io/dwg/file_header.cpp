#include "dravelin/src/io/dwg/file_header.hpp"

#include <algorithm>
#include <array>
#include <optional>

#include "dravelin/src/io/code_page.hpp"
#include "dravelin/src/io/dwg/file_bytes.hpp"

namespace dravelin {

namespace {

using namespace dwg_bytes;

constexpr std::size_t kLocatorRecordLimit = 6;
constexpr std::int64_t kDataAfterSixLocators = 97;  // header, six records, checksum, sentinel

std::string_view locator_name(std::uint8_t number) {
  static constexpr std::array<std::string_view, 6> names = {"AcDb:Header",       "AcDb:Classes", "AcDb:Handles",
                                                            "AcDb:ObjFreeSpace", "AcDb:Template", "AcDb:AuxHeader"};
  return number < names.size() ? names[number] : "Unknown";
}

std::int64_t sat_add(std::int64_t a, std::int64_t b) {
  std::int64_t r = 0;
  if (__builtin_add_overflow(a, b, &r)) return b > 0 ? INT64_MAX : INT64_MIN;
  return r;
}

}  // namespace

std::expected<void, CodecError> read_file_header_prefix(DwgReader& reader, DwgFileHeader& header) {
  // Everything up to 0x80 must be present, read or not.
  const std::uint8_t* b = take(reader, 0, 0x80);
  if (!b) return std::unexpected(end_of_data());
  header.maintenance_version = b[0x0B];
  header.preview_address = le32(b + 0x0D);
  header.app_version = b[0x11];
  header.app_maintenance_version = b[0x12];
  header.code_page = le16(b + 0x13);
  header.security_flags = le32(b + 0x18);
  header.summary_info_address = le32(b + 0x20);
  header.vba_project_address = le32(b + 0x24);
  reader.position = 0x80;
  return {};
}

std::expected<void, CodecError> read_file_header_ac15(DwgReader& reader, DwgFileHeader& header) {
  const std::uint8_t* b = take(reader, 0, 0x19);
  if (!b) return std::unexpected(end_of_data());
  header.maintenance_version = b[0x0B];
  header.preview_address = le32(b + 0x0D);
  header.code_page = le16(b + 0x13);
  const std::int32_t count = le32(b + 0x15);
  const std::size_t records = count <= 0 ? 0 : std::min<std::size_t>(static_cast<std::size_t>(count), kLocatorRecordLimit);

  std::int64_t classes_end = 0, handles_offset = 0, aux_end = 0;
  for (std::size_t i = 0; i < records; ++i) {
    const std::uint8_t* rec = take(reader, 0x19 + 9 * i, 9);
    if (!rec) return std::unexpected(end_of_data());
    const std::uint8_t number = rec[0];
    const std::int64_t offset = le32(rec + 1);
    const std::int64_t size = le32(rec + 5);
    header.locators[std::string(locator_name(number))] = SectionLocator{offset, size};
    if (number == 1) classes_end = offset + size;
    if (number == 2) handles_offset = offset;
    if (number == 5) aux_end = offset + size;
  }

  std::int64_t start = 0;
  if (classes_end > 0 && classes_end < handles_offset) {
    start = classes_end;
  } else if (aux_end != 0) {
    start = aux_end;
  } else {
    start = kDataAfterSixLocators;
    for (const char* name : {"AcDb:Header", "AcDb:Classes", "AcDb:ObjFreeSpace", "AcDb:Template", "AcDb:AuxHeader"}) {
      const auto it = header.locators.find(name);
      if (it != header.locators.end()) start = sat_add(start, it->second.size);
    }
  }
  std::int64_t size = 0;
  if (__builtin_sub_overflow(handles_offset, start, &size)) size = start > 0 ? INT64_MIN : INT64_MAX;
  if (size > 0) {
    header.locators["AcDb:AcDbObjects"] = SectionLocator{start, size};
    header.object_data_offset = start;
  }
  push_reader_note(reader, 2,
                   "AC15 file header: " + std::to_string(count) + " locator records, objects at offset " +
                       std::to_string(start) + ", size " + std::to_string(size));
  return {};
}

// The DWG header's numbers are the code-page indices the DXF side knows by name too.
std::string_view dwg_code_page_name(std::uint16_t number) noexcept { return code_page_name_of_index(number); }

}  // namespace dravelin
