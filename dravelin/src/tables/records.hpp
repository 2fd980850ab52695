#pragma once
// The records of the ten symbol tables. Plain values; angles in radians (DXF carries degrees).
// Group codes in the comments are the records' DXF groups.

#include <array>
#include <cstdint>
#include <numbers>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "dravelin/src/entities/values.hpp"
#include "dravelin/src/geometry/vector.hpp"
#include "dravelin/src/handle.hpp"
#include "dravelin/src/xdata/extended_data.hpp"

namespace dravelin {

struct LayerRecord {
  LayerRecord() = default;
  explicit LayerRecord(std::string n) : name(std::move(n)) {}

  std::string name;                         // 2
  std::string line_type = "Continuous";     // 6
  std::string description;                  // extended data of "AcAecLayerStandard"
  std::optional<std::string> color_name;    // 430 carries book and colour name joined by "$"
  std::optional<std::string> color_book_name;
  Handle handle = 0;                        // 5
  Handle material_handle = 0;
  Handle plot_style_handle = 0;             // 390
  Handle xref_block_handle = 0;
  LineWeight line_weight = LineWeight::standard();  // 370
  CadColor color = CadColor::index(7);              // 62, 420
  Transparency transparency = Transparency::level(0);  // extended data of "AcCmTransparency"
  bool frozen = false;                      // 70 bit 1
  bool locked = false;                      // 70 bit 4
  bool frozen_in_new_viewports = false;     // 70 bit 2
  bool off = false;                         // the colour number is written negated
  bool xref_dependent = false;              // 70 bit 16
  bool plottable = true;                    // 290
};

// One dash, dot, shape or text of a line-type pattern. A plain dash has only its length.
struct LineTypeElement {
  struct Dash {
    friend bool operator==(const Dash&, const Dash&) = default;
  };
  struct ShapeNumber {
    std::int16_t number = 0;  // 75
    friend bool operator==(const ShapeNumber&, const ShapeNumber&) = default;
  };
  struct Text {
    std::string text;  // 9
    friend bool operator==(const Text&, const Text&) = default;
  };

  std::variant<Dash, ShapeNumber, Text> kind;  // 74 bits 2 (text) and 4 (shape)
  Handle style_handle = 0;                     // 340
  double scale = 1.0;                          // 46
  double rotation = 0.0;                       // 50
  double offset_x = 0.0;                       // 44
  double offset_y = 0.0;                       // 45
  bool absolute_rotation = false;              // 74 bit 1
  std::uint8_t complex_flags = 0;              // 74 as read
  double length = 0.0;                         // 49: positive draws, negative is a gap, 0 a dot

  friend bool operator==(const LineTypeElement&, const LineTypeElement&) = default;
};

struct LineTypeRecord {
  LineTypeRecord() = default;
  explicit LineTypeRecord(std::string n, std::string desc = {})
      : name(std::move(n)), description(std::move(desc)) {}

  std::string name;         // 2
  std::string description;  // 3
  std::vector<LineTypeElement> elements;
  Handle handle = 0;
  double pattern_length = 0.0;  // 40
  Handle xref_block_handle = 0;
  char32_t alignment = U'A';    // 72
  bool xref_dependent = false;
};

struct TextStyleRecord {
  TextStyleRecord() = default;
  explicit TextStyleRecord(std::string n) : name(std::move(n)) {}

  std::string name;              // 2
  std::string font_file = "txt"; // 3
  std::string big_font_file;     // 4
  std::string true_type_family;  // extended data of "ACAD" when not empty
  Handle handle = 0;
  double fixed_height = 0.0;     // 40; 0 = chosen per text
  double width_factor = 1.0;     // 41
  double oblique_angle = 0.0;    // 50
  double last_height = 2.5;      // 42
  Handle xref_block_handle = 0;
  std::int32_t font_flags = 34;  // written with the family as a 1071 value
  bool backwards = false;        // 71 bit 2
  bool upside_down = false;      // 71 bit 4
  bool xref_dependent = false;
  bool is_shape_file = false;    // 70 bit 1
  bool vertical = false;         // 70 bit 4
  bool annotative = false;       // extended data of "AcadAnnotative"
};

// One field per dimension variable, named after it. DIMBLK, DIMBLK1, DIMBLK2 and DIMTXSTY are
// each a name and, independently, a handle.
struct DimStyleRecord {
  DimStyleRecord() = default;
  explicit DimStyleRecord(std::string n) : name(std::move(n)) {}

