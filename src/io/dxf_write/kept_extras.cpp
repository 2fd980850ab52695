#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#include <algorithm>
#include <limits>

#include "base/real_text.hpp"
#include "base/strings.hpp"
#include "io/dxf_read/kept_views.hpp"
#include "io/dxf_write/kept_merge.hpp"

namespace ovik::io {

void write_kept_acds_data(std::vector<DxfTag>& tags, const doc::Drawing& d, bool release_2013_or_later) {
  if (!release_2013_or_later || !d.objects || d.objects->acds_groups.empty()) return;
  const auto& kept = d.objects->acds_groups;
  std::unordered_set<std::string> written;
  for (const auto& t : tags)
    if (t.code == 5) written.insert(doc::normalize_handle_text(dxf::dxf_value_to_string(t.value)));
  // A record of a table record, block or named object written under a new handle follows it.
  std::map<doc::HandleContext, std::string> identities;
  {
    std::vector<RawRecord> tables, blocks, objects;
    std::string section;
    for (auto& r : split_indexed_records(tags)) {
      if (r.kind == "SECTION") {
        section = record_identity_name(r.groups);
        continue;
      }
      if (r.kind == "ENDSEC") section.clear();
      else if (section == "TABLES") tables.push_back(std::move(r));
      else if (section == "BLOCKS") blocks.push_back(std::move(r));
      else if (section == "OBJECTS") objects.push_back(std::move(r));
    }
    for (const auto& [h, ctx] : build_handle_context_index(tables, blocks, objects)) identities.try_emplace(ctx, h);
  }
  auto written_as = [&](std::string_view old) -> std::optional<std::string> {
    const std::string n = doc::normalize_handle_text(old);
    if (const auto h = doc::parse_handle_hex(n)) {
      const auto& sc = d.objects->source_contexts;
      if (const auto it = sc.find(h->value); it != sc.end()) {
        const auto w = identities.find(it->second);
        if (w == identities.end()) return std::nullopt;
        return w->second;
      }
    }
    if (written.contains(n)) return n;
    return std::nullopt;
  };
  std::vector<DxfTag> section;
  section.emplace_back(0, DxfValue::from_text("SECTION"));
  section.emplace_back(2, DxfValue::from_text("ACDSDATA"));
  std::size_t i = 0;
  for (; i < kept.size() && kept[i].code != 0; ++i) section.push_back(typed_tag_from_raw(kept[i].code, kept[i].text));
  std::size_t records = 0;
  while (i < kept.size()) {
    std::size_t j = i + 1;
    while (j < kept.size() && kept[j].code != 0) ++j;
    bool write = true;
    std::size_t ref = j;
    std::optional<std::string> target;
    if (base::iequals_ascii(base::trim(kept[i].text), "ACDSRECORD")) {
      for (ref = i + 1; ref < j && kept[ref].code != 320; ++ref) {}
      if (ref < j) target = written_as(kept[ref].text);
      write = target.has_value();
      if (write) ++records;
    }
    if (write)
      for (std::size_t k = i; k < j; ++k)
        section.push_back(k == ref ? DxfTag(320, DxfValue::from_text(*target)) : typed_tag_from_raw(kept[k].code, kept[k].text));
    i = j;
  }
  if (records == 0) return;
  section.emplace_back(0, DxfValue::from_text("ENDSEC"));
  insert_section_before_eof(tags, section);
}

namespace {

// The integer of the group at `i` when it has the code: its text a plain signed decimal.
std::optional<std::int64_t> tag_int_at(std::span<const DxfTag> w, std::size_t i, std::int32_t code) {
  if (i >= w.size() || w[i].code != code) return std::nullopt;
  return base::parse_int_text(base::trim(dxf::dxf_value_to_string(w[i].value)));
}

constexpr std::int64_t kMaxConstraintCount = 100000;
constexpr std::int64_t kConstraintBudget = 10000000;

struct ConstraintEntry {
  std::size_t at = 0;
  std::size_t length = 0;
  bool id_first = false;
};

// The entry of id `id` at `i`: 90 id, 70 flag, 90 count, references; or 90 id, 90 count,
// references, 70 flag. Every reference names an id of the group (or none).
std::optional<ConstraintEntry> parse_constraint_entry(std::span<const DxfTag> w, std::size_t i, std::int64_t id,
                                                      const std::unordered_set<std::int64_t>& ids,
                                                      std::int64_t& budget) {
  if (tag_int_at(w, i, 90) != id || i + 1 >= w.size()) return std::nullopt;
  const bool id_first = w[i + 1].code == 70;
  const std::size_t count_at = id_first ? i + 2 : i + 1;
  const auto count = tag_int_at(w, count_at, 90);
  if (!count || *count < 0 || *count > kMaxConstraintCount || static_cast<std::uint64_t>(*count) > ids.size() ||
      *count >= budget)
    return std::nullopt;
  budget -= *count + 1;
  const auto n = static_cast<std::size_t>(*count);
  for (std::size_t k = 0; k < n; ++k) {
    const auto ref = tag_int_at(w, count_at + 1 + k, 90);
    if (!ref || (*ref != 0 && !ids.contains(*ref))) return std::nullopt;
  }
  if (!id_first && !tag_int_at(w, count_at + 1 + n, 70)) return std::nullopt;
  return ConstraintEntry{i, n + 3, id_first};
}

// One constraint group's window: the groups after its subclass marker.
void reorder_constraint_window(std::span<DxfTag> w, bool newer) {
  std::size_t j = 0;
  while (j < w.size() && w[j].code != 360) ++j;
  if (j == w.size()) return;
  const auto in_range = [](std::optional<std::int64_t> v) { return v && *v >= 0 && *v <= kMaxConstraintCount; };
  const auto h = tag_int_at(w, j + 1, 90);
  if (!in_range(h)) return;
  const auto hs = static_cast<std::size_t>(*h);
  if (!tag_int_at(w, j + hs + 2, 90) || !tag_int_at(w, j + hs + 3, 90)) return;
  const auto jn = tag_int_at(w, j + hs + 4, 90);
  if (!in_range(jn)) return;
  const auto js = static_cast<std::size_t>(*jn);
  if (!tag_int_at(w, j + hs + js + 5, 290)) return;
  const auto n = tag_int_at(w, j + hs + js + 6, 90);
  if (!in_range(n)) return;
  std::size_t p = j + hs + js + 7;
  std::vector<std::int64_t> order;
  std::unordered_set<std::int64_t> ids;
  for (std::int64_t k = 0; k < *n; ++k) {
    if (p >= w.size() || w[p].code != 1) return;
    const auto id = tag_int_at(w, p + 1, 90);
    if (!id) return;
    order.push_back(*id);
    ids.insert(*id);
    p += 2;
  }
  std::int64_t budget = kConstraintBudget;
  std::size_t s = p;
  std::vector<ConstraintEntry> entries;
  for (const std::int64_t id : order) {
    if (s >= w.size()) return;
    std::optional<ConstraintEntry> found;
    for (std::size_t i = s; i < w.size() && !found; ++i)
      if (parse_constraint_entry(w, i, id, ids, budget)) found = parse_constraint_entry(w, i, id, ids, budget);
    if (!found) return;
    entries.push_back(*found);
    s = found->at + found->length;
  }
  for (const auto& e : entries) {
    const auto first = w.begin() + static_cast<std::ptrdiff_t>(e.at + 1);
    const auto last = w.begin() + static_cast<std::ptrdiff_t>(e.at + e.length);
    if (e.id_first && newer) std::rotate(first, first + 1, last);
    else if (!e.id_first && !newer) std::rotate(first, last - 1, last);
  }
}

}  // namespace

void reorder_constraint_group_entries(std::vector<DxfTag>& tags, bool newer) {
  // The records that start in [from, to), each reordered within itself: ranges of a long list
  // touch no group of one another and go on all cores.
  const auto reorder = [&](std::size_t from, std::size_t to) {
    std::size_t i = from;
    while (i < to && tags[i].code != 0) ++i;
    while (i < to) {
      std::size_t end = i + 1;
      while (end < tags.size() && tags[end].code != 0) ++end;
      // The type is read in place: a copy of every record's type would cost more than the pass.
      const bool group =
          end > i + 1 &&
          base::iequals_ascii(base::trim(tags[i].value.is_text() ? tags[i].value.text()
                                                                 : std::string_view(dxf::dxf_value_to_string(tags[i].value))),
                              "ACDBASSOC2DCONSTRAINTGROUP");
      if (group) {
        std::size_t m = i + 1;
        while (m < end && !(tags[m].code == 100 && base::iequals_ascii(base::trim(dxf::dxf_value_to_string(tags[m].value)),
                                                                        "AcDbAssoc2dConstraintGroup")))
          ++m;
        if (m < end) {
          std::size_t wend = m + 1;
          while (wend < end && tags[wend].code != 100 && tags[wend].code < 1000) ++wend;
          if (wend > m + 1) reorder_constraint_window(std::span<DxfTag>(tags.data() + m + 1, wend - m - 1), newer);
        }
      }
      i = end;
    }
  };
  constexpr std::size_t kGroupsPerRange = std::size_t(1) << 16;
  if (tags.size() < 4 * kGroupsPerRange || tbb::this_task_arena::max_concurrency() < 2) {
    reorder(0, tags.size());
    return;
  }
  tbb::parallel_for(tbb::blocked_range<std::size_t>(0, tags.size(), kGroupsPerRange),
                    [&](const tbb::blocked_range<std::size_t>& r) { reorder(r.begin(), r.end()); });
}

void adjust_render_settings_version(std::vector<DxfTag>& tags, std::optional<std::uint8_t> source,
                                    std::uint8_t target) {
  if (!source || *source == target || tags.empty()) return;
  std::string type;
  bool flag = false;
  for (auto& t : tags) {
    if (t.code == 0) {
      type = base::to_ascii_upper(base::trim(dxf::dxf_value_to_string(t.value)));
      flag = false;
      continue;
    }
    const bool settings = type == "RENDERSETTINGS" || type == "MENTALRAYRENDERSETTINGS" || type == "RAPIDRTRENDERSETTINGS";
    if (t.code == 100 && settings) {
      flag = base::iequals_ascii(base::trim(dxf::dxf_value_to_string(t.value)), "AcDbRenderSettings");
    } else if (t.code == 90) {
      if (flag) {
        std::int64_t s = 0, d = 0;
        if (type == "RAPIDRTRENDERSETTINGS") {
          s = *source == 4 ? -1 : 0;
          d = target == 4 ? -1 : 0;
        } else {
          s = *source >= 4 ? 1 : 0;
          d = target >= 4 ? 1 : 0;
        }
        const std::int64_t v = dxf::dxf_value_as_i64(t.value);
        std::int64_t r = 0;
        if (__builtin_sub_overflow(v, s, &r)) r = s > 0 ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
        std::int64_t out = 0;
        if (__builtin_add_overflow(r, d, &out)) out = d > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
        t = DxfTag(90, DxfValue::from_integer(out));
      }
      flag = false;
    }
  }
}

}  // namespace ovik::io

