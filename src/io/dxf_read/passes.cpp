#include "io/dxf_read/passes.hpp"

#include <algorithm>
#include <unordered_map>

#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#include "base/strings.hpp"
#include "doc/annoscale.hpp"
#include "doc/placement.hpp"

namespace ovik::io {
namespace {

constexpr std::size_t kPlotStyleNameBound = 100'000;
constexpr std::size_t kPayloadTextBound = 67'108'864;
// Sections of this many groups on are scanned in pieces on all cores.
constexpr std::size_t kParallelScanFrom = 65536;
constexpr std::size_t kScanPieces = 64;

std::optional<std::uint64_t> prescan_handle_value(const dxf::DxfValue& v) {
  const auto h = v.is_text() ? doc::parse_handle_hex(v.text()) : doc::parse_handle_hex(dxf::dxf_value_to_string(v));
  if (!h) return std::nullopt;
  return h->value;
}

// The first code-5 group of the record [from, to), or null.
const dxf::DxfTag* first_handle_group_of_record(Groups tags, std::size_t from, std::size_t to) {
  for (std::size_t i = from; i < to; ++i)
    if (tags[i].code == 5) return &tags[i];
  return nullptr;
}

// Calls f(first group 5 of the record) for every record of the section, without building the
// record list.
template <class F>
void for_each_record_handle(Groups tags, F&& f) {
  std::size_t i = 0;
  while (i < tags.size() && tags[i].code != 0) ++i;
  while (i < tags.size()) {
    std::size_t end = i + 1;
    while (end < tags.size() && tags[end].code != 0) ++end;
    if (const auto* g = first_handle_group_of_record(tags, i + 1, end)) f(*g);
    i = end;
  }
}

struct TableOrderKey {
  int cls = 2;
  std::size_t pos = 0;
  friend bool operator<(const TableOrderKey& a, const TableOrderKey& b) {
    return a.cls != b.cls ? a.cls < b.cls : a.pos < b.pos;
  }
};

template <class T>
void sort_table_by_file_order(doc::NamedTable<T>& table, std::span<const std::string_view> leading,
                              const std::vector<std::string>& file_order) {
  if (table.size() < 2) return;
  std::unordered_map<std::string, std::size_t> positions;
  for (std::size_t i = 0; i < file_order.size(); ++i) positions.emplace(base::to_ascii_lower(file_order[i]), i);
  const auto key = [&](const T& record) {
    for (std::size_t i = 0; i < leading.size(); ++i)
      if (base::iequals_ascii(record.name, leading[i])) return TableOrderKey{0, i};
    auto it = positions.find(base::to_ascii_lower(record.name));
    if (it != positions.end()) return TableOrderKey{1, it->second};
    return TableOrderKey{2, 0};
  };
  std::vector<std::pair<TableOrderKey, std::size_t>> keyed;
  keyed.reserve(table.size());
  for (std::size_t i = 0; i < table.size(); ++i) keyed.emplace_back(key(table[i]), i);
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<T>& records = table.records_mut();
  std::vector<T> sorted;
  sorted.reserve(records.size());
  for (const auto& [k, i] : keyed) sorted.push_back(std::move(records[i]));
  records = std::move(sorted);
}

}  // namespace

TextMap scan_plot_style_names(Sections sections) {
  TextMap out;
  const auto objects = std::find_if(sections.begin(), sections.end(), [](const auto& s) { return s.name == "OBJECTS"; });
  if (objects == sections.end()) return out;
  const auto records = dxf::split_dxf_records(objects->tags);
  const auto root = std::find_if(records.begin(), records.end(), [](const auto& r) { return r.kind == "DICTIONARY"; });
  if (root == records.end()) return out;
  std::optional<std::string> target;
  for (auto& [name, handle] : dictionary_entries(root->tags))
    if (base::iequals_ascii(name, "ACAD_PLOTSTYLENAME")) {
      target = handle;
      break;
    }
  if (!target) return out;
  for (const auto& r : records) {
    if (r.kind != "DICTIONARY" && r.kind != "ACDBDICTIONARYWDFLT") continue;
    const auto* h = first_group(r.tags, 5);
    if (!h || !base::iequals_ascii(base::trim(value_text(h->value)), *target)) continue;
    auto entries = dictionary_entries(r.tags);
    if (entries.size() > kPlotStyleNameBound) entries.resize(kPlotStyleNameBound);
    for (auto& [name, handle] : entries) {
      if (base::trim(name).empty()) continue;
      // At most 255 characters, whole UTF-8 characters counted.
      std::size_t pos = 0;
      for (int n = 0; n < 255 && pos < name.size(); ++n) base::decode_utf8(name, pos);
      out[handle] = name.substr(0, pos);
    }
    break;
  }
  return out;
}

HandleSet scan_entity_handles(Sections sections) {
  std::vector<std::vector<std::uint64_t>> handles;
  std::uint64_t dense = 0;
  for (const auto& s : sections) {
    if (s.name != "ENTITIES") continue;
    // A large section is scanned in pieces on all cores, each cut before a record start; the
    // handles come back in file order all the same.
    const Groups tags = s.tags;
    const bool parallel = tags.size() >= kParallelScanFrom && tbb::this_task_arena::max_concurrency() > 1;
    const std::size_t pieces = parallel ? kScanPieces : 1;
    std::vector<std::size_t> cuts(pieces + 1, tags.size());
    cuts[0] = 0;
    for (std::size_t p = 1; p < pieces; ++p) {
      std::size_t at = std::max(cuts[p - 1], tags.size() / pieces * p);
      while (at < tags.size() && tags[at].code != 0) ++at;
      cuts[p] = at;
    }
    std::vector<std::vector<std::uint64_t>> found(pieces);
    std::vector<std::uint64_t> dense_of(pieces, 0);
    const auto scan = [&](std::size_t p) {
      // The groups before the first record start of the section belong to no record.
      const Groups piece = tags.subspan(cuts[p], cuts[p + 1] - cuts[p]);
      // Filled apart from the other pieces' lists, which share cache lines with this one's.
      std::vector<std::uint64_t> mine;
      std::uint64_t top = 0;
      for_each_record_handle(piece, [&](const dxf::DxfTag& g) {
        if (auto h = prescan_handle_value(g.value)) {
          mine.push_back(*h);
          if (*h < doc::kReservedHandleStart) top = std::max(top, *h + 1);
        }
      });
      found[p] = std::move(mine);
      dense_of[p] = top;
    };
    if (pieces == 1) scan(0);
    else tbb::parallel_for(std::size_t{0}, pieces, scan);
    for (const std::uint64_t top : dense_of) dense = std::max(dense, top);
    for (auto& f : found) handles.push_back(std::move(f));
  }
  HandleSet out(dense);
  out.insert_all(handles);
  return out;
}

void prescan_handle_seed(Sections sections, doc::Drawing& drawing) {
  // Every handle of the file is scanned, whatever seed the file stores: a new object must never
  // take a handle that a record of the file already has. The HEADER section is left out: its
  // group 5 is the stored seed itself, not a handle in use.
  struct Found {
    std::uint64_t next = 0;             // above every ordinary handle seen
    std::vector<std::uint64_t> reserved;  // of an entity section, in file order
  };
  const auto scan = [](Groups tags, bool entity_section, Found& found) {
    for (const auto& t : tags) {
      if (t.code != 5 && t.code != 105) continue;
      const auto h = prescan_handle_value(t.value);
      if (!h) continue;
      if (*h >= doc::kReservedHandleStart) {
        if (entity_section) found.reserved.push_back(*h);
      } else {
        found.next = std::max(found.next, *h + 1);
      }
    }
  };
  for (const auto& s : sections) {
    if (s.name == "HEADER") continue;
    const bool entity_section = s.name == "BLOCKS" || s.name == "ENTITIES";
    const Groups tags = s.tags;
    // A large section is scanned in pieces on all cores; what they found is taken in order.
    const bool parallel = tags.size() >= kParallelScanFrom && tbb::this_task_arena::max_concurrency() > 1;
    const std::size_t pieces = parallel ? kScanPieces : 1;
    std::vector<Found> found(pieces);
    const auto piece = [&](std::size_t p) {
      const std::size_t from = tags.size() / pieces * p;
      const std::size_t to = p + 1 == pieces ? tags.size() : tags.size() / pieces * (p + 1);
      scan(tags.subspan(from, to - from), entity_section, found[p]);
    };
    if (pieces == 1) piece(0);
    else tbb::parallel_for(std::size_t{0}, pieces, piece);
    for (const Found& f : found) {
      if (f.next > drawing.handle_seed) drawing.handle_seed = f.next;
      for (const std::uint64_t h : f.reserved) doc::reserve_handle(drawing, doc::Handle{h});
    }
  }
}

std::optional<std::string_view> older_app_name(std::string_view app) noexcept {
  static constexpr std::pair<std::string_view, std::string_view> kOlder[] = {
      {"OVIK_UCSNAME", "TESSARON_UCSNAME"},       {"OVIK_HANDSEED", "TESSARON_HANDSEED"},
      {"OVIK_DIMASSOC", "TESSARON_DIMASSOC"},     {"OVIK_PLOTSTYLES", "TESSARON_PLOTSTYLES"},
      {"OVIK_ANNOTATION", "TESSARON_ANNOTATION"}, {"OVIK_CONSTRAINTS", "TESSARON_CONSTRAINTS"},
      {"OVIK_LAYERSTATES", "TESSARON_LAYERSTATES"}, {"OVIK_MLEADERSTYLE", "TESSARON_MLEADERSTYLE"},
  };
  for (const auto& [name, older] : kOlder)
    if (name == app) return older;
  return std::nullopt;
}

std::optional<std::string> payload_text(const DxfObjectIndex& index, std::string_view app) {
  for (const auto& [entry, name] : index.entry_names) {
    if (name != app) continue;
    auto it = index.xrecords.find(entry);
    if (it == index.xrecords.end()) return std::nullopt;
    std::string text;
    for (const auto& g : it->second) {
      if (g.code != 1 && g.code != 3) continue;
      if (text.size() > kPayloadTextBound) break;
      text += value_text(g.value);
    }
    return text;
  }
  return std::nullopt;
}

std::optional<std::string> payload_text_or_older(const DxfObjectIndex& index, std::string_view app) {
  if (auto text = payload_text(index, app)) return text;
  if (auto older = older_app_name(app)) return payload_text(index, *older);
  return std::nullopt;
}

std::optional<std::optional<std::uint64_t>> handle_seed_payload(const DxfObjectIndex& index) {
  auto text = payload_text(index, "OVIK_HANDSEED");
  if (!text) text = payload_text(index, "TESSARON_HANDSEED");
  if (!text) return std::nullopt;
  const auto h = doc::parse_handle_hex(*text);
  return h ? std::optional<std::uint64_t>(h->value) : std::nullopt;
}

void apply_stored_handle_seed(doc::Drawing& drawing, const std::optional<std::optional<std::uint64_t>>& payload) {
  std::optional<std::uint64_t> v;
  if (payload && *payload) {
    v = **payload;
  } else if (const auto* seed = doc::header_var(drawing.header, "HANDSEED")) {
    if (const auto* text = std::get_if<std::string>(seed))
      if (const auto h = doc::parse_handle_hex(*text)) v = h->value;
  }
  if (!v) return;
  const std::uint64_t w = *v == 0 ? 0 : *v - 1;
  if (w < doc::kReservedHandleStart && w >= drawing.handle_seed) drawing.handle_seed = *v == 0 ? 1 : *v;
}

void apply_annotation_scales(doc::Drawing& drawing, const DxfObjectIndex& index) {
  if (!index.scales.empty()) {
    drawing.anno_scales = index.scales;
    return;
  }
  const doc::HeaderValue* measurement = doc::header_var(drawing.header, "MEASUREMENT");
  const auto metric = measurement ? doc::header_value_as_int(*measurement) : std::nullopt;
  if (metric && *metric == 1) drawing.anno_scales = doc::default_anno_scales();
}

void restore_table_order(doc::Drawing& drawing, const DxfReadState& state) {
  sort_table_by_file_order(drawing.layers, {}, state.layer_order);
  drawing.layer_name_list = state.layer_order;
  static constexpr std::string_view kLeadingLinetypes[] = {"ByBlock", "ByLayer"};
  sort_table_by_file_order(drawing.linetypes, kLeadingLinetypes, state.linetype_order);
  std::vector<std::string> style_names;
  style_names.reserve(state.style_fonts.size());
  for (const auto& [name, font] : state.style_fonts) style_names.push_back(name);
  sort_table_by_file_order(drawing.text_styles, {}, style_names);
}

}  // namespace ovik::io
