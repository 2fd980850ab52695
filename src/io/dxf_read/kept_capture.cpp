#include "io/dxf_read/kept_capture.hpp"

#include <tbb/parallel_for.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <deque>
#include <map>
#include <unordered_map>

#include "base/phase_times.hpp"
#include "base/strings.hpp"
#include "colour/color.hpp"
#include "doc/insert_clip.hpp"
#include "doc/kinds/reference.hpp"
#include "doc/kinds/unknown.hpp"
#include "io/dxf_read/dimassoc.hpp"
#include "io/dxf_read/groups.hpp"
#include "io/dxf_read/kept_views.hpp"
#include "io/handle_set.hpp"

namespace ovik::io {
namespace {

constexpr std::size_t kMaxKeptObjects = 1'000'000;
constexpr std::size_t kMaxNames = 1'000'000;
constexpr std::size_t kMaxAcdsGroups = 0x4000000;
constexpr std::size_t kMaxXdataGroups = 16'384;
constexpr std::size_t kMaxOwnerChain = 64;
constexpr int kMaxExtraPasses = 64;

// Extension-dictionary entries the drawing writes from its own data.
constexpr std::string_view kNeverKeptEntries[] = {"ACDBCONTEXTDATAMANAGER", "ACAD_LAYERSTATES", "ACAD_DIMASSOC",
                                                  "ACAD_SORTENTS"};
// Root-dictionary entries the drawing stands for with its own tables.
constexpr std::string_view kOwnRootEntries[] = {"ACAD_GROUP",        "ACAD_LAYOUT",        "ACAD_MLINESTYLE",
                                                "ACAD_TABLESTYLE",   "ACAD_IMAGE_DICT",    "ACAD_IMAGE_VARS",
                                                "ACAD_MLEADERSTYLE", "ACAD_PLOTSTYLENAME", "ACAD_SCALELIST"};

std::string upper_trim(std::string_view s) { return base::to_ascii_upper(base::trim(s)); }

template <std::size_t N>
bool upper_one_of(std::string_view name, const std::string_view (&names)[N]) {
  const std::string u = upper_trim(name);
  return std::find(std::begin(names), std::end(names), u) != std::end(names);
}

// The image dictionaries stand for the drawing's images only when it has some: a save without
// images writes neither, so the file's are kept.
bool own_root_entry(std::string_view name, bool images) {
  const std::string u = upper_trim(name);
  if (!images && (u == "ACAD_IMAGE_DICT" || u == "ACAD_IMAGE_VARS")) return false;
  return u.starts_with("OVIK") || u.starts_with("TESSARON") || upper_one_of(u, kOwnRootEntries);
}

doc::RawDxfTag raw_of(const dxf::DxfTag& t) { return doc::RawDxfTag{value_text(t.value), t.code}; }

std::optional<std::uint64_t> handle_value(std::string_view text) {
  const auto h = doc::parse_handle_hex(text);
  if (!h || h->value == 0) return std::nullopt;
  return h->value;
}

template <class F>
void for_each_store(const doc::Drawing& d, F&& f) {
  f(d.model_space);
  for (const auto& [name, b] : d.blocks) f(b->entities);
  for (const auto& l : d.layouts) f(l.entities);
}

template <class Pred>
bool has_code(TagSpan groups, Pred pred) {
  for (const auto& t : groups)
    if (pred(t.code)) return true;
  return false;
}

bool is_proxy_entity(const doc::Entity& e) { return doc::kind_if<doc::Unknown>(e.kind) != nullptr; }

// What capturing needs of the drawing's entities, gathered in one pass over them (on all cores
// for a large store): a million entities cost a million cache misses a pass.
struct EntityScan {
  bool images = false;
  std::vector<std::uint64_t> handles;  // every entity's, in store order (model space, blocks, layouts)
  std::vector<std::uint8_t> proxy;     // whether the entity of that place is kept as a record
  std::vector<const doc::Entity*> unknown;    // the entities kept as records, in order
  std::vector<const doc::Entity*> with_raw;   // those with kept groups or kept as records, in order
};

// `identities`: the images flag, handles and proxy flags; else the entity lists, which are valid
// until the drawing next changes.
EntityScan scan_entities(const doc::Drawing& drawing, bool identities) {
  EntityScan out;
  for_each_store(drawing, [&](const doc::EntityStore& store) {
    const std::vector<doc::ChunkRun> runs = doc::store_chunk_runs(store);
    // The handles and flags go straight to their places; the entity lists, short, are joined.
    std::vector<std::size_t> first(runs.size() + 1, out.handles.size());
    for (std::size_t i = 0; i < runs.size(); ++i) {
      first[i + 1] = first[i];
      if (identities)
        for (const auto& chunk : runs[i]) first[i + 1] += chunk->size();
    }
    out.handles.resize(first.back());
    out.proxy.resize(first.back());
    std::vector<EntityScan> parts(runs.size());
    doc::for_each_chunk_run(runs, [&](std::size_t i, doc::ChunkRun run) {
      EntityScan& part = parts[i];
      std::size_t at = first[i];
      for (const auto& chunk : run)
        for (const auto& held : chunk->entities()) {
          const doc::Entity& e = *held;
          const bool unknown = is_proxy_entity(e);
          if (identities) {
            part.images |= e.kind.index() == doc::KindIndex::Image;
            out.handles[at] = e.handle.value;
            out.proxy[at++] = unknown ? 1 : 0;
          } else {
            if (unknown) part.unknown.push_back(&e);
            if (unknown || !e.raw_groups().empty()) part.with_raw.push_back(&e);
          }
        }
    });
    for (const EntityScan& part : parts) {
      out.images |= part.images;
      out.unknown.insert(out.unknown.end(), part.unknown.begin(), part.unknown.end());
      out.with_raw.insert(out.with_raw.end(), part.with_raw.begin(), part.with_raw.end());
    }
  });
  return out;
}

// Kinds whose records a save makes again exactly from the model; most of a big drawing's
// entities are of these kinds, so they are kept as read only for what a save would not make
// again (a transparency, or a common group standing after the subclass marker).
bool exact_kind(std::string_view kind) {
  static constexpr std::string_view kExact[] = {"LINE",  "POINT", "CIRCLE", "ARC",
                                                "RAY",   "XLINE", "SOLID",  "TRACE", "3DFACE"};
  return std::find(std::begin(kExact), std::end(kExact), kind) != std::end(kExact);
}

// The records that follow an entity's own as its parts.
bool is_part_record(std::string_view kind) { return kind == "ATTRIB" || kind == "VERTEX" || kind == "SEQEND"; }

// Whether an entity record is kept as read for writing back while the entity stays unchanged.
bool keeps_as_read(std::string_view kind, TagSpan groups) {
  if (kind.empty() || kind == "BLOCK" || kind == "ENDBLK" || is_part_record(kind)) return false;
  if (!exact_kind(kind)) return true;
  bool past_common = false;
  for (const auto& t : groups) {
    if (t.code >= 1000) break;
    if (t.code == 440) return true;
    if (t.code == 100 && t.value.is_text() && base::trim(t.value.text()) != "AcDbEntity") past_common = true;
    // A common property after the subclass marker is read, but a save puts it in the common part.
    if (past_common && (t.code == 8 || t.code == 6 || t.code == 62 || t.code == 370 || t.code == 48 || t.code == 60))
      return true;
  }
  return false;
}

// One group's value as kept text, without a copy of a text value.
bool push_value(doc::GroupList& out, const dxf::DxfTag& t) {
  if (t.value.is_text()) return out.push_back(t.code, t.value.text());
  thread_local std::string number;
  number.clear();
  if (t.value.kind() == dxf::DxfValue::Kind::Real) dxf::append_dxf_double(number, t.value.real());
  else number = dxf::dxf_value_to_string(t.value);
  return out.push_back(t.code, number);
}

// An entity record's own groups as read: from its first group on, without its handle, its
// application groups (reactors and extension dictionary among them), its owner, its
// paper-space flag and its extended data, which a save writes from the drawing. False when the
// groups are too large to keep.
bool push_head_groups(TagSpan groups, doc::GroupList& out) {
  bool in_app = false, owner_seen = false, subclass_seen = false, handle_seen = false;
  for (const auto& t : groups) {
    if (t.code >= 1000) break;
    if (t.code == 102) {
      in_app = t.value.is_text() && base::trim(t.value.text()).starts_with('{');
      continue;
    }
    if (in_app) continue;
    if (t.code == 5 && !handle_seen) {
      handle_seen = true;
      continue;
    }
    if (t.code == 330 && !owner_seen && !subclass_seen) {
      owner_seen = true;
      continue;
    }
    if (t.code == 67) continue;
    if (t.code == 100) subclass_seen = true;
    if (!push_value(out, t)) return false;
  }
  return true;
}

// A table record's or block's own groups as read: from its first group on, without its handle
// (5, or 105 for a dimension style), its application groups and its owner; its extended data
// but the program's own, which a save writes from the drawing.
std::shared_ptr<const doc::AsReadRecords> record_as_read(std::string_view kind, TagSpan groups) {
  auto out = std::make_shared<doc::AsReadRecords>();
  out->type = std::string(kind);
  bool in_app = false, owner_seen = false, subclass_seen = false, handle_seen = false, own_app = false;
  for (const auto& t : groups) {
    if (t.code == 1001) {
      const std::string app = upper_trim(value_text(t.value));
      own_app = app == "OVIK" || app == "TESSARON";
    }
    if (t.code >= 1000) {
      if (!own_app && !out->groups.push_back(t.code, value_text(t.value))) return nullptr;
      continue;
    }
    if (t.code == 102) {
      in_app = t.value.is_text() && base::trim(t.value.text()).starts_with('{');
      continue;
    }
    if (in_app) continue;
    if ((t.code == 5 || t.code == 105) && !handle_seen && !subclass_seen) {
      handle_seen = true;
      continue;
    }
    if (t.code == 330 && !owner_seen && !subclass_seen) {
      owner_seen = true;
      continue;
    }
    if (t.code == 100) subclass_seen = true;
    if (!out->groups.push_back(t.code, value_text(t.value))) return nullptr;
  }
  out->head_size = out->groups.size();
  return out;
}

// The indexes every step of the capture shares.
struct Capture {
  std::vector<RawRecord> classes, tables, blocks, entities, objects;
  // The handles of the drawing's entities, and of those among them that are unmodelled (written
  // from their own groups). Sets of bits rather than a map: a drawing may hold millions.
  HandleSet entity_handles, unmodelled_handles;
  // Whether the entity is unmodelled by handle text, or none when no entity has that handle.
  std::optional<bool> entity(std::string_view h) const {
    const auto v = doc::parse_handle_hex(h);
    if (!v || v->value == 0 || !entity_handles.contains(v->value)) return std::nullopt;
    return unmodelled_handles.contains(v->value);
  }
  HandleContextIndex contexts;
  std::unordered_map<std::string, std::string> xdict_by_owner;
  std::unordered_map<std::string, std::size_t> object_index;
  std::vector<RecordLinks> object_links;
  std::optional<std::string> root;
  std::unordered_map<std::string, std::string> root_entry_names;
  std::unordered_map<std::string, std::vector<std::string>> hard_referrers;
  std::unordered_map<std::size_t, bool> live_xdict_memo;
  std::unordered_set<std::string> kept_handles;
  // Objects under a dimension's ACAD_DIMASSOC entry that the dimension's associations do not
  // stand for: an association the model cannot hold (to a 3D polyline's vertex, say) or a proxy.
  std::unordered_set<std::string> unmodelled_associations;
  bool images = false;  // the drawing holds raster images
};

// An extension-dictionary entry the drawing writes from its own data, unless what it names is
// an association the drawing does not hold.
bool never_kept_entry(const Capture& c, std::string_view name, const std::string& handle) {
  if (!upper_one_of(name, kNeverKeptEntries)) return false;
  return !(upper_trim(name) == "ACAD_DIMASSOC" && c.unmodelled_associations.contains(handle));
}

// An object the drawing writes anew from its own data (a layout, a multileader or table style, a
// group...): an entry of one of the root dictionaries the drawing stands for.
bool is_written_object(const Capture& c, const std::string& handle) {
  const auto it = c.contexts.find(handle);
  return it != c.contexts.end() && it->second.context.starts_with("NOD/") &&
         own_root_entry(std::string_view(it->second.context).substr(4), c.images);
}

bool is_live_extension_dictionary(Capture& c, std::size_t i) {
  if (const auto it = c.live_xdict_memo.find(i); it != c.live_xdict_memo.end()) return it->second;
  bool answer = false;
  if (i < c.objects.size()) {
    const RecordLinks& l = c.object_links[i];
    if (l.handle && l.owner && (!c.object_index.contains(*l.owner) || is_written_object(c, *l.owner))) {
      const auto x = c.xdict_by_owner.find(*l.owner);
      if (x != c.xdict_by_owner.end() && x->second == *l.handle)
        answer = c.entity(*l.owner) || c.contexts.contains(*l.owner);
    }
  }
  c.live_xdict_memo.emplace(i, answer);
  return answer;
}

// The entries the drawing writes from its own data are dropped from an extension dictionary,
// except under an unmodelled entity, which is written back from its kept groups only.
bool drops_own_entries(const Capture& c, std::size_t i) {
  const auto& owner = c.object_links[i].owner;
  const std::optional<bool> e = owner ? c.entity(*owner) : std::nullopt;
  return !e || !*e;
}

bool has_kept_entry(const Capture& c, std::size_t i) {
  for (const auto& [name, h] : kept_dictionary_entries(c.objects[i].groups))
    if (!drops_own_entries(c, i) || !never_kept_entry(c, name, h)) return true;
  return false;
}

std::unordered_map<std::size_t, bool> selection_pass(Capture& c, const std::unordered_map<std::size_t, bool>& previous) {
  std::unordered_map<std::size_t, bool> result;
  for (const auto& [k, v] : previous)
    if (v) result.emplace(k, v);
  const std::size_t y = c.objects.size();
  std::vector<std::size_t> chain;
  for (std::size_t j = 0; j < y; ++j) {
    chain.clear();
    std::size_t cur = j;
    bool decision = false;
    while (true) {
      if (const auto it = result.find(cur); it != result.end()) {
        decision = it->second;
        break;
      }
      if (std::find(chain.begin(), chain.end(), cur) != chain.end() || chain.size() >= kMaxOwnerChain) break;
      chain.push_back(cur);
      if (cur >= y) break;
      const RecordLinks& l = c.object_links[cur];
      if (!l.handle) break;
      std::optional<std::string> owner = l.owner;
      if (owner && *owner == "0") owner.reset();
      if (!owner) {
        const auto r = c.hard_referrers.find(*l.handle);
        if (r == c.hard_referrers.end() || r->second.empty()) break;
        owner = r->second.front();
        for (const auto& ref : r->second) {
          const auto oi = c.object_index.find(ref);
          if (oi == c.object_index.end()) continue;
          const auto p = previous.find(oi->second);
          if (p != previous.end() && p->second) {
            owner = ref;
            break;
          }
        }
      }
      const auto self = c.object_index.find(*l.handle);
      if (self == c.object_index.end() || self->second != cur) break;
      if (c.root && *owner == *c.root) {
        const auto e = c.root_entry_names.find(*l.handle);
        decision = e != c.root_entry_names.end() && !own_root_entry(e->second, c.images);
        break;
      }
      if (const auto oi = c.object_index.find(*owner); oi != c.object_index.end()) {
        const std::size_t k = oi->second;
        // The extension dictionary of an object the drawing writes anew stands on its own.
        if (is_live_extension_dictionary(c, cur)) {
          decision = has_kept_entry(c, cur);
          break;
        }
        if (k < y && is_live_extension_dictionary(c, k) && drops_own_entries(c, k)) {
          bool never = false;
          for (const auto& [name, h] : kept_dictionary_entries(c.objects[k].groups))
            if (h == *l.handle && never_kept_entry(c, name, h)) never = true;
          if (never) break;
        }
        cur = k;
        continue;
      }
      if (is_live_extension_dictionary(c, cur)) decision = has_kept_entry(c, cur);
      else if (const auto e = c.entity(*owner)) decision = *e;
      // An object a table record owns directly (a viewport's sun) stays with that record.
      else if (const auto t = c.contexts.find(*owner); t != c.contexts.end()) decision = !t->second.context.starts_with("NOD");
      break;
    }
    for (const std::size_t k : chain) result[k] = decision;
  }
  return result;
}

std::unordered_map<std::size_t, bool> select_kept_objects(Capture& c) {
  auto decisions = selection_pass(c, {});
  const bool shared = std::any_of(c.hard_referrers.begin(), c.hard_referrers.end(),
                                  [](const auto& e) { return e.second.size() > 1; });
  if (!shared) return decisions;
  for (int pass = 0; pass < kMaxExtraPasses; ++pass) {
    auto next = selection_pass(c, decisions);
    if (next == decisions) break;
    decisions = std::move(next);
  }
  return decisions;
}

}  // namespace

std::vector<doc::RawDxfTag> kept_xdata(std::string_view kind, std::span<const dxf::DxfTag> groups) {
  std::vector<doc::RawDxfTag> out;
  std::size_t i = 0;
  while (i < groups.size() && groups[i].code != 1001) ++i;
  while (i < groups.size()) {
    std::size_t j = i + 1;
    while (j < groups.size() && groups[j].code != 1001) ++j;
    const std::string app = upper_trim(value_text(groups[i].value));
    // Annotative data is read as the flag of text and dimension styles, which a save writes
    // again; on any other record it is kept.
    const bool never = app.empty() || app == "OVIK" || app == "TESSARON" ||
                       (app == "ACADANNOTATIVE" && (kind == "STYLE" || kind == "DIMSTYLE")) ||
                       app == "ACCMTRANSPARENCY" || app == "ACAECLAYERSTANDARD" ||
                       (app == "ACAD" && (kind == "DIMSTYLE" || kind == "DIMENSION"));
    bool well_formed = true;
    int depth = 0;
    for (std::size_t k = i + 1; k < j && well_formed; ++k) {
      if (groups[k].code < 1000) well_formed = false;
      else if (groups[k].code == 1002) {
        const std::string text = value_text(groups[k].value);
        const std::string_view b = base::trim(text);
        if (b == "{") ++depth;
        else if (b == "}" && --depth < 0) well_formed = false;
      }
    }
    if (!never && well_formed && depth == 0 && out.size() + (j - i) <= kMaxXdataGroups)
      for (std::size_t k = i; k < j; ++k) out.push_back(raw_of(groups[k]));
    i = j;
  }
  return out;
}

namespace {

doc::RecordExtras read_record_extras(const Capture& c, std::string_view kind, TagSpan groups, bool entity_like,
                                     bool proxy) {
  doc::RecordExtras ex;
  const RecordLinks l = record_links(groups);
  if (l.extension_dictionary && c.kept_handles.contains(*l.extension_dictionary))
    ex.extension_dictionary = handle_value(*l.extension_dictionary);
  for (const auto& r : l.reactors)
    if (c.kept_handles.contains(r))
      if (const auto v = handle_value(r)) ex.reactors.push_back(*v);
  ex.xdata = kept_xdata(kind, groups);
  if (proxy) return ex;
  std::size_t from = groups.size(), to = groups.size();
  if (entity_like) {
    for (std::size_t i = 0; i < groups.size() && groups[i].code < 1000; ++i)
      if (groups[i].code == 100 && base::trim(value_text(groups[i].value)) == "AcDbEntity") {
        from = i + 1;
        to = from;
        while (to < groups.size() && groups[to].code != 100 && groups[to].code < 1000) ++to;
        break;
      }
  } else if (kind == "LAYER") {
    from = 0;
    to = 0;
    while (to < groups.size() && groups[to].code <= 999) ++to;
  }
  const dxf::DxfTag *c62 = nullptr, *c420 = nullptr, *c430 = nullptr;
  for (std::size_t i = from; i < to; ++i) {
    const auto& t = groups[i];
    if (t.code == 62 && !c62) c62 = &t;
    if (t.code == 420 && !c420) c420 = &t;
    if (t.code == 430 && !c430) c430 = &t;
    if (t.code == 284 || t.code == 347) ex.extra_groups.push_back(raw_of(t));
  }
  if (c420 && c430 && !base::trim(value_text(c430->value)).empty())
    ex.true_color = std::pair{value_text(c420->value), value_text(c430->value)};
  // The number beside a true colour is the writer's choice, not always the nearest palette entry:
  // kept when it is not the one a save would compute.
  if (c62 && c420) {
    const std::int64_t rgb = value_int(c420->value);
    const std::int64_t number = value_int(c62->value);
    const auto nearest = colour::nearest_palette_index(colour::Rgb{static_cast<std::uint8_t>((rgb >> 16) & 0xFF),
                                                                   static_cast<std::uint8_t>((rgb >> 8) & 0xFF),
                                                                   static_cast<std::uint8_t>(rgb & 0xFF)});
    if (std::abs(number) != nearest) ex.colour_number = std::pair{value_text(c62->value), value_text(c420->value)};
  }
  // The background groups of the record itself; the embedded object after group 101 (2018 files)
  // uses the same codes for its column settings.
  if (entity_like && kind == "MTEXT")
    for (const auto& t : groups) {
      if (t.code == 101 || t.code >= 1000) break;
      if (t.code == 45 || t.code == 63 || t.code == 90 || t.code == 441) ex.extra_groups.push_back(raw_of(t));
    }
  return ex;
}

void set_raw_groups(doc::EntityStore& store, doc::Handle h, std::vector<doc::RawDxfTag>& groups) {
  if (doc::Entity* e = doc::store_get_mut(store, h)) e->raw_groups_mut() = std::move(groups);
}

void attach_entity_xdata(doc::Drawing& d, std::map<std::uint64_t, std::vector<doc::RawDxfTag>>& xdata) {
  if (xdata.empty()) return;
  auto in_store = [&](const doc::EntityStore& s) {
    for (const auto& [h, g] : xdata)
      if (doc::store_contains(s, doc::Handle{h})) return true;
    return false;
  };
  auto attach = [&](doc::EntityStore& s) {
    for (auto it = xdata.begin(); it != xdata.end();) {
      if (doc::store_contains(s, doc::Handle{it->first})) {
        set_raw_groups(s, doc::Handle{it->first}, it->second);
        it = xdata.erase(it);
      } else {
        ++it;
      }
    }
  };
  attach(d.model_space);
  std::vector<std::string> names;
  for (const auto& [name, b] : d.blocks)
    if (in_store(b->entities)) names.push_back(name);
  for (const auto& name : names)
    if (doc::Block* b = d.blocks.block_mut(name)) attach(b->entities);
  bool layouts = false;
  for (const auto& l : d.layouts) layouts = layouts || in_store(l.entities);
  if (layouts)
    for (auto& l : d.layouts.records_mut()) attach(l.entities);
}

void collect_handle_references(std::span<const doc::RawDxfTag> groups, std::vector<std::string>& out) {
  for (const auto& g : groups)
    if (is_handle_reference_code(g.code)) out.push_back(doc::normalize_handle_text(g.text));
}

std::optional<std::int64_t> proxy_class_number(std::span<const doc::DxfGroup> groups) {
  bool in_app = false;
  for (const auto& g : groups) {
    if (g.code >= 1000) break;
    if (g.code == 102) {
      in_app = base::trim(g.value).starts_with('{');
      continue;
    }
    if (!in_app && g.code == 91) {
      std::int64_t v = 0;
      const std::string_view t = base::trim(g.value);
      const auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
      if (ec == std::errc() && p == t.data() + t.size()) return v;
      return std::nullopt;
    }
  }
  return std::nullopt;
}

}  // namespace

void capture_raw_dxf_records(std::span<const dxf::DxfSection> sections, doc::Drawing& drawing,
                             const std::unordered_map<std::uint64_t, std::vector<std::uint64_t>>& mesh_faces) {
  base::PhaseTimes times("capture");
  Capture c;
  const EntityScan identities = scan_entities(drawing, true);
  c.images = identities.images;
  auto first_section = [&](std::string_view name) -> const dxf::DxfSection* {
    for (const auto& s : sections)
      if (s.name == name) return &s;
    return nullptr;
  };
  auto split = [&](std::string_view name) {
    const auto* s = first_section(name);
    return s ? split_indexed_records(s->tags) : std::vector<RawRecord>{};
  };
  // Most entity records hold nothing to keep: only those with application groups, extended data
  // or the few kept entity groups are looked at (and the block heads and ends), so that a
  // drawing of millions of plain entities costs one scan of their groups.
  auto may_keep = [](std::string_view kind, TagSpan groups) {
    // Every record of a kind kept as read, and of the others (most of a big drawing's) those
    // with something to keep, in one look at their groups.
    if (!exact_kind(kind)) return true;
    bool past_common = false;
    for (const auto& t : groups) {
      const std::int32_t code = t.code;
      if (code == 102 || code >= 1000 || code == 420 || code == 430 || code == 284 || code == 347 || code == 440)
        return true;
      if (code == 100) past_common = past_common || !(t.value.is_text() && t.value.text() == "AcDbEntity");
      else if (past_common && (code == 8 || code == 6 || code == 62 || code == 370 || code == 48 || code == 60))
        return true;
    }
    return false;
  };
  auto split_entities = [&](std::string_view name) {
    std::vector<RawRecord> out;
    const auto* s = first_section(name);
    if (!s) return out;
    const TagSpan tags = s->tags;
    std::size_t i = 0;
    while (i < tags.size() && tags[i].code != 0) ++i;
    while (i < tags.size()) {
      std::size_t j = i + 1;
      while (j < tags.size() && tags[j].code != 0) ++j;
      const TagSpan groups = tags.subspan(i + 1, j - i - 1);
      const std::string_view kind = tags[i].value.text();
      if (may_keep(kind, groups)) out.push_back(RawRecord{std::string(kind), i, groups});
      i = j;
    }
    return out;
  };
  times.lap("split");
  c.classes = split("CLASSES");
  c.tables = split("TABLES");
  c.blocks = split_entities("BLOCKS");
  c.entities = split_entities("ENTITIES");
  c.objects = split("OBJECTS");

  c.entity_handles = HandleSet(drawing.handle_seed);
  for (std::size_t i = 0; i < identities.handles.size(); ++i)
    if (c.entity_handles.insert(identities.handles[i]) && identities.proxy[i])
      c.unmodelled_handles.insert(identities.handles[i]);
  c.contexts = build_handle_context_index(c.tables, c.blocks, c.objects);
  for (const auto* list : {&c.tables, &c.blocks, &c.entities, &c.objects})
    for (const auto& r : *list) {
      if (r.kind == "ENDBLK" || !has_code(r.groups, [](std::int32_t code) { return code == 102; })) continue;
      const RecordLinks l = record_links(r.groups);
      if (l.handle && l.extension_dictionary) c.xdict_by_owner.try_emplace(*l.handle, *l.extension_dictionary);
    }
  c.object_links.reserve(c.objects.size());
  for (std::size_t i = 0; i < c.objects.size(); ++i) {
    c.object_links.push_back(record_links(c.objects[i].groups));
    const auto& h = c.object_links.back().handle;
    if (h && handle_value(*h) && !c.entity(*h)) c.object_index.try_emplace(*h, i);
    if (h && (c.objects[i].kind == "DIMASSOC" ? !dimassoc_is_kept(drawing, c.objects[i].groups)
                                             : is_proxy_record_type(c.objects[i].kind)))
      c.unmodelled_associations.insert(*h);
  }
  if (!c.objects.empty() && (c.objects.front().kind == "DICTIONARY" || c.objects.front().kind == "ACDBDICTIONARYWDFLT")) {
    c.root = c.object_links.front().handle;
    for (auto& [name, h] : kept_dictionary_entries(c.objects.front().groups)) c.root_entry_names.try_emplace(h, name);
  }
  for (std::size_t i = 0; i < c.objects.size(); ++i) {
    const auto& h = c.object_links[i].handle;
    if (!h) continue;
    for (const auto& t : c.objects[i].groups) {
      if (t.code >= 1000) break;
      if (t.code != 360) continue;
      auto& list = c.hard_referrers[doc::normalize_handle_text(value_text(t.value))];
      if (std::find(list.begin(), list.end(), *h) == list.end()) list.push_back(*h);
    }
  }

  times.lap("index");
  auto store = std::make_shared<doc::KeptRecordStore>();
  // Kept objects.
  const auto decisions = select_kept_objects(c);
  for (std::size_t i = 0; i < c.objects.size(); ++i) {
    const auto d = decisions.find(i);
    if (d == decisions.end() || !d->second) continue;
    if (store->size() >= kMaxKeptObjects) break;
    const RecordLinks& l = c.object_links[i];
    const auto h = l.handle ? handle_value(*l.handle) : std::nullopt;
    if (!h) continue;
    doc::KeptRecord rec;
    rec.type = c.objects[i].kind;
    rec.handle = doc::Handle{*h};
    const bool live_xdict = is_live_extension_dictionary(c, i) && drops_own_entries(c, i);
    const auto& groups = c.objects[i].groups;
    rec.groups.reserve(groups.size());
    for (std::size_t k = 0; k < groups.size(); ++k) {
      if (live_xdict && groups[k].code == 3 && k + 1 < groups.size() &&
          (groups[k + 1].code == 350 || groups[k + 1].code == 360) &&
          never_kept_entry(c, value_text(groups[k].value), doc::normalize_handle_text(value_text(groups[k + 1].value)))) {
        ++k;
        continue;
      }
      rec.groups.push_back(doc::DxfGroup{groups[k].code, value_text(groups[k].value)});
    }
    const std::string key = doc::handle_hex(doc::Handle{*h});
    if (l.owner == c.root) {
      if (const auto e = c.root_entry_names.find(key); e != c.root_entry_names.end())
        store->root_entries.push_back(doc::RootEntry{e->second, *h});
    }
    if (store->add(std::move(rec))) c.kept_handles.insert(key);
  }

  times.lap("objects");
  // Entity extras and the entities' kept extended data.
  std::map<std::uint64_t, std::vector<doc::RawDxfTag>> entity_xdata;
  auto entity_pass = [&](const RawRecord& r) {
    const RecordLinks l = record_links(r.groups);
    if (!l.handle) return;
    const std::optional<bool> e = c.entity(*l.handle);
    if (!e) return;
    doc::RecordExtras ex = read_record_extras(c, r.kind, r.groups, true, *e);
    const auto h = handle_value(*l.handle);
    if (!h) return;
    if (!ex.xdata.empty()) entity_xdata.try_emplace(*h, std::move(ex.xdata));
    ex.xdata.clear();
    if (!ex.empty()) store->entity_extras.try_emplace(*h, std::move(ex));
  };
  // Records taken only to be kept as read carry none of this.
  auto has_extras = [](const RawRecord& r) {
    return r.kind == "MTEXT" || has_code(r.groups, [](std::int32_t code) {
             return code == 102 || code >= 1000 || code == 420 || code == 430 || code == 284 || code == 347;
           });
  };
  for (const auto& r : c.blocks)
    if (r.kind != "BLOCK" && r.kind != "ENDBLK" && has_extras(r)) entity_pass(r);
  for (const auto& r : c.entities)
    if (has_extras(r)) entity_pass(r);
  attach_entity_xdata(drawing, entity_xdata);

  times.lap("extras");
  // The records of modelled entities as read, each with the parts that follow it: which records
  // go together is found in file order, the records are copied on all cores.
  std::vector<std::string> as_read_refs;
  struct AsReadItem {
    std::size_t head = 0;
    std::size_t parts_begin = 0, parts_end = 0;  // positions in the record list
    std::uint64_t handle = 0;
  };
  auto as_read_pass = [&](const std::vector<RawRecord>& records) {
    std::vector<AsReadItem> items;
    std::optional<AsReadItem> current;
    std::string owner_text;
    bool whole = true;
    std::size_t next_position = 0;  // where the record after the last one taken starts
    auto finish = [&] {
      if (current && whole) items.push_back(*current);
      current.reset();
    };
    for (std::size_t k = 0; k < records.size(); ++k) {
      const RawRecord& r = records[k];
      if (is_part_record(r.kind)) {
        if (!current) continue;
        // A part stands right after its entity or the part before (some programs name the
        // block record as its owner); one standing elsewhere is not written back as read.
        if (r.position != next_position) {
          const RecordLinks l = record_links(r.groups);
          if (!l.owner || doc::normalize_handle_text(*l.owner) != owner_text) {
            whole = false;
            continue;
          }
        }
        next_position = r.position + 1 + r.groups.size();
        current->parts_end = k + 1;
        continue;
      }
      finish();
      if (r.kind == "BLOCK" || r.kind == "ENDBLK" || !keeps_as_read(r.kind, r.groups)) continue;
      // The record's own handle: its first group 5 before any application group.
      std::optional<std::uint64_t> h;
      for (const auto& t : r.groups) {
        if (t.code == 102 || t.code == 100 || t.code >= 1000) break;
        if (t.code == 5) {
          if (const auto v = doc::parse_handle_hex(t.value.is_text() ? t.value.text() : std::string_view()))
            if (v->value != 0) h = v->value;
          break;
        }
      }
      if (!h || !c.entity_handles.contains(*h) || c.unmodelled_handles.contains(*h)) continue;
      current = AsReadItem{k, k + 1, k + 1, *h};
      owner_text = doc::handle_hex(doc::Handle{*h});
      whole = true;
      next_position = r.position + 1 + r.groups.size();
    }
    finish();
    std::vector<std::shared_ptr<doc::AsReadRecords>> made(items.size());
    std::vector<std::vector<std::string>> named(items.size());  // references to records, not entities
    tbb::parallel_for(std::size_t{0}, items.size(), [&](std::size_t i) {
      const AsReadItem& item = items[i];
      std::size_t groups = records[item.head].groups.size();
      for (std::size_t k = item.parts_begin; k < item.parts_end; ++k) groups += 1 + records[k].groups.size();
      auto out = std::make_shared<doc::AsReadRecords>();
      out->type = records[item.head].kind;
      out->groups.reserve(groups);
      bool ok = push_head_groups(records[item.head].groups, out->groups);
      out->head_size = out->groups.size();
      for (std::size_t k = item.parts_begin; ok && k < item.parts_end; ++k) {
        ok = out->groups.push_back(0, records[k].kind);
        for (const auto& t : records[k].groups) ok = ok && push_value(out->groups, t);
      }
      if (const auto faces = mesh_faces.find(item.handle); faces != mesh_faces.end()) out->also = faces->second;
      if (!ok) return;
      // An entity keeps its handle on a save: only references to other records need their
      // identity found.
      for (std::size_t g = 0; g < out->groups.size(); ++g) {
        if (!is_handle_reference_code(out->groups.code(g))) continue;
        const auto v = doc::parse_handle_hex(out->groups.text(g));
        if (v && v->value != 0 && c.entity_handles.contains(v->value)) continue;
        named[i].push_back(doc::normalize_handle_text(out->groups.text(g)));
      }
      made[i] = std::move(out);
    });
    store->as_read_entities.reserve(store->as_read_entities.size() + items.size());
    for (std::size_t i = 0; i < items.size(); ++i)
      if (made[i]) {
        store->as_read_entities[items[i].handle].records = std::move(made[i]);
        as_read_refs.insert(as_read_refs.end(), std::make_move_iterator(named[i].begin()),
                            std::make_move_iterator(named[i].end()));
      }
  };
  as_read_pass(c.blocks);
  as_read_pass(c.entities);

  times.lap("as-read");
  // Table and block record extras.
  auto record_pass = [&](const RawRecord& r, bool keep_as_read) {
    const RecordLinks l = record_links(r.groups);
    if (!l.handle) return;
    const auto ctx = c.contexts.find(*l.handle);
    if (ctx == c.contexts.end()) return;
    doc::RecordExtras ex = read_record_extras(c, r.kind, r.groups, r.kind == "BLOCK", false);
    // Table records and blocks are kept as read too, for a save to write back while the drawing
    // holds them unchanged.
    if (keep_as_read) ex.as_read = record_as_read(r.kind, r.groups);
    if (!ex.empty()) store->record_extras.try_emplace(ctx->second, std::move(ex));
  };
  for (const auto& r : c.tables) record_pass(r, r.kind != "TABLE" && r.kind != "ENDTAB");
  for (const auto& r : c.objects)
    if (const auto h = record_links(r.groups).handle; h && is_written_object(c, *h)) record_pass(r, false);
  for (const auto& r : c.blocks)
    if (r.kind == "BLOCK" || r.kind == "ENDBLK") record_pass(r, true);

  times.lap("records");
  // Classes: those kept objects and proxies need, or all of them when a proxy keeps its number.
  std::unordered_set<std::string> used;
  for (const auto& o : store->records()) used.insert(upper_trim(o.type));
  // The drawing does not change from here on.
  const EntityScan entities = scan_entities(drawing, false);
  std::vector<const doc::Entity*> proxies;
  for (const doc::Entity* e : entities.unknown) {
    const auto* u = doc::kind_if<doc::Unknown>(e->kind);
    used.insert(upper_trim(u->dxf_type));
    if (is_proxy_record_type(u->dxf_type)) proxies.push_back(e);
  }
  std::vector<std::string> names;
  std::size_t class_records = 0;
  for (const auto& r : c.classes) {
    if (r.kind != "CLASS") continue;
    ++class_records;
    if (names.size() >= kMaxNames) continue;
    std::string name;
    for (const auto& t : r.groups) {
      if (t.code >= 1000) break;
      if (t.code == 1) {
        name = upper_trim(value_text(t.value));
        break;
      }
    }
    names.push_back(std::move(name));
  }
  bool proxy_present = false;
  auto use_class = [&](std::optional<std::int64_t> n) {
    proxy_present = true;
    if (n && *n >= 500 && static_cast<std::uint64_t>(*n - 500) < names.size()) used.insert(names[*n - 500]);
  };
  for (const auto& o : store->records())
    if (is_proxy_record_type(o.type)) use_class(proxy_class_number(std::span<const doc::DxfGroup>(o.groups)));
  for (const auto* e : proxies) use_class(proxy_class_number(std::span<const doc::DxfGroup>(doc::kind_if<doc::Unknown>(e->kind)->tags)));
  if (proxy_present) {
    store->class_names = names;
    store->all_classes_kept = class_records <= kMaxNames;
  }
  for (const auto& r : c.classes) {
    if (r.kind != "CLASS" || store->classes.size() >= kMaxNames) continue;
    std::string name;
    for (const auto& t : r.groups) {
      if (t.code >= 1000) break;
      if (t.code == 1) {
        name = upper_trim(value_text(t.value));
        break;
      }
    }
    if (!store->all_classes_kept && !used.contains(name)) continue;
    std::vector<doc::RawDxfTag> groups;
    groups.reserve(r.groups.size());
    for (const auto& t : r.groups) groups.push_back(raw_of(t));
    store->classes.push_back(std::move(groups));
  }

  times.lap("classes");
  // Identities of the records kept data names.
  std::vector<std::string> refs;
  for (const auto& o : store->records())
    for (const auto& g : o.groups)
      if (is_handle_reference_code(g.code)) refs.push_back(doc::normalize_handle_text(g.value));
  for (const auto& [h, ex] : store->entity_extras) collect_handle_references(ex.extra_groups, refs);
  refs.insert(refs.end(), std::make_move_iterator(as_read_refs.begin()), std::make_move_iterator(as_read_refs.end()));
  for (const auto& [ctx, ex] : store->record_extras) {
    collect_handle_references(ex.xdata, refs);
    collect_handle_references(ex.extra_groups, refs);
    if (ex.as_read)
      for (std::size_t i = 0; i < ex.as_read->groups.size(); ++i)
        if (is_handle_reference_code(ex.as_read->groups.code(i)))
          refs.push_back(doc::normalize_handle_text(ex.as_read->groups.text(i)));
  }
  for (const doc::Entity* e : entities.with_raw) {
    collect_handle_references(e->raw_groups(), refs);
    if (const auto* u = doc::kind_if<doc::Unknown>(e->kind))
      for (const auto& g : u->tags)
        if (is_handle_reference_code(g.code)) refs.push_back(doc::normalize_handle_text(g.value));
  }
  for (const auto& t : refs) {
    const auto v = handle_value(t);
    if (!v || c.kept_handles.contains(t)) continue;
    if (const auto ctx = c.contexts.find(t); ctx != c.contexts.end()) store->referenced_contexts[*v] = ctx->second;
  }

  times.lap("refs");
  for (const auto& s : sections)
    if (base::iequals_ascii(s.name, "ACDSDATA")) {
      const std::size_t n = std::min(s.tags.size(), kMaxAcdsGroups);
      store->acds_groups.reserve(n);
      for (std::size_t i = 0; i < n; ++i) store->acds_groups.push_back(raw_of(s.tags[i]));
      break;
    }

  // The header variables as read, in file order; a variable given twice holds its last groups,
  // as the drawing holds its last value.
  for (const auto& s : sections) {
    if (!base::iequals_ascii(s.name, "HEADER")) continue;
    std::unordered_map<std::string, std::size_t> seen;
    std::size_t i = 0;
    while (i < s.tags.size() && s.tags[i].code != 9) ++i;
    while (i < s.tags.size() && store->header_variables.size() < kMaxNames) {
      std::size_t end = i + 1;
      while (end < s.tags.size() && s.tags[end].code != 9) ++end;
      std::string name = value_text(s.tags[i].value);
      const std::size_t dollars = std::min(name.find_first_not_of('$'), name.size());
      name = base::to_ascii_upper(std::string_view(name).substr(dollars));
      std::vector<doc::RawDxfTag> groups;
      for (std::size_t k = i + 1; k < end; ++k) groups.push_back(raw_of(s.tags[k]));
      if (const auto at = seen.find(name); at != seen.end()) {
        store->header_variables[at->second].groups = std::move(groups);
      } else {
        seen.emplace(name, store->header_variables.size());
        store->header_variables.push_back(doc::KeptHeaderVariable{std::move(name), std::move(groups)});
      }
      i = end;
    }
  }

  if (!store->empty()) {
    for (const auto& s : sections) {
      if (!base::iequals_ascii(s.name, "HEADER")) continue;
      for (std::size_t i = 0; i < s.tags.size(); ++i)
        if (s.tags[i].code == 9 && base::iequals_ascii(base::trim(value_text(s.tags[i].value)), "$ACADVER")) {
          if (i + 1 < s.tags.size() && s.tags[i + 1].code != 9) {
            std::string v(base::trim(value_text(s.tags[i + 1].value)));
            if (!v.empty()) store->source_version = std::move(v);
          }
          break;
        }
      break;
    }
  }

  for (const auto& r : c.tables) {
    if (r.kind != "APPID" || store->appids.size() >= kMaxNames) continue;
    for (const auto& t : r.groups) {
      if (t.code >= 1000) break;
      if (t.code == 2) {
        store->appids.emplace_back(base::trim(value_text(t.value)));
        break;
      }
    }
  }
  for (const auto& [t, ctx] : c.contexts) {
    if (store->source_contexts.size() >= kMaxNames) break;
    if (c.entity(t)) continue;
    if (const auto v = handle_value(t)) store->source_contexts.emplace(*v, ctx);
  }

  if (!store->empty()) drawing.objects = std::move(store);
}

}  // namespace ovik::io

