#include "io/dxf_read/dimassoc.hpp"

#include <cmath>
#include <string_view>

#include <fmt/format.h>

#include "base/real_text.hpp"
#include "base/strings.hpp"
#include "doc/placement.hpp"

namespace ovik::io {
namespace {

constexpr std::size_t kMaxReferences = 8;
constexpr double kDimAssocTwoPi = 6.283185307179586;

double tag_real(const dxf::DxfTag* t) {
  if (!t) return 0.0;
  if (t->value.kind() == dxf::DxfValue::Kind::Text) {
    const auto r = base::parse_real_text(base::trim(t->value.text()));
    return r && std::isfinite(*r) ? *r : 0.0;
  }
  const double v = dxf::dxf_value_as_f64(t->value);
  return std::isfinite(v) ? v : 0.0;
}

std::optional<doc::Handle> tag_handle(const dxf::DxfTag* t) {
  if (!t) return std::nullopt;
  return doc::parse_handle_hex(handle_key_of(t->value));
}

// The groups from the "AcDbDimAssoc" marker on; empty without it.
Groups record_tail(Groups groups) {
  for (std::size_t i = 0; i < groups.size(); ++i)
    if (groups[i].code == 100 && groups[i].value.kind() == dxf::DxfValue::Kind::Text &&
        groups[i].value.text() == "AcDbDimAssoc")
      return groups.subspan(i);
  return {};
}

// The references: the groups after each of the first eight opening groups 1 (those whose text
// is `only`, when given), each up to the next of them.
std::vector<Groups> references(Groups tail, std::optional<std::string_view> only) {
  std::vector<std::size_t> starts;
  for (std::size_t i = 0; i < tail.size() && starts.size() < kMaxReferences; ++i) {
    if (tail[i].code != 1) continue;
    if (only && !(tail[i].value.kind() == dxf::DxfValue::Kind::Text && tail[i].value.text() == *only)) continue;
    starts.push_back(i);
  }
  std::vector<Groups> out;
  for (std::size_t k = 0; k < starts.size(); ++k) {
    const std::size_t begin = starts[k] + 1;
    const std::size_t end = k + 1 < starts.size() ? starts[k + 1] : tail.size();
    out.push_back(tail.subspan(begin, end - begin));
  }
  return out;
}

// The entity of a handle in model space or a layout; blocks are not searched.
std::shared_ptr<const doc::Entity> space_entity(const doc::Drawing& d, doc::Handle h) { return doc::find_entity(d, h); }

double reduced_angle(double a) {
  if (!std::isfinite(a)) return 0.0;
  double r = std::fmod(a, kDimAssocTwoPi);
  if (r < 0.0) r += kDimAssocTwoPi;
  return r >= kDimAssocTwoPi ? 0.0 : r;
}

std::optional<geom::Vec3> circle_center(const doc::EntityKind& k) {
  if (const auto* c = doc::kind_if<doc::Circle>(k)) return c->center;
  if (const auto* a = doc::kind_if<doc::Arc>(k)) return a->center;
  return std::nullopt;
}

std::vector<std::string_view> point_names(const doc::DimKind& kind) {
  if (std::holds_alternative<doc::DimAngular>(kind)) return {"p13", "p14", "p15", "p16"};
  if (std::holds_alternative<doc::DimAngular3P>(kind)) return {"p13", "p14", "p15"};
  if (std::holds_alternative<doc::DimOrdinate>(kind)) return {"p13"};
  return {"p13", "p14"};
}

struct Reference {
  std::optional<doc::Handle> object;
  std::optional<doc::Handle> other;
  geom::Vec3 point;
  std::int64_t gs_marker = 0;
  std::int64_t subentity = 0;
  std::int64_t osnap = 0;
};

Reference read_reference(Groups g) {
  Reference r;
  r.object = tag_handle(first_group(g, 331));
  r.other = tag_handle(first_group(g, 332));
  r.point = tag_point(g, 10);
  r.gs_marker = group_int_or(g, 91, 0);
  r.subentity = group_int_or(g, 73, 0);
  r.osnap = group_int_or(g, 72, 0);
  return r;
}

std::optional<doc::AssocSnap> intersection_snap(const doc::Drawing& d, const Reference& r) {
  if (!r.other || !space_entity(d, *r.other)) return std::nullopt;
  return doc::SnapIntersection{*r.other};
}

std::optional<doc::AssocSnap> snap_of(const doc::Drawing& d, const Reference& r, const doc::Entity& object) {
  const auto* poly = doc::kind_if<doc::LwPolyline>(object.kind);
  if (r.gs_marker > 0 && r.subentity == 2 && poly) {
    const std::int64_t n = static_cast<std::int64_t>(poly->vertices.size());
    const std::int64_t limit = n == 0 ? 0 : (poly->closed ? n : n - 1);
    const std::int64_t g = r.gs_marker;
    switch (r.osnap) {
      case 1:
        if (g <= limit) return doc::SnapVertex{static_cast<std::uint64_t>(g % n)};
        return std::nullopt;
      case 13:
        if (g <= limit) return doc::SnapVertex{static_cast<std::uint64_t>(g - 1)};
        return std::nullopt;
      case 2: return doc::SnapMid{};
      case 3:
      case 4: return doc::SnapCenter{};
      case 6: return intersection_snap(d, r);
      default: return std::nullopt;
    }
  }
  switch (r.osnap) {
    case 1:
    case 13:
      if (const auto* line = doc::kind_if<doc::Line>(object.kind)) {
        if (r.osnap == 13) return doc::SnapStart{};
        if (r.point.x == 0.0 && r.point.y == 0.0) return doc::SnapEnd{};
        const double ds = std::hypot(r.point.x - line->a.x, r.point.y - line->a.y);
        const double de = std::hypot(r.point.x - line->b.x, r.point.y - line->b.y);
        if (ds <= de) return doc::SnapStart{};
        return doc::SnapEnd{};
      }
      if (doc::kind_if<doc::Point>(object.kind)) return doc::SnapStart{};
      if (doc::kind_if<doc::Arc>(object.kind)) {
        if (r.osnap == 1) return doc::SnapEnd{};
        return doc::SnapStart{};
      }
      if (poly) {
        if (auto v = nearest_vertex(poly->vertices, 0, r.point.x, r.point.y)) return doc::SnapVertex{*v};
        return std::nullopt;
      }
      return std::nullopt;
    case 2: return doc::SnapMid{};
    case 3:
    case 4: return doc::SnapCenter{};
    case 5:
    case 10:
      if (auto c = circle_center(object.kind)) return doc::SnapOnCircle{std::atan2(r.point.y - c->y, r.point.x - c->x)};
      return std::nullopt;
    case 6: return intersection_snap(d, r);
    default: return std::nullopt;
  }
}

}  // namespace

geom::Vec3 tag_point(Groups groups, std::int32_t code) {
  return {tag_real(first_group(groups, code)), tag_real(first_group(groups, code + 10)),
          tag_real(first_group(groups, code + 20))};
}

std::optional<std::size_t> nearest_vertex(std::span<const doc::BulgeVertex> vertices, std::size_t first, double x,
                                          double y) {
  std::optional<std::size_t> best;
  double best_d = 0.0;
  for (std::size_t i = 0; i < vertices.size(); ++i) {
    const double dist = std::hypot(vertices[i].p.x - x, vertices[i].p.y - y);
    if (!best) {
      best = i;
      best_d = dist;
      continue;
    }
    // Total order of reals: a NaN sorts above every number, so it never wins over one.
    const bool less = std::isnan(best_d) ? !std::isnan(dist) : (!std::isnan(dist) && dist < best_d);
    if (less) {
      best = i;
      best_d = dist;
    }
  }
  if (!best) return std::nullopt;
  return first + *best;
}

std::vector<doc::DimAssoc> radial_dimassoc(const doc::Drawing& d, const doc::Dimension& dim, Groups groups) {
  const Groups tail = record_tail(groups);
  for (const Groups ref : references(tail, std::string_view("AcDbOsnapPointRef"))) {
    const std::int64_t osnap = group_int_or(ref, 72, 0);
    if (osnap != 3 && osnap != 4) continue;
    const auto h = tag_handle(first_group(ref, 331));
    if (!h) continue;
    const auto object = space_entity(d, *h);
    if (!object) continue;
    const auto c = circle_center(object->kind);
    if (!c) continue;
    const auto angle_of = [&](const geom::Vec3& p) { return reduced_angle(std::atan2(p.y - c->y, p.x - c->x)); };
    if (std::holds_alternative<doc::DimRadius>(dim.kind))
      return {doc::DimAssoc{doc::SnapCenter{}, "defpt", *h}, doc::DimAssoc{doc::SnapOnCircle{angle_of(dim.p15)}, "p15", *h}};
    return {doc::DimAssoc{doc::SnapOnCircle{angle_of(dim.defpt)}, "defpt", *h},
            doc::DimAssoc{doc::SnapOnCircle{angle_of(dim.p15)}, "p15", *h}};
  }
  return {};
}

base::Result<void> set_dimension_assoc(doc::Drawing& d, doc::Handle h, std::vector<doc::DimAssoc> list) {
  const auto space = doc::entity_space(d, h);
  if (!space) return base::fail(fmt::format("no entity {} in model space or a layout", doc::handle_hex(h)));
  doc::EntityStore* store = doc::space_store_mut(d, *space);
  doc::Entity* e = store ? doc::store_get_mut(*store, h) : nullptr;
  if (!e) return base::fail(fmt::format("no entity {} in its space", doc::handle_hex(h)));
  if (auto* dim = doc::kind_if<doc::Dimension>(e->kind)) dim->assoc = std::move(list);
  return {};
}

std::optional<doc::Handle> dimassoc_dimension(const doc::Drawing& d, Groups groups) {
  const Groups tail = record_tail(groups);
  if (tail.empty()) return std::nullopt;
  const auto h = tag_handle(first_group(tail, 330));
  if (!h) return std::nullopt;
  const auto e = space_entity(d, *h);
  if (!e || !doc::kind_if<doc::Dimension>(e->kind)) return std::nullopt;
  return *h;
}

std::vector<doc::DimAssoc> dimassoc_associations(const doc::Drawing& d, const doc::Dimension& dim, Groups groups) {
  if (std::holds_alternative<doc::DimDiameter>(dim.kind) || std::holds_alternative<doc::DimRadius>(dim.kind))
    return radial_dimassoc(d, dim, groups);
  const Groups tail = record_tail(groups);
  const std::int64_t flags = group_int_or(tail, 90, 0);
  std::vector<std::string_view> selected;
  const auto names = point_names(dim.kind);
  for (std::size_t i = 0; i < names.size(); ++i)
    if ((flags >> i) & 1) selected.push_back(names[i]);
  const auto refs = references(tail, std::nullopt);
  std::vector<doc::DimAssoc> list;
  for (std::size_t k = 0; k < std::min(refs.size(), selected.size()); ++k) {
    const Reference r = read_reference(refs[k]);
    if (!r.object) continue;
    const auto object = space_entity(d, *r.object);
    if (!object) continue;
    if (auto snap = snap_of(d, r, *object)) list.push_back(doc::DimAssoc{*snap, std::string(selected[k]), *r.object});
  }
  return list;
}

void apply_dimassoc_object(doc::Drawing& d, Groups groups) {
  const auto h = dimassoc_dimension(d, groups);
  if (!h) return;
  const auto e = space_entity(d, *h);
  const auto* dim = doc::kind_if<doc::Dimension>(e->kind);
  if (!dim->assoc.empty()) return;
  auto list = dimassoc_associations(d, *dim, groups);
  if (!list.empty()) (void)set_dimension_assoc(d, *h, std::move(list));
}

bool dimassoc_is_kept(const doc::Drawing& d, Groups groups) {
  const auto h = dimassoc_dimension(d, groups);
  if (!h) return false;
  const auto e = space_entity(d, *h);
  const auto* dim = doc::kind_if<doc::Dimension>(e->kind);
  return !dim->assoc.empty() || !dimassoc_associations(d, *dim, groups).empty();
}

}  // namespace ovik::io
