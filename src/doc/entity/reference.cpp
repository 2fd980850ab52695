#include "doc/entity/reference.hpp"

#include <cmath>
#include <vector>

#include "doc/drawing.hpp"
#include "doc/kinds/reference.hpp"
#include "doc/placement.hpp"

namespace ovik::doc {

geom::Affine2 block_ref_transform(const Insert& r, Vec2 base) {
  const double c = std::cos(r.rotation), s = std::sin(r.rotation);
  geom::Affine2 m;
  m.a = r.scale.x * c;
  m.b = r.scale.x * s;
  m.c = -r.scale.y * s;
  m.d = r.scale.y * c;
  m.e = r.insert.x - (m.a * base.x + m.c * base.y);
  m.f = r.insert.y - (m.b * base.x + m.d * base.y);
  return m;
}

std::optional<ArrayParams> reference_array_params(const Drawing& d, const Entity& e) {
  const Insert* ref = kind_if<Insert>(e.kind);
  if (!ref) return std::nullopt;
  const Block* block = drawing_find_block(d, ref->block);
  if (!block || !block->array) return std::nullopt;
  std::vector<const Entity*> items;
  for (const Entity& item : block->entities) {
    if (!kind_if<Insert>(item.kind)) return std::nullopt;
    items.push_back(&item);
  }
  ArrayParams params = *block->array;
  if (!array_sync_from_items(params, items)) return std::nullopt;
  return params;
}

}  // namespace ovik::doc
