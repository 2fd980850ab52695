#include "io/dxf_write/mtext_records.hpp"

#include <algorithm>
#include <cmath>
#include <span>
#include <unordered_set>

#include "base/strings.hpp"
#include "doc/entity/attribs.hpp"
#include "io/dxf_read/text_readers.hpp"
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

// ---- columns linked through extended data ------------------------------------------------------

using XdataSpan = std::span<const doc::RawDxfGroup>;

// The stretches of the ACAD extended data that describe a text's columns.
constexpr std::string_view kColumnInfo = "ACAD_MTEXT_COLUMN_INFO";
constexpr std::string_view kColumnRecords = "ACAD_MTEXT_COLUMNS";
constexpr std::string_view kDefinedHeight = "ACAD_MTEXT_DEFINED_HEIGHT";
constexpr std::string_view kColumnStretches[] = {kColumnInfo, kColumnRecords, kDefinedHeight};

// [first, end) of the ACAD application's run (its 1001 group first); empty when there is none.
std::pair<std::size_t, std::size_t> acad_run(XdataSpan x) {
  for (std::size_t i = 0; i < x.size(); ++i)
    if (x[i].code == 1001 && base::iequals_ascii(base::trim(x[i].text), "ACAD")) {
      std::size_t j = i + 1;
      while (j < x.size() && x[j].code != 1001) ++j;
      return {i, j};
    }
  return {x.size(), x.size()};
}

bool is_marker(const doc::RawDxfGroup& g, std::string_view name, std::string_view end) {
  if (g.code != 1000) return false;
  const std::string_view t = base::trim(g.text);
  return t.size() == name.size() + end.size() && base::istarts_with_ascii(t, name) &&
         base::iequals_ascii(t.substr(name.size()), end);
}

// Where the named stretch of the run begins (its BEGIN marker) and ends (past its END marker, or
// the run's end when the marker is missing); none when the run has no such stretch.
std::optional<std::pair<std::size_t, std::size_t>> stretch_bounds(XdataSpan run, std::string_view name) {
  for (std::size_t i = 0; i < run.size(); ++i) {
    if (!is_marker(run[i], name, "_BEGIN")) continue;
    std::size_t j = i + 1;
    while (j < run.size() && !is_marker(run[j], name, "_END")) ++j;
    return std::pair{i, std::min(j + 1, run.size())};
  }
  return std::nullopt;
}

// The groups between the stretch's markers.
XdataSpan stretch_body(XdataSpan run, std::string_view name) {
  const auto b = stretch_bounds(run, name);
  if (!b) return {};
  const std::size_t end = b->second > b->first + 1 && is_marker(run[b->second - 1], name, "_END") ? b->second - 1 : b->second;
  return run.subspan(b->first + 1, end - b->first - 1);
}

std::int64_t raw_int(const doc::RawDxfGroup& g) { return dxf::dxf_value_as_i64(dxf::DxfValue::from_text(g.text)); }

struct LinkedColumns {
  std::optional<MTextColumnsRead> settings;
  std::vector<doc::Handle> records;  // the further columns, in order
};

// The column settings and further column records the ACAD extended data names. The settings are
// pairs of a 1070 code and its value, with the heights after their count, as the record's own
// groups 75 and on hold them; the defined height stands apart.
LinkedColumns linked_columns_of(XdataSpan xdata) {
  LinkedColumns out;
  const auto [first, end] = acad_run(xdata);
  const XdataSpan run = xdata.subspan(first, end - first);
  if (run.empty()) return out;
  std::vector<dxf::DxfTag> groups;
  const XdataSpan height = stretch_body(run, kDefinedHeight);
  for (std::size_t k = 0; k + 1 < height.size(); ++k)
    if (height[k].code == 1070 && raw_int(height[k]) == 46) {
      groups.emplace_back(46, dxf::DxfValue::from_text(height[k + 1].text));
      break;
    }
  const XdataSpan info = stretch_body(run, kColumnInfo);
  for (std::size_t k = 0; k + 1 < info.size();) {
    if (info[k].code != 1070) {
      ++k;
      continue;
    }
    const auto code = static_cast<std::int32_t>(std::clamp<std::int64_t>(raw_int(info[k]), 0, 1071));
    groups.emplace_back(code, dxf::DxfValue::from_text(info[k + 1].text));
    k += 2;
    if (code != 50) continue;
    for (std::int64_t n = raw_int(info[k - 1]); n > 0 && k < info.size() && info[k].code == 1040; --n, ++k)
      groups.emplace_back(50, dxf::DxfValue::from_text(info[k].text));
  }
  out.settings = read_main_form_mtext_columns(groups);
  for (const auto& g : stretch_body(run, kColumnRecords))
    if (g.code == 1005)
      if (const auto h = doc::parse_handle_hex(doc::normalize_handle_text(g.text)); h && h->value != 0) out.records.push_back(*h);
  return out;
}

