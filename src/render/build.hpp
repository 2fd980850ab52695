#pragma once
// Building the display list of a drawing's model space: every entity in store order through the
// dispatcher, sequentially for small spaces and in runs of 256 entities on the data-parallel
// pool for model spaces of 512 entities or more. The result is the same list either way.

#include <cstddef>

#include "doc/drawing.hpp"
#include "doc/entity.hpp"
#include "render/display_list.hpp"

namespace ovik::render {

// Spaces with at least this many entities are built in parallel runs.
inline constexpr std::size_t kParallelBuildThreshold = 512;
inline constexpr std::size_t kParallelRunSize = 256;

// How the build is run: `Auto` follows the size rule; the others force one way (tests compare
// the two).
enum class BuildMode : std::uint8_t { Auto, Sequential, Parallel };

// The model-space display list. Never fails: budgets and cancellation leave primitives out.
DisplayList build_display_list(const doc::Drawing& drawing, const RenderOptions& options, bool plotting = false,
                               BuildMode mode = BuildMode::Auto);

// A fresh top-level frame for an entity.
RenderFrame top_level_frame(const doc::Entity& entity);

// Draws one entity into the builder with its kind's routine; entities that are hidden, invisible
// or on off or frozen layers add nothing. Kinds this build cannot draw yet are counted in the
// builder's `undrawn_counts`.
void emit_entity(DisplayListBuilder& b, const doc::Drawing& drawing, const doc::Entity& entity,
                 const RenderFrame& frame);

}  // namespace ovik::render
