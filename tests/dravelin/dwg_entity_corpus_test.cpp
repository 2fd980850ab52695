// The entity records of the corpus drawings decoded one by one, through the handle map, and
// compared with the same handle's entity in the drawing's DXF twin: kind, coordinates, radii,
// angles and bulges within 1e-9, texts, block names and attributes, spline data, dimensions,
// hatches and viewports.

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <stdexcept>
#include <numbers>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "dravelin/src/io/code_page.hpp"
#include "dravelin/src/io/dwg/builder/type_codes.hpp"
#include "dravelin/src/io/dwg/common_data.hpp"
#include "dravelin/src/io/dwg/dwg_read.hpp"
#include "dravelin/src/io/dwg/handle_map.hpp"
#include "dravelin/src/io/dwg/object_dispatch.hpp"
#include "dravelin/src/io/dwg/record_access.hpp"
#include "dravelin/src/io/dwg/section_extract.hpp"
#include "dravelin/src/io/dwg/table_records.hpp"
#include "dravelin/src/io/dxf/reader/version_names.hpp"
#include "test_files.hpp"

using namespace dravelin;

namespace dwg_entity_corpus {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using Groups = std::vector<std::pair<int, std::string>>;

fs::path corpus_dir() { return ovik_test::corpus_dxf_dir().parent_path(); }

Bytes file_bytes(const fs::path& p) {
  const std::string s = ovik_test::read_file_bytes(p);
  return Bytes(s.begin(), s.end());
}

// The entities of a text DXF's ENTITIES and BLOCKS sections: kind and groups, by handle.
struct TwinEntity {
  std::string kind;
  Groups groups;
  std::vector<std::string> all(int code) const {
    std::vector<std::string> out;
    for (const auto& [c, v] : groups)
      if (c == code) out.push_back(v);
    return out;
  }
  bool has(int code) const { return !all(code).empty(); }
  // The owner: the 330 outside the reactor group.
  std::uint64_t owner() const {
    bool in_group = false;
    for (const auto& [c, v] : groups) {
      if (c == 102) in_group = v.starts_with("{");
      else if (c == 330 && !in_group) return std::strtoull(v.c_str(), nullptr, 16);
    }
    return 0;
  }
  std::string first(int code, std::string fallback = "") const {
    const auto v = all(code);
    return v.empty() ? fallback : v.front();
  }
  double real(int code, double fallback = 0.0) const {
    const auto v = all(code);
    return v.empty() ? fallback : std::strtod(v.front().c_str(), nullptr);
  }
  Vector3 point(int code) const { return {real(code), real(code + 10), real(code + 20)}; }
  // Every point of a repeated group, in order.
  std::vector<Vector3> points(int code) const {
    const auto x = all(code), y = all(code + 10), z = all(code + 20);
    std::vector<Vector3> out;
    for (std::size_t i = 0; i < x.size() && i < y.size() && i < z.size(); ++i)
      out.push_back({std::strtod(x[i].c_str(), nullptr), std::strtod(y[i].c_str(), nullptr),
                     std::strtod(z[i].c_str(), nullptr)});
    return out;
  }
};

// Twins before 2007 are written in their drawing's code page (ANSI_1252 for all of them).
std::map<std::uint64_t, TwinEntity> twin_entities(const std::string& text, bool code_page_text) {
  std::istringstream in(text);
  Groups pairs;
  std::string code, value;
  const TextEncoding cp = TextEncoding::standard(StandardEncoding::Windows1252);
  while (std::getline(in, code) && std::getline(in, value)) {
    while (!value.empty() && value.back() == '\r') value.pop_back();
    if (code_page_text) value = decode_with_code_page(cp, value).text;
    value = expand_unicode_escapes(value);  // some twins escape what their code page lacks
    pairs.emplace_back(std::atoi(code.c_str()), value);
  }
  std::map<std::uint64_t, TwinEntity> out;
  std::string section;
  for (std::size_t i = 0; i + 1 < pairs.size(); ++i) {
    if (pairs[i].first != 0) continue;
    if (pairs[i].second == "SECTION") section = pairs[i + 1].second;
    if (section != "ENTITIES" && section != "BLOCKS") continue;
    if (pairs[i + 1].first != 5) continue;
    TwinEntity e;
    e.kind = pairs[i].second;
    for (std::size_t j = i + 1; j < pairs.size() && pairs[j].first != 0; ++j) e.groups.push_back(pairs[j]);
    out[std::strtoull(pairs[i + 1].second.c_str(), nullptr, 16)] = std::move(e);
  }
  return out;
}

struct OpenedFile {
  DwgReadContext context;
  DwgHandleNames names;
  DwgClassMaps classes;
};

OpenedFile open_file(const Bytes& bytes) {
  DwgReader reader;
  reader.input = std::make_shared<const std::vector<std::uint8_t>>(bytes);
  reader.position = 6;
  const auto vc = version_class_of_text(std::string_view(reinterpret_cast<const char*>(bytes.data()), 6));
  auto fh = read_dwg_file_header(reader, *vc);
  EXPECT_TRUE(fh.has_value());
  std::unordered_map<std::uint64_t, std::uint64_t> map;
  for (const auto& [h, offset] : read_handle_map(extract_section(reader, *fh, "AcDb:Handles").value()))
    map.emplace(h, static_cast<std::uint64_t>(offset - fh->object_data_offset));
  auto objects = extract_section(reader, *fh, "AcDb:AcDbObjects").value();
  const CadVersion v = parse_acad_version_or_unknown(fh->version_text);
  auto context = new_read_context_with_code_page(std::move(objects), v, std::move(map),
                                                 encoding_of_code_page_index(fh->code_page));
  OpenedFile f{std::move(*context), {}, {}};
  DwgReader whole;
  whole.input = std::make_shared<const std::vector<std::uint8_t>>(bytes);
  const auto read = read_dwg_document(whole);
  EXPECT_TRUE(read.has_value());
  for (const DxfClass& k : read->first.classes) {
    const auto n = static_cast<std::uint16_t>(k.class_number);
    if (k.is_an_entity) f.classes.entity_class_numbers.insert(n);
    f.classes.dxf_names[n] = k.dxf_name;
    f.classes.class_names[n] = k.class_name;
  }
  const DwgReadContext& c = f.context;
  for (const auto& [h, offset] : c.handle_map) {
    auto opened = open_object_record_at(c, offset);
    if (!opened) continue;
    auto& [type, r] = *opened;
    if (type != 49 && type != 51 && type != 53 && type != 69) continue;
    (void)read_common_object_data(c, r, type);
    if (type == 51) f.names.layers[h] = read_dwg_layer_record(r, c.version_class, c.version).name;
    if (type == 53) f.names.text_styles[h] = read_dwg_style_record(r, c.version_class).name;
    if (type == 49) f.names.block_records[h] = read_dwg_block_header_record(r, c.version_class).name;
    if (type == 69) f.names.dim_styles[h] = read_dwg_dimstyle_record(r, c.version_class).name;
  }
  return f;
}

// The fixed codes that some class-numbered records stand for, as the builder maps them.
std::uint16_t type_code_of(const DwgClassMaps& classes, std::uint16_t type) {
  const auto it = classes.dxf_names.find(type);
  if (type < 500 || it == classes.dxf_names.end()) return type;
  return class_name_to_type_code(it->second).value_or(type);
}

bool same_name(std::string a, std::string b) {
  for (char& ch : a) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  for (char& ch : b) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return a == b;
}

void near(double got, double want, const std::string& what) {
  EXPECT_LE(std::abs(got - want), 1e-9 * std::max(1.0, std::abs(want))) << what << ": " << got << " vs " << want;
}
void near(const Vector3& got, const Vector3& want, const std::string& what) {
  near(got.x, want.x, what + ".x");
  near(got.y, want.y, what + ".y");
  near(got.z, want.z, what + ".z");
}
// DXF angles are degrees.
void near_angle(double radians, double degrees, const std::string& what) {
  near(radians * 180.0 / std::numbers::pi, degrees, what);
}

template <class T>
const T& as(const EntityType& e) {
  const T* p = std::get_if<T>(&e.record());
  if (!p) throw std::runtime_error("entity of kind " + std::to_string(static_cast<int>(e.kind())));
  return *p;
}

// The kind (the low bits of 70 and its ordinate bit), style, block, text, text midpoint, the
// kind's points under their groups, the rotation of a linear dimension; an ordinate dimension's
// measurement from its origin.
void compare_dimension(const DimensionType& d, const TwinEntity& t, const DwgHandleNames& names) {
  const DimensionGeometry& g = dimension_geometry(d);
  const int flags = static_cast<int>(t.real(70));
  static constexpr std::size_t kIndexOfType[] = {1, 0, 4, 3, 2, 5, 6};
  if (t.kind == "ARC_DIMENSION") {
    EXPECT_TRUE(std::holds_alternative<ArcDimension>(d.kind));
  } else {
    EXPECT_EQ(d.kind.index(), kIndexOfType[flags & 7]);
  }
  EXPECT_EQ(g.user_text_position, (flags & 128) != 0);
  EXPECT_EQ((g.dwg_flags & 2) != 0, (flags & 32) != 0);  // the block is the dimension's own
  EXPECT_EQ(g.style_name, t.first(3, "Standard"));
  EXPECT_TRUE(g.block_name.starts_with("*D")) << g.block_name;
  EXPECT_TRUE(std::ranges::any_of(names.block_records, [&](const auto& b) { return b.second == g.block_name; }));
  EXPECT_EQ(effective_text(g).value_or(""), t.first(1));
  near(g.text_middle_point, t.point(11), "text midpoint");
  std::map<int, Vector3> points;
  std::visit(
      [&](const auto& k) {
        using K = std::remove_cvref_t<decltype(k)>;
        if constexpr (std::is_same_v<K, AlignedDimension> || std::is_same_v<K, LinearDimension>) {
          points = {{10, k.dimension_line_point}, {13, k.first_point}, {14, k.second_point}};
          if constexpr (std::is_same_v<K, LinearDimension>) near_angle(k.rotation, t.real(50), "rotation");
        } else if constexpr (std::is_same_v<K, RadialDimension>) {
          points = {{10, k.center}, {15, k.chord_point}};
        } else if constexpr (std::is_same_v<K, DiametricDimension>) {
          points = {{10, k.far_chord_point}, {15, k.chord_point}};
        } else if constexpr (std::is_same_v<K, Angular2LineDimension>) {
          points = {{10, k.second_line_end}, {13, k.first_line_start}, {14, k.first_line_end},
                    {15, k.second_line_start}, {16, k.arc_point}};
        } else if constexpr (std::is_same_v<K, Angular3PointDimension>) {
          points = {{10, k.arc_point}, {13, k.first_point}, {14, k.second_point}, {15, k.vertex}};
        } else if constexpr (std::is_same_v<K, OrdinateDimension>) {
          points = {{10, k.origin}, {13, k.feature_location}, {14, k.leader_end}};
          EXPECT_EQ(k.x_type, (flags & 64) != 0);
          if (t.has(42)) near(ordinate_measurement(k), t.real(42), "ordinate measurement");
        } else if constexpr (std::is_same_v<K, ArcDimension>) {
          points = {{10, k.arc_point}, {13, k.first_point}, {14, k.second_point}, {15, k.arc_center}};
        } else {
          points = {{10, k.center}, {13, k.override_center}, {14, k.jog_point}, {15, k.chord_point}};
        }
      },
      d.kind);
  for (const auto& [code, p] : points) {
    // The two-line angular arc point is stored without its z; the twin writes the elevation.
    if (code == 16) {
      near(p.x, t.real(16), "16.x");
      near(p.y, t.real(26), "16.y");
      continue;
    }
    near(p, t.point(code), "point " + std::to_string(code));
  }
  EXPECT_EQ(g.definition_point, primary_point(d));
  if (t.has(42) && !std::holds_alternative<OrdinateDimension>(d.kind)) near(g.measurement, t.real(42), "measurement");
}

// A hatch against the groups of its twin, walked in their order: the pattern and fill, the
// paths with their flags, edges (lines, arcs and polylines in full, the type of the others) and
// boundary objects, the pattern lines and the seed points.
void compare_hatch(const Hatch& h, const TwinEntity& t) {
  EXPECT_EQ(h.pattern.name, t.first(2));
  EXPECT_EQ(h.solid_fill, t.real(70) != 0);
  EXPECT_EQ(h.associative, t.real(71) != 0);
  EXPECT_EQ(h.hatch_style, static_cast<int>(t.real(75)));
  EXPECT_EQ(h.pattern_type, static_cast<int>(t.real(76)));
  near(h.elevation, t.real(30), "elevation");
  near(h.normal, {t.real(210), t.real(220), t.real(230, 1.0)}, "normal");
  near_angle(h.pattern_angle, t.real(52), "pattern angle");
  near(h.pattern_scale, t.real(41, 1.0), "pattern scale");
  const Groups& g = t.groups;
  std::size_t i = 0;
  const auto next = [&](int code) {
    while (i < g.size() && g[i].first != code) ++i;
    if (i == g.size()) throw std::runtime_error("no group " + std::to_string(code));
    return std::strtod(g[i++].second.c_str(), nullptr);
  };
  const auto xy = [&](int code) {
    const double x = next(code);
    return Vector2{x, next(code + 10)};
  };
  const auto near2 = [](const Vector2& a, const Vector2& b, const std::string& what) {
    near(a.x, b.x, what + ".x");
    near(a.y, b.y, what + ".y");
  };
  ASSERT_EQ(h.boundary_paths.size(), static_cast<std::size_t>(next(91)));
  for (const HatchBoundaryPath& p : h.boundary_paths) {
    const auto flags = static_cast<std::uint32_t>(next(92));
    EXPECT_EQ(p.flags, flags);
    if ((flags & 2) != 0) {
      ASSERT_EQ(p.edges.size(), 1u);
      const auto& poly = std::get<PolylineEdge>(p.edges[0]);
      const bool bulges = next(72) != 0;
      EXPECT_EQ(poly.closed, next(73) != 0);
      ASSERT_EQ(poly.vertices.size(), static_cast<std::size_t>(next(93)));
      for (const HatchVertex& v : poly.vertices) {
        near2({v.x, v.y}, xy(10), "vertex");
        if (bulges) near(v.bulge, next(42), "bulge");
      }
    } else {
      ASSERT_EQ(p.edges.size(), static_cast<std::size_t>(next(93)));
      for (const HatchEdge& edge : p.edges) {
        const int type = static_cast<int>(next(72));
        EXPECT_EQ(type, static_cast<int>(edge.index()) + 1);
        if (const auto* line = std::get_if<LineEdge>(&edge)) {
          near2(line->start, xy(10), "line start");
          near2(line->end, xy(11), "line end");
        } else if (const auto* arc = std::get_if<CircularArcEdge>(&edge)) {
          near2(arc->center, xy(10), "arc centre");
          near(arc->radius, next(40), "arc radius");
          near_angle(arc->start_angle, next(50), "arc start");
          near_angle(arc->end_angle, next(51), "arc end");
        }
      }
    }
    std::vector<Handle> sources(static_cast<std::size_t>(next(97)));
    for (Handle& s : sources) s = std::strtoull(g[(next(330), i - 1)].second.c_str(), nullptr, 16);
    EXPECT_EQ(p.source_handles, sources);
  }
  if (!h.solid_fill) {
    ASSERT_EQ(h.pattern.lines.size(), static_cast<std::size_t>(next(78)));
    for (const HatchPatternLine& line : h.pattern.lines) {
      near_angle(line.angle, next(53), "line angle");
      near2({line.base_x, line.base_y}, {next(43), next(44)}, "line base");
      near2({line.offset_x, line.offset_y}, {next(45), next(46)}, "line offset");
      ASSERT_EQ(line.dashes.size(), static_cast<std::size_t>(next(79)));
      for (const double d : line.dashes) near(d, next(49), "dash");
    }
  }
  ASSERT_EQ(h.seed_points.size(), static_cast<std::size_t>(next(98)));
  for (const Vector2& seed : h.seed_points) near2(seed, xy(10), "seed");
}

// A viewport's frame; from 2000 on its view and status as well (older twins keep the view in
// extended data, which the record does not hold).
void compare_viewport(const Viewport& v, const TwinEntity& t, CadVersion version) {
  near(v.center, t.point(10), "centre");
  near(v.width, t.real(40), "width");
  near(v.height, t.real(41), "height");
  if (version < CadVersion::AC1015) return;
  near(v.view_center.x, t.real(12), "view centre x");
  near(v.view_center.y, t.real(22), "view centre y");
  near(v.view_height, t.real(45), "view height");
  near_angle(v.twist_angle, t.real(51), "twist");
  std::uint32_t word = 0;
  for (std::size_t bit = 0; bit < v.status.size(); ++bit) word |= v.status[bit] ? 1u << bit : 0u;
  EXPECT_EQ(word, static_cast<std::uint32_t>(t.real(90)));
}

// The checks of one decoded entity against its twin.
void compare_entity(const EntityType& e, const TwinEntity& t, const DwgHandleNames& names, CadVersion version) {
  const std::string& k = t.kind;
  if (k == "LINE") {
    near(as<LineEntity>(e).start, t.point(10), "start");
    near(as<LineEntity>(e).end, t.point(11), "end");
  } else if (k == "CIRCLE" || k == "ARC") {
    const Vector3 center = k == "ARC" ? as<ArcEntity>(e).center : as<CircleEntity>(e).center;
    near(center, t.point(10), "center");
    near(k == "ARC" ? as<ArcEntity>(e).radius : as<CircleEntity>(e).radius, t.real(40), "radius");
    if (k == "ARC") {
      near_angle(as<ArcEntity>(e).start_angle, t.real(50), "start angle");
      near_angle(as<ArcEntity>(e).end_angle, t.real(51), "end angle");
    }
  } else if (k == "POINT") {
    near(as<PointEntity>(e).location, t.point(10), "location");
  } else if (k == "ELLIPSE") {
    const auto& el = as<EllipseEntity>(e);
    near(el.center, t.point(10), "center");
    near(el.major_axis, t.point(11), "major axis");
    near(el.axis_ratio, t.real(40), "ratio");
    near(el.start_parameter, t.real(41), "start");
    near(el.end_parameter, t.real(42), "end");
  } else if (k == "SOLID" || k == "TRACE") {
    const auto& s = as<Solid>(e);
    EXPECT_EQ(s.is_trace, k == "TRACE");
    const Vector3 corners[] = {s.corner1, s.corner2, s.corner3, s.corner4};
    for (int i = 0; i < 4; ++i) {
      near(corners[i].x, t.real(10 + i), "corner x");
      near(corners[i].y, t.real(20 + i), "corner y");
      near(corners[i].z, t.real(30), "elevation");
    }
  } else if (k == "3DFACE") {
    const auto& f = as<Face3d>(e);
    const Vector3 corners[] = {f.corner1, f.corner2, f.corner3, f.corner4};
    for (int i = 0; i < 4; ++i) near(corners[i], t.point(10 + i), "corner");
    EXPECT_EQ(f.invisible_edges, static_cast<int>(t.real(70)));
  } else if (k == "RAY" || k == "XLINE") {
    const Vector3 base = k == "RAY" ? as<RayEntity>(e).base_point : as<XLineEntity>(e).base_point;
    const Vector3 dir = k == "RAY" ? as<RayEntity>(e).direction : as<XLineEntity>(e).direction;
    near(base, t.point(10), "base");
    near(dir, t.point(11), "direction");
  } else if (k == "TEXT") {
    const auto& x = as<TextEntity>(e);
    EXPECT_EQ(x.value, t.first(1));
    near(x.insertion_point, t.point(10), "insertion");
    near(x.height, t.real(40), "height");
    near_angle(x.rotation, t.real(50), "rotation");
    EXPECT_EQ(x.horizontal_alignment, static_cast<int>(t.real(72)));
    if (t.real(72) != 0 || t.real(73) != 0) {
      ASSERT_TRUE(x.alignment_point.has_value());
      near(*x.alignment_point, t.point(11), "alignment");
    }
  } else if (k == "MTEXT") {
    const auto& m = *as<Boxed<MText>>(e);
    std::string value;
    for (const auto& part : t.all(3)) value += part;
    value += t.first(1);
    EXPECT_EQ(m.value, value);
    near(m.insertion_point, t.point(10), "insertion");
    near(m.height, t.real(40), "height");
    near(m.rect_width, t.real(41), "width");
    EXPECT_EQ(m.attachment_point, static_cast<int>(t.real(71, 1)));
    // The twins' writer spells STANDARD as Standard.
    EXPECT_TRUE(same_name(m.style_name, t.first(7, "Standard"))) << m.style_name;
  } else if (k == "INSERT") {
    const auto& in = as<Insert>(e);
    if (!t.first(2).starts_with("*")) EXPECT_EQ(in.block_name, t.first(2));
    near(in.insertion_point, t.point(10), "insertion");
    near(in.scale.x, t.real(41, 1.0), "x scale");
    near(in.scale.y, t.real(42, 1.0), "y scale");
    near(in.scale.z, t.real(43, 1.0), "z scale");
    near_angle(in.rotation, t.real(50), "rotation");
  } else if (k == "ATTDEF") {
    const auto& a = as<AttributeDefinition>(e);
    EXPECT_EQ(a.value, t.first(1));
    EXPECT_EQ(a.tag, t.first(2));
    EXPECT_EQ(a.prompt, t.first(3));
    near(a.insertion_point, t.point(10), "insertion");
    near(a.height, t.real(40), "height");
  } else if (k == "LWPOLYLINE") {
    const auto& p = as<LwPolyline>(e);
    ASSERT_EQ(p.vertices.size(), static_cast<std::size_t>(t.real(90))) << "vertex count";
    // Each 10 opens a vertex; a 42 after it is that vertex's bulge.
    std::size_t v = 0;
    bool seen = false;
    for (const auto& [code, value] : t.groups) {
      const double d = std::strtod(value.c_str(), nullptr);
      if (code == 10) {
        if (seen) ++v;
        seen = true;
        ASSERT_LT(v, p.vertices.size());
        near(p.vertices[v].x, d, "vertex x");
      } else if (code == 20 && seen) {
        near(p.vertices[v].y, d, "vertex y");
      } else if (code == 42 && seen) {
        near(p.vertices[v].bulge, d, "bulge");
      }
    }
    EXPECT_EQ(p.closed, (static_cast<int>(t.real(70)) & 1) != 0);
    near(p.elevation, t.real(38), "elevation");
  } else if (k == "SPLINE") {
    // The corpus splines are held by their fit points: the twin's writer added the control
    // points it worked out; what the record holds must equal the twin's.
    const auto& sp = as<SplineEntity>(e);
    EXPECT_EQ(sp.degree, static_cast<int>(t.real(71)));
    EXPECT_FALSE(sp.fit_points.empty() && sp.control_points.empty());
    if (!sp.fit_points.empty()) {
      const auto want = t.points(11);
      ASSERT_EQ(sp.fit_points.size(), want.size());
      for (std::size_t i = 0; i < want.size(); ++i) near(sp.fit_points[i], want[i], "fit point");
      near(sp.start_tangent, t.point(12), "start tangent");
      near(sp.end_tangent, t.point(13), "end tangent");
    }
    if (!sp.control_points.empty()) {
      const auto want = t.points(10);
      ASSERT_EQ(sp.control_points.size(), want.size());
      for (std::size_t i = 0; i < want.size(); ++i) near(sp.control_points[i], want[i], "control point");
      EXPECT_EQ(sp.knots.size(), t.all(40).size());
    }
  } else if (k == "HATCH") {
    compare_hatch(*as<Boxed<Hatch>>(e), t);
  } else if (k == "VIEWPORT") {
    compare_viewport(*as<Boxed<Viewport>>(e), t, version);
  } else if (k == "DIMENSION" || k == "ARC_DIMENSION") {
    compare_dimension(*std::get<Boxed<DimensionType>>(e.record()), t, names);
  } else if (k == "BLOCK") {
    if (!t.first(2).starts_with("*")) EXPECT_EQ(as<BlockBegin>(e).name, t.first(2));
  } else if (k == "ENDBLK") {
    EXPECT_EQ(e.kind(), EntityKind::ENDBLK);
  } else {
    ADD_FAILURE() << "no check for " << k;
  }
  (void)names;
}

const std::set<std::string> kDecoded = {"LINE",   "CIRCLE", "ARC",   "POINT",    "ELLIPSE", "SOLID",  "TRACE",
                                        "3DFACE", "RAY",    "XLINE", "TEXT",     "MTEXT",   "INSERT", "ATTDEF",
                                        "ATTRIB", "BLOCK",  "ENDBLK", "SEQEND",  "LWPOLYLINE", "POLYLINE", "VERTEX",
                                        "SPLINE", "DIMENSION", "ARC_DIMENSION", "HATCH", "VIEWPORT"};

TEST(DwgEntityRecords, CorpusTwins) {
  if (!fs::is_directory(corpus_dir() / "dwg")) GTEST_SKIP() << "no corpus";
  // The R13 twin was written with new handles: its entities cannot be paired by handle.
  for (const char* rel : {"r14", "2000", "2004", "2007", "2010", "2013", "2018"}) {
    SCOPED_TRACE(rel);
    const std::string stem = std::string("ldwg_example_") + rel;
    const OpenedFile f = open_file(file_bytes(corpus_dir() / "dwg" / (stem + ".dwg")));
    const DwgReadContext& c = f.context;
    const auto twin = twin_entities(ovik_test::read_file_bytes(corpus_dir() / "dxf" / (stem + ".dxf")),
                                    c.version < CadVersion::AC1021);
    std::map<std::string, std::size_t> checked;
    std::size_t not_in_file = 0, stand_ins = 0;
    for (const auto& [h, t] : twin) {
      if (!kDecoded.contains(t.kind)) continue;
      SCOPED_TRACE(t.kind + " " + t.first(5));
      const auto at = c.handle_map.find(h);
      if (at == c.handle_map.end()) {
        // The R14 twin adds entities of its own (the lines of exploded proxies).
        ++not_in_file;
        continue;
      }
      auto opened = open_object_record_at(c, at->second);
      ASSERT_TRUE(opened.has_value());
      auto& [type, r] = *opened;
      const std::uint16_t code = type_code_of(f.classes, type);
      if ((type >= 500 && code == type) || (t.kind == "INSERT" && code != 7)) {
        // A class entity the release's DXF cannot hold, written by the twin as a stand-in.
        ++stand_ins;
        continue;
      }
      DwgRecordBatch batch;
      read_dwg_object(c, h, type, type_code_of(f.classes, type), r, batch, f.names, f.classes);
      ASSERT_FALSE(r.first_stream_error().has_value()) << r.first_stream_error()->text();
      const Handle owner = t.owner();
      ++checked[t.kind];
      if (t.kind == "ATTRIB") {
        ASSERT_EQ(batch.attributes.size(), 1u);
        const auto& [key, list] = *batch.attributes.begin();
        EXPECT_EQ(key, owner);
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0].tag, t.first(2));
        EXPECT_EQ(list[0].value, t.first(1));
        near(list[0].insertion_point, t.point(10), "insertion");
        continue;
      }
      if (t.kind == "SEQEND") {
        ASSERT_EQ(batch.seqend_owners.size(), 1u);
        EXPECT_EQ(batch.seqend_owners.begin()->first, owner);
        EXPECT_EQ(batch.seqend_owners.begin()->second, h);
        continue;
      }
      if (t.kind == "VERTEX") {
        ASSERT_EQ(batch.vertices.size(), 1u);
        const auto& [key, list] = *batch.vertices.begin();
        EXPECT_EQ(key, owner);
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0].handle, h);
        const int flags = static_cast<int>(t.real(70));
        if (const auto* v2 = std::get_if<Vertex2D>(&list[0].data)) {
          near(v2->location.x, t.real(10), "x");
          near(v2->location.y, t.real(20), "y");
          near(v2->bulge, t.real(42), "bulge");
          EXPECT_EQ(list[0].type_code, 10);
        } else if (const auto* v = std::get_if<PolyfaceVertex>(&list[0].data)) {
          near(v->location, t.point(10), "location");
        } else {
          const auto& face = std::get<PolyfaceFace>(list[0].data);
          for (int i = 0; i < 4; ++i) EXPECT_EQ(face.indices[i], static_cast<int>(t.real(71 + i))) << i;
          EXPECT_EQ(flags & 128, 128);
        }
        continue;
      }
      if (t.kind == "POLYLINE") {
        ASSERT_EQ(batch.pending_polylines.size(), 1u);
        const DwgPendingPolyline& p = batch.pending_polylines[0];
        EXPECT_EQ(p.handle, h);
        const int flags = static_cast<int>(t.real(70));
        const DwgPolylineKind want = flags & 64   ? DwgPolylineKind::polyface
                                     : flags & 16 ? DwgPolylineKind::polygon_mesh
                                     : flags & 8  ? DwgPolylineKind::three_d
                                                  : DwgPolylineKind::two_d;
        EXPECT_EQ(p.kind, want);
        if (want == DwgPolylineKind::two_d) {
          EXPECT_EQ(as<Polyline2D>(*p.entity).flags, flags);
          near(as<Polyline2D>(*p.entity).elevation, t.real(30), "elevation");
        }
        // From 2004 on the polyline lists the handles it owns.
        if (c.version >= CadVersion::AC1018) {
          EXPECT_FALSE(batch.owned_handles.at(h).empty());
        }
        continue;
      }
      ASSERT_EQ(batch.entities.size(), 1u);
      const EntityType& e = *batch.entities[0];
      EXPECT_EQ(e.handle(), h);
      try {
        compare_entity(e, t, f.names, c.version);
      } catch (const std::exception& x) {
        const auto name = f.classes.dxf_names.find(type);
        ADD_FAILURE() << x.what() << ", type " << type
                      << (name == f.classes.dxf_names.end() ? std::string() : " " + name->second);
      }
    }
    EXPECT_LE(not_in_file, 40u);
    EXPECT_LE(stand_ins, 4u);
    // Every decoded kind of these drawings was met.
    for (const char* kind : {"LINE", "CIRCLE", "ARC", "POINT", "ELLIPSE", "SOLID", "3DFACE", "RAY", "XLINE", "TEXT",
                             "MTEXT", "INSERT", "ATTDEF", "ATTRIB", "LWPOLYLINE", "POLYLINE", "VERTEX", "SEQEND"})
      EXPECT_GT(checked[kind], 0u) << kind;
    // The two splines and the nine dimensions of every drawing; the arc dimension from 2000 on.
    EXPECT_EQ(checked["SPLINE"], 2u);
    EXPECT_EQ(checked["DIMENSION"], 9u);
    EXPECT_EQ(checked["ARC_DIMENSION"], c.version >= CadVersion::AC1015 ? 1u : 0u);
    // The hatch 24F; the viewports 84 and 88, of which the R14 twin holds 88 alone.
    EXPECT_EQ(checked["HATCH"], 1u);
    EXPECT_EQ(checked["VIEWPORT"], c.version >= CadVersion::AC1015 ? 2u : 1u);
  }
}

