#include "doc/placement.hpp"

#include <fmt/core.h>

#include <limits>

#include "base/strings.hpp"
#include "base/numeric.hpp"

namespace ovik::doc {
namespace {

constexpr std::uint64_t kMaxHandle = std::numeric_limits<std::uint64_t>::max();

bool any_store_holds(const Drawing& d, Handle h) {
  if (store_contains(d.model_space, h)) return true;
  for (const auto& l : d.layouts)
    if (store_contains(l.entities, h)) return true;
  for (const auto& [name, block] : d.blocks)
    if (store_contains(block->entities, h)) return true;
  return false;
}

bool handle_in_use(const Drawing& d, std::uint64_t c) {
  if (c == 0) return true;
  const Handle h{c};
  if (d.objects && d.objects->contains(h)) return true;
  if (c >= kReservedHandleStart && d.reserved_handles.contains(h)) return true;
  return any_store_holds(d, h);
}

// Every handle that can be in use, counted once per holder.
std::uint64_t handle_budget(const Drawing& d) {
  std::uint64_t n = store_len(d.model_space);
  for (const auto& l : d.layouts) n = base::saturating_add(n, store_len(l.entities));
  for (const auto& [name, block] : d.blocks) n = base::saturating_add(n, store_len(block->entities));
  n = base::saturating_add(n, d.objects ? d.objects->size() : 0);
  n = base::saturating_add(n, d.reserved_handles.size());
  return n == kMaxHandle ? kMaxHandle - 1 : n;
}

// The position of the first layout whose name is exactly `name`.
std::optional<std::size_t> layout_position_exact(const Drawing& d, std::string_view name) {
  for (std::size_t i = 0; i < d.layouts.size(); ++i)
    if (d.layouts[i].name == name) return i;
  return std::nullopt;
}

void append_escaped(std::string& out, std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    const char32_t c = base::decode_utf8(text, pos);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case 0: out += "\\0"; break;
      default:
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) out += fmt::format("\\u{{{:x}}}", static_cast<std::uint32_t>(c));
        else base::append_utf8(out, c);
    }
  }
}

}  // namespace

std::string space_ref_debug(const SpaceRef& space) {
  if (space.is_model()) return "Model";
  std::string out = "Paper(\"";
  append_escaped(out, std::get<SpaceRef::Paper>(space.kind).layout);
  out += "\")";
  return out;
}

std::optional<Handle> alloc_handle(const Drawing& d) {
  std::uint64_t c = d.handle_seed;
  std::optional<std::uint64_t> budget;
  for (;;) {
    if (!handle_in_use(d, c)) return Handle{c};
    if (!budget) {
      budget = handle_budget(d);
    } else {
      if (*budget == 0) return std::nullopt;
      --*budget;
    }
    c = c == kMaxHandle ? kReservedHandleStart : c + 1;
  }
}

void advance_handle_seed(Drawing& d, Handle taken) {
  d.handle_seed = taken.value == kMaxHandle ? kReservedHandleStart : taken.value + 1;
}

std::optional<Handle> next_handle(Drawing& d) {
  const auto h = alloc_handle(d);
  if (h) advance_handle_seed(d, *h);
  return h;
}

void reserve_handle(Drawing& d, Handle h) {
  if (h.value >= kReservedHandleStart) d.reserved_handles.insert(h);
}

StoreResult<Handle> add_entity(Drawing& d, const SpaceRef& space, EntityCommon common, EntityKind kind) {
  // The space is checked first, so a refused entity leaves the drawing as it was.
  std::optional<std::size_t> layout;
  if (const auto* paper = std::get_if<SpaceRef::Paper>(&space.kind)) {
    layout = layout_position_exact(d, paper->layout);
    if (!layout) return std::unexpected(StoreError::other("no such space " + space_ref_debug(space)));
  }
  const auto h = next_handle(d);
  if (!h) return std::unexpected(StoreError::other("no free handle"));
  ensure_layer(d, common.layer);
  EntityStore& store = layout ? d.layouts.records_mut()[*layout].entities : d.model_space;
  Entity e{*h, std::move(common), std::move(kind), {}};
  if (auto r = store_insert(store, std::move(e)); !r) return std::unexpected(r.error());
  return *h;
}

std::shared_ptr<const Entity> remove_entity(Drawing& d, Handle h) {
  if (store_contains(d.model_space, h)) return store_remove(d.model_space, h);
  for (std::size_t i = 0; i < d.layouts.size(); ++i)
    if (store_contains(d.layouts[i].entities, h)) return store_remove(d.layouts.records_mut()[i].entities, h);
  return nullptr;
}

std::shared_ptr<const Entity> find_entity(const Drawing& d, Handle h) {
  if (auto e = store_get(d.model_space, h)) return e;
  for (const auto& l : d.layouts)
    if (auto e = store_get(l.entities, h)) return e;
  return nullptr;
}

std::optional<SpaceRef> entity_space(const Drawing& d, Handle h) {
  if (store_contains(d.model_space, h)) return SpaceRef::model();
  for (const auto& l : d.layouts)
    if (store_contains(l.entities, h)) return SpaceRef::paper(l.name);
  return std::nullopt;
}

const EntityStore* space_store(const Drawing& d, const SpaceRef& space) {
  if (space.is_model()) return &d.model_space;
  const auto i = layout_position_exact(d, std::get<SpaceRef::Paper>(space.kind).layout);
  return i ? &d.layouts[*i].entities : nullptr;
}

EntityStore* space_store_mut(Drawing& d, const SpaceRef& space) {
  if (space.is_model()) return &d.model_space;
  const auto i = layout_position_exact(d, std::get<SpaceRef::Paper>(space.kind).layout);
  return i ? &d.layouts.records_mut()[*i].entities : nullptr;
}

bool ensure_layer(Drawing& d, std::string_view name) {
  if (d.layers.find_index(name)) return false;
  d.layers.push_back(new_layer(std::string(name)));
  return true;
}

Layer* find_layer_mut(Drawing& d, std::string_view name) { return layer_mut_by_name(d.layers, name); }

std::optional<std::string> unique_block_name(const Drawing& d, std::string_view prefix) {
  std::string candidate(prefix);
  for (std::uint32_t n = 1; n <= 1000001; ++n) {
    candidate.resize(prefix.size());
    candidate += std::to_string(n);
    if (!d.blocks.find(candidate)) return candidate;
  }
  return std::nullopt;
}


const Block* drawing_find_block(const Drawing& d, std::string_view name) { return d.blocks.find(name); }
const Layer* drawing_find_layer(const Drawing& d, std::string_view name) { return find_layer(d.layers, name); }
const Layout* drawing_find_layout(const Drawing& d, std::string_view name) { return find_layout(d.layouts, name); }
const Linetype* drawing_find_linetype(const Drawing& d, std::string_view name) {
  return find_linetype(d.linetypes, name);
}
const DimStyle* drawing_find_dim_style(const Drawing& d, std::string_view name) {
  return find_dim_style(d.dim_styles, name);
}

}  // namespace ovik::doc
