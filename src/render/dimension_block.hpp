#pragma once
// Dimensions drawn from their blocks: the block's entities under a child frame, with the text
// background the dimension style asks for (DIMTFILL) painted behind the block's texts, unless a
// solid of the block already covers a text.

#include <array>
#include <optional>
#include <span>

#include "doc/drawing.hpp"
#include "doc/entity.hpp"
#include "doc/kinds/dimension.hpp"
#include "render/display_list.hpp"

namespace ovik::render {

// Most texts and solids of one dimension block looked at for backgrounds.
inline constexpr std::size_t kMaxDimensionBlockTexts = 256;
inline constexpr std::size_t kMaxDimensionBlockSolids = 1024;

using TextFrame = std::array<Vec2, 4>;

// The box of a text along its own axes grown by `margin` on every side: bottom left, bottom
// right, top right, top left. Only single-line texts have one in this build; none for an empty
// or non-finite layout and for every other kind.
std::optional<TextFrame> text_frame(const doc::Drawing& drawing, const doc::Entity& entity, double margin);

// The background frame of one entity of a dimension block: none for entities that are not texts,
// for texts without a frame, and for texts whose frame lies strictly inside one of the block's
// 2D solids (the block paints that background itself).
std::optional<TextFrame> dimension_block_text_frame(const doc::Drawing& drawing, const doc::Entity& entity,
                                                    std::span<const doc::Solid> solids, double margin);

// Draws a dimension's block through its child frame; the text backgrounds go in just before the
// block's first text, so that texts stay on top. `transparency` is the dimension's own.
void render_dimension_block(DisplayListBuilder& b, const doc::Drawing& drawing, const RenderFrame& frame,
                            const doc::Entity& entity, const doc::Dimension& dimension, const doc::Block& block,
                            std::uint8_t transparency);

}  // namespace ovik::render
