#include "dravelin/src/io/dwg/hatch_readers.hpp"

#include "dravelin/src/io/dwg/record_access.hpp"

namespace dravelin {

namespace {

Vector2 read_2rd(DwgMergedReader& r) {
  const auto p = r.main.read_2raw_double();
  return {p[0], p[1]};
}

// A stored count taken only when positive; a positive count the record cannot hold is recorded
// and reads as 0.
std::int64_t positive_short_count(DwgMergedReader& r) {
  const std::int16_t n = r.main.read_bit_short();
  return n > 0 ? r.check_record_array_count(n) : 0;
}

// One pattern line: angle, base point, offset, then its dashes, whose count is `dashes`'s.
template <class CountReader>
HatchPatternLine read_pattern_line(DwgMergedReader& r, CountReader dashes) {
  HatchPatternLine line;
  line.angle = r.main.read_bit_double();
  line.base_x = r.main.read_bit_double();
  line.base_y = r.main.read_bit_double();
  line.offset_x = r.main.read_bit_double();
  line.offset_y = r.main.read_bit_double();
  const std::int64_t n = dashes(r);
  for (std::int64_t i = 0; i < n && !r.main.has_error(); ++i) line.dashes.push_back(r.main.read_bit_double());
  return line;
}

void read_polyline_vertices(DwgMergedReader& r, bool bulges, std::vector<HatchVertex>& out) {
  const std::int64_t n = r.read_checked_count();
  for (std::int64_t i = 0; i < n && !r.main.has_error(); ++i) {
    HatchVertex v;
    v.x = r.main.read_raw_double();
    v.y = r.main.read_raw_double();
    if (bulges) v.bulge = r.main.read_bit_double();
    out.push_back(v);
  }
}

SplineEdge read_spline_edge(DwgMergedReader& r, DwgVersionClass vc) {
  SplineEdge s;
  s.degree = static_cast<std::uint32_t>(r.main.read_bit_long());
  s.rational = r.main.read_bit();
  s.periodic = r.main.read_bit();
  const std::int64_t knots = r.read_checked_count();
  const std::int64_t points = r.read_checked_count();
  for (std::int64_t i = 0; i < knots && !r.main.has_error(); ++i) s.knots.push_back(r.main.read_bit_double());
  for (std::int64_t i = 0; i < points && !r.main.has_error(); ++i) {
    HatchSplinePoint p;
    p.x = r.main.read_raw_double();
    p.y = r.main.read_raw_double();
    if (s.rational) p.weight = r.main.read_bit_double();
    s.control_points.push_back(p);
  }
  if (vc < DwgVersionClass::AC24) return s;
  const std::int64_t fits = r.read_checked_count();
  if (fits <= 0) return s;
  for (std::int64_t i = 0; i < fits && !r.main.has_error(); ++i) s.fit_points.push_back(read_2rd(r));
  s.start_tangent = read_2rd(r);
  s.end_tangent = read_2rd(r);
  return s;
}

}  // namespace

DwgHatchPath read_hatch_boundary_path(DwgMergedReader& r, DwgVersionClass vc, std::uint32_t flags,
                                      bool with_handle_count) {
  DwgHatchPath p;
  p.flags = flags;
  if ((flags & kHatchPathPolyline) != 0) {
    const bool bulges = r.main.read_bit();
    p.closed = r.main.read_bit();
    read_polyline_vertices(r, bulges, p.polyline);
  } else {
    const std::int64_t n = r.read_checked_count();
    for (std::int64_t i = 0; i < n && !r.main.has_error(); ++i) {
      switch (r.main.read_byte()) {
        case 1: {
          LineEdge e;
          e.start = read_2rd(r);
          e.end = read_2rd(r);
          p.edges.emplace_back(e);
          break;
        }
        case 2: {
          CircularArcEdge e;
          e.center = read_2rd(r);
          e.radius = r.main.read_bit_double();
          e.start_angle = r.main.read_bit_double();
          e.end_angle = r.main.read_bit_double();
          e.counter_clockwise = r.main.read_bit();
          p.edges.emplace_back(e);
          break;
        }
        case 3: {
          EllipticArcEdge e;
          e.center = read_2rd(r);
          e.major_axis = read_2rd(r);
          e.minor_ratio = r.main.read_bit_double();
          e.start_angle = r.main.read_bit_double();
          e.end_angle = r.main.read_bit_double();
          e.counter_clockwise = r.main.read_bit();
          p.edges.emplace_back(e);
          break;
        }
        case 4:
          p.edges.emplace_back(read_spline_edge(r, vc));
          break;
        default:
          break;  // only the type byte was stored
      }
    }
  }
  if (with_handle_count) p.boundary_handle_count = r.read_checked_count();
  return p;
}

DwgHatchPath read_mpolygon_path(DwgMergedReader& r, bool extra_bit) {
  DwgHatchPath p;
  p.flags = kHatchPathPolyline;
  p.closed = true;
  (void)r.main.read_bit();
  if (extra_bit) (void)r.main.read_bit();
  const bool bulges = r.main.read_bit();
  read_polyline_vertices(r, bulges, p.polyline);
  if (p.polyline.size() >= 2 && p.polyline.back().x == p.polyline.front().x &&
      p.polyline.back().y == p.polyline.front().y)
    p.polyline.pop_back();
  return p;
}

DwgHatchData read_dwg_hatch(DwgMergedReader& r, DwgVersionClass vc, bool mpolygon) {
  DwgHatchData d;
  d.is_mpolygon = mpolygon;
  if (mpolygon) d.mpolygon_version = static_cast<std::uint16_t>(r.main.read_bit_short());
  if (vc >= DwgVersionClass::AC18) {
    d.is_gradient = r.main.read_bit_long() != 0;
    d.gradient_reserved = r.main.read_bit_long();
    d.gradient_angle = r.main.read_bit_double();
    d.gradient_shift = r.main.read_bit_double();
    d.single_color_gradient = r.main.read_bit_long() != 0;
    d.gradient_tint = r.main.read_bit_double();
    const std::int64_t colors = r.read_checked_count();
    for (std::int64_t i = 0; i < colors && !r.main.has_error(); ++i) {
      DwgGradientColor c;
      c.value = r.main.read_bit_double();
      c.color = r.read_cmc_color();
      d.gradient_colors.push_back(std::move(c));
    }
    d.gradient_name = r.read_variable_text();
  }
  d.elevation = r.main.read_bit_double();
  d.normal = read_3bd(r);
  d.pattern_name = r.read_variable_text();
  d.solid_fill = r.main.read_bit();
  if (!mpolygon) d.associative = r.main.read_bit();
  const std::int64_t paths = r.read_checked_count();
  bool derived = false;
  for (std::int64_t i = 0; i < paths && !r.main.has_error(); ++i) {
    if (mpolygon) {
      d.paths.push_back(read_mpolygon_path(r, false));
    } else {
      const auto flags = static_cast<std::uint32_t>(r.main.read_bit_long());
      derived = derived || (flags & kHatchPathDerived) != 0;
      d.paths.push_back(read_hatch_boundary_path(r, vc, flags, true));
    }
  }
  if (!mpolygon) d.hatch_style = r.main.read_bit_short();
  d.pattern_type = r.main.read_bit_short();
  if (!d.solid_fill) {
    d.pattern_angle = r.main.read_bit_double();
    d.pattern_scale = r.main.read_bit_double();
    d.pattern_double = r.main.read_bit();
    const std::int64_t lines = positive_short_count(r);
    for (std::int64_t i = 0; i < lines && !r.main.has_error(); ++i)
      d.pattern_lines.push_back(read_pattern_line(r, positive_short_count));
  }
  if (mpolygon) {
    d.fill_color = r.read_cmc_color_only();
    d.x_direction = r.main.read_2raw_double();
    const std::int64_t loops = r.read_checked_count();
    for (std::int64_t i = 0; i < loops && !r.main.has_error(); ++i)
      d.mpolygon_loops.push_back(read_mpolygon_path(r, true));
    return d;
  }
  if (derived) d.pixel_size = r.main.read_bit_double();
  const std::int64_t seeds = r.read_checked_count();
  for (std::int64_t i = 0; i < seeds && !r.main.has_error(); ++i) d.seed_points.push_back(read_2rd(r));
  return d;
}

DwgHatchContextData read_hatch_context_pattern(DwgMergedReader& r, DwgVersionClass vc) {
  DwgHatchContextData d;
  const auto checked_short = [](DwgMergedReader& reader) -> std::int64_t { return reader.read_checked_short_count(); };
  const std::int64_t lines = checked_short(r);
  for (std::int64_t i = 0; i < lines && !r.main.has_error(); ++i)
    d.pattern_lines.push_back(read_pattern_line(r, checked_short));
  d.value_after_lines = r.main.read_bit_double();
  d.vector_after_lines = read_3bd(r);
  const std::int64_t loops = r.read_checked_count();
  for (std::int64_t i = 0; i < loops && !r.main.has_error(); ++i) {
    DwgHatchContextLoop loop;
    loop.flags = static_cast<std::uint32_t>(r.main.read_bit_long());
    loop.path_absent = r.main.read_bit();
    if (!loop.path_absent) loop.path = convert_hatch_path(read_hatch_boundary_path(r, vc, loop.flags, false));
    d.loops.push_back(std::move(loop));
  }
  return d;
}

HatchBoundaryPath convert_hatch_path(DwgHatchPath&& path) {
  HatchBoundaryPath out;
  out.flags = path.flags;
  // A polyline path holds its one polyline edge, also without vertices.
  if (!path.polyline.empty() || (path.flags & kHatchPathPolyline) != 0) {
    out.flags |= kHatchPathPolyline;
    out.edges.reserve(path.edges.size() + 1);
    out.edges.emplace_back(PolylineEdge{std::move(path.polyline), path.closed});
  }
  for (HatchEdge& e : path.edges) out.edges.push_back(std::move(e));
  return out;
}

std::vector<HatchBoundaryPath> convert_hatch_paths(std::vector<DwgHatchPath>&& paths) {
  std::vector<HatchBoundaryPath> out;
  out.reserve(paths.size());
  for (DwgHatchPath& p : paths) out.push_back(convert_hatch_path(std::move(p)));
  return out;
}

std::vector<GradientColor> convert_hatch_gradient_colors(std::vector<DwgGradientColor>&& colors) {
  std::vector<GradientColor> out;
  out.reserve(colors.size());
  for (DwgGradientColor& c : colors) {
    GradientColor g;
    g.value = c.value;
    g.color = c.color.color;
    g.color_name = std::move(c.color.name);
    g.book_name = std::move(c.color.book_name);
    out.push_back(std::move(g));
  }
  return out;
}

}  // namespace dravelin
