#include "doc/entity/nested_grips.hpp"

#include "doc/entity/queries.hpp"
#include "doc/kinds/hatch.hpp"
#include "doc/kinds/image.hpp"
#include "doc/kinds/leader.hpp"

namespace ovik::doc {

Vec2 text_justification_point(const Text& text) {
  const bool left_baseline = text.halign == HAlign::Left && text.valign == VAlign::Baseline;
  const bool stretched = text.halign == HAlign::Aligned || text.halign == HAlign::Fit;
  if (left_baseline || stretched || !text.alignPt) return text.insert.xy();
  return text.alignPt->xy();
}

std::vector<Vec2> insert_grip_points(const Insert& insert) {
  std::vector<Vec2> out{insert.insert.xy()};
  for (const Attrib& a : insert.attribs) {
    if (a.invisible || a.modes.lockPosition) continue;
    out.push_back(text_justification_point(a.text));
  }
  return out;
}

std::vector<Vec2> mleader_grip_points(const MLeader& mleader) {
  std::vector<Vec2> out;
  for (const MLeaderRoot& root : mleader.roots) {
    for (const auto& line : root.leaders) {
      for (const Vec3& p : line) out.push_back(p.xy());
    }
  }
  for (const MLeaderRoot& root : mleader.roots) out.push_back(root.landing.xy());
  return out;
}

std::vector<Vec2> mpolygon_grip_points(const MPolygon& mpolygon) {
  std::vector<Vec2> out;
  for (const BoundaryLoop& loop : mpolygon.loops) {
    for (const BulgeVertex& v : loop.vertices) out.push_back(v.p);
  }
  return out;
}

std::vector<Vec2> underlay_grip_points(const PdfUnderlay& underlay) {
  std::vector<Vec2> out{underlay.insert.xy()};
  const std::vector<Vec2> outline = underlay_outline(underlay);
  out.insert(out.end(), outline.begin(), outline.end());
  return out;
}

}  // namespace ovik::doc
