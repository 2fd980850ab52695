#pragma once
// Comparing two drawings for the round-trip tests: field by field, wherever a DXF save and a read
// must keep the value, with the first differences reported as readable lines
// ("layer 'Walls': color Index 1 != Index 2").
//
// What is compared, and why the rest is not:
// - Header: the drawing settings the HEADER writer writes from the header map (its fixed list of
//   50) that the first drawing holds, each as it is written (2D points lose z, SNAPUNIT and
//   GRIDUNIT are checked, the UCS goes through `header_ucs`). ACADVER, DWGCODEPAGE and HANDSEED are the save's own, EXTMIN
//   and EXTMAX are measured afresh, and the dimension variables are written from the current
//   dimension style (optional, see `Options::dim_variables`).
// - Layers (every property), line types (with their patterns), text styles, the names of the
//   dimension styles, named views and UCSs, in table order; viewport configurations, layer
//   states, groups and multiline styles whole (`Options::style_values` adds the values of
//   dimension, multileader and table styles and the scale list).
// - Layouts: name, tab order, page setup and their entities, paired in order, and which one is
//   current; the model page setup when the first drawing has one; blocks: by name, their
//   settings and entities; model space.
// - Entities, in store order: handle, the common properties each record carries, and the kind
//   data. Of the common properties, `xdata`, `annoScales` and `annoOffsets` are not compared:
//   the simple curve records carry no extended data. Thickness and extrusion are compared as the
//   record of the kind keeps them (see `compare_thickness_and_extrusion`).
// - Entities the save reports as left out (`Options::left_out`, the save's warnings) are left out
//   of both sides, by record type; every entity left out so must be one the save reported, and
//   the counts must agree, so nothing else is hidden.
// - CIRCLE, ARC and POINT records of the world XY plane carry no extrusion: their geometry is
//   written as stored (world coordinates) and only the side of the extrusion survives, as the
//   sign of the thickness. Tilted ones keep their extrusion and thickness.

#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "base/strings.hpp"
#include "colour/color.hpp"
#include "doc/drawing.hpp"
#include "doc/kinds/unknown.hpp"
#include "doc/kinds/dimension.hpp"
#include "doc/kinds/curves.hpp"
#include "doc/kinds/hatch.hpp"
#include "doc/kinds/image.hpp"
#include "doc/kinds/viewport.hpp"
#include "doc/kinds/mline.hpp"
#include "doc/kinds/surface.hpp"
#include "doc/kinds/reference.hpp"
#include "doc/kinds/text.hpp"
#include "doc/entity/attribs.hpp"
#include "io/dxf_read/reference_readers.hpp"
#include "io/dxf_write/insert_records.hpp"
#include "io/dxf_write/entity.hpp"
#include "io/dxf_write/header.hpp"
#include "io/dxf_write/writer.hpp"

namespace drawing_compare {

namespace doc = ovik::doc;
namespace geom = ovik::geom;

struct Options {
  // What the save reported as left out (its warnings): entities of these record types are not
  // compared. Without it, every entity is compared.
  const std::vector<ovik::io::UnwrittenRecords>* left_out = nullptr;
  // Compare the dimension variables of the header (the writer writes them from the current
  // dimension style with the header's overrides).
  bool dim_variables = false;
  // Compare the values of dimension styles, multileader styles, table styles and the scale list
  // (read back only in part so far: see the disabled round-trip test); their names are compared
  // always for dimension styles.
  bool style_values = false;
  // Compare named plot styles of entities (written only when the plot-style names of the drawing
  // are gathered; ByLayer and ByBlock are always compared).
  bool named_plot_styles = false;
  // The save was at a release before AC1021, which keeps neither an attribute's lock position nor
  // its multiline part (its value stays, as plain text).
  bool early_attributes = false;
  // How many differences are listed before the report stops.
  std::size_t max_differences = 25;
};

// The differences found, one line each; the count goes on past the listed ones.
struct Report {
  std::vector<std::string> lines;
  std::size_t total = 0;
  std::size_t limit = 25;

