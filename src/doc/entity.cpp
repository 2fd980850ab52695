#include "doc/entity.hpp"

#include <fmt/core.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "base/strings.hpp"
#include "doc/visit_kind.hpp"

namespace ovik::doc {
namespace {

struct KindNames {
  std::string_view display;
  std::string_view json;
  std::string_view dxf;
};

constexpr std::array<KindNames, kKindCount> kKindNames{{
#define OVIK_KIND(T, I, INPLACE, DISPLAY, JSON, DXF) {DISPLAY, JSON, DXF},
#include "doc/kinds.def"
}};

// Every kind held in place fits the holder's storage.
#define OVIK_KIND(T, I, INPLACE, DISPLAY, JSON, DXF)                                                      \
  static_assert(!(INPLACE) || (sizeof(T) <= EntityKind::kInPlaceSize && alignof(T) <= 8),                \
                "kind " #I " is held in place but does not fit");
#include "doc/kinds.def"

}  // namespace

// ---- the kind holder ------------------------------------------------------------------------

EntityKind::EntityKind() noexcept : tag_(KindIndex::Line) { ::new (static_cast<void*>(storage_)) Line{}; }

EntityKind::EntityKind(const EntityKind& o) : tag_(KindIndex::Line) { copy_from(o); }

EntityKind::EntityKind(EntityKind&& o) noexcept : tag_(KindIndex::Line) { move_from(o); }

EntityKind& EntityKind::operator=(const EntityKind& o) {
  if (this != &o) {
    EntityKind copy(o);  // copy first: `o` may live inside this kind's own data
    destroy();
    move_from(copy);
  }
  return *this;
}

EntityKind& EntityKind::operator=(EntityKind&& o) noexcept {
  if (this != &o) {
    EntityKind taken(std::move(o));
    destroy();
    move_from(taken);
  }
  return *this;
}

EntityKind::~EntityKind() { destroy(); }

void EntityKind::destroy() noexcept {
  visit_kind(
      [](auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (detail::KindOf<T>::in_place) v.~T();
        else delete &v;
      },
      *this);
}

// Constructs a copy of `o`'s data into this (uninitialised) holder.
void EntityKind::copy_from(const EntityKind& o) {
  visit_kind(
      [this](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (detail::KindOf<T>::in_place) ::new (static_cast<void*>(storage_)) T(v);
        else heap_ = new T(v);
      },
      o);
  tag_ = o.tag_;
}

// Takes `o`'s data into this (uninitialised) holder; `o` is left a valid kind.
void EntityKind::move_from(EntityKind& o) noexcept {
  const bool moved_in_place = visit_kind(
      [this](auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (detail::KindOf<T>::in_place) {
          ::new (static_cast<void*>(storage_)) T(std::move(v));
          return true;
        } else {
          return false;
        }
      },
      o);
  tag_ = o.tag_;
  if (moved_in_place) return;
  heap_ = o.heap_;
  o.tag_ = KindIndex::Line;
  ::new (static_cast<void*>(o.storage_)) Line{};
}

bool operator==(const EntityKind& a, const EntityKind& b) {
  if (a.tag_ != b.tag_) return false;
  return visit_kind(
      [&b](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        return v == *b.template get_if<T>();
      },
      a);
}

constinit const EntityCommonExtras kNoCommonExtras{};

const std::vector<RawDxfGroup>& Entity::raw_groups() const noexcept {
  static constinit const std::vector<RawDxfGroup> none{};
  const std::vector<RawDxfGroup>* groups = raw.get();
  return groups ? *groups : none;
}

EntityCommon entity_common_default() { return EntityCommon{}; }

Entity entity_from_kind(EntityKind kind, Handle handle) {
  Entity e;
  e.handle = handle;
  e.kind = std::move(kind);
  return e;
}

std::string lineweight_name(const Lineweight& lw) {
  struct V {
    std::string operator()(LineweightByLayer) const { return "ByLayer"; }
    std::string operator()(LineweightByBlock) const { return "ByBlock"; }
    std::string operator()(LineweightDefault) const { return "Default"; }
    std::string operator()(LineweightMm100 w) const {
      return fmt::format("{}.{:02} mm", w.mm100 / 100, w.mm100 % 100);
    }
  };
  return std::visit(V{}, lw);
}

std::string transparency_text(const Transparency& t) {
  struct V {
    std::string operator()(TransparencyByLayer) const { return "ByLayer"; }
    std::string operator()(TransparencyByBlock) const { return "ByBlock"; }
    std::string operator()(TransparencyPercent p) const { return std::to_string(p.percent); }
  };
  return std::visit(V{}, t);
}

std::int16_t lineweight_dxf_code(const Lineweight& lw) {
  struct V {
    std::int16_t operator()(LineweightByLayer) const { return -1; }
    std::int16_t operator()(LineweightByBlock) const { return -2; }
    std::int16_t operator()(LineweightDefault) const { return -3; }
    std::int16_t operator()(LineweightMm100 w) const { return static_cast<std::int16_t>(std::min<int>(w.mm100, 211)); }
  };
  return std::visit(V{}, lw);
}

std::string_view kind_display_name(KindIndex k) { return kKindNames.at(static_cast<std::size_t>(k)).display; }
std::string_view kind_json_tag(KindIndex k) { return kKindNames.at(static_cast<std::size_t>(k)).json; }

std::string_view kind_display_name(const EntityKind& k) { return kind_display_name(kind_index(k)); }
std::string_view kind_json_tag(const EntityKind& k) { return kind_json_tag(kind_index(k)); }

std::string_view kind_dxf_type(const EntityKind& k) {
  if (const auto* u = kind_if<Unknown>(k)) return u->dxf_type;
  return kKindNames.at(static_cast<std::size_t>(k.index())).dxf;
}

// ---- annotation scales -------------------------------------------------------------------

AnnoScale anno_scale_new(std::string_view name, double paper_units, double drawing_units) {
  return AnnoScale{std::string(name), paper_units, drawing_units};
}

double anno_factor(const AnnoScale& s) noexcept {
  const double p = s.paperUnits;
  const double d = s.drawingUnits;
  if (!(std::isfinite(p) && p > 0.0 && std::isfinite(d) && d > 0.0)) return 1.0;
  const double f = d / p;
  return std::isfinite(f) && f > 0.0 ? f : 1.0;
}

bool anno_factor_matches(const AnnoScale& s, double x) noexcept {
  const double f = anno_factor(s);
  return std::fabs(f - x) <= std::max({f, std::fabs(x), 1e-12}) * 1e-9;  // false for NaN
}

Vec2 anno_offset_at(const EntityCommon& c, std::string_view scale_name) {
  for (const auto& o : c.annoOffsets())
    if (base::iequals_ascii(o.scale, scale_name)) return o.offset;
  return {};
}

bool has_anno_scale_named(const EntityCommon& c, std::string_view scale_name) {
  return std::any_of(c.annoScales().begin(), c.annoScales().end(),
                     [&](const AnnoScale& s) { return base::iequals_ascii(s.name, scale_name); });
}

const AnnoScale* anno_scale_with_factor(const EntityCommon& c, double factor) {
  for (const auto& s : c.annoScales())
    if (anno_factor_matches(s, factor)) return &s;
  return nullptr;
}

bool has_anno_scale_factor(const EntityCommon& c, double factor) { return anno_scale_with_factor(c, factor) != nullptr; }

// ---- entity tests ---------------------------------------------------------------------------

bool entity_on_layer(const Entity& e, std::string_view layer) { return base::iequals_ascii(e.common.layer, layer); }

bool entity_references_block(const Entity& e, std::string_view block) {
  const auto* ins = kind_if<Insert>(e.kind);
  return ins && base::iequals_ascii(ins->block, block);
}

bool proxy_graphics_on_layer(const Entity& e, std::string_view layer) {
  const auto* u = kind_if<Unknown>(e.kind);
  return u && std::any_of(u->graphics.begin(), u->graphics.end(),
                          [&](const Entity& g) { return entity_on_layer(g, layer); });
}

bool is_associative_hatch(const Entity& e) {
  const auto* h = kind_if<Hatch>(e.kind);
  return h && h->associative;
}

bool is_not_hatch(const Entity& e) { return kind_index(e.kind) != KindIndex::Hatch; }

std::optional<std::pair<Handle, std::vector<BulgeVertex>>> closed_lwpolyline_vertices(const Entity& e) {
  const auto* p = kind_if<LwPolyline>(e.kind);
  if (!p || !p->closed) return std::nullopt;
  return std::make_pair(e.handle, p->vertices);
}

std::optional<std::string> raw_dimension_block_name(std::span<const DxfGroup> groups) {
  bool inside = false;
  for (const auto& g : groups) {
    if (g.code == 100) {
      if (inside) return std::nullopt;  // the subclass ended without a block name
      inside = g.value == "AcDbDimension";
      continue;
    }
    if (inside && g.code == 2) return g.value;
  }
  return std::nullopt;
}

}  // namespace ovik::doc
