#include "io/dxf_read/entity_section.hpp"

#include "io/dxf_read/kept_capture.hpp"

#include <limits>
#include <new>

#include "base/pages.hpp"
#include "base/strings.hpp"
#include "doc/kinds/unknown.hpp"
#include "doc/placement.hpp"
#include "doc/kinds/reference.hpp"
#include "doc/kinds/dimension.hpp"
#include "io/dxf_read/dimension_xdata.hpp"
#include "io/dxf_read/entity_reader.hpp"
#include "io/dxf_read/losses.hpp"
#include "io/dxf_read/polyline_readers.hpp"
#include "io/dxf_read/post_read.hpp"
#include "io/dxf_write/entity.hpp"
#include "io/dxf_read/text_readers.hpp"
#include "io/dxf_read/xdata.hpp"
#include "io/dxf_write/insert_records.hpp"
#include "base/numeric.hpp"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

namespace ovik::io {
namespace {

constexpr std::uint64_t kLastOrdinaryHandle = 0xFFFFFFFEFFFFFFFFull;

// The handle written in the record's first group 5; none when missing, unreadable or 0 (0 names
// nothing, so such a record is given a fresh handle like one without group 5).
std::optional<std::uint64_t> record_written_handle(Groups tags) {
  const auto* g = first_group(tags, 5);
  if (!g) return std::nullopt;
  const auto h = g->value.is_text() ? doc::parse_handle_hex(g->value.text())
                                    : doc::parse_handle_hex(dxf::dxf_value_to_string(g->value));
  if (!h || h->value == 0) return std::nullopt;
  return h->value;
}

bool record_paper_space(Groups tags) {
  const auto* g = first_group(tags, 67);
  return g && value_int(g->value) == 1;
}

// The handle an entity keeps or receives.
doc::Handle read_entity_handle(doc::Drawing& drawing, DxfReadState& state, HandleSets& sets,
                          std::optional<std::uint64_t> written) {
  if (!written) return assign_entity_handle(drawing, sets.assigned, sets.entities_section_handles);
  const std::uint64_t h = *written;
  if (h <= kLastOrdinaryHandle && h >= drawing.handle_seed) drawing.handle_seed = h + 1;
  const bool taken_by_section = !sets.keep_section_handles && sets.entities_section_handles.contains(h);
  if (taken_by_section || !sets.assigned.insert(h)) {
    state.renumbered_handles = base::saturating_add(state.renumbered_handles, 1);
    return assign_entity_handle(drawing, sets.assigned, sets.entities_section_handles);
  }
  return doc::Handle{h};
}

// The records that belong to a sequence head (the ATTRIBs of an INSERT, the VERTEXes of a
// POLYLINE) and the SEQEND that closes them: [cursor, returned end).
std::size_t sequence_end(std::span<const dxf::DxfRecord> records, std::size_t cursor, std::string_view member) {
  while (cursor < records.size() && records[cursor].kind == member) ++cursor;
  if (cursor < records.size() && records[cursor].kind == "SEQEND") ++cursor;
  return cursor;
}

// Whether this build writes every kind a POLYLINE sequence can become, and so reads them.
bool polyline_kinds_written() noexcept {
  using doc::KindIndex;
  return entity_kind_has_writer(KindIndex::LwPolyline) && entity_kind_has_writer(KindIndex::Polyline3d) &&
         entity_kind_has_writer(KindIndex::PolyfaceMesh) && entity_kind_has_writer(KindIndex::Face3d);
}

// The extended data and the extension dictionary of a record that neither the readers nor the
// kept-record store take. The store keeps other applications' data and the extension dictionary
// of a record that becomes an entity of the drawing (`entity`); a sequence member's are lost.
UnreadExtras unread_extras(Groups tags, std::string_view kind, bool entity) {
  std::uint64_t xdata = 0;
  bool xdict = false;
  for (const auto& t : tags) {
    if (t.code >= 1000) ++xdata;
    else if (t.code == 102 && group_text_is(t, "{ACAD_XDICTIONARY")) xdict = !entity;
  }
  if (entity && xdata > 0) xdata -= std::min<std::uint64_t>(xdata, kept_xdata(kind, tags).size());
  // The program's own data on multileaders, tables and a multileader's further block contents
  // is read with them.
  if (xdata > 0) {
    const Groups own = program_xdata(tags);
    for (const auto& t : own)
      if (t.code == 1000 && (group_text_is(t, "MLEADER") || group_text_is(t, "TABLE") ||
                             base::trim(value_text(t.value)) == "MLEADER_COLLECTION")) {
        xdata -= std::min<std::uint64_t>(xdata, own.size() + 1);
        break;
      }
  }
  return UnreadExtras{xdata, xdict};
}

void add_unread_extras(DxfReadState& state, UnreadExtras extras) {
  add_read_loss(state, kLostExtendedData, extras.xdata);
  if (extras.xdict) add_read_loss(state, kLostExtensionDictionaries);
}

void count_unread_extras(DxfReadState& state, Groups tags, std::string_view kind = {}, bool entity = false) {
  add_unread_extras(state, unread_extras(tags, kind, entity));
}

// Below this many records, or with one thread, a list is read on the calling thread alone.
constexpr std::size_t kParallelRecordsFrom = 1024;

// Whether the entity of a record depends on nothing but the record itself and the plot-style
// names: hatches, polygons and tables draw on budgets shared by the whole read, in file order,
// and sequence members are read with their head.
bool reads_on_its_own(std::string_view kind) noexcept {
  return kind != "HATCH" && kind != "MPOLYGON" && kind != "ACAD_TABLE" && kind != "VERTEX" && kind != "ATTRIB" &&
         kind != "SEQEND";
}

// Entities read together into one block of slots, held as long as any of them is held (each
// through a reference that shares the run); the store copies such an entity before its first
// change. A slot is filled by the thread that reads its record, so that the block's pages are
// first touched on all cores; a slot whose record gives no entity stays empty.
class EntityRun {
 public:
  explicit EntityRun(std::size_t slots)
      : filled_(slots, 0),
        slots_(static_cast<doc::Entity*>(::operator new(slots * sizeof(doc::Entity), std::align_val_t(alignof(doc::Entity))))) {
    base::advise_huge_pages(slots_, slots * sizeof(doc::Entity));
  }
  EntityRun(const EntityRun&) = delete;
  EntityRun& operator=(const EntityRun&) = delete;
  ~EntityRun() {
    for (std::size_t i = 0; i < filled_.size(); ++i)
      if (filled_[i]) slots_[i].~Entity();
    ::operator delete(slots_, std::align_val_t(alignof(doc::Entity)));
  }
  // Fills an empty slot; threads may fill different slots at once.
  doc::Entity& fill(std::size_t i, doc::Entity&& e) {
    std::uint8_t& filled = filled_.at(i);
    doc::Entity* at = new (slots_ + i) doc::Entity(std::move(e));
    filled = 1;
    return *at;
  }

