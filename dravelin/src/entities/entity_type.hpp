#pragma once
// The codec's entity value: one variant per entity kind, each record beginning with the common
// data. The kinds' own fields come with the entity model; the document needs only the kind,
// the common data and the few fields named below.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "dravelin/src/entities/common.hpp"

namespace dravelin {

// The kind numbers, the variant positions of EntityType.
enum class EntityKind : std::uint8_t {
  POINT = 0,
  LINE = 1,
  CIRCLE = 2,
  ARC = 3,
  ELLIPSE = 4,
  SIMPLE_POLYLINE_3D = 5,
  POLYLINE_2D = 6,
  POLYLINE_3D = 7,
  LWPOLYLINE = 8,
  TEXT = 9,
  MTEXT = 10,
  SPLINE = 11,
  HELIX = 12,
  DIMENSION = 13,
  HATCH = 14,
  SOLID = 15,
  FACE_3D = 16,
  INSERT = 17,
  BLOCK = 18,
  ENDBLK = 19,
  RAY = 20,
  XLINE = 21,
  VIEWPORT = 22,
  ATTDEF = 23,
  ATTRIB = 24,
  LEADER = 25,
  MULTILEADER = 26,
  MLINE = 27,
  MESH = 28,
  IMAGE = 29,
  SOLID_3D = 30,
  REGION = 31,
  BODY = 32,
  SURFACE = 33,
  ACAD_TABLE = 34,
  TOLERANCE = 35,
  POLYFACE_MESH = 36,
  WIPEOUT = 37,
  SHAPE = 38,
  UNDERLAY = 39,
  SEQEND = 40,
  OLE2FRAME = 41,
  POLYGON_MESH = 42,
  LIGHT = 43,
  SECTIONLINE = 44,
  DRAWINGVIEW = 45,
  EXTENDED_ENTITY = 46,
  UNKNOWN = 47,
};

inline constexpr std::size_t kEntityKindCount = 48;

struct PointEntity { CadEntityCommon common; };
struct LineEntity { CadEntityCommon common; };
struct CircleEntity { CadEntityCommon common; };
struct ArcEntity { CadEntityCommon common; };
struct EllipseEntity { CadEntityCommon common; };
struct SimplePolyline3D { CadEntityCommon common; };
struct Polyline2D { CadEntityCommon common; };
struct Polyline3D { CadEntityCommon common; };
struct LwPolyline { CadEntityCommon common; };
struct TextEntity { CadEntityCommon common; };
struct MText { CadEntityCommon common; };
struct SplineEntity { CadEntityCommon common; };
struct HelixEntity { CadEntityCommon common; };

struct AlignedDimension { CadEntityCommon common; };
struct LinearDimension { CadEntityCommon common; };
struct RadialDimension { CadEntityCommon common; };
struct DiametricDimension { CadEntityCommon common; };
struct Angular2LineDimension { CadEntityCommon common; };
struct Angular3PointDimension { CadEntityCommon common; };
struct OrdinateDimension { CadEntityCommon common; };
struct ArcDimension { CadEntityCommon common; };
struct LargeRadialDimension { CadEntityCommon common; };

// The payload of DIMENSION: one of nine dimension kinds, each with its own common data.
struct DimensionType {
  std::variant<AlignedDimension, LinearDimension, RadialDimension, DiametricDimension, Angular2LineDimension,
               Angular3PointDimension, OrdinateDimension, ArcDimension, LargeRadialDimension>
      kind;
};

struct Hatch {
  CadEntityCommon common;
  bool is_mpolygon = false;  // written as an MPOLYGON record
};
struct Solid { CadEntityCommon common; };
struct Face3d { CadEntityCommon common; };
struct Insert {
  CadEntityCommon common;
  std::uint16_t column_count = 1;
  std::uint16_t row_count = 1;
  bool is_multiple = false;
  // Present for a drawing-view representation reference.
  std::optional<Handle> view_rep_handle;
};
struct BlockBegin { CadEntityCommon common; };
struct BlockEnd { CadEntityCommon common; };
struct RayEntity { CadEntityCommon common; };
struct XLineEntity { CadEntityCommon common; };
struct Viewport {
  CadEntityCommon common;
  std::int16_t viewport_id = 0;  // DXF 69; 0 = not given yet
};
struct AttributeDefinition { CadEntityCommon common; };
struct Attribute { CadEntityCommon common; };
struct LeaderEntity { CadEntityCommon common; };
struct MultiLeaderEntity { CadEntityCommon common; };
struct MLineEntity { CadEntityCommon common; };
struct Mesh { CadEntityCommon common; };
struct RasterImage { CadEntityCommon common; };
// 3DSOLID, REGION and BODY share this record; the kind alone tells them apart.
struct ModelerGeometry { CadEntityCommon common; };
struct Surface {
  CadEntityCommon common;
  std::uint8_t surface_kind = 0;  // 0 SURFACE ... 6 NURBSURFACE
};
struct TableEntity { CadEntityCommon common; };
struct ToleranceEntity { CadEntityCommon common; };
struct PolyfaceMesh { CadEntityCommon common; };
struct WipeoutEntity { CadEntityCommon common; };
struct Shape { CadEntityCommon common; };
struct UnderlayEntity {
  CadEntityCommon common;
  std::uint8_t underlay_kind = 0;  // 0 PDF, 1 DWF, 2 DGN
};
struct SequenceEnd { CadEntityCommon common; };
struct Ole2Frame { CadEntityCommon common; };
struct PolygonMesh { CadEntityCommon common; };
struct LightEntity { CadEntityCommon common; };
struct SectionLine { CadEntityCommon common; };
struct DrawingView { CadEntityCommon common; };
struct ExtendedEntity {
  CadEntityCommon common;
  std::string dxf_name;  // the DXF type name of the record it carries
};

// An entity the codec does not model, kept so that it can be written out again.
struct UnknownEntity {
  CadEntityCommon common;
  std::string name;  // DXF record name, class DXF name, or "DWG_TYPE_" and the type number
  std::optional<Bytes> raw_data;  // absent when the entity holds no raw record
  std::uint64_t raw_bit_count = 0;
  std::optional<std::vector<std::pair<std::int32_t, std::string>>> dxf_groups;
  std::int16_t dwg_object_type = 0;
  std::uint8_t dwg_version = 255;  // CadVersion index; 255 = not known
};

UnknownEntity new_unknown_entity(std::string name);

class EntityType {
 public:
  using Record = std::variant<PointEntity, LineEntity, CircleEntity, ArcEntity, EllipseEntity, SimplePolyline3D,
                              Polyline2D, Polyline3D, LwPolyline, TextEntity, MText, SplineEntity, HelixEntity,
                              DimensionType, Hatch, Solid, Face3d, Insert, BlockBegin, BlockEnd, RayEntity,
                              XLineEntity, Viewport, AttributeDefinition, Attribute, LeaderEntity,
                              MultiLeaderEntity, MLineEntity, Mesh, RasterImage, ModelerGeometry, ModelerGeometry,
                              ModelerGeometry, Surface, TableEntity, ToleranceEntity, PolyfaceMesh, WipeoutEntity,
                              Shape, UnderlayEntity, SequenceEnd, Ole2Frame, PolygonMesh, LightEntity, SectionLine,
                              DrawingView, ExtendedEntity, UnknownEntity>;
  static_assert(std::variant_size_v<Record> == kEntityKindCount);

