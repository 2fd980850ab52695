#include "io/dxf_write/text_records.hpp"

#include <algorithm>
#include <cmath>

#include "doc/drawing.hpp"
#include "doc/text_snapshots.hpp"

#include "io/dxf_write/entity.hpp"
#include "io/dxf_write/mtext_records.hpp"

namespace ovik::io {

std::string escape_caret_text(std::string_view text) {
  if (text.find_first_of("^\t") == std::string_view::npos) return std::string(text);
  std::string out;
  out.reserve(text.size() + 8);
  for (char c : text) {
    if (c == '^') out += "^ ";
    else if (c == '\t') out += "^I";
    else out.push_back(c);
  }
  return out;
}

geom::Vec3 text_first_alignment_point(const doc::Text& t) { return t.insert; }

std::optional<doc::Text> text_from_snapshot(const doc::Drawing& d, const doc::Text& t, doc::Handle owner,
                                            std::size_t position) {
  if (!d.text_snapshots) return std::nullopt;
  const auto entry = d.text_snapshots->find(owner);
  if (entry == d.text_snapshots->end() || position >= entry->second.size()) return std::nullopt;
  const doc::TextSnapshot& memo = entry->second[position];
  const doc::Text& m = memo.text;
  if (m.value != t.value || !m.alignPt || !t.alignPt) return std::nullopt;
  const auto baseline = [](const doc::Text& x) { return std::hypot(x.alignPt->x - x.insert.x, x.alignPt->y - x.insert.y); };
  const double was = baseline(m);
  const double now = baseline(t);
  if (!std::isfinite(was) || !std::isfinite(now) || was <= 0.0 || now <= 0.0) return std::nullopt;
  const double r = std::fabs(was - now) <= 1e-9 * std::max(was, now) ? 1.0 : now / was;
  if (!std::isfinite(r) || r <= 0.0) return std::nullopt;
  if (m.style != t.style) return std::nullopt;
  const doc::TextStyle* found = doc::find_text_style(d.text_styles, t.style);
  const doc::TextStyle style = found ? *found : doc::standard_text_style();
  if (!(style == memo.style) || m.halign != t.halign || m.valign != t.valign || m.oblique != t.oblique ||
      m.widthFactor != t.widthFactor)
    return std::nullopt;
  doc::Text out = t;
  const double scaled = r * m.height;
  if (t.halign == doc::HAlign::Aligned) {
    if (!t.value.empty()) out.height = scaled;
  } else {
    if (!std::isfinite(t.height) || !std::isfinite(scaled) ||
        std::fabs(t.height - scaled) > 1e-9 * std::max(std::fabs(t.height), std::fabs(scaled)))
      return std::nullopt;
  }
  // A text whose points are those it was read with keeps the rotation the file gave it, so an
  // unchanged text is written as it was read; a moved baseline gives the text its direction.
  if (m.insert == t.insert && *m.alignPt == *t.alignPt) return out;
  const double dx = t.alignPt->x - t.insert.x;
  const double dy = t.alignPt->y - t.insert.y;
  const double length = std::hypot(dx, dy);
  if (std::isfinite(length) && length > 1e-12) {
    constexpr double kTurn = 6.283185307179586;
    double angle = std::fmod(std::atan2(dy, dx), kTurn);
    if (angle < 0.0) angle += kTurn;
    if (angle == kTurn) angle = 0.0;
    out.rotation = std::isfinite(angle) ? angle : 0.0;
  }
  return out;
}

void write_text_body(DxfTagWriter& w, const doc::Text& stored, const TextBodyAttribute* attribute,
                     const std::optional<geom::Vec3>& tilted, doc::Handle owner, std::size_t position) {
  // An aligned or fitted text that no longer matches its snapshot keeps its stored height,
  // rotation and width factor: laying it out anew between its points takes its font, which
  // this build does not measure.
  std::optional<doc::Text> from_snapshot;
  if ((stored.halign == doc::HAlign::Aligned || stored.halign == doc::HAlign::Fit) && w.drawing)
    from_snapshot = text_from_snapshot(*w.drawing, stored, owner, position);
  const doc::Text& t = from_snapshot ? *from_snapshot : stored;
  write_point_groups(w, 10, text_first_alignment_point(t));
  write_real_group(w, 40, t.height);
  write_text_group(w, 1, escape_caret_text(t.value));
  if (t.rotation != 0.0) write_real_group(w, 50, degrees(t.rotation));
  if (std::fabs(t.widthFactor - 1.0) > 1e-12) write_real_group(w, 41, t.widthFactor);
  if (t.oblique != 0.0) write_real_group(w, 51, degrees(t.oblique));
  write_text_group(w, 7, t.style);
  if (t.generation && *t.generation != 0) write_int_group(w, 71, *t.generation);
  if (t.halign != doc::HAlign::Left) write_int_group(w, 72, static_cast<std::int64_t>(t.halign));
  if (t.alignPt) write_point_groups(w, 11, *t.alignPt);
  if (tilted) write_point_groups(w, 210, *tilted);
  if (!attribute) {
    write_text_group(w, 100, "AcDbText");
    if (t.valign != doc::VAlign::Baseline) write_int_group(w, 73, static_cast<std::int64_t>(t.valign));
    return;
  }
  const doc::Attrib& a = *attribute->attribute;
  write_text_group(w, 100, attribute->definition ? "AcDbAttributeDefinition" : "AcDbAttribute");
  if (attribute->release > 2) write_int_group(w, 280, 0);
  if (attribute->definition) write_text_group(w, 3, escape_caret_text(a.prompt));
  write_text_group(w, 2, a.tag);
  const std::int64_t flags = (a.invisible ? 1 : 0) | (a.constant ? 2 : 0) | (a.modes.verify ? 4 : 0) | (a.modes.preset ? 8 : 0);
  write_int_group(w, 70, flags);
  if (t.valign != doc::VAlign::Baseline) write_int_group(w, 74, static_cast<std::int64_t>(t.valign));
  if (attribute->release >= 2) write_int_group(w, 280, a.modes.lockPosition ? 1 : 0);
}

namespace {

// Thickness of a text record: signed by the side of a flat text, as held for a tilted one.
void write_text_thickness(DxfTagWriter& w, const doc::EntityCommon& c, const std::optional<geom::Vec3>& tilted) {
  if (!tilted) write_signed_thickness(w, c);
  else if (c.thickness != 0.0) write_real_group(w, 39, c.thickness);
}

}  // namespace

void write_text_record(DxfTagWriter& w, const doc::Entity& e, const doc::Text& t, std::string_view owner,
                       bool paper_space) {
  write_text_group(w, 0, "TEXT");
  write_entity_head(w, e, owner, paper_space, "AcDbText", nullptr);
  const auto tilted = tilted_extrusion(e.common.extrusion);
  write_text_thickness(w, e.common, tilted);
  write_text_body(w, t, nullptr, tilted, e.handle, 0);
}

void write_attdef_record(DxfTagWriter& w, const doc::Entity& e, const doc::AttDef& a, std::string_view owner,
                         bool paper_space, const DxfWriteContext& ctx) {
  write_text_group(w, 0, "ATTDEF");
  write_entity_head(w, e, owner, paper_space, "AcDbText", nullptr);
  // A definition carries its thickness as a text does.
  const auto tilted = tilted_extrusion(e.common.extrusion);
  write_text_thickness(w, e.common, tilted);
  const TextBodyAttribute attribute{&a, true, ctx.target};
  write_text_body(w, a.text, &attribute, tilted, e.handle, 0);
  if (ctx.target >= 2) write_attribute_mtext(w, a, true);
}

}  // namespace ovik::io