 private:
  std::vector<std::uint8_t> filled_;
  doc::Entity* slots_;
};

std::shared_ptr<doc::Entity> shared_entity(std::optional<doc::Entity> e) {
  if (!e) return nullptr;
  return std::make_shared<doc::Entity>(std::move(*e));
}

}  // namespace

std::optional<std::string> read_entity_owner(Groups tags) {
  bool in_app = false;
  for (const auto& t : tags) {
    if (t.code == 102) {
      in_app = base::trim_start(value_text(t.value)).starts_with('{');
      continue;
    }
    if (in_app) continue;
    if (t.code > 999) break;
    if (t.code == 330) return value_text(t.value);
  }
  return std::nullopt;
}

std::optional<std::string> read_plot_style_name(Groups tags, const DxfReadState& state) {
  std::size_t i = 0;
  while (i < tags.size() && !(tags[i].code == 100 && group_text_is(tags[i], "AcDbEntity"))) ++i;
  if (i == tags.size()) return std::nullopt;
  bool by_block = false;
  for (++i; i < tags.size(); ++i) {
    const auto& t = tags[i];
    if (t.code == 100) break;
    if (t.code == 380) {
      by_block = value_int(t.value) == 1;
    } else if (t.code == 390) {
      auto it = state.plot_style_handles.find(handle_key_of(t.value));
      if (it == state.plot_style_handles.end()) return std::nullopt;
      return it->second;
    }
  }
  if (by_block) return std::string("ByBlock");
  return std::nullopt;
}

doc::Handle assign_entity_handle(doc::Drawing& drawing, HandleSet& assigned, const HandleSet& entities_section_handles) {
  const auto take = [&](std::uint64_t h) {
    drawing.handle_seed = h == std::numeric_limits<std::uint64_t>::max() ? doc::kReservedHandleStart : h + 1;
  };
  std::optional<std::uint64_t> previous;
  for (;;) {
    const auto h = doc::alloc_handle(drawing);
    if (!h) break;
    take(h->value);
    if (!entities_section_handles.contains(h->value) && assigned.insert(h->value)) return *h;
    if (previous == h->value) break;
    previous = h->value;
  }
  const std::uint64_t tries = base::saturating_add(base::saturating_add(assigned.size(), entities_section_handles.size()), 1);
  for (std::uint64_t h = 1; h <= tries; ++h) {
    if (entities_section_handles.contains(h)) continue;
    if (assigned.insert(h)) return doc::Handle{h};
  }
  const auto h = doc::alloc_handle(drawing);
  const std::uint64_t v = h ? h->value : drawing.handle_seed;
  take(v);
  return doc::Handle{v};
}

PreparedEntityRecords prepare_entity_records(std::span<const dxf::DxfRecord> records, const DxfReadState& state) {
  PreparedEntityRecords out;
  prepare_entity_records(records, state, out);
  return out;
}

void prepare_entity_records(std::span<const dxf::DxfRecord> records, const DxfReadState& state,
                            PreparedEntityRecords& out) {
  out.records = records;
  out.facts.clear();
  out.ahead.clear();
  out.read_ahead.clear();
  if (records.size() < kParallelRecordsFrom || tbb::this_task_arena::max_concurrency() <= 1) return;
  auto& facts = out.facts;
  auto& ahead = out.ahead;
  auto& read_ahead = out.read_ahead;
  facts.resize(records.size());
  ahead.resize(records.size());
  read_ahead.assign(records.size(), 0);
  // The entities read ahead share one allocation, each record its own slot: a million small
  // blocks cost more than reading the records, and one large block can be backed by huge pages.
  auto& slot = out.slot;
  slot.assign(records.size(), 0);
  std::size_t slots = 0;
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (!reads_on_its_own(records[i].kind)) continue;
    read_ahead[i] = 1;
    slot[i] = static_cast<std::uint32_t>(slots++);
  }
  auto run = std::make_shared<EntityRun>(slots);
  tbb::parallel_for(tbb::blocked_range<std::size_t>(0, records.size(), 256),
                    [&](const tbb::blocked_range<std::size_t>& range) {
                      // Budgets of the kinds read here are never drawn on; they only fill the call.
                      std::uint64_t no_cells = 0, no_hatch = 0, no_approximated = 0;
                      // The entities of a range hold the run through a count of their own, so
                      // that the threads do not all count on one.
                      const auto part = std::make_shared<std::shared_ptr<EntityRun>>(run);
                      for (std::size_t i = range.begin(); i != range.end(); ++i) {
                        const dxf::DxfRecord& r = records[i];
                        RecordFacts& f = facts[i];
                        f = RecordFacts{read_entity_owner(r.tags), record_written_handle(r.tags),
                                        record_paper_space(r.tags)};
                        if (read_ahead[i] == 0) continue;
                        auto e = read_dxf_entity(r.kind, r.tags, no_cells, no_hatch, no_approximated);
                        if (!e) continue;
                        doc::Entity& kept = run->fill(slot[i], std::move(*e));
                        if (auto name = read_plot_style_name(r.tags, state)) kept.common.plotStyle = std::move(*name);
                        f.extras = unread_extras(r.tags, r.kind, true);
                        ahead[i] = std::shared_ptr<doc::Entity>(part, &kept);
                      }
                    });
}

