#pragma once
// The arrowhead blocks a DXF file needs when a dimension setting names a standard arrowhead the
// drawing holds no block for: which names stand for one (and under which block name it is
// written), and the block's entities, the built-in arrowhead at unit size. The reader compares
// blocks of these names with the same entities to leave out what the program itself wrote.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "doc/entity_fwd.hpp"
#include "render/arrowhead.hpp"

namespace ovik::io {

struct ArrowBlockName {
  std::string name;  // the block name to write
  render::ArrowheadKind kind;
};

// The block name of an arrowhead kind ("_ClosedFilled" … "_None").
std::string_view arrow_block_name(render::ArrowheadKind kind) noexcept;

// Nothing when no standard arrowhead answers to the name; else the block name to use (the name
// as written when it is an underscore followed by ASCII letters and digits, else the kind's own
// block name) with the kind.
std::optional<ArrowBlockName> normalise_arrow_block_name(std::string_view name);

// The built-in arrowhead of the kind at unit size, tip at the origin pointing along +x: every
// outline segment as a LINE, then every filled triangle as a 2D solid whose fourth corner
// repeats the third; on layer "0", colour ByBlock, other properties at their defaults, handle 0.
std::vector<doc::Entity> arrowhead_block_entities(render::ArrowheadKind kind);

}  // namespace ovik::io
