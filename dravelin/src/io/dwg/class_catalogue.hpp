#pragma once
// The class records the codec knows for the class-based kinds of DWG and DXF files: one table,
// used by new documents and by the writers that must declare the classes a file holds.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "dravelin/src/classes/dxf_class.hpp"

namespace dravelin {

struct ClassCatalogueRow {
  std::string_view dxf_name;
  std::string_view class_name;
  std::string_view application_name;
  std::uint16_t proxy_flags = 0;
  bool is_an_entity = false;
};

// The 260 rows in their fixed order.
std::span<const ClassCatalogueRow> class_catalogue_rows() noexcept;

// The record a row stands for: not numbered, no instances; five associative classes carry the
// DWG and maintenance versions their readers expect.
DxfClass class_from_catalogue_row(const ClassCatalogueRow& row);

// The records of every row, in row order.
std::vector<DxfClass> default_class_list();

// The first record, in row order, whose DXF name equals one of the names ignoring ASCII case.
std::optional<DxfClass> find_catalogue_class(std::span<const std::string_view> names);

// Adds, in row order, every catalogue class whose DXF name the list does not hold yet; the
// classes already there stay as they are.
void add_standard_classes(DxfClassCollection& classes);

}  // namespace dravelin