std::vector<ReadEntity> read_dxf_entity_list(std::span<const dxf::DxfRecord> records, doc::Drawing& drawing,
                                             DxfReadState& state, std::uint64_t& skipped_records,
                                             std::uint64_t& table_cell_budget, HandleSets sets) {
  PreparedEntityRecords prepared = prepare_entity_records(records, state);
  std::vector<ReadEntity> out;
  out.reserve(records.size());
  read_prepared_entity_records(prepared, drawing, state, skipped_records, table_cell_budget, sets, out);
  return out;
}

void read_prepared_entity_records(PreparedEntityRecords& prepared, doc::Drawing& drawing, DxfReadState& state,
                                  std::uint64_t& skipped_records, std::uint64_t& table_cell_budget, HandleSets sets,
                                  std::vector<ReadEntity>& out) {
  // The records whose entity depends on nothing else were read on all cores first, each into its
  // own slot; the walk below takes them in file order, so that handles, order and notes are
  // those of a walk that reads every record itself.
  const std::span<const dxf::DxfRecord> records = prepared.records;
  auto& facts = prepared.facts;
  auto& ahead = prepared.ahead;
  const auto& read_ahead = prepared.read_ahead;
  const auto skip = [&] { skipped_records = base::saturating_add(skipped_records, 1); };

  std::size_t cursor = 0;
  while (cursor < records.size()) {
    const dxf::DxfRecord& record = records[cursor];
    const Groups tags = record.tags;
    const std::string& kind = record.kind;
    // The walk passes each record at most once here, so its facts can be taken.
    const bool found = cursor < facts.size();
    std::optional<std::string> owner_text = found ? std::move(facts[cursor].owner) : read_entity_owner(tags);
    if (state.owners.empty() || state.owners.back() != owner_text) state.owners.push_back(owner_text);
    const std::size_t owner = state.owners.size() - 1;
    const bool paper_space = found ? facts[cursor].paper_space : record_paper_space(tags);
    const std::optional<std::uint64_t> written = found ? facts[cursor].written : record_written_handle(tags);

    if (kind == "VIEWPORT" && is_paper_view_viewport(tags))
      state.paper_views.push_back(PaperView{owner_text, paper_space, state.current_block});

    std::shared_ptr<doc::Entity> entity;
    std::optional<UnreadExtras> extras;
    if (cursor < read_ahead.size() && read_ahead[cursor] != 0) {
      entity = std::move(ahead[cursor]);
      extras = facts[cursor].extras;
    } else {
      entity = shared_entity(
          read_dxf_entity(kind, tags, table_cell_budget, state.hatch_budget, state.approximated_hatches));
      if (entity)
        if (auto name = read_plot_style_name(tags, state)) entity->common.plotStyle = std::move(*name);
    }

    if (entity && (kind == "HATCH" || kind == "MPOLYGON") && doc::kind_if<doc::Unknown>(entity->kind) &&
        entity_kind_has_writer(doc::KindIndex::Hatch))
      state.kept_hatches = base::saturating_add(state.kept_hatches, 1);

    ++cursor;
    // The records of a sequence (ATTRIBs after an INSERT, VERTEXes after a POLYLINE) belong to
    // the entity of their head. A head kept as a record of its own keeps them, each as the record
    // it is, right after it.
    std::size_t followers_end = cursor;
    if (kind == "INSERT") {
      if (group_int_or(tags, 66, 0) == 1) {
        if (auto* insert = entity ? doc::kind_if<doc::Insert>(entity->kind) : nullptr) {
          const std::size_t first_attribute = cursor;
          insert->attribs = read_insert_attributes(records, cursor, entity->common.layer);
          // What an attribute record carries beyond the attribute itself is not kept either, nor
          // a plane of its own unlike its reference's.
          for (std::size_t i = first_attribute; i < cursor; ++i) {
            if (records[i].kind != "ATTRIB") continue;
            count_unread_extras(state, records[i].tags);
            if (!attribute_plane_kept(entity->common.extrusion, read_entity_common(records[i].tags, "ATTRIB").extrusion))
              add_read_loss(state, kLostAttributePlanes);
          }
          followers_end = cursor;
        } else {
          followers_end = sequence_end(records, cursor, "ATTRIB");
        }
      }
    } else if (kind == "VERTEX" || kind == "ATTRIB") {
      skip();
      continue;
    } else if (kind == "SEQEND") {
      continue;
    } else if (kind == "POLYLINE") {
      followers_end = sequence_end(records, cursor, "VERTEX");
      if (entity && polyline_kinds_written()) {
        // A sequence that reads as nothing (a mesh without a usable face) keeps its records.
        std::size_t end = cursor;
        if (auto sequence = read_polyline_sequence(records, end, tags)) {
          const std::string plot_style = entity->common.plotStyle;
          entity->kind = std::move(sequence->kind);
          entity->common = std::move(sequence->common);
          entity->common.plotStyle = plot_style;
          for (std::size_t i = cursor; i < end; ++i) count_unread_extras(state, records[i].tags);
          cursor = end;
          followers_end = end;
          add_unread_extras(state, extras ? *extras : unread_extras(tags, kind, true));
          entity->handle = read_entity_handle(drawing, state, sets, written);
          post_read_entity(kind, tags, entity->handle, entity->kind, state);
          const doc::EntityCommon common = entity->common;
          out.push_back(ReadEntity{owner, paper_space, std::move(entity)});
          std::vector<std::uint64_t> faces;
          for (auto& face : sequence->further) {
            doc::Entity part;
            part.common = common;
            part.kind = std::move(face);
            part.handle = assign_entity_handle(drawing, sets.assigned, sets.entities_section_handles);
            faces.push_back(part.handle.value);
            out.push_back(ReadEntity{owner, paper_space, std::make_shared<doc::Entity>(std::move(part))});
          }
          if (!faces.empty()) state.mesh_faces.insert_or_assign(out[out.size() - faces.size() - 1].entity->handle.value, std::move(faces));
          continue;
        }
      }
    }

    if (!entity) {
      cursor = followers_end;
      continue;
    }
    if (doc::kind_if<doc::Dimension>(entity->kind)) {
      const std::uint64_t unread = unread_dimension_xdata(tags);
      add_read_loss(state, kLostExtendedData, unread - std::min<std::uint64_t>(unread, kept_xdata(kind, tags).size()));
    }
    else if (!doc::kind_if<doc::Unknown>(entity->kind))
      add_unread_extras(state, extras ? *extras : unread_extras(tags, kind, true));
    entity->handle = read_entity_handle(drawing, state, sets, written);
    post_read_entity(kind, tags, entity->handle, entity->kind, state);
    out.push_back(ReadEntity{owner, paper_space, std::move(entity)});

    for (; cursor < followers_end; ++cursor) {
      const dxf::DxfRecord& member = records[cursor];
      auto part = read_dxf_entity(member.kind, member.tags, table_cell_budget, state.hatch_budget,
                                  state.approximated_hatches);
      if (!part) continue;
      if (!doc::kind_if<doc::Unknown>(part->kind)) count_unread_extras(state, member.tags, member.kind, true);
      if (auto name = read_plot_style_name(member.tags, state)) part->common.plotStyle = std::move(*name);
      part->handle = read_entity_handle(drawing, state, sets, record_written_handle(member.tags));
      post_read_entity(member.kind, member.tags, part->handle, part->kind, state);
      out.push_back(ReadEntity{owner, paper_space, std::make_shared<doc::Entity>(std::move(*part))});
    }
  }

}