  // From a record whose type stands for one kind only.
  template <class R>
    requires std::is_constructible_v<Record, R&&>
  EntityType(R&& record) : record_(std::forward<R>(record)) {}  // NOLINT: a record is an entity

  // From the kind's position, for the records that several kinds share (3DSOLID, REGION, BODY).
  template <std::size_t K, class... A>
  explicit EntityType(std::in_place_index_t<K> kind, A&&... args) : record_(kind, std::forward<A>(args)...) {}

  EntityKind kind() const noexcept { return static_cast<EntityKind>(record_.index()); }

  // The common data of any kind; of DIMENSION, that of its dimension kind.
  const CadEntityCommon& common() const noexcept;
  CadEntityCommon& common_mut() noexcept;

  Handle handle() const noexcept { return common().handle; }
  void set_handle(Handle h) noexcept { common_mut().handle = h; }

  const Record& record() const noexcept { return record_; }
  Record& record_mut() noexcept { return record_; }

 private:
  Record record_;
};

// The name under which the class of the entity is looked up in the class list: its DXF type
// name, with MPOLYGON for a multi-polygon hatch, the view-representation block reference, the
// surface and underlay kinds and the carried record of the extended entity told apart. The
// name of an extended entity is a view into the entity.
std::string_view entity_class_name(const EntityType& entity) noexcept;

}  // namespace dravelin
