#include "io/dxf_write/classes.hpp"

#include <tbb/blocked_range.h>
#include <tbb/parallel_reduce.h>
#include <tbb/task_arena.h>

#include <algorithm>
#include <cstdint>
#include <unordered_map>

#include "base/strings.hpp"

namespace ovik::io {

namespace {

struct ClassEntry {
  std::string_view record;
  std::string_view class_name;
  std::int64_t proxy_flags;
  std::int64_t is_entity;
};

void write_class_record(DxfTagWriter& w, const ClassEntry& c) {
  write_text_group(w, 0, "CLASS");
  write_text_group(w, 1, c.record);
  write_text_group(w, 2, c.class_name);
  write_text_group(w, 3, "Drawing object classes");
  write_int_group(w, 90, c.proxy_flags);
  write_int_group(w, 280, 0);
  write_int_group(w, 281, c.is_entity);
}

std::string classes_value_text(const DxfTag& t) { return t.value.is_text() ? std::string(t.value.text()) : dxf::dxf_value_to_string(t.value); }

// The text of a text value without a copy; other values are never a record type or marker here.
std::string_view classes_text_view(const DxfTag& t) { return t.value.is_text() ? t.value.text() : std::string_view(); }

}  // namespace

void write_classes_section(DxfTagWriter& w, const DxfWriteContext& ctx, const EntityCensus& census) {
  const bool helix = census.has(doc::KindIndex::Helix);
  const bool mleader = census.has(doc::KindIndex::MLeader);
  const bool wipeout = census.has(doc::KindIndex::Wipeout);
  const bool images = !ctx.image_definitions.empty();
  write_text_group(w, 0, "SECTION");
  write_text_group(w, 2, "CLASSES");
  write_class_record(w, {"TABLESTYLE", "AcDbTableStyle", 4095, 0});
  write_class_record(w, {"MLEADERSTYLE", "AcDbMLeaderStyle", 4095, 0});
  write_class_record(w, {"ACDBDICTIONARYWDFLT", "AcDbDictionaryWithDefault", 0, 0});
  write_class_record(w, {"ACDBPLACEHOLDER", "AcDbPlaceHolder", 0, 0});
  if (!ctx.table_blocks.empty()) write_class_record(w, {"ACAD_TABLE", "AcDbTable", 1025, 1});
  if (helix) write_class_record(w, {"HELIX", "AcDbHelix", 4095, 1});
  if (!ctx.dim_assoc.empty()) write_class_record(w, {"DIMASSOC", "AcDbDimAssoc", 0, 0});
  if (ctx.target >= 2 && mleader) write_class_record(w, {"MULTILEADER", "AcDbMLeader", 1025, 1});
  if (wipeout) write_class_record(w, {"WIPEOUT", "AcDbWipeout", 127, 1});
  if (images) {
    write_class_record(w, {"IMAGE", "AcDbRasterImage", 127, 1});
    write_class_record(w, {"IMAGEDEF", "AcDbRasterImageDef", 0, 0});
    write_class_record(w, {"IMAGEDEF_REACTOR", "AcDbRasterImageDefReactor", 1, 0});
    write_class_record(w, {"RASTERVARIABLES", "AcDbRasterVariables", 0, 0});
  }
  write_class_record(w, {"SCALE", "AcDbScale", 0, 0});
  if (!w.block_record_xdicts.empty()) write_class_record(w, {"SORTENTSTABLE", "AcDbSortentsTable", 0, 0});
  write_text_group(w, 0, "ENDSEC");
}

namespace {

struct ClassCountHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};

using ClassCounts = std::unordered_map<std::string, std::int64_t, ClassCountHash, std::equal_to<>>;

// Record counts by upper-cased type, and where the CLASS records begin and end, over a part of
// the list.
struct ClassScan {
  ClassCounts counts;
  std::size_t first = SIZE_MAX;
  std::size_t last = 0;

  void scan(const std::vector<DxfTag>& tags, std::size_t from, std::size_t to) {
    // The entry of the type counted last: records of one type mostly come in runs. (Entries of
    // an unordered map stay where they are while others are added.)
    const std::string* last_name = nullptr;
    std::int64_t* last_count = nullptr;
    for (std::size_t i = from; i < to; ++i) {
      const DxfTag& t = tags[i];
      if (t.code != 0) continue;
      std::string owned;
      std::string_view v = classes_text_view(t);
      if (v == "CLASS") {
        first = std::min(first, i);
        std::size_t end = i + 1;
        while (end < tags.size() && tags[end].code != 0) ++end;
        last = std::max(last, end);
        continue;
      }
      if (!t.value.is_text()) v = owned = dxf::dxf_value_to_string(t.value);
      if (v == "CLASS") continue;
      if (std::any_of(v.begin(), v.end(), [](char c) { return c >= 'a' && c <= 'z'; })) v = owned = base::to_ascii_upper(v);
      if (last_count && v == *last_name) {
        ++*last_count;
        continue;
      }
      // A key is copied only the first time it is met.
      auto it = counts.find(v);
      if (it == counts.end()) it = counts.emplace(std::string(v), 0).first;
      ++it->second;
      last_name = &it->first;
      last_count = &it->second;
    }
  }
  void join(const ClassScan& right) {
    for (const auto& [name, n] : right.counts) counts[name] += n;
    first = std::min(first, right.first);
    last = std::max(last, right.last);
  }
};

}  // namespace

