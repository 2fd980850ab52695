// LAYOUT records with their plot settings.
#include <cmath>
#include <algorithm>
#include <charconv>

#include "base/strings.hpp"
#include "io/dxf_write/header.hpp"
#include "io/dxf_write/objects.hpp"

namespace ovik::io {

namespace {

bool header_measurement_metric(const doc::Drawing& d) {
  const doc::HeaderValue* v = doc::header_var(d.header, "MEASUREMENT");
  if (!v) return false;
  auto i = doc::header_value_as_int(*v);
  return i && *i == 1;
}

// A run of digits and points at the start of the text (after leading white space), as a number.
std::optional<double> paper_leading_number(std::string_view s) {
  s = base::trim_start(s);
  std::size_t n = 0;
  while (n < s.size() && ((s[n] >= '0' && s[n] <= '9') || s[n] == '.')) ++n;
  if (n == 0) return std::nullopt;
  double v = 0.0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + n, v);
  if (ec != std::errc() || end != s.data() + n) return std::nullopt;
  return v;
}

// Whether the paper's name gives its larger measure first: "ANSI B (17.00 x 11.00 Inches)".
bool paper_named_landscape(const std::string& paper) {
  std::string p = paper;
  for (char& c : p)
    if (c == '_') c = ' ';
  const auto open = p.find('(');
  if (open == std::string::npos) return false;
  const std::string_view rest = std::string_view(p).substr(open + 1);
  std::size_t cut = std::string_view::npos, skip = 1;
  for (std::size_t i = 0; i < rest.size(); ++i) {
    if (rest[i] == 'x' || rest[i] == 'X') {
      cut = i;
      break;
    }
    if (rest.substr(i).starts_with("\xC3\x97")) {  // U+00D7 multiplication sign
      cut = i;
      skip = 2;
      break;
    }
  }
  if (cut == std::string_view::npos) return false;
  const auto a = paper_leading_number(rest.substr(0, cut));
  const auto b = paper_leading_number(rest.substr(cut + skip));
  return a && b && *a > *b;
}

double plot_effective_scale(const doc::PageSetup& p) { return std::isfinite(p.scale) && p.scale > 0 ? p.scale : 1.0; }

std::int64_t plot_type(std::string_view area) {
  if (area == "display") return 0;
  if (area == "extents") return 1;
  if (area == "limits") return 2;
  if (area == "view") return 3;
  if (area == "window") return 4;
  return 5;
}

void write_plain_plot_settings(DxfTagWriter& w, const doc::Drawing& d, const doc::PageSetup& p,
                               const PlotSettingsAsRead* as_read, bool model) {
  const double scale = plot_effective_scale(p);
  write_text_group(w, 1, "");
  const std::string_view device = base::trim(p.device);
  write_text_group(w, 2, device.empty() || base::iequals_ascii(device, "none") ? std::string_view("none_device") : device);
  std::string paper = p.paper;
  for (char& c : paper)
    if (c == ' ') c = '_';
  write_text_group(w, 4, paper);
  write_text_group(w, 6, "");
  write_real_group(w, 40, p.marginsMm[0]);
  write_real_group(w, 41, p.marginsMm[1]);
  write_real_group(w, 42, p.marginsMm[2]);
  write_real_group(w, 43, p.marginsMm[3]);

  double width = p.widthMm, height = p.heightMm;
  std::int64_t rotation = p.landscape ? 1 : 0;
  bool read_size = false;
  if (as_read && as_read->paper_size) {
    const auto [rw, rh] = *as_read->paper_size;
    const bool turned = as_read->rotation == 1 || as_read->rotation == 3;
    if (std::fabs(std::min(rw, rh) - p.widthMm) <= 1e-6 && std::fabs(std::max(rw, rh) - p.heightMm) <= 1e-6 &&
        p.landscape == ((rw > rh) != turned)) {
      width = rw;
      height = rh;
      rotation = as_read->rotation;
      read_size = true;
    }
  }
  if (!read_size && paper_named_landscape(p.paper)) {
    width = std::max(p.widthMm, p.heightMm);
    height = std::min(p.widthMm, p.heightMm);
    rotation = p.landscape ? 0 : 1;
  }
  write_real_group(w, 44, width);
  write_real_group(w, 45, height);
  write_real_group(w, 46, 0.0);
  write_real_group(w, 47, 0.0);
  write_real_group(w, 48, p.plotWindow[0]);
  write_real_group(w, 49, p.plotWindow[1]);
  write_real_group(w, 140, p.plotWindow[2]);
  write_real_group(w, 141, p.plotWindow[3]);
  write_real_group(w, 142, scale);
  write_real_group(w, 143, 1.0);

  const auto& standard_scale = as_read ? as_read->standard_scale : std::nullopt;
  const bool custom = p.scaleToFit || !standard_scale || standard_scale->second != scale;
  const bool standard = p.scaleToFit || scale == 1.0 || !custom;
  std::int64_t flags;
  if (as_read && as_read->plot_flags) {
    const std::int64_t f = *as_read->plot_flags;
    if (p.scaleToFit) flags = (f & ~std::int64_t(2 | 4 | 16 | 128)) | 16;
    else if (standard) flags = f & ~std::int64_t(2 | 4 | 128);
    else flags = f & ~std::int64_t(2 | 4 | 16 | 128);
  } else {
    flags = 544 + (standard ? 16 : 0);
  }
  flags &= ~std::int64_t(1024);
  if (model) flags |= 1024;
  if (p.lineweights) flags |= 128;
  if (p.center) flags |= 4;
  if (p.showPlotStyles) flags |= 2;
  write_int_group(w, 70, flags);
  write_int_group(w, 72, p.paperMm ? (*p.paperMm ? 1 : 0) : (header_measurement_metric(d) ? 1 : 0));
  write_int_group(w, 73, rotation);
  write_int_group(w, 74, plot_type(p.plotArea));
  write_text_group(w, 7, p.plotStyleTable);
  write_int_group(w, 75, p.scaleToFit ? 0 : custom ? 16 : standard_scale->first);
  write_real_group(w, 147, scale);
  const bool origin = p.imageOrigin && std::isfinite(p.imageOrigin->x) && std::isfinite(p.imageOrigin->y);
  write_real_group(w, 148, origin ? p.imageOrigin->x : 0.0);
  write_real_group(w, 149, origin ? p.imageOrigin->y : 0.0);
}

const DxfTag* plot_first_with_code(const std::vector<DxfTag>& list, std::int32_t code) {
  for (const auto& t : list)
    if (t.code == code) return &t;
  return nullptr;
}

bool plot_same_value(const DxfValue& a, const DxfValue& b) {
  if (a.kind() != b.kind()) return false;
  switch (a.kind()) {
    case DxfValue::Kind::Real: return a.real() == b.real();
    case DxfValue::Kind::Integer: return a.integer() == b.integer();
    case DxfValue::Kind::Bool: return a.boolean() == b.boolean();
    default: return a.text() == b.text();
  }
}

bool plot_group_changed(std::int32_t code, const doc::PageSetup& now, const ReadPageSetup& read,
                        const std::vector<DxfTag>& n, const std::vector<DxfTag>& b) {
  if (code == 142 || code == 143 || code == 147) {
    if (!(now.scale == read.page.scale)) return true;
  } else if (code == 72) {
    if (now.paperMm) return now.paperMm != read.page.paperMm;
    if (read.page.paperMm) return true;
    const DxfTag* r72 = plot_first_with_code(read.groups, 72);
    const DxfTag* n72 = plot_first_with_code(n, 72);
    if (r72 && n72) {
      const std::int64_t rv = dxf::dxf_value_as_i64(r72->value);
      if ((rv == 0 || rv == 1) && rv != dxf::dxf_value_as_i64(n72->value)) return true;
    }
  }
  const DxfTag* gn = plot_first_with_code(n, code);
  const DxfTag* gb = plot_first_with_code(b, code);
  if (!gb) return gn != nullptr;
  if (!gn) return true;
  return !plot_same_value(gn->value, gb->value);
}

}  // namespace