// The extended data without the named stretches of the ACAD run (and without the run when
// nothing else is left in it).
std::vector<doc::RawDxfGroup> without_stretches(XdataSpan xdata, std::span<const std::string_view> names) {
  const auto [first, end] = acad_run(xdata);
  std::vector<bool> drop(xdata.size(), false);
  const XdataSpan run = xdata.subspan(first, end - first);
  for (const std::string_view name : names)
    if (const auto b = stretch_bounds(run, name))
      for (std::size_t k = b->first; k < b->second; ++k) drop[first + k] = true;
  if (first < end && std::count(drop.begin() + first + 1, drop.begin() + end, false) == 0) drop[first] = true;
  std::vector<doc::RawDxfGroup> out;
  for (std::size_t k = 0; k < xdata.size(); ++k)
    if (!drop[k]) out.push_back(xdata[k]);
  return out;
}

std::vector<doc::RawDxfGroup> without_column_data(XdataSpan xdata) { return without_stretches(xdata, kColumnStretches); }

// The column settings as the ACAD extended data of releases before 2018 holds them, in place of
// the settings and defined height it held before (the list of further records stays).
std::vector<doc::RawDxfGroup> with_column_settings(XdataSpan xdata, const doc::MText& m) {
  constexpr std::string_view kReplaced[] = {kColumnInfo, kDefinedHeight};
  std::vector<doc::RawDxfGroup> rest = without_stretches(xdata, kReplaced);
  const doc::MTextColumns& c = *m.columns;
  const bool per_column = c.type == doc::MTextColumnType::Dynamic && !c.autoHeight;
  std::vector<doc::RawDxfGroup> add;
  const auto text = [&](std::int32_t code, std::string v) { add.push_back(doc::RawDxfGroup{std::move(v), code}); };
  text(1000, std::string(kColumnInfo) + "_BEGIN");
  bool heights = false;
  for (const DxfTag& t : write_mtext_columns(m, false)) {
    const bool real = t.value.kind() == dxf::DxfValue::Kind::Real;
    if (t.code == 50 && heights) {
      if (per_column) text(1040, dxf::format_dxf_double(dxf::dxf_value_as_f64(t.value)));
      continue;
    }
    if (t.code == 50) {
      heights = true;
      if (!per_column) continue;
    }
    text(1070, std::to_string(t.code));
    if (real) text(1040, dxf::format_dxf_double(dxf::dxf_value_as_f64(t.value)));
    else text(1070, std::to_string(dxf::dxf_value_as_i64(t.value)));
  }
  text(1000, std::string(kColumnInfo) + "_END");
  if (!per_column) {
    text(1000, std::string(kDefinedHeight) + "_BEGIN");
    text(1070, "46");
    text(1040, dxf::format_dxf_double(finite_or_zero(c.height)));
    text(1000, std::string(kDefinedHeight) + "_END");
  }
  auto [first, end] = acad_run(rest);
  if (first == end) {
    first = rest.size();
    rest.push_back(doc::RawDxfGroup{"ACAD", 1001});
  }
  rest.insert(rest.begin() + static_cast<std::ptrdiff_t>(first + 1), add.begin(), add.end());
  return rest;
}

// Whether the extended data holds column settings or further column records: the first record
// of a text in columns. (The further records carry the defined height alone.)
bool has_column_data(XdataSpan xdata) {
  const auto [first, end] = acad_run(xdata);
  const XdataSpan run = xdata.subspan(first, end - first);
  return stretch_bounds(run, kColumnInfo) || stretch_bounds(run, kColumnRecords);
}