  std::string name;
  std::string DIMBLK;        // 5
  std::string DIMBLK1;       // 6
  std::string DIMBLK2;       // 7
  std::string DIMALTMZS;
  std::string DIMMZS;
  std::string DIMTXSTY = "Standard";
  std::string DIMAPOST;      // 4
  std::string DIMPOST = "<>";  // 3; "<>" stands for the measurement
  Handle handle = 0;         // 105
  Handle xref_block_handle = 0;

  Handle DIMBLK_handle = 0;     // 342
  Handle DIMBLK1_handle = 0;    // 343
  Handle DIMBLK2_handle = 0;    // 344
  Handle DIMLDRBLK_handle = 0;  // 341
  Handle DIMTXSTY_handle = 0;   // 340
  Handle DIMLTYPE_handle = 0;   // 345
  Handle DIMLTEX1_handle = 0;   // 346
  Handle DIMLTEX2_handle = 0;   // 347

  // Inch and millimetre values mix here as the format's own default style has them.
  double DIMDLE = 0.0;     // 46
  double DIMDLI = 3.75;    // 43
  double DIMGAP = 0.625;   // 147
  double DIMEXE = 1.25;    // 44
  double DIMEXO = 0.625;   // 42
  double DIMFXL = 1.0;     // 49
  double DIMASZ = 0.18;    // 41
  double DIMCEN = 0.09;    // 141
  double DIMTSZ = 0.0;     // 142
  double DIMTXT = 0.18;    // 140
  double DIMTVP = 0.0;     // 145
  double DIMALTMZF = 0.0;
  double DIMMZF = 0.0;
  double DIMSCALE = 1.0;   // 40
  double DIMLFAC = 1.0;    // 144
  double DIMRND = 0.0;     // 45
  double DIMALTF = 25.4;   // 143
  double DIMALTRND = 0.0;  // 148
  double DIMTP = 0.0;      // 47
  double DIMTM = 0.0;      // 48
  double DIMTFAC = 1.0;    // 146
  double DIMJOGANG = std::numbers::pi / 4;  // 50, in degrees in DXF

  // When present, replaces the colour number of the variable in both file forms.
  std::optional<CadColor> DIMCLRD_color;
  std::optional<CadColor> DIMCLRE_color;
  std::optional<CadColor> DIMCLRT_color;
  std::optional<CadColor> DIMTFILLCLR_color;

  std::int16_t DIMCLRD = 0;      // 176; 0 by block, 256 by layer
  std::int16_t DIMLWD = -2;      // 371; -2 by block
  std::int16_t DIMCLRE = 0;      // 177
  std::int16_t DIMLWE = -2;      // 372
  std::int16_t DIMCLRT = 0;      // 178
  std::int16_t DIMJUST = 0;      // 280
  std::int16_t DIMTAD = 1;       // 77
  std::int16_t DIMTFILL = 0;     // 69
  std::int16_t DIMTFILLCLR = 0;  // 70
  std::int16_t DIMTMOVE = 0;     // 279
  std::int16_t DIMLUNIT = 2;     // 277
  std::int16_t DIMDEC = 2;       // 271
  std::int16_t DIMDSEP = 46;     // 278: the character code of "."
  std::int16_t DIMZIN = 8;       // 78
  std::int16_t DIMAUNIT = 0;     // 275
  std::int16_t DIMADEC = 0;      // 179
  std::int16_t DIMAZIN = 0;      // 79
  std::int16_t DIMALTD = 3;      // 171
  std::int16_t DIMALTU = 2;      // 273
  std::int16_t DIMALTTD = 3;     // 274
  std::int16_t DIMALTZ = 0;      // 285
  std::int16_t DIMALTTZ = 0;     // 286
  std::int16_t DIMTDEC = 2;      // 272
  std::int16_t DIMTOLJ = 0;      // 283
  std::int16_t DIMTZIN = 8;      // 284
  std::int16_t DIMATFIT = 3;     // 289
  std::int16_t DIMFIT = 0;       // 287
  std::int16_t DIMFRAC = 0;      // 276
  std::int16_t DIMARCSYM = 0;    // 90
  std::int16_t DIMUNIT = 2;      // 270