void write_plot_settings_groups(DxfTagWriter& w, const doc::Drawing& d, const doc::PageSetup& page,
                                const PlotSettingsAsRead* as_read, bool model) {
  const std::size_t start = w.tags.size();
  write_plain_plot_settings(w, d, page, as_read, model);
  if (!as_read || !as_read->read_copy) return;
  const ReadPageSetup& read = *as_read->read_copy;

  // Merge with the groups read, so that an unchanged page set-up comes back as it was read.
  std::vector<DxfTag> n(std::make_move_iterator(w.tags.begin() + std::ptrdiff_t(start)), std::make_move_iterator(w.tags.end()));
  w.tags.resize(start);
  write_plain_plot_settings(w, d, read.page, &read.as_read, model);
  std::vector<DxfTag> b(std::make_move_iterator(w.tags.begin() + std::ptrdiff_t(start)), std::make_move_iterator(w.tags.end()));
  w.tags.resize(start);

  auto changed = [&](std::int32_t code) {
    if (code == 73) {
      if (const DxfTag* g = plot_first_with_code(read.groups, 73)) {
        const std::int64_t v = dxf::dxf_value_as_i64(g->value);
        if (v < 0 || v > 3) return true;
      }
    }
    return plot_group_changed(code, page, read, n, b);
  };
  std::vector<std::int32_t> read_codes;
  for (const DxfTag& g : read.groups) {
    read_codes.push_back(g.code);
    const bool ch = changed(g.code);
    if (!ch && g.code == 70) {
      std::int64_t v = dxf::dxf_value_as_i64(g.value) & ~std::int64_t(1024);
      if (model) v |= 1024;
      write_int_group(w, 70, v);
    } else if (!ch) {
      w.tags.push_back(g);
    } else if (g.code == 70 && plot_first_with_code(n, 70) && plot_first_with_code(b, 70)) {
      const std::int64_t nv = dxf::dxf_value_as_i64(plot_first_with_code(n, 70)->value);
      const std::int64_t bv = dxf::dxf_value_as_i64(plot_first_with_code(b, 70)->value);
      const std::int64_t gv = dxf::dxf_value_as_i64(g.value);
      const std::int64_t take_new = (nv ^ bv) | 1024;
      write_int_group(w, 70, (nv & take_new) | (gv & ~take_new));
    } else {
      for (const DxfTag& t : n)
        if (t.code == g.code) w.tags.push_back(t);
    }
  }
  for (const DxfTag& t : n) {
    if (std::find(read_codes.begin(), read_codes.end(), t.code) != read_codes.end()) continue;
    if (changed(t.code)) w.tags.push_back(t);
  }
}

