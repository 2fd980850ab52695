#include "render/block_reference.hpp"

#include <fmt/core.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "base/strings.hpp"
#include "doc/entity/attribs.hpp"
#include "doc/header.hpp"
#include "doc/insert_clip.hpp"
#include "doc/kinds/all.hpp"
#include "doc/store.hpp"
#include "doc/tables.hpp"
#include "render/build.hpp"
#include "render/clip_items.hpp"
#include "render/style.hpp"
#include "render/text.hpp"

namespace ovik::render {
namespace {

// ATTMODE: a missing value, or one that is not an integer, counts as 1.
std::int64_t attribute_mode(const doc::Drawing& d) {
  const doc::HeaderValue* v = doc::header_var(d.header, "ATTMODE");
  if (!v) return 1;
  return doc::header_value_as_int(*v).value_or(1);
}

std::int16_t lineweight_code(const doc::Lineweight& w) {
  if (std::holds_alternative<doc::LineweightByLayer>(w)) return -1;
  if (std::holds_alternative<doc::LineweightByBlock>(w)) return -2;
  if (const auto* mm = std::get_if<doc::LineweightMm100>(&w)) return static_cast<std::int16_t>(mm->mm100);
  return -3;
}

bool has_attribute_tag(const doc::Insert& ref, std::string_view tag) {
  return std::ranges::any_of(ref.attribs, [&](const doc::Attrib& a) { return base::iequals_ascii(a.tag, tag); });
}

// The grid size: 0 counts as 1, values above the limit as the limit.
std::uint32_t grid_count(std::uint32_t n) { return std::clamp<std::uint32_t>(n, 1, kMaxGridCount); }

// XCLIPFRAME: a missing value, or one that is not an integer, counts as 2.
bool clip_frame_shown(const doc::Drawing& d, bool plotting) {
  std::int64_t mode = 2;
  if (const doc::HeaderValue* v = doc::header_var(d.header, "XCLIPFRAME")) mode = doc::header_value_as_int(*v).value_or(2);
  if (mode == 0) return false;
  return mode == 1 || !plotting;
}

// A fresh list for clipped content that shares the builder's budgets and settings.
DisplayListBuilder sub_builder(const DisplayListBuilder& b) {
  DisplayListBuilder sub;
  sub.settings = b.settings;
  sub.points_used = b.points_used;
  sub.nested_shared = b.nested_shared;
  sub.point_limit = b.point_limit;
  sub.plotting = b.plotting;
  sub.transparency = b.transparency;
  sub.list.nested_entity_count = b.list.nested_entity_count;
  return sub;
}

// Brings clipped content into the builder: counts and flags taken over, then the clipped merge.
void merge_sub_builder(DisplayListBuilder& b, DisplayListBuilder& sub, const ReferenceClip& clip) {
  b.list.nested_entity_count = sub.list.nested_entity_count;
  b.list.truncated = b.list.truncated || sub.list.truncated;
  for (const auto& [key, n] : sub.undrawn_counts) b.undrawn_counts[key] += n;
  const ClipRegion region = clip.inverted ? ClipRegion{KeepOutside{&clip.polygon}} : ClipRegion{KeepInside{&clip.polygon}};
  merge_clipped_sublist(b, sub.list, region);
}

// The clip frame: the boundary closed, in output coordinates, in the reference's colour and 0 wide.
void draw_clip_frame(DisplayListBuilder& b, const RenderFrame& frame, const ReferenceClip& clip, const ColorWord& colour) {
  RenderFrame flat = frame;
  flat.transform = Transform2{};
  std::vector<Vec2> ring = clip.points;
  ring.push_back(ring.front());
  push_stroke(b, flat, ring, colour, 0.0f);
}

// A constant attribute definition of the block, drawn as the text it stands for.
void emit_constant_definition(DisplayListBuilder& b, const doc::Drawing& d, const doc::Entity& def,
                              const doc::Attrib& a, const RenderFrame& child) {
  doc::Entity text;
  text.handle = def.handle;
  text.common = def.common;
  if (std::optional<doc::MText> m = doc::effective_attrib_multiline(a)) text.kind = doc::make_kind(std::move(*m));
  else text.kind = doc::make_kind(a.text);
  emit_entity(b, d, text, child);
}

// The reference's attributes, in drawing coordinates of the frame the reference is drawn with.
void draw_attributes(DisplayListBuilder& b, const doc::Drawing& d, const RenderFrame& frame,
                     const doc::Entity& entity, const doc::Insert& ref, const doc::Block* block,
                     const ColorWord& colour, float width_mm, std::uint8_t transparency, std::int64_t mode) {
  const doc::AttDefsByTag defs = block ? doc::block_attdefs(block->entities) : doc::AttDefsByTag{};
  const std::uint8_t saved = b.transparency;
  std::optional<RenderFrame> child;  // made the first time an attribute needs it
  for (const doc::Attrib& a : ref.attribs) {
    if (a.invisible && mode != 2) continue;
    // A multi-line attribute shows its current value, even when its multi-line text was written
    // for an older one.
    const std::optional<doc::MText> mtext = doc::effective_attrib_multiline(a);
    const auto def = defs.find(a.tag);
    ColorWord word = colour;
    float width = width_mm;
    b.transparency = saved;
    if (!a.props.empty() || def != defs.end()) {
      doc::EntityCommon base_props;
      if (def != defs.end()) {
        base_props = def->second->common;
      } else {
        base_props = doc::entity_common_default();
        base_props.layer = "0";
        base_props.linetype = "ByBlock";
        base_props.color = colour::ByBlock{};
        base_props.lineweight = doc::LineweightByBlock{};
        base_props.transparency = doc::TransparencyByBlock{};
      }
      const doc::EntityCommon props = doc::attrib_common(a.props, base_props);
      if (!child) child = derive_child_frame(frame, d, entity, Transform2{});
      StyleContext ctx;
      ctx.drawing = &d;
      ctx.block_layer = child->block_layer;
      ctx.block_color = child->byblock_color;
      ctx.block_lineweight = lineweight_from_code(child->byblock_lineweight);
      ctx.block_linetype = child->byblock_linetype;
      ctx.linetype_scale = child->linetype_scale;
      const EntityDisplayStyle style = resolve_entity_style(ctx, props, b.plotting);
      if (!style.visible) continue;
      word = style.colour;
      width = style.width_mm;
      std::uint8_t t = std::holds_alternative<doc::TransparencyByBlock>(props.transparency) ? transparency
                                                                                            : style.transparency;
      b.transparency = b.settings.show_transparency ? std::min<std::uint8_t>(t, 90) : 0;
    }
    if (mtext) draw_mtext_entity(b, frame, d, entity, *mtext, word, width);
    else draw_single_line_text(b, frame, d, entity, a.text, a.text.value, word, width);
  }
  b.transparency = saved;
}

// The reference's attributes, clipped by the boundary placed with the reference's first cell.
void render_attributes(DisplayListBuilder& b, const doc::Drawing& d, const RenderFrame& frame,
                       const doc::Entity& entity, const doc::Insert& ref, const doc::Block* block,
                       const ColorWord& colour, float width_mm, std::uint8_t transparency) {
  if (!b.settings.show_text_and_shapes || ref.attribs.empty()) return;
  const std::int64_t mode = attribute_mode(d);
  if (mode == 0) return;
  std::optional<ReferenceClip> clip;
  if (block) clip = reference_clip(ref, compose(frame.transform, reference_cell_transform(ref, block->base.xy(), 0, 0)));
  if (!clip) {
    draw_attributes(b, d, frame, entity, ref, block, colour, width_mm, transparency, mode);
    return;
  }
  DisplayListBuilder sub = sub_builder(b);
  draw_attributes(sub, d, frame, entity, ref, block, colour, width_mm, transparency, mode);
  merge_sub_builder(b, sub, *clip);
}

}  // namespace

doc::Lineweight lineweight_from_code(std::int16_t code) {
  switch (code) {
    case -1: return doc::LineweightByLayer{};
    case -2: return doc::LineweightByBlock{};
    default: break;
  }
  if (code >= 0) return doc::LineweightMm100{code};
  return doc::LineweightDefault{};
}

Transform2 compose(const Transform2& p, const Transform2& l) noexcept {
  Transform2 t;
  t.a = p.a * l.a + p.c * l.b;
  t.b = p.b * l.a + p.d * l.b;
  t.c = p.a * l.c + p.c * l.d;
  t.d = p.b * l.c + p.d * l.d;
  const Vec2 o = p.apply({l.e, l.f});
  t.e = o.x;
  t.f = o.y;
  return t;
}

RenderFrame derive_child_frame(const RenderFrame& parent, const doc::Drawing& drawing, const doc::Entity& entity,
                               const Transform2& local) {
  RenderFrame child = parent;
  const doc::EntityCommon& c = entity.common;
  child.block_layer = c.layer == "0" ? parent.block_layer : std::optional<std::string>(c.layer);
  const std::string layer_name = child.block_layer.value_or("0");
  const doc::Layer* layer = doc::find_layer(drawing.layers, layer_name);

  if (std::holds_alternative<colour::ByLayer>(c.color)) child.byblock_color = layer ? layer->color : colour::Index{7};
  else if (std::holds_alternative<colour::ByBlock>(c.color)) child.byblock_color = parent.byblock_color;
  else child.byblock_color = c.color;

  if (std::holds_alternative<doc::LineweightByLayer>(c.lineweight)) {
    // A layer's weight that is itself ByLayer or ByBlock means the default.
    const std::int16_t w = layer ? lineweight_code(layer->lineweight) : -3;
    child.byblock_lineweight = w < 0 ? -3 : w;
  } else if (std::holds_alternative<doc::LineweightByBlock>(c.lineweight)) {
    child.byblock_lineweight = parent.byblock_lineweight;
  } else {
    child.byblock_lineweight = lineweight_code(c.lineweight);
  }

  if (base::iequals_ascii(c.linetype, "ByBlock")) child.byblock_linetype = parent.byblock_linetype;
  else if (base::iequals_ascii(c.linetype, "ByLayer")) child.byblock_linetype = layer ? layer->linetype : "Continuous";
  else child.byblock_linetype = c.linetype;

  if (std::isfinite(c.ltscale) && c.ltscale > 0.0) child.linetype_scale = parent.linetype_scale * c.ltscale;
  child.transform = compose(parent.transform, local);
  child.depth = parent.depth + 1;
  return child;
}

bool count_nested_entity(DisplayListBuilder& b) {
  std::uint64_t& n = b.list.nested_entity_count;
  if (n != std::numeric_limits<std::uint64_t>::max()) ++n;
  bool out = b.exhausted();
  if (!out) {
    if (b.nested_shared) out = b.nested_shared->fetch_add(1, std::memory_order_relaxed) >= kNestedEntityBudget;
    else out = n > kNestedEntityBudget;
  }
  if (out) b.list.truncated = true;
  return !out;
}

Transform2 reference_cell_transform(const doc::Insert& ref, const geom::Vec2& base, std::uint32_t row,
                                    std::uint32_t col) noexcept {
  const double s = std::sin(ref.rotation), co = std::cos(ref.rotation);
  const Vec2 x{ref.scale.x * co, ref.scale.x * s};
  const Vec2 y{-ref.scale.y * s, ref.scale.y * co};
  const double dc = static_cast<double>(col) * ref.colSpacing, dr = static_cast<double>(row) * ref.rowSpacing;
  Transform2 t;
  t.a = x.x;
  t.b = x.y;
  t.c = y.x;
  t.d = y.y;
  t.e = ref.insert.x - x.x * base.x - y.x * base.y + (dc * co - dr * s);
  t.f = ref.insert.y - x.y * base.x - y.y * base.y + (dc * s + dr * co);
  return t;
}

std::optional<ReferenceClip> reference_clip(const doc::Insert& ref, const Transform2& world) {
  if (!ref.clip || !ref.clip->enabled) return std::nullopt;
  std::vector<Vec2> points = doc::clip_boundary_points(*ref.clip);
  if (points.size() < 3) return std::nullopt;
  for (Vec2& p : points) p = world.apply(p);
  std::optional<BandedPolygon> polygon = BandedPolygon::build(points);
  if (!polygon) return std::nullopt;
  return ReferenceClip{std::move(*polygon), std::move(points), ref.clip->inverted};
}

// References are drawn down to the 16th level; deeper ones are not, and a warning says why: the
// block inserts itself (directly or through others), or the nesting is that deep.
bool reference_drawable(DisplayListBuilder& b, const RenderFrame& frame, const doc::Insert& ref,
                        const doc::Block* block) {
  if (frame.depth <= kMaxBlockDepth) return true;
  bool inserts_itself = false;
  for (const RenderFrame* f = &frame; block && f && !inserts_itself; f = f->outer) inserts_itself = f->block == block;
  if (inserts_itself) {
    b.add_warning(fmt::format("block `{}` inserts itself: its references nested deeper than {} levels were not drawn",
                              ref.block, kMaxBlockDepth + 1));
  } else {
    b.add_warning(fmt::format("block `{}` is nested deeper than {} levels: its references there were not drawn",
                              ref.block, kMaxBlockDepth + 1));
  }
  return false;
}

void render_block_reference(DisplayListBuilder& b, const doc::Drawing& d, const RenderFrame& frame,
                            const doc::Entity& entity, const doc::Insert& ref, const ColorWord& colour,
                            float width_mm, std::uint8_t transparency) {
  const doc::Block* block = d.blocks.find(ref.block);
  if (!reference_drawable(b, frame, ref, block)) return;
  if (block) {
    const std::int64_t mode = attribute_mode(d);
    const bool frame_shown = ref.clip && clip_frame_shown(d, b.plotting);
    const std::uint32_t rows = grid_count(ref.rows), cols = grid_count(ref.cols);
    const Vec2 base = block->base.xy();
    bool done = false;
    for (std::uint32_t r = 0; r < rows && !done; ++r) {
      for (std::uint32_t c = 0; c < cols && !done; ++c) {
        if (!count_nested_entity(b)) {
          done = true;
          break;
        }
        RenderFrame child = derive_child_frame(frame, d, entity, reference_cell_transform(ref, base, r, c));
        child.byblock_transparency = transparency;
        child.outer = &frame;
        child.block = block;
        const auto draw_cell = [&](DisplayListBuilder& target) {
          for (const doc::Entity& e : block->entities) {
            if (!count_nested_entity(target)) {
              done = true;
              break;
            }
            if (const doc::Attrib* def = doc::kind_if<doc::AttDef>(e.kind)) {
              if (mode == 0 || !def->constant || (def->invisible && mode != 2)) continue;
              if (has_attribute_tag(ref, def->tag)) continue;
              emit_constant_definition(target, d, e, *def, child);
              continue;
            }
            emit_entity(target, d, e, child);
          }
        };
        // The boundary repeats with every cell.
        const std::optional<ReferenceClip> clip = reference_clip(ref, child.transform);
        if (!clip) {
          draw_cell(b);
          continue;
        }
        DisplayListBuilder sub = sub_builder(b);
        draw_cell(sub);
        merge_sub_builder(b, sub, *clip);
        if (frame_shown) draw_clip_frame(b, frame, *clip, colour);
      }
    }
  }
  render_attributes(b, d, frame, entity, ref, block, colour, width_mm, transparency);
}

namespace {
template <class List>
void nested_list(DisplayListBuilder& b, const doc::Drawing& d, const RenderFrame& frame, const doc::Entity& entity,
                 const List& list, std::uint8_t transparency) {
  if (frame.depth > kMaxBlockDepth) {
    b.add_warning(fmt::format("objects nested deeper than {} levels were not drawn", kMaxBlockDepth + 1));
    return;
  }
  RenderFrame child = derive_child_frame(frame, d, entity, Transform2{});
  child.outer = &frame;
  child.byblock_transparency = transparency;
  for (const doc::Entity& e : list) {
    if (!count_nested_entity(b)) return;
    emit_entity(b, d, e, child);
  }
}
}  // namespace

void render_nested_entities(DisplayListBuilder& b, const doc::Drawing& d, const RenderFrame& frame,
                            const doc::Entity& entity, std::span<const doc::Entity> list, std::uint8_t transparency) {
  nested_list(b, d, frame, entity, list, transparency);
}
void render_nested_entities(DisplayListBuilder& b, const doc::Drawing& d, const RenderFrame& frame,
                            const doc::Entity& entity, const doc::EntityStore& list, std::uint8_t transparency) {
  nested_list(b, d, frame, entity, list, transparency);
}

}  // namespace ovik::render