  bool referenced = false;       // 70 bit 64
  bool xref_resolved = false;    // 70 bit 32
  bool xref_dependent = false;   // 70 bit 16
  bool DIMSD1 = false;           // 281
  bool DIMSD2 = false;           // 282
  bool DIMSE1 = false;           // 75
  bool DIMSE2 = false;           // 76
  bool DIMFXLON = false;         // 290
  bool DIMSAH = true;            // 173
  bool DIMTIH = false;           // 73
  bool DIMTOH = false;           // 74
  bool DIMTIX = false;           // 174
  bool DIMSOXD = false;          // 175
  bool DIMTXTDIRECTION = false;  // 295
  bool DIMALT = false;           // 170
  bool DIMTOL = false;           // 71
  bool DIMLIM = false;           // 72
  bool DIMTOFL = false;          // 172
  bool DIMUPT = false;           // 288
  bool annotative = false;       // extended data of "AcadAnnotative"
};

struct AppIdRecord {
  AppIdRecord() = default;
  explicit AppIdRecord(std::string n) : name(std::move(n)) {}

  std::string name;  // 2
  Handle handle = 0;
};

struct ViewRecord {
  ViewRecord() = default;
  explicit ViewRecord(std::string n) : name(std::move(n)) {}

  std::string name;
  Handle handle = 0;
  Vector3 center;                       // 10/20
  double height = 1.0;                  // 40
  double width = 1.0;                   // 41
  Vector3 direction{0.0, 0.0, 1.0};     // 11/21/31, from the target
  Vector3 target;                       // 12/22/32
  double lens_length = 50.0;            // 42
  double front_clip = 0.0;              // 43
  double back_clip = 0.0;               // 44
  double twist = 0.0;                   // 50
  double brightness = 0.0;              // 141
  double contrast = 0.0;                // 142
  Vector3 ucs_origin;                   // 110/120/130
  Vector3 ucs_x_axis{1.0, 0.0, 0.0};    // 111/121/131
  Vector3 ucs_y_axis{0.0, 1.0, 0.0};    // 112/122/132
  double ucs_elevation = 0.0;           // 146
  Handle xref_block_handle = 0;
  Handle background_handle = 0;         // 332
  Handle live_section_handle = 0;       // 334
  Handle visual_style_handle = 0;       // 348
  Handle sun_handle = 0;                // 361
  Handle named_ucs_handle = 0;          // 345
  Handle base_ucs_handle = 0;           // 346
  CadColor ambient_color = CadColor::index(250);  // 63, 421
  std::int16_t default_lighting_type = 1;  // 282
  std::int16_t ortho_type = 0;          // 79
  bool perspective = false;             // 71 bit 1
  bool front_clip_on = false;           // 71 bit 2
  bool back_clip_on = false;            // 71 bit 4
  bool front_clip_not_at_eye = false;   // 71 bit 16
  bool default_lighting = true;
  bool paper_space = false;             // 70 bit 1
  bool ucs_associated = false;          // 72: the UCS fields mean something only then
  bool camera_plottable = false;        // 73
  bool referenced = false;              // 70 bit 64
  bool xref_resolved = false;           // 70 bit 32
  bool xref_dependent = false;          // 70 bit 16
  std::uint8_t render_mode = 0;         // 281
};

// A viewport configuration; the one named "*Active" is the current one.
struct VPortRecord {
  VPortRecord() = default;
  explicit VPortRecord(std::string n) : name(std::move(n)) {}