// Every entity record of two corpus drawings, damaged: bytes changed at seeded places, or cut
// short. Each decodes to an error or to a complete entity; under the sanitizers nothing reads out
// of bounds, overflows or allocates what the damage claims.
TEST(DwgEntityRecords, DamagedCorpusRecords) {
  if (!fs::is_directory(corpus_dir() / "dwg")) GTEST_SKIP() << "no corpus";
  std::mt19937 random(48);
  for (const char* rel : {"2000", "2018"}) {
    SCOPED_TRACE(rel);
    const OpenedFile f = open_file(file_bytes(corpus_dir() / "dwg" / (std::string("ldwg_example_") + rel + ".dwg")));
    const DwgReadContext& c = f.context;
    std::size_t decoded = 0, refused = 0;
    for (const auto& [h, offset] : c.handle_map) {
      auto opened = open_object_record_at(c, offset);
      if (!opened) continue;
      const std::uint16_t code = type_code_of(f.classes, opened->first);
      if (dwg_record_branch(code, f.classes) != DwgRecordBranch::entity) continue;
      const Bytes whole = reader_bytes_to_vec(opened->second);
      const std::uint64_t handle_bits = opened->second.handle_stream_bits;
      for (int round = 0; round < 12; ++round) {
        Bytes damaged = whole;
        if (damaged.size() < 4) break;
        if (round % 4 == 3) {
          damaged.resize(std::uniform_int_distribution<std::size_t>(0, damaged.size() - 1)(random));
        } else {
          for (int k = 0; k <= round % 3; ++k) {
            const std::size_t at = std::uniform_int_distribution<std::size_t>(0, damaged.size() - 1)(random);
            damaged[at] = static_cast<std::uint8_t>(random());
          }
        }
        auto again = new_record_reader(c, damaged, handle_bits);
        if (!again) {
          ++refused;
          continue;
        }
        auto& [type, r] = *again;
        DwgRecordBatch batch;
        read_dwg_object(c, h, type, type_code_of(f.classes, type), r, batch, f.names, f.classes);
        std::size_t stored = batch.entities.size() + batch.pending_polylines.size() + batch.seqend_owners.size();
        for (const auto& [owner, list] : batch.attributes) stored += list.size();
        for (const auto& [owner, list] : batch.vertices) stored += list.size();
        // A record either fails with its error kept, or gives at most one entity or entry.
        if (r.first_stream_error()) {
          EXPECT_EQ(stored, 0u) << h;
          ++refused;
        } else {
          EXPECT_LE(stored, 1u) << h;
          ++decoded;
        }
      }
    }
    EXPECT_GT(decoded + refused, 1000u);
    EXPECT_GT(refused, 100u);
  }
}

}  // namespace dwg_entity_corpus