  bool empty() const { return total == 0; }
  void add(std::string line) {
    ++total;
    if (lines.size() < limit) lines.push_back(std::move(line));
  }
  std::string text() const {
    std::string out;
    for (const auto& l : lines) out += l + "\n";
    if (total > lines.size()) out += fmt::format("... and {} more\n", total - lines.size());
    return out;
  }
};

// ---- values ---------------------------------------------------------------------------------

// Reals that a save writes as they are (shortest round-trip text, or binary) come back exact;
// those that pass a unit change (degrees and radians) or a change of coordinate system may differ
// in the last bits.
inline bool same_real(double a, double b) {
  if (a == b) return true;
  if (std::isnan(a) && std::isnan(b)) return true;
  if (!std::isfinite(a) || !std::isfinite(b)) return false;
  return std::fabs(a - b) <= 1e-12 * std::max({1.0, std::fabs(a), std::fabs(b)});
}
inline bool same_exact(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }
inline bool same_vec(const geom::Vec3& a, const geom::Vec3& b) {
  return same_real(a.x, b.x) && same_real(a.y, b.y) && same_real(a.z, b.z);
}
inline bool same_vec_exact(const geom::Vec3& a, const geom::Vec3& b) {
  return same_exact(a.x, b.x) && same_exact(a.y, b.y) && same_exact(a.z, b.z);
}

inline std::string show(double v) { return fmt::format("{}", v); }
inline std::string show(const geom::Vec3& v) { return fmt::format("({}, {}, {})", v.x, v.y, v.z); }
inline std::string show(const geom::Vec2& v) { return fmt::format("({}, {})", v.x, v.y); }
inline std::string show(const std::string& s) { return "'" + s + "'"; }
inline std::string show(bool b) { return b ? "true" : "false"; }
inline std::string show(const doc::Color& c) {
  if (std::holds_alternative<ovik::colour::ByLayer>(c)) return "ByLayer";
  if (std::holds_alternative<ovik::colour::ByBlock>(c)) return "ByBlock";
  if (const auto* i = std::get_if<ovik::colour::Index>(&c)) return fmt::format("Index {}", i->value);
  const auto& t = std::get<ovik::colour::True>(c).rgb;
  return fmt::format("True {},{},{}", t.r, t.g, t.b);
}
inline std::string show(const doc::Lineweight& lw) { return doc::lineweight_name(lw); }
inline std::string show(const doc::Transparency& t) { return doc::transparency_text(t); }
inline std::string show(const doc::HeaderValue& v) {
  if (const auto* i = std::get_if<std::int64_t>(&v)) return fmt::format("int {}", *i);
  if (const auto* r = std::get_if<double>(&v)) return fmt::format("real {}", *r);
  if (const auto* s = std::get_if<std::string>(&v)) return "text '" + *s + "'";
  return "point " + show(std::get<geom::Vec3>(v));
}
template <class T>
std::string show(const std::optional<T>& v) {
  return v ? show(*v) : std::string("none");
}
template <class T>
std::string show(const T& v) {
  if constexpr (std::is_integral_v<T> || std::is_enum_v<T>) return fmt::format("{}", static_cast<long long>(v));
  else return "(value)";
}

// Adds "where: field a != b" when the values differ.
template <class T, class Eq = std::equal_to<>>
void field(Report& r, std::string_view where, std::string_view name, const T& a, const T& b, Eq eq = {}) {
  if (!eq(a, b)) r.add(fmt::format("{}: {} {} != {}", where, name, show(a), show(b)));
}
inline void real_field(Report& r, std::string_view where, std::string_view name, double a, double b) {
  field(r, where, name, a, b, [](double x, double y) { return same_real(x, y); });
}
inline void vec_field(Report& r, std::string_view where, std::string_view name, const geom::Vec3& a,
                      const geom::Vec3& b) {
  field(r, where, name, a, b, [](const geom::Vec3& x, const geom::Vec3& y) { return same_vec(x, y); });
}

// ---- header -----------------------------------------------------------------------------------

enum class HeaderKind { Point3, Point2, Real, Int, Text };

struct HeaderRowSpec {
  std::string_view name;
  HeaderKind kind;
};

// The drawing settings the HEADER writer takes from the header map.
inline constexpr HeaderRowSpec kWrittenHeaderRows[] = {
    {"INSBASE", HeaderKind::Point3},  {"LIMMIN", HeaderKind::Point2},   {"LIMMAX", HeaderKind::Point2},
    {"SNAPUNIT", HeaderKind::Point2}, {"GRIDUNIT", HeaderKind::Point2}, {"ORTHOMODE", HeaderKind::Int},
    {"FILLMODE", HeaderKind::Int},    {"MIRRTEXT", HeaderKind::Int},   {"LTSCALE", HeaderKind::Real},
    {"ATTMODE", HeaderKind::Int},     {"TEXTSIZE", HeaderKind::Real},  {"TRACEWID", HeaderKind::Real},
    {"CMLSTYLE", HeaderKind::Text},   {"CMLJUST", HeaderKind::Int},    {"CMLSCALE", HeaderKind::Real},
    {"TEXTSTYLE", HeaderKind::Text},  {"CTABLESTYLE", HeaderKind::Text}, {"CLAYER", HeaderKind::Text},
    {"CELTYPE", HeaderKind::Text},    {"CECOLOR", HeaderKind::Int},    {"CELTSCALE", HeaderKind::Real},
    {"DIMSCALE", HeaderKind::Real},   {"DIMSTYLE", HeaderKind::Text},  {"DIMASSOC", HeaderKind::Int},
    {"LUNITS", HeaderKind::Int},      {"LUPREC", HeaderKind::Int},     {"AUNITS", HeaderKind::Int},
    {"AUPREC", HeaderKind::Int},      {"ELEVATION", HeaderKind::Real}, {"THICKNESS", HeaderKind::Real},
    {"FILLETRAD", HeaderKind::Real},  {"CHAMFERA", HeaderKind::Real},  {"CHAMFERB", HeaderKind::Real},
    {"ANGBASE", HeaderKind::Real},    {"ANGDIR", HeaderKind::Int},     {"PDMODE", HeaderKind::Int},
    {"PDSIZE", HeaderKind::Real},     {"PLINEWID", HeaderKind::Real},  {"CELWEIGHT", HeaderKind::Int},
    {"LWDISPLAY", HeaderKind::Int},   {"PSTYLEMODE", HeaderKind::Int}, {"INSUNITS", HeaderKind::Int},
    {"MEASUREMENT", HeaderKind::Int}, {"PSLTSCALE", HeaderKind::Int},  {"VIEWCTR", HeaderKind::Point2},
    {"VIEWSIZE", HeaderKind::Real},
};

// The dimension variables the HEADER writer writes (DIMSCALE is a row of the list above).
inline constexpr std::string_view kWrittenDimVariables[] = {
    "DIMASZ",   "DIMEXO",    "DIMEXE",    "DIMTXT",   "DIMGAP",   "DIMDEC",    "DIMADEC",   "DIMLFAC",
    "DIMTAD",   "DIMTIH",    "DIMTOH",    "DIMBLK",   "DIMBLK1",  "DIMBLK2",   "DIMTSZ",    "DIMCLRD",
    "DIMCLRE",  "DIMCLRT",   "DIMTFILL",  "DIMTFILLCLR", "DIMTXSTY", "DIMPOST", "DIMCEN",   "DIMZIN",
    "DIMLUNIT", "DIMTOL",    "DIMTP",     "DIMTM",    "DIMDLI",   "DIMDLE",    "DIMJUST",   "DIMRND",
    "DIMDSEP",  "DIMFRAC",   "DIMLIM",    "DIMTDEC",  "DIMTFAC",  "DIMTZIN",   "DIMALT",    "DIMALTF",
    "DIMALTD",  "DIMALTTD",  "DIMALTTZ",  "DIMAPOST", "DIMALTRND", "DIMALTU",  "DIMALTZ",   "DIMAUNIT",
    "DIMSE1",   "DIMSE2",    "DIMSD1",    "DIMSD2",   "DIMATFIT", "DIMTIX",    "DIMSOXD",   "DIMTOFL",
    "DIMTMOVE", "DIMTVP",    "DIMTOLJ",   "DIMAZIN",  "DIMARCSYM", "DIMLWD",   "DIMLWE",    "DIMFXLON",
    "DIMFXL",   "DIMJOGANG", "DIMUPT",    "DIMTXTDIRECTION",
};

// A header value as the HEADER writer writes it for a row of that kind; none when it writes
// nothing for the value.
inline std::optional<doc::HeaderValue> header_as_written(const doc::HeaderMap& h, const HeaderRowSpec& row) {
  const doc::HeaderValue* v = doc::header_var(h, row.name);
  if (!v) return std::nullopt;
  const auto fin = [](double x) { return std::isfinite(x) ? x : 0.0; };
  switch (row.kind) {
    case HeaderKind::Point3:
    case HeaderKind::Point2: {
      const auto* p = std::get_if<geom::Vec3>(v);
      if (!p) return std::nullopt;
      geom::Vec3 q{fin(p->x), fin(p->y), row.kind == HeaderKind::Point3 ? fin(p->z) : 0.0};
      if (row.name == "SNAPUNIT" && !(std::isfinite(p->x) && std::isfinite(p->y) && p->x > 0 && p->y > 0))
        q = {0.5, 0.5, 0.0};
      if (row.name == "GRIDUNIT" && !(std::isfinite(p->x) && std::isfinite(p->y) && p->x >= 0 && p->y >= 0))
        q = {0.5, 0.5, 0.0};
      return q;
    }
    case HeaderKind::Real: {
      if (std::holds_alternative<geom::Vec3>(*v)) return std::nullopt;
      const auto r = doc::header_value_as_real(*v);
      if (!r) return std::nullopt;
      return fin(*r);
    }
    case HeaderKind::Int: {
      const auto i = doc::header_value_as_int(*v);
      if (!i) return std::nullopt;
      return *i;
    }
    case HeaderKind::Text:
      if (!std::holds_alternative<std::string>(*v)) return std::nullopt;
      return *v;
  }
  return std::nullopt;
}

inline bool same_header_value(const doc::HeaderValue& a, const doc::HeaderValue& b) {
  if (a.index() != b.index()) return false;
  if (const auto* x = std::get_if<double>(&a)) return same_real(*x, std::get<double>(b));
  if (const auto* p = std::get_if<geom::Vec3>(&a)) return same_vec(*p, std::get<geom::Vec3>(b));
  return a == b;
}

inline void compare_header(Report& r, const doc::Drawing& a, const doc::Drawing& b, const Options& o) {
  for (const auto& row : kWrittenHeaderRows) {
    const auto va = header_as_written(a.header, row);
    // A setting the first drawing lacks is not written; the read gives the reader's default (or,
    // for the model view, the one the VPORT table was written with).
    if (!va) continue;
    const auto vb = header_as_written(b.header, row);
    const bool same = vb && same_header_value(*va, *vb);
    if (!same) r.add(fmt::format("header ${}: {} != {}", row.name, show(va), show(vb)));
  }
  const ovik::io::HeaderUcs ua = ovik::io::header_ucs(a);
  const ovik::io::HeaderUcs ub = ovik::io::header_ucs(b);
  field(r, "header UCS", "name", ua.name, ub.name);
  vec_field(r, "header UCS", "origin", ua.origin, ub.origin);
  vec_field(r, "header UCS", "x axis", ua.x_axis, ub.x_axis);
  vec_field(r, "header UCS", "y axis", ua.y_axis, ub.y_axis);
  if (!o.dim_variables) return;
  for (std::string_view name : kWrittenDimVariables) {
    const doc::HeaderValue* va = doc::header_var(a.header, name);
    const doc::HeaderValue* vb = doc::header_var(b.header, name);
    if (!va) continue;  // written from the style: nothing to compare with
    if (!vb || !same_header_value(*va, *vb))
      r.add(fmt::format("header ${}: {} != {}", name, show(*va), vb ? show(*vb) : std::string("none")));
  }
}

// ---- tables -----------------------------------------------------------------------------------

inline void compare_layers(Report& r, const doc::Drawing& a, const doc::Drawing& b) {
  if (a.layers.size() != b.layers.size()) r.add(fmt::format("layers: {} != {}", a.layers.size(), b.layers.size()));
  for (std::size_t i = 0; i < std::min(a.layers.size(), b.layers.size()); ++i) {
    const doc::Layer& x = a.layers[i];
    const doc::Layer& y = b.layers[i];
    const std::string w = fmt::format("layer {} '{}'", i, x.name);
    field(r, w, "name", x.name, y.name);
    field(r, w, "color", x.color, y.color);
    field(r, w, "linetype", x.linetype, y.linetype);
    field(r, w, "lineweight", x.lineweight, y.lineweight);
    field(r, w, "on", x.on, y.on);
    field(r, w, "frozen", x.frozen, y.frozen);
    field(r, w, "locked", x.locked, y.locked);
    field(r, w, "plot", x.plot, y.plot);
    field(r, w, "transparency", x.transparency, y.transparency);
    field(r, w, "description", x.description, y.description);
    field(r, w, "plotStyle", x.plotStyle, y.plotStyle);
    field(r, w, "vpFreezeNew", x.vpFreezeNew, y.vpFreezeNew);
  }
}

inline std::string show_shape(const doc::LinetypeShape& s) {
  if (const auto* t = std::get_if<std::string>(&s)) return "text '" + *t + "'";
  if (const auto* n = std::get_if<std::uint16_t>(&s)) return fmt::format("shape {}", *n);
  return "none";
}

inline void compare_linetypes(Report& r, const doc::Drawing& a, const doc::Drawing& b) {
  if (a.linetypes.size() != b.linetypes.size())
    r.add(fmt::format("line types: {} != {}", a.linetypes.size(), b.linetypes.size()));
  for (std::size_t i = 0; i < std::min(a.linetypes.size(), b.linetypes.size()); ++i) {
    const doc::Linetype& x = a.linetypes[i];
    const doc::Linetype& y = b.linetypes[i];
    const std::string w = fmt::format("line type {} '{}'", i, x.name);
    field(r, w, "name", x.name, y.name);
    field(r, w, "description", x.description, y.description);
    if (x.pattern.size() != y.pattern.size()) {
      r.add(fmt::format("{}: pattern of {} != {} elements", w, x.pattern.size(), y.pattern.size()));
      continue;
    }
    for (std::size_t k = 0; k < x.pattern.size(); ++k) {
      const auto& p = x.pattern[k];
      const auto& q = y.pattern[k];
      const std::string we = fmt::format("{} element {}", w, k);
      real_field(r, we, "length", p.length, q.length);
      if (p.shape != q.shape) r.add(fmt::format("{}: {} != {}", we, show_shape(p.shape), show_shape(q.shape)));
      field(r, we, "style", p.style, q.style);
      real_field(r, we, "scale", p.scale, q.scale);
      real_field(r, we, "rotation", p.rotation, q.rotation);
      vec_field(r, we, "offset", {p.offset.x, p.offset.y, 0}, {q.offset.x, q.offset.y, 0});
      field(r, we, "absolute", p.absolute, q.absolute);
    }
  }
}

inline void compare_text_styles(Report& r, const doc::Drawing& a, const doc::Drawing& b) {
  if (a.text_styles.size() != b.text_styles.size())
    r.add(fmt::format("text styles: {} != {}", a.text_styles.size(), b.text_styles.size()));
  for (std::size_t i = 0; i < std::min(a.text_styles.size(), b.text_styles.size()); ++i) {
    const doc::TextStyle& x = a.text_styles[i];
    const doc::TextStyle& y = b.text_styles[i];
    const std::string w = fmt::format("text style {} '{}'", i, x.name);
    field(r, w, "name", x.name, y.name);
    field(r, w, "font", x.font, y.font);
    field(r, w, "bigFont", x.bigFont, y.bigFont);
    real_field(r, w, "height", x.height, y.height);
    real_field(r, w, "widthFactor", x.widthFactor, y.widthFactor);
    real_field(r, w, "oblique", x.oblique, y.oblique);
    field(r, w, "backwards", x.backwards, y.backwards);
    field(r, w, "upsideDown", x.upsideDown, y.upsideDown);
    field(r, w, "vertical", x.vertical, y.vertical);
    field(r, w, "annotative", x.annotative, y.annotative);
  }
}

inline void compare_named_records(Report& r, const doc::Drawing& a, const doc::Drawing& b) {
  std::vector<std::string> da, db;
  for (const auto& s : a.dim_styles) da.push_back(s.name);
  for (const auto& s : b.dim_styles) db.push_back(s.name);
  if (da != db) r.add(fmt::format("dimension styles: [{}] != [{}]", fmt::join(da, ", "), fmt::join(db, ", ")));

  if (a.ucs_list.size() != b.ucs_list.size())
    r.add(fmt::format("named UCSs: {} != {}", a.ucs_list.size(), b.ucs_list.size()));
  for (std::size_t i = 0; i < std::min(a.ucs_list.size(), b.ucs_list.size()); ++i) {
    const auto& x = a.ucs_list[i];
    const auto& y = b.ucs_list[i];
    const std::string w = fmt::format("UCS {} '{}'", i, x.name);
    field(r, w, "name", x.name, y.name);
    vec_field(r, w, "origin", x.origin, y.origin);
    vec_field(r, w, "xAxis", x.xAxis, y.xAxis);
    vec_field(r, w, "yAxis", x.yAxis, y.yAxis);
  }
  if (a.views.size() != b.views.size()) r.add(fmt::format("named views: {} != {}", a.views.size(), b.views.size()));
  for (std::size_t i = 0; i < std::min(a.views.size(), b.views.size()); ++i) {
    const auto& x = a.views[i];
    const auto& y = b.views[i];
    const std::string w = fmt::format("view {} '{}'", i, x.name);
    field(r, w, "name", x.name, y.name);
    vec_field(r, w, "center", {x.center.x, x.center.y, 0}, {y.center.x, y.center.y, 0});
    real_field(r, w, "height", x.height, y.height);
    real_field(r, w, "width", x.width, y.width);
    real_field(r, w, "twist", x.twist, y.twist);
    field(r, w, "layerState", x.layerState, y.layerState);
    field(r, w, "layout", x.layout, y.layout);
  }
}

// A list of records compared whole, in order; the first differing record is named.
template <class T, class Name>
void compare_records(Report& r, std::string_view what, const std::vector<T>& a, const std::vector<T>& b, Name name) {
  if (a.size() != b.size()) {
    std::vector<std::string> na, nb;
    for (const auto& x : a) na.push_back(name(x));
    for (const auto& y : b) nb.push_back(name(y));
    r.add(fmt::format("{}: [{}] != [{}]", what, fmt::join(na, ", "), fmt::join(nb, ", ")));
    return;
  }
  for (std::size_t i = 0; i < a.size(); ++i)
    if (!(a[i] == b[i])) r.add(fmt::format("{} {} '{}': differs", what, i, name(a[i])));
}

inline void compare_page_setup(Report& r, std::string_view w, const doc::PageSetup& x, const doc::PageSetup& y) {
  field(r, w, "device", x.device, y.device);
  field(r, w, "paper", x.paper, y.paper);
  real_field(r, w, "widthMm", x.widthMm, y.widthMm);
  real_field(r, w, "heightMm", x.heightMm, y.heightMm);
  for (std::size_t i = 0; i < 4; ++i) real_field(r, w, fmt::format("marginsMm[{}]", i), x.marginsMm[i], y.marginsMm[i]);
  field(r, w, "landscape", x.landscape, y.landscape);
  field(r, w, "plotArea", x.plotArea, y.plotArea);
  for (std::size_t i = 0; i < 4; ++i) real_field(r, w, fmt::format("plotWindow[{}]", i), x.plotWindow[i], y.plotWindow[i]);
  field(r, w, "scaleToFit", x.scaleToFit, y.scaleToFit);
  real_field(r, w, "scale", x.scale, y.scale);
  field(r, w, "plotStyleTable", x.plotStyleTable, y.plotStyleTable);
  field(r, w, "center", x.center, y.center);
  field(r, w, "lineweights", x.lineweights, y.lineweights);
  field(r, w, "showPlotStyles", x.showPlotStyles, y.showPlotStyles);
  field(r, w, "plotTransparency", x.plotTransparency, y.plotTransparency);
  field(r, w, "paperMm", x.paperMm, y.paperMm);
  if (x.imageOrigin.has_value() != y.imageOrigin.has_value()) r.add(fmt::format("{}: imageOrigin differs", w));
  else if (x.imageOrigin)
    vec_field(r, w, "imageOrigin", {x.imageOrigin->x, x.imageOrigin->y, 0}, {y.imageOrigin->x, y.imageOrigin->y, 0});
}

// A viewport tile as the VPORT writer writes it: an aspect ratio that is not finite or not above
// 0 is written as 1.
inline doc::ViewportTile tile_as_written(doc::ViewportTile t) {
  if (!(std::isfinite(t.aspect) && t.aspect > 0)) t.aspect = 1.0;
  return t;
}

// The layout a drawing's current-layout name stands for: the first of that name, or without one
// the first by tab order; its position, or none.
inline std::optional<std::size_t> current_layout_position(const doc::Drawing& d) {
  const auto& layouts = d.layouts;
  if (d.current_layout) {
    for (std::size_t i = 0; i < layouts.size(); ++i)
      if (layouts[i].name == *d.current_layout) return i;
  }
  std::optional<std::size_t> first;
  for (std::size_t i = 0; i < layouts.size(); ++i)
    if (!first || layouts[i].tabOrder < layouts[*first].tabOrder) first = i;
  return first;
}

inline void compare_object_records(Report& r, const doc::Drawing& a, const doc::Drawing& b, const Options& o) {
  const auto by_name = [](const auto& x) { return std::string(x.name); };
  std::vector<doc::ViewportConfig> va = a.viewport_configs;
  for (auto& c : va)
    for (auto& t : c.tiles) t = tile_as_written(t);
  compare_records(r, "viewport configuration", va, b.viewport_configs, by_name);
  compare_records(r, "layer state", a.layer_states, b.layer_states, by_name);
  compare_records(r, "group", a.groups, b.groups, by_name);
  compare_records(r, "multiline style", a.mline_styles, b.mline_styles, by_name);
  if (o.style_values) {
    compare_records(r, "dimension style", a.dim_styles.records(), b.dim_styles.records(), by_name);
    compare_records(r, "multileader style", a.mleader_styles, b.mleader_styles, by_name);
    compare_records(r, "table style", a.table_styles, b.table_styles, by_name);
    compare_records(r, "annotation scale", a.anno_scales, b.anno_scales, by_name);
  }
  // Without one, the save writes the model layout with the default plot settings.
  if (a.model_page_setup) {
    if (!b.model_page_setup) r.add("model page setup: present != none");
    else compare_page_setup(r, "model page setup", *a.model_page_setup, *b.model_page_setup);
  }
  const auto ca = current_layout_position(a);
  const auto cb = current_layout_position(b);
  if (ca != cb)
    r.add(fmt::format("current layout: {} != {}", ca ? fmt::format("{}", *ca) : "none", cb ? fmt::format("{}", *cb) : "none"));
}

// ---- entities ---------------------------------------------------------------------------------

inline bool entity_is_written(const doc::Entity& e) { return ovik::io::entity_kind_has_writer(e.kind.index()); }

inline bool is_entity_reason(ovik::io::UnwrittenReason r) {
  return r == ovik::io::UnwrittenReason::NoWriter || r == ovik::io::UnwrittenReason::KeptEntity;
}

// Whether the save reported entities of this one's record type as left out.
inline bool reported_left_out(const doc::Entity& e, const Options& o) {
  if (!o.left_out) return false;
  const std::string_view type = doc::kind_dxf_type(e.kind);
  for (const auto& u : *o.left_out)
    if (is_entity_reason(u.reason) && u.record_type == type) return true;
  return false;
}

// Whether the save reported writing entities of this one's record type as their parts (a
// multileader for a release without the record).
inline bool reported_as_parts(const doc::Entity& e, const Options& o) {
  if (!o.left_out) return false;
  const std::string_view type = doc::kind_dxf_type(e.kind);
  for (const auto& u : *o.left_out)
    if (u.reason == ovik::io::UnwrittenReason::WrittenAsParts && u.record_type == type) return true;
  return false;
}

// Record type -> entities of the drawing left out of the comparison, counted.
using LeftOutCounts = std::map<std::string, std::uint64_t, std::less<>>;

inline std::string entity_label(const doc::Entity& e) {
  return fmt::format("{} {}", doc::kind_dxf_type(e.kind), doc::handle_hex(e.handle));
}

// The extrusion as a unit vector; (0, 0, 1) for a zero or non-finite vector.
inline geom::Vec3 unit_extrusion(const geom::Vec3& v) {
  if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) return {0, 0, 1};
  const double m = std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)});
  if (m == 0.0) return {0, 0, 1};
  geom::Vec3 u{v.x / m, v.y / m, v.z / m};
  const double len = u.length();
  return {u.x / len, u.y / len, u.z / len};
}

