#include "io/dxf_write/text_records.hpp"

#include <cmath>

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

void write_text_body(DxfTagWriter& w, const doc::Text& t, const TextBodyAttribute* attribute,
                     const std::optional<geom::Vec3>& tilted) {
  // An aligned or fitted text keeps its stored height, rotation and width factor: laying it out
  // anew between its points takes its font, which this build does not have.
  write_point_groups(w, 10, text_first_alignment_point(t));
  write_real_group(w, 40, t.height);
  write_text_group(w, 1, escape_caret_text(t.value));
  if (t.rotation != 0.0) write_real_group(w, 50, degrees(t.rotation));
  if (std::fabs(t.widthFactor - 1.0) > 1e-12) write_real_group(w, 41, t.widthFactor);
  if (t.oblique != 0.0) write_real_group(w, 51, degrees(t.oblique));
  write_text_group(w, 7, t.style);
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
  write_text_body(w, t, nullptr, tilted);
}

void write_attdef_record(DxfTagWriter& w, const doc::Entity& e, const doc::AttDef& a, std::string_view owner,
                         bool paper_space, const DxfWriteContext& ctx) {
  write_text_group(w, 0, "ATTDEF");
  write_entity_head(w, e, owner, paper_space, "AcDbText", nullptr);
  // A definition carries its thickness as a text does.
  const auto tilted = tilted_extrusion(e.common.extrusion);
  write_text_thickness(w, e.common, tilted);
  const TextBodyAttribute attribute{&a, true, ctx.target};
  write_text_body(w, a.text, &attribute, tilted);
  if (ctx.target >= 2) write_attribute_mtext(w, a, true);
}

}  // namespace ovik::io
