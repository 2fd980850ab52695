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

// A DXF group kept as read (code and the value's text) for a record whose groups the codec
// does not model one by one.
struct KeptGroup {
  std::int32_t code = 0;
  std::string text;

  friend bool operator==(const KeptGroup&, const KeptGroup&) = default;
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
};
struct Group { ObjectCommon common; };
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
};
// The one kind without common data.
struct UnderlayDefinition {
  Handle handle = 0;
  Handle owner = 0;
  std::uint8_t underlay_kind = 0;  // 0 PDF, 1 DWF, 2 DGN
};
struct PlotSettings { ObjectCommon common; };
struct MultiLeaderStyle {
  ObjectCommon common;
  std::string name;
  Handle text_style_handle = 0;  // 342
};
struct TableStyle {
  ObjectCommon common;
  std::string name;
  TableCellStyle data = default_table_cell_style();
  TableCellStyle header = default_table_cell_style();
  TableCellStyle title = default_table_cell_style();
};
struct TableContent { ObjectCommon common; };
struct AnnotationScale { ObjectCommon common; };
struct ContextData {
  ObjectCommon common;
  std::uint8_t sub_kind = 0;        // 0-11
  std::uint8_t dimension_kind = 0;  // for sub-kind 4: aligned, angular, diametric, radial, large radial, ordinate
};
struct DictionaryVariable { ObjectCommon common; };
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
};
struct WipeoutVariables { ObjectCommon common; };
struct BlockVisibilityParameter { ObjectCommon common; };
// Parameters, grips, actions and evaluation-graph elements of dynamic blocks.
struct DynamicBlockObject {
  ObjectCommon common;
  std::string dxf_name;
  std::string class_name;
  std::uint16_t element_kind = 0;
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
};
struct ProxyObject {
  ObjectCommon common;
  // The number of its application class (group 91), when the record gave one: DXF numbers
  // classes by their place in the class list, so a conversion renumbers it before writing.
  std::optional<std::int32_t> application_class_id;
};
// A record the DWG reader could not decode, kept as its raw bytes.
struct UndecodedObject {
  ObjectCommon common;
  std::string type_name;  // the known name of its type code, or "DWG_OBJ_" and the code
  std::optional<Bytes> raw_data;
  std::uint8_t raw_version = 255;  // CadVersion index of the raw record; 255 = none recorded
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
