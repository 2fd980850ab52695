#pragma once
// A release-2000 file opened down to its object records, for tests that work on single records:
// the handle map as offsets into the objects section, and a read context over that section.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "dravelin/src/io/code_page.hpp"
#include "dravelin/src/io/dwg/common_data.hpp"
#include "dravelin/src/io/dwg/builder/dwg_build.hpp"
#include "dravelin/src/io/dwg/dwg_read.hpp"
#include "dravelin/src/io/dwg/handle_map.hpp"
#include "dravelin/src/io/dwg/section_extract.hpp"

namespace dravelin_test {

struct R2000Objects {
  std::unordered_map<std::uint64_t, std::uint64_t> map;  // handle → offset in the objects section
  std::uint64_t object_data_offset = 0;                  // where the objects section starts in the file
  dravelin::DwgReadContext context;
};

inline std::optional<R2000Objects> open_r2000_objects(const std::vector<std::uint8_t>& file) {
  using namespace dravelin;
  DwgReader r;
  r.input = std::make_shared<const std::vector<std::uint8_t>>(file);
  r.position = 6;
  const auto fh = read_dwg_file_header(r, DwgVersionClass::AC15);
  if (!fh) return std::nullopt;
  std::unordered_map<std::uint64_t, std::uint64_t> map;
  for (const auto& [h, offset] : read_handle_map(extract_section(r, *fh, "AcDb:Handles").value()))
    map.emplace(h, static_cast<std::uint64_t>(offset - fh->object_data_offset));
  auto context = new_read_context_with_code_page(extract_section(r, *fh, "AcDb:AcDbObjects").value(),
                                                 CadVersion::AC1015, map, encoding_of_code_page_index(fh->code_page));
  if (!context) return std::nullopt;
  return R2000Objects{std::move(map), fh->object_data_offset, std::move(*context)};
}

// Up to `count` LINE records (type 19) of the file, sorted by handle.
inline std::vector<dravelin::CatalogueEntry> r2000_line_entries(R2000Objects& objects, std::size_t count) {
  std::vector<dravelin::CatalogueEntry> entries;
  for (const auto& [h, offset] : objects.map) {
    auto opened = dravelin::open_object_record_at(objects.context, offset);
    if (opened && opened->first == 19) entries.push_back({h, offset, 19, 19});
    if (entries.size() == count) break;
  }
  std::ranges::sort(entries, {}, &dravelin::CatalogueEntry::handle);
  return entries;
}

}  // namespace dravelin_test
