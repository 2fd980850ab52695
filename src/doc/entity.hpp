#pragma once
// The entity model: one `Entity` per drawing object, its common properties and the data of its
// kind. Fields are listed in declaration order, which is also the key order of the JSON form;
// field names are the JSON names. Angles are radians, counter-clockwise from +X.
//
// New kind data is zeroed (false, 0, empty) unless a default is stated beside the field.
//
// Reach kind data through `kind_if<T>` and `visit_kind` (see EntityKind below).

#include <array>
#include <cstddef>
#include <new>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "colour/color.hpp"
#include "doc/handle.hpp"
#include "geom/polyline.hpp"
#include "geom/spline.hpp"
#include "geom/vec.hpp"

namespace ovik::doc {

using colour::Color;
using geom::BulgeVertex;
using geom::Vec2;
using geom::Vec3;

// ---- common properties ------------------------------------------------------------------

struct LineweightByLayer { friend bool operator==(LineweightByLayer, LineweightByLayer) = default; };
struct LineweightByBlock { friend bool operator==(LineweightByBlock, LineweightByBlock) = default; };
struct LineweightDefault { friend bool operator==(LineweightDefault, LineweightDefault) = default; };
// An explicit weight in hundredths of a millimetre (25 is 0.25 mm).
struct LineweightMm100 {
  std::uint16_t mm100 = 0;
  friend bool operator==(LineweightMm100, LineweightMm100) = default;
};
using Lineweight = std::variant<LineweightByLayer, LineweightByBlock, LineweightDefault, LineweightMm100>;

struct TransparencyByLayer { friend bool operator==(TransparencyByLayer, TransparencyByLayer) = default; };
struct TransparencyByBlock { friend bool operator==(TransparencyByBlock, TransparencyByBlock) = default; };
// An explicit percentage; 0 is opaque.
struct TransparencyPercent {
  std::uint8_t percent = 0;
  friend bool operator==(TransparencyPercent, TransparencyPercent) = default;
};
using Transparency = std::variant<TransparencyByLayer, TransparencyByBlock, TransparencyPercent>;

// A named annotation scale.
struct AnnoScale {
  std::string name;
  double paperUnits = 1.0;
  double drawingUnits = 1.0;
  friend bool operator==(const AnnoScale&, const AnnoScale&) = default;
};

// The displacement of an entity's annotation at one scale.
struct AnnoOffset {
  std::string scale;
  Vec2 offset;
  friend bool operator==(const AnnoOffset&, const AnnoOffset&) = default;
};

// One DXF group kept as text: extended data, and the groups of records kept whole.
struct DxfGroup {
  std::int32_t code = 0;
  std::string value;
  friend bool operator==(const DxfGroup&, const DxfGroup&) = default;
};

// One group kept from the file read for the record-keeping layer, held as text.
struct RawDxfGroup {
  std::string text;
  std::int32_t code = 0;
  friend bool operator==(const RawDxfGroup&, const RawDxfGroup&) = default;
};

struct EntityCommon {
  std::string layer = "0";
  Color color = colour::ByLayer{};
  std::string linetype = "ByLayer";
  Lineweight lineweight = LineweightByLayer{};
  double ltscale = 1.0;
  Transparency transparency = TransparencyByLayer{};
  bool visible = true;
  double thickness = 0.0;
  Vec3 extrusion{0.0, 0.0, 1.0};
  std::string plotStyle = "ByLayer";
  std::vector<AnnoScale> annoScales;
  std::vector<AnnoOffset> annoOffsets;
  std::vector<DxfGroup> xdata;
  friend bool operator==(const EntityCommon&, const EntityCommon&) = default;
};

// ---- point and curve kinds -------------------------------------------------------------

struct Line {
  Vec3 a, b;
  friend bool operator==(const Line&, const Line&) = default;
};

struct Point {
  Vec3 p;
  double angle = 0.0;
  friend bool operator==(const Point&, const Point&) = default;
};

struct Circle {
  Vec3 center;
  double radius = 0.0;
  friend bool operator==(const Circle&, const Circle&) = default;
};

struct Arc {
  Vec3 center;
  double radius = 0.0;
  double start = 0.0;
  double end = 0.0;
  friend bool operator==(const Arc&, const Arc&) = default;
};

struct Ellipse {
  Vec3 center;
  Vec3 major;
  double ratio = 0.0;
  double start = 0.0;
  double end = 0.0;
  friend bool operator==(const Ellipse&, const Ellipse&) = default;
};

struct LwPolyline {
  std::vector<BulgeVertex> vertices;
  bool closed = false;
  double const_width = 0.0;
  double elevation = 0.0;
  bool plinegen = false;
  friend bool operator==(const LwPolyline&, const LwPolyline&) = default;
};

struct Polyline3d {
  std::vector<Vec3> points;
  bool closed = false;
  friend bool operator==(const Polyline3d&, const Polyline3d&) = default;
};

// The Spline kind holds the geometry's spline value directly.
using Spline = geom::Spline;

enum class HelixConstrain : std::uint8_t { TurnHeight, Turns, Height };

struct Helix {
  Vec3 center;
  double baseRadius = 0.0;
  double topRadius = 0.0;
  double height = 0.0;
  double turns = 0.0;
  double startAngle = 0.0;
  bool ccw = false;
  HelixConstrain constrain = HelixConstrain::TurnHeight;
  friend bool operator==(const Helix&, const Helix&) = default;
};

struct Ray {
  Vec3 base;
  Vec3 dir;
  friend bool operator==(const Ray&, const Ray&) = default;
};

struct XLine {
  Vec3 base;
  Vec3 dir;
  friend bool operator==(const XLine&, const XLine&) = default;
};

// ---- text, attribute and block reference kinds ----------------------------------------------

enum class HAlign : std::uint8_t { Left, Center, Right, Aligned, Middle, Fit };
enum class VAlign : std::uint8_t { Baseline, Bottom, Middle, Top };

struct Text {
  Vec3 insert;
  std::optional<Vec3> alignPt;
  double height = 0.0;
  std::string value;
  double rotation = 0.0;
  double widthFactor = 0.0;
  double oblique = 0.0;
  std::string style;
  HAlign halign = HAlign::Left;
  VAlign valign = VAlign::Baseline;
  friend bool operator==(const Text&, const Text&) = default;
};

enum class MTextColumnType : std::uint8_t { Static, Dynamic };

struct MTextColumns {
  MTextColumnType type = MTextColumnType::Static;
  std::uint16_t count = 0;
  double gutter = 0.0;
  double height = 0.0;
  bool autoHeight = false;
  std::vector<double> heights;
  bool flowReversed = false;
  friend bool operator==(const MTextColumns&, const MTextColumns&) = default;
};

struct MText {
  Vec3 insert;
  double height = 0.0;
  double width = 0.0;
  std::uint8_t attach = 0;
  double rotation = 0.0;
  std::string style;
  std::string contents;
  double lineSpacing = 0.0;
  bool lineSpacingExact = false;
  std::optional<MTextColumns> columns;
  friend bool operator==(const MText&, const MText&) = default;
};

// An attribute's own property overrides against its owner; absent takes the owner's.
struct AttribProps {
  std::optional<std::string> layer;
  std::optional<Color> color;
  std::optional<std::string> linetype;
  std::optional<Lineweight> lineweight;
  bool empty() const noexcept { return !layer && !color && !linetype && !lineweight; }
  friend bool operator==(const AttribProps&, const AttribProps&) = default;
};

struct AttribModes {
  bool verify = false;
  bool preset = false;
  bool lockPosition = false;
  bool any() const noexcept { return verify || preset || lockPosition; }
  friend bool operator==(const AttribModes&, const AttribModes&) = default;
};

struct AttribMultiline {
  MText mtext;
  std::string readAs;
  friend bool operator==(const AttribMultiline&, const AttribMultiline&) = default;
};

// An attribute definition, and an attribute value attached to a block reference.
struct Attrib {
  std::string tag;
  Text text;
  bool invisible = false;
  bool constant = false;
  std::string prompt;
  AttribProps props;
  std::optional<AttribMultiline> multiline;
  AttribModes modes;
  friend bool operator==(const Attrib&, const Attrib&) = default;
};

// The AttDef kind holds exactly an attribute record.
using AttDef = Attrib;

struct InsertClip {
  std::vector<Vec2> points;
  bool enabled = false;
  bool inverted = false;
  friend bool operator==(const InsertClip&, const InsertClip&) = default;
};

struct Insert {
  std::string block;
  Vec3 insert;
  Vec3 scale{1.0, 1.0, 1.0};
  double rotation = 0.0;
  std::vector<Attrib> attribs;
  std::uint32_t cols = 1;
  std::uint32_t rows = 1;
  double colSpacing = 0.0;
  double rowSpacing = 0.0;
  std::optional<InsertClip> clip;
  friend bool operator==(const Insert&, const Insert&) = default;
};

// ---- dimension, leader and multileader kinds ------------------------------------------------

struct DimLinear { double rotation = 0.0; friend bool operator==(DimLinear, DimLinear) = default; };
struct DimAligned { friend bool operator==(DimAligned, DimAligned) = default; };
struct DimAngular { friend bool operator==(DimAngular, DimAngular) = default; };
struct DimAngular3P { friend bool operator==(DimAngular3P, DimAngular3P) = default; };
struct DimDiameter { friend bool operator==(DimDiameter, DimDiameter) = default; };
struct DimRadius { friend bool operator==(DimRadius, DimRadius) = default; };
struct DimOrdinate { bool x_type = false; friend bool operator==(DimOrdinate, DimOrdinate) = default; };
struct DimArcLength { friend bool operator==(DimArcLength, DimArcLength) = default; };
using DimKind = std::variant<DimLinear, DimAligned, DimAngular, DimAngular3P, DimDiameter, DimRadius,
                             DimOrdinate, DimArcLength>;

struct SnapStart { friend bool operator==(SnapStart, SnapStart) = default; };
struct SnapEnd { friend bool operator==(SnapEnd, SnapEnd) = default; };
struct SnapMid { friend bool operator==(SnapMid, SnapMid) = default; };
struct SnapOnCircle { double angle = 0.0; friend bool operator==(SnapOnCircle, SnapOnCircle) = default; };
struct SnapIntersection { Handle other; friend bool operator==(SnapIntersection, SnapIntersection) = default; };
struct SnapVertex { std::uint64_t index = 0; friend bool operator==(SnapVertex, SnapVertex) = default; };
using AssocSnap = std::variant<SnapStart, SnapEnd, SnapMid, SnapOnCircle, SnapIntersection, SnapVertex>;

// Binds one definition point ("defpt", "p13" ... "p16") to a point of another object.
struct DimAssoc {
  AssocSnap snap;
  std::string point;
  Handle handle;
  friend bool operator==(const DimAssoc&, const DimAssoc&) = default;
};

struct DimJogged {
  Vec3 center;
  Vec3 jog;
  friend bool operator==(const DimJogged&, const DimJogged&) = default;
};

struct DimBreak {
  std::vector<Handle> objects;
  Vec3 at;
  double size = 0.0;
  bool auto_ = false;  // JSON key "auto"
  friend bool operator==(const DimBreak&, const DimBreak&) = default;
};

struct DimInspect {
  std::uint8_t shape = 0;
  std::string label;
  std::string rate;
  friend bool operator==(const DimInspect&, const DimInspect&) = default;
};

struct DimMarks {
  std::optional<double> oblique;
  std::optional<Vec3> jogLine;
  std::optional<DimJogged> jogged;
  std::vector<DimBreak> breaks;
  std::optional<DimInspect> inspect;
  bool any() const noexcept { return oblique || jogLine || jogged || !breaks.empty() || inspect; }
  friend bool operator==(const DimMarks&, const DimMarks&) = default;
};

// A dimension-style override value as given in JSON: a number, a text or a boolean.
// Integers and reals are kept apart so values write back as they came.
using DimOverrideValue = std::variant<bool, std::int64_t, double, std::string>;

struct Dimension {
  DimKind kind = DimLinear{};
  Vec3 defpt;
  Vec3 textMid;
  Vec3 p13, p14, p15, p16;
  std::string text;
  std::string style;
  double measurement = 0.0;
  double textRotation = 0.0;
  bool userTextPos = false;
  std::optional<std::string> block;
  Vec3 insertionPoint;
  // Dimension-variable name -> value, ordered by name.
  std::map<std::string, DimOverrideValue> overrides;
  std::vector<DimAssoc> assoc;
  DimMarks marks;
  friend bool operator==(const Dimension&, const Dimension&) = default;
};

struct Leader {
  std::vector<Vec3> vertices;
  std::string style;
  bool arrow = false;
  bool spline = false;
  friend bool operator==(const Leader&, const Leader&) = default;
};

struct MLeaderRoot {
  Vec3 landing;
  double dogleg = 0.0;
  std::vector<std::vector<Vec3>> leaders;
  friend bool operator==(const MLeaderRoot&, const MLeaderRoot&) = default;
};

struct MLeader {
  std::vector<MLeaderRoot> roots;
  std::optional<MText> text;
  std::string style = "Standard";
  double arrowSize = 1.0;
  bool spline = false;
  std::vector<Insert> blocks;
  std::optional<bool> annotative;
  std::optional<Color> leaderColor;
  std::optional<std::string> leaderLinetype;
  std::optional<std::string> arrow;
  std::optional<bool> textFrame;
  std::vector<double> scaleContexts;
  std::optional<double> landingGap;
  friend bool operator==(const MLeader&, const MLeader&) = default;
};

// ---- area and surface kinds -----------------------------------------------------------------

// One closed boundary loop of a hatch, multi-polygon or region: the piece from the last vertex
// back to the first uses the last vertex's bulge.
struct BoundaryLoop {
  std::vector<BulgeVertex> vertices;
  bool outer = false;
  std::optional<std::int64_t> boundary_flags;
  std::vector<Handle> sources;
  friend bool operator==(const BoundaryLoop&, const BoundaryLoop&) = default;
};

// One line family of a hatch pattern. Dashes: positive dash, negative gap, 0 dot.
struct PatternLine {
  double angle = 0.0;
  Vec2 origin;
  Vec2 delta;
  std::vector<double> dashes;
  friend bool operator==(const PatternLine&, const PatternLine&) = default;
};

struct Gradient {
  std::string name;
  Color color1 = colour::ByLayer{};
  Color color2 = colour::ByLayer{};
  double angle = 0.0;
  bool centered = false;
  friend bool operator==(const Gradient&, const Gradient&) = default;
};

struct Hatch {
  std::string pattern;
  bool solid = false;
  std::vector<BoundaryLoop> loops;
  double scale = 0.0;
  double angle = 0.0;
  bool associative = false;
  std::uint8_t style = 0;  // 0 normal, 1 outer, 2 ignore
  double elevation = 0.0;
  std::optional<Gradient> gradient;
  Vec2 origin;
  std::optional<Color> background;
  std::vector<PatternLine> patternLines;
  friend bool operator==(const Hatch&, const Hatch&) = default;
};

struct MPolygon {
  std::vector<BoundaryLoop> loops;
  std::string pattern;
  bool solid = false;
  bool fill = false;
  double scale = 0.0;
  double angle = 0.0;
  Vec2 origin;
  double elevation = 0.0;
  std::vector<PatternLine> patternLines;
  friend bool operator==(const MPolygon&, const MPolygon&) = default;
};

struct Region {
  std::vector<BoundaryLoop> loops;
  friend bool operator==(const Region&, const Region&) = default;
};

// Corners in the order of the DXF record: filled as 1, 2, 4, 3; a triangle repeats corner 3.
struct Solid {
  std::array<Vec3, 4> corners{};
  friend bool operator==(const Solid&, const Solid&) = default;
};

struct Trace {
  std::array<Vec3, 4> corners{};
  friend bool operator==(const Trace&, const Trace&) = default;
};

struct Face3d {
  std::array<Vec3, 4> corners{};
  std::uint8_t hidden_edges = 0;  // bit i: edge i invisible
  friend bool operator==(const Face3d&, const Face3d&) = default;
};

// Four 1-based vertex numbers; a negative number hides the edge starting at that corner; a
// fourth number of 0 makes a triangle.
using PolyfaceFace = std::array<std::int32_t, 4>;

struct PolyfaceMesh {
  std::vector<Vec3> vertices;
  std::vector<PolyfaceFace> faces;
  friend bool operator==(const PolyfaceMesh&, const PolyfaceMesh&) = default;
};

struct Wipeout {
  std::vector<Vec2> boundary;
  friend bool operator==(const Wipeout&, const Wipeout&) = default;
};

// ---- multiline, viewport, image, underlay, table, tolerance, kept records -------------------

struct MLineElement {
  double offset = 0.0;
  Color color = colour::ByLayer{};
  std::string linetype = "ByLayer";
  friend bool operator==(const MLineElement&, const MLineElement&) = default;
};

struct MLineCap {
  bool line = false;
  bool outerArc = false;
  bool innerArcs = false;
  double angle = 0.0;
  friend bool operator==(const MLineCap&, const MLineCap&) = default;
};

struct MLineStyle {
  std::string name;
  std::string description;
  std::vector<MLineElement> elements;
  MLineCap startCaps;
  MLineCap endCaps;
  bool joints = false;
  std::optional<Color> fill;
  friend bool operator==(const MLineStyle&, const MLineStyle&) = default;
};

enum class MLineJust : std::uint8_t { Top, Zero, Bottom };

// A stretch [start, end] of one element line (an index into the style's elements) not drawn.
struct MLineCut {
  std::uint32_t element = 0;
  double start = 0.0;
  double end = 0.0;
  friend bool operator==(const MLineCut&, const MLineCut&) = default;
};

struct MLineVertex {
  Vec3 p;
  std::vector<MLineCut> cuts;
  friend bool operator==(const MLineVertex&, const MLineVertex&) = default;
};

struct MLine {
  std::string style;
  MLineStyle def;
  double scale = 0.0;
  MLineJust justification = MLineJust::Top;
  bool closed = false;
  bool noStartCaps = false;
  bool noEndCaps = false;
  std::vector<MLineVertex> vertices;
  friend bool operator==(const MLine&, const MLine&) = default;
};

struct Viewport {
  Vec3 center;
  double width = 0.0;
  double height = 0.0;
  Vec2 viewCenter;
  double viewHeight = 0.0;
  std::uint32_t id = 0;
  bool locked = false;
  std::vector<std::string> frozenLayers;
  std::vector<std::pair<std::string, Color>> layerColors;
  std::optional<Handle> clip;
  bool on = false;
  double twist = 0.0;
  std::optional<std::string> annoScale;
  friend bool operator==(const Viewport&, const Viewport&) = default;
};

struct Image {
  Vec3 insert;
  Vec3 u;
  Vec3 v;
  Vec2 size;
  std::string path;
  std::string name;
  std::vector<Vec2> clip;
  bool clipping = false;
  std::uint16_t display = 0;
  std::uint8_t brightness = 0;
  std::uint8_t contrast = 0;
  std::uint8_t fade = 0;
  Vec2 pixelSize;
  std::uint8_t resolutionUnits = 0;
  friend bool operator==(const Image&, const Image&) = default;
};

struct PdfUnderlay {
  Vec3 insert;
  Vec3 u;
  Vec3 v;
  std::string path;
  std::uint32_t page = 0;
  std::string name;
  Vec2 size;
  bool sized = false;
  std::vector<Vec2> clip;
  bool clipping = false;
  bool on = false;
  bool background = false;
  std::uint8_t contrast = 0;
  std::uint8_t fade = 0;
  friend bool operator==(const PdfUnderlay&, const PdfUnderlay&) = default;
};

// The span of a merged cell: rows first, then columns.
struct CellSpan {
  std::uint32_t rows = 1;
  std::uint32_t cols = 1;
  friend bool operator==(const CellSpan&, const CellSpan&) = default;
};

struct TableCell {
  std::string text;
  std::optional<CellSpan> merged;
  std::string style;
  std::optional<std::string> formula;
  std::optional<double> textHeight;
  std::optional<std::uint8_t> align;
  friend bool operator==(const TableCell&, const TableCell&) = default;
};

enum class TableBreakDirection : std::uint8_t { Right, Left, Down };

struct TableBreak {
  bool enabled = false;
  TableBreakDirection direction = TableBreakDirection::Right;
  bool repeatTop = false;
  bool repeatBottom = false;
  double height = 0.0;
  std::vector<double> heights;
  double spacing = 0.0;
  std::vector<Vec2> offsets;
  friend bool operator==(const TableBreak&, const TableBreak&) = default;
};

struct TableDataLink {
  std::string path;
  std::uint64_t startRow = 0;
  friend bool operator==(const TableDataLink&, const TableDataLink&) = default;
};

struct Table {
  Vec3 insert;
  std::vector<double> colWidths;
  std::vector<double> rowHeights;
  std::vector<std::vector<TableCell>> cells;  // rows of cells; rows may be ragged
  std::string style = "Standard";
  double textHeight = 0.18;
  bool title = false;
  bool header = false;
  std::vector<std::string> rowStyles;
  std::optional<TableBreak> breaks;
  std::optional<TableDataLink> dataLink;
  friend bool operator==(const Table&, const Table&) = default;
};

struct Tolerance {
  Vec3 insert;
  Vec3 dir;
  std::string style;
  std::string text;
  friend bool operator==(const Tolerance&, const Tolerance&) = default;
};

struct Entity;

// A record of a type kept without modelling; `graphics` are the entities decoded from its
// proxy graphics, used to show, select and measure it.
struct Unknown {
  std::string dxf_type;
  std::vector<DxfGroup> tags;
  std::vector<Entity> graphics;
  bool operator==(const Unknown&) const;
};

// ---- the kind holder ----------------------------------------------------------------------

// Kind indexes by name, in the fixed kind order (kind indexes and per-kind tables follow it).
enum class KindIndex : std::uint8_t {
  Line, Point, Circle, Arc, Ellipse, LwPolyline, Polyline3d, Spline, Helix, Ray, XLine, Text, MText,
  AttDef, Insert, Dimension, MLine, Leader, MLeader, Hatch, MPolygon, Solid, Trace, Face3d,
  PolyfaceMesh, Region, Viewport, Image, PdfUnderlay, Wipeout, Table, Tolerance, Unknown
};

inline constexpr std::size_t kKindCount = 33;

namespace detail {
// Which kind a data type is, and whether it is held in place (small kinds) or on the heap.
template <class T> struct KindOf;
#define OVIK_KIND(T, I, INPLACE)                                     \
  template <> struct KindOf<T> {                                     \
    static constexpr KindIndex index = KindIndex::I;                 \
    static constexpr bool in_place = INPLACE;                        \
  };
OVIK_KIND(Line, Line, true)
OVIK_KIND(Point, Point, true)
OVIK_KIND(Circle, Circle, true)
OVIK_KIND(Arc, Arc, true)
OVIK_KIND(Ellipse, Ellipse, false)
OVIK_KIND(LwPolyline, LwPolyline, true)
OVIK_KIND(Polyline3d, Polyline3d, true)
OVIK_KIND(geom::Spline, Spline, false)
OVIK_KIND(Helix, Helix, false)
OVIK_KIND(Ray, Ray, true)
OVIK_KIND(XLine, XLine, true)
OVIK_KIND(Text, Text, false)
OVIK_KIND(MText, MText, false)
OVIK_KIND(Attrib, AttDef, false)
OVIK_KIND(Insert, Insert, false)
OVIK_KIND(Dimension, Dimension, false)
OVIK_KIND(MLine, MLine, false)
OVIK_KIND(Leader, Leader, false)
OVIK_KIND(MLeader, MLeader, false)
OVIK_KIND(Hatch, Hatch, false)
OVIK_KIND(MPolygon, MPolygon, false)
OVIK_KIND(Solid, Solid, false)
OVIK_KIND(Trace, Trace, false)
OVIK_KIND(Face3d, Face3d, false)
OVIK_KIND(PolyfaceMesh, PolyfaceMesh, false)
OVIK_KIND(Region, Region, false)
OVIK_KIND(Viewport, Viewport, false)
OVIK_KIND(Image, Image, false)
OVIK_KIND(PdfUnderlay, PdfUnderlay, false)
OVIK_KIND(Wipeout, Wipeout, false)
OVIK_KIND(Table, Table, false)
OVIK_KIND(Tolerance, Tolerance, false)
OVIK_KIND(Unknown, Unknown, false)
#undef OVIK_KIND
}  // namespace detail

// The kind of an entity and its data: one of the 33 kinds. Small kinds are held in place and
// the others on the heap, so the holder stays small; copying, moving, destroying and comparing
// are done in one place (entity.cpp) instead of being instantiated by every user.
// Reach the data with `kind_if<T>` and `visit_kind`; make a holder with `make_kind`.
class EntityKind {
 public:
  static constexpr std::size_t kInPlaceSize = 56;

