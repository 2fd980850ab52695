#include "io/dxf_write/dimension_records.hpp"

#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "base/strings.hpp"
#include "doc/dimstyle.hpp"
#include "forms/colour.hpp"
#include "io/dxf_read/dimvars.hpp"
#include "io/dxf_write/entity.hpp"
#include "io/dxf_write/text_records.hpp"

namespace ovik::io {
namespace {

using nlohmann::json;

constexpr double kDimRecordTwoPi = 6.283185307179586;
constexpr double kDimRecordDegToRad = 0.017453292519943295;

constexpr std::string_view kCappedBreaks = "dimension break with no room in the file";
constexpr std::string_view kCappedBreakObjects = "dimension break object with no room in the file";

double dim_norm_angle(double a) noexcept {
  if (!std::isfinite(a)) return 0.0;
  double r = std::fmod(a, kDimRecordTwoPi);
  if (r < 0.0) r += kDimRecordTwoPi;
  return r >= kDimRecordTwoPi ? 0.0 : r;
}

// The oblique angle of the extension lines relative to the dimension line, in degrees.
std::optional<double> oblique_group(const doc::Dimension& dim) {
  if (!dim.marks.oblique || !std::isfinite(*dim.marks.oblique)) return std::nullopt;
  const double oblique = *dim.marks.oblique;
  if (const auto* lin = std::get_if<doc::DimLinear>(&dim.kind)) {
    const double diff = oblique - lin->rotation;
    return degrees(dim_norm_angle(std::isfinite(diff) ? diff : 0.0));
  }
  if (std::holds_alternative<doc::DimAligned>(dim.kind)) {
    const double dir = dim_norm_angle(std::atan2(dim.p14.y - dim.p13.y, dim.p14.x - dim.p13.x));
    return degrees(dim_norm_angle(oblique - dir));
  }
  return std::nullopt;
}

void write_kind_groups(DxfTagWriter& w, const doc::Dimension& dim) {
  std::visit(
      [&](const auto& k) {
        using K = std::decay_t<decltype(k)>;
        if constexpr (std::is_same_v<K, doc::DimLinear> || std::is_same_v<K, doc::DimAligned> ||
                      std::is_same_v<K, doc::DimArcLength>) {
          write_text_group(w, 100, "AcDbAlignedDimension");
          write_point_groups(w, 13, dim.p13);
          write_point_groups(w, 14, dim.p14);
          if constexpr (std::is_same_v<K, doc::DimLinear>) write_real_group(w, 50, degrees(k.rotation));
          if constexpr (!std::is_same_v<K, doc::DimArcLength>)
            if (auto o = oblique_group(dim)) write_real_group(w, 52, *o);
          if constexpr (std::is_same_v<K, doc::DimLinear>) write_text_group(w, 100, "AcDbRotatedDimension");
        } else if constexpr (std::is_same_v<K, doc::DimAngular>) {
          write_text_group(w, 100, "AcDb2LineAngularDimension");
          write_point_groups(w, 13, dim.p13);
          write_point_groups(w, 14, dim.p14);
          write_point_groups(w, 15, dim.p15);
          write_point_groups(w, 16, dim.p16);
        } else if constexpr (std::is_same_v<K, doc::DimAngular3P>) {
          write_text_group(w, 100, "AcDb3PointAngularDimension");
          write_point_groups(w, 13, dim.p13);
          write_point_groups(w, 14, dim.p14);
          write_point_groups(w, 15, dim.p15);
        } else if constexpr (std::is_same_v<K, doc::DimDiameter> || std::is_same_v<K, doc::DimRadius>) {
          write_text_group(w, 100, std::is_same_v<K, doc::DimDiameter> ? "AcDbDiametricDimension" : "AcDbRadialDimension");
          write_point_groups(w, 15, dim.p15);
          write_real_group(w, 40, 0.0);
        } else {
          write_text_group(w, 100, "AcDbOrdinateDimension");
          write_point_groups(w, 13, dim.p13);
          write_point_groups(w, 14, dim.p14);
        }
      },
      dim.kind);
}

// ---- DSTYLE ---------------------------------------------------------------------------------

std::optional<std::string> found(const NameHandleMap& map, const std::string& key) {
  auto it = map.find(key);
  if (it == map.end()) return std::nullopt;
  return it->second;
}

// A normalised override as the value of its DSTYLE pair, or none.
std::optional<WriteValue> dstyle_override_value(doc::DimVarType type, const json& v, const DxfWriteContext& ctx) {
  using T = doc::DimVarType;
  switch (type) {
    case T::Real:
      if (v.is_number() && std::isfinite(v.get<double>())) return WriteValue{v.get<double>()};
      return std::nullopt;
    case T::Angle:
      if (v.is_number() && std::isfinite(v.get<double>())) return WriteValue{v.get<double>() * kDimRecordDegToRad};
      return std::nullopt;
    case T::Integer:
      if (v.is_number_integer() || v.is_number_unsigned()) {
        if (v.is_number_unsigned() && v.get<std::uint64_t>() > std::uint64_t(std::numeric_limits<std::int64_t>::max()))
          return std::nullopt;
        return WriteValue{v.get<std::int64_t>()};
      }
      return std::nullopt;
    case T::Flag:
      if (v.is_boolean()) return WriteValue{std::int64_t(v.get<bool>() ? 1 : 0)};
      return std::nullopt;
    case T::Text:
      if (v.is_string()) return WriteValue{v.get<std::string>()};
      return std::nullopt;
    case T::Colour: {
      auto c = forms::color_from_json(v);
      if (!c) return std::nullopt;
      return WriteValue{color_to_aci(*c)};
    }
    case T::Character: {
      if (!v.is_string()) return std::nullopt;
      const std::string& s = v.get_ref<const std::string&>();
      if (s.empty()) return WriteValue{std::int64_t(46)};
      std::size_t pos = 0;
      return WriteValue{std::int64_t(base::decode_utf8(s, pos))};
    }
    case T::TextStyleRef:
      if (!v.is_string()) return std::nullopt;
      if (auto h = found(ctx.text_style_handles, upper_key(v.get_ref<const std::string&>()))) return WriteValue{HandleRef{*h}};
      return std::nullopt;
    case T::BlockRef: {
      if (!v.is_string()) return std::nullopt;
      const std::string_view name = base::trim(v.get_ref<const std::string&>());
      if (name.empty()) return WriteValue{HandleRef{"0"}};
      if (auto h = found(ctx.block_record_handles, upper_key(name))) return WriteValue{HandleRef{*h}};
      return std::nullopt;
    }
    case T::LinetypeRef: {
      if (!v.is_string()) return std::nullopt;
      const std::string_view name = base::trim(v.get_ref<const std::string&>());
      if (name.empty()) return std::nullopt;
      if (auto h = found(ctx.linetype_handles, upper_key(name))) return WriteValue{HandleRef{*h}};
      return std::nullopt;
    }
  }
  return std::nullopt;
}

const doc::DimVarField* field_row(std::string_view field) {
  for (const auto& row : doc::dimvar_fields())
    if (row.field == field) return &row;
  return nullptr;
}

void push_extended(std::vector<DxfTag>& out, const WriteValue& v) {
  DxfTagWriter scratch;
  write_value_group(scratch, 0, v, true);
  for (auto& t : scratch.tags) out.push_back(std::move(t));
}

std::vector<DxfTag> dstyle_list(const doc::Dimension& dim, const DxfWriteContext& ctx) {
  std::vector<DxfTag> out;
  bool separate_arrows = false;
  for (const auto& [key, value] : dim.overrides) {
    const auto field = doc::dimvar_style_field(key);
    if (!field) continue;
    const auto normal = normalize_dimvar_value(*field, dim_override_to_json(value));
    if (!normal) continue;
    const doc::DimVarField* row = field_row(*field);
    if (!row) continue;
    const auto v = dstyle_override_value(row->type, *normal, ctx);
    if (!v) continue;
    if (const auto* i = std::get_if<std::int64_t>(&*v); i && (*i < -32768 || *i > 32767)) continue;
    out.emplace_back(1070, DxfValue::from_integer(row->code));
    push_extended(out, *v);
    if (row->code == 343 || row->code == 344) separate_arrows = true;
  }
  if (separate_arrows) {
    out.emplace_back(1070, DxfValue::from_integer(173));
    out.emplace_back(1070, DxfValue::from_integer(1));
  }
  return out;
}

// ---- OVIK -----------------------------------------------------------------------------------

void push_text(std::vector<DxfTag>& out, std::int32_t code, std::string_view text) {
  out.emplace_back(code, DxfValue::from_text(text));
}
void push_real(std::vector<DxfTag>& out, std::int32_t code, double v) {
  out.emplace_back(code, DxfValue::from_real(finite_or_zero(v)));
}
void push_point(std::vector<DxfTag>& out, const geom::Vec3& p) {
  push_real(out, 1010, p.x);
  push_real(out, 1020, p.y);
  push_real(out, 1030, p.z);
}

std::int64_t snap_number(const doc::AssocSnap& s) noexcept { return static_cast<std::int64_t>(s.index()); }

std::vector<DxfTag> own_list(DxfTagWriter& w, const doc::Dimension& dim, doc::Handle handle) {
  std::vector<DxfTag> out;
  if (std::holds_alternative<doc::DimArcLength>(dim.kind)) {
    push_text(out, 1000, "ARCLEN");
    push_text(out, 1002, "{");
    push_point(out, dim.p15);
    push_text(out, 1002, "}");
  }
  if (!dim.assoc.empty()) {
    push_text(out, 1000, "ASSOC");
    push_text(out, 1002, "{");
    for (const auto& a : dim.assoc) {
      push_text(out, 1002, "{");
      push_text(out, 1000, cut_to_255_bytes(a.point));
      push_text(out, 1005, handle_text(a.handle.value));
      out.emplace_back(1070, DxfValue::from_integer(snap_number(a.snap)));
      if (const auto* c = std::get_if<doc::SnapOnCircle>(&a.snap)) push_real(out, 1040, c->angle);
      else if (const auto* x = std::get_if<doc::SnapIntersection>(&a.snap)) push_text(out, 1005, handle_text(x->other.value));
      else if (const auto* v = std::get_if<doc::SnapVertex>(&a.snap))
        out.emplace_back(1071, DxfValue::from_integer(std::int64_t(std::min<std::uint64_t>(v->index, 2147483647))));
      push_text(out, 1002, "}");
    }
    push_text(out, 1002, "}");
  }
  std::vector<DxfTag> marks;
  if (dim.marks.jogLine) {
    push_text(marks, 1000, "JOGLINE");
    push_point(marks, *dim.marks.jogLine);
  }
  if (dim.marks.jogged) {
    push_text(marks, 1000, "JOGGED");
    push_point(marks, dim.marks.jogged->center);
    push_point(marks, dim.marks.jogged->jog);
  }
  for (std::size_t i = 0; i < dim.marks.breaks.size(); ++i) {
    const auto& b = dim.marks.breaks[i];
    if (i >= kMaxWrittenBreaks) {
      note_unwritten(w, UnwrittenReason::LeftOut, kCappedBreaks, handle);
      continue;
    }
    push_text(marks, 1000, "BREAK");
    push_point(marks, b.at);
    push_real(marks, 1040, b.size);
    marks.emplace_back(1070, DxfValue::from_integer(b.auto_ ? 1 : 0));
    for (std::size_t k = 0; k < b.objects.size(); ++k) {
      if (k >= kMaxWrittenBreakObjects) note_unwritten(w, UnwrittenReason::LeftOut, kCappedBreakObjects, handle);
      else push_text(marks, 1005, handle_text(b.objects[k].value));
    }
  }
  if (dim.marks.inspect) {
    push_text(marks, 1000, "INSPECT");
    marks.emplace_back(1070, DxfValue::from_integer(dim.marks.inspect->shape));
    push_text(marks, 1000, cut_to_255_bytes(dim.marks.inspect->label));
    push_text(marks, 1000, cut_to_255_bytes(dim.marks.inspect->rate));
  }
  if (!marks.empty()) {
    push_text(out, 1000, "MARKS");
    push_text(out, 1002, "{");
    for (auto& t : marks) out.push_back(std::move(t));
    push_text(out, 1002, "}");
  }
  std::vector<DxfTag> colours;
  for (const auto& [key, value] : dim.overrides) {
    const auto c = dimvar_color_overrides(key, dim_override_to_json(value));
    if (!c) continue;
    const auto* t = std::get_if<colour::True>(&c->second);
    if (!t) continue;
    push_text(colours, 1000, c->first);
    colours.emplace_back(1071, DxfValue::from_integer(std::int64_t(t->rgb.r) * 65536 + std::int64_t(t->rgb.g) * 256 + t->rgb.b));
  }
  if (!colours.empty()) {
    push_text(out, 1000, "TRUECOLORS");
    push_text(out, 1002, "{");
    for (auto& t : colours) out.push_back(std::move(t));
    push_text(out, 1002, "}");
  }
  return out;
}

}  // namespace

std::int64_t dimension_type_flags(const doc::Dimension& dim) noexcept {
  std::int64_t v = std::visit(
      [](const auto& k) -> std::int64_t {
        using K = std::decay_t<decltype(k)>;
        if constexpr (std::is_same_v<K, doc::DimLinear>) return 32;
        else if constexpr (std::is_same_v<K, doc::DimAligned> || std::is_same_v<K, doc::DimArcLength>) return 33;
        else if constexpr (std::is_same_v<K, doc::DimAngular>) return 34;
        else if constexpr (std::is_same_v<K, doc::DimDiameter>) return 35;
        else if constexpr (std::is_same_v<K, doc::DimRadius>) return 36;
        else if constexpr (std::is_same_v<K, doc::DimAngular3P>) return 37;
        else return k.x_type ? 38 + 64 : 38;
      },
      dim.kind);
  if (dim.userTextPos) v += 128;
  return v;
}

void write_dimension_xdata(DxfTagWriter& w, const doc::Dimension& dim, const DxfWriteContext& ctx, doc::Handle handle) {
  std::vector<DxfTag> dstyle = dstyle_list(dim, ctx);
  if (!dstyle.empty()) {
    write_text_group(w, 1001, "ACAD");
    write_text_group(w, 1000, "DSTYLE");
    write_text_group(w, 1002, "{");
    for (auto& t : dstyle) w.tags.push_back(std::move(t));
    write_text_group(w, 1002, "}");
  }
  std::vector<DxfTag> own = own_list(w, dim, handle);
  if (!own.empty()) {
    write_text_group(w, 1001, "OVIK");
    for (auto& t : own) w.tags.push_back(std::move(t));
  }
}

void write_dimension_record(DxfTagWriter& w, const doc::Drawing& d, const doc::Entity& e, const doc::Dimension& dim,
                            std::string_view owner, bool paper_space, const DxfWriteContext& ctx) {
  (void)d;
  write_text_group(w, 0, "DIMENSION");
  std::optional<ExtensionDictionaryRef> xdict;
  if (auto it = ctx.dim_assoc.find(e.handle.value); it != ctx.dim_assoc.end())
    xdict = ExtensionDictionaryRef{it->second.dictionary_handle, {it->second.record_handle}};
  write_entity_head(w, e, owner, paper_space, "AcDbDimension", xdict ? &*xdict : nullptr);
  if (auto it = ctx.dimension_blocks.find(e.handle.value); it != ctx.dimension_blocks.end()) write_text_group(w, 2, it->second);
  else write_text_group(w, 2, dim.block.value_or(""));
  const auto tilted = tilted_extrusion(e.common.extrusion);
  write_point_groups(w, 10, dim.defpt);
  // The text middle point was taken to world coordinates when the plane faces down; it goes back
  // into the plane's own coordinates with the plane.
  write_point_groups(w, 11, tilted && e.common.extrusion.z < 0.0 ? world_point_to_ocs(*tilted, dim.textMid) : dim.textMid);
  const geom::Vec3& ip = dim.insertionPoint;
  if (dim.block && !(ip.x == 0.0 && ip.y == 0.0 && ip.z == 0.0)) write_point_groups(w, 12, ip);
  write_int_group(w, 70, dimension_type_flags(dim));
  write_real_group(w, 42, dim.measurement);
  if (!dim.text.empty()) write_text_group(w, 1, escape_caret_text(dim.text));
  write_text_group(w, 3, dim.style);
  if (dim.textRotation != 0.0) write_real_group(w, 53, degrees(dim.textRotation));
  if (tilted) write_point_groups(w, 210, *tilted);
  write_kind_groups(w, dim);
  write_dimension_xdata(w, dim, ctx, e.handle);
}

}  // namespace ovik::io