#include "io/dxf_read/kept_views.hpp"
#include "io/dxf_write/seams.hpp"

namespace ovik::io {
namespace {

bool is_proxy_marker(const DxfTag& t) {
  if (t.code != 100) return false;
  const std::string lower = base::to_ascii_lower(base::trim(dxf::dxf_value_to_string(t.value)));
  return lower.size() > 8 && lower.starts_with("acdbproxy");
}

void adapt_proxy_record(std::span<const DxfTag> rec, std::uint8_t release, std::vector<DxfTag>& out) {
  std::size_t marker = 0;
  while (marker < rec.size() && !is_proxy_marker(rec[marker])) ++marker;
  if (marker == rec.size()) {
    out.insert(out.end(), rec.begin(), rec.end());
    return;
  }
  out.insert(out.end(), rec.begin(), rec.begin() + static_cast<std::ptrdiff_t>(marker) + 1);
  const auto after = rec.subspan(marker + 1);
  std::optional<std::uint32_t> r;
  const auto find = [&](std::int32_t code) -> const DxfTag* {
    for (const auto& t : after)
      if (t.code == code) return &t;
    return nullptr;
  };
  if (const auto* g95 = find(95)) {
    r = static_cast<std::uint32_t>(dxf::dxf_value_as_i64(g95->value));
  } else if (const auto* g71 = find(71)) {
    std::uint32_t v = static_cast<std::uint32_t>(dxf::dxf_value_as_i64(g71->value)) & 0xFFFFu;
    if (const auto* g97 = find(97)) v |= static_cast<std::uint32_t>(dxf::dxf_value_as_i64(g97->value)) << 16;
    r = v;
  }
  const bool newer_codes = release >= 3;
  bool release_written = false;
  for (const auto& t : after) {
    switch (t.code) {
      case 92:
      case 160: out.emplace_back(newer_codes ? 160 : 92, t.value); break;
      case 93:
      case 161: out.emplace_back(newer_codes ? 161 : 93, t.value); break;
      case 96:
      case 162:
        if (release >= 3) out.emplace_back(162, t.value);
        else if (release == 2) out.emplace_back(96, t.value);
        break;
      case 95:
      case 71:
      case 97:
        if (release_written || !r) break;
        release_written = true;
        if (release >= 5) {
          out.emplace_back(71, DxfValue::from_integer(*r & 0xFFFFu));
          out.emplace_back(97, DxfValue::from_integer(*r >> 16));
        } else {
          out.emplace_back(95, DxfValue::from_integer(*r));
        }
        break;
      default: out.push_back(t);
    }
  }
}

bool is_proxy_head(const DxfTag& t) {
  return t.code == 0 && is_proxy_record_type(dxf::dxf_value_to_string(t.value));
}

}  // namespace

void adapt_proxy_groups_for_version(std::vector<DxfTag>& tags, std::uint8_t release) {
  if (std::none_of(tags.begin(), tags.end(), is_proxy_head)) return;
  std::vector<DxfTag> out;
  out.reserve(tags.size());
  std::size_t i = 0;
  while (i < tags.size() && tags[i].code != 0) out.push_back(tags[i++]);
  while (i < tags.size()) {
    std::size_t j = i + 1;
    while (j < tags.size() && tags[j].code != 0) ++j;
    const std::span<const DxfTag> rec(tags.data() + i, j - i);
    if (is_proxy_head(tags[i])) {
      out.push_back(tags[i]);
      adapt_proxy_record(rec.subspan(1), release, out);
    } else {
      out.insert(out.end(), rec.begin(), rec.end());
    }
    i = j;
  }
  tags = std::move(out);
}

}  // namespace ovik::io
