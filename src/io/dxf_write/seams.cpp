#include "io/dxf_write/seams.hpp"

#include "io/dxf_write/kept_merge.hpp"

namespace ovik::io {

std::optional<doc::Drawing> prepare_drawing_for_export(const doc::Drawing&) { return std::nullopt; }

doc::DimStyle style_with_dimvar_overrides(const doc::Drawing&, const doc::DimStyle& style) { return style; }
bool has_dimvar_overrides(const doc::Drawing&) { return false; }

std::vector<std::pair<std::string, std::uint64_t>> estimate_unwritable_objects(const doc::Drawing&) { return {}; }

std::optional<std::string> style_font_for_file(std::string_view) { return std::nullopt; }

std::optional<std::string> array_params_json(const doc::ArrayParams&) { return std::nullopt; }

std::vector<std::string> table_style_payload_texts(const doc::TableStyle&) { return {}; }


std::vector<std::string> layout_object_handles(std::size_t layouts, DxfTagWriter& w) {
  std::vector<std::string> out;
  out.reserve(layouts);
  for (std::size_t i = 0; i < layouts; ++i) out.push_back(allocate_handle_text(w));
  return out;
}


HandleRemap merge_raw_dxf_records(std::vector<DxfTag>& tags, const doc::Drawing& d, DxfTagWriter& w,
                                  const KeptMergeOptions& options) {
  return merge_kept_records(tags, d, w, options);
}


}  // namespace ovik::io
