#pragma once
// The OBJECTS section: the named-object dictionary, the dictionaries that hang from it and the
// non-graphical records the program writes (groups, styles, scales, layouts, payload records).

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "doc/drawing.hpp"
#include "io/dxf_write/context.hpp"
#include "io/dxf_write/seams.hpp"
#include "io/dxf_write/sort_tables.hpp"
#include "io/dxf_write/writer.hpp"

namespace ovik::io {

struct PaperLayoutEntry {
  const doc::Layout* layout = nullptr;
  std::string block_record_handle;
};

struct DxfObjectsContext {
  const doc::Drawing* drawing = nullptr;
  const DxfWriteContext* entity_context = nullptr;
  std::string root_handle;
  std::string group_dictionary;
  std::string layout_dictionary;
  std::string table_style_dictionary;
  std::string plot_style_name_dictionary;
  std::string scale_list_dictionary;
  std::string model_layout_handle;
  std::string model_block_record_handle;
  std::vector<PaperLayoutEntry> paper_layouts;  // tab order
  std::vector<std::string> layout_handles;      // parallel to paper_layouts
  std::vector<PayloadRecord> program_records;
  std::vector<std::pair<const doc::AnnoScale*, std::string>> scales;
  std::vector<std::pair<std::string, std::string>> plot_style_names;  // (name, handle), the default first
  const std::vector<doc::TableStyle>* table_styles = nullptr;
  const std::vector<doc::MLeaderStyle>* mleader_styles = nullptr;
  const NameHandleMap* linetype_handles = nullptr;  // keyed by upper-cased name
  std::vector<SortTablePlan> sort_tables;
};

// The drawing's groups with a non-empty name, each with a fresh handle, in stored order.
std::vector<std::pair<const doc::Group*, std::string>> named_groups_with_handles(const doc::Drawing& d, DxfTagWriter& w);

// Appends the OBJECTS section, SECTION to ENDSEC.
void write_dxf_objects(DxfTagWriter& w, const DxfObjectsContext& ctx);

// The ACAD_MLINESTYLE dictionary and one MLINESTYLE record per planned style.
std::vector<DxfTag> write_mline_style_records(const DxfWriteContext& ctx, std::string_view root_handle);

// The ACAD_SCALELIST dictionary and its SCALE records.
void write_scale_records(DxfTagWriter& w, const std::vector<std::pair<const doc::AnnoScale*, std::string>>& scales,
                         std::string_view dictionary, std::string_view owner);
void write_mleader_style_records(DxfTagWriter& w, const doc::MLeaderStyle& style, std::string_view handle,
                                 std::string_view owner, const std::optional<std::string>& linetype,
                                 const std::optional<std::string>& text_style, const std::optional<std::string>& block);
void write_table_style_records(DxfTagWriter& w, const doc::Drawing& d, const doc::TableStyle& style,
                               std::string_view handle, std::string_view owner);
std::vector<DxfTag> table_style_cell_groups(const doc::CellStyle& cell, std::string_view text_style);
void write_group_records(DxfTagWriter& w, const doc::Group& group, std::string_view handle, std::string_view owner,
                         const std::unordered_set<std::string>& written);

// What a DXF read left of a page set-up besides its JSON form: the values of groups 44/45, 73,
// 70 and 75/147, and the page set-up exactly as read with its plot-settings groups in file
// order. A page set-up made by the program has none of them.
struct ReadPageSetup;
struct PlotSettingsAsRead {
  std::optional<std::pair<double, double>> paper_size;
  std::int64_t rotation = 0;
  std::optional<std::int64_t> plot_flags;
  std::optional<std::pair<std::int64_t, double>> standard_scale;  // (type, factor)
  std::shared_ptr<const ReadPageSetup> read_copy;
};
struct ReadPageSetup {
  doc::PageSetup page;
  PlotSettingsAsRead as_read;  // without a read copy of its own
  std::vector<DxfTag> groups;
};

// One LAYOUT record.
struct LayoutRecordInput {
  std::string handle;
  std::string name;
  std::string block_record_handle;
  const doc::PageSetup* page = nullptr;
  const PlotSettingsAsRead* as_read = nullptr;
  std::int64_t tab_order = 0;
  std::int64_t flags = 1;
  std::optional<doc::LayoutView> view;
  std::optional<doc::LayoutLimits> limits;
  std::optional<doc::NamedUcs> ucs;
  bool model = false;
};
void write_layout_record(DxfTagWriter& w, const doc::Drawing& d, std::string_view owner, const LayoutRecordInput& in);
// The AcDbPlotSettings groups of a page set-up; merged with the groups read when it has a read copy.
void write_plot_settings_groups(DxfTagWriter& w, const doc::Drawing& d, const doc::PageSetup& page,
                                const PlotSettingsAsRead* as_read, bool model);

}  // namespace ovik::io
