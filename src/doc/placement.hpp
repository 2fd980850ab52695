#pragma once
// Handles, spaces and entity placement: how a drawing hands out handles, which space (model
// space or a paper-space layout) holds a handle, putting entities into a space, finding and
// removing them, and the small name services commands use around them.
//
// Handles: 0 names nothing; ordinary handles run from 1 to 0xFFFFFFFEFFFFFFFF; the top 2^32
// values are a reserved range in which allocation, once there, stays and cycles.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "doc/drawing.hpp"
#include "doc/entity_fwd.hpp"
#include "doc/handle.hpp"
#include "doc/store.hpp"

namespace ovik::doc {

inline constexpr std::uint64_t kReservedHandleStart = 0xFFFFFFFF00000000ull;

// The space that holds an entity: model space, or the paper space of a layout.
struct SpaceRef {
  struct Model {
    friend bool operator==(const Model&, const Model&) = default;
  };
  struct Paper {
    std::string layout;
    friend bool operator==(const Paper&, const Paper&) = default;
  };
  std::variant<Model, Paper> kind;

  static SpaceRef model() { return {Model{}}; }
  static SpaceRef paper(std::string layout) { return {Paper{std::move(layout)}}; }
  bool is_model() const noexcept { return std::holds_alternative<Model>(kind); }
  friend bool operator==(const SpaceRef&, const SpaceRef&) = default;
};

// Model, or Paper("name") with quotes, backslashes and control characters escaped.
std::string space_ref_debug(const SpaceRef& space);

// The first free handle from the seed on (the seed is not changed). A candidate is in use when
// it is 0, an object's handle, a reserved handle, or held by model space, a layout or a block.
// None only for a drawing whose handle sets are inconsistent beyond repair.
std::optional<Handle> alloc_handle(const Drawing& d);
// `alloc_handle`, then the seed moves past the handle.
std::optional<Handle> next_handle(Drawing& d);
// Moves the seed past a handle just taken: handle + 1, or the start of the reserved range after
// the last handle.
void advance_handle_seed(Drawing& d, Handle taken);
// Records a handle of the reserved range as in use; any other handle is ignored.
void reserve_handle(Drawing& d, Handle h);

// Adds an entity, last in the space's store order, on a new handle; its layer is created when
// missing. A space that does not exist is refused first ("no such space Paper(\"x\")"): then no
// layer is created and no handle is used. Layout names match exactly (case-sensitive) here.
StoreResult<Handle> add_entity(Drawing& d, const SpaceRef& space, EntityCommon common, EntityKind kind);
// From model space, else from the first layout (in table order) that holds it; blocks are not
// searched.
std::shared_ptr<const Entity> remove_entity(Drawing& d, Handle h);
std::shared_ptr<const Entity> find_entity(const Drawing& d, Handle h);
std::optional<SpaceRef> entity_space(const Drawing& d, Handle h);

const EntityStore* space_store(const Drawing& d, const SpaceRef& space);
// Taking a layout's store for changing drops the layout table's name index.
EntityStore* space_store_mut(Drawing& d, const SpaceRef& space);

// Appends a layer of that name (case kept) when no layer has it ignoring ASCII case; true when
// one was added.
bool ensure_layer(Drawing& d, std::string_view name);
Layer* find_layer_mut(Drawing& d, std::string_view name);

// The prefix followed by the first n = 1, 2, ... that names no block (ignoring ASCII case), up
// to n = 1000001; none when every one of them is taken.
std::optional<std::string> unique_block_name(const Drawing& d, std::string_view prefix);

// Trimmed hexadecimal digits only (no sign, no "0x"), fitting in 64 bits (leading zeros do not
// count); none otherwise. "0" gives handle 0.

const Block* drawing_find_block(const Drawing& d, std::string_view name);
const Layer* drawing_find_layer(const Drawing& d, std::string_view name);
const Layout* drawing_find_layout(const Drawing& d, std::string_view name);
const Linetype* drawing_find_linetype(const Drawing& d, std::string_view name);
const DimStyle* drawing_find_dim_style(const Drawing& d, std::string_view name);

}  // namespace ovik::doc
