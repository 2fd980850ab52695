#pragma once
// The non-graphical objects of a codec drawing, kept by handle in the document. This holds the
// order of the kinds, the data every object has, dictionaries, XRECORDs, the sort-entities table
// and table cell styles; the kinds' own fields come with their readers and writers.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "dravelin/src/entities/record_parts.hpp"
#include "dravelin/src/entities/values.hpp"
#include "dravelin/src/geometry/vector.hpp"
#include "dravelin/src/handle.hpp"
#include "dravelin/src/xdata/extended_data.hpp"

namespace dravelin {

struct ObjectCommon {
  Handle handle = 0;
  Handle owner = 0;
  std::optional<Handle> extension_dictionary;  // a stored 0 counts as none
  std::vector<Handle> reactors;
  ExtendedData extended_data;
};

struct DictionaryEntry {
  std::string name;  // in the case it was given
  Handle handle = 0;

  friend bool operator==(const DictionaryEntry&, const DictionaryEntry&) = default;
};

struct Dictionary {
  ObjectCommon common;
  std::vector<DictionaryEntry> entries;  // as read or added; names may repeat
  std::int16_t cloning_flag = 1;        // 281
  std::uint8_t hard_owner_flag = 0;     // 280
};

// A dictionary under `handle`, owned by `owner`, cloning flag 1, not a hard owner.
Dictionary new_dictionary(Handle handle, Handle owner, std::vector<DictionaryEntry> entries = {});

// The handle of the first entry whose name equals `name` in ASCII case folding, or none.
std::optional<Handle> dictionary_lookup(const Dictionary& dictionary, std::string_view name) noexcept;

// The value of one XRECORD group; its kind follows the group code as DXF defines it.
using XRecordValue =
    std::variant<std::string, std::int16_t, std::int32_t, std::int64_t, double, std::uint8_t, bool, Handle, Vector3, Bytes>;

struct XRecordEntry {
  std::int32_t code = 0;
  XRecordValue value;

  friend bool operator==(const XRecordEntry&, const XRecordEntry&) = default;
};

struct XRecord {
  ObjectCommon common;
  std::string name;  // the name of the dictionary entry that lists it
  std::vector<XRecordEntry> entries;
  std::int16_t cloning_flag = 1;
  // The record as the DWG reader found it, written back when nothing changed.
  std::optional<Bytes> kept_record;
  std::uint8_t kept_version = 255;  // CadVersion index of the kept record; 255 = none
  // The DWG data block as stored, the handles listed after it and whether the block parsed into
  // values to its last byte.
  Bytes data_bytes;
  std::vector<Handle> object_ids;
  bool values_complete = true;
};

struct SortEntsEntry {
  Handle entity = 0;
  Handle sort_handle = 0;

  friend bool operator==(const SortEntsEntry&, const SortEntsEntry&) = default;
};

class SortEntsTable {
 public:
  ObjectCommon common;
  Handle block_handle = 0;  // the block whose entities it orders

  // Sets the entity's sort handle; true when the entity was listed already. New entities are
  // listed in the order of first mention.
  bool set_sort_handle(Handle entity, Handle sort_handle);

  const std::vector<SortEntsEntry>& entries() const noexcept { return entries_; }

  // Groups to write in place of the decoded form, and the release they were made for (a
  // CadVersion index; 255 = none).
  std::optional<std::vector<KeptGroup>> kept_groups;
  std::uint8_t kept_release = 255;

 private:
  std::vector<SortEntsEntry> entries_;
  std::unordered_map<Handle, std::size_t> index_;
};

struct TableCellBorder {
  LineWeight line_weight = LineWeight::by_block();
  CadColor color = CadColor::by_block();
  std::int32_t value_32 = 0;
  std::int16_t value_16 = 1;
  bool hidden = false;

  friend bool operator==(const TableCellBorder&, const TableCellBorder&) = default;
};

struct TableCellStyle {
  std::optional<std::int64_t> identifier;
  std::string text_style_name = "Standard";
  Handle text_style_handle = 0;  // 0 = found by name when written
  std::string format_text;
  std::array<TableCellBorder, 6> borders{};
  double text_height = 0.18;
  CadColor text_color = CadColor::by_block();
  CadColor fill_color = CadColor::index(7);
  std::int32_t value_data_type = 512;
  std::int32_t unit_type = 0;
  std::int32_t alignment = 5;  // 1-9; the readers take 5 for anything else
  bool fill = false;

