#include "doc/entity.hpp"

#include <fmt/core.h>

#include <algorithm>

namespace ovik::doc {
namespace {

struct KindNames {
  std::string_view display;
  std::string_view json;
  std::string_view dxf;
};

constexpr std::array<KindNames, kKindCount> kKindNames{{
    {"Line", "line", "LINE"},
    {"Point", "point", "POINT"},
    {"Circle", "circle", "CIRCLE"},
    {"Arc", "arc", "ARC"},
    {"Ellipse", "ellipse", "ELLIPSE"},
    {"Polyline", "lwPolyline", "LWPOLYLINE"},
    {"3D Polyline", "polyline3d", "POLYLINE"},
    {"Spline", "spline", "SPLINE"},
    {"Helix", "helix", "HELIX"},
    {"Ray", "ray", "RAY"},
    {"Xline", "xLine", "XLINE"},
    {"Text", "text", "TEXT"},
    {"MText", "mText", "MTEXT"},
    {"Attribute Definition", "attDef", "ATTDEF"},
    {"Block Reference", "insert", "INSERT"},
    {"Dimension", "dimension", "DIMENSION"},
    {"MLine", "mLine", "MLINE"},
    {"Leader", "leader", "LEADER"},
    {"Multileader", "mLeader", "MULTILEADER"},
    {"Hatch", "hatch", "HATCH"},
    {"MPolygon", "mPolygon", "MPOLYGON"},
    {"2D Solid", "solid", "SOLID"},
    {"Trace", "trace", "TRACE"},
    {"3D Face", "face3d", "3DFACE"},
    {"Polyface Mesh", "polyfaceMesh", "POLYLINE"},
    {"Region", "region", "REGION"},
    {"Viewport", "viewport", "VIEWPORT"},
    {"Raster Image", "image", "IMAGE"},
    {"PDF Underlay", "pdfUnderlay", "PDFUNDERLAY"},
    {"Wipeout", "wipeout", "WIPEOUT"},
    {"Table", "table", "ACAD_TABLE"},
    {"Tolerance", "tolerance", "TOLERANCE"},
    {"Proxy", "unknown", ""},
}};

static_assert(std::variant_size_v<EntityKind> == kKindCount);

}  // namespace

EntityCommon entity_common_default() { return EntityCommon{}; }

Entity entity_from_kind(EntityKind kind, Handle handle) {
  Entity e;
  e.handle = handle;
  e.kind = std::move(kind);
  return e;
}

std::string lineweight_name(const Lineweight& lw) {
  struct V {
    std::string operator()(LineweightByLayer) const { return "ByLayer"; }
    std::string operator()(LineweightByBlock) const { return "ByBlock"; }
    std::string operator()(LineweightDefault) const { return "Default"; }
    std::string operator()(LineweightMm100 w) const {
      return fmt::format("{}.{:02} mm", w.mm100 / 100, w.mm100 % 100);
    }
  };
  return std::visit(V{}, lw);
}

std::string transparency_text(const Transparency& t) {
  struct V {
    std::string operator()(TransparencyByLayer) const { return "ByLayer"; }
    std::string operator()(TransparencyByBlock) const { return "ByBlock"; }
    std::string operator()(TransparencyPercent p) const { return std::to_string(p.percent); }
  };
  return std::visit(V{}, t);
}

std::int16_t lineweight_dxf_code(const Lineweight& lw) {
  struct V {
    std::int16_t operator()(LineweightByLayer) const { return -1; }
    std::int16_t operator()(LineweightByBlock) const { return -2; }
    std::int16_t operator()(LineweightDefault) const { return -3; }
    std::int16_t operator()(LineweightMm100 w) const { return static_cast<std::int16_t>(std::min<int>(w.mm100, 211)); }
  };
  return std::visit(V{}, lw);
}

std::string_view kind_display_name(KindIndex k) { return kKindNames.at(static_cast<std::size_t>(k)).display; }
std::string_view kind_json_tag(KindIndex k) { return kKindNames.at(static_cast<std::size_t>(k)).json; }

std::string_view kind_display_name(const EntityKind& k) { return kind_display_name(kind_index(k)); }
std::string_view kind_json_tag(const EntityKind& k) { return kind_json_tag(kind_index(k)); }

std::string_view kind_dxf_type(const EntityKind& k) {
  if (const auto* u = kind_if<Unknown>(k)) return u->dxf_type;
  return kKindNames.at(k.index()).dxf;
}

}  // namespace ovik::doc
