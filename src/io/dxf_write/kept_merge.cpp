#include "io/dxf_write/kept_merge.hpp"

#include <tbb/blocked_range.h>
#include <tbb/parallel_reduce.h>
#include <tbb/task_arena.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>

#include "base/phase_times.hpp"
#include "base/strings.hpp"
#include "doc/kinds/unknown.hpp"
#include "doc/proxy_graphics.hpp"
#include "io/dxf_read/kept_styles.hpp"
#include "io/dxf_read/kept_views.hpp"
#include "io/dxf_write/enumerate.hpp"
#include "io/handle_set.hpp"
#include "io/dxf_write/seams.hpp"

namespace ovik::io {
namespace {

std::string upper_trim(std::string_view s) { return base::to_ascii_upper(base::trim(s)); }

bool in_ranges(std::int32_t c, std::initializer_list<std::pair<std::int32_t, std::int32_t>> ranges) {
  for (const auto& [a, b] : ranges)
    if (c >= a && c <= b) return true;
  return false;
}

std::optional<std::int64_t> parse_integer(std::string_view text) {
  std::string_view t = base::trim(text);
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  if (t.empty()) return std::nullopt;
  std::int64_t v = 0;
  const auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  if (ec != std::errc() || p != t.data() + t.size()) return std::nullopt;
  return v;
}

std::optional<double> parse_real(std::string_view text) {
  std::string_view t = base::trim(text);
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  if (t.empty()) return std::nullopt;
  for (const char ch : t)
    if (!(std::isdigit(static_cast<unsigned char>(ch)) || ch == '.' || ch == '-' || ch == '+' || ch == 'e' || ch == 'E'))
      return std::nullopt;
  double v = 0;
  const auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  if (ec != std::errc() || p != t.data() + t.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

std::string text_of(const DxfTag& t) { return dxf::dxf_value_to_string(t.value); }

// A handle group's value without copying its text.
std::optional<doc::Handle> handle_of(const DxfTag& t) {
  if (t.value.is_text()) return doc::parse_handle_hex(t.value.text());
  return doc::parse_handle_hex(text_of(t));
}

}  // namespace

DxfTag typed_tag_from_raw(std::int32_t code, std::string_view text) {
  if (in_ranges(code, {{10, 59}, {110, 149}, {210, 239}, {460, 469}, {1010, 1059}}))
    if (const auto v = parse_real(text)) return DxfTag(code, DxfValue::from_real(*v));
  if (in_ranges(code, {{60, 79}, {90, 99}, {160, 179}, {270, 289}, {370, 389}, {400, 409}, {420, 429}, {440, 459},
                       {1060, 1071}}))
    if (const auto v = parse_integer(text)) return DxfTag(code, DxfValue::from_integer(*v));
  if (in_ranges(code, {{290, 299}}))
    if (const auto v = parse_integer(text)) return DxfTag(code, DxfValue::from_bool(*v != 0));
  if (in_ranges(code, {{310, 319}, {1004, 1004}})) return DxfTag(code, DxfValue::from_binary(base::trim(text)));
  return DxfTag(code, DxfValue::from_text(text));
}

std::optional<std::string> remap_handle(const KeptHandleMap& m, std::string_view text) {
  const std::string n = doc::normalize_handle_text(text);
  if (n.empty() || n == "0") return std::string("0");
  if (m.renumbered.contains(n)) {
    const auto it = m.renumbering.find(n);
    if (it == m.renumbering.end()) return std::nullopt;
    return it->second;
  }
  const auto h = doc::parse_handle_hex(n);
  if (!h || h->value == 0) return std::nullopt;
  if (m.store) {
    const doc::HandleContext* ctx = nullptr;
    if (const auto r = m.store->referenced_contexts.find(h->value); r != m.store->referenced_contexts.end()) ctx = &r->second;
    else if (const auto s = m.store->source_contexts.find(h->value); s != m.store->source_contexts.end()) ctx = &s->second;
    if (ctx) {
      const auto w = m.written_identities.find(*ctx);
      if (w == m.written_identities.end()) return std::nullopt;
      return w->second;
    }
  }
  if (m.holds_entity(h->value)) return n;
  return std::nullopt;
}

namespace {

DxfTag remap_group(const KeptHandleMap& m, const doc::RawDxfTag& g) {
  if (is_handle_reference_code(g.code)) return DxfTag(g.code, DxfValue::from_text(remap_handle(m, g.text).value_or("0")));
  return typed_tag_from_raw(g.code, g.text);
}

struct AssocDependencies {
  std::size_t count_index = 0;
  std::size_t count = 0;
};

std::optional<AssocDependencies> assoc_action_dependencies(std::span<const doc::RawDxfTag> g) {
  std::size_t m = 0;
  while (m < g.size() && !(g[m].code == 100 && base::iequals_ascii(base::trim(g[m].text), "AcDbAssocAction"))) ++m;
  if (m == g.size() || m + 7 >= g.size()) return std::nullopt;
  constexpr std::int32_t codes[] = {90, 90, 330, 360, 90, 90, 90};
  for (std::size_t k = 0; k < 7; ++k)
    if (g[m + 1 + k].code != codes[k]) return std::nullopt;
  const auto n = parse_integer(g[m + 7].text);
  if (!n || *n < 0 || m + 8 + static_cast<std::size_t>(*n) > g.size()) return std::nullopt;
  for (std::size_t k = m + 8; k < m + 8 + static_cast<std::size_t>(*n); ++k)
    if (g[k].code != 330 && g[k].code != 360) return std::nullopt;
  return AssocDependencies{m + 7, static_cast<std::size_t>(*n)};
}

}  // namespace

void rewrite_record_groups(const KeptHandleMap& m, std::string_view kind, std::span<const doc::RawDxfTag> groups,
                           std::vector<DxfTag>& out) {
  out.emplace_back(0, DxfValue::from_text(kind));
  const bool dictionary = kind == "DICTIONARY" || kind == "ACDBDICTIONARYWDFLT";
  const auto deps = assoc_action_dependencies(groups);
  for (std::size_t i = 0; i < groups.size();) {
    const auto& g = groups[i];
    if (g.code == 102 && base::trim(g.text).starts_with('{')) {
      std::size_t end = i + 1;
      while (end < groups.size() && groups[end].code != 102) ++end;
      const bool handles_only = std::all_of(groups.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                                            groups.begin() + static_cast<std::ptrdiff_t>(end),
                                            [](const doc::RawDxfTag& t) { return is_handle_reference_code(t.code); });
      if (!handles_only) {
        out.push_back(typed_tag_from_raw(g.code, g.text));
        ++i;
        continue;
      }
      std::string name(base::trim(g.text));
      while (!name.empty() && name.front() == '{') name.erase(0, 1);
      const std::int32_t code = end > i + 1 ? groups[end - 1].code : 330;
      std::vector<std::string> members;
      for (std::size_t k = i + 1; k < end; ++k)
        if (auto r = remap_handle(m, groups[k].text); r && *r != "0") members.push_back(std::move(*r));
      if (!members.empty()) {
        out.emplace_back(102, DxfValue::from_text("{" + name));
        for (auto& h : members) out.emplace_back(code, DxfValue::from_text(h));
        out.emplace_back(102, DxfValue::from_text("}"));
      }
      i = end;
      if (i < groups.size() && base::trim(groups[i].text) == "}") ++i;
      continue;
    }
    if (dictionary && g.code == 3 && i + 1 < groups.size() && (groups[i + 1].code == 350 || groups[i + 1].code == 360)) {
      const auto r = remap_handle(m, groups[i + 1].text);
      if (r && *r != "0") {
        out.push_back(typed_tag_from_raw(g.code, g.text));
        out.emplace_back(groups[i + 1].code, DxfValue::from_text(*r));
      }
      i += 2;
      continue;
    }
    if (deps && i == deps->count_index) {
      std::vector<DxfTag> kept;
      for (std::size_t k = i + 1; k < i + 1 + deps->count; ++k)
        if (auto r = remap_handle(m, groups[k].text)) kept.emplace_back(groups[k].code, DxfValue::from_text(*r));
      out.emplace_back(90, DxfValue::from_integer(static_cast<std::int64_t>(kept.size())));
      for (auto& t : kept) out.push_back(std::move(t));
      i += 1 + deps->count;
      continue;
    }
    if (g.code == 5) out.emplace_back(5, DxfValue::from_text(remap_handle(m, g.text).value_or("0")));
    else out.push_back(remap_group(m, g));
    ++i;
  }
}

std::optional<std::int64_t> proxy_class_id(std::span<const doc::RawDxfTag> groups) {
  bool in_app = false;
  for (const auto& g : groups) {
    if (g.code >= 1000) break;
    if (g.code == 102) {
      in_app = base::trim(g.text).starts_with('{');
      continue;
    }
    if (!in_app && g.code == 91) return parse_integer(g.text);
  }
  return std::nullopt;
}

template <class G>
bool proxy_has_data_of(std::span<const G> groups) {
  bool sub = false;
  for (const auto& g : groups) {
    std::string_view text;
    if constexpr (std::is_same_v<G, doc::DxfGroup>) text = g.value;
    else text = g.text;
    if (g.code == 100) {
      const std::string lower = base::to_ascii_lower(base::trim(text));
      sub = sub || (lower.size() > 8 && lower.starts_with("acdbproxy"));
    } else if (sub && (g.code == 96 || g.code == 162)) {
      if (parse_integer(text).value_or(0) >= 1) return true;
    }
  }
  return false;
}

bool proxy_has_data(std::span<const doc::DxfGroup> groups) { return proxy_has_data_of(groups); }
bool proxy_has_data(std::span<const doc::RawDxfTag> groups) { return proxy_has_data_of(groups); }

// ---- unmodelled entities -------------------------------------------------------------------

namespace {

bool carries_inline_solid(std::span<const doc::DxfGroup> tags) {
  const bool has_100 = std::any_of(tags.begin(), tags.end(), [](const doc::DxfGroup& g) { return g.code == 100; });
  bool after = !has_100;
  for (const auto& g : tags) {
    if (g.code >= 1000) break;
    if (g.code == 100) after = after || base::trim(g.value) == "AcDbModelerGeometry";
    else if (after && (g.code == 1 || g.code == 3)) return true;
  }
  return false;
}

}  // namespace

std::unordered_set<std::uint64_t> acds_solid_handles(const doc::KeptRecordStore* store) {
  std::unordered_set<std::uint64_t> out;
  if (!store) return out;
  for (const auto& g : store->acds_groups)
    if (g.code == 320)
      if (const auto h = doc::parse_handle_hex(g.text); h && h->value) out.insert(h->value);
  return out;
}

void write_unknown_record(DxfTagWriter& w, const doc::Drawing& d, const doc::Entity& e, std::string_view owner,
                          bool paper_space, const DxfWriteContext& ctx) {
  const auto& u = *doc::kind_if<doc::Unknown>(e.kind);
  const std::string type = base::to_ascii_upper(u.dxf_type);
  static constexpr std::string_view kStructural[] = {"EOF",    "TABLE",  "BLOCK",  "CLASS",  "ENDSEC", "ENDTAB",
                                                     "ENDBLK", "SEQEND", "VERTEX", "ATTRIB", "SECTION"};
  if (type.empty() || base::trim(u.dxf_type) != u.dxf_type ||
      std::find(std::begin(kStructural), std::end(kStructural), type) != std::end(kStructural)) {
    note_unwritten(w, UnwrittenReason::KeptEntity, u.dxf_type, e.handle);
    return;
  }
  // The members of a sequence are never written as records of their own, so a head that says
  // members follow (66 = 1) would end the file's sequence without them: it goes with its members.
  if (std::any_of(u.tags.begin(), u.tags.end(), [](const doc::DxfGroup& g) {
        return g.code == 66 && base::trim(g.value) == "1";
      })) {
    note_unwritten(w, UnwrittenReason::KeptEntity, u.dxf_type, e.handle);
    return;
  }
  // A solid's modeller data is either inline (before 2013) or in the ACDSDATA section (2013 on).
  if (type == "BODY" || type == "REGION" || type == "3DSOLID") {
    const bool in_acds = acds_solid_handles(d.objects.get()).contains(e.handle.value);
    const bool inline_data = carries_inline_solid(u.tags);
    const bool acds_written = ctx.target >= 4;
    if ((acds_written && !in_acds && inline_data) || (!acds_written && in_acds && !inline_data)) {
      note_unwritten(w, UnwrittenReason::KeptEntity, u.dxf_type, e.handle);
      return;
    }
  }
  // Proxy data of the newer form needs 2007 or later (or the DWG bridge).
  if (is_proxy_record_type(type) && !(ctx.target >= 2 || ctx.for_dwg) && proxy_has_data(u.tags)) {
    note_unwritten(w, UnwrittenReason::KeptEntity, u.dxf_type, e.handle);
    return;
  }
  // A proxy's graphics name layers by table position: they follow the layer table written.
  std::optional<std::vector<doc::DxfGroup>> rebuilt;
  if (type == "ACAD_PROXY_ENTITY") {
    std::vector<std::string> written_layers;
    written_layers.reserve(d.layers.size());
    for (const auto& l : d.layers) written_layers.push_back(l.name);
    rebuilt = doc::remap_proxy_layer_indices(u, d.layer_name_list, written_layers);
  }
  const std::vector<doc::DxfGroup>& groups = rebuilt ? *rebuilt : u.tags;
  const std::size_t start = w.tags.size();
  write_text_group(w, 0, u.dxf_type);
  write_handle_group(w, 5, e.handle.value);
  write_text_group(w, 330, owner);
  bool layer = false, space_flag = false, seen_100 = false, owner_skipped = false;
  bool in_app = false;
  for (const auto& g : groups) {
    if (g.code >= 1000) break;
    if (g.code == 102) {
      const std::string_view t = base::trim(g.value);
      in_app = !t.empty() && t.front() == '{';
      continue;
    }
    if (in_app || g.code == 5 || g.code == 67) continue;
    if (g.code == 8) {
      write_text_group(w, 8, e.common.layer);
      layer = true;
      continue;
    }
    if (g.code == 330 && !seen_100 && !owner_skipped) {
      owner_skipped = true;
      continue;
    }
    if (g.code == 100) seen_100 = true;
    w.tags.push_back(typed_tag_from_raw(g.code, g.value));
    if (g.code == 100 && paper_space && !space_flag && base::trim(g.value) == "AcDbEntity") {
      write_int_group(w, 67, 1);
      space_flag = true;
    }
  }
  std::vector<DxfTag> missing;
  if (paper_space && !space_flag) missing.emplace_back(67, DxfValue::from_integer(1));
  if (!layer) missing.emplace_back(8, DxfValue::from_text(e.common.layer));
  w.tags.insert(w.tags.begin() + static_cast<std::ptrdiff_t>(start + 3), missing.begin(), missing.end());
}

}  // namespace ovik::io

// ---- the merge -------------------------------------------------------------------------------

namespace ovik::io {
namespace {

// One record of the written list; the views point into the list's texts.
struct Span {
  std::string_view section;
  std::string_view kind;
  std::size_t start = 0, end = 0;  // code-0 index, one past the last group
};

// The records in list order; with `until`, the indexing stops where that section begins. The
// records of `skip` (a range of whole records) are passed over.
std::vector<Span> index_written_records(const std::vector<DxfTag>& tags, std::string_view until = {},
                                        std::optional<std::pair<std::size_t, std::size_t>> skip = std::nullopt) {
  std::vector<Span> out;
  std::string_view section;
  std::size_t i = 0;
  while (i < tags.size() && tags[i].code != 0) ++i;
  while (i < tags.size()) {
    if (skip && i == skip->first && skip->second > i) {
      i = skip->second;
      continue;
    }
    std::size_t j = i + 1;
    while (j < tags.size() && tags[j].code != 0) ++j;
    Span s{{}, tags[i].value.text(), i, j};
    if (s.kind == "SECTION") {
      section = {};
      for (std::size_t k = i + 1; k < j; ++k)
        if (tags[k].code == 2) {
          section = tags[k].value.text();
          break;
        }
      if (!until.empty() && section == until) break;
    }
    s.section = section;
    if (s.kind == "ENDSEC") section = {};
    out.push_back(s);
    i = j;
  }
  return out;
}

bool is_entity_record(const Span& s) {
  return s.section == "ENTITIES" || (s.section == "BLOCKS" && s.kind != "BLOCK" && s.kind != "ENDBLK");
}

// A record's own handle read fast: its first group 5 or 105.
std::optional<std::uint64_t> own_handle(TagSpan body) {
  for (const auto& t : body) {
    if (t.code >= 1000) break;
    if (t.code == 5 || t.code == 105) {
      const auto h = doc::parse_handle_hex(t.value.is_text() ? t.value.text() : std::string_view());
      return h ? std::optional(h->value) : std::nullopt;
    }
  }
  return std::nullopt;
}

TagSpan body_of(const std::vector<DxfTag>& tags, const Span& s) {
  return TagSpan(tags).subspan(s.start + 1, s.end - s.start - 1);
}

std::vector<RawRecord> section_records(const std::vector<DxfTag>& tags, const std::vector<Span>& spans,
                                       std::string_view section) {
  std::vector<RawRecord> out;
  for (const auto& s : spans)
    if (s.section == section && s.kind != "SECTION" && s.kind != "ENDSEC")
      out.push_back(RawRecord{std::string(s.kind), s.start, body_of(tags, s)});
  return out;
}

std::vector<doc::RawDxfTag> raw_groups_of(const doc::KeptRecord& r) {
  std::vector<doc::RawDxfTag> out;
  out.reserve(r.groups.size());
  for (const auto& g : r.groups) out.push_back(doc::RawDxfTag{g.value, g.code});
  return out;
}

std::optional<std::string> owner_of(std::span<const doc::DxfGroup> groups) {
  bool in_app = false;
  for (const auto& g : groups) {
    if (g.code >= 1000) break;
    if (g.code == 102) {
      in_app = base::trim(g.value).starts_with('{');
      continue;
    }
    if (!in_app && g.code == 330) return doc::normalize_handle_text(g.value);
  }
  return std::nullopt;
}

// An associative action whose dependency list cannot be read: what it names is left alone.
bool is_opaque_assoc_action(std::span<const doc::RawDxfTag> g) {
  for (const auto& t : g) {
    if (t.code >= 1000) break;
    if (t.code == 100 && base::iequals_ascii(base::trim(t.text), "AcDbAssocAction"))
      return !assoc_action_dependencies(g).has_value();
  }
  return false;
}

// The object an associative dependency depends on: the first owner-code group of its
// dependency part. None for a record that is no dependency or names nothing.
std::optional<std::string> assoc_dependency_target(std::span<const doc::RawDxfTag> g) {
  std::size_t i = 0;
  for (; i < g.size() && g[i].code < 1000; ++i)
    if (g[i].code == 100 && base::iequals_ascii(base::trim(g[i].text), "AcDbAssocDependency")) break;
  if (i >= g.size() || g[i].code >= 1000) return std::nullopt;
  for (++i; i < g.size() && g[i].code < 1000 && g[i].code != 100; ++i)
    if (g[i].code == 330) {
      std::string n = doc::normalize_handle_text(g[i].text);
      if (n.empty() || n == "0") return std::nullopt;
      return n;
    }
  return std::nullopt;
}

// The handle allocator of the merge: above every handle of the list and the list's $HANDSEED.
// What the handle groups (5 and 105) of a written list hold: the highest handle, whether that is
// the very last handle value, and where $HANDSEED's value stands. A list of millions of groups
// is read in ranges on all cores.
struct HandleGroupsScan {
  std::uint64_t top = 0;  // the highest handle of a record, $HANDSEED not counted
  bool any = false;       // some record carries a handle
  std::optional<std::size_t> seed;  // the first $HANDSEED value
  std::uint64_t below_seeds = 0;    // one below the highest $HANDSEED value (0 for none)