  friend bool operator==(const TableCellStyle&, const TableCellStyle&) = default;
};

// The cell style the readers start every cell style they read from.
TableCellStyle default_table_cell_style();

// The page set-up values of a PLOTSETTINGS object and of every LAYOUT, by their DXF names.
struct PlotSettingsValues {
  std::string page_setup_name;      // 1
  std::string printer_name;         // 2
  std::string paper_size;           // 4
  std::string plot_view_name;       // 6
  std::string current_style_sheet;  // 7
  double left_margin = 0.0;         // 40
  double bottom_margin = 0.0;       // 41
  double right_margin = 0.0;        // 42
  double top_margin = 0.0;          // 43
  double paper_width = 0.0;         // 44
  double paper_height = 0.0;        // 45
  Vector2 plot_origin;              // 46, 47
  Vector2 window_min;               // 48, 49
  Vector2 window_max;               // 140, 141
  double numerator = 1.0;           // 142: real-world units of a custom scale
  double denominator = 1.0;         // 143: drawing units of a custom scale
  double standard_scale_factor = 1.0;  // 147
  Vector2 paper_image_origin;       // 148, 149
  std::uint16_t plot_layout_flags = 0;  // 70
  std::int16_t paper_units = 0;     // 72: 0 inches, 1 millimetres, 2 pixels
  std::int16_t rotation = 0;        // 73: quarter turns
  std::int16_t plot_type = 4;       // 74
  std::int16_t standard_scale_type = 0;  // 75
  std::int16_t shade_plot_mode = 0;      // 76
  std::int16_t shade_plot_resolution_level = 2;  // 77
  std::int16_t shade_plot_dpi = 300;     // 78
  Handle plot_view_handle = 0;
  Handle visual_style_handle = 0;

  friend bool operator==(const PlotSettingsValues&, const PlotSettingsValues&) = default;
};

struct Layout {
  ObjectCommon common;
  std::string name;                    // 1
  Handle block_record = 0;             // 330 under AcDbLayout: the space block it shows
  std::int16_t tab_order = 0;          // 71
  std::int16_t layout_flags = 0;       // 70
  Vector2 limits_min;                  // 10
  Vector2 limits_max{12.0, 9.0};       // 11
  double print_scale_numerator = 1.0;  // 142
  double print_scale_denominator = 1.0;  // 143
  double standard_scale_factor = 1.0;  // 147
  std::int16_t plot_type = 5;          // 74
  std::int16_t shade_plot_resolution = 300;  // 77
  Handle last_active_viewport = 0;     // 331
  std::vector<Handle> viewports;
  Handle ucs = 0;                      // 345
  Handle base_ucs = 0;                 // 346
  Handle plot_view = 0;                // 6 by handle in DWG
  Handle shade_plot = 0;               // 333 under AcDbPlotSettings
  std::vector<KeptGroup> extra_groups;
  // Read from DWG: the page set-up part whole (its scale, plot type, DPI and plot view are also
  // in the fields above) and the layout's own geometry.
  PlotSettingsValues plot;
  Vector3 ucs_origin;                  // 13
  Vector3 ucs_x_axis{1.0, 0.0, 0.0};   // 16
  Vector3 ucs_y_axis{0.0, 1.0, 0.0};   // 17
  Vector3 insertion_base;              // 12
  Vector3 extents_min;                 // 14
  Vector3 extents_max{12.0, 9.0, 0.0}; // 15
  double elevation = 0.0;              // 146
  std::int16_t ucs_ortho_type = 0;     // 76 under AcDbLayout
};
struct Group {
  ObjectCommon common;
  std::string description;       // 300
  std::vector<Handle> entities;  // 340, in order
  bool unnamed = false;          // 70
  bool selectable = true;        // 71
};
struct MLineStyleElement {
  double offset = 0.0;
  CadColor color = CadColor::by_layer();
  std::string line_type = "BYLAYER";

