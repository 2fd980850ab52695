#include "render/arrowhead.hpp"

#include <cmath>
#include <string>

#include "base/strings.hpp"

namespace ovik::render {
namespace {

using geom::Vec2;

struct ArrowheadNameRow {
  std::string_view key;
  ArrowheadKind kind;
};

constexpr ArrowheadNameRow kArrowheadNames[] = {
    {"filled", ArrowheadKind::ClosedFilled},
    {"blank", ArrowheadKind::ClosedBlank},
    {"closedblank", ArrowheadKind::ClosedBlank},
    {"closed", ArrowheadKind::Closed},
    {"dot", ArrowheadKind::Dot},
    {"dotsmall", ArrowheadKind::DotSmall},
    {"dotblank", ArrowheadKind::DotBlank},
    {"oblique", ArrowheadKind::Oblique},
    {"tick", ArrowheadKind::ArchTick},
    {"archtick", ArrowheadKind::ArchTick},
    {"architecturaltick", ArrowheadKind::ArchTick},
    {"open", ArrowheadKind::Open},
    {"open90", ArrowheadKind::Open90},
    {"rightangle", ArrowheadKind::Open90},
    {"open30", ArrowheadKind::Open30},
    {"origin", ArrowheadKind::Origin},
    {"originindicator", ArrowheadKind::Origin},
    {"origin2", ArrowheadKind::Origin2},
    {"originindicator2", ArrowheadKind::Origin2},
    {"small", ArrowheadKind::Small},
    {"boxfilled", ArrowheadKind::BoxFilled},
    {"box", ArrowheadKind::BoxBlank},
    {"boxblank", ArrowheadKind::BoxBlank},
    {"datumfilled", ArrowheadKind::DatumFilled},
    {"datumtrianglefilled", ArrowheadKind::DatumFilled},
    {"datumblank", ArrowheadKind::DatumBlank},
    {"datumtriangle", ArrowheadKind::DatumBlank},
    {"integral", ArrowheadKind::Integral},
    {"none", ArrowheadKind::None},
};

Vec2 rotate_vec(Vec2 v, double sin_a, double cos_a) { return {v.x * cos_a - v.y * sin_a, v.x * sin_a + v.y * cos_a}; }

// A closed polyline of 25 points around the centre (the last repeats the first).
std::vector<Vec2> arrowhead_circle(Vec2 center, double r) {
  std::vector<Vec2> out;
  out.reserve(25);
  for (int i = 0; i <= 24; ++i) {
    const double a = 2.0 * geom::kPi * i / 24.0;
    out.push_back({center.x + r * std::cos(a), center.y + r * std::sin(a)});
  }
  return out;
}

// The three points of an open arrowhead whose legs turn by the angle (sin, cos) from the
// direction, each leg `leg` long.
std::vector<Vec2> open_legs(Vec2 t, Vec2 d, double sin_a, double cos_a, double leg) {
  return {t - rotate_vec(d, sin_a, cos_a) * leg, t, t - rotate_vec(d, -sin_a, cos_a) * leg};
}

}  // namespace

std::string keep_ascii_alphanumerics(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) out.push_back(c);
  }
  return out;
}

ArrowheadKind parse_arrowhead_name(std::string_view name) {
  std::string_view s = base::trim(name);
  while (!s.empty() && s.front() == '_') s.remove_prefix(1);
  const std::string key = base::to_ascii_lower(keep_ascii_alphanumerics(s));
  for (const auto& row : kArrowheadNames) {
    if (row.key == key) return row.kind;
  }
  return ArrowheadKind::ClosedFilled;
}

std::vector<Vec2> filled_disc(Vec2 center, double radius) {
  std::vector<Vec2> out;
  out.reserve(72);
  for (int i = 0; i < 24; ++i) {
    const double a0 = 2.0 * geom::kPi * i / 24.0;
    const double a1 = 2.0 * geom::kPi * (i + 1) / 24.0;
    out.push_back(center);
    out.push_back({center.x + radius * std::cos(a0), center.y + radius * std::sin(a0)});
    out.push_back({center.x + radius * std::cos(a1), center.y + radius * std::sin(a1)});
  }
  return out;
}