// Thickness and extrusion as the record of each kind keeps them:
// - LINE writes its thickness and its extrusion as a unit vector;
// - CIRCLE, ARC and POINT along Z write their geometry as stored and no extrusion: the extrusion
//   comes back as (0, 0, 1), and its side only as the sign of the thickness; tilted ones write
//   both, as LINE does;
// - ELLIPSE, RAY and XLINE carry neither (the ellipse's axes say its plane);
// - TEXT and ATTDEF as CIRCLE; MTEXT and INSERT write a tilted extrusion and no thickness.
inline void compare_thickness_and_extrusion(Report& r, std::string_view w, const doc::Entity& x,
                                            const doc::Entity& y) {
  const auto& cx = x.common;
  const auto& cy = y.common;
  switch (x.kind.index()) {
    case doc::KindIndex::Line:
      real_field(r, w, "thickness", cx.thickness, cy.thickness);
      vec_field(r, w, "extrusion (unit)", unit_extrusion(cx.extrusion), unit_extrusion(cy.extrusion));
      return;
    case doc::KindIndex::Circle:
    case doc::KindIndex::Arc:
    case doc::KindIndex::Point:
    case doc::KindIndex::Text:
    case doc::KindIndex::AttDef: {
      if (const geom::Vec3 u = unit_extrusion(cx.extrusion); u.x != 0.0 || u.y != 0.0) {
        real_field(r, w, "thickness", cx.thickness, cy.thickness);
        vec_field(r, w, "extrusion (unit)", u, unit_extrusion(cy.extrusion));
        return;
      }
      const double signed_thickness = cx.extrusion.z < 0.0 ? -cx.thickness : cx.thickness;
      real_field(r, w, "thickness (signed by the extrusion's side)", signed_thickness,
                 cy.extrusion.z < 0.0 ? -cy.thickness : cy.thickness);
      return;
    }
    case doc::KindIndex::MText:
    case doc::KindIndex::Insert: {
      // A tilted plane is kept; a reference seen from below was brought into the XY plane.
      const geom::Vec3 u = unit_extrusion(cx.extrusion);
      if ((u.x != 0.0 || u.y != 0.0) &&
          !(x.kind.index() == doc::KindIndex::Insert && ovik::io::is_mirrored_insert(cx.extrusion)))
        vec_field(r, w, "extrusion (unit)", u, unit_extrusion(cy.extrusion));
      return;
    }
    default:
      return;
  }
}

