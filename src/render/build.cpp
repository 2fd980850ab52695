#include "render/build.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include <fmt/format.h>
#include <tbb/parallel_for.h>

#include "base/strings.hpp"
#include "doc/header.hpp"
#include "doc/kinds/all.hpp"
#include "doc/entity/curves.hpp"
#include "doc/store.hpp"
#include "doc/visit_kind.hpp"
#include "geom/ellipse.hpp"
#include "geom/polyline.hpp"
#include "geom/spline_measure.hpp"
#include "doc/extents.hpp"
#include "doc/placement.hpp"
#include "render/arrowhead.hpp"
#include "render/block_reference.hpp"
#include "render/dimension_block.hpp"
#include "render/hatch.hpp"
#include "render/linetype.hpp"
#include "render/point_style.hpp"
#include "render/style.hpp"
#include "render/text.hpp"
#include "render/wide_polyline.hpp"

namespace ovik::render {
namespace {

using doc::Entity;

std::int64_t header_int_or(const doc::Drawing& d, std::string_view name, std::int64_t fallback) {
  const doc::HeaderValue* v = doc::header_var(d.header, name);
  if (!v) return fallback;
  return doc::header_value_as_int(*v).value_or(fallback);
}

std::optional<double> header_real(const doc::Drawing& d, std::string_view name) {
  const doc::HeaderValue* v = doc::header_var(d.header, name);
  return v ? doc::header_value_as_real(*v) : std::nullopt;
}

// The size of point figures: PDSIZE when it is positive, else a share of the view reference
// (5 %, or -PDSIZE %).
double point_display_size(const doc::Drawing& d, const RenderOptions& o, const Transform2& t) {
  const std::optional<double> pd = header_real(d, "PDSIZE");
  if (pd && std::isfinite(*pd) && *pd > 0.0) return *pd;
  const double percent = pd && std::isfinite(*pd) && *pd < 0.0 ? -*pd : 5.0;
  const double scale = std::sqrt(std::abs(t.a * t.d - t.b * t.c));
  return o.point_reference / std::max(scale, 1e-12) * percent / 100.0;
}

// The view reference of relative point sizes, when the options give none and the point style
// needs one: the larger of the space's height and a thousandth of its width.
RenderOptions with_point_reference(const doc::Drawing& d, RenderOptions o) {
  const std::optional<double> pd = header_real(d, "PDSIZE");
  if (pd && std::isfinite(*pd) && *pd > 0.0) return o;
  const std::int64_t mode = header_int_or(d, "PDMODE", 0) & 0xFF;
  const std::int64_t figure = mode & 0x1F;
  const bool needed = !(std::isfinite(o.point_reference) && o.point_reference > 0.0) &&
                      (figure == 2 || figure == 3 || figure == 4 || (mode & 0x60) != 0);
  if (!needed) return o;
  const geom::Box2 ext = doc::space_extents(d, doc::SpaceRef::model());
  o.point_reference = 0.0;
  if (ext.min.x <= ext.max.x && ext.min.y <= ext.max.y) {
    const auto span = [](double lo, double hi) {
      const double v = hi - lo;
      return std::isfinite(v) ? v : std::numeric_limits<double>::max();
    };
    o.point_reference = std::max(span(ext.min.y, ext.max.y), span(ext.min.x, ext.max.x) / 1000.0);
  }
  return o;
}

// The routine of one entity: its resolved style and the frame it is drawn in.
struct Routine {
  DisplayListBuilder& b;
  const doc::Drawing& d;
  const Entity& e;
  const RenderFrame& frame;
  const EntityDisplayStyle& style;
  double tol;