  void join(const HandleGroupsScan& later) {
    if (later.any) {
      top = any ? std::max(top, later.top) : later.top;
      any = true;
    }
    if (!seed) seed = later.seed;
    below_seeds = std::max(below_seeds, later.below_seeds);
  }
};

bool is_handseed_value(std::span<const DxfTag> tags, std::size_t i) {
  return tags[i].code == 5 && i > 0 && tags[i - 1].code == 9 && tags[i - 1].value.text() == "$HANDSEED";
}

HandleGroupsScan scan_handle_groups(std::span<const DxfTag> tags) {
  const auto scan = [&](std::size_t from, std::size_t to) {
    HandleGroupsScan r;
    for (std::size_t i = from; i < to; ++i) {
      const DxfTag& t = tags[i];
      if (t.code != 5 && t.code != 105) continue;
      if (is_handseed_value(tags, i)) {
        if (!r.seed) r.seed = i;
        if (const auto h = handle_of(t); h && h->value > 0) r.below_seeds = std::max(r.below_seeds, h->value - 1);
        continue;
      }
      if (const auto h = handle_of(t)) {
        r.top = r.any ? std::max(r.top, h->value) : h->value;
        r.any = true;
      }
    }
    return r;
  };
  constexpr std::size_t kGroupsPerRange = std::size_t(1) << 16;
  if (tags.size() < 4 * kGroupsPerRange || tbb::this_task_arena::max_concurrency() < 2) return scan(0, tags.size());
  return tbb::parallel_deterministic_reduce(
      tbb::blocked_range<std::size_t>(0, tags.size(), kGroupsPerRange), HandleGroupsScan{},
      [&](const tbb::blocked_range<std::size_t>& r, HandleGroupsScan acc) {
        acc.join(scan(r.begin(), r.end()));
        return acc;
      },
      [](HandleGroupsScan a, const HandleGroupsScan& b) {
        a.join(b);
        return a;
      });
}

// The positions of the groups with the code, in list order.
std::vector<std::size_t> positions_of_code(std::span<const DxfTag> tags, std::int32_t code) {
  const auto scan = [&](std::size_t from, std::size_t to, std::vector<std::size_t>& out) {
    for (std::size_t i = from; i < to; ++i)
      if (tags[i].code == code) out.push_back(i);
  };
  constexpr std::size_t kGroupsPerRange = std::size_t(1) << 16;
  std::vector<std::size_t> out;
  if (tags.size() < 4 * kGroupsPerRange || tbb::this_task_arena::max_concurrency() < 2) {
    scan(0, tags.size(), out);
    return out;
  }
  return tbb::parallel_deterministic_reduce(
      tbb::blocked_range<std::size_t>(0, tags.size(), kGroupsPerRange), std::vector<std::size_t>{},
      [&](const tbb::blocked_range<std::size_t>& r, std::vector<std::size_t> acc) {
        scan(r.begin(), r.end(), acc);
        return acc;
      },
      [](std::vector<std::size_t> a, const std::vector<std::size_t>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
      });
}

// New handles for records the merge adds: above every handle of the list and below its
// $HANDSEED, never one handed out before.
struct MergeHandles {
  std::unordered_set<std::uint64_t> used;
  std::uint64_t next = 1;
  explicit MergeHandles(const std::vector<DxfTag>& tags) {
    const HandleGroupsScan scan = scan_handle_groups(tags);
    const std::uint64_t top = std::max(scan.any ? scan.top : 0, scan.below_seeds);
    next = top == std::numeric_limits<std::uint64_t>::max() ? top : top + 1;
    // Every handle of the list lies at or below `top`, so only the last handle value can be one
    // the counter would meet.
    if (scan.any && scan.top == std::numeric_limits<std::uint64_t>::max()) used.insert(scan.top);
  }
  void add(std::uint64_t h) { used.insert(h); }
  std::optional<std::uint64_t> take() {
    while (next != 0 && used.contains(next)) {
      if (next == std::numeric_limits<std::uint64_t>::max()) return std::nullopt;
      ++next;
    }
    if (next == 0 || used.contains(next)) return std::nullopt;
    used.insert(next);
    const std::uint64_t h = next;
    if (next != std::numeric_limits<std::uint64_t>::max()) ++next;
    return h;
  }
};

// What a written record gets back of what its source record kept.
struct Counterpart {
  const doc::RecordExtras* extras = nullptr;
  std::span<const doc::RawDxfTag> xdata;  // an entity's own kept extended data
  std::span<const doc::DxfGroup> drawing_xdata;  // the extended data the drawing gave the entity
  bool as_read = false;  // the body holds the record as read, with its own kept groups
};

void add_xdata_excluding(const KeptHandleMap& m, std::span<const doc::RawDxfTag> xdata,
                         const std::unordered_set<std::string>& own_apps, std::vector<DxfTag>& out) {
  bool skip = false;
  for (const auto& g : xdata) {
    if (g.code == 1001) {
      skip = own_apps.contains(upper_trim(g.text));
      if (skip) continue;
    }
    if (!skip) out.push_back(remap_group(m, g));
  }
}

// Copies a written record's body, putting back what the model did not carry. For a record the
// merge itself wrote from kept groups (`kept_body`), every handle reference after the owner is
// translated too.
void rewrite_record_body(const KeptHandleMap& m, const Span& span, TagSpan body, const Counterpart& cp,
                         bool kept_body, std::string_view replaced_xdict, std::vector<DxfTag>& out) {
  const bool entity = span.section == "ENTITIES" || (span.section == "BLOCKS" && span.kind != "BLOCK" &&
                                                     span.kind != "ENDBLK");
  std::size_t xstart = body.size();
  for (std::size_t i = 0; i < body.size(); ++i)
    if (body[i].code == 1001) {
      xstart = i;
      break;
    }
  std::size_t part_end = xstart;
  std::size_t first_common = xstart;
  if (entity) {
    for (std::size_t i = 0; i < xstart; ++i)
      if (body[i].code == 100 && base::trim(text_of(body[i])) == "AcDbEntity") {
        part_end = xstart;
        first_common = i + 1;
        for (std::size_t k = i + 1; k < xstart; ++k)
          if (body[k].code == 100) {
            part_end = k;
            break;
          }
        break;
      }
  }
  std::optional<std::size_t> handle_pos;
  std::optional<std::size_t> reactors_open, reactors_close;
  bool own_xdict = false;
  std::unordered_set<std::string> own_reactors, own_apps;
  std::optional<std::string> true_colour;
  bool colour_name = false;
  for (std::size_t i = 0; i < body.size(); ++i) {
    const auto& t = body[i];
    if (i < xstart && (t.code == 5 || t.code == 105) && !handle_pos) handle_pos = i;
    if (t.code == 102) {
      const std::string v(base::trim(text_of(t)));
      if (v == "{ACAD_REACTORS" && !reactors_open) {
        reactors_open = i;
        for (std::size_t k = i + 1; k < body.size() && body[k].code != 102; ++k)
          own_reactors.insert(doc::normalize_handle_text(text_of(body[k])));
      } else if (v == "}" && reactors_open && !reactors_close) {
        reactors_close = i;
      } else if (v == "{ACAD_XDICTIONARY") {
        own_xdict = true;
      }
    }
    if (i < xstart && t.code == 420 && !true_colour) true_colour = text_of(t);
    if (i < xstart && t.code == 430) colour_name = true;
    if (t.code == 1001) own_apps.insert(upper_trim(text_of(t)));
  }
  const doc::RecordExtras* ex = cp.extras;
  std::vector<std::string> add_reactors;
  if (ex)
    for (const auto r : ex->reactors)
      if (auto h = remap_handle(m, doc::handle_hex(doc::Handle{r})); h && *h != "0" && !own_reactors.contains(*h) &&
                                                                     std::find(add_reactors.begin(), add_reactors.end(), *h) == add_reactors.end())
        add_reactors.push_back(*h);
  std::optional<std::string> xdict;
  if (ex && ex->extension_dictionary && !own_xdict)
    if (auto h = remap_handle(m, doc::handle_hex(doc::Handle{*ex->extension_dictionary})); h && *h != "0") xdict = *h;
  const bool mtext = entity && span.kind == "MTEXT";
  auto entity_groups = [&](bool first_part) {
    if (!ex || cp.as_read) return;
    if (first_part && ex->true_color && true_colour && *true_colour == ex->true_color->first && !colour_name)
      out.emplace_back(430, DxfValue::from_text(ex->true_color->second));
    for (const auto& g : ex->extra_groups) {
      const bool material = g.code == 284 || g.code == 347;
      if (first_part ? (!mtext || material) : (mtext && !material)) out.push_back(remap_group(m, g));
    }
  };
  auto xdata = [&] {
    // The drawing's own extended data of an entity (set by a command, a tool or Lisp) names
    // handles of the drawing as it is: written as it stands, and an application it holds is not
    // written again from what the file read kept.
    std::unordered_set<std::string> taken = own_apps;
    bool skip = false;
    for (const auto& g : cp.drawing_xdata) {
      if (g.code == 1001) {
        const std::string app = upper_trim(g.value);
        skip = own_apps.contains(app);
        if (!skip) taken.insert(app);
      }
      if (!skip && g.code >= 1000) out.push_back(typed_tag_from_raw(g.code, g.value));
    }
    if (ex) add_xdata_excluding(m, ex->xdata, taken, out);
    add_xdata_excluding(m, cp.xdata, taken, out);
  };
  const std::size_t xdict_pos = reactors_close ? *reactors_close : handle_pos.value_or(body.size());
  // The colour number read beside a true colour goes back while the record carries that colour.
  std::optional<std::size_t> colour_number_at;
  if (ex && ex->colour_number && !cp.as_read && true_colour &&
      parse_integer(*true_colour) == parse_integer(ex->colour_number->second)) {
    const std::size_t from = entity ? first_common : 0;
    for (std::size_t j = from; j < (entity ? part_end : xstart); ++j)
      if (body[j].code == 62) {
        colour_number_at = j;
        break;
      }
  }
  bool owner_seen = false;
  for (std::size_t j = 0; j < body.size(); ++j) {
    if (colour_number_at && j == *colour_number_at) {
      if (const auto kept = parse_integer(ex->colour_number->first)) {
        const std::int64_t written = dxf::dxf_value_as_i64(body[j].value);
        out.emplace_back(62, DxfValue::from_integer(written < 0 ? -std::abs(*kept) : std::abs(*kept)));
        continue;
      }
    }
    if (j == part_end) entity_groups(true);
    if (j == xstart) {
      entity_groups(false);
      xdata();
    }
    const auto& t = body[j];
    if (reactors_close && j == *reactors_close)
      for (const auto& r : add_reactors) out.emplace_back(330, DxfValue::from_text(r));
    if (kept_body && j < xstart && is_handle_reference_code(t.code) &&
        !(t.code == 330 && !owner_seen && !(reactors_open && j > *reactors_open && (!reactors_close || j < *reactors_close)))) {
      out.emplace_back(t.code, DxfValue::from_text(remap_handle(m, text_of(t)).value_or("0")));
    } else {
      if (t.code == 330 && !owner_seen && !(reactors_open && j > *reactors_open && (!reactors_close || j < *reactors_close)))
        owner_seen = true;
      out.push_back(t);
    }
    if (handle_pos && j == *handle_pos && !reactors_open && !add_reactors.empty()) {
      out.emplace_back(102, DxfValue::from_text("{ACAD_REACTORS"));
      for (const auto& r : add_reactors) out.emplace_back(330, DxfValue::from_text(r));
      out.emplace_back(102, DxfValue::from_text("}"));
    }
    if (j == xdict_pos && xdict) {
      out.emplace_back(102, DxfValue::from_text("{ACAD_XDICTIONARY"));
      out.emplace_back(360, DxfValue::from_text(*xdict));
      out.emplace_back(102, DxfValue::from_text("}"));
    }
  }
  if (part_end == body.size()) entity_groups(true);
  if (xstart == body.size()) {
    entity_groups(false);
    xdata();
  }
  (void)replaced_xdict;
}

// A style record the writer wrote for a style the drawing models only in part: while it says
// what the writer made of the file's record, the record as read takes its place under the
// written handle and owner. None when the style has changed since.
std::optional<std::vector<DxfTag>> body_with_kept_settings(const KeptHandleMap& m, TagSpan body,
                                                           const doc::RecordExtras& ex) {
  std::size_t xstart = body.size();
  for (std::size_t i = 0; i < body.size(); ++i)
    if (body[i].code >= 1000) {
      xstart = i;
      break;
    }
  std::size_t first = xstart;
  for (std::size_t i = 0; i < xstart; ++i)
    if (body[i].code == 100) {
      first = i;
      break;
    }
  std::vector<doc::RawDxfTag> written;
  written.reserve(xstart - first);
  for (std::size_t i = first; i < xstart; ++i) written.push_back(doc::RawDxfTag{text_of(body[i]), body[i].code});
  if (!same_style_settings(written, ex.settings_as_written)) return std::nullopt;
  // The styles the record names (text style, block, line type) must be the ones written too:
  // each handle the writer wrote is the translation of the file's one of the same code and rank.
  std::unordered_map<std::int32_t, std::size_t> rank;
  for (const auto& g : written) {
    if (!is_handle_reference_code(g.code)) continue;
    std::size_t k = rank[g.code]++;
    const doc::RawDxfTag* kept = nullptr;
    for (const auto& s : ex.settings)
      if (s.code == g.code && k-- == 0) {
        kept = &s;
        break;
      }
    if (kept && remap_handle(m, kept->text).value_or("0") != doc::normalize_handle_text(g.text)) return std::nullopt;
  }
  std::vector<DxfTag> out(body.begin(), body.begin() + static_cast<std::ptrdiff_t>(first));
  for (const auto& g : ex.settings) out.push_back(remap_group(m, g));
  out.insert(out.end(), body.begin() + static_cast<std::ptrdiff_t>(xstart), body.end());
  return out;
}

const doc::RecordExtras* entity_extras_of(const doc::KeptRecordStore* s, std::uint64_t h) {
  if (!s) return nullptr;
  const auto it = s->entity_extras.find(h);
  return it == s->entity_extras.end() ? nullptr : &it->second;
}

// The entities written from kept groups or carrying kept groups, in drawing order: few of a
// large drawing's, looked for on all cores.
std::vector<const doc::Entity*> entities_with_kept_groups(const doc::Drawing& d) {
  const std::vector<const doc::EntityStore::Chunk*> chunks = drawing_chunks(d);
  const auto scan = [&](std::size_t from, std::size_t to, std::vector<const doc::Entity*> acc) {
    for (std::size_t i = from; i < to; ++i)
      for (const auto& e : chunks[i]->entities())
        if (doc::kind_if<doc::Unknown>(e->kind) || !e->raw_groups().empty() || !e->common.xdata().empty())
          acc.push_back(e.get());
    return acc;
  };
  constexpr std::size_t kChunksPerRange = 16;
  if (chunks.size() < 4 * kChunksPerRange || tbb::this_task_arena::max_concurrency() < 2) return scan(0, chunks.size(), {});
  return tbb::parallel_deterministic_reduce(
      tbb::blocked_range<std::size_t>(0, chunks.size(), kChunksPerRange), std::vector<const doc::Entity*>{},
      [&](const tbb::blocked_range<std::size_t>& r, std::vector<const doc::Entity*> acc) {
        return scan(r.begin(), r.end(), std::move(acc));
      },
      [](std::vector<const doc::Entity*> a, const std::vector<const doc::Entity*>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
      });
}

// The entities a save writes as they were read, with their records as read: those the drawing
// still holds as they were once the read was done (the same entity, or an equal one). Looked
// for on all cores; few of a large drawing's entities are kept as read.
std::unordered_map<std::uint64_t, const doc::AsReadRecords*> unchanged_as_read(const doc::Drawing& d,
                                                                              const doc::KeptRecordStore& store) {
  std::unordered_map<std::uint64_t, const doc::AsReadRecords*> out;
  HandleSet wanted(d.handle_seed);
  std::size_t n = 0;
  for (const auto& [h, e] : store.as_read_entities) {
    wanted.insert(h);
    for (const std::uint64_t a : e.records->also) wanted.insert(a);
    ++n;
  }
  if (n == 0) return out;
  const std::vector<const doc::EntityStore::Chunk*> chunks = drawing_chunks(d);
  using Found = std::vector<const doc::Entity*>;
  const auto scan = [&](std::size_t from, std::size_t to, Found acc) {
    for (std::size_t i = from; i < to; ++i)
      for (const auto& e : chunks[i]->entities())
        if (wanted.contains(e->handle.value)) acc.push_back(e.get());
    return acc;
  };
  constexpr std::size_t kChunksPerRange = 16;
  Found found;
  if (chunks.size() < 4 * kChunksPerRange || tbb::this_task_arena::max_concurrency() < 2) {
    found = scan(0, chunks.size(), {});
  } else {
    found = tbb::parallel_deterministic_reduce(
        tbb::blocked_range<std::size_t>(0, chunks.size(), kChunksPerRange), Found{},
        [&](const tbb::blocked_range<std::size_t>& r, Found acc) { return scan(r.begin(), r.end(), std::move(acc)); },
        [](Found a, const Found& b) {
          a.insert(a.end(), b.begin(), b.end());
          return a;
        });
  }
  std::unordered_map<std::uint64_t, const doc::Entity*> held;
  held.reserve(found.size());
  for (const doc::Entity* e : found) held.emplace(e->handle.value, e);
  const auto same = [](const std::shared_ptr<const doc::Entity>& then, const doc::Entity* now) {
    return now && (then.get() == now || *then == *now);
  };
  for (const auto& [h, ex] : store.as_read_entities) {
    const auto e = held.find(h);
    if (e == held.end() || !same(ex.state, e->second)) continue;
    bool all = ex.also_states.size() == ex.records->also.size();
    for (std::size_t k = 0; all && k < ex.also_states.size(); ++k) {
      const auto a = held.find(ex.records->also[k]);
      all = a != held.end() && same(ex.also_states[k], a->second);
    }
    if (all) out.emplace(h, ex.records.get());
  }
  return out;
}

// The handles of the parts (attributes, vertices, sequence ends) of records as read.
void add_part_handles(const doc::AsReadRecords& r, HandleSet& out) {
  for (std::size_t i = r.head_size; i < r.groups.size(); ++i)
    if (r.groups.code(i) == 0) {
      for (std::size_t k = i + 1; k < r.groups.size() && r.groups.code(k) != 0; ++k)
        if (r.groups.code(k) == 5) {
          if (const auto h = doc::parse_handle_hex(r.groups.text(k))) out.insert(h->value);
          break;
        }
    }
}

// The first group of the code before extended data, trimmed and upper-cased; empty for none.
std::string first_text_of(TagSpan body, std::int32_t code) {
  for (const auto& t : body) {
    if (t.code >= 1000) break;
    if (t.code == code) return upper_trim(text_of(t));
  }
  return {};
}

// What replaces a written entity record and its parts when the entity is written as read.
struct AsReadSubstitute {
  std::string type;
  std::vector<DxfTag> body;   // the entity's record after its code-0 group
  std::vector<DxfTag> parts;  // the records of its parts, each from its code-0 group
};

// The record as read in place of the written one: the written handle, application groups and
// owner, then the groups as read (with the paper-space flag of where the entity stands now),
// then the written extended data; then its parts as read. None when the written record is of
// another type, names another block, or when a handle of the records as read leads nowhere in
// the file being written.
std::optional<AsReadSubstitute> as_read_substitute(const KeptHandleMap& m, std::string_view written_kind,
                                                   TagSpan body, const doc::AsReadRecords& r, bool entity) {
  // A 2D polyline is held as a lightweight one, a polygon mesh as its 3D faces.
  const bool same_type = written_kind == r.type ||
                         ((written_kind == "LWPOLYLINE" || written_kind == "3DFACE") && r.type == "POLYLINE");
  if (!same_type) return std::nullopt;
  std::size_t xstart = body.size();
  for (std::size_t i = 0; i < body.size(); ++i)
    if (body[i].code >= 1000) {
      xstart = i;
      break;
    }
  // The written prefix: the handle, the application groups and the owner.
  std::size_t prefix_end = 0;
  bool in_app = false, paper = false;
  for (std::size_t i = 0; i < xstart; ++i) {
    const auto& t = body[i];
    if (entity && t.code == 67 && dxf::dxf_value_as_i64(t.value) == 1) paper = true;
    if (prefix_end > 0) continue;
    if (t.code == 102) {
      in_app = base::trim(text_of(t)).starts_with('{');
      continue;
    }
    if (!in_app && t.code == 330) prefix_end = i + 1;
    if (!in_app && t.code == 100) prefix_end = i;
  }
  if (prefix_end == 0) return std::nullopt;
  // A block reference, dimension or table stands for its block by name: the written one must
  // name the same block.
  if (r.type == "INSERT" || r.type == "DIMENSION" || r.type == "ACAD_TABLE" || r.type == "ARC_DIMENSION" ||
      r.type == "LARGE_RADIAL_DIMENSION") {
    std::string read_name;
    for (std::size_t i = 0; i < r.head_size; ++i)
      if (r.groups.code(i) == 2) {
        read_name = upper_trim(r.groups.text(i));
        break;
      }
    if (read_name != first_text_of(body.first(xstart), 2)) return std::nullopt;
  }
  auto translated = [&](std::size_t i) -> std::optional<DxfTag> {
    const std::int32_t code = r.groups.code(i);
    const std::string_view text = r.groups.text(i);
    if (!is_handle_reference_code(code)) return typed_tag_from_raw(code, text);
    const auto h = remap_handle(m, text);
    if (!h) return std::nullopt;
    return DxfTag(code, DxfValue::from_text(*h));
  };
  AsReadSubstitute out;
  out.type = r.type;
  out.body.reserve(prefix_end + r.head_size + 1 + (body.size() - xstart));
  out.body.insert(out.body.end(), body.begin(), body.begin() + static_cast<std::ptrdiff_t>(prefix_end));
  bool flag_placed = !paper;
  for (std::size_t i = 0; i < r.head_size; ++i) {
    auto t = translated(i);
    if (!t) return std::nullopt;
    const bool common_marker = t->code == 100 && base::trim(text_of(*t)) == "AcDbEntity";
    out.body.push_back(std::move(*t));
    if (!flag_placed && common_marker) {
      out.body.emplace_back(67, DxfValue::from_integer(1));
      flag_placed = true;
    }
  }
  if (!flag_placed) out.body.insert(out.body.begin() + static_cast<std::ptrdiff_t>(prefix_end), DxfTag(67, DxfValue::from_integer(1)));
  // The written extended data follows, but for the applications the groups as read already
  // carry (a table record's are kept with it).
  std::unordered_set<std::string> read_apps;
  for (std::size_t i = 0; i < r.head_size; ++i)
    if (r.groups.code(i) == 1001) read_apps.insert(upper_trim(r.groups.text(i)));
  bool skip = false;
  for (std::size_t i = xstart; i < body.size(); ++i) {
    if (body[i].code == 1001) skip = read_apps.contains(upper_trim(text_of(body[i])));
    if (!skip) out.body.push_back(body[i]);
  }
  for (std::size_t i = r.head_size; i < r.groups.size(); ++i) {
    if (r.groups.code(i) == 0) {
      out.parts.emplace_back(0, DxfValue::from_text(r.groups.text(i)));
      continue;
    }
    auto t = translated(i);
    if (!t) return std::nullopt;
    out.parts.push_back(std::move(*t));
  }
  return out;
}

// Which table records and blocks the drawing still holds as the read left them, by identity.
class UnchangedRecords {
 public:
  UnchangedRecords(const doc::Drawing& d, const doc::KeptRecordStore& store)
      : d_(d), t_(*store.tables_at_read), store_(store) {}

