#include "io/dxf_write/tables.hpp"

#include <cmath>
#include <limits>

#include "base/numeric.hpp"
#include "base/strings.hpp"
#include "io/dxf_write/header.hpp"

namespace ovik::io {

namespace {

constexpr double kLargestFinite = std::numeric_limits<double>::max();

struct VportRecord {
  std::string name;
  doc::ViewportTile tile;
};

// A difference that overflows counts as the largest finite value.
double vport_span(double lo, double hi) noexcept {
  const double s = hi - lo;
  return std::isfinite(s) ? s : kLargestFinite;
}

// Centre and height of a view fitted to the extents, looked at with twist t.
void fit_vport_view(const SpaceExtents& e, double t, doc::ViewportTile& tile) {
  if (t == 0.0) {
    tile.viewCenter = {base::midpoint(e.min_x, e.max_x), base::midpoint(e.min_y, e.max_y)};
    const double h = std::max(vport_span(e.min_x, e.max_x) / 1.6, vport_span(e.min_y, e.max_y)) * 1.1;
    tile.viewHeight = std::max(h, 0.000001);
    return;
  }
  const double c = std::cos(t), s = std::sin(t);
  const double xs[] = {e.min_x, e.max_x};
  const double ys[] = {e.min_y, e.max_y};
  bool any = false;
  double lo_x = 0, lo_y = 0, hi_x = 0, hi_y = 0;
  for (double x : xs) {
    for (double y : ys) {
      const double rx = x * c - y * s;
      const double ry = x * s + y * c;
      if (!std::isfinite(rx) || !std::isfinite(ry)) continue;
      if (!any) {
        lo_x = hi_x = rx;
        lo_y = hi_y = ry;
        any = true;
      } else {
        lo_x = std::min(lo_x, rx);
        hi_x = std::max(hi_x, rx);
        lo_y = std::min(lo_y, ry);
        hi_y = std::max(hi_y, ry);
      }
    }
  }
  double cx = 0.0, cy = 0.0, size = 0.0;
  if (any) {
    cx = base::midpoint(lo_x, hi_x);
    cy = base::midpoint(lo_y, hi_y);
    size = std::max(vport_span(lo_x, hi_x) / 1.6, vport_span(lo_y, hi_y)) * 1.1;
  }
  tile.viewCenter = {cx * c + cy * s, -cx * s + cy * c};
  tile.viewHeight = std::isfinite(size) ? std::max(size, 0.000001) : 9.0;
}

std::vector<VportRecord> vport_records(const doc::Drawing& d, const SpaceExtents& extents) {
  std::vector<VportRecord> out;
  const auto view = doc::header_view(d.header);
  const doc::ViewportConfig* tiled = nullptr;
  for (const auto& cfg : d.viewport_configs) {
    if (base::iequals_ascii(cfg.name, "*Active") && cfg.tiles.size() > 1) {
      tiled = &cfg;
      break;
    }
  }
  if (tiled) {
    VportRecord first{"*Active", tiled->tiles.front()};
    if (view) {
      first.tile.viewCenter = {view->x, view->y};
      first.tile.viewHeight = view->size;
    }
    out.push_back(std::move(first));
    for (std::size_t i = 1; i < tiled->tiles.size(); ++i) out.push_back({"*Active", tiled->tiles[i]});
  } else {
    double t = 0.0;
    for (const auto& cfg : d.viewport_configs) {
      if (base::iequals_ascii(cfg.name, "*Active") && cfg.tiles.size() == 1) {
        t = normalize_twist(cfg.tiles.front().twist);
        break;
      }
    }
    doc::ViewportTile tile;
    tile.lowerLeft = {0.0, 0.0};
    tile.upperRight = {1.0, 1.0};
    tile.aspect = 1.6;
    tile.twist = t;
    if (view) {
      tile.viewCenter = {view->x, view->y};
      tile.viewHeight = view->size;
    } else if (extents.valid()) {
      fit_vport_view(extents, t, tile);
    } else {
      tile.viewCenter = {6.0, 4.5};
      tile.viewHeight = 9.0;
    }
    out.push_back({"*Active", tile});
  }
  for (const auto& cfg : d.viewport_configs) {
    if (cfg.name.empty() || base::iequals_ascii(cfg.name, "*Active")) continue;
    for (const auto& tile : cfg.tiles) out.push_back({cfg.name, tile});
  }
  return out;
}

std::optional<geom::Vec3> vport_header_point(const doc::Drawing& d, std::string_view name) {
  const doc::HeaderValue* v = doc::header_var(d.header, name);
  if (!v) return std::nullopt;
  if (const auto* p = std::get_if<geom::Vec3>(v)) return *p;
  return std::nullopt;
}

double vport_snap_angle(const doc::Drawing& d) {
  const doc::HeaderValue* v = doc::header_var(d.header, "SNAPANG");
  if (!v || std::holds_alternative<geom::Vec3>(*v)) return 0.0;
  const auto r = doc::header_value_as_real(*v);
  return r && std::isfinite(*r) ? *r : 0.0;
}

std::int64_t vport_ucs_icon(const doc::Drawing& d) {
  const doc::HeaderValue* v = doc::header_var(d.header, "UCSICON");
  if (!v) return 3;
  const auto i = doc::header_value_as_int(*v);
  if (!i) return 3;
  if (*i < 1) return 0;
  if (*i > 2) return 3;
  return *i;
}

}  // namespace

void write_vport_table(DxfTagWriter& w, const doc::Drawing& d, const SpaceExtents& extents) {
  const auto records = vport_records(d, extents);
  const std::string table = write_table_head(w, "VPORT", std::int64_t(records.size()), std::nullopt);

  const auto snap_base = vport_header_point(d, "SNAPBASE");
  const auto snap_unit = vport_header_point(d, "SNAPUNIT");
  const auto grid_unit = vport_header_point(d, "GRIDUNIT");
  const double snap_ang = vport_snap_angle(d);
  const HeaderUcs ucs = header_ucs(d);

  for (const auto& r : records) {
    const doc::ViewportTile& t = r.tile;
    write_table_record_head(w, "VPORT", table, "AcDbViewportTableRecord");
    write_text_group(w, 2, r.name);
    write_int_group(w, 70, 0);
    if (std::isfinite(t.lowerLeft.x) && std::isfinite(t.lowerLeft.y)) write_point2_groups(w, 10, t.lowerLeft.x, t.lowerLeft.y);
    else write_point2_groups(w, 10, 0.0, 0.0);
    if (std::isfinite(t.upperRight.x) && std::isfinite(t.upperRight.y))
      write_point2_groups(w, 11, t.upperRight.x, t.upperRight.y);
    else write_point2_groups(w, 11, 1.0, 1.0);

    const double h = normalize_twist(t.twist);
    double x = t.viewCenter.x, y = t.viewCenter.y;
    if (!std::isfinite(x) || !std::isfinite(y)) x = y = 0.0;
    double rx = x * std::cos(h) - y * std::sin(h);
    double ry = y * std::cos(h) + x * std::sin(h);
    if (!std::isfinite(rx) || !std::isfinite(ry)) {
      rx = x;
      ry = y;
    }
    write_point2_groups(w, 12, rx, ry);

    if (snap_base && std::isfinite(snap_base->x) && std::isfinite(snap_base->y)) write_point2_groups(w, 13, snap_base->x, snap_base->y);
    else write_point2_groups(w, 13, 0.0, 0.0);
    if (snap_unit && std::isfinite(snap_unit->x) && std::isfinite(snap_unit->y) && snap_unit->x > 0 && snap_unit->y > 0)
      write_point2_groups(w, 14, snap_unit->x, snap_unit->y);
    else write_point2_groups(w, 14, 0.5, 0.5);
    if (grid_unit && std::isfinite(grid_unit->x) && std::isfinite(grid_unit->y) && grid_unit->x >= 0 && grid_unit->y >= 0)
      write_point2_groups(w, 15, grid_unit->x, grid_unit->y);
    else write_point2_groups(w, 15, 0.5, 0.5);
    write_point_groups(w, 16, {0.0, 0.0, 1.0});
    write_point_groups(w, 17, {0.0, 0.0, 0.0});
    write_real_group(w, 40, std::isfinite(t.viewHeight) && t.viewHeight > 0 ? t.viewHeight : 1.0);
    write_real_group(w, 41, std::isfinite(t.aspect) && t.aspect > 0 ? t.aspect : 1.0);
    write_real_group(w, 42, 50.0);
    write_real_group(w, 50, snap_ang);
    write_real_group(w, 51, degrees(h));

    if (r.name == "*Active") {
      write_int_group(w, 74, vport_ucs_icon(d));
      write_int_group(w, 65, 1);
      write_point_groups(w, 110, ucs.origin);
      write_point_groups(w, 111, ucs.x_axis);
      write_point_groups(w, 112, ucs.y_axis);
      write_int_group(w, 79, 0);
      if (!ucs.name.empty()) {
        w.ucs_refs.emplace_back(w.tags.size(), upper_key(ucs.name));
        write_text_group(w, 345, "0");
      }
      write_real_group(w, 146, 0.0);
    }
  }
  write_text_group(w, 0, "ENDTAB");
}

}  // namespace ovik::io