  std::string name;
  Handle handle = 0;
  Vector2 lower_left;                     // 10/20, 0 to 1 of the window
  Vector2 upper_right{1.0, 1.0};          // 11/21
  Vector2 view_center;                    // 12/22
  Vector2 snap_base;                      // 13/23
  Vector2 snap_spacing{0.5, 0.5};         // 14/24
  Vector2 grid_spacing{10.0, 10.0};       // 15/25
  Vector3 view_direction{0.0, 0.0, 1.0};  // 16/26/36
  Vector3 view_target;                    // 17/27/37
  double view_height = 10.0;              // 40
  double aspect_ratio = 1.0;              // 41
  double lens_length = 50.0;              // 42
  double view_twist = 0.0;                // 51
  double front_clip = 0.0;                // 43
  double back_clip = 0.0;                 // 44
  double snap_rotation = 0.0;             // 50
  double brightness = 0.0;                // 141
  double contrast = 0.0;                  // 142
  Vector3 ucs_origin;                     // 110/120/130
  Vector3 ucs_x_axis{1.0, 0.0, 0.0};      // 111/121/131
  Vector3 ucs_y_axis{0.0, 1.0, 0.0};      // 112/122/132
  double ucs_elevation = 0.0;             // 146
  Handle xref_block_handle = 0;
  Handle background_handle = 0;           // 332
  Handle visual_style_handle = 0;         // 348
  Handle sun_handle = 0;                  // 361
  Handle named_ucs_handle = 0;            // 345
  Handle base_ucs_handle = 0;             // 346
  std::array<bool, 4> grid_flags{false, true, false, false};  // 60 bits 1, 2, 4, 8
  CadColor ambient_color = CadColor::index(250);  // 63, 421
  std::int16_t circle_sides = 100;        // 72
  std::int16_t snap_isopair = 0;          // 78
  std::int16_t default_lighting_type = 1; // 282
  std::int16_t ortho_type = 0;            // 79
  std::int16_t major_grid_lines = 5;      // 61
  bool ucs_follow = false;                // 71 bit 8
  bool fast_zoom = true;                  // 73
  bool grid_on = false;                   // 76
  bool snap_on = false;                   // 75
  bool snap_style = false;                // 77: isometric snap
  bool perspective = false;               // 71 bit 1
  bool front_clip_on = false;             // 71 bit 2
  bool back_clip_on = false;              // 71 bit 4
  bool front_clip_not_at_eye = false;     // 71 bit 16
  bool ucs_icon_on = true;                // 74 bit 1
  bool ucs_icon_at_origin = true;         // 74 bit 2
  bool default_lighting = true;           // 292
  bool dwg_only_flag = false;             // DWG from AC1015 on, after the grid spacing
  bool ucs_per_viewport = true;           // 65
  bool referenced = false;                // 70 bit 64
  bool xref_resolved = false;             // 70 bit 32
  bool xref_dependent = false;            // 70 bit 16
  std::uint8_t render_mode = 0;           // 281
};

struct UcsRecord {
  UcsRecord() = default;
  explicit UcsRecord(std::string n) : name(std::move(n)) {}

  std::string name;
  Handle handle = 0;
  Vector3 origin;                     // 10/20/30
  Vector3 x_axis{1.0, 0.0, 0.0};      // 11/21/31
  Vector3 y_axis{0.0, 1.0, 0.0};      // 12/22/32
  double elevation = 0.0;             // 146
  Handle second_ucs_handle = 0;       // DWG only, after the base UCS
  Handle base_ucs_handle = 0;         // 346
  Handle xref_block_handle = 0;
  std::int16_t ortho_view_type = 0;   // 79
  std::int16_t ortho_type = 0;        // 71
  bool referenced = false;            // 70 bit 64
  bool xref_resolved = false;         // 70 bit 32
  bool xref_dependent = false;        // 70 bit 16
};

// Ties a viewport entity to its viewport configuration in DWG and release-12 files. Records of
// one name all stay (they are added with add_unique).
struct VxTableRecord {
  std::string name;
  Handle handle = 0;
  Handle xref_block_handle = 0;
  Handle viewport_entity_handle = 0;
  Handle previous_vx_handle = 0;
  std::int32_t value_32 = 0;  // carried unchanged
  std::int16_t value_16 = 0;  // carried unchanged
  bool referenced = false;
  bool xref_dependent = false;
  bool on = false;
  bool fourth_flag = false;
};

// A block definition, the model space or a paper-space layout: the BLOCK_RECORD entry with its
// BLOCK and ENDBLK entities. The entities live in the document; the record holds their handles.
struct BlockRecord {
  BlockRecord() = default;
  explicit BlockRecord(std::string n) : name(std::move(n)) {}

  std::string name;                            // 2
  std::vector<Handle> entities;                // in the order they were added
  std::string xref_path;                       // BLOCK 1
  std::string description;                     // BLOCK 4
  Bytes preview;                               // 310
  std::vector<Handle> block_reference_handles; // 331 inside "{BLKREFS"
  Handle handle = 0;
  Handle block_entity_handle = 0;
  Handle end_block_entity_handle = 0;
  Handle layout_handle = 0;                    // 340
  Vector3 base_point;                          // BLOCK 10/20/30
  bool anonymous = false;                      // BLOCK flag 1
  bool has_attributes = false;                 // BLOCK flag 2
  bool is_xref = false;                        // BLOCK flag 4
  bool is_xref_overlay = false;                // BLOCK flag 8
  bool xref_dependent = false;                 // BLOCK flag 16
  bool loaded = false;                         // DWG from AC1015 on
  std::int16_t insert_units = 0;               // 70
  bool explodable = true;                      // 280
  bool scale_uniformly = false;                // 281
};

}  // namespace dravelin