  bool unchanged(const doc::HandleContext& ctx) {
    const std::string& kind = ctx.context;
    const std::string& n = ctx.name;
    if (kind == "LAYER") return same_record(d_.layers, t_.layers, n);
    if (kind == "LTYPE") return same_record(d_.linetypes, t_.linetypes, n);
    if (kind == "STYLE") return same_record(d_.text_styles, t_.text_styles, n);
    if (kind == "DIMSTYLE") return same_record(d_.dim_styles, t_.dim_styles, n);
    if (kind == "UCS") return same_entry(d_.ucs_list, t_.ucs_list, n);
    if (kind == "VIEW") return same_entry(d_.views, t_.views, n);
    if (kind == "VPORT") {
      // The active viewport says where the drawing was looked at: as read while the drawing's
      // view settings and model space are.
      // The active viewport says where the drawing was looked at from: as read while the view
      // settings it is made from are as read (an edit of model space does not move the view).
      if (n == "*ACTIVE") {
        if (!store_.header_at_read) return false;
        static constexpr std::string_view kViewSettings[] = {"VIEWCTR",  "VIEWSIZE", "SNAPBASE", "SNAPUNIT",
                                                             "GRIDUNIT", "SNAPANG",  "UCSICON",  "UCSORG",
                                                             "UCSXDIR",  "UCSYDIR",  "UCSNAME"};
        for (std::string_view v : kViewSettings) {
          const doc::HeaderValue* now = doc::header_var(d_.header, v);
          const doc::HeaderValue* then = doc::header_var(*store_.header_at_read, v);
          if (!((!now && !then) || (now && then && *now == *then))) return false;
        }
        return d_.viewport_configs == t_.viewport_configs;
      }
      return same_entry(d_.viewport_configs, t_.viewport_configs, n);
    }
    if (kind == "APPID") return true;
    if (kind == "BLOCK_RECORD" || kind == "BLOCK" || kind == "ENDBLK") {
      if (n == "*MODEL_SPACE") return true;
      if (n.starts_with("*PAPER_SPACE")) {
        std::vector<std::string> names;
        for (const auto& l : d_.layouts) names.push_back(l.name);
        return names == t_.layout_names;
      }
      index_blocks();
      const auto a = now_.find(n);
      const auto b = then_.find(n);
      return a != now_.end() && b != then_.end() && a->second == b->second;
    }
    return false;
  }