ArrowheadShape arrowhead_shape(ArrowheadKind kind, Vec2 tip, Vec2 direction, double size) {
  const Vec2 t = tip;
  Vec2 d = direction;
  if ((d.x == 0.0 && d.y == 0.0) || !std::isfinite(d.x) || !std::isfinite(d.y)) d = {1.0, 0.0};
  const Vec2 n{-d.y, d.x};
  const double s = std::isfinite(size) ? std::fabs(size) : 0.0;
  const Vec2 b = t - d * s;
  // The 45-degree helper, flipped so that slanted strokes lean the same way at both ends.
  Vec2 w{d.x - d.y, d.x + d.y};
  if (w.x < -1e-12 || (std::fabs(w.x) <= 1e-12 && w.y < 0.0)) w = -w;
  const double wl = w.length();
  const Vec2 v = wl > 1e-9 ? w / wl : Vec2{0.0, 0.0};

  ArrowheadShape out;
  auto& lines = out.outlines;
  auto& tri = out.triangles;
  const auto triangle = [&](Vec2 p, Vec2 q, Vec2 r) {
    tri.push_back(p);
    tri.push_back(q);
    tri.push_back(r);
  };
  const Vec2 p1 = t - d * (s / 4) - n * (s / 4);
  const Vec2 p2 = t + d * (s / 4) - n * (s / 4);
  const Vec2 p3 = t + d * (s / 4) + n * (s / 4);
  const Vec2 p4 = t - d * (s / 4) + n * (s / 4);
  switch (kind) {
    case ArrowheadKind::ClosedFilled: triangle(t, b + n * (s / 6), b - n * (s / 6)); break;
    case ArrowheadKind::ClosedBlank: lines.push_back({t, b + n * (s / 6), b - n * (s / 6), t}); break;
    case ArrowheadKind::Closed:
      lines.push_back({t, b + n * (s / 6), b - n * (s / 6), t});
      lines.push_back({b, t});
      break;
    case ArrowheadKind::Dot: tri = filled_disc(t, s / 4); break;
    case ArrowheadKind::DotSmall: tri = filled_disc(t, s / 8); break;
    case ArrowheadKind::DotBlank: lines.push_back(arrowhead_circle(t, s / 4)); break;
    case ArrowheadKind::Oblique: lines.push_back({t - v * (s / 2), t + v * (s / 2)}); break;
    case ArrowheadKind::ArchTick: {
      const Vec2 h = v * (s / 2);
      const Vec2 across{-h.y, h.x};
      const double al = across.length();
      const Vec2 a = al > 1e-9 ? across / al * (s / 16) : Vec2{0.0, 0.0};
      triangle(t - h - a, t + h - a, t + h + a);
      triangle(t - h - a, t + h + a, t - h + a);
      break;
    }
    case ArrowheadKind::Open:
      lines.push_back(open_legs(t, d, 0.16439898730535726, 0.9863939238321437, s));
      break;
    case ArrowheadKind::Open90:
      lines.push_back(open_legs(t, d, 0.7071067811865476, 0.7071067811865476, s / std::sqrt(2.0)));
      break;
    case ArrowheadKind::Open30:
      lines.push_back(open_legs(t, d, 0.25881904510252074, 0.9659258262890683, s));
      break;
    case ArrowheadKind::Origin: lines.push_back(arrowhead_circle(t, s / 2)); break;
    case ArrowheadKind::Origin2:
      lines.push_back(arrowhead_circle(t, s / 2));
      lines.push_back(arrowhead_circle(t, s / 4));
      break;
    case ArrowheadKind::Small: triangle(t, t - d * (s / 2) + n * (s / 12), t - d * (s / 2) - n * (s / 12)); break;
    case ArrowheadKind::BoxFilled:
      triangle(p1, p2, p3);
      triangle(p1, p3, p4);
      break;
    case ArrowheadKind::BoxBlank: lines.push_back({p1, p2, p3, p4, p1}); break;
    case ArrowheadKind::DatumFilled: triangle(t + n * (s / 2), t - n * (s / 2), t - d * s); break;
    case ArrowheadKind::DatumBlank: lines.push_back({t + n * (s / 2), t - n * (s / 2), t - d * s, t + n * (s / 2)}); break;
    case ArrowheadKind::Integral: {
      std::vector<Vec2> curve;
      curve.reserve(17);
      const Vec2 across{-v.y, v.x};
      for (int k = -8; k <= 8; ++k) {
        const double u = k / 8.0;
        curve.push_back(t + v * (u * s / 2) + across * (0.12 * s * std::sin(geom::kPi * u)));
      }
      lines.push_back(std::move(curve));
      break;
    }
    case ArrowheadKind::None: break;
  }
  return out;
}

double arrowhead_trim(ArrowheadKind kind, double size) {
  switch (kind) {
    case ArrowheadKind::ClosedBlank:
    case ArrowheadKind::DatumBlank: return size;
    case ArrowheadKind::DotBlank:
    case ArrowheadKind::BoxBlank: return size / 4;
    case ArrowheadKind::Origin:
    case ArrowheadKind::Origin2: return size / 2;
    default: return 0.0;
  }
}

}  // namespace ovik::render