  friend bool operator==(const MLineStyleElement&, const MLineStyleElement&) = default;
};
struct MLineStyle {
  ObjectCommon common;
  std::string name;
  std::string description;
  std::vector<MLineStyleElement> elements;
  double start_angle = 1.5707963267948966;  // radians
  double end_angle = 1.5707963267948966;
  std::int16_t flags = 0;
  CadColor fill_color = CadColor::by_layer();
};
struct ImageDefinition {
  ObjectCommon common;
  std::string file_name;  // 1
  std::int32_t class_version = 0;  // 90
  std::uint32_t width_pixels = 0;  // 10
  std::uint32_t height_pixels = 0;
  Vector2 pixel_size;              // 11
  std::uint8_t resolution_units = 0;  // 281: 0 none, 2 centimetres, 5 inches
  bool loaded = false;             // 280
};
// The one kind without common data.
struct UnderlayDefinition {
  Handle handle = 0;
  Handle owner = 0;
  std::uint8_t underlay_kind = 0;  // 0 PDF, 1 DWF, 2 DGN
};
struct PlotSettings {
  ObjectCommon common;
  PlotSettingsValues values;
};
struct MultiLeaderStyle {
  ObjectCommon common;
  std::string name;
  Handle text_style_handle = 0;  // 342
  // The remaining values, by their DXF group codes.
  std::int16_t content_type = 2;             // 170
  std::int16_t draw_mleader_order = 1;       // 171
  std::int16_t draw_leader_order = 0;        // 172
  std::int32_t max_leader_points = 2;        // 90
  double first_segment_angle = 0.0;          // 40
  double second_segment_angle = 0.0;         // 41
  std::int16_t leader_type = 1;              // 173
  CadColor leader_line_color = CadColor::by_block();  // 91
  std::optional<Handle> leader_line_type_handle;      // 340
  LineWeight leader_line_weight = LineWeight::by_block();  // 92
  bool landing_enabled = true;               // 290
  double landing_gap = 2.0;                  // 42
  bool dogleg_enabled = true;                // 291
  double dogleg_length = 8.0;                // 43
  std::string description;                   // 3
  std::optional<Handle> arrowhead_handle;    // 341
  double arrowhead_size = 4.0;               // 44
  std::string default_text;                  // 300
  std::optional<Handle> mtext_style_handle;  // 342 as read from DWG
  std::int16_t text_left_attachment = 1;     // 174
  std::int16_t text_right_attachment = 1;    // 178
  std::int16_t text_angle_type = 1;          // 175
  std::int16_t text_alignment_type = 0;      // 176
  CadColor text_color = CadColor::by_block();  // 93
  double text_height = 4.0;                  // 45
  bool text_frame = false;                   // 292
  bool text_always_left = false;             // 297
  double align_space = 4.0;                  // 46
  std::optional<Handle> block_content_handle;  // 343
  CadColor block_content_color = CadColor::by_block();  // 94
  Vector3 block_content_scale{1.0, 1.0, 1.0};  // 47, 49, 140
  bool block_scale_enabled = true;           // 293
  double block_content_rotation = 0.0;       // 141
  bool block_rotation_enabled = true;        // 294
  std::int16_t block_connection_type = 0;    // 177
  double scale_factor = 1.0;                 // 142
  bool property_changed = false;             // 295
  bool annotative = false;                   // 296
  double break_gap = 3.75;                   // 143
  std::int16_t text_attachment_direction = 0;  // 271
  std::int16_t text_bottom_attachment = 9;   // 272
  std::int16_t text_top_attachment = 9;      // 273
  bool extend_leader_to_text = false;        // 298
};
struct TableStyle {
  ObjectCommon common;
  std::string name;
  TableCellStyle data = default_table_cell_style();
  TableCellStyle header = default_table_cell_style();
  TableCellStyle title = default_table_cell_style();
  // Releases from 2010 on pack the two suppression switches into the flags word (bits 0 and 1).
  std::int16_t flags = 0;
  bool title_suppressed = false;   // 280
  bool header_suppressed = false;  // 281
};
struct TableContent { ObjectCommon common; };
struct AnnotationScale {
  ObjectCommon common;
  std::string name;            // 300
  double paper_units = 1.0;    // 140
  double drawing_units = 1.0;  // 141
  bool unit_scale = true;      // 290
};
struct ContextData {
  ObjectCommon common;
  std::uint8_t sub_kind = 0;        // 0-11
  std::uint8_t dimension_kind = 0;  // for sub-kind 4: aligned, angular, diametric, radial, large radial, ordinate
};
struct DictionaryVariable {
  ObjectCommon common;
  std::string name;  // the dictionary entry that lists it
  std::string value;  // 1
  std::int16_t schema_number = 0;  // 280
};
struct VisualStyle { ObjectCommon common; };
// A procedural texture of a material channel; kind 0 is the checker, with its two colours.
struct ProceduralMapColor {
  bool present = false;
  std::int32_t value = 0;  // 95 / 96
  double factor = 1.0;     // 460 / 461
  std::int16_t method = 1; // 278 / 279

