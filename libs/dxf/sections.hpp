#pragma once
// Views of a flat group list by section and by record. Nothing is copied: sections and records
// refer into the list, which must outlive them.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dxf/value.hpp"

namespace ovik::dxf {

struct DxfSection {
  std::string_view name;          // the section name; empty when absent
  std::span<const DxfTag> tags;   // the section body
};

struct DxfRecord {
  std::string kind;               // the text of the record's code-0 group, not trimmed
  std::span<const DxfTag> tags;   // the groups after it, up to the next code-0 group
};

std::vector<DxfSection> split_dxf_sections(std::span<const DxfTag> tags);
std::vector<DxfRecord> split_dxf_records(std::span<const DxfTag> tags);
// The same into `out`, whose room is used again: a reader that splits many runs of groups one
// after the other then allocates (and has the system back) its list once.
void split_dxf_records(std::span<const DxfTag> tags, std::vector<DxfRecord>& out);

}  // namespace ovik::dxf
