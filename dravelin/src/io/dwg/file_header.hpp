#pragma once
// The fixed file header every DWG of AC1012 and later starts with, and for the release-2000
// family (AC1012, AC1014, AC1015) the locator records that say where each section lies.

#include <array>
#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dravelin/src/error/codec_error.hpp"
#include "dravelin/src/io/dwg/dwg_reader.hpp"
#include "dravelin/src/io/dwg/version_class.hpp"

namespace dravelin {

struct SectionLocator {
  std::int64_t offset = 0;
  std::int64_t size = 0;
  friend bool operator==(const SectionLocator&, const SectionLocator&) = default;
};

// One page of a paged section (release 2004 and later).
struct SectionPage {
  std::int64_t page_id = 0;
  std::int64_t offset = 0;  // where its data goes in the section
  std::int64_t size = 0;
  std::int64_t decompressed_size = 0;
  std::int64_t compressed_size = 0;
  std::uint64_t checksum = 0;
  std::uint64_t crc = 0;
  friend bool operator==(const SectionPage&, const SectionPage&) = default;
};

// One named section of a paged release, with its pages.
struct SectionDescriptor {
  std::string name;
  std::vector<SectionPage> pages;
  std::int64_t data_size = 0;
  std::int64_t max_page_size = 0;
  std::int64_t encryption = 0;
  std::int64_t hash_code = 0;
  std::int64_t compression = 0;  // 2: compressed
  std::int64_t page_count = 0;
};

struct PageLocation {
  std::int64_t position = 0;  // in the file
  std::int64_t size = 0;
  friend bool operator==(const PageLocation&, const PageLocation&) = default;
};

struct DwgFileHeader {
  std::string version_text;
  DwgVersionClass version_class = DwgVersionClass::AC15;
  std::uint8_t maintenance_version = 0;
  std::int32_t preview_address = 0;
  std::uint8_t app_version = 0;  // AC1018 and later
  std::uint8_t app_maintenance_version = 0;
  std::uint16_t code_page = 0;
  std::int32_t security_flags = 0;  // AC1018 and later
  std::int32_t summary_info_address = 0;
  std::int32_t vba_project_address = 0;
  // Where "AcDb:AcDbObjects" starts when the release-2000 locators gave one, else 0.
  std::int64_t object_data_offset = 0;
  // Release-2000 family only; a later record of the same name replaces an earlier one.
  std::map<std::string, SectionLocator> locators;
  // Release 2004 and later.
  bool release_2004 = false;
  std::map<std::int32_t, PageLocation> page_map;
  std::vector<SectionDescriptor> sections;
  // Release 2007: the checksums of the coded header block, reported and kept, never verified,
  // and the 272 bytes of its header data once both maps were read.
  std::optional<std::uint64_t> ac21_crc;
  std::optional<std::uint64_t> ac21_unknown_key;
  std::optional<std::uint64_t> ac21_compressed_data_crc;
  std::optional<std::array<std::uint8_t, 0x110>> ac21_header_data;
};

// The fixed header of AC1018 and later, from position 6 (after the version text) to 0x80.
std::expected<void, CodecError> read_file_header_prefix(DwgReader& reader, DwgFileHeader& header);

// The release-2000 family header from position 6, with at most six locator records, and the
// object data the locators imply (between the sections before it and the handle map).
std::expected<void, CodecError> read_file_header_ac15(DwgReader& reader, DwgFileHeader& header);

// "ANSI_1252" for 0 and every number above 44.
std::string_view dwg_code_page_name(std::uint16_t number) noexcept;

}  // namespace dravelin
