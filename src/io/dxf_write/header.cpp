#include "io/dxf_write/header.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <span>

#include "base/strings.hpp"
#include "doc/dimstyle.hpp"
#include "doc/header.hpp"
#include "dxf/release.hpp"
#include "io/dxf_write/kept_merge.hpp"
#include "io/save.hpp"

namespace ovik::io {

namespace {

struct HeaderRow {
  std::string_view name;
  std::int32_t code;  // -3: a 3D point, -2: a 2D point
};

constexpr HeaderRow kHeaderRows[] = {
    {"INSBASE", -3},    {"LIMMIN", -2},      {"LIMMAX", -2},    {"SNAPUNIT", -2},    {"GRIDUNIT", -2},
    {"ORTHOMODE", 70},  {"FILLMODE", 70},    {"MIRRTEXT", 70},  {"LTSCALE", 40},     {"ATTMODE", 70},
    {"TEXTSIZE", 40},   {"TRACEWID", 40},    {"CMLSTYLE", 2},   {"CMLJUST", 70},     {"CMLSCALE", 40},
    {"TEXTSTYLE", 7},   {"CTABLESTYLE", 7},  {"CLAYER", 8},     {"CELTYPE", 6},      {"CECOLOR", 62},
    {"CELTSCALE", 40},  {"DIMSCALE", 40},    {"DIMSTYLE", 2},   {"DIMASSOC", 280},   {"LUNITS", 70},
    {"LUPREC", 70},     {"AUNITS", 70},      {"AUPREC", 70},    {"ELEVATION", 40},   {"THICKNESS", 40},
    {"FILLETRAD", 40},  {"CHAMFERA", 40},    {"CHAMFERB", 40},  {"ANGBASE", 50},     {"ANGDIR", 70},
    {"UCSNAME", 2},     {"UCSORG", -3},      {"UCSXDIR", -3},   {"UCSYDIR", -3},     {"PDMODE", 70},
    {"PDSIZE", 40},     {"PLINEWID", 40},    {"CELWEIGHT", 370}, {"LWDISPLAY", 290}, {"PSTYLEMODE", 290},
    {"INSUNITS", 70},   {"MEASUREMENT", 70}, {"PSLTSCALE", 70}, {"VIEWCTR", -2},     {"VIEWSIZE", 40},
};

bool header_finite3(const geom::Vec3& p) noexcept { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

double header_dist3(const geom::Vec3& a, const geom::Vec3& b) noexcept { return (a - b).length(); }

const geom::Vec3* header_point_var(const doc::Drawing& d, std::string_view name) {
  const doc::HeaderValue* v = doc::header_var(d.header, name);
  return v ? std::get_if<geom::Vec3>(v) : nullptr;
}

void write_header_var_name(DxfTagWriter& w, std::string_view name) {
  std::string n = "$";
  n += name;
  write_text_group(w, 9, n);
}

// Whether the value the HEADER section got for a dimension variable is the drawing's own.
bool same_dim_value(std::string_view name, const doc::HeaderValue& held, const DxfValue& written) {
  if (const auto* text = std::get_if<std::string>(&held)) {
    // Style and block names are table names, which ignore ASCII case.
    const bool table_name = name == "DIMTXSTY" || name.starts_with("DIMBLK") || name == "DIMLDRBLK";
    if (written.kind() == DxfValue::Kind::Text)
      return table_name ? base::iequals_ascii(written.text(), *text) : written.text() == *text;
    // DIMDSEP is held as its character and written as its code point.
    std::size_t pos = 0;
    return !text->empty() && written.kind() == DxfValue::Kind::Integer &&
           written.integer() == std::int64_t(base::decode_utf8(*text, pos));
  }
  auto value = doc::header_value_as_real(held);
  if (!value || written.kind() == DxfValue::Kind::Text) return false;
  // DIMJOGANG is held in degrees and written in radians.
  if (name == "DIMJOGANG") *value *= 0.017453292519943295;
  const double w = written.kind() == DxfValue::Kind::Real ? written.real() : double(written.integer());
  return std::fabs(*value - w) <= 1e-9 * std::max(1.0, std::fabs(w));
}

// The group of a dimension variable's held value, typed by its row of the dimension-variable
// table (a variable the table lacks, such as the retired DIMASO and DIMSHO, by its value).
std::optional<DxfTag> held_dim_tag(std::string_view name, const doc::HeaderValue& held) {
  const doc::DimVarField* row = nullptr;
  for (const auto& f : doc::dimvar_fields())
    if (f.variable == name) row = &f;
  if (const auto* text = std::get_if<std::string>(&held)) {
    if (!row) return DxfTag(1, DxfValue::from_text(*text));
    switch (row->type) {
      case doc::DimVarType::TextStyleRef: return DxfTag(7, DxfValue::from_text(*text));
      case doc::DimVarType::LinetypeRef: return DxfTag(6, DxfValue::from_text(*text));
      case doc::DimVarType::Text:
      case doc::DimVarType::BlockRef: return DxfTag(1, DxfValue::from_text(*text));
      case doc::DimVarType::Character: {
        std::size_t pos = 0;
        if (text->empty()) return std::nullopt;
        return DxfTag(70, DxfValue::from_integer(std::int64_t(base::decode_utf8(*text, pos))));
      }
      default: return std::nullopt;
    }
  }
  const bool real = row ? (row->type == doc::DimVarType::Real || row->type == doc::DimVarType::Angle)
                        : std::holds_alternative<double>(held);
  if (real) {
    auto v = doc::header_value_as_real(held);
    if (!v) return std::nullopt;
    if (name == "DIMJOGANG") *v *= 0.017453292519943295;
    if (!std::isfinite(*v)) return std::nullopt;
    return DxfTag(40, DxfValue::from_real(*v));
  }
  const auto i = doc::header_value_as_int(held);
  if (!i || *i < -32768 || *i > 32767) return std::nullopt;
  return DxfTag(70, DxfValue::from_integer(*i));
}

// The dimension variables the header holds are written as held where the current dimension
// style gave another value or none (a style the file names but lacks, a retired variable).
void write_held_dim_variables(DxfTagWriter& w, const doc::Drawing& d, std::size_t section_start) {
  std::map<std::string, std::size_t, std::less<>> written;
  for (std::size_t i = section_start; i + 1 < w.tags.size(); ++i) {
    const DxfTag& t = w.tags[i];
    if (t.code == 9 && t.value.kind() == DxfValue::Kind::Text && t.value.text().starts_with("$DIM"))
      written.emplace(std::string(t.value.text().substr(1)), i + 1);
  }
  for (const auto& [name, value] : d.header) {
    if (!name.starts_with("DIM")) continue;
    const auto it = written.find(name);
    if (it != written.end() && same_dim_value(name, value, w.tags[it->second].value)) continue;
    auto tag = held_dim_tag(name, value);
    if (!tag) continue;
    if (it != written.end()) {
      // The code follows the held value's kind: a text replaces a text only.
      if ((w.tags[it->second].value.kind() == DxfValue::Kind::Text) == (tag->value.kind() == DxfValue::Kind::Text))
        w.tags[it->second] = std::move(*tag);
      continue;
    }
    write_header_var_name(w, name);
    w.tags.push_back(std::move(*tag));
  }
}

// The DIMxxx variables of the drawing's header that the section did not write as held (it
// writes those of the current dimension style) are counted as left out.
void note_lost_dim_variables(DxfTagWriter& w, const doc::Drawing& d, std::size_t section_start) {
  std::map<std::string_view, const DxfValue*> written;
  for (std::size_t i = section_start; i + 1 < w.tags.size(); ++i) {
    const DxfTag& t = w.tags[i];
    if (t.code == 9 && t.value.kind() == DxfValue::Kind::Text && t.value.text().starts_with("$DIM"))
      written.emplace(t.value.text().substr(1), &w.tags[i + 1].value);
  }
  for (const auto& [name, value] : d.header) {
    if (!name.starts_with("DIM")) continue;
    const auto it = written.find(name);
    if (it == written.end() || !same_dim_value(name, value, *it->second))
      note_unwritten(w, UnwrittenReason::LeftOut, "dimension variable", doc::Handle{});
  }
}

// Header variables that came after 2000, with the first release that holds them (1 = 2004 ...
// 5 = 2018): a file of an older release has no such variable.
struct NewerVariable {
  std::string_view name;
  std::uint8_t release;
};
constexpr NewerVariable kNewerVariables[] = {
    {"CAMERADISPLAY", 2},  {"CAMERAHEIGHT", 2},     {"CMATERIAL", 2},        {"CSHADOW", 2},
    {"DGNFRAME", 2},       {"DIMFXL", 2},           {"DIMFXLON", 2},         {"DIMJOGANG", 2},
    {"DIMTFILL", 2},       {"DIMTFILLCLR", 2},      {"DIMARCSYM", 2},        {"DIMLTYPE", 2},
    {"DIMLTEX1", 2},       {"DIMLTEX2", 2},         {"DIMTXTDIRECTION", 3},  {"DRAGVS", 2},
    {"DWFFRAME", 2},       {"INTERFERECOLOR", 2},   {"INTERFEREOBJVS", 2},   {"INTERFEREVPVS", 2},
    {"LATITUDE", 2},       {"LENSLENGTH", 2},       {"LIGHTGLYPHDISPLAY", 2}, {"LOFTANG1", 2},
    {"LOFTANG2", 2},       {"LOFTMAG1", 2},         {"LOFTMAG2", 2},         {"LOFTNORMALS", 2},
    {"LOFTPARAM", 2},      {"LONGITUDE", 2},        {"NORTHDIRECTION", 2},   {"OBSCOLOR", 1},
    {"PSOLHEIGHT", 2},     {"PSOLWIDTH", 2},        {"REALWORLDSCALE", 2},   {"SHADOWPLANELOCATION", 2},
    {"SHOWHIST", 2},       {"SOLIDHIST", 2},        {"STEPSIZE", 2},         {"STEPSPERSEC", 2},
    {"TILEMODELIGHTSYNCH", 2}, {"TIMEZONE", 2},     {"3DDWFPREC", 2},        {"CMLEADERSTYLE", 2},
    {"MLEADERSCALE", 2},   {"REQUIREDVERSIONS", 4}, {"LASTSAVEDBY", 1},   {"OBSLTYPE", 1},
    {"INTERSECTIONCOLOR", 1}, {"INTERSECTIONDISPLAY", 1},
};

std::uint8_t first_release_of(std::string_view name) {
  for (const auto& v : kNewerVariables)
    if (v.name == name) return v.release;
  return 0;
}

const doc::KeptHeaderVariable* kept_header_variable(const doc::Drawing& d, std::string_view name) {
  if (!d.objects) return nullptr;
  for (const auto& v : d.objects->header_variables)
    if (v.name == name) return &v;
  return nullptr;
}

// Whether the drawing still holds for the variable what it held once the file was read (both
// none counts as the same).
bool header_value_as_read(const doc::Drawing& d, std::string_view name) {
  if (!d.objects || !d.objects->header_at_read) return false;
  const doc::HeaderValue* now = doc::header_var(d.header, name);
  const doc::HeaderValue* then = doc::header_var(*d.objects->header_at_read, name);
  return (!now && !then) || (now && then && *now == *then);
}

// The variables the file read did not give and the drawing has not changed since: a drawing's
// defaults that a save does not add to the file.
bool unread_default(const doc::Drawing& d, std::string_view name) {
  return d.objects && !d.objects->header_variables.empty() && !kept_header_variable(d, name) &&
         header_value_as_read(d, name);
}

// Model space as the read left it.
bool model_space_as_read(const doc::Drawing& d) {
  return d.objects && d.objects->model_space_at_read && d.objects->model_space_at_read->chunks() == d.model_space.chunks();
}

bool source_release_is(const doc::Drawing& d, std::uint8_t release) {
  const auto& source = d.objects ? d.objects->source_version : std::nullopt;
  return source && base::iequals_ascii(base::trim(*source), dxf::dxf_version_ac_name(dxf::DxfVersion(release)));
}

// The header variables of the file read that the section above did not write: each goes out as
// read while the drawing holds the value it read, else with the group codes read and the value
// held. One the release cannot hold is named in the notes; one an edit took away is not written.
void write_kept_header_variables(DxfTagWriter& w, const doc::Drawing& d, std::uint8_t release,
                                 std::size_t section_start) {
  if (!d.objects || d.objects->header_variables.empty()) return;
  std::set<std::string, std::less<>> written;
  for (std::size_t i = section_start; i < w.tags.size(); ++i)
    if (w.tags[i].code == 9 && w.tags[i].value.kind() == DxfValue::Kind::Text)
      written.insert(doc::normalize_header_name(w.tags[i].value.text()));
  const bool same_release = source_release_is(d, release);
  // Written by the section itself, or saying which release and program wrote the file.
  static constexpr std::string_view kOwn[] = {"ACADVER", "DWGCODEPAGE", "HANDSEED", "EXTMIN", "EXTMAX"};
  static constexpr std::string_view kOfTheRelease[] = {"ACADMAINTVER", "REQUIREDVERSIONS"};
  // Held in other units than the file's, and written by the section whenever held.
  static constexpr std::string_view kConverted[] = {"ANGBASE", "DIMJOGANG", "DIMDSEP"};
  const auto among = [](std::string_view name, std::span<const std::string_view> names) {
    return std::find(names.begin(), names.end(), name) != names.end();
  };
  for (const auto& v : d.objects->header_variables) {
    if (v.groups.empty() || among(v.name, kOwn) || written.contains(v.name)) continue;
    if (!same_release && among(v.name, kOfTheRelease)) continue;
    if (!same_release && first_release_of(v.name) > release) {
      note_unwritten(w, UnwrittenReason::LeftOut, "header variable $" + v.name, doc::Handle{});
      continue;
    }
    const doc::HeaderValue* held = doc::header_var(d.header, v.name);
    if (!held) continue;
    if (header_value_as_read(d, v.name)) {
      write_header_var_name(w, v.name);
      for (const auto& g : v.groups) w.tags.push_back(typed_tag_from_raw(g.code, g.text));
      continue;
    }
    if (among(v.name, kConverted)) continue;
    if (const auto* p = std::get_if<geom::Vec3>(held)) {
      if (v.groups.front().code != 10) continue;
      write_header_var_name(w, v.name);
      write_real_group(w, 10, p->x);
      write_real_group(w, v.groups.size() > 1 ? v.groups[1].code : 20, p->y);
      if (v.groups.size() > 2) write_real_group(w, v.groups[2].code, p->z);
      continue;
    }
    if (v.groups.size() != 1) continue;
    const std::int32_t code = v.groups.front().code;
    write_header_var_name(w, v.name);
    if (const auto* i = std::get_if<std::int64_t>(held)) write_int_group(w, code, *i);
    else if (const auto* r = std::get_if<double>(held)) write_real_group(w, code, *r);
    else if (const auto* t = std::get_if<std::string>(held)) write_text_group(w, code, *t);
  }
}

// Variables the release does not hold, written above from the drawing's defaults or its
// dimension style, are taken out again (one the file read gave is named in the notes), and so
// are the dimension variables the file read did not give while they are as they were then.
void drop_newer_variables(DxfTagWriter& w, const doc::Drawing& d, std::uint8_t release, std::size_t section_start) {
  std::vector<bool> drop(w.tags.size() - section_start, false);
  bool any = false;
  std::size_t i = section_start;
  while (i < w.tags.size()) {
    std::size_t end = i + 1;
    if (w.tags[i].code == 9)
      while (end < w.tags.size() && w.tags[end].code != 9 && w.tags[end].code != 0) ++end;
    bool out = false;
    if (w.tags[i].code == 9 && w.tags[i].value.kind() == DxfValue::Kind::Text) {
      const std::string name = doc::normalize_header_name(w.tags[i].value.text());
      if (first_release_of(name) > release && !(source_release_is(d, release) && kept_header_variable(d, name))) {
        if (kept_header_variable(d, name)) note_unwritten(w, UnwrittenReason::LeftOut, "header variable $" + name, doc::Handle{});
        out = true;
      } else if (name.starts_with("DIM") && unread_default(d, name)) {
        out = true;
      }
    }
    if (out) {
      any = true;
      for (std::size_t k = i; k < end; ++k) drop[k - section_start] = true;
    }
    i = end;
  }
  if (!any) return;
  std::size_t to = section_start;
  for (std::size_t k = section_start; k < w.tags.size(); ++k)
    if (!drop[k - section_start]) {
      if (to != k) w.tags[to] = std::move(w.tags[k]);
      ++to;
    }
  w.tags.resize(to);
}

// A variable the section wrote from the drawing that the drawing still holds as read goes out
// with its groups as read, to the digit: a dimension variable while the dimension styles are as
// read too (the section writes those from the current style).
void write_unchanged_as_read(DxfTagWriter& w, const doc::Drawing& d, std::size_t section_start) {
  if (!d.objects || d.objects->header_variables.empty()) return;
  const bool styles_as_read = d.objects->tables_at_read && d.objects->tables_at_read->dim_styles == d.dim_styles &&
                              header_value_as_read(d, "DIMSTYLE");
  static constexpr std::string_view kOwn[] = {"ACADVER", "DWGCODEPAGE", "HANDSEED", "EXTMIN", "EXTMAX"};
  std::vector<DxfTag> out;
  bool changed = false;
  std::size_t i = section_start;
  while (i < w.tags.size()) {
    std::size_t end = i + 1;
    if (w.tags[i].code == 9)
      while (end < w.tags.size() && w.tags[end].code != 9 && w.tags[end].code != 0) ++end;
    const doc::KeptHeaderVariable* kept = nullptr;
    if (w.tags[i].code == 9 && w.tags[i].value.kind() == DxfValue::Kind::Text) {
      const std::string name = doc::normalize_header_name(w.tags[i].value.text());
      if (std::find(std::begin(kOwn), std::end(kOwn), name) == std::end(kOwn) && header_value_as_read(d, name) &&
          (!name.starts_with("DIM") || styles_as_read))
        kept = kept_header_variable(d, name);
    }
    if (kept && !kept->groups.empty()) {
      out.push_back(std::move(w.tags[i]));
      for (const auto& g : kept->groups) out.push_back(typed_tag_from_raw(g.code, g.text));
      changed = true;
    } else {
      for (std::size_t k = i; k < end; ++k) out.push_back(std::move(w.tags[k]));
    }
    i = end;
  }
  if (!changed) {
    // Nothing was replaced: the groups go back where they were.
    std::move(out.begin(), out.end(), w.tags.begin() + static_cast<std::ptrdiff_t>(section_start));
    return;
  }
  w.tags.resize(section_start);
  w.tags.insert(w.tags.end(), std::make_move_iterator(out.begin()), std::make_move_iterator(out.end()));
}

}  // namespace

bool ucs_axes_valid(const geom::Vec3& x, const geom::Vec3& y) noexcept {
  if (!header_finite3(x) || !header_finite3(y)) return false;
  const double lx = x.length(), ly = y.length();
  if (!(lx > 1e-12) || !(ly > 1e-12)) return false;
  return x.cross(y).length() > 1e-9 * lx * ly;
}

const doc::NamedUcs* find_matching_ucs(const std::vector<doc::NamedUcs>& records, std::string_view name,
                                       const geom::Vec3& origin, const geom::Vec3& x_axis, const geom::Vec3& y_axis) {
  const std::string_view wanted = base::trim(name);
  if (wanted.empty()) return nullptr;
  const double origin_tol = origin.length() * 1e-14 + 1e-9;
  for (const auto& r : records) {
    if (!base::iequals_ascii(r.name, wanted)) continue;
    if (!(header_dist3(r.origin, origin) <= origin_tol)) continue;
    if (!(header_dist3(r.xAxis, x_axis) <= std::max(r.xAxis.length(), x_axis.length()) * 1e-9)) continue;
    if (!(header_dist3(r.yAxis, y_axis) <= std::max(r.yAxis.length(), y_axis.length()) * 1e-9)) continue;
    return &r;
  }
  return nullptr;
}

HeaderUcs header_ucs(const doc::Drawing& d) {
  HeaderUcs out;
  const geom::Vec3* x = header_point_var(d, "UCSXDIR");
  const geom::Vec3* y = header_point_var(d, "UCSYDIR");
  bool defaulted = true;
  if (x && header_finite3(*x) && x->length() > 1e-12 && y && header_finite3(*y) && y->length() > 1e-12 &&
      x->cross(*y).length() > x->length() * y->length() * 1e-9) {
    out.x_axis = *x;
    out.y_axis = *y;
    defaulted = false;
  }
  if (const geom::Vec3* o = header_point_var(d, "UCSORG"); o && header_finite3(*o)) out.origin = *o;
  std::string name;
  if (const doc::HeaderValue* v = doc::header_var(d.header, "UCSNAME"))
    if (const auto* t = std::get_if<std::string>(v)) name = *t;
  const doc::NamedUcs* match = find_matching_ucs(d.ucs_list, name, out.origin, out.x_axis, out.y_axis);
  if (match && !defaulted) out.name = match->name;
  return out;
}

void push_header_variables(DxfTagWriter& w, const doc::Drawing& d) {
  std::optional<HeaderUcs> ucs;
  auto get_ucs = [&]() -> const HeaderUcs& {
    if (!ucs) ucs = header_ucs(d);
    return *ucs;
  };
  for (const HeaderRow& row : kHeaderRows) {
    const doc::HeaderValue* v = doc::header_var(d.header, row.name);
    if (!v || unread_default(d, row.name)) continue;
    if (row.code == -3 || row.code == -2) {
      const auto* p = std::get_if<geom::Vec3>(v);
      if (!p) continue;
      geom::Vec3 q = *p;
      if (row.name == "SNAPUNIT") {
        if (!(std::isfinite(q.x) && std::isfinite(q.y) && q.x > 0 && q.y > 0)) q.x = q.y = 0.5;
      } else if (row.name == "GRIDUNIT") {
        if (!(std::isfinite(q.x) && std::isfinite(q.y) && q.x >= 0 && q.y >= 0)) q.x = q.y = 0.5;
      } else if (row.name == "UCSORG") {
        q = get_ucs().origin;
      } else if (row.name == "UCSXDIR") {
        q = get_ucs().x_axis;
      } else if (row.name == "UCSYDIR") {
        q = get_ucs().y_axis;
      }
      write_header_var_name(w, row.name);
      write_real_group(w, 10, q.x);
      write_real_group(w, 20, q.y);
      if (row.code == -3) write_real_group(w, 30, q.z);
    } else if (row.code == 40 || row.code == 50) {
      if (std::holds_alternative<geom::Vec3>(*v)) continue;
      auto r = doc::header_value_as_real(*v);
      if (!r) continue;
      double value = *r;
      if (row.name == "ANGBASE") value *= 57.29577951308232;
      write_header_var_name(w, row.name);
      write_real_group(w, row.code, value);
    } else if (row.code == 2 || row.code == 6 || row.code == 7 || row.code == 8) {
      if (row.name == "UCSNAME") {
        write_header_var_name(w, row.name);
        write_text_group(w, 2, get_ucs().name);
        continue;
      }
      const auto* t = std::get_if<std::string>(v);
      if (!t) continue;
      write_header_var_name(w, row.name);
      write_text_group(w, row.code, *t);
    } else {
      auto i = doc::header_value_as_int(*v);
      if (!i) continue;
      write_header_var_name(w, row.name);
      write_int_group(w, row.code, *i);
    }
  }
  push_header_dim_variables(w, d);
}

std::size_t write_header_section(DxfTagWriter& w, const doc::Drawing& d, std::uint8_t release,
                                 const SpaceExtents& extents) {
  const std::size_t start = w.tags.size();
  write_text_group(w, 0, "SECTION");
  write_text_group(w, 2, "HEADER");
  write_text_group(w, 9, "$ACADVER");
  write_text_group(w, 1, dxf::dxf_version_ac_name(dxf::DxfVersion(release)));
  write_text_group(w, 9, "$DWGCODEPAGE");
  write_text_group(w, 3, document_code_page(d, dxf::DxfVersion(release)));
  const doc::KeptHeaderVariable* ext_min = kept_header_variable(d, "EXTMIN");
  const doc::KeptHeaderVariable* ext_max = kept_header_variable(d, "EXTMAX");
  if (ext_min && ext_max && model_space_as_read(d)) {
    // What the file said of a model space that has not changed since.
    for (const auto* v : {ext_min, ext_max}) {
      write_header_var_name(w, v->name);
      for (const auto& g : v->groups) w.tags.push_back(typed_tag_from_raw(g.code, g.text));
    }
  } else if (extents.valid()) {
    write_text_group(w, 9, "$EXTMIN");
    write_point_groups(w, 10, {extents.min_x, extents.min_y, 0.0});
    write_text_group(w, 9, "$EXTMAX");
    write_point_groups(w, 10, {extents.max_x, extents.max_y, 0.0});
  }
  push_header_variables(w, d);
  write_held_dim_variables(w, d, start);
  note_lost_dim_variables(w, d, start);
  write_kept_header_variables(w, d, release, start);
  drop_newer_variables(w, d, release, start);
  write_unchanged_as_read(w, d, start);
  write_text_group(w, 9, "$HANDSEED");
  const std::size_t at = w.tags.size();
  write_text_group(w, 5, "0");
  write_text_group(w, 0, "ENDSEC");
  return at;
}

}  // namespace ovik::io