  void undrawn() { ++b.undrawn_counts[{static_cast<std::uint8_t>(doc::kind_index(e.kind)), std::string(doc::kind_dxf_type(e.kind))}]; }
  void stroke(std::span<const Vec2> pts) { push_stroke(b, frame, pts, style.colour, style.width_mm); }
  // A path cut by the entity's line type: dashes as strokes, dots as dots.
  void stroke_with_linetype(std::span<const Vec2> pts, DashMode mode, double phase) {
    if (!b.settings.show_linetypes || !style.linetype || style.linetype->pattern.empty()) {
      stroke(pts);
      return;
    }
    for (const std::vector<Vec2>& cut :
         dash_polyline(pts, *style.linetype, style.linetype_scale, min_pattern_length(), mode, phase)) {
      if (cut.size() == 1) push_dot(b, frame, cut[0], style.colour);
      else stroke(cut);
    }
  }
  // A path split at non-finite points, so that none reaches a writer. A path that had to be
  // split is dashed part by part in the centred layout.
  void stroke_finite(std::span<const Vec2> pts, DashMode mode = DashMode::Centered, double phase = 0.0) {
    std::size_t start = 0;
    for (std::size_t i = 0; i <= pts.size(); ++i) {
      const bool bad = i == pts.size() || !std::isfinite(pts[i].x) || !std::isfinite(pts[i].y);
      if (!bad) continue;
      const bool whole = start == 0 && i == pts.size();
      if (i - start == 1) push_dot(b, frame, pts[start], style.colour);
      else if (i - start >= 2) stroke_with_linetype(pts.subspan(start, i - start), whole ? mode : DashMode::Centered, whole ? phase : 0.0);
      start = i + 1;
    }
  }
  bool fills_on() const { return b.settings.show_fills && header_int_or(d, "FILLMODE", 1) != 0; }

