#include "io/dxf_read/entity_reader.hpp"

#include <array>
#include <cmath>

#include "base/strings.hpp"
#include "doc/kinds/curves.hpp"
#include "doc/kinds/unknown.hpp"
#include "doc/kinds/mline.hpp"
#include "doc/kinds/surface.hpp"
#include "io/dxf_read/hatch_readers.hpp"
#include "io/dxf_read/polyline_readers.hpp"
#include "io/dxf_read/reference_readers.hpp"
#include "io/dxf_read/shape_readers.hpp"
#include "io/dxf_read/sheet_readers.hpp"
#include "io/dxf_read/leader_readers.hpp"
#include "io/dxf_read/table_reader.hpp"
#include "io/dxf_read/text_readers.hpp"
#include "io/dxf_read/xdata.hpp"
#include "io/dxf_write/entity.hpp"

namespace ovik::io {
namespace {

constexpr double kReadDegToRad = 0.017453292519943295;
constexpr double kReadTwoPi = 6.283185307179586;
constexpr double kReadQuarterTurn = 1.5707963267948966;

// The end of the range in which the common groups are looked for (see read_entity_common).
std::size_t common_range_end(Groups tags) {
  bool in_app = false;
  bool has_entity_marker = false;
  for (const auto& t : tags) {
    if (t.code == 102) {
      in_app = t.value.is_text() && t.value.text().starts_with('{');
      continue;
    }
    if (!in_app && t.code == 100 && group_text_is(t, "AcDbEntity")) {
      has_entity_marker = true;
      break;
    }
  }
  in_app = false;
  for (std::size_t i = 0; i < tags.size(); ++i) {
    const auto& t = tags[i];
    if (t.code == 102) {
      in_app = t.value.is_text() && t.value.text().starts_with('{');
      continue;
    }
    if (in_app) continue;
    if (t.code == 101) return i;
    if (has_entity_marker && t.code == 100 && !group_text_is(t, "AcDbEntity")) return i;
  }
  return tags.size();
}

// The common codes looked for ahead of the subclass marker: layer, line type, colour, true colour,
// line weight, line-type scale, visibility and transparency. A set of them is a bit mask in this
// order.
enum CommonSlot : std::size_t { kLayer, kLinetype, kColor, kTrueColor, kLineweight, kLtscale, kVisibility, kTransparency, kSlots };
constexpr std::int32_t kCommonCodes[kSlots] = {8, 6, 62, 420, 370, 48, 60, 440};
constexpr std::uint8_t kAllCommonCodes = 0xFF;

// Which of the common codes a kind's own data (after its subclass marker) uses. Kinds not listed
// here (hatches, tables, multileaders, viewports, lights, proxies, ...) count as using them all,
// so only the common range is read for them.
std::uint8_t kind_own_common_codes(std::string_view kind) noexcept {
  static constexpr std::string_view kNone[] = {
      "LINE",   "POINT",     "CIRCLE", "ARC",       "ELLIPSE", "RAY",        "XLINE",  "TEXT",
      "ATTDEF", "ATTRIB",    "INSERT", "DIMENSION", "LEADER",  "TOLERANCE",  "SOLID",  "TRACE",
      "3DFACE", "LWPOLYLINE", "POLYLINE", "VERTEX", "SPLINE",  "MLINE",      "HELIX",  "SHAPE",
      "IMAGE",  "WIPEOUT",   "ARC_DIMENSION"};
  for (std::string_view k : kNone)
    if (kind == k) return 0;
  // MTEXT: 48 is a column width, 420 to 429 a background colour.
  if (kind == "MTEXT") return (1u << kLtscale) | (1u << kTrueColor);
  return kAllCommonCodes;
}

doc::Color read_color_number(std::int64_t v) {
  if (v < 0) return colour::ByLayer{};
  const auto low = static_cast<std::uint16_t>(v & 0xFFFF);
  if (low == 0) return colour::ByBlock{};
  if (low <= 255) return colour::Index{static_cast<std::uint8_t>(low)};
  return colour::ByLayer{};
}

doc::Color read_true_color(std::int64_t v) {
  return colour::True{colour::Rgb{static_cast<std::uint8_t>((v >> 16) & 0xFF), static_cast<std::uint8_t>((v >> 8) & 0xFF),
                                  static_cast<std::uint8_t>(v & 0xFF)}};
}

doc::Lineweight read_entity_lineweight(std::int64_t v) {
  const auto w = static_cast<std::int16_t>(static_cast<std::uint16_t>(v & 0xFFFF));
  if (w == -3) return doc::LineweightDefault{};
  if (w == -2) return doc::LineweightByBlock{};
  if (w >= 0 && w <= 211) return doc::LineweightMm100{static_cast<std::uint16_t>(w)};
  return doc::LineweightByLayer{};
}

doc::Transparency read_entity_transparency(std::int64_t t) {
  const auto kind = (t >> 24) & 0xFF;
  if (kind == 2) {
    const std::int64_t alpha = t & 0xFF;
    std::int64_t p = 100 - (alpha * 100 + 127) / 255;
    if (p > 90) p = 90;
    return doc::TransparencyPercent{static_cast<std::uint8_t>(p)};
  }
  if (kind == 1) return doc::TransparencyByBlock{};
  return doc::TransparencyByLayer{};
}

// ---- the curve kinds ---------------------------------------------------------------------

doc::Line read_line(Groups tags) { return doc::Line{read_group_point(tags, 10), read_group_point(tags, 11)}; }

doc::Point read_point(Groups tags) {
  return doc::Point{read_group_point(tags, 10), group_real_or(tags, 50, 0.0) * kReadDegToRad};
}

doc::Circle read_circle(Groups tags, const doc::EntityCommon& common) {
  const auto r = group_real(tags, 40);
  return doc::Circle{ocs_point_to_world(common.extrusion, read_group_point(tags, 10)), r ? std::abs(*r) : 1.0};
}

doc::Arc read_arc(Groups tags, const doc::EntityCommon& common) {
  const auto c = read_circle(tags, common);
  double s = group_real_or(tags, 50, 0.0) * kReadDegToRad;
  double e = group_real(tags, 51) ? *group_real(tags, 51) * kReadDegToRad : kReadTwoPi;
  if (common.extrusion.z < 0.0) {
    const double ns = norm_angle(geom::kPi - e);
    const double ne = norm_angle(geom::kPi - s);
    s = ns;
    e = ne;
  }
  return doc::Arc{c.center, c.radius, s, e};
}

doc::Ellipse read_ellipse(Groups tags, const doc::EntityCommon& common) {
  doc::Ellipse el;
  el.center = read_group_point(tags, 10);
  el.major = read_group_point(tags, 11);
  double ratio = group_real_or(tags, 40, 1.0);
  if (ratio < 1e-9) ratio = 1e-9;
  double p0 = group_real_or(tags, 41, 0.0);
  double p1 = group_real_or(tags, 42, kReadTwoPi);
  const auto is_full = [](double a, double b) {
    const double d = b - a;
    if (!std::isfinite(d)) return false;
    double r = std::fmod(d, kReadTwoPi);
    if (r < 0.0) r += kReadTwoPi;
    return r >= kReadTwoPi || r <= 1e-9 || std::abs(r - kReadTwoPi) <= 1e-9;
  };
  if (common.extrusion.z < 0.0 && std::isfinite(p1 - p0) && !is_full(p0, p1)) {
    const double n0 = norm_angle(-p1);
    const double n1 = norm_angle(-p0);
    p0 = n0;
    p1 = n1;
  }
  if (ratio > 1.0) {
    // Some programs write the longer axis as the minor one (ratio above 1). The same curve has
    // the minor axis as its major axis, the ratio inverted and its parameters a quarter turn
    // back: c + a cos t + r a' sin t = c + (r a') cos (t - pi/2) - a sin (t - pi/2).
    const geom::Vec3 minor{-el.major.y * ratio, el.major.x * ratio, 0.0};
    if (std::isfinite(ratio) && (minor.x != 0.0 || minor.y != 0.0) && std::isfinite(minor.x) && std::isfinite(minor.y)) {
      el.major = minor;
      ratio = 1.0 / ratio;
      if (!is_full(p0, p1)) {
        p0 = norm_angle(p0 - kReadQuarterTurn);
        p1 = norm_angle(p1 - kReadQuarterTurn);
      }
    } else {
      ratio = 1.0;
    }
  }
  el.ratio = std::max(ratio, 1e-9);
  el.start = p0;
  el.end = p1;
  return el;
}

doc::Unknown read_unknown(std::string_view kind, Groups tags) {
  doc::Unknown u;
  u.dxf_type = std::string(kind);
  u.tags.reserve(tags.size());
  for (const auto& t : tags) u.tags.push_back(doc::DxfGroup{t.code, value_text(t.value)});
  return u;
}

// The kind readers by record type, with the kind each one makes.
struct KindReader {
  std::string_view type;
  doc::KindIndex kind;
  doc::EntityKind (*read)(Groups tags, const doc::EntityCommon& common);
};

constexpr KindReader kKindReaders[] = {
    {"LINE", doc::KindIndex::Line, [](Groups t, const doc::EntityCommon&) { return doc::make_kind(read_line(t)); }},
    {"CIRCLE", doc::KindIndex::Circle, [](Groups t, const doc::EntityCommon& c) { return doc::make_kind(read_circle(t, c)); }},
    {"POINT", doc::KindIndex::Point, [](Groups t, const doc::EntityCommon&) { return doc::make_kind(read_point(t)); }},
    {"ARC", doc::KindIndex::Arc, [](Groups t, const doc::EntityCommon& c) { return doc::make_kind(read_arc(t, c)); }},
    {"ELLIPSE", doc::KindIndex::Ellipse, [](Groups t, const doc::EntityCommon& c) { return doc::make_kind(read_ellipse(t, c)); }},
    {"RAY", doc::KindIndex::Ray,
     [](Groups t, const doc::EntityCommon&) { return doc::make_kind(doc::Ray{read_group_point(t, 10), read_group_point(t, 11)}); }},
    {"XLINE", doc::KindIndex::XLine,
     [](Groups t, const doc::EntityCommon&) { return doc::make_kind(doc::XLine{read_group_point(t, 10), read_group_point(t, 11)}); }},
    {"TEXT", doc::KindIndex::Text, [](Groups t, const doc::EntityCommon&) { return doc::make_kind(read_dxf_text(t)); }},
    {"MTEXT", doc::KindIndex::MText, [](Groups t, const doc::EntityCommon& c) { return doc::make_kind(read_dxf_mtext(t, c)); }},
    {"ATTDEF", doc::KindIndex::AttDef, [](Groups t, const doc::EntityCommon& c) { return doc::make_kind(read_dxf_attdef(t, c)); }},
    {"INSERT", doc::KindIndex::Insert, [](Groups t, const doc::EntityCommon& c) { return doc::make_kind(read_dxf_insert(t, c)); }},
    {"DIMENSION", doc::KindIndex::Dimension,
     [](Groups t, const doc::EntityCommon& c) { return doc::make_kind(read_dxf_dimension(t, c)); }},
    {"TOLERANCE", doc::KindIndex::Tolerance, [](Groups t, const doc::EntityCommon&) { return doc::make_kind(read_dxf_tolerance(t)); }},
    // A spline or helix that the planar kinds would flatten or stand upright is kept whole.
    {"SPLINE", doc::KindIndex::Spline,
     [](Groups t, const doc::EntityCommon&) {
       return spline_leaves_plane(t) ? doc::make_kind(read_unknown("SPLINE", t)) : doc::make_kind(read_dxf_spline(t));
     }},
    {"HELIX", doc::KindIndex::Helix,
     [](Groups t, const doc::EntityCommon&) {
       return helix_axis_tilted(t) ? doc::make_kind(read_unknown("HELIX", t)) : doc::make_kind(read_dxf_helix(t));
     }},
    {"SOLID", doc::KindIndex::Solid,
     [](Groups t, const doc::EntityCommon& c) { return doc::make_kind(doc::Solid{read_solid_corners(t, c)}); }},
    {"TRACE", doc::KindIndex::Trace,
     [](Groups t, const doc::EntityCommon& c) { return doc::make_kind(doc::Trace{read_solid_corners(t, c)}); }},
    {"3DFACE", doc::KindIndex::Face3d, [](Groups t, const doc::EntityCommon&) { return doc::make_kind(read_dxf_face3d(t)); }},
    {"WIPEOUT", doc::KindIndex::Wipeout, [](Groups t, const doc::EntityCommon&) { return doc::make_kind(read_dxf_wipeout(t)); }},
    {"LEADER", doc::KindIndex::Leader, [](Groups t, const doc::EntityCommon&) { return doc::make_kind(read_dxf_leader(t)); }},
    {"MULTILEADER", doc::KindIndex::MLeader, [](Groups t, const doc::EntityCommon&) { return doc::make_kind(read_dxf_mleader(t)); }},
    {"MLEADER", doc::KindIndex::MLeader, [](Groups t, const doc::EntityCommon&) { return doc::make_kind(read_dxf_mleader(t)); }},
    {"MLINE", doc::KindIndex::MLine, [](Groups t, const doc::EntityCommon&) { return doc::make_kind(read_dxf_mline(t)); }},
    {"VIEWPORT", doc::KindIndex::Viewport, [](Groups t, const doc::EntityCommon&) { return doc::make_kind(read_dxf_viewport(t)); }},
    {"IMAGE", doc::KindIndex::Image, [](Groups t, const doc::EntityCommon&) { return doc::make_kind(read_dxf_image(t)); }},
    {"PDFUNDERLAY", doc::KindIndex::PdfUnderlay,
     [](Groups t, const doc::EntityCommon&) { return doc::make_kind(read_dxf_pdf_underlay(t)); }},
};

const KindReader* find_kind_reader(std::string_view type) noexcept {
  for (const auto& r : kKindReaders)
    if (r.type == type) return &r;
  return nullptr;
}

}  // namespace

doc::EntityCommon read_entity_common(Groups tags, std::string_view kind) {
  doc::EntityCommon c;
  const std::size_t end = common_range_end(tags);
  std::array<const dxf::DxfTag*, kSlots> found{};
  // The first group of each code wins; `skip` holds the slots not to be filled here.
  const auto take = [&](const dxf::DxfTag& t, std::uint8_t skip) {
    for (std::size_t s = 0; s < kSlots; ++s)
      if (t.code == kCommonCodes[s] && !found[s] && (skip & (1u << s)) == 0) found[s] = &t;
  };
  for (std::size_t i = 0; i < end; ++i) take(tags[i], 0);
  // Several programs write the common groups after the subclass marker. A kind whose own data
  // never uses one of these codes takes a group missing from the common range wherever it
  // stands, up to an embedded object or the extended data; a code the kind uses keeps the
  // kind's meaning there.
  const std::uint8_t own = kind_own_common_codes(kind);
  bool in_app = false;
  for (std::size_t i = end; i < tags.size() && own != kAllCommonCodes; ++i) {
    const auto& t = tags[i];
    if (t.code == 102) {
      in_app = t.value.is_text() && t.value.text().starts_with('{');
      continue;
    }
    if (in_app) continue;
    if (t.code == 101 || t.code >= 1000) break;
    take(t, own);
  }
  const dxf::DxfTag* layer = found[kLayer];
  const dxf::DxfTag* linetype = found[kLinetype];
  const dxf::DxfTag* color = found[kColor];
  const dxf::DxfTag* truecolor = found[kTrueColor];
  const dxf::DxfTag* lineweight = found[kLineweight];
  const dxf::DxfTag* ltscale = found[kLtscale];
  const dxf::DxfTag* visibility = found[kVisibility];
  const dxf::DxfTag* transparency = found[kTransparency];
  if (layer) c.layer = value_text(layer->value);
  if (linetype) c.linetype = value_text(linetype->value);
  if (color) c.color = read_color_number(value_int(color->value));
  if (truecolor) c.color = read_true_color(value_int(truecolor->value));
  if (lineweight) c.lineweight = read_entity_lineweight(value_int(lineweight->value));
  if (ltscale) {
    const double s = value_real(ltscale->value);
    c.ltscale = s > 0.0 ? s : 1.0;
  }
  if (visibility && value_int(visibility->value) == 1) c.visible = false;
  if (transparency) c.transparency = read_entity_transparency(value_int(transparency->value));

  const dxf::DxfTag* thickness = nullptr;
  const dxf::DxfTag* ex = nullptr;
  const dxf::DxfTag* ey = nullptr;
  const dxf::DxfTag* ez = nullptr;
  for (const auto& t : tags) {
    switch (t.code) {
      case 39: if (!thickness) thickness = &t; break;
      case 210: if (!ex) ex = &t; break;
      case 220: if (!ey) ey = &t; break;
      case 230: if (!ez) ez = &t; break;
      default: break;
    }
  }
  if (thickness) c.thickness = value_real(thickness->value);
  c.extrusion = geom::Vec3{ex ? value_real(ex->value) : 0.0, ey ? value_real(ey->value) : 0.0,
                           ez ? value_real(ez->value) : 1.0};
  return c;
}

bool is_paper_view_viewport(Groups tags) {
  const Groups own = program_xdata(tags);
  if (own.empty()) return false;
  const auto* first = first_group(own, 1000);
  if (!first) return false;
  return base::iequals_ascii(base::trim(value_text(first->value)), "PAPERVIEW");
}

std::optional<doc::Entity> read_dxf_entity(std::string_view kind, Groups tags, std::uint64_t& table_cell_budget,
                                           std::uint64_t& hatch_budget, std::uint64_t& approximated_hatches) {
  if (kind == "VIEWPORT" && is_paper_view_viewport(tags)) return std::nullopt;
  doc::Entity e;
  e.common = read_entity_common(tags, kind);
  // A hatch or polygon whose boundary does not read is kept whole, as the record it is.
  if (kind == "HATCH" && entity_kind_has_writer(doc::KindIndex::Hatch)) {
    auto h = read_dxf_hatch(tags, HatchBudget{hatch_budget, approximated_hatches});
    if (!h) {
      e.kind = doc::make_kind(read_unknown(kind, tags));
      return e;
    }
    fix_up_ocs_hatch(*h, e.common);
    e.kind = doc::make_kind(std::move(*h));
    return e;
  }
  if (kind == "MPOLYGON" && entity_kind_has_writer(doc::KindIndex::MPolygon)) {
    auto m = read_dxf_mpolygon(tags, HatchBudget{hatch_budget, approximated_hatches});
    e.kind = m ? doc::make_kind(std::move(*m)) : doc::make_kind(read_unknown(kind, tags));
    return e;
  }
  if (kind == "LWPOLYLINE" && entity_kind_has_writer(doc::KindIndex::LwPolyline)) {
    auto k = read_dxf_lwpolyline(tags, e.common);
    if (!k) return std::nullopt;
    e.kind = std::move(*k);
    return e;
  }
  if (kind == "ACAD_TABLE" && entity_kind_has_writer(doc::KindIndex::Table)) {
    // A table over the grid limits or the document's cell budget is kept whole.
    if (auto table = read_dxf_table(tags, table_cell_budget)) e.kind = doc::make_kind(std::move(*table));
    else e.kind = doc::make_kind(read_unknown(kind, tags));
    return e;
  }
  const KindReader* reader = find_kind_reader(kind);
  if (reader && entity_kind_has_writer(reader->kind)) e.kind = reader->read(tags, e.common);
  else e.kind = doc::make_kind(read_unknown(kind, tags));
  return e;
}

double norm_angle(double x) noexcept {
  if (!std::isfinite(x)) return 0.0;
  double r = std::fmod(x, kReadTwoPi);
  if (r < 0.0) r += kReadTwoPi;
  if (r >= kReadTwoPi) return 0.0;
  return r;
}

geom::Vec3 ocs_point_to_world(geom::Vec3 n, geom::Vec3 p) noexcept {
  if (std::abs(n.z - 1.0) < 1e-12 && std::abs(n.x) < 1e-12 && std::abs(n.y) < 1e-12) return p;
  const geom::Mat4 m = geom::ocs_axes(n);
  const auto row = [&](int r) { return m[r * 4] * p.x + m[r * 4 + 1] * p.y + m[r * 4 + 2] * p.z + m[r * 4 + 3]; };
  double w = row(3);
  if (std::abs(w) < 1e-300) w = 1.0;
  return {row(0) / w, row(1) / w, row(2) / w};
}

std::string decode_caret_codes(std::string_view text, bool convert_line_feeds) {
  if (text.find('^') == std::string_view::npos) return std::string(text);
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] != '^') {
      out += text[i++];
      continue;
    }
    if (i + 1 >= text.size()) {
      out += '^';
      ++i;
      continue;
    }
    const char c = text[i + 1];
    if (c == ' ') {
      out += '^';
      i += 2;
    } else if (c == 'I') {
      out += '\t';
      i += 2;
    } else if (c == 'J' && convert_line_feeds) {
      out += '\n';
      i += 2;
    } else if (c == '^') {
      // The second caret starts a new pair.
      out += '^';
      i += 1;
    } else {
      // The caret and the whole character after it, unchanged.
      out += '^';
      i += 1;
    }
  }
  return out;
}

std::string caret_decode_text(std::string_view text) { return decode_caret_codes(text, false); }

}  // namespace ovik::io