  EntityKind() noexcept;  // a zeroed Line
  EntityKind(const EntityKind& o);
  EntityKind(EntityKind&& o) noexcept;
  EntityKind& operator=(const EntityKind& o);
  EntityKind& operator=(EntityKind&& o) noexcept;
  ~EntityKind();

  template <class T, class D = std::decay_t<T>>
    requires requires { detail::KindOf<D>::index; }
  explicit EntityKind(T&& value) : tag_(detail::KindOf<D>::index) {
    if constexpr (detail::KindOf<D>::in_place) {
      static_assert(sizeof(D) <= kInPlaceSize && alignof(D) <= 8, "in-place kind too large");
      ::new (static_cast<void*>(storage_)) D(std::forward<T>(value));
    } else {
      heap_ = new D(std::forward<T>(value));
    }
  }

  KindIndex index() const noexcept { return tag_; }

  template <class T>
  const T* get_if() const noexcept {
    if (tag_ != detail::KindOf<T>::index) return nullptr;
    if constexpr (detail::KindOf<T>::in_place) return std::launder(reinterpret_cast<const T*>(storage_));
    else return static_cast<const T*>(heap_);
  }
  template <class T>
  T* get_if() noexcept {
    return const_cast<T*>(static_cast<const EntityKind*>(this)->get_if<T>());
  }