void count_class_instances(std::vector<DxfTag>& tags) {
  // Counting is order-free, so a long list is scanned on all cores.
  constexpr std::size_t kGroupsPerRange = std::size_t(1) << 16;
  ClassScan whole;
  if (tags.size() >= 4 * kGroupsPerRange && tbb::this_task_arena::max_concurrency() > 1) {
    whole = tbb::parallel_reduce(
        tbb::blocked_range<std::size_t>(0, tags.size(), kGroupsPerRange), ClassScan{},
        [&](const tbb::blocked_range<std::size_t>& r, ClassScan acc) {
          acc.scan(tags, r.begin(), r.end());
          return acc;
        },
        [](ClassScan left, const ClassScan& right) {
          left.join(right);
          return left;
        });
  } else {
    whole.scan(tags, 0, tags.size());
  }
  const ClassCounts& counts = whole.counts;
  auto count_of = [&](const std::string& name) -> std::int64_t {
    auto it = counts.find(name);
    return it == counts.end() ? 0 : it->second;
  };

  // The CLASS records lie in the CLASSES section near the start of the list: rebuild that
  // stretch and move the rest of the list once.
  const std::size_t first = std::min(whole.first, tags.size());
  const std::size_t last = whole.last;
  if (first >= last) return;
  std::vector<DxfTag> stretch;
  for (std::size_t i = first; i < last;) {
    if (!(tags[i].code == 0 && classes_value_text(tags[i]) == "CLASS")) {
      stretch.push_back(std::move(tags[i]));
      ++i;
      continue;
    }
    std::size_t end = i + 1;
    while (end < tags.size() && tags[end].code != 0) ++end;
    std::string name;
    bool has_91 = false;
    for (std::size_t j = i + 1; j < end; ++j) has_91 = has_91 || tags[j].code == 91;
    for (std::size_t j = i + 1; j < end; ++j) {
      if (tags[j].code == 1) {
        name = base::to_ascii_upper(classes_value_text(tags[j]));
        break;
      }
    }
    const std::int64_t count = count_of(name);
    stretch.push_back(std::move(tags[i]));
    bool replaced = false, inserted = false;
    for (std::size_t j = i + 1; j < end; ++j) {
      if (tags[j].code == 91 && !replaced) {
        stretch.emplace_back(91, DxfValue::from_integer(count));
        replaced = true;
        continue;
      }
      const bool is_90 = tags[j].code == 90;
      stretch.push_back(std::move(tags[j]));
      if (is_90 && !has_91 && !inserted) {
        stretch.emplace_back(91, DxfValue::from_integer(count));
        inserted = true;
      }
    }
    i = end;
  }
  const std::size_t old_len = last - first;
  if (stretch.size() > old_len) {
    const std::size_t grow = stretch.size() - old_len;
    const std::size_t old_size = tags.size();
    tags.resize(old_size + grow);
    std::move_backward(tags.begin() + std::ptrdiff_t(last), tags.begin() + std::ptrdiff_t(old_size), tags.end());
  } else if (stretch.size() < old_len) {
    tags.erase(tags.begin() + std::ptrdiff_t(first + stretch.size()), tags.begin() + std::ptrdiff_t(last));
  }
  std::move(stretch.begin(), stretch.end(), tags.begin() + std::ptrdiff_t(first));
}

void strip_class_instance_counts(std::vector<DxfTag>& tags) {
  bool in_class = false;
  std::erase_if(tags, [&](const DxfTag& t) {
    if (t.code == 0) {
      in_class = t.value.is_text() && t.value.text() == "CLASS";
      return false;
    }
    return t.code == 91 && in_class;
  });
}

std::optional<std::uint64_t> read_hex_handle(std::string_view text) noexcept {
  std::string_view s = base::trim(text);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  std::uint64_t v = 0;
  for (char c : s) {
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else return std::nullopt;
    if (v >> 60) return std::nullopt;
    v = v << 4 | std::uint64_t(d);
  }
  return v;
}

