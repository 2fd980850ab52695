#include "render/dimension_block.hpp"

#include <fmt/core.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "doc/dimstyle.hpp"
#include "doc/header.hpp"
#include "doc/kinds/all.hpp"
#include "doc/store.hpp"
#include "doc/tables.hpp"
#include "render/block_reference.hpp"
#include "render/build.hpp"
#include "render/style.hpp"
#include "render/text.hpp"

namespace ovik::render {
namespace {

std::optional<double> override_number(const doc::DimOverrideValue& v) {
  if (const auto* i = std::get_if<std::int64_t>(&v)) return static_cast<double>(*i);
  if (const auto* r = std::get_if<double>(&v)) return *r;
  return std::nullopt;
}

// Colours travel as 0 (ByBlock), 256 (ByLayer), an index, or "r,g,b".
std::optional<colour::Color> override_colour(const doc::DimOverrideValue& v) {
  if (const auto* i = std::get_if<std::int64_t>(&v)) {
    if (*i == 0) return colour::ByBlock{};
    if (*i == 256) return colour::ByLayer{};
    if (*i >= 1 && *i <= 255) return colour::Index{static_cast<std::uint8_t>(*i)};
    return std::nullopt;
  }
  if (const auto* s = std::get_if<std::string>(&v)) {
    int r = 0, g = 0, b = 0;
    char tail = 0;
    if (std::sscanf(s->c_str(), "%d,%d,%d%c", &r, &g, &b, &tail) == 3 && r >= 0 && r <= 255 && g >= 0 && g <= 255 &&
        b >= 0 && b <= 255)
      return colour::True{{static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(b)}};
  }
  return std::nullopt;
}

// What the background needs of the dimension's style, its own overrides applied.
struct BackgroundStyle {
  std::uint8_t fill = 0;
  colour::Color fill_colour = colour::ByBlock{};
  double gap = 0.09;
  double scale = 1.0;
};

BackgroundStyle background_style(const doc::Drawing& d, const doc::Dimension& dim) {
  const doc::DimStyle* found = doc::find_dim_style(d.dim_styles, dim.style);
  const doc::DimStyle style = found ? *found : doc::standard_dim_style();
  BackgroundStyle s{style.textFill, style.textFillColor, style.textGap, style.scale};
  for (const auto& [key, value] : dim.overrides) {
    const std::optional<std::string_view> field = doc::dimvar_style_field(key);
    if (!field) continue;
    if (*field == "textFill") {
      if (const auto n = override_number(value); n && *n >= 0 && *n <= 2) s.fill = static_cast<std::uint8_t>(*n);
    } else if (*field == "textFillColor") {
      if (const auto c = override_colour(value)) s.fill_colour = *c;
    } else if (*field == "textGap") {
      if (const auto n = override_number(value)) s.gap = *n;
    } else if (*field == "scale") {
      if (const auto n = override_number(value)) s.scale = *n;
    }
  }
  // The dimension scale: the style's when usable, else DIMSCALE, else 1.
  if (!(std::isfinite(s.scale) && s.scale > 0.0)) {
    s.scale = 1.0;
    if (const doc::HeaderValue* v = doc::header_var(d.header, "DIMSCALE"))
      if (const auto h = doc::header_value_as_real(*v); h && std::isfinite(*h) && *h > 0.0) s.scale = *h;
  }
  return s;
}

double solid_edge_cross(Vec2 a, Vec2 b) noexcept { return a.x * b.y - a.y * b.x; }

// Strictly inside the quadrilateral taken in the corner order 1, 2, 4, 3; edges too short to
// tell a side are left out, and a point with no edge left is not inside.
bool strictly_inside_solid(const doc::Solid& solid, Vec2 p) {
  const Vec2 q[4] = {solid.corners[0].xy(), solid.corners[1].xy(), solid.corners[3].xy(), solid.corners[2].xy()};
  int positive = 0, negative = 0;
  for (int i = 0; i < 4; ++i) {
    const double z = solid_edge_cross(q[(i + 1) % 4] - q[i], p - q[i]);
    if (!(std::abs(z) > 1e-12)) continue;
    (z > 0.0 ? positive : negative) += 1;
  }
  return (positive > 0) != (negative > 0);
}

// The frame box of a multiline text in its own frame, widened by the margin, turned by its
// rotation and moved to its insertion point.
std::optional<TextFrame> mtext_frame(const doc::Drawing& drawing, const doc::MText& m, double margin) {
  const fonts::LayoutBox box = layout_mtext_entity(drawing, m).bounds;
  const bool finite = std::isfinite(box.min.x) && std::isfinite(box.min.y) && std::isfinite(box.max.x) &&
                      std::isfinite(box.max.y);
  if (!finite || !(box.min.y <= box.max.y) || !(box.max.x - box.min.x > 0.0)) return std::nullopt;
  const double rotation = std::isfinite(m.rotation) ? m.rotation : 0.0;
  const double c = std::cos(rotation), s = std::sin(rotation);
  const Vec2 at = m.insert.xy();
  const auto place = [&](double x, double y) { return Vec2{at.x + x * c - y * s, at.y + x * s + y * c}; };
  return TextFrame{place(box.min.x - margin, box.min.y - margin), place(box.max.x + margin, box.min.y - margin),
                   place(box.max.x + margin, box.max.y + margin), place(box.min.x - margin, box.max.y + margin)};
}

bool is_block_text(const doc::Entity& e) { return doc::kind_if<doc::Text>(e.kind) || doc::kind_if<doc::MText>(e.kind); }

}  // namespace

std::optional<TextFrame> text_frame(const doc::Drawing& drawing, const doc::Entity& entity, double margin) {
  if (const doc::MText* m = doc::kind_if<doc::MText>(entity.kind)) return mtext_frame(drawing, *m, margin);
  const doc::Text* text = doc::kind_if<doc::Text>(entity.kind);
  if (!text) return std::nullopt;
  double theta = text->rotation;
  if ((text->halign == doc::HAlign::Aligned || text->halign == doc::HAlign::Fit) && text->alignPt) {
    const Vec2 d = text->alignPt->xy() - text->insert.xy();
    if (d.length() > 1e-12) {
      theta = std::fmod(std::atan2(d.y, d.x), 2.0 * std::numbers::pi);
      if (theta < 0.0) theta += 2.0 * std::numbers::pi;
    }
  }
  const fonts::PlacedText placed = place_text_entity(drawing, *text, text->value);
  const double c = std::cos(theta), s = std::sin(theta);
  double a0 = INFINITY, a1 = -INFINITY, b0 = INFINITY, b1 = -INFINITY;
  const auto take = [&](const std::vector<Vec2>& line) {
    for (const Vec2& p : line) {
      const double a = p.x * c + p.y * s, b = p.y * c - p.x * s;
      a0 = std::min(a0, a);
      a1 = std::max(a1, a);
      b0 = std::min(b0, b);
      b1 = std::max(b1, b);
    }
  };
  for (const auto& line : placed.run.strokes) take(line);
  for (const auto& shape : placed.run.fills)
    for (const auto& ring : shape) take(ring);
  if (!(a0 < a1) || !std::isfinite(a0) || !std::isfinite(a1) || !std::isfinite(b0) || !std::isfinite(b1))
    return std::nullopt;
  const auto back = [&](double a, double b) { return Vec2{a * c - b * s, a * s + b * c}; };
  return TextFrame{back(a0 - margin, b0 - margin), back(a1 + margin, b0 - margin), back(a1 + margin, b1 + margin),
                   back(a0 - margin, b1 + margin)};
}

std::optional<TextFrame> dimension_block_text_frame(const doc::Drawing& drawing, const doc::Entity& entity,
                                                    std::span<const doc::Solid> solids, double margin) {
  if (!is_block_text(entity)) return std::nullopt;
  const std::optional<TextFrame> bare = text_frame(drawing, entity, 0.0);
  if (!bare) return std::nullopt;
  for (const doc::Solid& solid : solids)
    if (std::ranges::all_of(*bare, [&](Vec2 p) { return strictly_inside_solid(solid, p); })) return std::nullopt;
  return text_frame(drawing, entity, margin);
}

void render_dimension_block(DisplayListBuilder& b, const doc::Drawing& d, const RenderFrame& frame,
                            const doc::Entity& entity, const doc::Dimension& dim, const doc::Block& block,
                            std::uint8_t transparency) {
  if (block.entities.empty()) return;
  if (frame.depth > kMaxBlockDepth) {
    b.add_warning(fmt::format("objects nested deeper than {} levels were not drawn", kMaxBlockDepth + 1));
    return;
  }
  RenderFrame child = derive_child_frame(frame, d, entity, Transform2{});
  child.byblock_transparency = transparency;
  child.outer = &frame;
  child.block = &block;

  // The backgrounds, collected before anything is drawn.
  std::vector<TextFrame> frames;
  const BackgroundStyle style = background_style(d, dim);
  if (style.fill != 0 && b.settings.show_fills) {
    std::vector<doc::Solid> solids;
    std::size_t texts = 0;
    for (const doc::Entity& e : block.entities) {
      if (const doc::Solid* s = doc::kind_if<doc::Solid>(e.kind); s && solids.size() < kMaxDimensionBlockSolids)
        solids.push_back(*s);
    }
    const double margin = std::abs(style.gap) * style.scale;
    for (const doc::Entity& e : block.entities) {
      if (!is_block_text(e)) continue;
      if (++texts > kMaxDimensionBlockTexts) break;
      if (const auto f = dimension_block_text_frame(d, e, solids, std::isfinite(margin) ? margin : 0.0))
        frames.push_back(*f);
    }
  }
  // The fill colour: ByLayer is the dimension's layer colour, ByBlock the dimension's own colour.
  ColorWord fill_word;
  if (!frames.empty()) {
    StyleContext ctx;
    ctx.drawing = &d;
    ctx.block_layer = frame.block_layer;
    const std::string& layer = entity.common.layer == "0" && frame.block_layer ? *frame.block_layer : entity.common.layer.str();
    const colour::Color layer_col = layer_colour(ctx, layer).value_or(colour::Color{colour::Index{7}});
    colour::Color own = entity.common.color;
    if (std::holds_alternative<colour::ByLayer>(own)) own = layer_col;
    else if (std::holds_alternative<colour::ByBlock>(own)) own = frame.byblock_color;
    ctx.block_color = own;
    doc::EntityCommon common = entity.common;
    common.color = style.fill_colour;
    fill_word = resolve_entity_style(ctx, common, b.plotting).colour;
  }

  bool backgrounds_drawn = frames.empty();
  for (const doc::Entity& e : block.entities) {
    if (!count_nested_entity(b)) return;
    if (!backgrounds_drawn && is_block_text(e)) {
      backgrounds_drawn = true;
      for (const TextFrame& f : frames) {
        const Vec2 tris[6] = {f[0], f[1], f[2], f[0], f[2], f[3]};
        push_triangles(b, child, tris, fill_word, style.fill == 1 ? ItemKind::Mask : ItemKind::Fill);
      }
    }
    emit_entity(b, d, e, child);
  }
}

}  // namespace ovik::render