inline void compare_common(Report& r, std::string_view w, const doc::Entity& x, const doc::Entity& y,
                           const Options& o) {
  const auto& cx = x.common;
  const auto& cy = y.common;
  field(r, w, "layer", cx.layer, cy.layer);
  field(r, w, "color", cx.color, cy.color);
  field(r, w, "linetype", cx.linetype, cy.linetype, [](const std::string& p, const std::string& q) {
    return p == q || (ovik::base::iequals_ascii(p, "ByLayer") && ovik::base::iequals_ascii(q, "ByLayer"));
  });
  field(r, w, "lineweight", cx.lineweight, cy.lineweight);
  real_field(r, w, "ltscale", cx.ltscale, cy.ltscale);
  field(r, w, "transparency", cx.transparency, cy.transparency);
  field(r, w, "visible", cx.visible, cy.visible);
  const auto plot_style_compared = [&](const std::string& s) {
    return o.named_plot_styles || ovik::base::iequals_ascii(ovik::base::trim(s), "ByBlock") ||
           ovik::base::iequals_ascii(ovik::base::trim(s), "ByLayer");
  };
  if (plot_style_compared(cx.plotStyle) || plot_style_compared(cy.plotStyle))
    field(r, w, "plotStyle", cx.plotStyle, cy.plotStyle);
  compare_thickness_and_extrusion(r, w, x, y);
}