std::vector<ReadBlock> read_dxf_blocks(Groups section, doc::Drawing& drawing, DxfReadState& state,
                                       std::uint64_t& table_cell_budget, UnreadCounts& unread_counts,
                                       HandleSet& assigned, const HandleSet& entities_section_handles) {
  const std::vector<dxf::DxfRecord> records = dxf::split_dxf_records(section);
  for (const auto& r : records) {
    if (r.kind != "BLOCK") continue;
    const auto flags = group_int(r.tags, 70);
    if (!flags || (*flags & 4) == 0) continue;
    state.xref_paths[base::to_ascii_upper(group_text_or_empty(r.tags, 2))] = group_text_or_empty(r.tags, 1);
  }

  std::vector<ReadBlock> out;
  std::uint64_t skipped_records = 0;
  std::size_t j = 0;
  while (j < records.size()) {
    const auto& r = records[j];
    if (r.kind == "ENDBLK") {
      ++j;
      continue;
    }
    if (r.kind != "BLOCK") {
      skipped_records = base::saturating_add(skipped_records, 1);
      ++j;
      continue;
    }
    ReadBlock block;
    block.name = group_text_or_empty(r.tags, 2);
    block.base = read_group_point(r.tags, 10);
    block.description = group_text_or_empty(r.tags, 4);
    const auto flags = group_int(r.tags, 70);
    block.xref_flags = flags ? (*flags & 12) : 0;
    std::size_t end = j + 1;
    while (end < records.size() && records[end].kind != "ENDBLK") ++end;
    state.current_block = base::to_ascii_upper(block.name);
    block.entities = read_dxf_entity_list(std::span(records).subspan(j + 1, end - j - 1), drawing, state,
                                          skipped_records, table_cell_budget,
                                          HandleSets{assigned, entities_section_handles, false});
    state.current_block.reset();
    out.push_back(std::move(block));
    j = end + 1;
  }
  add_unread_count(unread_counts, "BLOCKS", skipped_records);
  return out;
}

void add_unread_count(UnreadCounts& counts, std::string_view label, std::uint64_t count) {
  if (count == 0) return;
  auto it = counts.find(label);
  if (it == counts.end()) counts.emplace(std::string(label), count);
  else it->second = base::saturating_add(it->second, count);
}

}  // namespace ovik::io