  void operator()(const doc::Line& k) {
    const Vec2 pts[2] = {k.a.xy(), k.b.xy()};
    stroke_finite(pts);
  }
  void operator()(const doc::Point& k) {
    const auto mode = static_cast<int>(header_int_or(d, "PDMODE", 0) & 0xFF);
    const Vec2 p = k.p.xy();
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
    const PointSymbol symbol =
        point_style_symbol(mode, point_display_size(d, b.settings, frame.transform), p.x, p.y, k.angle, tol);
    if (symbol.dot) push_dot(b, frame, p, style.colour);
    for (const std::vector<Vec2>& pl : symbol.polylines)
      if (pl.size() >= 2) stroke(pl);
  }
  void operator()(const doc::Circle& k) {
    std::vector<Vec2> pts;
    geom::flatten_circle(geom::Circle2{k.center.xy(), k.radius}, tol, pts);
    stroke_finite(pts, DashMode::Fitted);
  }
  void operator()(const doc::Arc& k) {
    std::vector<Vec2> pts;
    geom::flatten_arc(geom::CircularArc{k.center.xy(), k.radius, k.start, k.end}, tol, pts);
    stroke_finite(pts);
  }
  void operator()(const doc::Ellipse& k) {
    std::vector<Vec2> pts;
    geom::flatten_ellipse(geom::EllipticArc{k.center.xy(), k.major.xy(), k.ratio, k.start, k.end}, tol, pts);
    const double sweep = k.end - k.start;
    const bool full = std::isfinite(sweep) && (std::abs(sweep) >= 2.0 * std::numbers::pi - 1e-9 || sweep == 0.0);
    stroke_finite(pts, full ? DashMode::Fitted : DashMode::Centered);
  }
  double min_pattern_length() const {
    const Transform2& t = frame.transform;
    const double m = b.settings.min_pattern_length / std::max(std::sqrt(std::abs(t.a * t.d - t.b * t.c)), 1e-12);
    return std::isfinite(m) ? m : 0.0;
  }
  // A polyline with widths: a filled band, cut into dashes by its line type.
  void wide_polyline(const doc::LwPolyline& k, bool dashed) {
    // On screen a thin centre line keeps bands narrower than a pixel visible.
    const bool centre = !b.plotting && b.settings.min_pattern_length > 0.0 && b.transparency == 0;
    if (!dashed) {
      push_triangles(b, frame, wide_polyline_triangles(k, tol), style.colour);
      if (centre) {
        std::size_t budget = geom::kDefaultFlattenBudget;
        const std::vector<Vec2> line = geom::flatten_polyline(geom::BulgePolyline{k.vertices, k.closed}, tol, budget);
        push_stroke(b, frame, line, style.colour, 0.0f);
      }
      return;
    }
    const WideBand band = render_wide_polyline(k, tol, *style.linetype, style.linetype_scale, min_pattern_length());
    push_triangles(b, frame, band.triangles, style.colour);
    for (const std::vector<Vec2>& dot : band.dots) {
      if (dot.size() == 1) push_dot(b, frame, dot[0], style.colour);
      else stroke(dot);
    }
    if (centre)
      for (const std::vector<Vec2>& line : band.centre_lines) push_stroke(b, frame, line, style.colour, 0.0f);
  }
  void operator()(const doc::LwPolyline& k) {
    const bool dashed = b.settings.show_linetypes && style.linetype && !style.linetype->pattern.empty();
    if (polyline_has_width(k) && fills_on()) {
      wide_polyline(k, dashed);
      return;
    }
    const geom::BulgePolyline poly{k.vertices, k.closed};
    if (!dashed) {
      stroke_finite(geom::flatten_polyline_default(poly, tol));
      return;
    }
    const std::vector<geom::PolylineSegment> segments = geom::polyline_segments(poly);
    if (k.plinegen || segments.empty()) {
      // One path; a closed one is fitted, starting one first segment's length in.
      const std::vector<Vec2> pts = geom::flatten_polyline_default(poly, tol);
      const double phase = k.closed ? first_segment_length(k, tol) : 0.0;
      stroke_finite(pts, k.closed ? DashMode::Fitted : DashMode::Centered, phase);
      return;
    }
    // Without line-type generation every segment carries its own pattern.
    std::vector<Vec2> pts;
    for (const geom::PolylineSegment& seg : segments) {
      pts.clear();
      geom::flatten_segment(seg, tol, pts);
      stroke_finite(pts);
    }
  }
  void operator()(const doc::Polyline3d& k) {
    std::vector<Vec2> pts;
    pts.reserve(k.points.size() + 1);
    for (const auto& p : k.points) pts.push_back(p.xy());
    if (k.closed && pts.size() > 2) pts.push_back(pts.front());
    stroke_finite(pts);
  }
  void operator()(const doc::Spline& k) { stroke_finite(geom::flatten_spline(k, tol)); }
  void operator()(const doc::Ray& k) { infinite(k.base.xy(), k.dir.xy(), true); }
  void operator()(const doc::XLine& k) { infinite(k.base.xy(), k.dir.xy(), false); }
  void infinite(Vec2 base, Vec2 dir, bool ray) {
    if (!std::isfinite(base.x) || !std::isfinite(base.y) || !std::isfinite(dir.x) || !std::isfinite(dir.y)) return;
    push_infinite_line(b, frame, base, dir, ray, style.colour);
  }
  void quad(const std::array<geom::Vec3, 4>& c) {
    const Vec2 p1 = c[0].xy(), p2 = c[1].xy(), p3 = c[2].xy(), p4 = c[3].xy();
    for (Vec2 p : {p1, p2, p3, p4})
      if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
    if (fills_on()) {
      // The two triangles of the quadrilateral: a crossed solid fills as its two triangles.
      const Vec2 tri[6] = {p1, p2, p4, p1, p4, p3};
      push_triangles(b, frame, tri, style.colour);
    } else {
      const Vec2 outline[5] = {p1, p2, p4, p3, p1};
      stroke(outline);
    }
  }
  void operator()(const doc::Solid& k) { quad(k.corners); }
  void operator()(const doc::Trace& k) { quad(k.corners); }
  void operator()(const doc::Face3d& k) { curves(); }
  void operator()(const doc::Helix& k) { curves(); }
  void operator()(const doc::Image& k) {
    // No image decoder is part of this build: the picture is marked missing by its crossed frame.
    const Vec2 o = k.insert.xy(), u = k.u.xy() * k.size.x, v = k.v.xy() * k.size.y;
    const Vec2 c[4] = {o, o + u, o + u + v, o + v};
    const Vec2 frame_pts[5] = {c[0], c[1], c[2], c[3], c[0]};
    stroke_finite(frame_pts);
    const Vec2 d1[2] = {c[0], c[2]}, d2[2] = {c[1], c[3]};
    stroke_finite(d1);
    stroke_finite(d2);
  }
  void operator()(const doc::Wipeout& k) {
    if (k.boundary.size() >= 3 && b.settings.show_fills) {
      const std::vector<std::vector<Vec2>> rings{k.boundary};
      const std::size_t before = b.list.items.size();
      push_fill(b, frame, rings, style.colour);
      if (b.list.items.size() > before) b.list.items.back().kind = ItemKind::Mask;
    }
    const std::int64_t mode = header_int_or(d, "WIPEOUTFRAME", 1);
    if (mode == 0 || (mode == 2 && b.plotting) || k.boundary.size() < 2) return;
    std::vector<Vec2> ring = k.boundary;
    ring.push_back(ring.front());
    stroke_finite(ring);
  }
  void operator()(const doc::Hatch& k) {
    HatchContext ctx;
    const std::string& layer = e.common.layer == "0" && frame.block_layer ? *frame.block_layer : e.common.layer.str();
    if (const doc::Layer* l = doc::find_layer(d.layers, layer)) ctx.layer_colour = l->color;
    ctx.block_colour = frame.byblock_color;
    render_hatch(b, frame, d, k, style.colour, style.width_mm, tol, ctx);
  }
  void operator()(const doc::Leader& k) {
    std::vector<Vec2> pts;
    pts.reserve(k.vertices.size());
    for (const geom::Vec3& v : k.vertices) pts.push_back(v.xy());
    stroke_finite(pts);
    if (!k.arrow || pts.size() < 2) return;
    // The arrowhead at the first vertex, pointing from the second, in the style's size and kind.
    const doc::DimStyle* ds = doc::find_dim_style(d.dim_styles, k.style);
    double dim_scale = 1.0;
    if (ds && std::isfinite(ds->scale) && ds->scale > 0.0) {
      dim_scale = ds->scale;
    } else if (const std::optional<double> v = header_real(d, "DIMSCALE"); v && std::isfinite(*v) && *v > 0.0) {
      dim_scale = *v;
    }
    const double size = (ds ? ds->arrowSize : 0.18) * dim_scale;
    Vec2 dir = pts[0] - pts[1];
    const double len = dir.length();
    dir = len >= 1e-9 && std::isfinite(len) ? dir * (1.0 / len) : Vec2{0.0, 0.0};
    const ArrowheadShape shape = arrowhead_shape(parse_arrowhead_name(ds ? ds->arrowBlock : ""), pts[0], dir, size);
    if (b.settings.show_fills) push_triangles(b, frame, shape.triangles, style.colour);
    for (const std::vector<Vec2>& outline : shape.outlines) stroke_finite(outline);
  }
  // Leader lines run from their arrow point through their vertices to the landing, then along
  // the dogleg toward the content; each ends in its arrow.
  void operator()(const doc::MLeader& k) {
    const double size = std::isfinite(k.arrowSize) && k.arrowSize > 0.0 ? k.arrowSize : 0.0;
    for (const doc::MLeaderRoot& root : k.roots) {
      const Vec2 landing = root.landing.xy();
      for (const std::vector<geom::Vec3>& leader : root.leaders) {
        std::vector<Vec2> pts;
        pts.reserve(leader.size() + 1);
        for (const geom::Vec3& v : leader) pts.push_back(v.xy());
        pts.push_back(landing);
        stroke_finite(pts);
        if (leader.empty()) continue;
        // The direction from the body toward the tip: from the next distinct point to the first.
        Vec2 dir{0.0, 0.0};
        for (std::size_t i = 1; i < pts.size(); ++i) {
          const Vec2 v = pts[0] - pts[i];
          const double len = v.length();
          if (std::isfinite(len) && len >= 1e-9) {
            dir = v * (1.0 / len);
            break;
          }
        }
        mleader_arrow(k, pts[0], dir, size);
      }
      if (!root.leaders.empty() && std::isfinite(root.dogleg) && root.dogleg > 0.0) {
        const Vec2 seg[2] = {landing, landing + Vec2{mleader_content_side(k, landing) * root.dogleg, 0.0}};
        stroke_finite(seg);
      }
    }
    if (k.text && b.settings.show_text_and_shapes) draw_mtext_entity(b, frame, d, e, *k.text, style.colour, style.width_mm);
    for (const doc::Insert& block : k.blocks) render_block_reference(b, d, frame, e, block, style.colour, style.width_mm, style.transparency);
  }
  // +1 when the content lies right of the landing (or there is none), else -1.
  static double mleader_content_side(const doc::MLeader& k, Vec2 landing) {
    if (!k.blocks.empty()) return landing.x > k.blocks.front().insert.x ? -1.0 : 1.0;
    if (k.text) return landing.x > k.text->insert.x ? -1.0 : 1.0;
    return 1.0;
  }
  // The arrow block of the multileader at the arrow point, scaled by the arrow size and turned
  // along the line; the default triangle when the drawing lacks the block (or names none).
  void mleader_arrow(const doc::MLeader& k, Vec2 tip, Vec2 dir, double size) {
    if (!std::isfinite(tip.x) || !std::isfinite(tip.y)) return;
    if (k.arrow) {
      const std::string& name = *k.arrow;
      if (name.empty() || base::iequals_ascii(name, "none")) return;
      if (d.blocks.find(name)) {
        doc::Insert ref;
        ref.block = name;
        ref.insert = geom::Vec3{tip.x, tip.y, 0.0};
        ref.scale = geom::Vec3{size, size, 1.0};
        ref.rotation = dir.x == 0.0 && dir.y == 0.0 ? 0.0 : std::atan2(dir.y, dir.x);
        render_block_reference(b, d, frame, e, ref, style.colour, style.width_mm, style.transparency);
        return;
      }
      if (!name.starts_with('_'))
        b.add_warning(fmt::format("The arrow block `{}` of a multileader is not in the drawing: the default triangle is drawn instead.", name));
    }
    const ArrowheadShape shape = arrowhead_shape(ArrowheadKind::ClosedFilled, tip, dir, size);
    push_triangles(b, frame, shape.triangles, style.colour);
  }
  void operator()(const doc::Text& k) {
    if (b.settings.show_text_and_shapes) draw_single_line_text(b, frame, d, e, k, k.value, style.colour, style.width_mm);
  }
  void operator()(const doc::MText& k) {
    if (b.settings.show_text_and_shapes) draw_mtext_entity(b, frame, d, e, k, style.colour, style.width_mm);
  }
  // An attribute definition shows its tag, whatever the text switch says.
  void operator()(const doc::Attrib& k) { draw_single_line_text(b, frame, d, e, k.text, k.tag, style.colour, style.width_mm); }
  void operator()(const doc::Insert& k) {
    render_block_reference(b, d, frame, e, k, style.colour, style.width_mm, style.transparency);
  }
  // A dimension is drawn from its block; one without a block waits for its own geometry.
  void operator()(const doc::Dimension& k) {
    const doc::Block* block = k.block ? d.blocks.find(*k.block) : nullptr;
    if (!block) {
      undrawn();
      return;
    }
    render_dimension_block(b, d, frame, e, k, *block, style.transparency);
  }
  // A proxy shows the graphics it carries.
  void operator()(const doc::Unknown& k) {
    if (k.graphics.empty()) undrawn();
    else render_nested_entities(b, d, frame, e, std::span<const Entity>(k.graphics), style.transparency);
  }
  template <class T>
  void operator()(const T&) {
    undrawn();
  }

