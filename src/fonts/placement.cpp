#include "fonts/placement.hpp"

#include <cmath>
#include <limits>
#include <numbers>

#include "fonts/text_run.hpp"

namespace ovik::fonts {
namespace {

double descent(const ResolvedFont& font, double h) {
  if (const FontFace* face = std::get_if<FontFace>(&font))
    if (const auto ratio = face_descent_ratio(*face)) return h * *ratio;
  // The stroke font's and SHX fonts' descender: two grid units of six.
  return h / 3.0;
}

double sanitize_angle(double a) noexcept { return std::isfinite(a) ? a : 0.0; }

Vec2 rotate(Vec2 v, double cs, double sn) { return {v.x * cs - v.y * sn, v.x * sn + v.y * cs}; }

GlyphRun build_run(const ResolvedFont& font, std::string_view text, double h, const SingleLineTextParams& p) {
  return text_run_for_font(font, text, h, p.widthFactor, p.oblique, 0);
}

}  // namespace

Vec2 alignment_offset(const ResolvedFont& font, const GlyphRun& run, double h, HAlign halign, VAlign valign) {
  double dx = 0.0;
  switch (halign) {
    case HAlign::Center:
    case HAlign::Middle: dx = -run.advance / 2.0; break;
    case HAlign::Right: dx = -run.advance; break;
    default: break;
  }
  double dy = 0.0;
  if (halign == HAlign::Middle) {
    const auto [lo, hi] = glyph_run_vertical_extent(run);
    if (lo <= hi) {
      constexpr double kHalfMax = 8.988465674311579e307;
      dy = std::abs(lo) > kHalfMax || std::abs(hi) > kHalfMax ? -(lo / 2.0 + hi / 2.0) : -(lo + hi) / 2.0;
    } else {
      dy = -h / 2.0;
    }
    return {dx, dy};
  }
  switch (valign) {
    case VAlign::Baseline: dy = 0.0; break;
    case VAlign::Middle: dy = -h / 2.0; break;
    case VAlign::Top: dy = -h; break;
    case VAlign::Bottom: dy = descent(font, h); break;
  }
  return {dx, dy};
}

SingleLineTextParams fit_aligned_text(const ResolvedFont& font, std::string_view text, const SingleLineTextParams& p) {
  SingleLineTextParams out = p;
  if ((p.halign != HAlign::Aligned && p.halign != HAlign::Fit) || !p.alignPt) return out;
  const Vec2 delta = *p.alignPt - p.insert;
  const double d = std::hypot(delta.x, delta.y);
  if (!std::isfinite(d) || d <= 1e-12) return out;
  constexpr double kTurn = 2.0 * std::numbers::pi;
  double angle = std::fmod(std::atan2(delta.y, delta.x), kTurn);
  if (!std::isfinite(angle)) angle = 0.0;
  if (angle < 0.0) angle += kTurn;
  if (angle >= kTurn) angle = 0.0;
  out.rotation = angle;
  const double h = sanitize_text_height(p.height);
  const double u = build_run(font, text, h, p).advance;
  if (u > 1e-12 && std::isfinite(u)) {
    if (p.halign == HAlign::Aligned) out.height = h * d / u;
    else out.widthFactor = p.widthFactor * d / u;
  }
  return out;
}

Vec2 text_origin_point(const ResolvedFont& font, std::string_view text, const SingleLineTextParams& p) {
  if (p.halign == HAlign::Aligned || p.halign == HAlign::Fit) return p.insert;
  const double h = sanitize_text_height(p.height);
  const double angle = sanitize_angle(p.rotation);
  const GlyphRun run = build_run(font, text, h, p);
  Vec2 off = alignment_offset(font, run, h, p.halign, p.valign);
  if (p.backwards) off.x = -off.x;
  if (p.upsideDown) off.y = -off.y;
  const bool aligned_point = p.alignPt && (p.halign != HAlign::Left || p.valign != VAlign::Baseline);
  const Vec2 anchor = aligned_point ? *p.alignPt : p.insert;
  return anchor + rotate(off, std::cos(angle), std::sin(angle));
}

PlacedText place_single_line_text(const ResolvedFont& font, std::string_view text, const SingleLineTextParams& record) {
  const SingleLineTextParams p = fit_aligned_text(font, text, record);
  const double h = sanitize_text_height(p.height);
  const double angle = sanitize_angle(p.rotation);
  PlacedText out;
  out.run = build_run(font, text, h, p);
  const bool from_second = p.halign != HAlign::Left && p.halign != HAlign::Aligned && p.halign != HAlign::Fit;
  const bool left_off_baseline = p.halign == HAlign::Left && p.valign != VAlign::Baseline;
  const Vec2 anchor = p.alignPt && (from_second || left_off_baseline) ? *p.alignPt : p.insert;
  const Vec2 off = alignment_offset(font, out.run, h, p.halign, p.valign);
  const double sx = p.backwards ? -1.0 : 1.0, sy = p.upsideDown ? -1.0 : 1.0;
  const double cs = std::cos(angle), sn = std::sin(angle);
  const auto move = [&](Vec2 q) { return anchor + rotate({sx * (q.x + off.x), sy * (q.y + off.y)}, cs, sn); };

  for (Polyline& pl : out.run.strokes)
    for (Vec2& q : pl) q = move(q);
  for (auto& shape : out.run.fills)
    for (Polyline& contour : shape)
      for (Vec2& q : contour) q = move(q);
  for (PlacedGlyph& g : out.run.glyphs) {
    g.origin = move(g.origin);
    const Vec2 c1 = rotate({sx * g.a, sy * g.b}, cs, sn), c2 = rotate({sx * g.c, sy * g.d}, cs, sn);
    g.a = c1.x;
    g.b = c1.y;
    g.c = c2.x;
    g.d = c2.y;
  }

  const double D = descent(font, h);
  const double x0 = sx * off.x, x1 = sx * (off.x + out.run.advance);
  const double y0 = sy * (off.y - D), y1 = sy * (off.y + h);
  constexpr double kInf = std::numeric_limits<double>::infinity();
  out.box_min = {kInf, kInf};
  out.box_max = {-kInf, -kInf};
  for (Vec2 corner : {Vec2{x0, y0}, Vec2{x1, y0}, Vec2{x1, y1}, Vec2{x0, y1}}) {
    const Vec2 q = anchor + rotate(corner, cs, sn);
    if (!std::isfinite(q.x) || !std::isfinite(q.y)) continue;
    out.box_min = {std::min(out.box_min.x, q.x), std::min(out.box_min.y, q.y)};
    out.box_max = {std::max(out.box_max.x, q.x), std::max(out.box_max.y, q.y)};
  }
  return out;
}

}  // namespace ovik::fonts
