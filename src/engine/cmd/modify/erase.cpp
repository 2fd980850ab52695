#include "engine/cmd/modify/erase.hpp"

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "doc/drawing.hpp"
#include "doc/placement.hpp"
#include "engine/document/edit.hpp"
#include "engine/session/document.hpp"

namespace ovik::engine {

namespace {

doc::SpaceRef record_space(const EraseRecord& r) {
  return r.layout ? doc::SpaceRef::paper(*r.layout) : doc::SpaceRef::model();
}

std::optional<std::string> layout_of(const doc::SpaceRef& space) {
  if (const auto* paper = std::get_if<doc::SpaceRef::Paper>(&space.kind)) return paper->layout;
  return std::nullopt;
}

struct Found {
  doc::Handle handle;
  doc::SpaceRef space;
  doc::StoreNeighbours around;
};

// Places the restored object by its old neighbours: after the nearest earlier one still in the
// store (following erased neighbours back), else before the nearest later one, else where the
// record says it stood at an end of the order.
void place_restored(doc::EntityStore& store, doc::Handle h, const EraseRecord& record,
                    std::span<const EraseRecord> records,
                    const std::unordered_map<doc::Handle, std::size_t>& index_of) {
  const std::size_t limit = records.size() + 1;
  if (!record.previous) {
    doc::move_entity_to_front(store, h);
    return;
  }
  std::optional<doc::Handle> cur = record.previous;
  for (std::size_t step = 0; cur && step < limit; ++step) {
    if (doc::store_contains(store, *cur)) {
      const std::optional<doc::StoreNeighbours> now = doc::store_neighbours(store, h);
      if (!now || now->before != cur) doc::move_entity_relative(store, h, *cur, true);
      return;
    }
    const auto it = index_of.find(*cur);
    if (it == index_of.end()) break;
    if (!records[it->second].previous) {
      doc::move_entity_to_front(store, h);
      return;
    }
    cur = records[it->second].previous;
  }
  cur = record.next;
  for (std::size_t step = 0; cur && step < limit; ++step) {
    if (doc::store_contains(store, *cur)) {
      doc::move_entity_relative(store, h, *cur, false);
      return;
    }
    const auto it = index_of.find(*cur);
    if (it == index_of.end()) return;
    cur = records[it->second].next;
  }
}

}  // namespace

CommandResult<std::size_t> erase_objects(Session& session, std::span<const doc::Handle> handles) {
  DocumentSlot* slot = active_slot(session);
  if (!slot) return std::unexpected(no_active_document());
  std::vector<Found> found;
  {
    const doc::Drawing& d = *slot->drawing;
    found.reserve(handles.size());
    std::unordered_set<doc::Handle> seen;
    seen.reserve(handles.size());
    for (doc::Handle h : handles) {
      if (!seen.insert(h).second) continue;
      std::optional<doc::SpaceRef> space = doc::entity_space(d, h);
      if (!space) continue;
      const doc::EntityStore* store = doc::space_store(d, *space);
      const std::optional<doc::StoreNeighbours> around = store ? doc::store_neighbours(*store, h) : std::nullopt;
      if (!around) continue;
      found.push_back(Found{h, std::move(*space), *around});
    }
  }
  if (found.empty()) return std::size_t{0};

  doc::Drawing& w = drawing_make_mut(*slot);
  std::vector<EraseRecord> records;
  records.reserve(found.size());
  // Removed last to first: a selection in store order then leaves each store from its end,
  // where nothing behind has to move up. The records keep the given order.
  for (auto f = found.rbegin(); f != found.rend(); ++f) {
    doc::EntityStore* store = doc::space_store_mut(w, f->space);
    if (!store) continue;
    std::shared_ptr<const doc::Entity> removed = doc::store_remove(*store, f->handle);
    if (!removed) continue;
    records.push_back(EraseRecord{f->around.before, f->around.after, layout_of(f->space), std::move(removed)});
  }
  std::reverse(records.begin(), records.end());
  const std::size_t count = records.size();
  if (count == 0) return count;
  if (w.ref_edit) {
    std::unordered_set<doc::Handle> working;
    for (const doc::RefEditState::WorkingEntry& e : w.ref_edit->working) working.insert(e.handle);
    for (const EraseRecord& r : records) {
      if (!working.contains(r.entity->handle)) return count;  // OOPS keeps what it had
    }
  }
  slot->oops_buffer = std::move(records);
  return count;
}

CommandResult<std::size_t> erase_unlocked(Session& session, std::span<const doc::Handle> handles) {
  const doc::Drawing* d = active_drawing(session);
  if (!d) return std::unexpected(no_active_document());
  std::vector<doc::Handle> editable;
  editable.reserve(handles.size());
  EditLockTest lock(*d);
  for (doc::Handle h : handles) {
    if (!lock.locked(h)) editable.push_back(h);
  }
  CommandResult<std::size_t> erased = erase_objects(session, editable);
  if (erased) set_selection(session, {});
  return erased;
}

std::size_t restore_erased(doc::Drawing& drawing, std::span<const EraseRecord> records, const std::vector<bool>& flags) {
  std::unordered_map<doc::Handle, std::size_t> index_of;
  index_of.reserve(records.size());
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (records[i].entity) index_of.emplace(records[i].entity->handle, i);
  }
  // previous handle -> the record that followed it, for previous objects that were erased too
  std::unordered_map<doc::Handle, std::size_t> follower_of;
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (records[i].previous && index_of.contains(*records[i].previous)) follower_of.emplace(*records[i].previous, i);
  }

  std::size_t count = 0;
  std::vector<bool> visited(records.size(), false);
  auto visit = [&](std::size_t i) {
    visited[i] = true;
    const EraseRecord& r = records[i];
    if (i >= flags.size() || !flags[i] || !r.entity) return;
    doc::EntityStore* store = doc::space_store_mut(drawing, record_space(r));
    if (!store) return;
    if (!doc::store_insert_shared(*store, r.entity)) return;
    place_restored(*store, r.entity->handle, r, records, index_of);
    ++count;
  };
  auto visit_chain = [&](std::size_t i) {
    std::optional<std::size_t> cur = i;
    while (cur && !visited[*cur]) {
      visit(*cur);
      const auto next = records[*cur].entity ? follower_of.find(records[*cur].entity->handle) : follower_of.end();
      cur = next == follower_of.end() ? std::nullopt : std::optional<std::size_t>(next->second);
    }
  };
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (visited[i]) continue;
    if (records[i].previous && index_of.contains(*records[i].previous)) continue;  // visited after its previous
    visit_chain(i);
  }
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (!visited[i]) visit_chain(i);
  }
  return count;
}

}  // namespace ovik::engine