  // Plain edges from the shared curve view of the entity.
  void curves() {
    for (const doc::CurvePrimitive& c : doc::entity_curves(e)) {
      std::vector<Vec2> pts;
      if (const auto* s = std::get_if<doc::prim::Segment>(&c)) geom::flatten_segment(s->segment, tol, pts);
      else if (const auto* sp = std::get_if<doc::prim::Spline>(&c)) pts = geom::flatten_spline(sp->spline, tol);
      else if (const auto* pg = std::get_if<doc::prim::Polygon>(&c)) {
        pts = pg->points;
        if (!pts.empty()) pts.push_back(pts.front());
      }
      stroke_finite(pts);
    }
  }
};

void finish_undrawn(DisplayList& list, const std::map<std::pair<std::uint8_t, std::string>, std::uint64_t>& counts) {
  list.undrawn.clear();
  for (const auto& [key, n] : counts) list.undrawn.push_back({key.second, n});
}

}  // namespace

RenderFrame top_level_frame(const Entity& entity) {
  RenderFrame f;
  f.source = entity.handle.value;
  return f;
}

void emit_entity(DisplayListBuilder& b, const doc::Drawing& drawing, const Entity& entity, const RenderFrame& frame) {
  if (b.settings.cancel && b.settings.cancel->load(std::memory_order_relaxed)) return;
  if (b.exhausted()) {
    b.list.truncated = true;
    return;
  }
  if (frame.depth == 0 && drawing.hidden_handles.contains(entity.handle)) return;
  StyleContext ctx;
  ctx.drawing = &drawing;
  ctx.block_layer = frame.block_layer;
  ctx.block_color = frame.byblock_color;
  ctx.block_lineweight = lineweight_from_code(frame.byblock_lineweight);
  ctx.block_linetype = frame.byblock_linetype;
  ctx.linetype_scale = frame.linetype_scale;
  EntityDisplayStyle style = resolve_entity_style(ctx, entity.common, b.plotting);
  if (!style.visible) return;
  if (std::holds_alternative<doc::TransparencyByBlock>(entity.common.transparency))
    style.transparency = std::min<std::uint8_t>(frame.byblock_transparency, 90);
  const std::uint8_t saved = b.transparency;
  b.transparency = b.settings.show_transparency ? style.transparency : 0;
  double tol = b.settings.tolerance > 0.0 && std::isfinite(b.settings.tolerance) ? b.settings.tolerance : 0.001;
  if (frame.depth > 0) {
    // Inside a scaled reference the tolerance is in the block's units.
    const Transform2& t = frame.transform;
    const double scale = std::sqrt(std::abs(t.a * t.d - t.b * t.c));
    if (std::isfinite(scale) && scale > 1e-12 && std::isfinite(tol / scale)) tol /= scale;
  }
  Routine r{b, drawing, entity, frame, style, tol};
  doc::visit_kind(r, entity.kind);
  b.transparency = saved;
}

DisplayList build_display_list(const doc::Drawing& drawing, const RenderOptions& options, bool plotting, BuildMode mode) {
  DisplayListBuilder main;
  main.settings = with_point_reference(drawing, options);
  main.point_limit = options.point_budget;
  main.plotting = plotting;

  const doc::EntityStore& store = drawing.model_space;
  const std::size_t count = store.size();
  const bool parallel = mode == BuildMode::Parallel ||
                        (mode == BuildMode::Auto && !plotting && count >= kParallelBuildThreshold);
  if (!parallel) {
    for (const Entity& e : store) emit_entity(main, drawing, e, top_level_frame(e));
    finish_undrawn(main.list, main.undrawn_counts);
    return std::move(main.list);
  }

  std::vector<const Entity*> entities;
  entities.reserve(count);
  for (const Entity& e : store) entities.push_back(&e);
  const std::size_t runs = (entities.size() + kParallelRunSize - 1) / kParallelRunSize;
  std::vector<DisplayListBuilder> parts(runs);
  auto nested = std::make_shared<std::atomic<std::uint64_t>>(0);
  for (DisplayListBuilder& p : parts) {
    p.settings = main.settings;
    p.points_used = main.points_used;
    p.nested_shared = nested;
    p.point_limit = main.point_limit;
  }
  tbb::parallel_for(std::size_t{0}, runs, [&](std::size_t run) {
    const std::size_t begin = run * kParallelRunSize;
    const std::size_t end = std::min(entities.size(), begin + kParallelRunSize);
    for (std::size_t i = begin; i < end; ++i) emit_entity(parts[run], drawing, *entities[i], top_level_frame(*entities[i]));
  });
  std::size_t items = 0, strokes = 0, fills = 0;
  for (const DisplayListBuilder& p : parts) {
    items += p.list.items.size();
    strokes += p.list.stroke_points.size();
    fills += p.list.fill_points.size();
  }
  main.list.items.reserve(items);
  main.list.stroke_points.reserve(strokes);
  main.list.fill_points.reserve(fills);
  for (DisplayListBuilder& p : parts) {
    for (const auto& [key, n] : p.undrawn_counts) main.undrawn_counts[key] += n;
    merge_display_list(main.list, std::move(p.list));
  }
  finish_undrawn(main.list, main.undrawn_counts);
  return std::move(main.list);
}

}  // namespace ovik::render
