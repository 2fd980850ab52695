#pragma once
// Block references in the display list: the block's entities drawn once per grid cell under a
// child frame that carries the reference's transform and what ByBlock and layer "0" stand for,
// the block's constant attribute definitions, the reference's own attributes, and the entity
// lists that proxies and dimensions draw the same way.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "doc/drawing.hpp"
#include "doc/entity.hpp"
#include "doc/kinds/reference.hpp"
#include "render/clip_polygon.hpp"
#include "render/display_list.hpp"

namespace ovik::render {

// References are expanded in frames of depth 0 to this; deeper ones draw nothing.
inline constexpr unsigned kMaxBlockDepth = 15;
// Rows and columns of a grid beyond this count as this.
inline constexpr std::uint32_t kMaxGridCount = 10'000;

// The line weight a frame's code stands for (-1 ByLayer, -2 ByBlock, -3 Default, else hundredths
// of a millimetre).
doc::Lineweight lineweight_from_code(std::int16_t code);

// parent ∘ local: the local map is applied first.
Transform2 compose(const Transform2& parent, const Transform2& local) noexcept;

// The frame for the contents of an entity (a reference, a proxy, a dimension block, a
// reference's attributes): its layer for entities on "0", what ByBlock stands for, the line-type
// scale, the transform parent ∘ local and one more level of depth. Pure.
RenderFrame derive_child_frame(const RenderFrame& parent, const doc::Drawing& drawing, const doc::Entity& entity,
                               const Transform2& local);

// Counts one entity drawn from inside a block against the build's budget (shared by the runs of
// a parallel build): false, with `truncated` set, when the budget is used up.
bool count_nested_entity(DisplayListBuilder& b);

// The map of one grid cell of a reference: block coordinates to the reference's coordinates.
Transform2 reference_cell_transform(const doc::Insert& ref, const geom::Vec2& base, std::uint32_t row,
                                    std::uint32_t col) noexcept;

// The clip of a reference under one world transform (block coordinates to output): the
// boundary's polygon mapped into output coordinates, its points (for the frame) and whether the
// clip is inverted. None when the reference has no clip, it is off, or its boundary is unusable
// (more than 4096 points, a non-finite coordinate, fewer than three points, no area): such a
// reference is drawn whole.
struct ReferenceClip {
  BandedPolygon polygon;
  std::vector<Vec2> points;
  bool inverted = false;
};
std::optional<ReferenceClip> reference_clip(const doc::Insert& ref, const Transform2& world);

// Draws one block reference: its block over the grid, then its attributes. `colour`, `width_mm`
// and `transparency` are the reference's own, resolved.
void render_block_reference(DisplayListBuilder& b, const doc::Drawing& drawing, const RenderFrame& frame,
                            const doc::Entity& entity, const doc::Insert& ref, const ColorWord& colour,
                            float width_mm, std::uint8_t transparency);

// Draws an entity's own list of entities (a proxy's graphics, a dimension's block) under the
// entity's frame without moving them. Nothing for an empty list or beyond the depth limit.
void render_nested_entities(DisplayListBuilder& b, const doc::Drawing& drawing, const RenderFrame& frame,
                            const doc::Entity& entity, std::span<const doc::Entity> list, std::uint8_t transparency);
void render_nested_entities(DisplayListBuilder& b, const doc::Drawing& drawing, const RenderFrame& frame,
                            const doc::Entity& entity, const doc::EntityStore& list, std::uint8_t transparency);

}  // namespace ovik::render