inline void compare_text(Report& r, std::string_view w, const doc::Text& p, const doc::Text& q) {
  vec_field(r, w, "insert", p.insert, q.insert);
  field(r, w, "alignPt", p.alignPt, q.alignPt, [](const std::optional<geom::Vec3>& a, const std::optional<geom::Vec3>& b) {
    return a.has_value() == b.has_value() && (!a || same_vec(*a, *b));
  });
  real_field(r, w, "height", p.height, q.height);
  field(r, w, "value", p.value, q.value);
  real_field(r, w, "rotation", p.rotation, q.rotation);
  real_field(r, w, "widthFactor", p.widthFactor, q.widthFactor);
  real_field(r, w, "oblique", p.oblique, q.oblique);
  field(r, w, "style", p.style, q.style);
  field(r, w, "halign", p.halign, q.halign);
  field(r, w, "valign", p.valign, q.valign);
}

inline void compare_mtext(Report& r, std::string_view w, const doc::MText& p, const doc::MText& q) {
  vec_field(r, w, "insert", p.insert, q.insert);
  real_field(r, w, "height", p.height, q.height);
  real_field(r, w, "width", p.width, q.width);
  field(r, w, "attach", p.attach, q.attach);
  real_field(r, w, "rotation", p.rotation, q.rotation);
  field(r, w, "style", p.style, q.style);
  field(r, w, "contents", p.contents, q.contents);
  real_field(r, w, "lineSpacing", p.lineSpacing, q.lineSpacing);
  field(r, w, "lineSpacingExact", p.lineSpacingExact, q.lineSpacingExact);
  if (p.columns != q.columns) r.add(fmt::format("{}: columns differ", w));
}

// What an attribute keeps: at AC1021 and later also its lock position and its multiline part.
inline void compare_attribute(Report& r, std::string_view w, const doc::Attrib& p, const doc::Attrib& q, bool full) {
  field(r, w, "tag", p.tag, q.tag);
  compare_text(r, w, p.text, q.text);
  field(r, w, "invisible", p.invisible, q.invisible);
  field(r, w, "constant", p.constant, q.constant);
  field(r, w, "prompt", p.prompt, q.prompt);
  field(r, w, "verify", p.modes.verify, q.modes.verify);
  field(r, w, "preset", p.modes.preset, q.modes.preset);
  if (!full) return;
  field(r, w, "lockPosition", p.modes.lockPosition, q.modes.lockPosition);
  field(r, w, "multiline", p.multiline.has_value(), q.multiline.has_value());
  if (p.multiline && q.multiline) {
    compare_mtext(r, fmt::format("{} multiline", w), p.multiline->mtext, q.multiline->mtext);
    field(r, w, "readAs", p.multiline->readAs, q.multiline->readAs);
  }
}

// Boundary loops as their records keep them: every loop is written as a polyline path, so of the
// path flags the outer, derived, text-box and outermost bits come back; the source handles of
// hatches come back only for associative ones with written reactors (`with_sources`).
inline void compare_loops(Report& r, std::string_view w, const std::vector<doc::BoundaryLoop>& a,
                          const std::vector<doc::BoundaryLoop>& b, bool with_sources) {
  field(r, w, "loop count", a.size(), b.size());
  for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
    const std::string l = fmt::format("loop {}", i);
    field(r, w, l + " outer", a[i].outer, b[i].outer);
    const auto flags = [](const doc::BoundaryLoop& loop) { return loop.boundary_flags ? *loop.boundary_flags & 29 : -1; };
    if (a[i].boundary_flags && b[i].boundary_flags) field(r, w, l + " flags", flags(a[i]), flags(b[i]));
    field(r, w, l + " vertex count", a[i].vertices.size(), b[i].vertices.size());
    for (std::size_t k = 0; k < std::min(a[i].vertices.size(), b[i].vertices.size()); ++k) {
      const auto& p = a[i].vertices[k];
      const auto& q = b[i].vertices[k];
      vec_field(r, w, fmt::format("{} vertex {}", l, k), {p.p.x, p.p.y, p.bulge}, {q.p.x, q.p.y, q.bulge});
    }
    if (with_sources) field(r, w, l + " sources", a[i].sources, b[i].sources);
  }
}

inline void compare_pattern_lines(Report& r, std::string_view w, const std::vector<doc::PatternLine>& a,
                                  const std::vector<doc::PatternLine>& b) {
  field(r, w, "pattern line count", a.size(), b.size());
  for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
    const std::string l = fmt::format("pattern line {}", i);
    // Placed by the hatch's angle and scale in the file and taken back out: equal to rounding.
    const auto near = [](double x, double y) { return std::fabs(x - y) <= 1e-9 * std::max({1.0, std::fabs(x), std::fabs(y)}); };
    field(r, w, l + " angle", a[i].angle, b[i].angle, near);
    field(r, w, l + " origin x", a[i].origin.x, b[i].origin.x, near);
    field(r, w, l + " origin y", a[i].origin.y, b[i].origin.y, near);
    field(r, w, l + " delta x", a[i].delta.x, b[i].delta.x, near);
    field(r, w, l + " delta y", a[i].delta.y, b[i].delta.y, near);
    field(r, w, l + " dash count", a[i].dashes.size(), b[i].dashes.size());
    for (std::size_t k = 0; k < std::min(a[i].dashes.size(), b[i].dashes.size()); ++k)
      field(r, w, fmt::format("{} dash {}", l, k), a[i].dashes[k], b[i].dashes[k], near);
  }
}

