#include "dravelin/src/conversion/dxf_repairs.hpp"

namespace dravelin {
namespace {

template <class Table>
const std::string* name_of_handle(const Table& table, Handle handle) {
  if (handle == 0) return nullptr;
  for (const auto& entry : table.entries())
    if (entry.record.handle == handle) return &entry.record.name;
  return nullptr;
}

}  // namespace

void set_header_style_names(CadDocument& document) {
  if (const std::string* name = name_of_handle(document.text_styles, document.header.current_text_style_handle))
    document.header.TEXTSTYLE = *name;
  if (const std::string* name = name_of_handle(document.dim_styles, document.header.current_dim_style_handle))
    document.header.DIMSTYLE = *name;
}

}  // namespace dravelin
