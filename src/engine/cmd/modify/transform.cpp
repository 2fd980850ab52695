#include "engine/cmd/modify/transform.hpp"

#include <fmt/core.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <unordered_map>

#include "base/strings.hpp"
#include "doc/annoscale.hpp"
#include "doc/drawing.hpp"
#include "doc/entity/transform.hpp"
#include "doc/extents.hpp"
#include "doc/kinds/hatch.hpp"
#include "doc/kinds/unknown.hpp"
#include "doc/kinds/viewport.hpp"
#include "doc/placement.hpp"
#include "engine/document/edit.hpp"

namespace ovik::engine {

namespace {

// What is done to each object.
enum class Variant : std::uint8_t { Annotative, KeepPatterns, Scale3d };

// A pure move in place of annotative objects: the current annotation scale.
struct AnnoMove {
  doc::AnnoScale current;
};

struct Operation {
  Variant variant = Variant::Annotative;
  geom::Affine2 m;
  double base_z = 0.0;
  double factor = 1.0;
  std::optional<AnnoMove> anno;
};

double scale_ratio(const doc::AnnoScale& s) {
  const double r = s.drawingUnits / s.paperUnits;
  if (!(std::isfinite(s.paperUnits) && s.paperUnits > 0.0 && std::isfinite(s.drawingUnits) && s.drawingUnits > 0.0 &&
        std::isfinite(r) && r > 0.0)) {
    return 1.0;
  }
  return r;
}

bool same_ratio(double r1, double r2) { return std::fabs(r1 - r2) <= 1e-9 * std::max({1e-12, r1, r2}); }

// Replaces the offset of one scale: every entry of that name goes and the new one is appended,
// unless the name is empty, a component is not finite, both are zero or the list is full.
void set_anno_offset(doc::EntityCommon& common, const std::string& scale, geom::Vec2 offset) {
  std::erase_if(common.annoOffsets_mut(), [&](const doc::AnnoOffset& o) { return base::iequals_ascii(o.scale, scale); });
  if (scale.empty() || !offset.is_finite() || (offset.x == 0.0 && offset.y == 0.0)) return;
  if (common.annoOffsets().size() > 999) return;
  common.annoOffsets_mut().push_back(doc::AnnoOffset{scale, offset});
}

void transform_annotative(doc::Entity& e, const Operation& op, bool in_model) {
  if (op.anno && in_model && e.common.annoScales().size() >= 2) {
    const double current = scale_ratio(op.anno->current);
    const bool has_current = std::any_of(e.common.annoScales().begin(), e.common.annoScales().end(),
                                         [&](const doc::AnnoScale& s) { return same_ratio(scale_ratio(s), current); });
    if (has_current) {
      geom::Vec2 old{0.0, 0.0};
      for (const doc::AnnoOffset& o : e.common.annoOffsets()) {
        if (base::iequals_ascii(o.scale, op.anno->current.name)) {
          old = o.offset;
          break;
        }
      }
      set_anno_offset(e.common, op.anno->current.name, old + geom::Vec2{op.m.e, op.m.f});
      return;
    }
  }
  doc::transform_entity_2d(e.kind, op.m);
  if (e.common.annoOffsets().empty()) return;  // most entities have none: nothing to make
  std::vector<doc::AnnoOffset>& offsets = e.common.annoOffsets_mut();
  for (doc::AnnoOffset& o : offsets) o.offset = op.m.apply_vector(o.offset);
  std::erase_if(offsets, [](const doc::AnnoOffset& o) { return !o.offset.is_finite(); });
}

void transform_keep_patterns(doc::Entity& e, const geom::Affine2& m) {
  if (auto* h = doc::kind_if<doc::Hatch>(e.kind)) {
    const double angle = h->angle;
    const std::optional<double> gradient = h->gradient ? std::optional<double>(h->gradient->angle) : std::nullopt;
    doc::transform_entity_2d(e.kind, m);
    h = doc::kind_if<doc::Hatch>(e.kind);
    h->angle = angle;
    if (gradient && h->gradient) h->gradient->angle = *gradient;
    return;
  }
  if (auto* p = doc::kind_if<doc::MPolygon>(e.kind)) {
    const double angle = p->angle;
    doc::transform_entity_2d(e.kind, m);
    doc::kind_if<doc::MPolygon>(e.kind)->angle = angle;
    return;
  }
  doc::transform_entity_2d(e.kind, m);
}

void apply_operation(doc::Entity& e, const Operation& op, bool in_model) {
  switch (op.variant) {
    case Variant::Annotative:
      transform_annotative(e, op, in_model);
      return;
    case Variant::KeepPatterns:
      transform_keep_patterns(e, op.m);
      return;
    case Variant::Scale3d:
      doc::transform_entity_2d(e.kind, op.m);
      doc::scale_entity_elevation(e.kind, op.base_z, op.factor);
      e.common.thickness *= op.factor;
      return;
  }
}

// The drawing for editing, taken once on first need.
class LazyDrawing {
 public:
  explicit LazyDrawing(Session& session) : session_(session) {}
  CommandResult<doc::Drawing*> get() {
    if (!drawing_) {
      CommandResult<doc::Drawing*> d = active_drawing_mut(session_);
      if (!d) return d;
      drawing_ = *d;
    }
    return drawing_;
  }

