#include "dravelin/src/classes/object_names.hpp"

#include <array>

#include "dravelin/src/classes/assoc_names.hpp"
#include "dravelin/src/document/cad_document.hpp"

namespace dravelin {

namespace {

constexpr std::array<std::string_view, 51> kStubObjectTypeNames = {
    "",
    "SPATIAL_INDEX",
    "LAYERFILTER",
    "PARTIAL_VIEWING_INDEX",
    "VBA_PROJECT",
    "SECTION_MANAGER",
    "SECTION_SETTINGS",
    "LIGHTLIST",
    "SUN",
    "RENDERSETTINGS",
    "MENTALRAYRENDERSETTINGS",
    "RAPIDRTRENDERSETTINGS",
    "GRADIENT_BACKGROUND",
    "GROUND_PLANE_BACKGROUND",
    "RAPIDRTRENDERENVIRONMENT",
    "IMAGE_BACKGROUND",
    "SKYLIGHT_BACKGROUND",
    "SOLID_BACKGROUND",
    "RENDERENTRY",
    "RENDERENVIRONMENT",
    "RENDERGLOBAL",
    "ACDBMOTIONPATH",
    "ACDBCURVEPATH",
    "ACDBPOINTPATH",
    "TVDEVICEPROPERTIES",
    "ACDBPOINTCLOUDDEF",
    "ACDBPOINTCLOUDDEF_EX",
    "ACDBPOINTCLOUDDEF_REACTOR",
    "ACDBPOINTCLOUDDEF_REACTOR_EX",
    "ACDBPOINTCLOUDCOLORMAP",
    "NAVISWORKSMODELDEF",
    "CONTEXTDATAMANAGER",
    "SUNSTUDY",
    "DATATABLE",
    "DATALINK",
    "ACDBPERSSUBENTMANAGER",
    "GEOMAPIMAGE",
    "ACDBDETAILVIEWSTYLE",
    "ACDBSECTIONVIEWSTYLE",
    "ACMECOMMANDHISTORY",
    "ACMESCOPE",
    "ACMESTATEMGR",
    "CSACDOCUMENTOPTIONS",
    "ACDBVIEWREPSOURCEMGR",
    "ACDBVIEWREPSTANDARD",
    "ACDBVIEWREPORIENTATIONDEF",
    "ACDBVIEWREPORIENTATION",
    "ACDBVIEWREPSECTIONDEFINITION",
    "ACDBSYMODELSPACEVIEWSELSET",
    "ACDBVIEWREP",
    "ACDBVIEWREPMODELSPACESOURCE",
};

constexpr std::uint8_t kVbaProjectStub = 4;

// Variants 0-25 with one fixed class name or none; the others are named by their records.
constexpr std::array<std::string_view, 26> kFixedObjectClassNames = {
    "",         "",           "",           "",           "",          "IMAGEDEF",        "",
    "PLOTSETTINGS", "MLEADERSTYLE", "TABLESTYLE", "TABLECONTENT", "SCALE", "",            "SORTENTSTABLE",
    "DICTIONARYVAR", "VISUALSTYLE", "MATERIAL", "IMAGEDEF_REACTOR", "GEODATA", "SPATIAL_FILTER",
    "RASTERVARIABLES", "DBCOLOR", "",          "ACDBDICTIONARYWDFLT", "WIPEOUTVARIABLES", "BLOCKVISIBILITYPARAMETER",
};

constexpr std::array<std::string_view, 3> kUnderlayDefinitionNames = {"PDFDEFINITION", "DWFDEFINITION",
                                                                      "DGNDEFINITION"};

constexpr std::array<std::string_view, 12> kContextDataNames = {
    "ACDB_ANNOTSCALEOBJECTCONTEXTDATA_CLASS",
    "ACDB_BLKREFOBJECTCONTEXTDATA_CLASS",
    "ACDB_TEXTOBJECTCONTEXTDATA_CLASS",
    "ACDB_MTEXTOBJECTCONTEXTDATA_CLASS",
    "",  // dimension context data, named by its dimension kind
    "ACDB_MLEADEROBJECTCONTEXTDATA_CLASS",
    "ACDB_MTEXTATTRIBUTEOBJECTCONTEXTDATA_CLASS",
    "ACDB_LEADEROBJECTCONTEXTDATA_CLASS",
    "ACDB_FCFOBJECTCONTEXTDATA_CLASS",
    "ACDB_HATCHSCALECONTEXTDATA_CLASS",
    "ACDB_HATCHVIEWCONTEXTDATA_CLASS",
    "ACDB_OBJECTCONTEXTDATA_CLASS",
};

constexpr std::array<std::string_view, 6> kDimensionContextDataNames = {
    "ACDB_ALDIMOBJECTCONTEXTDATA_CLASS",  "ACDB_ANGDIMOBJECTCONTEXTDATA_CLASS",
    "ACDB_DMDIMOBJECTCONTEXTDATA_CLASS",  "ACDB_RADIMOBJECTCONTEXTDATA_CLASS",
    "ACDB_RADIMLGOBJECTCONTEXTDATA_CLASS", "ACDB_ORDDIMOBJECTCONTEXTDATA_CLASS",
};

// Sub-kinds 5 and 9 are built-in DWG types (codes 75 and 76) and need no class.
constexpr std::array<std::string_view, 13> kMiscObjectNames = {
    "BREAKPOINTREF", "BREAKDATA", "CELLSTYLEMAP", "ACDSRECORD", "ACDSSCHEMA", "",          "IDBUFFER",
    "INDEX",         "LAYER_INDEX", "",         "OBJECT_PTR", "PARTIAL_VIEWING_FILTER", "TABLEGEOMETRY",
};

constexpr std::array<std::string_view, 5> kLineStyleComponentNames = {
    "LSSYMBOLCOMPONENT", "LSCOMPOUNDCOMPONENT", "LSSTROKEPATTERNCOMPONENT", "LSPOINTCOMPONENT",
    "LSINTERNALCOMPONENT",
};

ObjectClassNames name_or_none(std::string_view name) { return name.empty() ? ObjectClassNames{} : ObjectClassNames{name}; }

template <std::size_t N>
ObjectClassNames from_table(const std::array<std::string_view, N>& table, std::size_t i) {
  return i < table.size() ? name_or_none(table[i]) : ObjectClassNames{};
}

// A raw record kept with a version byte is written only into a file of that version.
bool raw_version_fits(std::uint8_t version, CadVersion target) {
  return version == kNoVersionByte || version == version_byte(target);
}

}  // namespace

std::string_view stub_object_type_name(std::uint8_t kind) noexcept {
  return kind < kStubObjectTypeNames.size() ? kStubObjectTypeNames[kind] : std::string_view();
}

ObjectClassNames object_class_name(const ObjectType& object) {
  const std::size_t kind = object.kind();
  if (kind < kFixedObjectClassNames.size() && kind != 6 && kind != ObjectType::CONTEXT_DATA) {
    return name_or_none(kFixedObjectClassNames[kind]);
  }
  const auto& record = object.record();
  if (const auto* underlay = std::get_if<UnderlayDefinition>(&record)) {
    return from_table(kUnderlayDefinitionNames, underlay->underlay_kind);
  }
  if (const auto* context = std::get_if<ContextData>(&record)) {
    if (context->sub_kind == 4) return from_table(kDimensionContextDataNames, context->dimension_kind);
    return from_table(kContextDataNames, context->sub_kind);
  }
  if (const auto* dynamic = std::get_if<DynamicBlockObject>(&record)) return name_or_none(dynamic->class_name);
  if (const auto* assoc = std::get_if<AssocObject>(&record)) {
    return ObjectClassNames{assoc->class_name, "ACDB" + normalize_assoc_class_name(assoc->class_name)};
  }
  if (const auto* stub = std::get_if<StubObject>(&record)) {
    return stub->kind == kVbaProjectStub ? ObjectClassNames{} : name_or_none(stub_object_type_name(stub->kind));
  }
  if (const auto* misc = std::get_if<MiscObject>(&record)) return from_table(kMiscObjectNames, misc->sub_kind);
  if (kind == ObjectType::FIELD) return ObjectClassNames{"FIELD"};
  if (kind == ObjectType::FIELDLIST) return ObjectClassNames{"FIELDLIST"};
  if (const auto* custom = std::get_if<CustomClassObject>(&record)) {
    return custom->payload ? ObjectClassNames{} : name_or_none(custom->class_name);
  }
  if (const auto* style = std::get_if<LineStyleComponent>(&record)) {
    if (style->sub_kind == 0) return ObjectClassNames{"LSDEFINITION"};
    if (style->sub_kind == 1) return from_table(kLineStyleComponentNames, style->component_kind);
    return name_or_none(style->name);
  }
  return {};
}

bool object_class_missing(const CadDocument& document, const ObjectType& object) {
  const std::size_t kind = object.kind();
  if (kind != ObjectType::CONTEXT_DATA && (kind < ObjectType::DYNAMIC_BLOCK_OBJECT || kind > ObjectType::LINE_STYLE_COMPONENT)) {
    return false;
  }
  const ObjectClassNames names = object_class_name(object);
  if (names.empty()) return false;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (document.classes.contains(names[i])) return false;
  }
  return true;
}