  friend bool operator==(const EntityKind& a, const EntityKind& b);

 private:
  void destroy() noexcept;
  void copy_from(const EntityKind& o);
  void move_from(EntityKind& o) noexcept;

  KindIndex tag_;
  union {
    alignas(8) unsigned char storage_[kInPlaceSize];
    void* heap_;
  };
};

struct Entity {
  Handle handle;
  EntityCommon common;
  EntityKind kind;
  // Groups kept from the file read for the record-keeping layer (replaced whole, never edited).
  std::vector<RawDxfGroup> raw_groups;
  friend bool operator==(const Entity&, const Entity&) = default;
};

inline bool Unknown::operator==(const Unknown& o) const {
  return dxf_type == o.dxf_type && tags == o.tags && graphics == o.graphics;
}

// ---- access helpers ---------------------------------------------------------------------

// The kind data of type T, or null when the entity is of another kind.
// Note: AttDef and Attrib are one type, so kind_if<AttDef> is the attribute-definition kind.
template <class T>
const T* kind_if(const EntityKind& k) noexcept { return k.get_if<T>(); }
template <class T>
T* kind_if(EntityKind& k) noexcept { return k.get_if<T>(); }

// Makes the holder from plain kind data.
template <class T>
EntityKind make_kind(T&& value) { return EntityKind(std::forward<T>(value)); }

inline KindIndex kind_index(const EntityKind& k) noexcept { return k.index(); }

namespace detail {
template <class K, class F>
decltype(auto) visit_kind_impl(F&& f, K& k) {
  switch (k.index()) {
    case KindIndex::Line: return f(*k.template get_if<Line>());
    case KindIndex::Point: return f(*k.template get_if<Point>());
    case KindIndex::Circle: return f(*k.template get_if<Circle>());
    case KindIndex::Arc: return f(*k.template get_if<Arc>());
    case KindIndex::Ellipse: return f(*k.template get_if<Ellipse>());
    case KindIndex::LwPolyline: return f(*k.template get_if<LwPolyline>());
    case KindIndex::Polyline3d: return f(*k.template get_if<Polyline3d>());
    case KindIndex::Spline: return f(*k.template get_if<geom::Spline>());
    case KindIndex::Helix: return f(*k.template get_if<Helix>());
    case KindIndex::Ray: return f(*k.template get_if<Ray>());
    case KindIndex::XLine: return f(*k.template get_if<XLine>());
    case KindIndex::Text: return f(*k.template get_if<Text>());
    case KindIndex::MText: return f(*k.template get_if<MText>());
    case KindIndex::AttDef: return f(*k.template get_if<Attrib>());
    case KindIndex::Insert: return f(*k.template get_if<Insert>());
    case KindIndex::Dimension: return f(*k.template get_if<Dimension>());
    case KindIndex::MLine: return f(*k.template get_if<MLine>());
    case KindIndex::Leader: return f(*k.template get_if<Leader>());
    case KindIndex::MLeader: return f(*k.template get_if<MLeader>());
    case KindIndex::Hatch: return f(*k.template get_if<Hatch>());
    case KindIndex::MPolygon: return f(*k.template get_if<MPolygon>());
    case KindIndex::Solid: return f(*k.template get_if<Solid>());
    case KindIndex::Trace: return f(*k.template get_if<Trace>());
    case KindIndex::Face3d: return f(*k.template get_if<Face3d>());
    case KindIndex::PolyfaceMesh: return f(*k.template get_if<PolyfaceMesh>());
    case KindIndex::Region: return f(*k.template get_if<Region>());
    case KindIndex::Viewport: return f(*k.template get_if<Viewport>());
    case KindIndex::Image: return f(*k.template get_if<Image>());
    case KindIndex::PdfUnderlay: return f(*k.template get_if<PdfUnderlay>());
    case KindIndex::Wipeout: return f(*k.template get_if<Wipeout>());
    case KindIndex::Table: return f(*k.template get_if<Table>());
    case KindIndex::Tolerance: return f(*k.template get_if<Tolerance>());
    case KindIndex::Unknown: break;
  }
  return f(*k.template get_if<Unknown>());
}
}  // namespace detail

// Calls f with the kind data (every kind's data type must be accepted by f).
template <class F>
decltype(auto) visit_kind(F&& f, const EntityKind& k) { return detail::visit_kind_impl(std::forward<F>(f), k); }
template <class F>
decltype(auto) visit_kind(F&& f, EntityKind& k) { return detail::visit_kind_impl(std::forward<F>(f), k); }

// ---- record operations ----------------------------------------------------------------------

EntityCommon entity_common_default();
// An entity of this kind with default common properties.
Entity entity_from_kind(EntityKind kind, Handle handle = Handle{});

// "ByLayer", "ByBlock", "Default" or the weight in mm with two decimals ("0.25 mm").
std::string lineweight_name(const Lineweight& lw);
// "ByLayer", "ByBlock" or the percentage in decimal digits.
std::string transparency_text(const Transparency& t);
// -1 ByLayer, -2 ByBlock, -3 Default, else the weight capped at 211.
std::int16_t lineweight_dxf_code(const Lineweight& lw);

std::string_view kind_display_name(const EntityKind& k);
std::string_view kind_json_tag(const EntityKind& k);
// The DXF record type; an Unknown entity's own type.
std::string_view kind_dxf_type(const EntityKind& k);
std::string_view kind_display_name(KindIndex k);
std::string_view kind_json_tag(KindIndex k);

// ---- annotation scales of an entity -------------------------------------------------------

AnnoScale anno_scale_new(std::string_view name, double paper_units, double drawing_units);
// drawingUnits / paperUnits when both and the quotient are positive and finite, else 1.
double anno_factor(const AnnoScale& s) noexcept;
// |factor − x| <= max(factor, |x|, 1e-12) × 1e-9; a NaN x never matches.
bool anno_factor_matches(const AnnoScale& s, double x) noexcept;
// The offset of the first annoOffsets entry for that scale name (ASCII case-insensitive), or (0, 0).
Vec2 anno_offset_at(const EntityCommon& c, std::string_view scale_name);
bool has_anno_scale_named(const EntityCommon& c, std::string_view scale_name);
const AnnoScale* anno_scale_with_factor(const EntityCommon& c, double factor);
bool has_anno_scale_factor(const EntityCommon& c, double factor);

// ---- entity tests used by filters, purge, renaming and boundary collection -----------------

bool entity_on_layer(const Entity& e, std::string_view layer);
// A block reference of block `block` (ASCII case-insensitive).
bool entity_references_block(const Entity& e, std::string_view block);
// A kept record any of whose proxy-graphics entities is on the layer.
bool proxy_graphics_on_layer(const Entity& e, std::string_view layer);
bool is_associative_hatch(const Entity& e);
bool is_not_hatch(const Entity& e);
// The handle and a copy of the vertices of a closed lightweight polyline.
std::optional<std::pair<Handle, std::vector<BulgeVertex>>> closed_lwpolyline_vertices(const Entity& e);

// In a kept DIMENSION record's groups: the value of the first group 2 inside the
// "AcDbDimension" subclass (up to the next group 100), the name of the dimension's block.
std::optional<std::string> raw_dimension_block_name(std::span<const DxfGroup> groups);

}  // namespace ovik::doc
