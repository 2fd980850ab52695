#include "dravelin/src/io/dwg/builder/type_codes.hpp"

#include <array>
#include <string>
#include <utility>

#include "dravelin/src/tables/table_key.hpp"

namespace dravelin {

namespace {

struct NamedCode {
  std::string_view name;
  std::uint16_t code;
};

constexpr std::array kClassCodes = std::to_array<NamedCode>({
    {"ACIDBLOCKREFERENCE", 7},
    {"ACDBVIEWREPBLOCKREFERENCE", 7},
    {"OLE2FRAME", 74},
    {"LONG_TRANSACTION", 76},
    {"LWPOLYLINE", 77},
    {"HATCH", 78},
    {"XRECORD", 79},
    {"ACDBPLACEHOLDER", 80},
    {"LAYOUT", 82},
    {"TABLECONTENT", 105},
    {"TABLESTYLE", 106},
    // Files name the dictionary with default with and without the ACDB prefix.
    {"ACDBDICTIONARYWDFLT", 120},
    {"DICTIONARYWDFLT", 120},
    {"DICTIONARYVAR", 121},
    {"PLOTSETTINGS", 122},
    {"MLEADERSTYLE", 123},
    {"IMAGEDEF", 124},
    {"IMAGEDEF_REACTOR", 125},
    {"SCALE", 126},
    {"SORTENTSTABLE", 127},
    {"RASTERVARIABLES", 128},
    {"DBCOLOR", 129},
    {"WIPEOUTVARIABLES", 130},
    {"GEODATA", 131},
    {"ACDBGEODATA", 131},
    {"BLOCKVISIBILITYPARAMETER", 132},
    {"BLOCKREPRESENTATION", 133},
    {"ACDB_BLOCKREPRESENTATION_DATA", 133},
    {"SPATIALFILTER", 134},
    {"SPATIAL_FILTER", 134},
    {"PDFDEFINITION", 135},
    {"DWFDEFINITION", 136},
    {"DGNDEFINITION", 137},
    {"FIELD", 138},
    {"ACDBFIELD", 138},
    {"FIELDLIST", 139},
    {"ACDBFIELDLIST", 139},
    {"VISUALSTYLE", 140},
    {"MATERIAL", 141},
    {"OBJECT_PTR", 142},
    {"ACAD_PROXY_ENTITY", 498},
    {"ACAD_PROXY_OBJECT", 499},
    {"MPOLYGON", 0xFFE4},
    {"POINTCLOUDEX", 0xFFE5},
    {"ACDBPOINTCLOUDEX", 0xFFE5},
    {"POINTCLOUD", 0xFFE6},
    {"ACDBPOINTCLOUD", 0xFFE6},
    {"NAVISWORKSMODEL", 0xFFE7},
    {"COORDINATION_MODEL", 0xFFE7},
    {"POSITIONMARKER", 0xFFE8},
    {"GEOPOSITIONMARKER", 0xFFE8},
    {"RTEXT", 0xFFE9},
    {"ARCALIGNEDTEXT", 0xFFEA},
    {"SECTIONOBJECT", 0xFFEB},
    {"CAMERA", 0xFFEC},
    {"LARGE_RADIAL_DIMENSION", 0xFFED},
    {"ARC_DIMENSION", 0xFFEE},
    {"LIGHT", 0xFFEF},
    {"ACAD_TABLE", 0xFFF0},
    {"HELIX", 0xFFF1},
    {"DGNUNDERLAY", 0xFFF2},
    {"DWFUNDERLAY", 0xFFF3},
    {"PDFUNDERLAY", 0xFFF4},
    {"NURBSURFACE", 0xFFF5},
    {"SWEPTSURFACE", 0xFFF6},
    {"REVOLVEDSURFACE", 0xFFF7},
    {"LOFTEDSURFACE", 0xFFF8},
    {"EXTRUDEDSURFACE", 0xFFF9},
    {"PLANESURFACE", 0xFFFA},
    {"SURFACE", 0xFFFB},
    {"WIPEOUT", 0xFFFC},
    {"MULTILEADER", 0xFFFD},
    {"MESH", 0xFFFE},
    {"IMAGE", 0xFFFF},
});

struct NamedKind {
  std::string_view name;
  DynamicBlockEntityKind kind;
};

constexpr std::array kDynamicBlockEntities = std::to_array<NamedKind>({
    {"ALIGNMENTPARAMETERENTITY", DynamicBlockEntityKind::alignment_parameter},
    {"BASEPOINTPARAMETERENTITY", DynamicBlockEntityKind::base_point_parameter},
    {"FLIPPARAMETERENTITY", DynamicBlockEntityKind::flip_parameter},
    {"LINEARPARAMETERENTITY", DynamicBlockEntityKind::linear_parameter},
    {"POINTPARAMETERENTITY", DynamicBlockEntityKind::point_parameter},
    {"ROTATIONPARAMETERENTITY", DynamicBlockEntityKind::rotation_parameter},
    {"VISIBILITYPARAMETERENTITY", DynamicBlockEntityKind::visibility_parameter},
    {"XYPARAMETERENTITY", DynamicBlockEntityKind::xy_parameter},
    {"FLIPGRIPENTITY", DynamicBlockEntityKind::flip_grip},
    {"LINEARGRIPENTITY", DynamicBlockEntityKind::linear_grip},
    {"POLARGRIPENTITY", DynamicBlockEntityKind::polar_grip},
    {"ROTATIONGRIPENTITY", DynamicBlockEntityKind::rotation_grip},
    {"VISIBILITYGRIPENTITY", DynamicBlockEntityKind::visibility_grip},
    {"XYGRIPENTITY", DynamicBlockEntityKind::xy_grip},
});

std::string ascii_upper(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

}  // namespace

std::optional<std::uint16_t> class_name_to_type_code(std::string_view dxf_name) {
  const std::string key = unicode_upper(dxf_name);
  for (const NamedCode& row : kClassCodes)
    if (row.name == key) return row.code;
  return std::nullopt;
}

std::optional<DynamicBlockEntityKind> dynblock_entity_kind_from_name(std::string_view class_name) {
  if (class_name.empty()) return std::nullopt;
  const std::string key = ascii_upper(class_name);
  for (const NamedKind& row : kDynamicBlockEntities)
    if (row.name == key) return row.kind;
  return std::nullopt;
}

bool is_entity_type_code(std::uint16_t c) noexcept {
  return (c >= 1 && c <= 41) || (c >= 43 && c <= 47) || c == 74 || c == 77 || c == 78 || c == 498 || c >= 0xFFE4;
}

}  // namespace dravelin
