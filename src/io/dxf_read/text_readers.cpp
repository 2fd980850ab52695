#include "io/dxf_read/text_readers.hpp"

#include <algorithm>
#include <cmath>

#include "base/strings.hpp"
#include "fonts/plain_text.hpp"
#include "io/dxf_read/entity_reader.hpp"

namespace ovik::io {
namespace {

constexpr std::size_t kMaxColumnHeights = 1000;
constexpr std::int64_t kMaxColumnCount = 1000;

// The tags before the first group 101 (all of them without one), and the tags after it.
struct SplitRecord {
  Groups main;
  Groups embedded;
  bool has_embedded_marker = false;
};

SplitRecord split_at_embedded_object(Groups tags) {
  for (std::size_t i = 0; i < tags.size(); ++i)
    if (tags[i].code == 101) return SplitRecord{tags.first(i), tags.subspan(i + 1), true};
  return SplitRecord{tags, {}, false};
}

doc::HAlign read_halign(std::int64_t v) {
  return v >= 0 && v <= 5 ? static_cast<doc::HAlign>(v) : doc::HAlign::Left;
}

doc::VAlign read_valign(std::int64_t v) {
  return v >= 1 && v <= 3 ? static_cast<doc::VAlign>(v) : doc::VAlign::Baseline;
}

double text_height_of(Groups tags) {
  const auto h = group_real(tags, 40);
  if (!h) return 0.2;
  return *h > 1e-9 ? *h : 1e-9;
}

// The extrusion of the mirror rule: groups 210, 220 and 230 when the record has a usable 230.
std::optional<geom::Vec3> text_extrusion(Groups tags) {
  const auto* z = first_group(tags, 230);
  if (!z) return std::nullopt;
  const double vz = value_real(z->value);
  return geom::Vec3{group_real_or(tags, 210, 0.0), group_real_or(tags, 220, 0.0), vz};
}

// Seen from below along Z: the readers bring such a text into the world XY plane. A tilted
// plane, also one facing down, keeps the values as written, with the extrusion beside them.
bool seen_from_below(const geom::Vec3& extrusion) noexcept {
  return extrusion.z < 0.0 && extrusion.x == 0.0 && extrusion.y == 0.0;
}

// A world direction in the object coordinate system of the normal `n`.
geom::Vec3 world_direction_to_ocs(const geom::Vec3& n, const geom::Vec3& d) {
  const geom::Mat4 m = geom::ocs_axes(n);
  const auto column = [&](int c) { return m[c] * d.x + m[4 + c] * d.y + m[8 + c] * d.z; };
  return {column(0), column(1), column(2)};
}

void apply_text_mirror_rule(doc::Text& t, Groups tags, const geom::Vec3& extrusion) {
  const bool has_align_group = first_group(tags, 11) != nullptr;
  const geom::Vec3 t_ins = ocs_point_to_world(extrusion, read_group_point(tags, 10));
  const geom::Vec3 t_al = has_align_group ? ocs_point_to_world(extrusion, read_group_point(tags, 11)) : t_ins;
  t.rotation = norm_angle(-t.rotation);
  const bool vertical = t.valign != doc::VAlign::Baseline;
  switch (t.halign) {
    case doc::HAlign::Left:
      t.halign = doc::HAlign::Right;
      t.insert = t_ins;
      t.alignPt = has_align_group && vertical ? t_al : t_ins;
      break;
    case doc::HAlign::Right:
      t.halign = doc::HAlign::Left;
      t.insert = t_al;
      t.alignPt = vertical ? std::optional(t.insert) : std::nullopt;
      break;
    case doc::HAlign::Aligned:
    case doc::HAlign::Fit:
      t.insert = t_al;
      t.alignPt = t_ins;
      break;
    case doc::HAlign::Center:
    case doc::HAlign::Middle:
      t.insert = t_ins;
      t.alignPt = has_align_group ? std::optional(t_al) : std::nullopt;
      break;
  }
}

// ---- MTEXT columns --------------------------------------------------------------------------

double non_negative(double v) noexcept { return v > 0.0 ? v : 0.0; }

std::uint16_t clamp_column_count(std::int64_t v) noexcept {
  return static_cast<std::uint16_t>(std::clamp<std::int64_t>(v, 1, kMaxColumnCount));
}

double largest_height(const std::vector<double>& heights) {
  double m = 0.0;
  for (double h : heights) m = std::max(m, h);
  return m;
}

// Dynamic columns without auto height keep one height per column; the others one height.
void settle_column_heights(doc::MTextColumns& c, double single_height) {
  if (c.type == doc::MTextColumnType::Dynamic && !c.autoHeight) {
    c.height = largest_height(c.heights);
  } else {
    c.heights.clear();
    c.height = single_height;
  }
}

using ReadColumns = MTextColumnsRead;

// Columns written in the record's own groups (75 and on), as releases before the embedded
// object wrote them. Nothing when the type is unknown.
std::optional<ReadColumns> main_form_columns(std::span<const dxf::DxfTag> outside, std::size_t at75) {
  const std::int64_t type = value_int(outside[at75].value);
  if (type != 1 && type != 2) return std::nullopt;
  ReadColumns r;
  doc::MTextColumns& c = r.columns;
  c.type = type == 1 ? doc::MTextColumnType::Static : doc::MTextColumnType::Dynamic;
  const Groups stretch = outside.subspan(at75);
  const auto count = group_int(stretch, 76);
  bool skip_first = false;
  if (count) {
    const auto fifties = std::count_if(stretch.begin(), stretch.end(), [](const dxf::DxfTag& t) { return t.code == 50; });
    skip_first = fifties == *count + 1;  // the first one is then the text's rotation
  }
  c.heights = mtext_column_heights(stretch, skip_first, kMaxColumnHeights);
  c.count = clamp_column_count(count ? *count : static_cast<std::int64_t>(c.heights.size()));
  c.autoHeight = group_int_or(stretch, 79, 0) != 0;
  const double provisional = non_negative(group_real_or(outside, 46, 0.0));
  const double first = c.heights.empty() ? 0.0 : c.heights.front();
  settle_column_heights(c, first > 0.0 ? first : provisional);
  c.gutter = non_negative(group_real_or(stretch, 49, 0.0));
  c.flowReversed = group_int_or(stretch, 78, 0) != 0;
  r.width = non_negative(group_real_or(stretch, 48, 0.0));
  return r;
}

// Columns in the embedded object after the record's group 101 (2018 files).
std::optional<ReadColumns> embedded_form_columns(Groups main, Groups embedded) {
  const auto type = group_int(embedded, 71);
  if (!type || (*type != 1 && *type != 2)) return std::nullopt;
  ReadColumns r;
  doc::MTextColumns& c = r.columns;
  c.type = *type == 1 ? doc::MTextColumnType::Static : doc::MTextColumnType::Dynamic;
  c.heights = embedded_column_heights(embedded, kMaxColumnHeights);
  c.autoHeight = group_int_or(embedded, 73, 0) != 0;
  double provisional = 0.0;
  if (const double h = group_real_or(main, 46, 0.0); h > 0.0) provisional = h;
  else if (const double w = group_real_or(embedded, 41, 0.0); w > 0.0) provisional = w;
  else if (!c.heights.empty() && c.heights.front() > 0.0) provisional = c.heights.front();
  std::int64_t count = 1;
  if (const auto n = group_int(embedded, 72)) {
    if (*n >= 1) {
      count = *n;
    } else {
      // Count left open: as many columns of the column width as the total width holds.
      const double cw = group_real_or(embedded, 44, 0.0);
      const double g = group_real_or(embedded, 45, 0.0);
      const double tw = group_real_or(embedded, 42, 0.0);
      if (cw + g > 0.0 && tw > 0.0) {
        const double q = std::round((g + tw) / (cw + g));
        count = std::isfinite(q) ? static_cast<std::int64_t>(std::clamp(q, 1.0, double(kMaxColumnCount))) : 1;
      }
    }
  }
  c.count = clamp_column_count(count);
  c.gutter = non_negative(group_real_or(embedded, 45, 0.0));
  c.flowReversed = group_int_or(embedded, 74, 0) != 0;
  r.width = non_negative(group_real_or(embedded, 44, 0.0));
  settle_column_heights(c, provisional);
  return r;
}

std::optional<ReadColumns> read_mtext_columns(Groups main, Groups embedded, bool has_embedded_marker) {
  if (first_group(main, 75)) {
    const std::vector<dxf::DxfTag> outside = tags_outside_app_groups(main);
    for (std::size_t i = 0; i < outside.size(); ++i)
      if (outside[i].code == 75) return main_form_columns(outside, i);
  }
  if (!has_embedded_marker) return std::nullopt;
  return embedded_form_columns(main, embedded);
}

}  // namespace

std::optional<MTextColumnsRead> read_main_form_mtext_columns(Groups tags) { return read_mtext_columns(tags, {}, false); }

namespace {

double mtext_rotation(Groups main, const doc::EntityCommon& common) {
  Groups head = main;
  for (std::size_t i = 0; i < main.size(); ++i) {
    if (main[i].code == 75) {
      head = main.first(i);
      break;
    }
  }
  const auto x = group_real(head, 11);
  const auto y = group_real(head, 21);
  if (x && y && !(*x == 0.0 && *y == 0.0)) {
    geom::Vec3 d{*x, *y, group_real_or(head, 31, 0.0)};
    // The direction is a world vector; a tilted text's rotation is measured in its own plane.
    const geom::Vec3& n = common.extrusion;
    if (n.x != 0.0 || n.y != 0.0) d = world_direction_to_ocs(n, d);
    return norm_angle(std::atan2(d.y, d.x));
  }
  return group_real_or(head, 50, 0.0) * kDegreesToRadians;
}

// Groups 72 and 11 after an attribute record's attribute marker belong to its multiline part
// (the kind of multiline text and its alignment point), never to the single-line text: they are
// left out of what the text reader sees.
std::vector<dxf::DxfTag> attribute_text_groups(Groups single) {
  std::vector<dxf::DxfTag> out;
  out.reserve(single.size());
  bool after_marker = false;
  for (const auto& t : single) {
    if (t.code == 100 && t.value.is_text() && base::trim_start(t.value.text()).starts_with("AcDbAttribute")) after_marker = true;
    if (after_marker && (t.code == 72 || t.code == 11 || t.code == 21 || t.code == 31)) continue;
    out.push_back(t);
  }
  return out;
}

std::uint8_t attribute_flags(Groups single) { return static_cast<std::uint8_t>(group_int_or(single, 70, 0) & 0xFF); }

// The parts an ATTDEF and an ATTRIB read alike.
doc::Attrib read_attribute_record(Groups tags, const doc::EntityCommon& common) {
  const SplitRecord split = split_at_embedded_object(tags);
  doc::Attrib a;
  a.multiline = read_embedded_mtext(split.embedded, common);
  a.text = read_dxf_text(attribute_text_groups(split.main));
  if (a.multiline) a.text.value = a.multiline->readAs;
  a.tag = group_text_or_empty(split.main, 2);
  const std::uint8_t flags = attribute_flags(split.main);
  a.invisible = (flags & 1) != 0;
  a.constant = (flags & 2) != 0;
  a.modes = read_attrib_modes(split.main);
  return a;
}

}  // namespace

std::vector<dxf::DxfTag> tags_outside_app_groups(Groups tags) {
  std::vector<dxf::DxfTag> out;
  out.reserve(tags.size());
  bool in_app = false;
  for (const auto& t : tags) {
    if (t.code == 102) {
      in_app = t.value.is_text() && t.value.text().starts_with('{');
      continue;
    }
    if (!in_app) out.push_back(t);
  }
  return out;
}

std::vector<double> mtext_column_heights(Groups tags, bool skip_first, std::size_t limit) {
  std::vector<double> out;
  for (const auto& t : tags) {
    if (t.code != 50) continue;
    if (skip_first) {
      skip_first = false;
      continue;
    }
    if (out.size() >= limit) break;
    const double v = value_real(t.value);
    out.push_back(v > 0.0 ? v : 0.0);
  }
  return out;
}

std::vector<double> embedded_column_heights(Groups tags, std::size_t limit) {
  std::vector<double> out;
  for (const auto& t : tags) {
    if (t.code != 46) continue;
    if (out.size() >= limit) break;
    const double v = value_real(t.value);
    out.push_back(v > 0.0 ? v : 0.0);
  }
  return out;
}

doc::Text read_dxf_text(Groups tags) {
  doc::Text t;
  t.halign = read_halign(group_int_or(tags, 72, 0));
  const auto* v73 = first_group(tags, 73);
  const auto* valign = v73 ? v73 : first_group(tags, 74);
  t.valign = valign ? read_valign(value_int(valign->value)) : doc::VAlign::Baseline;
  t.insert = read_group_point(tags, 10);
  const bool aligned = t.halign != doc::HAlign::Left || t.valign != doc::VAlign::Baseline;
  if (aligned && first_group(tags, 11)) t.alignPt = read_group_point(tags, 11);
  t.height = text_height_of(tags);
  if (const auto* v = first_group(tags, 1)) t.value = decode_caret_codes(v->value.is_text() ? v->value.text() : value_text(v->value), true);
  t.rotation = group_real_or(tags, 50, 0.0) * kDegreesToRadians;
  t.widthFactor = group_real_or(tags, 41, 1.0);
  t.oblique = group_real_or(tags, 51, 0.0) * kDegreesToRadians;
  t.style = first_group(tags, 7) ? group_text_or_empty(tags, 7) : std::string("Standard");
  if (const auto* g = first_group(tags, 71)) t.generation = static_cast<std::uint8_t>(value_int(g->value) & 6);
  if (const auto extrusion = text_extrusion(tags); extrusion && seen_from_below(*extrusion))
    apply_text_mirror_rule(t, tags, *extrusion);
  return t;
}

doc::MText read_dxf_mtext(Groups tags, const doc::EntityCommon& common) {
  const SplitRecord split = split_at_embedded_object(tags);
  const Groups main = split.main;
  doc::MText m;
  m.insert = read_group_point(main, 10);
  m.height = text_height_of(main);
  m.attach = static_cast<std::uint8_t>(std::clamp<std::int64_t>(group_int_or(main, 71, 1), 1, 9));
  std::string contents;
  for (const auto& t : main)
    if (t.code == 3) contents += t.value.is_text() ? std::string(t.value.text()) : value_text(t.value);
  if (const auto* last = first_group(main, 1)) contents += value_text(last->value);
  m.contents = decode_caret_codes(contents, true);
  m.rotation = mtext_rotation(main, common);
  m.style = first_group(main, 7) ? group_text_or_empty(main, 7) : std::string("Standard");
  m.lineSpacing = group_real_or(main, 44, 1.0);
  m.lineSpacingExact = group_int_or(main, 73, 0) == 2;
  if (seen_from_below(common.extrusion)) {
    m.rotation = norm_angle(m.rotation + geom::kPi);
    if (m.attach % 3 == 1) m.attach = static_cast<std::uint8_t>(m.attach + 2);
    else if (m.attach % 3 == 0) m.attach = static_cast<std::uint8_t>(m.attach - 2);
  }
  const auto columns = read_mtext_columns(main, split.embedded, split.has_embedded_marker);
  if (columns) m.columns = columns->columns;
  if (columns && columns->width > 0.0) m.width = columns->width;
  else m.width = non_negative(group_real_or(main, 41, 0.0));
  return m;
}

std::optional<doc::AttribMultiline> read_embedded_mtext(Groups embedded, const doc::EntityCommon& common) {
  if (embedded.empty()) return std::nullopt;
  doc::AttribMultiline out;
  out.mtext = read_dxf_mtext(embedded, common);
  out.readAs = fonts::mtext_to_plain_text(out.mtext.contents);
  return out;
}

doc::AttribModes read_attrib_modes(Groups tags) {
  doc::AttribModes m;
  const std::uint8_t flags = attribute_flags(tags);
  m.verify = (flags & 4) != 0;
  m.preset = (flags & 8) != 0;
  std::size_t i = 0;
  for (std::size_t k = 0; k < tags.size(); ++k) {
    const auto& t = tags[k];
    if (t.code == 100 && t.value.is_text() && base::trim_start(t.value.text()).starts_with("AcDbAttribute")) {
      i = k;
      break;
    }
  }
  while (i < tags.size() && tags[i].code != 2) ++i;
  if (i == tags.size()) return m;
  // A 280 before the tag is the record's version number in newer releases, not the lock.
  for (++i; i < tags.size(); ++i) {
    if (tags[i].code == 280 && value_int(tags[i].value) != 0) {
      m.lockPosition = true;
      break;
    }
  }
  return m;
}

doc::AttribProps read_attrib_props(Groups tags, std::string_view insert_layer) {
  doc::AttribProps p;
  const doc::EntityCommon common = read_entity_common(tags, "ATTRIB");
  if (const auto layer = group_text(tags, 8); layer && !layer->empty() && !base::iequals_ascii(*layer, insert_layer))
    p.layer = *layer;
  if (first_group(tags, 62) || first_group(tags, 420)) p.color = common.color;
  if (const auto linetype = group_text(tags, 6); linetype && !linetype->empty()) p.linetype = *linetype;
  if (first_group(tags, 370)) p.lineweight = common.lineweight;
  return p;
}

doc::AttDef read_dxf_attdef(Groups tags, const doc::EntityCommon& common) {
  doc::AttDef a = read_attribute_record(tags, common);
  const SplitRecord split = split_at_embedded_object(tags);
  if (const auto* prompt = first_group(split.main, 3)) a.prompt = decode_caret_codes(value_text(prompt->value), true);
  return a;
}

std::vector<doc::Attrib> read_insert_attributes(std::span<const dxf::DxfRecord> records, std::size_t& position,
                                                std::string_view insert_layer) {
  std::vector<doc::Attrib> out;
  while (position < records.size()) {
    const dxf::DxfRecord& r = records[position];
    if (r.kind == "ATTRIB") {
      const doc::EntityCommon common = read_entity_common(r.tags, "ATTRIB");
      doc::Attrib a = read_attribute_record(r.tags, common);
      a.props = read_attrib_props(r.tags, insert_layer);
      out.push_back(std::move(a));
      ++position;
      continue;
    }
    if (r.kind == "SEQEND") ++position;
    break;
  }
  return out;
}

}  // namespace ovik::io
