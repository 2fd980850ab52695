// Records of the OBJECTS section: multiline styles, annotation scales, multileader styles,
// table styles and groups.
#include <cmath>

#include "base/strings.hpp"
#include "io/dxf_write/objects.hpp"
#include "io/dxf_write/seams.hpp"

namespace ovik::io {

namespace {

void rec_push_text(std::vector<DxfTag>& out, std::int32_t code, std::string_view text) {
  out.emplace_back(code, DxfValue::from_text(text));
}
void rec_push_int(std::vector<DxfTag>& out, std::int32_t code, std::int64_t v) {
  out.emplace_back(code, DxfValue::from_integer(v));
}
void rec_push_real(std::vector<DxfTag>& out, std::int32_t code, double v) {
  out.emplace_back(code, DxfValue::from_real(finite_or_zero(v)));
}

void object_record_head(DxfTagWriter& w, std::string_view type, std::string_view handle, std::string_view owner) {
  write_text_group(w, 0, type);
  write_text_group(w, 5, handle);
  const std::string one[] = {std::string(owner)};
  write_brace_group(w, "ACAD_REACTORS", 330, one);
  write_text_group(w, 330, owner);
}

std::int64_t cell_lineweight_code(const doc::Lineweight& lw) { return doc::lineweight_dxf_code(lw); }

std::string mline_element_linetype(const std::string& lt) {
  if (base::trim(lt).empty()) return "BYLAYER";
  const std::string up = base::to_ascii_upper(lt);
  if (up == "BYLAYER" || up == "BYBLOCK") return up;
  return lt;
}

const doc::CellStyle* find_table_cell_style(const doc::TableStyle& style, std::string_view name) {
  for (const auto& c : style.cellStyles)
    if (base::iequals_ascii(c.name, name)) return &c;
  return nullptr;
}

}  // namespace

std::vector<DxfTag> write_mline_style_records(const DxfWriteContext& ctx, std::string_view root_handle) {
  std::vector<DxfTag> out;
  const std::string& dict = ctx.mline_styles.dictionary_handle;
  rec_push_text(out, 0, "DICTIONARY");
  rec_push_text(out, 5, dict);
  rec_push_text(out, 330, root_handle);
  rec_push_text(out, 100, "AcDbDictionary");
  rec_push_int(out, 281, 1);
  for (const auto& e : ctx.mline_styles.planned_styles) {
    rec_push_text(out, 3, base::trim(e.style.name));
    rec_push_text(out, 350, e.handle);
  }
  for (const auto& e : ctx.mline_styles.planned_styles) {
    const doc::MLineStyle& s = e.style;
    rec_push_text(out, 0, "MLINESTYLE");
    rec_push_text(out, 5, e.handle);
    rec_push_text(out, 102, "{ACAD_REACTORS");
    rec_push_text(out, 330, dict);
    rec_push_text(out, 102, "}");
    rec_push_text(out, 330, dict);
    rec_push_text(out, 100, "AcDbMlineStyle");
    rec_push_text(out, 2, base::trim(s.name));
    std::int64_t flags = 0;
    if (s.fill) flags += 1;
    if (s.joints) flags += 2;
    if (s.startCaps.line) flags += 16;
    if (s.startCaps.innerArcs) flags += 32;
    if (s.startCaps.outerArc) flags += 64;
    if (s.endCaps.line) flags += 256;
    if (s.endCaps.innerArcs) flags += 512;
    if (s.endCaps.outerArc) flags += 1024;
    rec_push_int(out, 70, flags);
    rec_push_text(out, 3, s.description);
    rec_push_int(out, 62, s.fill ? color_to_aci(*s.fill) : 256);
    rec_push_real(out, 51, degrees(s.startCaps.angle));
    rec_push_real(out, 52, degrees(s.endCaps.angle));
    rec_push_int(out, 71, std::int64_t(s.elements.size()));
    for (const auto& el : s.elements) {
      rec_push_real(out, 49, el.offset);
      rec_push_int(out, 62, color_to_aci(el.color));
      rec_push_text(out, 6, mline_element_linetype(el.linetype));
    }
  }
  return out;
}

void write_scale_records(DxfTagWriter& w, const std::vector<std::pair<const doc::AnnoScale*, std::string>>& scales,
                         std::string_view dictionary, std::string_view owner) {
  object_record_head(w, "DICTIONARY", dictionary, owner);
  write_text_group(w, 100, "AcDbDictionary");
  write_int_group(w, 281, 1);
  for (std::size_t i = 0; i < scales.size(); ++i) {
    write_text_group(w, 3, "S" + std::to_string(i));
    write_text_group(w, 350, scales[i].second);
  }
  for (const auto& [scale, handle] : scales) {
    object_record_head(w, "SCALE", handle, dictionary);
    write_text_group(w, 100, "AcDbScale");
    write_int_group(w, 70, 0);
    write_text_group(w, 300, cut_to_255_bytes(scale->name));
    write_real_group(w, 140, scale->paperUnits);
    write_real_group(w, 141, scale->drawingUnits);
    double x = 1.0;
    if (std::isfinite(scale->paperUnits) && std::isfinite(scale->drawingUnits) && scale->paperUnits > 0 &&
        scale->drawingUnits > 0) {
      const double q = scale->drawingUnits / scale->paperUnits;
      if (std::isfinite(q) && q > 0) x = q;
    }
    write_int_group(w, 290, std::fabs(x - 1.0) <= 1e-9 * std::max(x, 1.0) ? 1 : 0);
  }
}

void write_mleader_style_records(DxfTagWriter& w, const doc::MLeaderStyle& s, std::string_view handle,
                                 std::string_view owner, const std::optional<std::string>& linetype,
                                 const std::optional<std::string>& text_style, const std::optional<std::string>& block) {
  constexpr std::int64_t kByBlockColour = -1056964608;
  object_record_head(w, "MLEADERSTYLE", handle, owner);
  write_text_group(w, 100, "AcDbMLeaderStyle");
  write_int_group(w, 179, 2);
  write_int_group(w, 170, s.content == doc::MLeaderContent::MText ? 2 : s.content == doc::MLeaderContent::Block ? 1 : 0);
  write_int_group(w, 171, 1);
  write_int_group(w, 172, 0);
  write_int_group(w, 90, s.maxPoints < 3 ? 2 : std::int64_t(s.maxPoints));
  write_real_group(w, 40, s.firstAngle);
  write_real_group(w, 41, s.secondAngle);
  write_int_group(w, 173, s.leader == doc::MLeaderLine::Straight ? 1 : s.leader == doc::MLeaderLine::Spline ? 2 : 0);
  write_int_group(w, 91, kByBlockColour);
  if (linetype) write_text_group(w, 340, *linetype);
  write_int_group(w, 92, -2);
  write_int_group(w, 290, s.landing ? 1 : 0);
  write_real_group(w, 42, s.landingGap);
  write_int_group(w, 291, s.doglegOn ? 1 : 0);
  write_real_group(w, 43, s.dogleg);
  write_text_group(w, 3, "");
  write_real_group(w, 44, s.arrowSize);
  write_text_group(w, 300, "");
  if (text_style) write_text_group(w, 342, *text_style);
  if (block) write_text_group(w, 343, *block);
  write_int_group(w, 174, 1);
  write_int_group(w, 178, 1);
  write_int_group(w, 175, 1);
  write_int_group(w, 176, 0);
  write_int_group(w, 93, kByBlockColour);
  write_real_group(w, 45, s.textHeight);
  write_int_group(w, 292, 0);
  write_int_group(w, 297, 0);
  write_real_group(w, 46, 4.0);
  write_int_group(w, 94, kByBlockColour);
  write_real_group(w, 47, 1.0);
  write_real_group(w, 49, 1.0);
  write_real_group(w, 140, 1.0);
  write_int_group(w, 293, 1);
  write_real_group(w, 141, 0.0);
  write_int_group(w, 294, 1);
  write_int_group(w, 177, 0);
  write_real_group(w, 142, 1.0);
  write_int_group(w, 295, 0);
  write_int_group(w, 296, s.annotative ? 1 : 0);
  write_real_group(w, 143, 0.125);
  write_int_group(w, 271, 0);
  write_int_group(w, 272, 9);
  write_int_group(w, 273, 9);
}

std::vector<DxfTag> table_style_cell_groups(const doc::CellStyle& cell, std::string_view text_style) {
  std::vector<DxfTag> out;
  rec_push_text(out, 7, text_style);
  rec_push_real(out, 140, cell.textHeight);
  rec_push_int(out, 170, cell.align == 0 ? 1 : std::min<std::int64_t>(cell.align, 9));
  rec_push_int(out, 62, color_to_aci(cell.textColor));
  rec_push_int(out, 63, cell.fill ? color_to_aci(*cell.fill) : 7);
  rec_push_int(out, 283, cell.fill ? 1 : 0);
  const doc::CellBorder* borders[] = {&cell.borders.top,  &cell.borders.insideH, &cell.borders.bottom,
                                      &cell.borders.left, &cell.borders.insideV, &cell.borders.right};
  for (int i = 0; i < 6; ++i) rec_push_int(out, 274 + i, cell_lineweight_code(borders[i]->lineweight));
  for (int i = 0; i < 6; ++i) rec_push_int(out, 284 + i, borders[i]->visible ? 1 : 0);
  for (int i = 0; i < 6; ++i) rec_push_int(out, 64 + i, color_to_aci(borders[i]->color));
  return out;
}

void write_table_style_records(DxfTagWriter& w, const doc::Drawing& d, const doc::TableStyle& style,
                               std::string_view handle, std::string_view owner) {
  object_record_head(w, "TABLESTYLE", handle, owner);
  write_text_group(w, 100, "AcDbTableStyle");
  write_text_group(w, 3, "");
  write_int_group(w, 70, 0);
  write_int_group(w, 71, 0);
  write_real_group(w, 40, style.margin);
  write_real_group(w, 41, style.margin);
  write_int_group(w, 280, style.title ? 0 : 1);
  write_int_group(w, 281, style.header ? 0 : 1);
  for (std::string_view part : {"Data", "Header", "Title"}) {
    // A style without a cell of that name writes the default cell style under the name.
    const doc::CellStyle* found = find_table_cell_style(style, part);
    doc::CellStyle fallback;
    fallback.name = std::string(part);
    const doc::CellStyle& cell = found ? *found : fallback;
    const std::string_view text_style =
        doc::find_text_style(d.text_styles, cell.textStyle) ? std::string_view(cell.textStyle) : std::string_view("Standard");
    for (auto& t : table_style_cell_groups(cell, text_style)) w.tags.push_back(std::move(t));
  }
  const auto payload = table_style_payload_texts(style);
  if (!payload.empty()) {
    write_text_group(w, 1001, "OVIK");
    for (const auto& t : payload) write_text_group(w, 1000, t);
  }
}

void write_group_records(DxfTagWriter& w, const doc::Group& group, std::string_view handle, std::string_view owner,
                         const std::unordered_set<std::string>& written) {
  object_record_head(w, "GROUP", handle, owner);
  write_text_group(w, 100, "AcDbGroup");
  write_text_group(w, 300, group.description);
  write_int_group(w, 70, group.name.starts_with('*') ? 1 : 0);
  write_int_group(w, 71, group.selectable ? 1 : 0);
  for (doc::Handle m : group.members) {
    std::string h = handle_text(m.value);
    if (written.contains(h)) write_text_group(w, 340, h);
  }
}

}  // namespace ovik::io
