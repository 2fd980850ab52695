#pragma once
// Readers of the symbol-table records (layer, text style, line type, view, viewport, dimension
// style, application id, VX entry, block header) into decoded records with plain handles, for
// the builder to turn into table records.
// None fails: damage stays recorded in the record reader.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "dravelin/src/io/dwg/merged_reader.hpp"

namespace dravelin {

struct XrefFlags {
  bool referenced = false;
  bool resolved = false;
  bool dependent = false;
  friend bool operator==(const XrefFlags&, const XrefFlags&) = default;
};

struct DecodedLayer {
  std::string name;
  bool xref_dependent = false;
  bool frozen = false;
  bool off = false;
  bool frozen_in_new_viewports = false;
  bool locked = false;
  bool plotted = true;
  std::int16_t line_weight = 0;
  CmcColor color;
  std::uint64_t xref_block = 0;
  std::optional<std::uint64_t> plot_style;
  std::optional<std::uint64_t> material;
  std::uint64_t line_type = 0;
  std::optional<std::uint64_t> extra_handle;
};

struct DecodedTextStyle {
  std::string name;
  bool xref_dependent = false;
  bool vertical = false;
  bool is_shape_file = false;
  double fixed_height = 0.0;
  double width_factor = 1.0;
  double oblique_angle = 0.0;
  std::uint8_t generation_flags = 0;
  double last_height = 0.0;
  std::string font_name;
  std::string big_font_name;
  std::uint64_t xref_block = 0;
};

struct DecodedAppId {
  std::string name;
  std::uint8_t flag_byte = 0;
  std::uint64_t xref_block = 0;
};

struct DecodedVx {
  std::string name;
  XrefFlags xref;
  bool on = false;
  std::uint64_t xref_block = 0;
  std::uint64_t viewport = 0;
  std::uint64_t previous = 0;
};

struct DecodedBlockHeader {
  std::string name;
  bool anonymous = false;
  bool has_attributes = false;
  bool is_xref = false;
  bool is_xref_overlay = false;
  std::optional<bool> loaded;
  std::optional<std::int32_t> owned_count;
  DwgPoint3 base_point;
  std::string xref_path;
  std::optional<std::string> description;
  std::optional<std::int32_t> preview_size;
  std::vector<std::uint8_t> preview;
  std::optional<std::int16_t> insert_units;
  std::optional<bool> explodable;
  std::optional<std::uint8_t> block_scaling;
  std::uint64_t null_handle = 0;
  std::uint64_t block_entity = 0;
  std::optional<std::uint64_t> first_entity;
  std::optional<std::uint64_t> last_entity;
  std::vector<std::uint64_t> owned_entities;
  std::uint64_t endblk_entity = 0;
  std::vector<std::uint64_t> insert_handles;
  std::optional<std::uint64_t> layout;
};

struct LtypeDash {
  double length = 0.0;
  std::uint16_t shape_code = 0;  // a shape number, or the byte offset of a text dash's text
  double x_offset = 0.0;
  double y_offset = 0.0;
  double scale = 0.0;
  double rotation = 0.0;
  std::uint16_t shape_flags = 0;  // 0x02: the dash carries a text
  std::string text;
};

struct DecodedLtype {
  std::string name;
  std::string description;
  std::vector<LtypeDash> dashes;
  std::vector<std::uint64_t> dash_style_handles;  // one per dash
  double pattern_length = 0.0;
  std::uint64_t xref_block_handle = 0;
  bool xref_dependent = false;
  std::uint8_t alignment = 0;
};

// The camera of a VIEW or VPORT record.
struct DecodedViewCamera {
  double height = 0.0;
  DwgPoint3 target;
  DwgPoint3 direction;
  double twist = 0.0;
  double lens_length = 0.0;
  double front_clip = 0.0;
  double back_clip = 0.0;
  std::uint8_t view_mode = 0;  // DXF 71 bits 1, 2, 4 and 16
  std::optional<std::uint8_t> render_mode;
  bool use_default_lights = true;
  std::uint8_t default_lighting_type = 1;
  double brightness = 0.0;
  double contrast = 0.0;
  CadColor ambient_color = CadColor::index(250);
};

struct DecodedView {
  std::string name;
  XrefFlags xref_flags;
  double width = 0.0;
  std::array<double, 2> center{};
  DecodedViewCamera camera;
  bool paper_space = false;
  bool has_ucs = false;
  DwgPoint3 ucs_origin;
  DwgPoint3 ucs_x_axis{1.0, 0.0, 0.0};
  DwgPoint3 ucs_y_axis{0.0, 1.0, 0.0};
  double ucs_elevation = 0.0;
  std::int16_t ucs_ortho_type = 0;
  bool camera_plottable = false;
  std::uint64_t xref_block = 0;
  std::uint64_t background = 0;
  std::uint64_t visual_style = 0;
  std::uint64_t sun = 0;
  std::uint64_t base_ucs = 0;
  std::uint64_t named_ucs = 0;
  std::uint64_t live_section = 0;
};

struct DecodedVPort {
  std::string name;
  XrefFlags xref_flags;
  double aspect_ratio = 0.0;  // as stored: multiplied by the view height
  std::array<double, 2> center{};
  DecodedViewCamera camera;
  std::array<double, 2> lower_left{};
  std::array<double, 2> upper_right{};
  bool ucs_follow = false;
  std::int16_t circle_zoom = 0;
  bool fast_zoom = false;
  std::uint8_t ucs_icon = 0;  // DXF 74 bits 1 and 2
  bool grid_on = false;
  std::array<double, 2> grid_spacing{};
  bool snap_on = false;
  bool snap_style = false;
  std::int16_t snap_isopair = 0;
  double snap_rotation = 0.0;
  std::array<double, 2> snap_base{};
  std::array<double, 2> snap_spacing{};
  bool reserved_bit = false;
  bool ucs_per_viewport = true;
  DwgPoint3 ucs_origin;
  DwgPoint3 ucs_x_axis{1.0, 0.0, 0.0};
  DwgPoint3 ucs_y_axis{0.0, 1.0, 0.0};
  double ucs_elevation = 0.0;
  std::int16_t ucs_ortho_type = 0;
  std::int16_t grid_flags = 2;
  std::int16_t grid_major = 5;
  std::uint64_t xref_block = 0;
  std::uint64_t background = 0;
  std::uint64_t visual_style = 0;
  std::uint64_t sun = 0;
  std::uint64_t named_ucs = 0;
  std::uint64_t base_ucs = 0;
};

// A dimension style; a variable the release does not store keeps its starting value.
struct DecodedDimStyle {
  std::string name;
  XrefFlags xref_flags;
  double DIMSCALE = 1.0, DIMLFAC = 1.0, DIMTFAC = 1.0;
  double DIMASZ = 0.18, DIMEXE = 0.18, DIMTXT = 0.18;
  double DIMEXO = 0.0625;
  double DIMDLI = 0.38;
  double DIMCEN = 0.09, DIMGAP = 0.09;
  double DIMALTF = 25.4;
  double DIMRND = 0.0, DIMDLE = 0.0, DIMTP = 0.0, DIMTM = 0.0, DIMTSZ = 0.0, DIMTVP = 0.0, DIMALTRND = 0.0,
         DIMFXL = 0.0, DIMJOGANG = 0.0, DIMALTMZF = 0.0, DIMMZF = 0.0;
  bool DIMTIH = true, DIMTOH = true;
  bool DIMTOL = false, DIMLIM = false, DIMSE1 = false, DIMSE2 = false, DIMALT = false, DIMTOFL = false,
       DIMSAH = false, DIMTIX = false, DIMSOXD = false, DIMSD1 = false, DIMSD2 = false, DIMUPT = false,
       DIMFXLON = false, DIMTXTDIRECTION = false;
  std::int16_t DIMDEC = 4, DIMTDEC = 4;
  std::int16_t DIMALTD = 2, DIMALTU = 2, DIMALTTD = 2, DIMLUNIT = 2, DIMUNIT = 2;
  std::int16_t DIMATFIT = 3;
  std::int16_t DIMTOLJ = 1;
  std::int16_t DIMDSEP = 46;
  std::int16_t DIMTAD = 0, DIMZIN = 0, DIMAZIN = 0, DIMADEC = 0, DIMAUNIT = 0, DIMFRAC = 0, DIMTMOVE = 0,
               DIMJUST = 0, DIMTZIN = 0, DIMALTZ = 0, DIMALTTZ = 0, DIMFIT = 0, DIMLWD = 0, DIMLWE = 0,
               DIMTFILL = 0, DIMARCSYM = 0;
  CadColor DIMCLRD = CadColor::by_block(), DIMCLRE = CadColor::by_block(), DIMCLRT = CadColor::by_block(),
           DIMTFILLCLR = CadColor::by_block();
  std::string DIMPOST, DIMAPOST, DIMBLK, DIMBLK1, DIMBLK2, DIMALTMZS, DIMMZS;
  std::uint64_t xref_block = 0;
  std::uint64_t DIMTXSTY = 0;
  std::optional<std::uint64_t> DIMLDRBLK, DIMBLK_handle, DIMBLK1_handle, DIMBLK2_handle;
  std::uint64_t DIMLTYPE = 0, DIMLTEX1 = 0, DIMLTEX2 = 0;
};

using DecodedTableRecord = std::variant<DecodedLayer, DecodedTextStyle, DecodedAppId, DecodedVx, DecodedBlockHeader,
                                        DecodedLtype, DecodedView, DecodedVPort, DecodedDimStyle>;

XrefFlags read_table_xref_flags(DwgMergedReader& reader, DwgVersionClass version_class);
DecodedLayer read_dwg_layer_record(DwgMergedReader& reader, DwgVersionClass version_class, CadVersion version);
DecodedTextStyle read_dwg_style_record(DwgMergedReader& reader, DwgVersionClass version_class);
DecodedAppId read_dwg_appid_record(DwgMergedReader& reader, DwgVersionClass version_class);
DecodedVx read_dwg_vx_record(DwgMergedReader& reader);
DecodedBlockHeader read_dwg_block_header_record(DwgMergedReader& reader, DwgVersionClass version_class);
DecodedLtype read_dwg_ltype_record(DwgMergedReader& reader, DwgVersionClass version_class);
DecodedView read_dwg_view_record(DwgMergedReader& reader, DwgVersionClass version_class);
DecodedVPort read_dwg_vport_record(DwgMergedReader& reader, DwgVersionClass version_class);
DecodedDimStyle read_dwg_dimstyle_record(DwgMergedReader& reader, DwgVersionClass version_class);

}  // namespace dravelin
