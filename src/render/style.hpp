#pragma once
// What an entity's common properties mean for drawing it: whether it is drawn at all, its colour
// (ByLayer and ByBlock resolved against its layer and the enclosing reference), width, line type
// and transparency.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "colour/color.hpp"
#include "doc/drawing.hpp"
#include "doc/entity.hpp"
#include "render/display_list.hpp"

namespace ovik::render {

// The context the style of an entity is resolved in.
struct StyleContext {
  const doc::Drawing* drawing = nullptr;
  std::optional<std::string> block_layer;     // the enclosing reference's layer
  colour::Color block_color = colour::ByLayer{};  // ByBlock stands for this
  doc::Lineweight block_lineweight = doc::LineweightDefault{};
  std::string block_linetype = "Continuous";
  double linetype_scale = 1.0;
  std::vector<std::string> hidden_layers;
  // Per-layer colour overrides, looked up before the layer table.
  std::vector<std::pair<std::string, colour::Color>> layer_colours;
};

struct EntityDisplayStyle {
  std::optional<doc::Linetype> linetype;  // absent: continuous
  double linetype_scale = 1.0;
  float width_mm = 0.25f;
  ColorWord colour;
  bool visible = true;
  std::uint8_t layer_transparency = 0;
  std::uint8_t fade = 0;
  // The entity's own transparency, with ByLayer and ByBlock resolved (percent, at most 90).
  std::uint8_t transparency = 0;
};

// LWDEFAULT in millimetres: 0 to 211 hundredths, else 0.25.
float lwdefault_mm(const doc::Drawing& drawing);
// The colour of a layer: the context's overrides first (ASCII case-insensitive), then the
// layer table; none when the layer is in neither.
std::optional<colour::Color> layer_colour(const StyleContext& ctx, std::string_view layer);
EntityDisplayStyle resolve_entity_style(const StyleContext& ctx, const doc::EntityCommon& common, bool plotting);

}  // namespace ovik::render