bool reference_target_written(const CadDocument& document, std::uint8_t version_class, CadVersion target,
                              Handle handle) {
  if (const auto it = document.objects.find(handle); it != document.objects.end()) {
    const ObjectType& object = it->second;
    if (object_class_missing(document, object)) return false;
    switch (object.kind()) {
      case ObjectType::TABLESTYLE:
        return document.classes.contains("TABLESTYLE");
      case ObjectType::VISUALSTYLE:
      case ObjectType::MATERIAL:
        // Releases up to 2004 keep these only when written back in the release they came from.
        if (version_class <= 3 && document.source_version != target) return false;
        return document.classes.contains(object.kind() == ObjectType::VISUALSTYLE ? "VISUALSTYLE" : "MATERIAL");
      case ObjectType::UNDECODED_OBJECT: {
        const auto& undecoded = std::get<UndecodedObject>(object.record());
        // Table contents and table styles that were not decoded are never referenced.
        if (undecoded.type_name.starts_with("DWG_OBJ_105") || undecoded.type_name.starts_with("DWG_OBJ_106")) {
          return false;
        }
        return undecoded.raw_data.has_value() && raw_version_fits(undecoded.raw_version, target);
      }
      default:
        return true;
    }
  }
  if (const EntityType* entity = document.entity(handle)) {
    if (entity->kind() != EntityKind::UNKNOWN) return true;
    const auto& unknown = std::get<UnknownEntity>(entity->record());
    return unknown.raw_data.has_value() && raw_version_fits(unknown.dwg_version, target);
  }
  return false;
}