bool shade_plot_group_kept(ShadePlotFilterState& state, const DxfTag& tag) {
  using S = ShadePlotFilterState;
  if (tag.code == 100 && state.record_type != S::Record::Other) {
    const std::string value = classes_value_text(tag);
    state.subclass = value == "AcDbPlotSettings" ? S::Subclass::PlotSettings
                     : value == "AcDbLayout"     ? S::Subclass::Layout
                                                 : S::Subclass::Other;
  } else if (tag.code == 0) {
    const std::string_view value = classes_text_view(tag);
    state.record_type = value == "LAYOUT"         ? S::Record::Layout
                        : value == "PLOTSETTINGS" ? S::Record::PlotSettings
                                                  : S::Record::Other;
    state.subclass = S::Subclass::Other;
  }
  if (state.record_type == S::Record::Other) return true;
  auto handle_rule = [&]() {
    if (state.release < 2) return false;
    const auto h = read_hex_handle(classes_value_text(tag));
    return h && state.object_handles && state.object_handles->contains(*h);
  };
  if (state.subclass == S::Subclass::PlotSettings) {
    if (tag.code == 76 || tag.code == 77 || tag.code == 78) return state.release != 0;
    if (tag.code == 333) return handle_rule();
    return true;
  }
  if (state.subclass == S::Subclass::Layout) {
    if (tag.code == 333) return handle_rule();
    return true;
  }
  return true;
}

namespace {

// The first index whose group satisfies `pred`, or the size of the list; a long list is searched
// on all cores.
template <class Pred>
std::size_t first_group_where(const std::vector<DxfTag>& tags, const Pred& pred) {
  const auto find_in = [&](std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i)
      if (pred(i)) return i;
    return tags.size();
  };
  constexpr std::size_t kGroupsPerRange = std::size_t(1) << 16;
  if (tags.size() < 4 * kGroupsPerRange || tbb::this_task_arena::max_concurrency() < 2) return find_in(0, tags.size());
  return tbb::parallel_reduce(
      tbb::blocked_range<std::size_t>(0, tags.size(), kGroupsPerRange), tags.size(),
      [&](const tbb::blocked_range<std::size_t>& r, std::size_t found) {
        return found < r.begin() ? found : std::min(found, find_in(r.begin(), r.end()));
      },
      [](std::size_t a, std::size_t b) { return std::min(a, b); });
}

}  // namespace

void strip_shade_plot_groups(std::vector<DxfTag>& tags, std::uint8_t release,
                             const std::unordered_set<std::uint64_t>& object_handles) {
  ShadePlotFilterState state;
  state.release = release;
  state.object_handles = &object_handles;
  // Only layout and plot-settings records lose groups: the filter starts at the first of them.
  const std::size_t from = first_group_where(tags, [&](std::size_t i) {
    if (tags[i].code != 0) return false;
    const std::string_view v = classes_text_view(tags[i]);
    return v == "LAYOUT" || v == "PLOTSETTINGS";
  });
  const auto kept_end = std::remove_if(tags.begin() + static_cast<std::ptrdiff_t>(from), tags.end(),
                                       [&](const DxfTag& t) { return !shade_plot_group_kept(state, t); });
  tags.erase(kept_end, tags.end());
}

std::unordered_set<std::uint64_t> objects_section_handles(const std::vector<DxfTag>& tags) {
  std::unordered_set<std::uint64_t> out;
  std::string section;
  // A sort table's groups 5 after its own handle name entities, not objects.
  bool sort_table = false;
  bool own_handle_seen = false;
  // Nothing before the first OBJECTS section counts.
  const std::size_t from = first_group_where(tags, [&](std::size_t i) {
    return tags[i].code == 0 && classes_text_view(tags[i]) == "SECTION" && i + 1 < tags.size() && tags[i + 1].code == 2 &&
           classes_value_text(tags[i + 1]) == "OBJECTS";
  });
  for (std::size_t i = from; i < tags.size(); ++i) {
    const DxfTag& t = tags[i];
    if (t.code == 0) {
      const std::string_view v = classes_text_view(t);
      if (v == "SECTION" && i + 1 < tags.size() && tags[i + 1].code == 2) section = classes_value_text(tags[i + 1]);
      else if (v == "ENDSEC") section.clear();
      sort_table = v == "SORTENTSTABLE";
      own_handle_seen = false;
      continue;
    }
    if (t.code == 5 && section == "OBJECTS" && !(sort_table && own_handle_seen)) {
      own_handle_seen = true;
      if (auto h = read_hex_handle(classes_value_text(t)); h && *h != 0) out.insert(*h);
    }
  }
  return out;
}

}  // namespace ovik::io