// The kinds of filled areas and sheets; false for other kinds. A solid fill writes no pattern
// scale or angle; an image without a clip boundary is written with its whole frame as one; an
// underlay's clip points travel only while clipping is on, and its page size always.
inline bool compare_area_and_sheet_kinds(Report& r, std::string_view w, const doc::EntityKind& kx,
                                         const doc::EntityKind& ky) {
  if (const auto* p = doc::kind_if<doc::Hatch>(kx)) {
    const auto* q = doc::kind_if<doc::Hatch>(ky);
    field(r, w, "pattern", p->pattern, q->pattern);
    field(r, w, "solid", p->solid, q->solid);
    compare_loops(r, w, p->loops, q->loops, false);
    if (!p->solid) {
      real_field(r, w, "scale", p->scale, q->scale);
      real_field(r, w, "angle", p->angle, q->angle);
      compare_pattern_lines(r, w, p->patternLines, q->patternLines);
    }
    field(r, w, "associative", p->associative, q->associative);
    field(r, w, "style", p->style, q->style);
    real_field(r, w, "elevation", p->elevation, q->elevation);
    field(r, w, "gradient", p->gradient.has_value(), q->gradient.has_value());
    if (p->gradient && q->gradient) {
      field(r, w, "gradient name", p->gradient->name, q->gradient->name);
      field(r, w, "gradient color1", p->gradient->color1, q->gradient->color1);
      field(r, w, "gradient color2", p->gradient->color2, q->gradient->color2);
      real_field(r, w, "gradient angle", p->gradient->angle, q->gradient->angle);
      field(r, w, "gradient centered", p->gradient->centered, q->gradient->centered);
    }
    vec_field(r, w, "origin", {p->origin.x, p->origin.y, 0}, {q->origin.x, q->origin.y, 0});
    field(r, w, "background", p->background, q->background);
  } else if (const auto* p = doc::kind_if<doc::MPolygon>(kx)) {
    const auto* q = doc::kind_if<doc::MPolygon>(ky);
    field(r, w, "pattern", p->pattern, q->pattern);
    field(r, w, "solid", p->solid, q->solid);
    field(r, w, "fill", p->fill, q->fill);
    compare_loops(r, w, p->loops, q->loops, true);
    real_field(r, w, "scale", p->scale, q->scale);
    real_field(r, w, "angle", p->angle, q->angle);
    if (!p->solid) compare_pattern_lines(r, w, p->patternLines, q->patternLines);
    vec_field(r, w, "origin", {p->origin.x, p->origin.y, 0}, {q->origin.x, q->origin.y, 0});
    real_field(r, w, "elevation", p->elevation, q->elevation);
  } else if (const auto* p = doc::kind_if<doc::Region>(kx)) {
    compare_loops(r, w, p->loops, doc::kind_if<doc::Region>(ky)->loops, false);
  } else if (const auto* p = doc::kind_if<doc::Viewport>(kx)) {
    const auto* q = doc::kind_if<doc::Viewport>(ky);
    vec_field(r, w, "center", p->center, q->center);
    real_field(r, w, "width", p->width, q->width);
    real_field(r, w, "height", p->height, q->height);
    const auto near = [](double x, double y) { return std::fabs(x - y) <= 1e-9 * std::max({1.0, std::fabs(x), std::fabs(y)}); };
    field(r, w, "viewCenter x", p->viewCenter.x, q->viewCenter.x, near);
    field(r, w, "viewCenter y", p->viewCenter.y, q->viewCenter.y, near);
    real_field(r, w, "viewHeight", p->viewHeight, q->viewHeight);
    field(r, w, "twist", p->twist, q->twist, near);
    field(r, w, "id", p->id, q->id);
    field(r, w, "locked", p->locked, q->locked);
    field(r, w, "on", p->on, q->on);
    field(r, w, "frozenLayers", p->frozenLayers, q->frozenLayers);
    field(r, w, "layerColors", p->layerColors, q->layerColors);
  } else if (const auto* p = doc::kind_if<doc::Image>(kx)) {
    const auto* q = doc::kind_if<doc::Image>(ky);
    vec_field(r, w, "insert", p->insert, q->insert);
    vec_field(r, w, "u", p->u, q->u);
    vec_field(r, w, "v", p->v, q->v);
    vec_field(r, w, "size", {p->size.x, p->size.y, 0}, {q->size.x, q->size.y, 0});
    field(r, w, "path", p->path, q->path);
    if (p->clip.size() >= 2) field(r, w, "clip", p->clip, q->clip);
    field(r, w, "clipping", p->clipping, q->clipping);
    field(r, w, "display", p->display, q->display);
    field(r, w, "brightness", p->brightness, q->brightness);
    field(r, w, "contrast", p->contrast, q->contrast);
    field(r, w, "fade", p->fade, q->fade);
    field(r, w, "resolutionUnits", p->resolutionUnits, q->resolutionUnits);
  } else if (const auto* p = doc::kind_if<doc::PdfUnderlay>(kx)) {
    const auto* q = doc::kind_if<doc::PdfUnderlay>(ky);
    vec_field(r, w, "insert", p->insert, q->insert);
    vec_field(r, w, "u", p->u, q->u);
    vec_field(r, w, "v", p->v, q->v);
    field(r, w, "path", p->path, q->path);
    field(r, w, "page", p->page == 0 ? 1u : p->page, q->page);
    if (p->clipping) field(r, w, "clip", p->clip, q->clip);
    field(r, w, "clipping", p->clipping, q->clipping);
    field(r, w, "on", p->on, q->on);
    field(r, w, "background", p->background, q->background);
    field(r, w, "contrast", p->contrast, q->contrast);
    field(r, w, "fade", p->fade, q->fade);
  } else {
    return false;
  }
  return true;
}

inline void compare_kind(Report& r, std::string_view w, const doc::Entity& x, const doc::Entity& y, bool full_attributes);

inline void compare_kind(Report& r, std::string_view w, const doc::Entity& x, const doc::Entity& y) {
  compare_kind(r, w, x, y, true);
}