// Folds the texts of one store; the handles of further column records it removed are added to
// `removed`. True when the store changed.
bool fold_store(doc::EntityStore& store, const doc::KeptRecordStore* kept, std::unordered_set<std::uint64_t>& removed) {
  std::vector<doc::Handle> firsts;
  for (const auto& e : store)
    if (doc::kind_if<doc::MText>(e.kind) && !e.raw_groups().empty() && has_column_data(e.raw_groups())) firsts.push_back(e.handle);
  if (firsts.empty()) return false;
  const std::unordered_set<std::uint64_t> first_set = [&] {
    std::unordered_set<std::uint64_t> s;
    for (const auto h : firsts) s.insert(h.value);
    return s;
  }();
  // A further record goes with its text only when nothing of its own would be lost with it.
  auto plain_column = [&](doc::Handle h) -> const doc::MText* {
    if (first_set.contains(h.value) || removed.contains(h.value)) return nullptr;
    const doc::Entity* e = doc::store_find(store, h);
    if (!e || !without_column_data(e->raw_groups()).empty()) return nullptr;
    if (kept)
      if (const auto x = kept->entity_extras.find(h.value); x != kept->entity_extras.end() && x->second.extension_dictionary)
        return nullptr;
    return doc::kind_if<doc::MText>(e->kind);
  };
  bool changed = false;
  for (const doc::Handle h : firsts) {
    const doc::Entity* e = doc::store_find(store, h);
    if (!e) continue;
    const LinkedColumns links = linked_columns_of(e->raw_groups());
    std::vector<const doc::MText*> parts;
    bool plain = true;
    for (const doc::Handle r : links.records) {
      if (r == h) continue;
      const doc::MText* part = plain_column(r);
      if (!part && doc::store_find(store, r)) plain = false;
      if (part) parts.push_back(part);
    }
    if (!plain) continue;
    doc::Entity folded = *e;
    auto& m = *doc::kind_if<doc::MText>(folded.kind);
    for (const doc::MText* part : parts) m.contents += part->contents;
    if (!m.columns && links.settings) {
      m.columns = links.settings->columns;
      if (links.settings->width > 0.0) m.width = links.settings->width;
    }
    folded.raw_groups_mut() = without_column_data(e->raw_groups());
    for (const doc::Handle r : links.records)
      if (r != h && plain_column(r)) removed.insert(r.value);
    (void)doc::store_replace(store, std::move(folded));
    changed = true;
  }
  for (const std::uint64_t r : removed) (void)doc::store_remove(store, doc::Handle{r});
  return changed;
}

// Before 2018 a text's own column settings (read from a 2018 file, or set here) are also written
// in the ACAD extended data, where the readers of those releases look for them.
bool settings_store(doc::EntityStore& store) {
  std::vector<doc::Entity> changed;
  for (const auto& e : store) {
    const auto* m = doc::kind_if<doc::MText>(e.kind);
    if (!m || !m->columns) continue;
    auto raw = with_column_settings(e.raw_groups(), *m);
    if (raw == e.raw_groups()) continue;
    changed.push_back(e);
    changed.back().raw_groups_mut() = std::move(raw);
  }
  for (auto& e : changed) (void)doc::store_replace(store, std::move(e));
  return !changed.empty();
}

}  // namespace

std::optional<doc::Drawing> prepare_mtext_columns(const doc::Drawing& d, std::uint8_t target) {
  const bool fold = target >= 5;
  auto carries = [&](const doc::EntityStore& s) {
    for (const auto& e : s)
      if (const auto* m = doc::kind_if<doc::MText>(e.kind))
        if (fold ? !e.raw_groups().empty() && has_column_data(e.raw_groups()) : m->columns.has_value()) return true;
    return false;
  };
  bool any = carries(d.model_space);
  for (const auto& l : d.layouts) any = any || carries(l.entities);
  std::vector<std::string> blocks;
  for (const auto& [name, b] : d.blocks)
    if (carries(b->entities)) blocks.push_back(name);
  if (!any && blocks.empty()) return std::nullopt;

  doc::Drawing copy = d;
  const doc::KeptRecordStore* kept = d.objects.get();
  std::unordered_set<std::uint64_t> removed;
  const auto change = [&](doc::EntityStore& s) { return fold ? fold_store(s, kept, removed) : settings_store(s); };
  bool changed = carries(d.model_space) && change(copy.model_space);
  for (std::size_t i = 0; i < d.layouts.size(); ++i)
    if (carries(d.layouts[i].entities)) changed = change(copy.layouts.records_mut()[i].entities) || changed;
  for (const auto& name : blocks)
    if (doc::Block* b = copy.blocks.block_mut(name)) changed = change(b->entities) || changed;
  if (!changed) return std::nullopt;
  return copy;
}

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
  const auto m = doc::effective_attrib_multiline(a);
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