 private:
  template <class T>
  static bool same_record(const doc::NamedTable<T>& now, const doc::NamedTable<T>& then, std::string_view name) {
    const T* a = now.find(name);
    const T* b = then.find(name);
    return a && b && *a == *b;
  }
  template <class T>
  static bool same_entry(const std::vector<T>& now, const std::vector<T>& then, std::string_view name) {
    const auto find = [&](const std::vector<T>& list) -> const T* {
      const T* found = nullptr;
      for (const auto& r : list)
        if (upper_trim(r.name) == name) {
          if (found) return nullptr;  // two of one name: which is which cannot be told
          found = &r;
        }
      return found;
    };
    const T* a = find(now);
    const T* b = find(then);
    return a && b && *a == *b;
  }
  void index_blocks() {
    if (indexed_) return;
    indexed_ = true;
    for (const auto& [name, b] : d_.blocks) now_.emplace(upper_trim(name), b.get());
    for (const auto& [name, b] : t_.blocks) then_.emplace(upper_trim(name), b.get());
  }

  const doc::Drawing& d_;
  const doc::TablesAtRead& t_;
  const doc::KeptRecordStore& store_;
  bool indexed_ = false;
  std::unordered_map<std::string, const doc::Block*> now_, then_;
};

using ApplicationNames = std::map<std::string, std::string>;  // upper-cased -> as spelled

// The applications the extended data of the groups names.
void add_applications(std::span<const DxfTag> tags, ApplicationNames& apps) {
  for (const std::size_t i : positions_of_code(tags, 1001))
    apps[upper_trim(text_of(tags[i]))] = std::string(base::trim(text_of(tags[i])));
}

// Registers the applications (and those the file read had) in the APPID table of the list, which
// holds the TABLES section, under handles above every handle of the list and above `top`.
void register_applications(std::vector<DxfTag>& out, ApplicationNames apps, const doc::KeptRecordStore* store,
                           std::uint64_t top) {
  if (store)
    for (const auto& a : store->appids) apps.try_emplace(upper_trim(a), a);
  apps.erase("");
  const std::vector<Span> now = index_written_records(out, "BLOCKS");
  std::optional<std::size_t> table;
  for (std::size_t i = 0; i < now.size(); ++i)
    if (now[i].section == "TABLES" && now[i].kind == "TABLE" && record_identity_name(body_of(out, now[i])) == "APPID") {
      table = i;
      break;
    }
  if (!table) return;
  std::optional<std::size_t> endtab;
  std::unordered_set<std::string> registered;
  for (std::size_t i = *table + 1; i < now.size(); ++i) {
    if (now[i].kind == "ENDTAB") {
      endtab = i;
      break;
    }
    if (now[i].kind == "APPID") registered.insert(record_identity_name(body_of(out, now[i])));
  }
  if (!endtab) return;
  const std::string owner = record_links(body_of(out, now[*table])).handle.value_or("0");
  MergeHandles app_handles(out);
  if (top != std::numeric_limits<std::uint64_t>::max()) app_handles.next = std::max(app_handles.next, top + 1);
  std::vector<DxfTag> added;
  std::int64_t n = 0;
  for (const auto& [key, spelling] : apps) {
    if (registered.contains(key)) continue;
    const auto h = app_handles.take();
    if (!h) break;
    added.emplace_back(0, DxfValue::from_text("APPID"));
    added.emplace_back(5, DxfValue::from_text(doc::handle_hex(doc::Handle{*h})));
    added.emplace_back(330, DxfValue::from_text(owner));
    added.emplace_back(100, DxfValue::from_text("AcDbSymbolTableRecord"));
    added.emplace_back(100, DxfValue::from_text("AcDbRegAppTableRecord"));
    added.emplace_back(2, DxfValue::from_text(spelling));
    added.emplace_back(70, DxfValue::from_integer(0));
    ++n;
  }
  if (n == 0) return;
  out.insert(out.begin() + static_cast<std::ptrdiff_t>(now[*endtab].start), added.begin(), added.end());
  for (std::size_t k = now[*table].start + 1; k < now[*table].end; ++k)
    if (out[k].code == 70) {
      out[k] = DxfTag(70, DxfValue::from_integer(dxf::dxf_value_as_i64(out[k].value) + n));
      break;
    }
}

// $HANDSEED above every handle of the list and above `elsewhere`.
void raise_handle_seed(std::vector<DxfTag>& out, std::uint64_t elsewhere = 0) {
  const HandleGroupsScan scan = scan_handle_groups(out);
  const std::uint64_t top = std::max(scan.any ? scan.top : 0, elsewhere);
  const std::uint64_t next = top == std::numeric_limits<std::uint64_t>::max() ? top : top + 1;
  if (scan.seed) {
    const auto v = doc::parse_handle_hex(text_of(out[*scan.seed]));
    if (!v || v->value < next) out[*scan.seed] = DxfTag(5, DxfValue::from_text(doc::handle_hex(doc::Handle{next})));
  }
}

// The first group of code 0 with this text at or after `from`, found on all cores in a long list.
std::optional<std::size_t> find_record(const std::vector<DxfTag>& tags, std::size_t from, std::string_view kind) {
  const auto scan = [&](std::size_t a, std::size_t b) -> std::optional<std::size_t> {
    for (std::size_t i = a; i < b; ++i)
      if (tags[i].code == 0 && tags[i].value.is_text() && tags[i].value.text() == kind) return i;
    return std::nullopt;
  };
  constexpr std::size_t kGroupsPerRange = std::size_t(1) << 16;
  if (from >= tags.size()) return std::nullopt;
  if (tags.size() - from < 4 * kGroupsPerRange || tbb::this_task_arena::max_concurrency() < 2)
    return scan(from, tags.size());
  const std::size_t none = tags.size();
  const std::size_t at = tbb::parallel_reduce(
      tbb::blocked_range<std::size_t>(from, tags.size(), kGroupsPerRange), none,
      [&](const tbb::blocked_range<std::size_t>& r, std::size_t best) {
        if (r.begin() >= best) return best;
        const auto hit = scan(r.begin(), std::min(r.end(), best));
        return hit ? std::min(best, *hit) : best;
      },
      [](std::size_t a, std::size_t b) { return std::min(a, b); });
  if (at == none) return std::nullopt;
  return at;
}

// Where the records of the ENTITIES section stand in a list the writer did not say it of: from
// its first record to its ENDSEC, when it has records.
std::optional<std::pair<std::size_t, std::size_t>> entity_records_of(const std::vector<DxfTag>& tags) {
  for (std::size_t i = 0; i + 1 < tags.size(); ++i) {
    if (tags[i].code != 0 || !tags[i].value.is_text() || tags[i].value.text() != "SECTION") continue;
    if (tags[i + 1].code != 2 || !tags[i + 1].value.is_text() || tags[i + 1].value.text() != "ENTITIES") continue;
    std::size_t first = i + 2;
    while (first < tags.size() && tags[first].code != 0) ++first;
    const std::optional<std::size_t> endsec = find_record(tags, first, "ENDSEC");
    if (!endsec || *endsec <= first) return std::nullopt;
    return std::pair{first, *endsec};
  }
  return std::nullopt;
}

// What the merge needs of the records it leaves in place: the applications their extended data
// names and their highest handle.
struct InPlaceScan {
  ApplicationNames apps;
  std::uint64_t top = 0;
};

InPlaceScan scan_in_place(std::span<const DxfTag> tags) {
  const auto scan = [&](std::size_t from, std::size_t to, InPlaceScan acc) {
    for (std::size_t i = from; i < to; ++i) {
      const DxfTag& t = tags[i];
      if (t.code == 5) {
        if (const auto h = handle_of(t)) acc.top = std::max(acc.top, h->value);
      } else if (t.code == 1001) {
        acc.apps[upper_trim(text_of(t))] = std::string(base::trim(text_of(t)));
      }
    }
    return acc;
  };
  constexpr std::size_t kGroupsPerRange = std::size_t(1) << 16;
  if (tags.size() < 4 * kGroupsPerRange || tbb::this_task_arena::max_concurrency() < 2) return scan(0, tags.size(), {});
  return tbb::parallel_deterministic_reduce(
      tbb::blocked_range<std::size_t>(0, tags.size(), kGroupsPerRange), InPlaceScan{},
      [&](const tbb::blocked_range<std::size_t>& r, InPlaceScan acc) { return scan(r.begin(), r.end(), std::move(acc)); },
      [](InPlaceScan a, const InPlaceScan& b) {
        a.top = std::max(a.top, b.top);
        a.apps.insert(b.apps.begin(), b.apps.end());
        return a;
      });
}

// Registers every application extended data names (and the file read had) in the APPID table,
// then raises $HANDSEED above every handle of the list.
void register_applications_and_seed(std::vector<DxfTag>& out, const doc::KeptRecordStore* store) {
  ApplicationNames apps;
  add_applications(out, apps);
  register_applications(out, std::move(apps), store, 0);
  raise_handle_seed(out);
}

}  // namespace

bool KeptHandleMap::holds_entity(std::uint64_t h) const {
  if (kept_as_written.contains(h)) return true;
  if (in_place_records.empty()) return false;
  std::call_once(in_place_once_, [&] {
    in_place_handles_ = HandleSet(0);
    for (const std::size_t i : positions_of_code(in_place_records, 5))
      if (const auto v = handle_of(in_place_records[i])) in_place_handles_.insert(v->value);
  });
  return in_place_handles_.contains(h);
}

HandleRemap merge_kept_records(std::vector<DxfTag>& tags, const doc::Drawing& d, DxfTagWriter& w,
                               const KeptMergeOptions& opt) {
  const doc::KeptRecordStore* store = d.objects && !d.objects->empty() ? d.objects.get() : nullptr;
  // Entities written from kept groups, and entities carrying kept extended data.
  std::unordered_set<std::uint64_t> unknown;
  std::unordered_map<std::uint64_t, const doc::Entity*> with_xdata;
  for (const doc::Entity* e : entities_with_kept_groups(d)) {
    if (doc::kind_if<doc::Unknown>(e->kind)) unknown.insert(e->handle.value);
    if (!e->raw_groups().empty() || !e->common.xdata().empty()) with_xdata.emplace(e->handle.value, e);
  }
  if (!store && unknown.empty() && with_xdata.empty()) return {};
  // A store that holds only the file's application names and record identities changes no
  // record: only the APPID table and the handle seed are brought up to date.
  const bool records_kept = !unknown.empty() || !with_xdata.empty() ||
                            (store && (store->size() > 0 || !store->classes.empty() || !store->root_entries.empty() ||
                                       !store->entity_extras.empty() || !store->record_extras.empty() ||
                                       !store->as_read_entities.empty()));
  if (!records_kept) {
    register_applications_and_seed(tags, store);
    return {};
  }

  // When no entity record of the ENTITIES section changes, the section's records (most of a big
  // drawing) are neither indexed nor copied: they stay where they are in the written list, the
  // copy holds what comes before and after them, and the list is put together again in place.
  const bool entity_data =
      (store && (!store->entity_extras.empty() || !store->as_read_entities.empty())) || !with_xdata.empty();
  std::optional<std::pair<std::size_t, std::size_t>> in_place;
  if (opt.entities_in_place && !entity_data && unknown.empty()) {
    if (w.entity_records && w.entity_records->first < w.entity_records->second && w.entity_records->second <= tags.size())
      in_place = w.entity_records;
    else
      in_place = entity_records_of(tags);
  }
  base::PhaseTimes times("kept-merge");
  const std::vector<Span> spans = index_written_records(tags, {}, in_place);
  times.lap("index");
  KeptHandleMap m;
  m.store = store;
  m.kept_as_written = HandleSet(d.handle_seed);
  if (in_place) m.in_place_records = std::span<const DxfTag>(tags.data() + in_place->first, in_place->second - in_place->first);
  {
    const auto tables = section_records(tags, spans, "TABLES");
    const auto blocks = section_records(tags, spans, "BLOCKS");
    const auto objects = section_records(tags, spans, "OBJECTS");
    for (const auto& [h, ctx] : build_handle_context_index(tables, blocks, objects))
      m.written_identities.try_emplace(ctx, h);
  }
  // Entities written (by the writer or in place from kept groups) keep their handles.
  std::vector<std::optional<std::uint64_t>> entity_handles(spans.size());
  for (std::size_t i = 0; i < spans.size(); ++i)
    if (is_entity_record(spans[i]))
      if ((entity_handles[i] = own_handle(body_of(tags, spans[i])))) m.kept_as_written.insert(*entity_handles[i]);
  // Entities written as they were read, at the release of the file read: their parts keep the
  // handles they had there.
  std::unordered_map<std::uint64_t, const doc::AsReadRecords*> as_read;
  if (store && !opt.for_dwg && store->source_version &&
      upper_trim(*store->source_version) == dxf::dxf_version_ac_name(dxf::DxfVersion(opt.release))) {
    as_read = unchanged_as_read(d, *store);
    for (const auto& [h, r] : as_read) add_part_handles(*r, m.kept_as_written);
  }

  // Written class names and numbers.
  std::vector<std::string> written_classes;
  for (const auto& s : spans)
    if (s.section == "CLASSES" && s.kind == "CLASS") {
      std::string name;
      for (const auto& t : body_of(tags, s)) {
        if (t.code >= 1000) break;
        if (t.code == 1) {
          name = upper_trim(text_of(t));
          break;
        }
      }
      written_classes.push_back(std::move(name));
    }
  std::unordered_set<std::string> written_class_set(written_classes.begin(), written_classes.end());
  const bool classes_as_read = store && store->all_classes_kept;
  std::vector<const std::vector<doc::RawDxfTag>*> kept_classes;
  std::unordered_map<std::string, std::int64_t> class_numbers;
  auto class_name_of = [](const std::vector<doc::RawDxfTag>& c) -> std::optional<std::string> {
    for (const auto& g : c) {
      if (g.code >= 1000) break;
      if (g.code == 1) return upper_trim(g.text);
    }
    return std::nullopt;
  };
  {
    std::vector<std::string> order;
    if (classes_as_read) {
      for (const auto& c : store->classes) {
        kept_classes.push_back(&c);
        order.push_back(class_name_of(c).value_or(""));
      }
      std::unordered_set<std::string> kept_names(order.begin(), order.end());
      for (const auto& n : written_classes)
        if (!kept_names.contains(n)) order.push_back(n);
    } else {
      order = written_classes;
      if (store)
        for (const auto& c : store->classes) {
          const auto n = class_name_of(c);
          if (!n || written_class_set.contains(*n)) continue;
          kept_classes.push_back(&c);
          order.push_back(*n);
        }
    }
    for (std::size_t i = 0; i < order.size(); ++i) class_numbers.try_emplace(order[i], 500 + static_cast<std::int64_t>(i));
  }
  const bool proxy_data_allowed = opt.release >= 2 || opt.for_dwg;
  auto map_proxy_class = [&](std::optional<std::int64_t> n) -> std::optional<std::int64_t> {
    if (!n || *n < 500 || !store) return std::nullopt;
    const auto i = static_cast<std::uint64_t>(*n - 500);
    if (classes_as_read) return i < store->classes.size() ? std::optional(*n) : std::nullopt;
    if (i >= store->class_names.size()) return std::nullopt;
    const auto it = class_numbers.find(store->class_names[i]);
    if (it == class_numbers.end()) return std::nullopt;
    return it->second;
  };

  // Which kept objects the written file still leads to, and their new handles.
  MergeHandles handles(tags);
  std::vector<const doc::KeptRecord*> to_write;
  std::unordered_map<std::string, std::int64_t> proxy_numbers;
  if (store) {
    std::unordered_map<std::string, const doc::KeptRecord*> by_key;
    std::unordered_map<std::string, std::vector<std::string>> referrers;
    for (const auto& r : store->records()) {
      const std::string k = doc::handle_hex(r.handle);
      by_key.emplace(k, &r);
      m.renumbered.insert(k);
    }
    for (const auto& r : store->records())
      for (const auto& g : r.groups) {
        if (g.code >= 1000) break;
        if (g.code == 360) referrers[doc::normalize_handle_text(g.value)].push_back(doc::handle_hex(r.handle));
      }
    std::unordered_map<std::string, bool> decisions;
    std::unordered_set<std::string> refused;
    for (const auto& r : store->records()) {
      if (!is_proxy_record_type(r.type)) continue;
      const auto raw = raw_groups_of(r);
      const auto n = map_proxy_class(proxy_class_id(raw));
      if ((!proxy_data_allowed && proxy_has_data(std::span<const doc::RawDxfTag>(raw))) || !n)
        refused.insert(doc::handle_hex(r.handle));
      else
        proxy_numbers[doc::handle_hex(r.handle)] = *n;
    }
    // An owner outside the kept objects is written when the file being written has it.
    auto outside_written = [&](const std::string& owner) {
      const auto r = remap_handle(m, owner);
      return r && *r != "0";
    };
    for (int pass = 0; pass < 65; ++pass) {
      const auto previous = decisions;
      std::erase_if(decisions, [](const auto& e) { return !e.second; });
      for (const auto& k : refused) decisions[k] = false;
      for (const auto& r : store->records()) {
        std::vector<std::string> chain;
        std::string cur = doc::handle_hex(r.handle);
        bool h = false;
        while (true) {
          if (const auto it = decisions.find(cur); it != decisions.end()) {
            h = it->second;
            break;
          }
          if (chain.size() >= 64 || std::find(chain.begin(), chain.end(), cur) != chain.end()) break;
          chain.push_back(cur);
          const auto* rec = by_key.at(cur);
          std::optional<std::string> owner = owner_of(rec->groups);
          if (owner && *owner == "0") owner.reset();
          if (!owner) {
            const auto ref = referrers.find(cur);
            if (ref == referrers.end() || ref->second.empty()) break;
            owner = ref->second.front();
            for (const auto& x : ref->second)
              if (const auto p = previous.find(x); p != previous.end() && p->second) {
                owner = x;
                break;
              }
          }
          if (by_key.contains(*owner)) {
            cur = *owner;
            continue;
          }
          h = outside_written(*owner);
          break;
        }
        for (const auto& k : chain) decisions[k] = h;
      }
      if (decisions == previous) break;
    }
    // An associative dependency whose object is gone from the file being written goes too, with
    // what it owns; it is counted, as the written action led to it.
    std::unordered_set<std::string> broken;
    {
      std::unordered_set<std::string> opaque, named_by_opaque;
      for (const auto& r : store->records()) {
        const auto raw = raw_groups_of(r);
        if (!is_opaque_assoc_action(raw)) continue;
        opaque.insert(doc::handle_hex(r.handle));
        for (const auto& g : raw)
          if (g.code == 330 || g.code == 360) named_by_opaque.insert(doc::normalize_handle_text(g.text));
      }
      auto written = [&](const std::string& k) {
        const auto it = decisions.find(k);
        return it != decisions.end() && it->second;
      };
      for (const auto& r : store->records()) {
        const std::string k = doc::handle_hex(r.handle);
        if (!written(k) || named_by_opaque.contains(k)) continue;
        if (const auto owner = owner_of(r.groups); owner && opaque.contains(*owner)) continue;
        const auto target = assoc_dependency_target(raw_groups_of(r));
        if (!target) continue;
        const bool gone = by_key.contains(*target) ? !written(*target) : !remap_handle(m, *target).has_value();
        if (!gone) continue;
        decisions[k] = false;
        broken.insert(k);
      }
      // What a dropped dependency owns has nothing to hang from.
      for (bool changed = !broken.empty(); changed;) {
        changed = false;
        for (const auto& r : store->records()) {
          const std::string k = doc::handle_hex(r.handle);
          const auto owner = owner_of(r.groups);
          if (written(k) && owner && by_key.contains(*owner) && !written(*owner)) {
            decisions[k] = false;
            changed = true;
          }
        }
      }
    }
    for (const auto& r : store->records()) {
      const std::string k = doc::handle_hex(r.handle);
      const auto it = decisions.find(k);
      if (it == decisions.end() || !it->second) {
        // A refused proxy and a dependency on what is gone are counted; objects nothing written
        // leads to are not.
        if (refused.contains(k) || broken.contains(k)) note_unwritten(w, UnwrittenReason::KeptObject, r.type, r.handle);
        continue;
      }
      const auto h = handles.take();
      if (!h) {
        note_unwritten(w, UnwrittenReason::KeptObject, r.type, r.handle);
        continue;
      }
      m.renumbering.emplace(k, doc::handle_hex(doc::Handle{*h}));
      to_write.push_back(&r);
    }
  }

  // Written records standing for kept ones: entities by handle, table records and blocks by
  // identity. An extension dictionary the writer wrote itself replaces a kept one: its missing
  // entries are added to the written one.
  std::vector<Counterpart> counterparts(spans.size());
  HandleContextIndex written_contexts;
  {
    const auto tables = section_records(tags, spans, "TABLES");
    const auto blocks = section_records(tags, spans, "BLOCKS");
    const auto objects = section_records(tags, spans, "OBJECTS");
    written_contexts = build_handle_context_index(tables, blocks, objects);
  }
  std::unordered_map<std::string, const doc::KeptRecord*> replaced_into;  // written xdict -> kept one
  // The identity of each written table record and block kept as read, and how many written
  // records have that identity: only one that is alone in it stands for the record as read.
  std::vector<const doc::HandleContext*> contexts(spans.size(), nullptr);
  std::map<doc::HandleContext, std::size_t> written_of_context;
  for (std::size_t i = 0; i < spans.size(); ++i) {
    const auto& s = spans[i];
    const bool entity = is_entity_record(s);
    if (entity && !entity_data) continue;
    Counterpart cp;
    if (entity) {
      if (!entity_handles[i]) continue;
      const std::uint64_t h = *entity_handles[i];
      cp.extras = entity_extras_of(store, h);
      if (const auto x = with_xdata.find(h); x != with_xdata.end()) {
        cp.xdata = x->second->raw_groups();
        cp.drawing_xdata = x->second->common.xdata();
      }
      if (!cp.extras && cp.xdata.empty() && cp.drawing_xdata.empty()) continue;
    }
    const auto links = record_links(body_of(tags, s));
    if (!links.handle) continue;
    if (entity) {
    } else if ((s.section == "TABLES" || s.section == "OBJECTS" ||
                (s.section == "BLOCKS" && (s.kind == "BLOCK" || s.kind == "ENDBLK"))) &&
               store) {
      const auto ctx = written_contexts.find(*links.handle);
      if (ctx == written_contexts.end()) continue;
      const auto it = store->record_extras.find(ctx->second);
      if (it != store->record_extras.end()) cp.extras = &it->second;
      if (cp.extras && cp.extras->as_read && s.section != "OBJECTS") {
        contexts[i] = &ctx->second;
        ++written_of_context[ctx->second];
      }
    }
    if (cp.extras && cp.extras->extension_dictionary && links.extension_dictionary) {
      const std::string k = doc::handle_hex(doc::Handle{*cp.extras->extension_dictionary});
      if (m.renumbering.contains(k)) {
        m.renumbering[k] = *links.extension_dictionary;
        replaced_into.emplace(*links.extension_dictionary, store->find(doc::Handle{*cp.extras->extension_dictionary}));
      }
    }
    counterparts[i] = cp;
  }
  std::unordered_set<const doc::KeptRecord*> replaced;
  for (const auto& [w_handle, rec] : replaced_into) replaced.insert(rec);

  // A polygon mesh written as read stands for all its faces: the written faces after the first
  // are left out. Decided before the copy, so that no face goes before its mesh is known.
  std::unordered_set<std::uint64_t> left_out;
  std::unordered_map<std::size_t, AsReadSubstitute> mesh_substitutes;
  for (std::size_t i = 0; i < spans.size() && !as_read.empty(); ++i) {
    if (!entity_handles[i]) continue;
    const auto r = as_read.find(*entity_handles[i]);
    if (r == as_read.end() || r->second->also.empty()) continue;
    if (auto sub = as_read_substitute(m, spans[i].kind, body_of(tags, spans[i]), *r->second, true)) {
      left_out.insert(r->second->also.begin(), r->second->also.end());
      mesh_substitutes.emplace(i, std::move(*sub));
    }
  }
  times.lap("decisions");
  std::optional<UnchangedRecords> tables_as_read;
  if (store && store->tables_at_read && !opt.for_dwg) tables_as_read.emplace(d, *store);

  // The copy.
  std::vector<DxfTag> out;
  out.reserve(tags.size() - (in_place ? in_place->second - in_place->first : 0) + (store ? store->size() * 16 : 0));
  std::optional<std::size_t> root_index;
  for (std::size_t i = 0; i < spans.size(); ++i)
    if (spans[i].section == "OBJECTS" && spans[i].kind != "SECTION") {
      if (spans[i].kind == "DICTIONARY") root_index = i;
      break;
    }
  out.insert(out.end(), tags.begin(), tags.begin() + static_cast<std::ptrdiff_t>(spans.empty() ? tags.size() : spans.front().start));
  std::optional<std::size_t> in_place_at;  // where the records left in place go in the copy
  std::size_t parts_end = 0;
  for (std::size_t i = 0; i < spans.size(); ++i) {
    if (in_place && !in_place_at && spans[i].start >= in_place->second) in_place_at = out.size();
    const Span& s = spans[i];
    const TagSpan body = body_of(tags, s);
    if (s.section == "CLASSES" && s.kind == "CLASS" && classes_as_read) continue;
    if (s.kind == "ENDSEC" && s.section == "CLASSES") {
      for (const auto* c : kept_classes) {
        out.emplace_back(0, DxfValue::from_text("CLASS"));
        for (const auto& g : *c) out.push_back(typed_tag_from_raw(g.code, g.text));
      }
      if (classes_as_read) {
        std::unordered_set<std::string> kept_names;
        for (const auto* c : kept_classes) kept_names.insert(class_name_of(*c).value_or(""));
        for (const auto& x : spans)
          if (x.section == "CLASSES" && x.kind == "CLASS") {
            std::string name;
            for (const auto& t : body_of(tags, x))
              if (t.code == 1) {
                name = upper_trim(text_of(t));
                break;
              }
            if (!kept_names.contains(name)) out.insert(out.end(), tags.begin() + x.start, tags.begin() + x.end);
          }
      }
    }
    if (s.kind == "ENDSEC" && s.section == "OBJECTS") {
      for (const auto* r : to_write) {
        if (replaced.contains(r)) continue;
        auto raw = raw_groups_of(*r);
        if (const auto n = proxy_numbers.find(doc::handle_hex(r->handle)); n != proxy_numbers.end()) {
          bool in_app = false;
          for (auto& g : raw) {
            if (g.code >= 1000) break;
            if (g.code == 102) {
              in_app = base::trim(g.text).starts_with('{');
              continue;
            }
            if (!in_app && g.code == 91) {
              g.text = std::to_string(n->second);
              break;
            }
          }
        }
        rewrite_record_groups(m, r->type, raw, out);
      }
    }
    if (i < parts_end) continue;  // the written parts of an entity written as read
    const std::size_t record_start = out.size();
    const auto hv = entity_handles[i] ? std::optional(doc::Handle{*entity_handles[i]}) : std::nullopt;
    if (hv && left_out.contains(hv->value)) continue;
    if (hv && !as_read.empty())
      if (const auto r = as_read.find(hv->value); r != as_read.end())
        if (auto sub = r->second->also.empty() ? as_read_substitute(m, s.kind, body, *r->second, true)
                       : mesh_substitutes.contains(i) ? std::optional(std::move(mesh_substitutes.at(i)))
                                                     : std::nullopt) {
          out.emplace_back(0, DxfValue::from_text(sub->type));
          Counterpart cp = counterparts[i];
          cp.as_read = true;
          rewrite_record_body(m, s, TagSpan(sub->body), cp, false, {}, out);
          out.insert(out.end(), std::make_move_iterator(sub->parts.begin()), std::make_move_iterator(sub->parts.end()));
          parts_end = i + 1;
          while (parts_end < spans.size() && spans[parts_end].section == s.section &&
                 (spans[parts_end].kind == "ATTRIB" || spans[parts_end].kind == "VERTEX" ||
                  spans[parts_end].kind == "SEQEND"))
            ++parts_end;
          continue;
        }
    if (contexts[i] && written_of_context[*contexts[i]] == 1 && tables_as_read &&
        tables_as_read->unchanged(*contexts[i]))
      if (auto sub = as_read_substitute(m, s.kind, body, *counterparts[i].extras->as_read, false)) {
        out.push_back(tags[s.start]);
        Counterpart cp = counterparts[i];
        cp.as_read = true;
        rewrite_record_body(m, s, TagSpan(sub->body), cp, false, {}, out);
        continue;
      }
    out.push_back(tags[s.start]);
    const bool kept_body = hv && unknown.contains(hv->value);
    const Counterpart& cp = counterparts[i];
    if (kept_body || cp.extras || !cp.xdata.empty() || !cp.drawing_xdata.empty()) {
      std::optional<std::vector<DxfTag>> with_settings;
      if (cp.extras && !cp.extras->settings.empty() && s.section == "OBJECTS") {
        with_settings = body_with_kept_settings(m, body, *cp.extras);
        // The style was changed: the file's settings the drawing does not hold go.
        if (!with_settings)
          note_unwritten(w, UnwrittenReason::LeftOut, std::string(s.kind) + " record's settings",
                         doc::Handle{own_handle(body).value_or(0)});
      }
      const std::size_t before = out.size();
      rewrite_record_body(m, s, with_settings ? TagSpan(*with_settings) : body, cp, kept_body, {}, out);
      // A proxy entity carries the class number of the file being written.
      if (kept_body && is_proxy_record_type(s.kind)) {
        std::vector<doc::RawDxfTag> raw;
        for (std::size_t k = before; k < out.size(); ++k) raw.push_back({text_of(out[k]), out[k].code});
        const auto n = map_proxy_class(proxy_class_id(raw));
        if (!n) {
          out.resize(before - 1);
          note_unwritten(w, UnwrittenReason::KeptEntity, s.kind, doc::Handle{hv->value});
          continue;
        }
        bool in_app = false;
        for (std::size_t k = before; k < out.size(); ++k) {
          if (out[k].code >= 1000) break;
          if (out[k].code == 102) {
            in_app = base::trim(text_of(out[k])).starts_with('{');
            continue;
          }
          if (!in_app && out[k].code == 91) {
            out[k] = DxfTag(91, DxfValue::from_integer(*n));
            break;
          }
        }
      }
    } else {
      // The written list is dropped after the merge: the groups of a record copied as it is are
      // moved (a SECTION record's name stays, the section views point into it).
      if (s.kind == "SECTION") out.insert(out.end(), body.begin(), body.end());
      else
        for (std::size_t k = s.start + 1; k < s.end; ++k) out.push_back(std::move(tags[k]));
    }
    // Entries added to written dictionaries: the root dictionary's kept entries, and those of a
    // kept extension dictionary the writer replaced with its own.
    auto add_entries = [&](auto&& entries) {
      std::unordered_set<std::string> names;
      for (std::size_t k = record_start; k < out.size(); ++k)
        if (out[k].code == 3) names.insert(upper_trim(text_of(out[k])));
      for (const auto& [name, code, target] : entries) {
        if (names.contains(upper_trim(name))) continue;
        const auto r = remap_handle(m, target);
        if (!r || *r == "0") continue;
        out.emplace_back(3, DxfValue::from_text(name));
        out.emplace_back(code, DxfValue::from_text(*r));
        names.insert(upper_trim(name));
      }
    };
    if (root_index && i == *root_index && store) {
      std::vector<std::tuple<std::string, std::int32_t, std::string>> entries;
      for (const auto& e : store->root_entries) {
        const std::string k = doc::handle_hex(doc::Handle{e.handle});
        if (m.renumbering.contains(k)) entries.emplace_back(e.name, 350, k);
      }
      add_entries(entries);
    }
    if (s.section == "OBJECTS" && !replaced_into.empty()) {
      if (const auto links = record_links(TagSpan(out).subspan(record_start + 1)); links.handle)
        if (const auto it = replaced_into.find(*links.handle); it != replaced_into.end() && it->second) {
          std::vector<std::tuple<std::string, std::int32_t, std::string>> entries;
          const auto& g = it->second->groups;
          for (std::size_t k = 0; k + 1 < g.size(); ++k) {
            if (g[k].code >= 1000) break;
            if (g[k].code == 3 && (g[k + 1].code == 350 || g[k + 1].code == 360))
              entries.emplace_back(g[k].value, g[k + 1].code, g[k + 1].value);
          }
          add_entries(entries);
        }
    }
  }
  out.insert(out.end(), tags.begin() + static_cast<std::ptrdiff_t>(spans.empty() ? tags.size() : spans.back().end), tags.end());

  times.lap("copy");
  if (!in_place || !in_place_at) {
    tags = std::move(out);
    register_applications_and_seed(tags, store);
  } else {
    const std::size_t from = in_place->first;
    const std::size_t to = in_place->second;
    const std::span<const DxfTag> middle(tags.data() + from, to - from);
    // The applications the records left in place name and their highest handle, in one pass on
    // all cores; the applications are registered in the copy, which holds the TABLES section,
    // under handles above those of the records left in place too.
    const InPlaceScan scanned = scan_in_place(middle);
    ApplicationNames apps = scanned.apps;
    add_applications(out, apps);
    times.lap("apps-scan");
    const std::size_t before = out.size();
    register_applications(out, std::move(apps), store, scanned.top);
    raise_handle_seed(out, scanned.top);
    const std::size_t at = *in_place_at + (out.size() - before);  // the added stand in TABLES, before
    // The copy's head, the section's records moved to their place, and the copy's tail.
    const std::size_t n = to - from;
    const std::size_t total = out.size() + n;
    if (at < from) {
      std::move(tags.begin() + static_cast<std::ptrdiff_t>(from), tags.begin() + static_cast<std::ptrdiff_t>(to),
                tags.begin() + static_cast<std::ptrdiff_t>(at));
    } else if (at > from) {
      if (tags.size() < at + n) tags.resize(at + n);
      std::move_backward(tags.begin() + static_cast<std::ptrdiff_t>(from), tags.begin() + static_cast<std::ptrdiff_t>(to),
                         tags.begin() + static_cast<std::ptrdiff_t>(at + n));
    }
    tags.resize(total);
    std::move(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(at), tags.begin());
    std::move(out.begin() + static_cast<std::ptrdiff_t>(at), out.end(), tags.begin() + static_cast<std::ptrdiff_t>(at + n));
    times.lap("assemble");
  }

  HandleRemap remap;
  for (const auto& [from, to] : m.renumbering)
    if (doc::parse_handle_hex(from) && doc::parse_handle_hex(to)) remap.emplace_back(from, to);
  std::sort(remap.begin(), remap.end());
  return remap;
}

}  // namespace ovik::io
