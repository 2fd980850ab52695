#include "io/dxf_read/dimension_xdata.hpp"

#include <cmath>

#include "base/strings.hpp"
#include "doc/handle.hpp"
#include "io/dxf_read/dimvars.hpp"
#include "io/dxf_read/xdata.hpp"

namespace ovik::io {
namespace {

constexpr std::size_t kMaxAssociations = 4096;
constexpr std::size_t kMarkGroupLimit = 4096;
constexpr std::size_t kMaxBreakObjects = 16;
constexpr double kDimXdataTwoPi = 6.283185307179586;
constexpr double kDimXdataDegToRad = 0.017453292519943295;

double reduce_angle(double a) noexcept {
  if (!std::isfinite(a)) return 0.0;
  double r = std::fmod(a, kDimXdataTwoPi);
  if (r < 0.0) r += kDimXdataTwoPi;
  return r >= kDimXdataTwoPi ? 0.0 : r;
}

std::optional<doc::Handle> handle_of(const dxf::DxfTag& t) {
  const std::string text = handle_key_of(t.value);
  if (text.empty()) return std::nullopt;
  return doc::parse_handle_hex(text);
}

bool is_point_name(std::string_view n) {
  return n == "defpt" || n == "p13" || n == "p14" || n == "p15" || n == "p16";
}

// One "{" sub-block of the ASSOC group: the point name, the handles, the snap.
std::optional<doc::DimAssoc> read_association(Groups sub) {
  const dxf::DxfTag* name = first_group(sub, 1000);
  if (!name) return std::nullopt;
  const std::string point(base::trim(value_text(name->value)));
  if (!is_point_name(point)) return std::nullopt;
  std::vector<doc::Handle> handles;
  for (const auto& t : sub)
    if (t.code == 1005)
      if (auto h = handle_of(t)) handles.push_back(*h);
  if (handles.empty()) return std::nullopt;
  const auto snap_number = group_int(sub, 1070);
  if (!snap_number || *snap_number < 0 || *snap_number > 6) return std::nullopt;
  doc::AssocSnap snap;
  switch (*snap_number) {
    case 0: snap = doc::SnapStart{}; break;
    case 1: snap = doc::SnapEnd{}; break;
    case 2: snap = doc::SnapMid{}; break;
    case 3: snap = doc::SnapCenter{}; break;
    case 4: {
      const auto angle = group_real(sub, 1040);
      if (!angle) return std::nullopt;
      snap = doc::SnapOnCircle{*angle};
      break;
    }
    case 5:
      if (handles.size() < 2) return std::nullopt;
      snap = doc::SnapIntersection{handles[1]};
      break;
    default: {
      const auto index = group_int(sub, 1071);
      if (!index || *index < 0) return std::nullopt;
      snap = doc::SnapVertex{static_cast<std::uint64_t>(*index)};
      break;
    }
  }
  return doc::DimAssoc{snap, point, handles[0]};
}

std::vector<doc::DimAssoc> read_associations(Groups group) {
  std::vector<doc::DimAssoc> out;
  std::size_t i = 0;
  while (i < group.size() && out.size() < kMaxAssociations) {
    const auto& t = group[i];
    if (!(t.code == 1002 && base::trim(value_text(t.value)) == "{")) {
      ++i;
      continue;
    }
    std::size_t end = i + 1;
    while (end < group.size() && group[end].code != 1002) ++end;
    if (auto a = read_association(group.subspan(i + 1, end - i - 1))) out.push_back(std::move(*a));
    i = end + 1;
  }
  return out;
}

// Three groups 1010, 1020, 1030 at `at`.
std::optional<geom::Vec3> point_at(Groups g, std::size_t at) {
  if (at + 2 >= g.size() || g[at].code != 1010 || g[at + 1].code != 1020 || g[at + 2].code != 1030) return std::nullopt;
  return geom::Vec3{value_real(g[at].value), value_real(g[at + 1].value), value_real(g[at + 2].value)};
}

doc::DimMarks read_marks(Groups group) {
  doc::DimMarks marks;
  const Groups g = group.first(std::min(group.size(), kMarkGroupLimit));
  for (std::size_t i = 0; i < g.size(); ++i) {
    if (g[i].code != 1000) continue;
    const std::string key = value_text(g[i].value);
    if (key == "JOGGED") {
      const auto center = point_at(g, i + 1);
      const auto jog = point_at(g, i + 4);
      if (center && jog) marks.jogged = doc::DimJogged{*center, *jog};
    } else if (key == "JOGLINE") {
      if (auto p = point_at(g, i + 1)) marks.jogLine = *p;
    } else if (key == "INSPECT") {
      if (i + 3 < g.size() && g[i + 1].code == 1070 && g[i + 2].code == 1000 && g[i + 3].code == 1000) {
        const std::int64_t shape = value_int(g[i + 1].value);
        if (shape >= 0 && shape <= 2)
          marks.inspect = doc::DimInspect{static_cast<std::uint8_t>(shape), value_text(g[i + 2].value), value_text(g[i + 3].value)};
      }
    } else if (key == "BREAK") {
      const auto at = point_at(g, i + 1);
      if (!at || i + 4 >= g.size() || g[i + 4].code != 1040) continue;
      const double size = value_real(g[i + 4].value);
      if (!(size > 0.0) || !std::isfinite(size)) continue;
      doc::DimBreak b;
      b.at = *at;
      b.size = size;
      std::size_t k = i + 5;
      if (k < g.size() && g[k].code == 1070) {
        b.auto_ = value_int(g[k].value) != 0;
        ++k;
      }
      for (; k < g.size() && g[k].code == 1005 && b.objects.size() < kMaxBreakObjects; ++k)
        if (auto h = handle_of(g[k])) b.objects.push_back(*h);
      marks.breaks.push_back(std::move(b));
    }
  }
  return marks;
}

}  // namespace

std::uint64_t unread_dimension_xdata(Groups tags) {
  std::uint64_t n = 0;
  std::size_t i = 0;
  while (i < tags.size() && tags[i].code != 1001) ++i;
  while (i < tags.size()) {
    std::size_t end = i + 1;
    while (end < tags.size() && tags[end].code != 1001) ++end;
    const std::string app(base::trim(value_text(tags[i].value)));
    const Groups run = tags.subspan(i + 1, end - i - 1);
    if (base::iequals_ascii(app, "OVIK") || base::iequals_ascii(app, "TESSARON")) {
      // read whole
    } else if (base::iequals_ascii(app, "ACAD")) {
      const Groups dstyle = xdata_named_group(run, "DSTYLE");
      // The name, the braces and the pairs between them are read.
      const std::uint64_t kept = dstyle.data() ? dstyle.size() + 3 : 0;
      const std::uint64_t others = run.size() > kept ? run.size() - kept : 0;
      if (others > 0) n += others + 1;
    } else {
      n += run.size() + 1;
    }
    i = end;
  }
  return n;
}

void post_read_dimension(Groups tags, doc::Dimension& dim, const DxfReadState& state) {
  const DimVarHandleMaps maps{state.style_handles, state.block_record_handles, state.linetype_handles};
  // 1. and 2. The overrides, then the exact colours over them.
  dim.overrides.clear();
  DimVarMap overrides = dstyle_overrides_from_xdata(tags, maps);
  for (auto& [k, v] : dimvar_true_colors_from_xdata(tags)) overrides.insert_or_assign(k, std::move(v));
  for (const auto& [k, v] : overrides)
    if (auto value = dim_override_from_json(v)) dim.overrides.insert_or_assign(k, std::move(*value));
  const Groups own = program_xdata(tags);
  // 3. Associations.
  dim.assoc = read_associations(xdata_named_group(own, "ASSOC"));
  // 4. Arc length.
  const Groups arc = xdata_named_group(own, "ARCLEN");
  if (first_group(arc, 1010) && first_group(arc, 1020)) {
    dim.kind = doc::DimArcLength{};
    dim.p15 = geom::Vec3{group_real_or(arc, 1010, 0.0), group_real_or(arc, 1020, 0.0), group_real_or(arc, 1030, 0.0)};
  }
  // 5. Marks.
  dim.marks = read_marks(xdata_named_group(own, "MARKS"));
  // 6. Oblique extension lines, held as an absolute angle.
  if (const auto oblique = group_real(tags, 52); oblique && std::fmod(*oblique, 180.0) != 0.0) {
    std::optional<double> base;
    if (const auto* lin = std::get_if<doc::DimLinear>(&dim.kind)) base = lin->rotation;
    else if (std::holds_alternative<doc::DimAligned>(dim.kind))
      base = reduce_angle(std::atan2(dim.p14.y - dim.p13.y, dim.p14.x - dim.p13.x));
    if (base) dim.marks.oblique = reduce_angle(*base + *oblique * kDimXdataDegToRad);
  }
}

}  // namespace ovik::io
