#pragma once
// The codec's entity value: one variant per entity kind, each record beginning with the common
// data, and the operations every kind answers: the common data, its box, a move, its type name
// and the matrix transforms with the rotations, scalings and mirrors built on them.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "dravelin/src/entities/blocks.hpp"
#include "dravelin/src/entities/boxed.hpp"
#include "dravelin/src/entities/common.hpp"
#include "dravelin/src/entities/curves.hpp"
#include "dravelin/src/entities/dimensions.hpp"
#include "dravelin/src/entities/extended_parts.hpp"
#include "dravelin/src/entities/faces.hpp"
#include "dravelin/src/entities/hatch.hpp"
#include "dravelin/src/entities/interface.hpp"
#include "dravelin/src/entities/lines.hpp"
#include "dravelin/src/entities/lwpolyline.hpp"
#include "dravelin/src/entities/markers.hpp"
#include "dravelin/src/entities/meshes.hpp"
#include "dravelin/src/entities/mtext.hpp"
#include "dravelin/src/entities/polylines.hpp"
#include "dravelin/src/entities/splines.hpp"
#include "dravelin/src/entities/table_cells.hpp"
#include "dravelin/src/entities/text.hpp"
#include "dravelin/src/entities/viewport.hpp"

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

// The kinds whose records arrive with their own families. Until then they hold the common data
// and the few fields the document reads; the geometric operations leave them as they are and
// their box is the zero box, as for the kinds without geometry.
struct LeaderEntity {
  CadEntityCommon common;
  friend bool operator==(const LeaderEntity&, const LeaderEntity&) = default;
};
struct MultiLeaderEntity {
  CadEntityCommon common;
  friend bool operator==(const MultiLeaderEntity&, const MultiLeaderEntity&) = default;
};
struct MLineEntity {
  CadEntityCommon common;
  friend bool operator==(const MLineEntity&, const MLineEntity&) = default;
};
struct Mesh {
  CadEntityCommon common;
  friend bool operator==(const Mesh&, const Mesh&) = default;
};
struct RasterImage {
  CadEntityCommon common;
  std::string file_name;                  // taken from its image definition when empty
  std::optional<Handle> image_definition; // 340
  friend bool operator==(const RasterImage&, const RasterImage&) = default;
};
// 3DSOLID, REGION and BODY share this record; the kind alone tells them apart.
struct ModelerGeometry {
  CadEntityCommon common;
  friend bool operator==(const ModelerGeometry&, const ModelerGeometry&) = default;
};
struct Surface {
  CadEntityCommon common;
  std::uint8_t surface_kind = 0;  // 0 SURFACE ... 6 NURBSURFACE
  friend bool operator==(const Surface&, const Surface&) = default;
};
struct TableEntity {
  CadEntityCommon common;
  std::vector<std::vector<TableCell>> rows;
  std::uint64_t column_count = 0;
  std::vector<TableMergedRange> merged_ranges;
  friend bool operator==(const TableEntity&, const TableEntity&) = default;
};
// A feature control frame: its text drawn in frames along `direction`.
struct ToleranceEntity {
  CadEntityCommon common;
  std::string text;
  std::string dimension_style_name;
  Vector3 insertion_point;
  Vector3 direction{1.0, 0.0, 0.0};  // the frame's x axis
  Vector3 normal = kWorldZ;
  friend bool operator==(const ToleranceEntity&, const ToleranceEntity&) = default;
};
struct WipeoutEntity {
  CadEntityCommon common;
  friend bool operator==(const WipeoutEntity&, const WipeoutEntity&) = default;
};
// A shape of a shape file, placed like a text: the file is the one of its text style.
struct Shape {
  CadEntityCommon common;
  Vector3 insertion_point;  // OCS
  double size = 1.0;
  double rotation = 0.0;  // radians
  double width_factor = 1.0;
  double oblique_angle = 0.0;  // radians
  double thickness = 0.0;
  Vector3 normal = kWorldZ;
  std::string name;        // the shape's name in its file, when known
  std::string style_name;  // the text style that names the shape file, when known
  std::int32_t shape_number = 0;
  std::optional<Handle> style_handle;  // present once read, also when 0
  friend bool operator==(const Shape&, const Shape&) = default;
};
struct UnderlayEntity {
  CadEntityCommon common;
  std::uint8_t underlay_kind = 0;  // 0 PDF, 1 DWF, 2 DGN
  friend bool operator==(const UnderlayEntity&, const UnderlayEntity&) = default;
};
struct Ole2Frame {
  CadEntityCommon common;
  friend bool operator==(const Ole2Frame&, const Ole2Frame&) = default;
};
struct LightEntity {
  CadEntityCommon common;
  friend bool operator==(const LightEntity&, const LightEntity&) = default;
};
// One labelled point of a section symbol, with its offset vector from the point.
struct SectionLinePoint {
  std::string text;              // 1
  Vector3 location;              // 10/20/30
  double point_value = 0.0;      // 40
  Vector3 offset;                // 11/21/31
  std::uint8_t point_flag = 0;   // 280
  friend bool operator==(const SectionLinePoint&, const SectionLinePoint&) = default;
};
// The section symbol of a drawing view (AcDbViewSymbol, then AcDbSectionSymbol).
struct SectionLine {
  CadEntityCommon common;
  std::vector<SectionLinePoint> points;
  Handle hard_pointer_handle = 0;      // 340
  double view_symbol_real = 1.0;       // 40
  Handle soft_pointer_handle = 0;      // 330
  std::int32_t section_value1 = 0;     // first 90
  std::int32_t section_value2 = 0;     // second 90
  std::int32_t expected_point_count = 0;  // third 90
  std::uint16_t view_symbol_flags1 = 0;   // first AcDbViewSymbol 70
  std::uint16_t view_symbol_flags2 = 0;   // second AcDbViewSymbol 70
  std::uint16_t section_symbol_flags = 0; // AcDbSectionSymbol 70
  friend bool operator==(const SectionLine&, const SectionLine&) = default;
};
// The border of a drawing view on a layout (AcDbViewBorder): a rectangle in the XY plane.
struct DrawingView {
  CadEntityCommon common;
  Vector2 corner_min;       // first 10/20
  Vector2 corner_max;       // second 10/20
  Vector2 reference_point;  // third and fourth 40
  double scale = 1.0;       // first 40
  double rotation = 0.0;    // second 40, radians
  Handle soft_reference = 0;  // 330
  Handle hard_reference = 0;  // 340
  std::uint16_t flags = 0;    // 70
  friend bool operator==(const DrawingView&, const DrawingView&) = default;
};
struct ExtendedEntity {
  CadEntityCommon common;
  std::string dxf_name;  // the DXF type name of the record it carries
  Boxed<ExtendedEntityPart> part;  // boxed: a proxy's payloads would widen every entity
  friend bool operator==(const ExtendedEntity&, const ExtendedEntity&) = default;
};

