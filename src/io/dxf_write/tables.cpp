#include "io/dxf_write/tables.hpp"

#include <algorithm>
#include <cmath>
#include <span>

#include "base/strings.hpp"

namespace ovik::io {

namespace {

constexpr double kTablesTwoPi = 6.283185307179586;

// A centre rotated by the twist; the unrotated centre when a rotated coordinate is not finite.
void write_rotated_centre(DxfTagWriter& w, std::int32_t code, double x, double y, double h) {
  double rx = x * std::cos(h) - y * std::sin(h);
  double ry = y * std::cos(h) + x * std::sin(h);
  if (!std::isfinite(rx) || !std::isfinite(ry)) {
    rx = x;
    ry = y;
  }
  write_point2_groups(w, code, rx, ry);
}

}  // namespace

double normalize_twist(double t) noexcept {
  if (!std::isfinite(t)) return 0.0;
  double r = std::fmod(t, kTablesTwoPi);
  if (r < 0.0) r += kTablesTwoPi;
  if (!(r < kTablesTwoPi)) r = 0.0;
  return r;
}

std::string write_table_head(DxfTagWriter& w, std::string_view name, std::int64_t count,
                             const std::optional<std::string>& xdict) {
  std::string h = allocate_handle_text(w);
  write_text_group(w, 0, "TABLE");
  write_text_group(w, 2, name);
  write_text_group(w, 5, h);
  if (xdict) {
    const std::string one[] = {*xdict};
    write_brace_group(w, "ACAD_XDICTIONARY", 360, one);
  }
  write_text_group(w, 330, "0");
  write_text_group(w, 100, "AcDbSymbolTable");
  write_int_group(w, 70, count);
  return h;
}

std::string write_table_record_head(DxfTagWriter& w, std::string_view type, std::string_view owner,
                                    std::string_view subclass) {
  std::string h = allocate_handle_text(w);
  write_text_group(w, 0, type);
  write_text_group(w, type == "DIMSTYLE" ? 105 : 5, h);
  write_text_group(w, 330, owner);
  write_text_group(w, 100, "AcDbSymbolTableRecord");
  write_text_group(w, 100, subclass);
  return h;
}

void write_annotative_xdata(DxfTagWriter& w) {
  write_text_group(w, 1001, "AcadAnnotative");
  write_text_group(w, 1000, "AnnotativeData");
  write_text_group(w, 1002, "{");
  write_int_group(w, 1070, 1);
  write_int_group(w, 1070, 1);
  write_text_group(w, 1002, "}");
}

void write_view_table(DxfTagWriter& w, const doc::Drawing& d) {
  const std::string table = write_table_head(w, "VIEW", std::int64_t(d.views.size()), std::nullopt);
  for (const auto& v : d.views) {
    write_table_record_head(w, "VIEW", table, "AcDbViewTableRecord");
    write_text_group(w, 2, v.name);
    write_int_group(w, 70, v.layout ? 1 : 0);
    write_real_group(w, 40, v.height);
    const double h = normalize_twist(v.twist);
    write_rotated_centre(w, 10, v.center.x, v.center.y, h);
    write_real_group(w, 41, v.width);
    write_point_groups(w, 11, {0.0, 0.0, 1.0});
    write_point_groups(w, 12, {0.0, 0.0, 0.0});
    write_real_group(w, 42, 50.0);
    write_real_group(w, 43, 0.0);
    write_real_group(w, 44, 0.0);
    write_real_group(w, 50, degrees(h));
    write_int_group(w, 71, 0);
    write_int_group(w, 281, 0);
    write_int_group(w, 72, 0);
    const bool with_layout = v.layout && !v.layout->empty();
    if (v.layerState || with_layout) {
      write_text_group(w, 1001, "OVIK");
      if (v.layerState) {
        write_text_group(w, 1000, "LAYERSTATE");
        write_text_group(w, 1000, cut_to_255_bytes(*v.layerState));
      }
      if (with_layout) {
        write_text_group(w, 1000, "LAYOUT");
        write_text_group(w, 1000, cut_to_255_bytes(*v.layout));
      }
    }
  }
  write_text_group(w, 0, "ENDTAB");
}

void write_ucs_table(DxfTagWriter& w, const doc::Drawing& d) {
  const std::string table = write_table_head(w, "UCS", std::int64_t(d.ucs_list.size()), std::nullopt);
  for (const auto& u : d.ucs_list) {
    std::string h = write_table_record_head(w, "UCS", table, "AcDbUCSTableRecord");
    w.ucs_handles.insert_or_assign(upper_key(u.name), std::move(h));
    write_text_group(w, 2, u.name);
    write_int_group(w, 70, 0);
    write_point_groups(w, 10, u.origin);
    write_point_groups(w, 11, u.xAxis);
    write_point_groups(w, 12, u.yAxis);
    write_int_group(w, 79, 0);
    write_real_group(w, 146, 0.0);
  }
  write_text_group(w, 0, "ENDTAB");

  // The active viewport's pointer at its UCS, left open by the VPORT table.
  auto refs = std::move(w.ucs_refs);
  w.ucs_refs.clear();
  for (const auto& [index, name] : refs) {
    auto it = w.ucs_handles.find(name);
    if (it != w.ucs_handles.end() && index < w.tags.size()) w.tags[index] = DxfTag(345, DxfValue::from_text(it->second));
  }
}

void write_appid_table(DxfTagWriter& w, const doc::Drawing& d) {
  // A drawing read from a file registers the applications that file did (ACAD first), and the
  // merge of kept records adds those the extended data written names: no name it never used.
  std::vector<std::string_view> apps;
  if (d.objects && !d.objects->appids.empty()) {
    apps.push_back(kWrittenAppNames[0]);
    for (const auto& a : d.objects->appids) {
      const std::string_view name = base::trim(a);
      if (name.empty() || std::any_of(apps.begin(), apps.end(), [&](std::string_view b) { return base::iequals_ascii(b, name); }))
        continue;
      apps.push_back(name);
    }
  } else {
    apps.assign(std::begin(kWrittenAppNames), std::end(kWrittenAppNames));
  }
  const std::string table = write_table_head(w, "APPID", static_cast<std::int64_t>(apps.size()), std::nullopt);
  for (std::string_view app : apps) {
    write_table_record_head(w, "APPID", table, "AcDbRegAppTableRecord");
    write_text_group(w, 2, app);
    write_int_group(w, 70, 0);
  }
  write_text_group(w, 0, "ENDTAB");
}

TablesResult write_dxf_tables(DxfTagWriter& w, const TablesRequest& request) {
  const doc::Drawing& d = *request.drawing;
  DxfWriteContext& ctx = *request.context;
  TablesResult result;
  write_text_group(w, 0, "SECTION");
  write_text_group(w, 2, "TABLES");
  write_vport_table(w, d, request.extents);
  std::vector<LinetypeStyleRef> style_refs;
  write_ltype_table(w, request, result, style_refs);
  write_layer_table(w, d, ctx);
  write_style_table(w, d, ctx, style_refs);
  write_view_table(w, d);
  write_ucs_table(w, d);
  write_appid_table(w, d);
  write_dimstyle_table(w, d, ctx, request.version);
  return result;
}

}  // namespace ovik::io