  friend bool operator==(const ProceduralMapColor&, const ProceduralMapColor&) = default;
};
struct ProceduralMap {
  std::int16_t kind = 0;  // 277
  ProceduralMapColor first;
  ProceduralMapColor second;
  std::optional<std::string> generic_value;

  friend bool operator==(const ProceduralMap&, const ProceduralMap&) = default;
};
// The material channels whose maps can carry a procedural texture, in their fixed order.
enum class MaterialChannel : std::uint8_t { DIFFUSE, SPECULAR, REFLECTION, OPACITY, BUMP, REFRACTION, NORMAL };
inline constexpr std::size_t kMaterialChannelCount = 7;

struct Material {
  ObjectCommon common;
  std::string name;
  // The advanced values that only an "ADVMATERIAL" XRECORD carries through DWG files.
  bool has_advanced_values = false;
  std::array<double, 5> advanced_reals{};        // 460 to 464
  std::array<std::int16_t, 3> advanced_shorts{}; // 270, 272, 273
  bool flag_290 = false;
  bool flag_293 = false;
  std::array<std::optional<ProceduralMap>, kMaterialChannelCount> procedural_maps{};
};
struct ImageDefinitionReactor { ObjectCommon common; };
struct GeoData { ObjectCommon common; };
struct SpatialFilter { ObjectCommon common; };
struct RasterVariables { ObjectCommon common; };
// DBCOLOR: a colour of a colour book.
struct ColorBookColor {
  ObjectCommon common;
  CadColor color = CadColor::by_layer();
  std::optional<std::string> book_name;
  std::optional<std::string> color_name;
};
struct Placeholder { ObjectCommon common; };
struct DictionaryWithDefault {
  ObjectCommon common;
  std::vector<DictionaryEntry> entries;
  Handle default_entry = 0;  // 340
  std::int16_t cloning_flag = 1;     // 281
  std::uint8_t hard_owner_flag = 0;  // 280
};
struct WipeoutVariables { ObjectCommon common; };
struct BlockVisibilityParameter { ObjectCommon common; };
// Parameters, grips, actions and evaluation-graph elements of dynamic blocks.
struct DynamicBlockObject {
  ObjectCommon common;
  std::string dxf_name;
  std::string class_name;
  std::uint16_t element_kind = 0;
  // Of a block's representation data (kind 17): its version and the block it stands for.
  std::int16_t data_version = 0;
  Handle block_handle = 0;
};
// An object of the associative framework under its own class name.
struct AssocObject {
  ObjectCommon common;
  std::string class_name;
};
// One of the named kinds the codec keeps with their values (see stub_object_type_name).
struct StubObject {
  ObjectCommon common;
  std::uint8_t kind = 0;  // 0-50
};
struct MiscObject {
  ObjectCommon common;
  std::uint8_t sub_kind = 0;  // 0-12
};
struct FieldObject { ObjectCommon common; };
struct FieldListObject { ObjectCommon common; };
// An object of a registered custom class; with a payload it is written back as a proxy object.
struct CustomClassObject {
  ObjectCommon common;
  std::string class_name;
  std::optional<Bytes> payload;
};
struct LineStyleComponent {
  ObjectCommon common;
  std::uint8_t sub_kind = 0;        // 0 the definition, 1 a component, else named by `name`
  std::uint8_t component_kind = 0;  // of a component: symbol, compound, stroke pattern, point, internal
  std::string name;
  // Of a definition: the component it draws with.
  Handle component = 0;
  // Of a compound component: the components it is made of, each with its value (an offset).
  std::vector<std::pair<Handle, double>> listed_components;
};
struct ProxyObject {
  ObjectCommon common;
  // The number of its application class (group 91), when the record gave one: DXF numbers
  // classes by their place in the class list, so a conversion renumbers it before writing.
  std::optional<std::int32_t> application_class_id;
  // The object's own record, as the application that made it wrote it.
  BinaryChunkList data;
  BinaryChunkList string_data;
  std::vector<ProxyReference> references;
  std::int32_t class_id = 499;
  std::int32_t drawing_format = 0;  // version code low, maintenance version high 16 bits
  std::int32_t version_code = 0;
  std::int32_t maintenance_version = 0;
  std::uint8_t original_data_format = 0;
};
// A record the DWG reader could not decode, kept as its raw bytes.
struct UndecodedObject {
  ObjectCommon common;
  std::string type_name;  // the known name of its type code, or "DWG_OBJ_" and the code
  std::optional<Bytes> raw_data;
  std::uint8_t raw_version = 255;  // CadVersion index of the raw record; 255 = none recorded
  // The handle stream's size in bits that the record's framing gave (from release 2010 on).
  std::int64_t raw_handle_stream_bits = 0;
};

// The expression value that dynamic-block elements carry.
using ExpressionValue = std::variant<std::monostate, double, Vector2, std::string, std::int32_t, Handle, std::int16_t>;

struct VisibilityState {
  std::string name;                  // 303
  std::vector<Handle> entities;      // 332
  std::vector<Handle> other_handles; // 333
};

// A visibility parameter of a dynamic block, as kept in the document's own map.
struct VisibilityParameter {
  Handle handle = 0;
  Handle owner = 0;
  ExpressionValue value;
  std::string name;
  std::string description;
  std::int32_t flags = 0;
  std::vector<Handle> controlled_entities;  // 331
  std::vector<VisibilityState> states;
};

class ObjectType {
 public:
  // The variant positions are the object kind numbers.
  using Record = std::variant<Dictionary, Layout, XRecord, Group, MLineStyle, ImageDefinition, UnderlayDefinition,
                              PlotSettings, MultiLeaderStyle, TableStyle, TableContent, AnnotationScale, ContextData,
                              SortEntsTable, DictionaryVariable, VisualStyle, Material, ImageDefinitionReactor, GeoData,
                              SpatialFilter, RasterVariables, ColorBookColor, Placeholder, DictionaryWithDefault,
                              WipeoutVariables, BlockVisibilityParameter, DynamicBlockObject, AssocObject, StubObject,
                              MiscObject, FieldObject, FieldListObject, CustomClassObject, LineStyleComponent,
                              ProxyObject, UndecodedObject>;
  static_assert(std::variant_size_v<Record> == 36);

