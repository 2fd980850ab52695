#include "dravelin/src/io/dxf/writer/geometry_payloads.hpp"

#include <cmath>

#include "dravelin/src/io/dxf/writer/entity_records.hpp"
#include "dravelin/src/io/dxf/writer/try_write.hpp"

namespace dravelin {

namespace {

WriteResult write_2d(DxfGroupWriter& w, std::int32_t code, const Vector2& p) { return w.write_point2(code, p.x, p.y); }

// Both angles in degrees, the circular arc's and the ellipse's alike, so that every reader of the
// file takes them the same way.
WriteResult write_angles(DxfGroupWriter& w, double start, double end) {
  DXF_TRY(w.write_double(50, start * kDxfDegreesPerRadian));
  return w.write_double(51, end * kDxfDegreesPerRadian);
}

struct ItemWriter {
  DxfGroupWriter& w;
  CadVersion version;

  WriteResult operator()(const LineEdge& e) const {
    DXF_TRY(w.write_i16(72, 1));
    DXF_TRY(write_2d(w, 10, e.start));
    return write_2d(w, 11, e.end);
  }
  WriteResult operator()(const CircularArcEdge& e) const {
    DXF_TRY(w.write_i16(72, 2));
    DXF_TRY(write_2d(w, 10, e.center));
    DXF_TRY(w.write_double(40, e.radius));
    DXF_TRY(write_angles(w, e.start_angle, e.end_angle));
    return w.write_i16(73, e.counter_clockwise ? 1 : 0);
  }
  WriteResult operator()(const EllipticArcEdge& e) const {
    DXF_TRY(w.write_i16(72, 3));
    DXF_TRY(write_2d(w, 10, e.center));
    DXF_TRY(write_2d(w, 11, e.major_axis));
    DXF_TRY(w.write_double(40, e.minor_ratio));
    DXF_TRY(write_angles(w, e.start_angle, e.end_angle));
    return w.write_i16(73, e.counter_clockwise ? 1 : 0);
  }
  WriteResult operator()(const SplineEdge& e) const {
    DXF_TRY(w.write_i16(72, 4));
    DXF_TRY(w.write_i32(94, static_cast<std::int32_t>(e.degree)));
    DXF_TRY(w.write_i16(73, e.rational ? 1 : 0));
    DXF_TRY(w.write_i16(74, e.periodic ? 1 : 0));
    DXF_TRY(w.write_i32(95, dxf_count_i32(e.knots.size())));
    DXF_TRY(w.write_i32(96, dxf_count_i32(e.control_points.size())));
    for (const double k : e.knots) DXF_TRY(w.write_double(40, k));
    for (const HatchSplinePoint& p : e.control_points) {
      DXF_TRY(w.write_point2(10, p.x, p.y));
      if (e.rational) DXF_TRY(w.write_double(42, p.weight));
    }
    if (version_byte(version) < version_byte(CadVersion::AC1024)) return {};
    DXF_TRY(w.write_i32(97, dxf_count_i32(e.fit_points.size())));
    if (e.fit_points.empty()) return {};
    for (const Vector2& p : e.fit_points) DXF_TRY(write_2d(w, 11, p));
    DXF_TRY(write_2d(w, 12, e.start_tangent));
    return write_2d(w, 13, e.end_tangent);
  }
  WriteResult operator()(const PolylineEdge& e) const {
    bool bulges = false;
    for (const HatchVertex& v : e.vertices) {
      if (std::fabs(v.bulge) > 1e-10) {
        bulges = true;
        break;
      }
    }
    DXF_TRY(w.write_i16(72, bulges ? 1 : 0));
    DXF_TRY(w.write_i16(73, e.closed ? 1 : 0));
    DXF_TRY(w.write_i32(93, dxf_count_i32(e.vertices.size())));
    for (const HatchVertex& v : e.vertices) {
      DXF_TRY(w.write_point2(10, v.x, v.y));
      if (bulges) DXF_TRY(w.write_double(42, v.bulge));
    }
    return {};
  }
};

}  // namespace

WriteResult write_hatch_boundary_paths(DxfGroupWriter& w, CadVersion version, const HatchEdge& edge) {
  return std::visit(ItemWriter{w, version}, edge);
}

}  // namespace dravelin