inline void compare_kind(Report& r, std::string_view w, const doc::Entity& x, const doc::Entity& y, bool full_attributes) {
  if (x.kind.index() != y.kind.index()) {
    r.add(fmt::format("{}: kind {} != {}", w, doc::kind_dxf_type(x.kind), doc::kind_dxf_type(y.kind)));
    return;
  }
  const doc::EntityKind& kx = x.kind;
  const doc::EntityKind& ky = y.kind;
  if (const auto* p = doc::kind_if<doc::Line>(kx)) {
    const auto* q = doc::kind_if<doc::Line>(ky);
    vec_field(r, w, "a", p->a, q->a);
    vec_field(r, w, "b", p->b, q->b);
  } else if (const auto* p = doc::kind_if<doc::Point>(kx)) {
    const auto* q = doc::kind_if<doc::Point>(ky);
    vec_field(r, w, "p", p->p, q->p);
    real_field(r, w, "angle", p->angle, q->angle);
  } else if (const auto* p = doc::kind_if<doc::Circle>(kx)) {
    const auto* q = doc::kind_if<doc::Circle>(ky);
    vec_field(r, w, "center", p->center, q->center);
    real_field(r, w, "radius", p->radius, q->radius);
  } else if (const auto* p = doc::kind_if<doc::Arc>(kx)) {
    const auto* q = doc::kind_if<doc::Arc>(ky);
    vec_field(r, w, "center", p->center, q->center);
    real_field(r, w, "radius", p->radius, q->radius);
    real_field(r, w, "start", p->start, q->start);
    real_field(r, w, "end", p->end, q->end);
  } else if (const auto* p = doc::kind_if<doc::Ellipse>(kx)) {
    const auto* q = doc::kind_if<doc::Ellipse>(ky);
    vec_field(r, w, "center", p->center, q->center);
    vec_field(r, w, "major", p->major, q->major);
    real_field(r, w, "ratio", p->ratio, q->ratio);
    real_field(r, w, "start", p->start, q->start);
    real_field(r, w, "end", p->end, q->end);
  } else if (const auto* p = doc::kind_if<doc::Ray>(kx)) {
    const auto* q = doc::kind_if<doc::Ray>(ky);
    vec_field(r, w, "base", p->base, q->base);
    vec_field(r, w, "dir", p->dir, q->dir);
  } else if (const auto* p = doc::kind_if<doc::XLine>(kx)) {
    const auto* q = doc::kind_if<doc::XLine>(ky);
    vec_field(r, w, "base", p->base, q->base);
    vec_field(r, w, "dir", p->dir, q->dir);
  } else if (const auto* p = doc::kind_if<doc::Text>(kx)) {
    compare_text(r, w, *p, *doc::kind_if<doc::Text>(ky));
  } else if (const auto* p = doc::kind_if<doc::MText>(kx)) {
    compare_mtext(r, w, *p, *doc::kind_if<doc::MText>(ky));
  } else if (const auto* p = doc::kind_if<doc::AttDef>(kx)) {
    compare_attribute(r, w, *p, *doc::kind_if<doc::AttDef>(ky), full_attributes);
  } else if (const auto* p = doc::kind_if<doc::Insert>(kx)) {
    const auto* q = doc::kind_if<doc::Insert>(ky);
    field(r, w, "block", p->block, q->block);
    vec_field(r, w, "insert", p->insert, q->insert);
    vec_field(r, w, "scale", p->scale, q->scale);
    real_field(r, w, "rotation", p->rotation, q->rotation);
    field(r, w, "cols", p->cols, q->cols);
    field(r, w, "rows", p->rows, q->rows);
    if (p->cols > 1 || p->rows > 1) {
      real_field(r, w, "colSpacing", p->colSpacing, q->colSpacing);
      real_field(r, w, "rowSpacing", p->rowSpacing, q->rowSpacing);
    }
    field(r, w, "attribute count", p->attribs.size(), q->attribs.size());
    for (std::size_t i = 0; i < std::min(p->attribs.size(), q->attribs.size()); ++i)
      compare_attribute(r, fmt::format("{} attribute {}", w, i), p->attribs[i], q->attribs[i], full_attributes);
  } else if (const auto* p = doc::kind_if<doc::MLine>(kx)) {
    // The record holds what the multiline's geometry gives (element parameters on unit miters),
    // from which the element offsets and cuts are read back: equal up to the last bits.
    const auto* q = doc::kind_if<doc::MLine>(ky);
    field(r, w, "style", p->style, q->style);
    real_field(r, w, "scale", p->scale, q->scale);
    field(r, w, "justification", p->justification, q->justification);
    field(r, w, "closed", p->closed, q->closed);
    field(r, w, "noStartCaps", p->noStartCaps, q->noStartCaps);
    field(r, w, "noEndCaps", p->noEndCaps, q->noEndCaps);
    field(r, w, "element count", p->def.elements.size(), q->def.elements.size());
    for (std::size_t i = 0; i < std::min(p->def.elements.size(), q->def.elements.size()); ++i)
      real_field(r, w, fmt::format("element {} offset", i), p->def.elements[i].offset, q->def.elements[i].offset);
    field(r, w, "vertex count", p->vertices.size(), q->vertices.size());
    for (std::size_t i = 0; i < std::min(p->vertices.size(), q->vertices.size()); ++i) {
      const auto& a = p->vertices[i];
      const auto& b = q->vertices[i];
      const std::string v = fmt::format("vertex {}", i);
      vec_field(r, w, v, a.p, b.p);
      field(r, w, v + " cut count", a.cuts.size(), b.cuts.size());
      for (std::size_t k = 0; k < std::min(a.cuts.size(), b.cuts.size()); ++k) {
        field(r, w, fmt::format("{} cut {} element", v, k), a.cuts[k].element, b.cuts[k].element);
        real_field(r, w, fmt::format("{} cut {} start", v, k), a.cuts[k].start, b.cuts[k].start);
        real_field(r, w, fmt::format("{} cut {} end", v, k), a.cuts[k].end, b.cuts[k].end);
      }
    }
  } else if (const auto* p = doc::kind_if<doc::Wipeout>(kx)) {
    // The boundary travels in the frame's normalised coordinates.
    const auto* q = doc::kind_if<doc::Wipeout>(ky);
    field(r, w, "boundary size", p->boundary.size(), q->boundary.size());
    for (std::size_t i = 0; i < std::min(p->boundary.size(), q->boundary.size()); ++i) {
      real_field(r, w, fmt::format("boundary {} x", i), p->boundary[i].x, q->boundary[i].x);
      real_field(r, w, fmt::format("boundary {} y", i), p->boundary[i].y, q->boundary[i].y);
    }
  } else if (const auto* p = doc::kind_if<doc::Dimension>(kx)) {
    // A dimension without a graphics block gets one named by the save.
    doc::Dimension q = *doc::kind_if<doc::Dimension>(ky);
    if (!p->block && q.block && ovik::base::istarts_with_ascii(*q.block, "*D")) q.block.reset();
    if (!(*p == q)) r.add(fmt::format("{}: the {} data differ", w, doc::kind_dxf_type(kx)));
  } else if (const auto* p = doc::kind_if<doc::Unknown>(kx)) {
    // A record kept without modelling is written back from its groups: its own data, without its
    // handle, owner, application groups and extended data (which travel apart) and with its
    // pointers translated to the file written.
    const auto* q = doc::kind_if<doc::Unknown>(ky);
    // A proxy's class number and size groups follow the release written.
    const bool proxy = ovik::base::iequals_ascii(ovik::base::trim(p->dxf_type), "ACAD_PROXY_ENTITY") ||
                       ovik::base::iequals_ascii(ovik::base::trim(p->dxf_type), "ACAD_PROXY_OBJECT");
    const auto own = [proxy](const std::vector<doc::DxfGroup>& tags) {
      std::vector<std::pair<std::int32_t, std::string>> out;
      bool app = false, seen_100 = false, owner = false;
      for (const auto& g : tags) {
        if (g.code >= 1000) break;
        if (g.code == 102) {
          app = ovik::base::trim(g.value).starts_with('{');
          continue;
        }
        if (app || g.code == 5 || g.code == 67 || g.code == 8) continue;
        if (proxy && (g.code == 71 || g.code == 91 || g.code == 92 || g.code == 93 || (g.code >= 95 && g.code <= 97) ||
                      (g.code >= 160 && g.code <= 162)))
          continue;
        if (g.code == 330 && !seen_100 && !owner) {
          owner = true;
          continue;
        }
        seen_100 = seen_100 || g.code == 100;
        const bool pointer = (g.code >= 320 && g.code <= 369) || (g.code >= 390 && g.code <= 399) || g.code == 480 ||
                             g.code == 481;
        out.emplace_back(g.code, pointer ? std::string() : g.value);
      }
      return out;
    };
    field(r, w, "record type", p->dxf_type, q->dxf_type);
    if (own(p->tags) != own(q->tags)) r.add(fmt::format("{}: the {} data differ", w, doc::kind_dxf_type(kx)));
    field(r, w, "graphics count", p->graphics.size(), q->graphics.size());
  } else if (compare_area_and_sheet_kinds(r, w, kx, ky)) {
  } else if (!(kx == ky)) {
    r.add(fmt::format("{}: the {} data differ", w, doc::kind_dxf_type(kx)));
  }
}