  enum Kind : std::uint8_t {
    DICTIONARY = 0,
    LAYOUT = 1,
    XRECORD = 2,
    PLOTSETTINGS = 7,
    TABLESTYLE = 9,
    CONTEXT_DATA = 12,
    VISUALSTYLE = 15,
    MATERIAL = 16,
    DYNAMIC_BLOCK_OBJECT = 26,
    ASSOC_OBJECT = 27,
    STUB_OBJECT = 28,
    MISC_OBJECT = 29,
    FIELD = 30,
    FIELDLIST = 31,
    CUSTOM_CLASS_OBJECT = 32,
    LINE_STYLE_COMPONENT = 33,
    PROXY_OBJECT = 34,
    UNDECODED_OBJECT = 35,
  };

  template <class R>
    requires std::is_constructible_v<Record, R&&>
  ObjectType(R&& record) : record_(std::forward<R>(record)) {}  // NOLINT: a record is an object

  std::size_t kind() const noexcept { return record_.index(); }

  // The common data; none for an underlay definition.
  const ObjectCommon* common() const noexcept;
  ObjectCommon* common_mut() noexcept;

  // The object's own handle (also for an underlay definition).
  Handle handle() const noexcept;
  Handle owner() const noexcept;

  // Whether the kind keeps its own extension-dictionary reference that the look-ups consult:
  // DICTIONARY, LAYOUT, XRECORD, PLOTSETTINGS, VISUALSTYLE, MATERIAL and the proxy object.
  bool keeps_extension_dictionary() const noexcept;

  template <class R>
  const R* get_if() const noexcept { return std::get_if<R>(&record_); }
  template <class R>
  R* get_if() noexcept { return std::get_if<R>(&record_); }

  const Record& record() const noexcept { return record_; }
  Record& record_mut() noexcept { return record_; }

 private:
  Record record_;
};

}  // namespace dravelin
