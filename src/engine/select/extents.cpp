#include "engine/select/extents.hpp"

#include <cmath>
#include <variant>
#include <vector>

#include "base/real_text.hpp"
#include "base/strings.hpp"
#include "doc/extents.hpp"
#include "doc/kinds/leader.hpp"

namespace ovik::engine {

namespace {

using geom::Box2;
using geom::Vec2;

// The integer (group 1070) that follows the extended-data application "acadannopo".
std::optional<std::int64_t> annopo_value(const std::vector<doc::DxfGroup>& xdata) {
  bool in_app = false;
  for (const doc::DxfGroup& g : xdata) {
    if (g.code == 1001) {
      in_app = base::iequals_ascii(base::trim(g.value), "acadannopo");
      continue;
    }
    if (in_app && g.code == 1070) return base::parse_int_text(base::trim(g.value));
  }
  return std::nullopt;
}

}  // namespace

Box2 displayed_extents(const doc::Drawing& d, const doc::Entity& e) { return doc::entity_extents_plain(d, e, 0); }

bool boxes_meet(const Box2& a, const Box2& b) noexcept {
  return !box_is_empty(a) && !box_is_empty(b) && a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y &&
         b.min.y <= a.max.y;
}

Box2 box_widened(const Box2& b, double by) noexcept {
  if (box_is_empty(b)) return b;
  Box2 out = b;
  out.min = out.min - Vec2{by, by};
  out.max = out.max + Vec2{by, by};
  return out;
}

std::optional<BlankTextFrame> blank_text_frame(const doc::Drawing& d, const doc::Entity& e) {
  (void)d;
  const doc::MText* text = nullptr;
  const auto* mtext = doc::kind_if<doc::MText>(e.kind);
  if (mtext) {
    text = mtext;
  } else if (const auto* leader = doc::kind_if<doc::MLeader>(e.kind); leader && leader->text) {
    text = &*leader->text;
  }
  if (!text || !is_blank_text(text->contents)) return std::nullopt;
  // Annotative objects are framed as stored until the annotation-scale display rules exist.
  const double h = text->height;
  if (!(h > 0.0) || !std::isfinite(h)) return std::nullopt;
  if (!std::isfinite(text->insert.x) || !std::isfinite(text->insert.y) || !std::isfinite(text->rotation))
    return std::nullopt;
  const double w = (text->width > 0.0 && std::isfinite(text->width)) ? text->width : h;

  BlankTextFrame f;
  switch (text->attach) {
    case 2: case 5: case 8: f.min_x = -w / 2.0; break;
    case 3: case 6: case 9: f.min_x = -w; break;
    default: f.min_x = 0.0; break;
  }
  f.max_x = f.min_x + w;
  switch (text->attach) {
    case 4: case 5: case 6: f.max_y = h / 2.0; break;
    case 7: case 8: case 9: f.max_y = h; break;
    default: f.max_y = 0.0; break;
  }
  f.min_y = f.max_y - h;
  f.rotation = text->rotation;
  // An MText placed by the annotative-position data is laid out unturned.
  if (mtext && annopo_value(e.common.xdata())) f.rotation = 0.0;
  f.origin = text->insert.xy();
  return f;
}

std::array<Vec2, 4> blank_text_frame_corners(const BlankTextFrame& f) {
  const double c = std::cos(f.rotation);
  const double s = std::sin(f.rotation);
  auto at = [&](double x, double y) { return f.origin + Vec2{x * c - y * s, x * s + y * c}; };
  return {at(f.min_x, f.max_y), at(f.max_x, f.max_y), at(f.max_x, f.min_y), at(f.min_x, f.min_y)};
}

bool blank_text_frame_contains(const BlankTextFrame& f, Vec2 p) {
  const Vec2 q = p - f.origin;
  const double c = std::cos(f.rotation);
  const double s = std::sin(f.rotation);
  const Vec2 local{q.x * c + q.y * s, q.y * c - q.x * s};
  return local.x >= f.min_x && local.x <= f.max_x && local.y >= f.min_y && local.y <= f.max_y;
}

Box2 selection_extents(const doc::Drawing& d, const doc::Entity& e, const Box2& extents) {
  const auto frame = blank_text_frame(d, e);
  if (!frame) return extents;
  Box2 corners;
  for (Vec2 p : blank_text_frame_corners(*frame)) corners.add(p);  // only finite corners count
  if (box_is_empty(corners)) return extents;
  if (box_is_empty(extents)) return corners;
  Box2 out = extents;
  out.unite(corners);
  return out;
}

Box2 cached_selection_extents(const doc::Drawing& d, const doc::Entity& e, const Box2* stored) {
  if (stored) return *stored;
  return selection_extents(d, e, displayed_extents(d, e));
}

bool blank_text_misses_aperture(const doc::Drawing& d, const doc::Entity& e, const Box2& aperture, Vec2 cursor,
                                double radius, bool check_anchors) {
  std::vector<Vec2> anchors;
  if (const auto* mtext = doc::kind_if<doc::MText>(e.kind)) {
    if (!is_blank_text(mtext->contents)) return false;
    anchors.push_back(mtext->insert.xy());
  } else if (const auto* leader = doc::kind_if<doc::MLeader>(e.kind); leader && leader->text) {
    if (!is_blank_text(leader->text->contents)) return false;
    anchors.push_back(leader->text->insert.xy());
    for (const doc::Insert& b : leader->blocks) anchors.push_back(b.insert.xy());
  } else {
    return false;
  }
  if (check_anchors)
    for (Vec2 a : anchors)
      if (a.distance(cursor) <= radius) return false;
  const Box2 x = box_widened(displayed_extents(d, e), radius);
  if (box_is_empty(x) || box_is_empty(aperture)) return true;
  return x.max.x < aperture.min.x || x.min.x > aperture.max.x || x.max.y < aperture.min.y ||
         x.min.y > aperture.max.y;
}

}  // namespace ovik::engine
