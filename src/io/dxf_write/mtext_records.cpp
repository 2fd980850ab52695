#include "io/dxf_write/mtext_records.hpp"

#include <algorithm>
#include <cmath>

#include "base/strings.hpp"
#include "doc/entity/attribs.hpp"
#include "io/dxf_write/entity.hpp"

namespace ovik::io {
namespace {

constexpr std::size_t kMtextChunkChars = 250;

bool mtext_dropped_char(char32_t c) noexcept { return (c < 0x20 && c != '\t' && c != '\n') || (c >= 0x7F && c <= 0x9F); }

bool needs_mtext_escape(std::string_view text) noexcept {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b < 0x20 || b == '^' || b == 0x7F) return true;
    // U+0080 to U+009F are C2 80 to C2 9F in UTF-8.
    if (b == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) <= 0x9F) return true;
  }
  return false;
}

// The escaped contents in chunks of 250 characters (Unicode scalar values): every chunk but the
// last as a group 3, the last as a group 1; empty contents give one empty group 1.
void write_mtext_contents(DxfTagWriter& w, std::string_view contents) {
  const std::string escaped = escape_mtext_text(contents);
  std::string_view rest = escaped;
  while (true) {
    const std::string_view chunk = base::utf8_prefix(rest, kMtextChunkChars);
    if (chunk.size() == rest.size()) {
      write_text_group(w, 1, rest);
      return;
    }
    write_text_group(w, 3, chunk);
    rest.remove_prefix(chunk.size());
  }
}

double largest_finite(const std::vector<double>& values) {
  double m = 0.0;
  bool any = false;
  for (double v : values) {
    if (std::isnan(v)) continue;
    m = any ? std::max(m, v) : v;
    any = true;
  }
  return m;
}

void push_real(std::vector<DxfTag>& out, std::int32_t code, double v) {
  out.emplace_back(code, DxfValue::from_real(finite_or_zero(v)));
}
void push_int(std::vector<DxfTag>& out, std::int32_t code, std::int64_t v) {
  out.emplace_back(code, DxfValue::from_integer(v));
}

}  // namespace

std::string escape_mtext_text(std::string_view text) {
  if (!needs_mtext_escape(text)) return std::string(text);
  std::string out;
  out.reserve(text.size() + 8);
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t start = i;
    const char32_t c = base::decode_utf8(text, i);
    if (c == '\t') out += "^I";
    else if (c == '\n') out += "^J";
    else if (c == '^') out += "^ ";
    else if (!mtext_dropped_char(c)) out.append(text.substr(start, i - start));
  }
  return out;
}

std::vector<DxfTag> write_mtext_columns(const doc::MText& m, bool embedded) {
  std::vector<DxfTag> out;
  if (!m.columns) return out;
  const doc::MTextColumns& c = *m.columns;
  const bool per_column = c.type == doc::MTextColumnType::Dynamic && !c.autoHeight;
  std::size_t n = std::max<std::size_t>(c.count, 1);
  std::vector<double> heights;
  if (per_column) {
    heights = c.heights;
    n = std::max<std::size_t>(heights.size(), 1);
  } else {
    heights.assign(n, c.height);
  }
  const double width = m.width;
  const auto type = static_cast<std::int64_t>(c.type) + 1;
  if (!embedded) {
    push_int(out, 75, type);
    push_int(out, 76, static_cast<std::int64_t>(n));
    push_int(out, 78, c.flowReversed ? 1 : 0);
    push_int(out, 79, c.autoHeight ? 1 : 0);
    push_real(out, 48, width);
    push_real(out, 49, c.gutter);
    if (!heights.empty()) {
      push_int(out, 50, static_cast<std::int64_t>(heights.size()));
      for (double h : heights) push_real(out, 50, h);
    }
    return out;
  }
  const double defined = per_column ? largest_finite(c.heights) : c.height;
  push_real(out, 46, defined);
  out.emplace_back(101, DxfValue::from_text("Embedded Object"));
  push_int(out, 70, 1);
  push_real(out, 10, std::cos(m.rotation));
  push_real(out, 20, std::sin(m.rotation));
  push_real(out, 30, 0.0);
  push_real(out, 11, m.insert.x);
  push_real(out, 21, m.insert.y);
  push_real(out, 31, m.insert.z);
  push_real(out, 40, width);
  push_real(out, 41, defined);
  push_real(out, 42, double(n) * width + double(n - 1) * c.gutter);
  push_real(out, 43, defined);
  push_int(out, 71, type);
  push_int(out, 72, static_cast<std::int64_t>(n));
  push_real(out, 44, width);
  push_real(out, 45, c.gutter);
  push_int(out, 73, c.autoHeight ? 1 : 0);
  push_int(out, 74, c.flowReversed ? 1 : 0);
  if (per_column)
    for (double h : c.heights) push_real(out, 46, h);
  return out;
}

