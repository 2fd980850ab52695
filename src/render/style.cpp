#include "render/style.hpp"

#include <algorithm>
#include <cmath>

#include "base/strings.hpp"
#include "doc/header.hpp"
#include "doc/tables.hpp"

namespace ovik::render {
namespace {

bool is_index7_fallback(const colour::Color& c) {
  return std::holds_alternative<colour::ByLayer>(c) || std::holds_alternative<colour::ByBlock>(c);
}

// Colour number of a resolved colour: the index, 0 for a true colour, 7 for ByLayer/ByBlock.
std::uint8_t index_of(const colour::Color& c) {
  if (const auto* i = std::get_if<colour::Index>(&c)) return i->value;
  if (std::holds_alternative<colour::True>(c)) return 0;
  return 7;
}

double header_number(const doc::HeaderMap& header, std::string_view name, double fallback) {
  const doc::HeaderValue* v = doc::header_var(header, name);
  if (!v) return fallback;
  if (std::holds_alternative<geom::Vec3>(*v)) return fallback;
  const std::optional<double> r = doc::header_value_as_real(*v);
  return r && std::isfinite(*r) ? *r : fallback;
}

}  // namespace

float lwdefault_mm(const doc::Drawing& drawing) {
  const doc::HeaderValue* v = doc::header_var(drawing.header, "LWDEFAULT");
  if (!v) return 0.25f;
  std::optional<std::int64_t> n = doc::header_value_as_int(*v);
  if (!n) {
    if (const auto* text = std::get_if<std::string>(v)) {
      if (const std::optional<double> r = doc::header_value_as_real(*v); r && std::isfinite(*r) && *r == std::floor(*r))
        n = static_cast<std::int64_t>(*r);
      (void)text;
    }
  }
  if (n && *n >= 0 && *n <= 211) return static_cast<float>(*n) / 100.0f;
  return 0.25f;
}

std::optional<colour::Color> layer_colour(const StyleContext& ctx, std::string_view layer) {
  for (const auto& [name, c] : ctx.layer_colours)
    if (base::iequals_ascii(name, layer)) return c;
  if (ctx.drawing)
    if (const doc::Layer* l = doc::find_layer(ctx.drawing->layers, layer)) return l->color;
  return std::nullopt;
}

EntityDisplayStyle resolve_entity_style(const StyleContext& ctx, const doc::EntityCommon& common, bool plotting) {
  EntityDisplayStyle s;
  const doc::Drawing& d = *ctx.drawing;
  const std::string& layer_name = common.layer == "0" && ctx.block_layer ? *ctx.block_layer : common.layer.str();
  const doc::Layer* layer = doc::find_layer(d.layers, layer_name);

  s.visible = common.visible;
  if (layer && (!layer->on || layer->frozen || (plotting && !layer->plot))) s.visible = false;
  for (const std::string& hidden : ctx.hidden_layers)
    if (base::iequals_ascii(hidden, layer_name)) s.visible = false;

  // Colour: one step of indirection at most; what is left unresolved is colour 7.
  const colour::Color layer_c = layer_colour(ctx, layer_name).value_or(colour::Color{colour::Index{7}});
  colour::Color effective = common.color;
  if (std::holds_alternative<colour::ByLayer>(effective)) effective = layer_c;
  else if (std::holds_alternative<colour::ByBlock>(effective)) effective = ctx.block_color;
  if (is_index7_fallback(effective)) effective = colour::Index{7};
  const colour::Rgb rgb = colour::resolve_color_rgb(effective, layer_c, ctx.block_color);
  s.colour.index = index_of(effective);
  s.colour.foreground = s.colour.index == 7;
  s.colour.red = rgb.r;
  s.colour.green = rgb.g;
  s.colour.blue = rgb.b;

  const float lwdefault = lwdefault_mm(d);
  const auto weight_of = [&](const doc::Lineweight& w) -> std::optional<float> {
    if (const auto* mm = std::get_if<doc::LineweightMm100>(&w)) return static_cast<float>(mm->mm100) / 100.0f;
    return std::nullopt;
  };
  if (std::holds_alternative<doc::LineweightByLayer>(common.lineweight))
    s.width_mm = layer ? weight_of(layer->lineweight).value_or(lwdefault) : lwdefault;
  else if (std::holds_alternative<doc::LineweightByBlock>(common.lineweight))
    s.width_mm = weight_of(ctx.block_lineweight).value_or(lwdefault);
  else
    s.width_mm = weight_of(common.lineweight).value_or(lwdefault);

  std::string lt = common.linetype;
  if (base::iequals_ascii(lt, "bylayer")) lt = layer ? layer->linetype : "Continuous";
  else if (base::iequals_ascii(lt, "byblock")) lt = ctx.block_linetype;
  if (const doc::Linetype* rec = doc::find_linetype(d.linetypes, lt); rec && !rec->pattern.empty()) s.linetype = *rec;
  s.linetype_scale = header_number(d.header, "LTSCALE", 1.0) * common.ltscale * ctx.linetype_scale;

  if (layer && !plotting && layer->locked) {
    const doc::HeaderValue* v = doc::header_var(d.header, "LAYLOCKFADECTL");
    const std::optional<std::int64_t> n = v ? doc::header_value_as_int(*v) : std::nullopt;
    s.fade = static_cast<std::uint8_t>(n ? std::clamp<std::int64_t>(*n, 0, 90) : 50);
  }
  s.layer_transparency = layer ? std::min<std::uint8_t>(layer->transparency, 90) : 0;
  if (const auto* t = std::get_if<doc::TransparencyPercent>(&common.transparency))
    s.transparency = std::min<std::uint8_t>(t->percent, 90);
  else if (std::holds_alternative<doc::TransparencyByLayer>(common.transparency))
    s.transparency = s.layer_transparency;
  return s;
}

}  // namespace ovik::render