namespace ovik::io {

void attach_as_read_states(doc::Drawing& drawing) {
  if (!drawing.objects) return;
  if (!drawing.objects->header_variables.empty()) {
    doc::KeptRecordStore& store = doc::objects_mut(drawing);
    store.header_at_read = drawing.header;
    store.model_space_at_read = std::make_shared<const doc::EntityStore>(drawing.model_space);
  }
  if (!drawing.objects->record_extras.empty()) {
    auto tables = std::make_shared<doc::TablesAtRead>();
    tables->layers = drawing.layers;
    tables->linetypes = drawing.linetypes;
    tables->text_styles = drawing.text_styles;
    tables->dim_styles = drawing.dim_styles;
    tables->views = drawing.views;
    tables->viewport_configs = drawing.viewport_configs;
    tables->ucs_list = drawing.ucs_list;
    tables->blocks = drawing.blocks;
    for (const auto& l : drawing.layouts) tables->layout_names.push_back(l.name);
    doc::objects_mut(drawing).tables_at_read = std::move(tables);
  }
  if (drawing.objects->as_read_entities.empty()) return;
  doc::KeptRecordStore& store = doc::objects_mut(drawing);
  HandleSet handles(drawing.handle_seed);
  for (const auto& [h, e] : store.as_read_entities) {
    handles.insert(h);
    for (const std::uint64_t a : e.records->also) handles.insert(a);
  }
  // The states are found on all cores; the entities kept as read are gathered in order.
  std::vector<std::shared_ptr<const doc::Entity>> found;
  for_each_store(drawing, [&](const doc::EntityStore& s) {
    const std::vector<doc::ChunkRun> runs = doc::store_chunk_runs(s);
    std::vector<std::vector<std::shared_ptr<const doc::Entity>>> parts(runs.size());
    doc::for_each_chunk_run(runs, [&](std::size_t i, doc::ChunkRun run) {
      for (const auto& chunk : run)
        for (const auto& held : chunk->entities())
          if (handles.contains(held->handle.value)) parts[i].push_back(held);
    });
    for (auto& part : parts) found.insert(found.end(), part.begin(), part.end());
  });
  std::unordered_map<std::uint64_t, std::shared_ptr<const doc::Entity>> others;
  for (auto& e : found) {
    if (const auto it = store.as_read_entities.find(e->handle.value); it != store.as_read_entities.end())
      it->second.state = std::move(e);
    else
      others.emplace(e->handle.value, std::move(e));
  }
  for (auto& [h, e] : store.as_read_entities) {
    if (e.records->also.empty()) continue;
    for (const std::uint64_t a : e.records->also) {
      const auto it = others.find(a);
      if (it == others.end()) break;
      e.also_states.push_back(it->second);
    }
    // A record whose other entities are not all there any more is not written as read.
    if (e.also_states.size() != e.records->also.size()) e.state.reset();
  }
  std::erase_if(store.as_read_entities, [](const auto& e) { return !e.second.state; });
}

namespace {

bool iequal(std::string_view a, std::string_view b) { return base::iequals_ascii(base::trim(a), b); }

// The handle of the first dictionary entry of that name (compared without case), or none.
std::optional<std::uint64_t> kept_entry(const doc::KeptRecord& dict, std::string_view name) {
  for (std::size_t i = 0; i + 1 < dict.groups.size(); ++i) {
    const auto& g = dict.groups[i];
    if (g.code >= 1000) break;
    if (g.code == 3 && iequal(g.value, name) && (dict.groups[i + 1].code == 350 || dict.groups[i + 1].code == 360))
      return handle_value(dict.groups[i + 1].value);
  }
  return std::nullopt;
}

const doc::KeptRecord* kept_object(const doc::KeptRecordStore& s, std::optional<std::uint64_t> h) {
  return h ? s.find(doc::Handle{*h}) : nullptr;
}

std::optional<std::uint64_t> kept_xdict_of(const doc::KeptRecord& r) {
  bool in = false;
  for (const auto& g : r.groups) {
    if (g.code >= 1000) break;
    if (g.code == 102) {
      in = iequal(g.value, "{ACAD_XDICTIONARY");
      continue;
    }
    if (in && g.code == 360) return handle_value(g.value);
  }
  return std::nullopt;
}

double real_of(std::string_view text, bool& ok) {
  const std::string_view t = base::trim(text);
  double v = 0;
  const auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  ok = ok && ec == std::errc() && p == t.data() + t.size() && std::isfinite(v);
  return v;
}

std::optional<doc::InsertClip> read_spatial_filter(const doc::KeptRecordStore& s, const doc::KeptRecord& f) {
  std::size_t i = 0;
  while (i < f.groups.size() && !(f.groups[i].code == 100 && iequal(f.groups[i].value, "AcDbSpatialFilter"))) ++i;
  if (i == f.groups.size()) return std::nullopt;
  doc::InsertClip clip;
  std::vector<double> matrix;
  bool ok = true;
  std::optional<double> x;
  for (++i; i < f.groups.size() && f.groups[i].code < 1000; ++i) {
    const auto& g = f.groups[i];
    if (g.code == 10) x = real_of(g.value, ok);
    else if (g.code == 20 && x) {
      clip.points.push_back({*x, real_of(g.value, ok)});
      x.reset();
    } else if (g.code == 71) clip.enabled = base::trim(g.value) != "0";
    else if (g.code == 40) matrix.push_back(real_of(g.value, ok));
  }
  if (!ok || clip.points.size() > doc::kInsertClipPointLimit) return std::nullopt;
  // The points are stored where the reference puts them; the first matrix takes them back into
  // the block.
  if (matrix.size() >= 12) {
    const double* m = matrix.data();
    for (auto& p : clip.points) p = {m[0] * p.x + m[1] * p.y + m[3], m[4] * p.x + m[5] * p.y + m[7]};
  }
  if (const auto* e = kept_object(s, kept_xdict_of(f)))
    if (const auto* r = kept_object(s, kept_entry(*e, "ACAD_XREC_ROUNDTRIP")))
      clip.inverted = std::any_of(r->groups.begin(), r->groups.end(), [](const doc::DxfGroup& g) {
        return g.code == 102 && iequal(g.value, "ACAD_INVERTEDCLIP_ROUNDTRIP");
      });
  return clip;
}

}  // namespace

std::vector<std::pair<doc::Handle, doc::InsertClip>> kept_insert_clips(const doc::KeptRecordStore& store) {
  std::vector<std::pair<doc::Handle, doc::InsertClip>> out;
  for (const auto& [h, ex] : store.entity_extras) {
    const auto* x = kept_object(store, ex.extension_dictionary);
    const auto* f = x ? kept_object(store, kept_entry(*x, "ACAD_FILTER")) : nullptr;
    const auto* sf = f ? kept_object(store, kept_entry(*f, "SPATIAL")) : nullptr;
    if (!sf || !iequal(sf->type, "SPATIAL_FILTER")) continue;
    if (auto clip = read_spatial_filter(store, *sf)) out.emplace_back(doc::Handle{h}, std::move(*clip));
  }
  return out;
}

void remove_clip_filter(doc::KeptRecordStore& store, std::uint64_t reference, std::unordered_set<std::uint64_t>& removed) {
  const auto ex = store.entity_extras.find(reference);
  if (ex == store.entity_extras.end() || !ex->second.extension_dictionary) return;
  doc::KeptRecord* x = store.find_mut(doc::Handle{*ex->second.extension_dictionary});
  if (!x) return;
  std::deque<std::uint64_t> queue;
  std::vector<doc::DxfGroup> kept;
  bool first = true;
  for (std::size_t i = 0; i < x->groups.size(); ++i) {
    const auto& g = x->groups[i];
    if (g.code == 3 && g.code < 1000 && iequal(g.value, "ACAD_FILTER") && i + 1 < x->groups.size() &&
        (x->groups[i + 1].code == 350 || x->groups[i + 1].code == 360)) {
      if (first)
        if (const auto h = handle_value(x->groups[i + 1].value)) queue.push_back(*h);
      first = false;
      ++i;
      continue;
    }
    kept.push_back(g);
  }
  x->groups = std::move(kept);
  std::size_t walked = 0;
  std::unordered_set<std::uint64_t> seen;
  while (!queue.empty() && walked <= 4096) {
    const std::uint64_t h = queue.front();
    queue.pop_front();
    if (!seen.insert(h).second) continue;
    ++walked;
    removed.insert(h);
    const doc::KeptRecord* r = store.find(doc::Handle{h});
    if (!r) continue;
    if (iequal(r->type, "DICTIONARY"))
      for (std::size_t i = 0; i + 1 < r->groups.size(); ++i)
        if (r->groups[i].code == 3 && (r->groups[i + 1].code == 350 || r->groups[i + 1].code == 360))
          if (const auto e = handle_value(r->groups[i + 1].value)) queue.push_back(*e);
    if (const auto xd = kept_xdict_of(*r)) queue.push_back(*xd);
  }
  if (std::none_of(x->groups.begin(), x->groups.end(), [](const doc::DxfGroup& g) { return g.code == 3; })) {
    removed.insert(x->handle.value);
    ex->second.extension_dictionary.reset();
    if (ex->second.empty()) store.entity_extras.erase(ex);
  }
}

void apply_insert_clips(doc::Drawing& drawing) {
  if (!drawing.objects || drawing.objects->empty()) return;
  const auto clips = kept_insert_clips(*drawing.objects);
  if (clips.empty()) return;
  std::vector<std::uint64_t> done;
  for (const auto& [h, clip] : clips) {
    bool placed = false;
    auto try_store = [&](doc::EntityStore& s) {
      const doc::Entity* e = doc::store_find(s, h);
      if (!e || !doc::kind_if<doc::Insert>(e->kind)) return false;
      placed = doc::set_insert_clip(s, h, clip);
      return true;
    };
    if (!try_store(drawing.model_space)) {
      bool found = false;
      for (const auto& l : drawing.layouts) {
        const doc::Entity* e = doc::store_find(l.entities, h);
        if (e && doc::kind_if<doc::Insert>(e->kind)) {
          found = true;
          break;
        }
      }
      if (found) {
        for (auto& l : drawing.layouts.records_mut())
          if (try_store(l.entities)) break;
      } else {
        std::string in_block;
        for (const auto& [name, b] : drawing.blocks) {
          const doc::Entity* e = doc::store_find(b->entities, h);
          if (e && doc::kind_if<doc::Insert>(e->kind)) {
            in_block = name;
            break;
          }
        }
        if (!in_block.empty())
          if (doc::Block* b = drawing.blocks.block_mut(in_block)) try_store(b->entities);
      }
    }
    if (placed) done.push_back(h.value);
  }
  if (done.empty()) return;
  doc::KeptRecordStore& store = doc::objects_mut(drawing);
  std::unordered_set<std::uint64_t> removed;
  for (const auto h : done) remove_clip_filter(store, h, removed);
  store.remove_records_if([&](const doc::KeptRecord& r) { return removed.contains(r.handle.value); });
}

}  // namespace ovik::io