class EntityType {
 public:
  using Record = std::variant<PointEntity, LineEntity, CircleEntity, ArcEntity, EllipseEntity, SimplePolyline3D,
                              Polyline2D, Polyline3D, LwPolyline, TextEntity, Boxed<MText>, SplineEntity,
                              Boxed<HelixEntity>, Boxed<DimensionType>, Boxed<Hatch>, Solid, Face3d, Insert, BlockBegin, BlockEnd,
                              RayEntity, XLineEntity, Boxed<Viewport>, AttributeDefinition, Attribute, LeaderEntity,
                              MultiLeaderEntity, MLineEntity, Mesh, RasterImage, ModelerGeometry, ModelerGeometry,
                              ModelerGeometry, Surface, TableEntity, ToleranceEntity, PolyfaceMesh, WipeoutEntity,
                              Shape, UnderlayEntity, SequenceEnd, Ole2Frame, PolygonMesh, LightEntity, SectionLine,
                              DrawingView, ExtendedEntity, UnknownEntity>;
  static_assert(std::variant_size_v<Record> == kEntityKindCount);
  // MTEXT, HELIX, DIMENSION, HATCH and VIEWPORT are held boxed, so that their large records do
  // not widen every entity.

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

  // --- The common data. None of these checks anything or drops the raw record. ---
  const std::string& layer() const noexcept { return common().layer; }
  void set_layer(std::string layer) noexcept { common_mut().layer = std::move(layer); }
  CadColor color() const noexcept { return common().color; }
  void set_color(CadColor c) noexcept { common_mut().color = c; }
  LineWeight line_weight() const noexcept { return common().line_weight; }
  void set_line_weight(LineWeight w) noexcept { common_mut().line_weight = w; }
  Transparency transparency() const noexcept { return common().transparency; }
  void set_transparency(Transparency t) noexcept { common_mut().transparency = t; }
  // For ATTDEF and ATTRIB also their own invisible flag, which set_invisible leaves alone.
  bool is_invisible() const noexcept;
  void set_invisible(bool invisible) noexcept { common_mut().invisible = invisible; }