void write_mtext_record(DxfTagWriter& w, const doc::Entity& e, const doc::MText& m, std::string_view owner,
                        bool paper_space, const DxfWriteContext& ctx) {
  write_text_group(w, 0, "MTEXT");
  write_entity_head(w, e, owner, paper_space, "AcDbMText", nullptr);
  write_point_groups(w, 10, m.insert);
  write_real_group(w, 40, m.height);
  write_real_group(w, 41, m.width);
  write_int_group(w, 71, m.attach);
  write_int_group(w, 72, 5);
  write_mtext_contents(w, m.contents);
  write_text_group(w, 7, m.style);
  // A tilted text keeps its plane; its rotation is measured in that plane.
  if (const auto n = tilted_extrusion(e.common.extrusion)) write_point_groups(w, 210, *n);
  if (m.rotation != 0.0) write_real_group(w, 50, degrees(m.rotation));
  write_int_group(w, 73, m.lineSpacingExact ? 2 : 1);
  write_real_group(w, 44, m.lineSpacing);
  if (m.columns) {
    const bool embedded = ctx.target == 5 && !ctx.entity_query;
    auto columns = write_mtext_columns(m, embedded);
    w.tags.insert(w.tags.end(), std::make_move_iterator(columns.begin()), std::make_move_iterator(columns.end()));
  }
}

void write_attribute_mtext(DxfTagWriter& w, const doc::Attrib& a, bool definition, const std::optional<geom::Vec3>& tilted) {
  const auto m = doc::attribute_mtext(a);
  if (!m) return;
  write_int_group(w, 71, definition ? 4 : 2);
  write_int_group(w, 72, definition ? 0 : 1);
  write_point_groups(w, 11, a.text.alignPt ? *a.text.alignPt : a.text.insert);
  write_text_group(w, 101, "Embedded Object");
  write_point_groups(w, 10, m->insert);
  write_real_group(w, 40, m->height);
  write_real_group(w, 41, m->width);
  write_real_group(w, 46, 0.0);
  write_int_group(w, 71, m->attach);
  write_int_group(w, 72, 5);
  write_mtext_contents(w, m->contents);
  write_text_group(w, 7, m->style);
  if (m->rotation != 0.0) {
    // The direction is a world vector; the rotation of a tilted attribute is held in its plane.
    geom::Vec3 d{std::cos(m->rotation), std::sin(m->rotation), 0.0};
    if (tilted) {
      const geom::Mat4 axes = geom::ocs_axes(*tilted);
      d = {axes[0] * d.x + axes[1] * d.y, axes[4] * d.x + axes[5] * d.y, axes[8] * d.x + axes[9] * d.y};
    }
    write_point_groups(w, 11, d);
  }
  write_int_group(w, 73, m->lineSpacingExact ? 2 : 1);
  write_real_group(w, 44, m->lineSpacing);
}

}  // namespace ovik::io