 private:
  Session& session_;
  doc::Drawing* drawing_ = nullptr;
};

CommandError store_failure(const doc::StoreError& e) { return failed(doc::store_error_text(e)); }

// Runs `change` on the stored object (its chunk and the object copied first when shared).
template <class F>
CommandResult<void> change_object(doc::Drawing& d, doc::Handle h, F&& change) {
  const std::optional<doc::SpaceRef> space = doc::entity_space(d, h);
  doc::EntityStore* store = space ? doc::space_store_mut(d, *space) : nullptr;
  doc::Entity* e = store ? doc::store_get_mut(*store, h) : nullptr;
  if (!e) return std::unexpected(store_failure(doc::StoreError::no_such_entity(h)));
  change(*e, space->is_model());
  return {};
}

bool is_ole_entity(const doc::Entity& e) {
  const auto* u = doc::kind_if<doc::Unknown>(e.kind);
  return u && doc::is_ole2frame(u->dxf_type);
}

// The space that holds the handle and the object: model space first, then the layouts.
struct Located {
  doc::SpaceRef space;
  const doc::Entity* entity = nullptr;
};

std::optional<Located> locate_object(const doc::Drawing& d, doc::Handle h) {
  if (const doc::Entity* e = doc::store_find(d.model_space, h)) return Located{doc::SpaceRef::model(), e};
  for (const doc::Layout& layout : d.layouts) {
    if (const doc::Entity* e = doc::store_find(layout.entities, h)) return Located{doc::SpaceRef::paper(layout.name), e};
  }
  return std::nullopt;
}

// A viewport moved in place whose clip boundary is not moved with it but lies in its space:
// the boundary follows.
std::optional<doc::Handle> clip_follower(const doc::Drawing& d, const Located& at, doc::Handle h,
                                         std::span<const doc::Handle> handles) {
  const auto* vp = doc::kind_if<doc::Viewport>(at.entity->kind);
  if (!vp || !vp->clip || *vp->clip == h) return std::nullopt;
  const doc::Handle boundary = *vp->clip;
  if (std::find(handles.begin(), handles.end(), boundary) != handles.end()) return std::nullopt;
  const std::optional<Located> b = locate_object(d, boundary);
  if (!b || !(b->space == at.space)) return std::nullopt;
  return boundary;
}

// A copied hatch links to the copies of its boundary objects. Links to objects that were not
// copied are dropped: left in place they would tie the copy to the source's boundaries, and the
// associative upkeep would pull it back onto them.
void remap_copied_hatch(doc::Entity& e, const std::unordered_map<doc::Handle, doc::Handle>& map) {
  auto* h = doc::kind_if<doc::Hatch>(e.kind);
  if (!h) return;
  bool any_link = false;
  for (doc::BoundaryLoop& loop : h->loops) {
    std::vector<doc::Handle> kept;
    kept.reserve(loop.sources.size());
    for (doc::Handle s : loop.sources) {
      if (auto it = map.find(s); it != map.end()) kept.push_back(it->second);
    }
    loop.sources = std::move(kept);
    any_link = any_link || !loop.sources.empty();
  }
  if (!any_link) h->associative = false;
}

bool is_identity(const Operation& op) {
  const geom::Affine2& m = op.m;
  return m.a == 1.0 && m.b == 0.0 && m.c == 0.0 && m.d == 1.0 && m.e == 0.0 && m.f == 0.0 &&
         (op.variant != Variant::Scale3d || op.factor == 1.0);
}

// One object to change in place.
struct Target {
  doc::Handle handle;
  doc::SpaceRef space;
};

// Changes the objects in place: each is found once, and only then is the drawing taken for
// editing, so that a run that changes nothing leaves the drawing as it was.
CommandResult<std::vector<doc::Handle>> transform_in_place(Session& session, std::span<const doc::Handle> handles,
                                                           Operation op) {
  const doc::Drawing* before = active_drawing(session);
  if (!before) return std::unexpected(no_active_document());
  const bool ole_matters = !is_uniform_positive_scale(op.m);
  const bool pure_move =
      op.m.a == 1.0 && op.m.b == 0.0 && op.m.c == 0.0 && op.m.d == 1.0 && (op.m.e != 0.0 || op.m.f != 0.0);
  if (op.variant == Variant::Annotative && pure_move) op.anno = AnnoMove{doc::current_anno_scale(*before)};

  std::vector<Target> targets;
  targets.reserve(handles.size());
  std::vector<doc::Handle> followers;
  {
    EditLockTest lock(*before);
    for (doc::Handle h : handles) {
      std::optional<Located> at = locate_object(*before, h);
      if (!at || lock.locked(*at->entity)) continue;
      if (ole_matters && is_ole_entity(*at->entity)) return std::unexpected(ole_transform_error());
      if (const auto boundary = clip_follower(*before, *at, h, handles)) {
        if (!lock.locked(*boundary)) followers.push_back(*boundary);
      }
      targets.push_back(Target{h, std::move(at->space)});
    }
  }
  std::vector<doc::Handle> result;
  if (targets.empty()) return result;
  result.reserve(targets.size());
  if (is_identity(op)) {
    // Nothing would change: the objects are listed and the drawing stays the very same value,
    // so the command records no undo step.
    for (const Target& t : targets) result.push_back(t.handle);
    return result;
  }
  CommandResult<doc::Drawing*> d = active_drawing_mut(session);
  if (!d) return std::unexpected(std::move(d.error()));
  doc::EntityStore* store = nullptr;
  const doc::SpaceRef* store_space = nullptr;
  for (const Target& t : targets) {
    if (!store_space || !(*store_space == t.space)) {
      store = doc::space_store_mut(**d, t.space);
      store_space = &t.space;
    }
    doc::Entity* e = store ? doc::store_get_mut(*store, t.handle) : nullptr;
    if (!e) return std::unexpected(store_failure(doc::StoreError::no_such_entity(t.handle)));
    apply_operation(*e, op, t.space.is_model());
    result.push_back(t.handle);
  }
  for (doc::Handle boundary : followers) {
    CommandResult<void> changed =
        change_object(**d, boundary, [&](doc::Entity& e, bool) { doc::transform_entity_2d(e.kind, op.m); });
    if (!changed) return std::unexpected(std::move(changed.error()));
  }
  return result;
}

CommandResult<std::vector<doc::Handle>> transform_copies(Session& session, std::span<const doc::Handle> handles,
                                                         const Operation& op) {
  if (CommandResult<void> ole = check_ole_transform(session, handles, op.m, true); !ole) {
    return std::unexpected(std::move(ole.error()));
  }
  LazyDrawing lazy(session);
  std::vector<doc::Handle> result;
  result.reserve(handles.size());
  std::vector<std::pair<doc::Handle, doc::Handle>> pairs;
  pairs.reserve(handles.size());
  for (doc::Handle h : handles) {
    const std::optional<Located> at = locate_object(*active_drawing(session), h);
    if (!at) continue;
    doc::Entity clone = *at->entity;
    const doc::SpaceRef space = at->space;
    CommandResult<doc::Drawing*> d = lazy.get();
    if (!d) return std::unexpected(std::move(d.error()));
    const std::optional<doc::Handle> fresh = doc::next_handle(**d);
    if (!fresh) return std::unexpected(failed("no free handle is left in this drawing"));
    clone.handle = *fresh;
    apply_operation(clone, op, space.is_model());
    doc::EntityStore* store = doc::space_store_mut(**d, space);
    if (!store) return std::unexpected(store_failure(doc::StoreError::no_such_entity(h)));
    if (doc::StoreResult<void> put = doc::store_insert(*store, std::move(clone)); !put) {
      return std::unexpected(store_failure(put.error()));
    }
    result.push_back(*fresh);
    pairs.emplace_back(h, *fresh);
  }
  if (pairs.empty()) return result;
  {
    std::unordered_map<doc::Handle, doc::Handle> map;
    map.reserve(pairs.size());
    for (const auto& [from, to] : pairs) map[from] = to;
    CommandResult<doc::Drawing*> d = lazy.get();
    if (!d) return std::unexpected(std::move(d.error()));
    for (const auto& [from, to] : pairs) {
      const std::shared_ptr<const doc::Entity> e = doc::find_entity(**d, to);
      if (!e || !doc::kind_if<doc::Hatch>(e->kind)) continue;
      CommandResult<void> changed = change_object(**d, to, [&](doc::Entity& c, bool) { remap_copied_hatch(c, map); });
      if (!changed) return std::unexpected(std::move(changed.error()));
    }
  }
  CommandResult<std::vector<std::string>> groups = duplicate_copied_groups(session, pairs);
  if (!groups) return std::unexpected(std::move(groups.error()));
  return result;
}

CommandResult<std::vector<doc::Handle>> run_transform(Session& session, std::span<const doc::Handle> handles,
                                                      const Operation& op, bool copy) {
  if (!active_drawing(session)) return std::unexpected(no_active_document());
  return copy ? transform_copies(session, handles, op) : transform_in_place(session, handles, op);
}

// "*A1", "*A2", ...: the first name no group has, compared exactly.
std::string next_anonymous_group_name(const doc::Drawing& d) {
  for (std::size_t n = 1;; ++n) {
    std::string name = fmt::format("*A{}", n);
    const bool taken = std::any_of(d.groups.begin(), d.groups.end(), [&](const doc::Group& g) { return g.name == name; });
    if (!taken) return name;
  }
}

}  // namespace

bool is_uniform_positive_scale(const geom::Affine2& m) noexcept {
  const double t = std::fabs(m.a) * 1e-12;
  return std::fabs(m.b) < t && std::fabs(m.c) < t && std::fabs(m.a - m.d) <= t && m.a > 0.0;
}

CommandError ole_transform_error() {
  return failed(
      "An OLE object can only be moved, copied or scaled uniformly; other transforms (rotation, mirroring, "
      "non-uniform scale, alignment) are not supported.");
}

CommandResult<bool> contains_ole_object(const Session& session, std::span<const doc::Handle> handles, bool copy) {
  const doc::Drawing* d = active_drawing(session);
  if (!d) return std::unexpected(no_active_document());
  EditLockTest lock(*d);
  for (doc::Handle h : handles) {
    const std::optional<Located> at = locate_object(*d, h);
    if (!at || !is_ole_entity(*at->entity)) continue;
    if (!copy && lock.locked(*at->entity)) continue;
    return true;
  }
  return false;
}

CommandResult<void> check_ole_transform(const Session& session, std::span<const doc::Handle> handles,
                                        const geom::Affine2& m, bool copy) {
  if (is_uniform_positive_scale(m)) return {};
  CommandResult<bool> found = contains_ole_object(session, handles, copy);
  if (!found) return std::unexpected(std::move(found.error()));
  if (*found) return std::unexpected(ole_transform_error());
  return {};
}

CommandResult<std::vector<doc::Handle>> transform_objects(Session& session, std::span<const doc::Handle> handles,
                                                          const geom::Affine2& m, bool copy) {
  return run_transform(session, handles, Operation{Variant::Annotative, m, 0.0, 1.0, std::nullopt}, copy);
}

CommandResult<std::vector<doc::Handle>> transform_selection(Session& session, std::span<const doc::Handle> handles,
                                                            const geom::Affine2& m, bool copy) {
  return run_transform(session, handles, Operation{Variant::KeepPatterns, m, 0.0, 1.0, std::nullopt}, copy);
}

CommandResult<std::vector<doc::Handle>> scale_objects(Session& session, std::span<const doc::Handle> handles,
                                                      geom::Vec3 base, double factor, bool copy) {
  const geom::Affine2 m{factor, 0.0, 0.0, factor, base.x - factor * base.x, base.y - factor * base.y};
  return run_transform(session, handles, Operation{Variant::Scale3d, m, base.z, factor, std::nullopt}, copy);
}

CommandResult<std::size_t> add_transformed_copies(Session& session, std::span<const doc::Handle> handles,
                                                  std::span<const geom::Affine2> transforms) {
  if (!active_drawing(session)) return std::unexpected(no_active_document());
  const bool all_uniform = std::all_of(transforms.begin(), transforms.end(), is_uniform_positive_scale);
  if (!all_uniform) {
    CommandResult<bool> ole = contains_ole_object(session, handles, true);
    if (!ole) return std::unexpected(std::move(ole.error()));
    if (*ole) return std::unexpected(ole_transform_error());
  }
  std::size_t total = 0;
  for (const geom::Affine2& m : transforms) {
    CommandResult<std::vector<doc::Handle>> made = transform_objects(session, handles, m, true);
    if (!made) return std::unexpected(std::move(made.error()));
    total += made->size();
  }
  return total;
}

CommandResult<std::vector<std::string>> duplicate_copied_groups(
    Session& session, std::span<const std::pair<doc::Handle, doc::Handle>> pairs) {
  if (pairs.empty()) return std::vector<std::string>{};
  std::unordered_map<doc::Handle, doc::Handle> map;
  map.reserve(pairs.size());
  for (const auto& [from, to] : pairs) map[from] = to;
  const doc::Drawing* d = active_drawing(session);
  if (!d) return std::unexpected(no_active_document());
  std::vector<std::size_t> chosen;
  for (std::size_t i = 0; i < d->groups.size(); ++i) {
    const doc::Group& g = d->groups[i];
    if (g.members.empty()) continue;
    if (std::all_of(g.members.begin(), g.members.end(), [&](doc::Handle h) { return map.contains(h); })) {
      chosen.push_back(i);
    }
  }
  if (chosen.empty()) return std::vector<std::string>{};
  CommandResult<doc::Drawing*> dm = active_drawing_mut(session);
  if (!dm) return std::unexpected(std::move(dm.error()));
  doc::Drawing& w = **dm;
  std::vector<std::string> names;
  for (std::size_t i : chosen) {
    const doc::Group source = w.groups[i];
    doc::Group twin;
    twin.name = next_anonymous_group_name(w);
    twin.description = source.description;
    twin.selectable = source.selectable;
    for (doc::Handle h : source.members) twin.members.push_back(map.at(h));
    names.push_back(twin.name);
    w.groups.push_back(std::move(twin));
  }
  return names;
}

}  // namespace ovik::engine