  // --- Geometry. Kinds without geometry have the zero box and never change. ---
  BoundingBox bounding_box() const noexcept;
  void translate(const Vector3& offset) noexcept;
  // The kind's DXF type name (INSERT or MINSERT, POLYLINE for every heavy polyline form).
  std::string_view type_name() const noexcept;

  // The kind's transform as given: no check, whatever the matrix holds.
  void apply_matrix(const Matrix4& m) noexcept;

  // Rotations and scalings go to the kind's transform unchecked; a guarded form whose input is
  // unusable (not finite, a zero angle, an axis of squared length at most 2.22e-16) does
  // nothing. Angles in radians, by the right-hand rule.
  void rotate_about_origin_axis(const Vector3& axis, double angle) noexcept;
  void rotate_z_about_point(const Vector3& center, double angle) noexcept;
  void rotate_about_axis(const Vector3& center, const Vector3& axis, double angle) noexcept;
  void rotate_about_line(const Vector3& p1, const Vector3& p2, double angle) noexcept;
  void rotate_about_axis_spec(const RotationAxis& axis, double angle) noexcept;
  void rotate(const RotationAxis& axis, double angle) noexcept { rotate_about_axis_spec(axis, angle); }
  void rotate_axis_angle_at(const Vector3& axis, double angle, const Vector3& center) noexcept {
    rotate_about_axis(center, axis, angle);
  }
  void rotate_z_from_to(const Vector3& center, const Vector3& from, const Vector3& to) noexcept;
  void rotate_from_to(const Vector3& center, const Vector3& axis, const Vector3& from, const Vector3& to) noexcept;
  void scale_uniform(double factor) noexcept;
  void scale_xyz(const Vector3& factors) noexcept;
  void scale_xyz_about_point(const Vector3& factors, const Vector3& center) noexcept;

  // The checked transform: nothing at all for the exact identity or a matrix with an entry
  // that is not finite; else the kind's transform with its own handling of mirrors (text kept
  // readable, faces kept facing the same way, ...).
  void transform(const Matrix4& m) noexcept { transform_with_options(m, {}); }
  void transform_with_options(const Matrix4& m, const TransformOptions& options) noexcept;

  // Mirrors take the checked path with the default options.
  void mirror_x() noexcept;
  void mirror_y() noexcept;
  void mirror_z() noexcept;
  void mirror_about_line(const Vector3& p1, const Vector3& p2) noexcept;
  void mirror_line(const Vector3& p1, const Vector3& p2) noexcept { mirror_about_line(p1, p2); }
  void mirror_2d(const Vector3& p1, const Vector3& p2) noexcept { mirror_about_line(p1, p2); }
  void mirror_about_plane(const PlaneSpec& plane) noexcept;
  void mirror_plane(const PlaneSpec& plane) noexcept { mirror_about_plane(plane); }
  void mirror_about_point_normal(const Vector3& point, const Vector3& normal) noexcept;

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
