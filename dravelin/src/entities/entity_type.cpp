#include "dravelin/src/entities/entity_type.hpp"

#include <array>

namespace dravelin {

namespace {

// DXF type names by kind; DIMENSION, INSERT and UNDERLAY are named by their records.
constexpr std::array<std::string_view, kEntityKindCount> kKindTypeNames = {
    "POINT",      "LINE",      "CIRCLE",    "ARC",         "ELLIPSE",     "POLYLINE",   "POLYLINE",
    "POLYLINE",   "LWPOLYLINE", "TEXT",     "MTEXT",       "SPLINE",      "HELIX",      "DIMENSION",
    "HATCH",      "SOLID",     "3DFACE",    "INSERT",      "BLOCK",       "ENDBLK",     "RAY",
    "XLINE",      "VIEWPORT",  "ATTDEF",    "ATTRIB",      "LEADER",      "MULTILEADER", "MLINE",
    "MESH",       "IMAGE",     "3DSOLID",   "REGION",      "BODY",        "SURFACE",    "ACAD_TABLE",
    "TOLERANCE",  "POLYLINE",  "WIPEOUT",   "SHAPE",       "PDFUNDERLAY", "SEQEND",     "OLE2FRAME",
    "POLYLINE",   "LIGHT",     "SECTIONLINE", "DRAWINGVIEW", "EXTENDED_ENTITY", "UNKNOWN",
};

constexpr std::array<std::string_view, 7> kSurfaceTypeNames = {
    "SURFACE", "PLANESURFACE", "EXTRUDEDSURFACE", "LOFTEDSURFACE", "REVOLVEDSURFACE", "SWEPTSURFACE", "NURBSURFACE",
};

constexpr std::array<std::string_view, 3> kUnderlayTypeNames = {"PDFUNDERLAY", "DWFUNDERLAY", "DGNUNDERLAY"};

template <class Common, class Record>
Common& common_of(Record& record) noexcept {
  return std::visit(
      [](auto& boxed) -> Common& {
        auto& r = unbox(boxed);
        if constexpr (std::is_same_v<std::remove_cvref_t<decltype(r)>, DimensionType>) {
          return std::visit([](auto& d) -> Common& { return d.common; }, r.kind);
        } else {
          return r.common;
        }
      },
      record);
}

}  // namespace

const CadEntityCommon& EntityType::common() const noexcept { return common_of<const CadEntityCommon>(record_); }

CadEntityCommon& EntityType::common_mut() noexcept { return common_of<CadEntityCommon>(record_); }

std::string_view EntityType::type_name() const noexcept {
  switch (kind()) {
    case EntityKind::DIMENSION:
      return dimension_type_name(*std::get<Boxed<DimensionType>>(record_));
    case EntityKind::INSERT:
      return is_minsert(std::get<Insert>(record_)) ? "MINSERT" : "INSERT";
    case EntityKind::UNDERLAY: {
      const auto kind = std::get<UnderlayEntity>(record_).underlay_kind;
      return kind < kUnderlayTypeNames.size() ? kUnderlayTypeNames[kind] : kUnderlayTypeNames[0];
    }
    default:
      return kKindTypeNames[static_cast<std::size_t>(kind())];
  }
}

std::string_view entity_class_name(const EntityType& entity) noexcept {
  switch (entity.kind()) {
    case EntityKind::HATCH:
      return std::get<Boxed<Hatch>>(entity.record())->is_mpolygon ? "MPOLYGON" : "HATCH";
    case EntityKind::INSERT:
      if (std::get<Insert>(entity.record()).view_rep_handle) return "ACDBVIEWREPBLOCKREFERENCE";
      return entity.type_name();
    case EntityKind::SURFACE: {
      const auto kind = std::get<Surface>(entity.record()).surface_kind;
      return kind < kSurfaceTypeNames.size() ? kSurfaceTypeNames[kind] : kSurfaceTypeNames[0];
    }
    case EntityKind::EXTENDED_ENTITY:
      return std::get<ExtendedEntity>(entity.record()).dxf_name;
    default:
      return entity.type_name();
  }
}

}  // namespace dravelin