std::string_view fixed_dwg_type_name(std::int16_t n) noexcept {
  switch (n) {
    case 1: return "TEXT";
    case 2: return "ATTRIB";
    case 3: return "ATTDEF";
    case 4: return "BLOCK";
    case 5: return "ENDBLK";
    case 6: return "SEQEND";
    case 7: return "INSERT";
    case 8: return "MINSERT";
    case 10: case 11: case 12: case 13: case 14: return "VERTEX";
    case 15: case 16: case 29: case 30: return "POLYLINE";
    case 17: return "ARC";
    case 18: return "CIRCLE";
    case 19: return "LINE";
    case 20: case 21: case 22: case 23: case 24: case 25: case 26: return "DIMENSION";
    case 27: return "POINT";
    case 28: return "3DFACE";
    case 31: return "SOLID";
    case 32: return "TRACE";
    case 33: return "SHAPE";
    case 34: return "VIEWPORT";
    case 35: return "ELLIPSE";
    case 36: return "SPLINE";
    case 37: return "REGION";
    case 38: return "3DSOLID";
    case 39: return "BODY";
    case 40: return "RAY";
    case 41: return "XLINE";
    case 42: return "DICTIONARY";
    case 43: return "OLEFRAME";
    case 44: return "MTEXT";
    case 45: return "LEADER";
    case 46: return "TOLERANCE";
    case 47: return "MLINE";
    case 48: return "BLOCK_CONTROL";
    case 49: return "BLOCK_RECORD";
    case 50: return "LAYER_CONTROL";
    case 51: return "LAYER";
    case 52: return "STYLE_CONTROL";
    case 53: return "STYLE";
    case 56: return "LTYPE_CONTROL";
    case 57: return "LTYPE";
    case 60: return "VIEW_CONTROL";
    case 61: return "VIEW";
    case 62: return "UCS_CONTROL";
    case 63: return "UCS";
    case 64: return "VPORT_CONTROL";
    case 65: return "VPORT";
    case 66: return "APPID_CONTROL";
    case 67: return "APPID";
    case 68: return "DIMSTYLE_CONTROL";
    case 69: return "DIMSTYLE";
    case 70: return "VX_CONTROL";
    case 71: return "VX_TABLE_RECORD";
    case 72: return "GROUP";
    case 73: return "MLINESTYLE";
    case 74: return "OLE2FRAME";
    case 77: return "LWPOLYLINE";
    case 78: return "HATCH";
    case 79: return "XRECORD";
    case 80: return "ACDBPLACEHOLDER";
    case 82: return "LAYOUT";
    default: return {};
  }
}

std::string undecoded_record_name(std::int32_t code, std::string_view prefix) {
  if (code == 498) return "ACAD_PROXY_ENTITY";
  if (code == 499) return "ACAD_PROXY_OBJECT";
  if (code >= INT16_MIN && code <= INT16_MAX) {
    if (const std::string_view fixed = fixed_dwg_type_name(static_cast<std::int16_t>(code)); !fixed.empty())
      return std::string(fixed);
  }
  return std::string(prefix) + std::to_string(code);
}

}  // namespace dravelin