// The properties an attribute of a block reference is written with: its own overrides over the
// definition of its tag in the block (the same on both sides unless the block differs).
inline void compare_attribute_properties(Report& r, std::string_view w, const doc::Drawing& da, const doc::Drawing& db,
                                         const doc::Entity& x, const doc::Entity& y) {
  const auto* p = doc::kind_if<doc::Insert>(x.kind);
  const auto* q = doc::kind_if<doc::Insert>(y.kind);
  if (!p || !q) return;
  const auto definitions = [](const doc::Drawing& d, const std::string& name) {
    const doc::Block* b = d.blocks.find(name);
    return b ? doc::block_attdefs(b->entities) : doc::AttDefsByTag{};
  };
  const auto dx = definitions(da, p->block);
  const auto dy = definitions(db, q->block);
  for (std::size_t i = 0; i < std::min(p->attribs.size(), q->attribs.size()); ++i) {
    const auto ex = ovik::io::resolve_attrib_properties(x, dx, p->attribs[i]).effective;
    const auto ey = ovik::io::resolve_attrib_properties(y, dy, q->attribs[i]).effective;
    const std::string where = fmt::format("{} attribute {}", w, i);
    field(r, where, "layer", ex.layer, ey.layer);
    field(r, where, "color", ex.color, ey.color);
    field(r, where, "linetype", ex.linetype, ey.linetype, [](const std::string& a, const std::string& b) {
      return a == b || (ovik::base::iequals_ascii(a, "ByLayer") && ovik::base::iequals_ascii(b, "ByLayer"));
    });
    field(r, where, "lineweight", ex.lineweight, ey.lineweight);
  }
}

inline void compare_store(Report& r, std::string_view space, const doc::EntityStore& a, const doc::EntityStore& b,
                          const Options& o, LeftOutCounts& left_out, const doc::Drawing& da, const doc::Drawing& db) {
  std::vector<const doc::Entity*> ea, eb;
  bool parts = false;  // entities written as parts, which come back under fresh handles
  for (const auto& e : a) {
    if (reported_left_out(e, o)) ++left_out[std::string(doc::kind_dxf_type(e.kind))];
    else if (reported_as_parts(e, o)) parts = true;
    else ea.push_back(&e);
  }
  for (const auto& e : b)
    if (!reported_left_out(e, o) && !(parts && !ovik::doc::store_contains(a, e.handle))) eb.push_back(&e);
  if (ea.size() != eb.size()) r.add(fmt::format("{}: {} != {} entities", space, ea.size(), eb.size()));
  for (std::size_t i = 0; i < std::min(ea.size(), eb.size()); ++i) {
    const doc::Entity& x = *ea[i];
    const doc::Entity& y = *eb[i];
    const std::string w = fmt::format("{} entity {} ({})", space, i, entity_label(x));
    if (x.handle != y.handle) r.add(fmt::format("{}: handle {} != {}", w, doc::handle_hex(x.handle), doc::handle_hex(y.handle)));
    if (x.kind.index() != y.kind.index()) {
      compare_kind(r, w, x, y);
      continue;
    }
    compare_common(r, w, x, y, o);
    compare_kind(r, w, x, y, !o.early_attributes);
    compare_attribute_properties(r, w, da, db, x, y);
  }
}

// ---- layouts and blocks -------------------------------------------------------------------------

inline void compare_layouts(Report& r, const doc::Drawing& a, const doc::Drawing& b, const Options& o,
                            LeftOutCounts& left_out) {
  std::vector<std::string> na, nb;
  for (const auto& l : a.layouts) na.push_back(fmt::format("{}@{}", l.name, l.tabOrder));
  for (const auto& l : b.layouts) nb.push_back(fmt::format("{}@{}", l.name, l.tabOrder));
  if (na != nb) r.add(fmt::format("layouts (name@tab): [{}] != [{}]", fmt::join(na, ", "), fmt::join(nb, ", ")));
  // Paired in table order: two layouts may share a name.
  for (std::size_t i = 0; i < std::min(a.layouts.size(), b.layouts.size()); ++i) {
    const doc::Layout& x = a.layouts[i];
    const doc::Layout* y = &b.layouts[i];
    const std::string w = fmt::format("layout {} '{}'", i, x.name);
    compare_page_setup(r, w + " page setup", x.page, y->page);
    if (x.view.has_value() != y->view.has_value()) {
      r.add(fmt::format("{}: view {} != {}", w, x.view ? "present" : "none", y->view ? "present" : "none"));
    } else if (x.view) {
      vec_field(r, w, "view center", {x.view->center.x, x.view->center.y, 0}, {y->view->center.x, y->view->center.y, 0});
      real_field(r, w, "view height", x.view->height, y->view->height);
    }
    if (x.limits != y->limits) r.add(fmt::format("{}: limits differ", w));
    if (x.ucs.has_value() != y->ucs.has_value()) {
      r.add(fmt::format("{}: UCS {} != {}", w, x.ucs ? "present" : "none", y->ucs ? "present" : "none"));
    } else if (x.ucs) {
      field(r, w, "UCS name", x.ucs->name, y->ucs->name);
      vec_field(r, w, "UCS origin", x.ucs->origin, y->ucs->origin);
      vec_field(r, w, "UCS x axis", x.ucs->xAxis, y->ucs->xAxis);
      vec_field(r, w, "UCS y axis", x.ucs->yAxis, y->ucs->yAxis);
    }
    compare_store(r, w, x.entities, y->entities, o, left_out, a, b);
  }
}

// Whether a dimension of the drawing's spaces names the block as its graphics.
inline bool is_dimension_graphics_block(const doc::Drawing& d, std::string_view name) {
  const auto names = [&](const doc::EntityStore& s) {
    for (const auto& e : s)
      if (const auto* dim = doc::kind_if<doc::Dimension>(e.kind); dim && dim->block && *dim->block == name) return true;
    return false;
  };
  if (names(d.model_space)) return true;
  for (const auto& l : d.layouts)
    if (names(l.entities)) return true;
  return false;
}

inline void compare_blocks(Report& r, const doc::Drawing& a, const doc::Drawing& b, const Options& o,
                           LeftOutCounts& left_out) {
  for (const auto& [name, x] : a.blocks) {
    const doc::Block* y = b.blocks.find(name);
    const std::string w = fmt::format("block '{}'", name);
    if (!y) {
      r.add(w + ": missing");
      continue;
    }
    field(r, w, "name", x->name, y->name);
    vec_field(r, w, "base", x->base, y->base);
    field(r, w, "description", x->description, y->description);
    field(r, w, "anonymous", x->anonymous, y->anonymous);
    field(r, w, "xrefPath", x->xrefPath, y->xrefPath);
    field(r, w, "xrefOverlay", x->xrefOverlay, y->xrefOverlay);
    field(r, w, "explodable", x->explodable, y->explodable);
    field(r, w, "units", x->units, y->units);
    compare_store(r, w, x->entities, y->entities, o, left_out, a, b);
  }
  for (const auto& [name, y] : b.blocks)
    if (!a.blocks.find(name) && !is_dimension_graphics_block(b, name))
      r.add(fmt::format("block '{}': not in the first drawing", name));
}

// ---- the whole drawing ------------------------------------------------------------------------

inline Report compare_drawings(const doc::Drawing& a, const doc::Drawing& b, const Options& o = {}) {
  Report r;
  r.limit = o.max_differences;
  compare_header(r, a, b, o);
  compare_layers(r, a, b);
  compare_linetypes(r, a, b);
  compare_text_styles(r, a, b);
  compare_named_records(r, a, b);
  compare_object_records(r, a, b, o);
  LeftOutCounts left_out;
  compare_store(r, "model space", a.model_space, b.model_space, o, left_out, a, b);
  compare_layouts(r, a, b, o, left_out);
  compare_blocks(r, a, b, o, left_out);
  // What was left out of the comparison is exactly what the save reported.
  if (o.left_out) {
    LeftOutCounts reported;
    for (const auto& u : *o.left_out)
      if (is_entity_reason(u.reason)) reported[u.record_type] += u.count;
    if (reported != left_out) {
      std::vector<std::string> x, y;
      for (const auto& [t, n] : left_out) x.push_back(fmt::format("{} {}", n, t));
      for (const auto& [t, n] : reported) y.push_back(fmt::format("{} {}", n, t));
      r.add(fmt::format("left out: [{}], the save reported [{}]", fmt::join(x, ", "), fmt::join(y, ", ")));
    }
  }
  return r;
}

}  // namespace drawing_compare
