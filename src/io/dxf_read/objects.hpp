#pragma once
// The OBJECTS section: the collections that later passes join by handle and name (dictionary
// entries, XRECORDs, scales, styles, groups, layout views and UCS, sort tables), and one
// `LayoutObject` per LAYOUT record. Reading it changes nothing in the drawing.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "doc/drawing.hpp"
#include "io/dxf_read/groups.hpp"

namespace ovik::io {

using OwnedGroups = std::vector<dxf::DxfTag>;

struct LayoutView {
  std::string layout;
  double center_x = 0.0;
  double center_y = 0.0;
  double height = 0.0;
};

struct LayoutUcsRecord {
  std::string layout;
  geom::Vec3 origin;
  geom::Vec3 x_axis;
  geom::Vec3 y_axis;
  std::optional<std::string> ucs_handle;
};

struct SortTable {
  std::string owner;
  std::map<std::uint64_t, std::uint64_t> sort_handles;  // entity handle -> sort handle
};

struct DxfObjectIndex {
  std::optional<std::int64_t> wipeout_frame;
  std::vector<std::pair<std::string, std::string>> dictionary_links;  // (dictionary, entry)
  std::vector<doc::AnnoScale> scales;
  std::vector<std::string> xrecord_order;
  std::vector<std::pair<std::string, OwnedGroups>> table_styles;
  std::vector<OwnedGroups> dimassoc_records;
  std::vector<std::pair<std::string, OwnedGroups>> mleader_styles;
  std::vector<std::pair<std::string, OwnedGroups>> groups;
  std::vector<LayoutView> layout_views;
  std::vector<LayoutUcsRecord> layout_ucs;
  std::vector<SortTable> sort_tables;
  std::unordered_map<std::string, std::string> entry_names;  // entry handle -> name
  std::unordered_map<std::string, OwnedGroups> xrecords;     // XRECORD handle -> groups
};

// The paper as groups 44, 45 and 73 gave it.
struct DxfPaper {
  double width = 0.0;
  double height = 0.0;
  std::int64_t rotation = 0;
};

struct StandardScale {
  std::int64_t type = 0;
  double scale = 1.0;
};

// The plot settings of a LAYOUT record: the page setup, and what is kept only for writing the
// record back.
struct PageSetupRead {
  doc::PageSetup page;
  std::optional<DxfPaper> dxf_paper;
  std::optional<std::uint16_t> plot_flags;
  std::optional<StandardScale> standard_scale;
  // The groups after the "AcDbPlotSettings" marker, when there is one.
  std::optional<std::vector<doc::DxfGroup>> as_read;
};

struct LayoutObject {
  PageSetupRead page_setup;
  std::string name;
  std::string block_record;  // upper-cased handle text of the layout's block record
  std::uint32_t tab_order = 0;
  std::optional<doc::LayoutLimits> limits;
};

void read_dxf_objects(Groups section, DxfObjectIndex& index, std::vector<LayoutObject>& layouts);
void read_dxf_object(DxfObjectIndex& index, std::string_view type, Groups groups);
std::optional<SortTable> read_sort_table(Groups groups);
LayoutObject read_layout_object(Groups groups);
PageSetupRead read_page_setup(Groups plot_settings, Groups record);

// The entries of a DICTIONARY record: (name, handle text trimmed and upper-cased), in order.
std::vector<std::pair<std::string, std::string>> dictionary_entries(Groups groups);

}  // namespace ovik::io