void write_layout_record(DxfTagWriter& w, const doc::Drawing& d, std::string_view owner, const LayoutRecordInput& in) {
  write_text_group(w, 0, "LAYOUT");
  write_text_group(w, 5, in.handle);
  write_text_group(w, 330, owner);
  write_text_group(w, 100, "AcDbPlotSettings");
  write_plot_settings_groups(w, d, *in.page, in.as_read, in.model);
  write_text_group(w, 100, "AcDbLayout");
  write_text_group(w, 1, in.name);
  write_int_group(w, 70, in.flags);
  write_int_group(w, 71, in.tab_order);
  const bool limits = in.limits && std::isfinite(in.limits->min.x) && std::isfinite(in.limits->min.y) &&
                      std::isfinite(in.limits->max.x) && std::isfinite(in.limits->max.y);
  write_point2_groups(w, 10, limits ? in.limits->min.x : 0.0, limits ? in.limits->min.y : 0.0);
  write_point2_groups(w, 11, limits ? in.limits->max.x : 12.0, limits ? in.limits->max.y : 9.0);
  write_point_groups(w, 12, {0.0, 0.0, 0.0});
  write_point_groups(w, 14, {0.0, 0.0, 0.0});
  write_point_groups(w, 15, {0.0, 0.0, 0.0});
  write_real_group(w, 146, 0.0);
  const bool ucs = in.ucs && std::isfinite(in.ucs->origin.x) && std::isfinite(in.ucs->origin.y) &&
                   std::isfinite(in.ucs->origin.z) && ucs_axes_valid(in.ucs->xAxis, in.ucs->yAxis);
  write_point_groups(w, 13, ucs ? in.ucs->origin : geom::Vec3{0.0, 0.0, 0.0});
  write_point_groups(w, 16, ucs ? in.ucs->xAxis : geom::Vec3{1.0, 0.0, 0.0});
  write_point_groups(w, 17, ucs ? in.ucs->yAxis : geom::Vec3{0.0, 1.0, 0.0});
  write_int_group(w, 76, 0);
  write_text_group(w, 330, in.block_record_handle);
  if (ucs) {
    if (const doc::NamedUcs* r = find_matching_ucs(d.ucs_list, in.ucs->name, in.ucs->origin, in.ucs->xAxis, in.ucs->yAxis)) {
      auto it = w.ucs_handles.find(upper_key(r->name));
      if (it != w.ucs_handles.end()) write_text_group(w, 345, it->second);
    }
  }
  const bool psview = in.view && std::isfinite(in.view->center.x) && std::isfinite(in.view->center.y) &&
                      std::isfinite(in.view->height);
  std::optional<std::int64_t> psunits;
  if (in.page->paperMm) psunits = *in.page->paperMm ? 1 : 0;
  else if (header_measurement_metric(d)) psunits = 2;
  if (psview || psunits) {
    write_text_group(w, 1001, "OVIK");
    if (psview) {
      write_text_group(w, 1000, "PSVIEW");
      write_text_group(w, 1002, "{");
      write_point_groups(w, 1010, {in.view->center.x, in.view->center.y, 0.0});
      write_real_group(w, 1040, in.view->height);
      write_text_group(w, 1002, "}");
    }
    if (psunits) {
      write_text_group(w, 1000, "PSUNITS");
      write_text_group(w, 1002, "{");
      write_int_group(w, 1070, *psunits);
      write_text_group(w, 1002, "}");
    }
  }
}

}  // namespace ovik::io
