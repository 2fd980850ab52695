#include <nlohmann/json.hpp>

#include <unordered_set>

#include "base/strings.hpp"
#include "doc/drawing.hpp"
#include "doc/kinds/reference.hpp"
#include "doc/placement.hpp"
#include "engine/cmd/modify/erase.hpp"
#include "engine/document/edit.hpp"
#include "engine/session/document.hpp"

namespace ovik::engine {

namespace {

// The erased handles that a block definition now carries (BLOCK made them part of it), looking
// at every block but the one being edited.
std::unordered_set<doc::Handle> handles_in_blocks(const doc::Drawing& d, const DocumentSlot& slot,
                                                  const std::unordered_set<doc::Handle>& erased) {
  std::unordered_set<doc::Handle> out;
  for (const auto& [name, block] : d.blocks) {
    if (!block) continue;
    if (slot.block_editing && base::iequals_ascii(block->name, slot.block_editing->block_name)) continue;
    if (block->entities.size() < erased.size()) {
      for (const doc::Entity& e : block->entities) {
        if (erased.contains(e.handle)) out.insert(e.handle);
      }
    } else {
      for (doc::Handle h : erased) {
        if (doc::store_contains(block->entities, h)) out.insert(h);
      }
    }
  }
  return out;
}

bool restorable(const doc::Drawing& d, const EraseRecord& r, const std::unordered_set<doc::Handle>& working) {
  if (!r.entity) return false;
  const doc::Handle h = r.entity->handle;
  if (!(h.value < d.handle_seed)) return false;
  if (doc::entity_space(d, h)) return false;
  if (d.ref_edit && !working.contains(h)) return false;
  if (r.layout && !doc::space_store(d, doc::SpaceRef::paper(*r.layout))) return false;
  if (!doc::drawing_find_layer(d, r.entity->common.layer)) return false;
  if (const auto* ref = doc::kind_if<doc::Insert>(r.entity->kind); ref && !doc::drawing_find_block(d, ref->block)) {
    return false;
  }
  return true;
}

}  // namespace

CommandResult<nlohmann::json> oops_action(Session& session, const nlohmann::json&) {
  DocumentSlot* slot = active_slot(session);
  if (!slot) return std::unexpected(no_active_document());
  const std::vector<EraseRecord> records = slot->oops_buffer;
  std::vector<bool> flags(records.size(), false);
  bool any = false;
  {
    const doc::Drawing& d = *slot->drawing;
    std::unordered_set<doc::Handle> erased;
    erased.reserve(records.size());
    for (const EraseRecord& r : records) {
      if (r.entity) erased.insert(r.entity->handle);
    }
    const std::unordered_set<doc::Handle> excluded = handles_in_blocks(d, *slot, erased);
    std::unordered_set<doc::Handle> working;
    if (d.ref_edit) {
      for (const doc::RefEditState::WorkingEntry& e : d.ref_edit->working) working.insert(e.handle);
    }
    for (std::size_t i = 0; i < records.size(); ++i) {
      if (records[i].entity && excluded.contains(records[i].entity->handle)) continue;
      flags[i] = restorable(d, records[i], working);
      any = any || flags[i];
    }
  }
  if (!any) return nlohmann::json{{"restored", 0}};
  const std::size_t n = restore_erased(drawing_make_mut(*slot), records, flags);
  return nlohmann::json{{"restored", n}};
}

}  // namespace ovik::engine
