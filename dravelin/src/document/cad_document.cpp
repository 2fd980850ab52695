#include "dravelin/src/document/cad_document.hpp"

#include <algorithm>

#include "base/strings.hpp"
#include "dravelin/src/document/default_content.hpp"
#include "dravelin/src/entities/helpers.hpp"

namespace dravelin {

namespace {

CodecError handles_exhausted() {
  return codec_error::Custom{"No free handle is left: the drawing has reached handle " + hex_form(kLastHandle)};
}

bool is_block_marker(const EntityType& e) { return e.kind() == EntityKind::BLOCK || e.kind() == EntityKind::ENDBLK; }

}  // namespace

CadDocument::CadDocument() { create_default_content(*this); }

CadDocument CadDocument::with_version(CadVersion v) {
  CadDocument document;
  document.version = v;
  return document;
}

// --- Entities ----------------------------------------------------------------------------

const EntityType* CadDocument::entity(Handle handle) const {
  if (entity_index_.empty()) return nullptr;
  const auto it = entity_index_.find(handle);
  return it == entity_index_.end() ? nullptr : &entities_[it->second].get();
}

EntityType* CadDocument::entity_mut(Handle handle) {
  if (entity_index_.empty()) return nullptr;
  const auto it = entity_index_.find(handle);
  if (it == entity_index_.end()) return nullptr;
  return &entity_make_mut(entities_[it->second]);
}

void CadDocument::raise_counters_past(Handle handle) {
  if (handle >= next_handle) {
    next_handle = handle_after(handle);
    header.HANDSEED = std::max(header.HANDSEED, next_handle);
  }
}

std::expected<Handle, CodecError> CadDocument::add_entity(EntityType e) {
  Handle handle = e.handle();
  if (handle != 0) {
    raise_counters_past(handle);
  } else {
    const auto allocated = allocate_handle();
    if (!allocated) return std::unexpected(handles_exhausted());
    handle = *allocated;
    e.set_handle(handle);
  }
  entity_index_.insert_or_assign(handle, entities_.size());
  entities_.emplace_back(std::move(e));
  return handle;
}

std::expected<void, CodecError> CadDocument::insert_entities(std::vector<EntityEntry>& batch) {
  // First make sure every handle-less entry can get a handle, so a failure changes nothing.
  const Handle start = std::max<Handle>({next_handle, header.HANDSEED, 1});
  Handle r = start;
  for (const EntityEntry& entry : batch) {
    const Handle h = entry->handle();
    if (h != 0) {
      r = std::max(r, handle_after(h));
    } else {
      if (r == kLastHandle) return std::unexpected(handles_exhausted());
      ++r;
    }
  }
  r = start;
  entities_.reserve(entities_.size() + batch.size());
  entity_index_.reserve(entity_index_.size() + batch.size());
  const std::size_t first = entities_.size();
  for (EntityEntry& entry : batch) {
    const Handle h = entry->handle();
    if (h != 0) {
      r = std::max(r, handle_after(h));
    } else {
      entry.make_mut().set_handle(r);
      ++r;
    }
    entities_.push_back(std::move(entry));
  }
  batch.clear();
  for (std::size_t p = first; p < entities_.size(); ++p) entity_index_.insert_or_assign(entities_[p]->handle(), p);
  next_handle = r;
  header.HANDSEED = std::max(header.HANDSEED, r);
  return {};
}

EntityType& CadDocument::entity_at_mut(std::size_t position) { return entity_make_mut(entities_.at(position)); }

bool CadDocument::move_entity_handle(Handle old_handle, EntityKind kind, Handle new_handle, Handle owner) {
  const auto it = std::ranges::find_if(
      entities_, [&](const EntityEntry& e) { return e->handle() == old_handle && e->kind() == kind; });
  if (it == entities_.end()) return false;
  EntityType& moved = entity_make_mut(*it);
  moved.set_handle(new_handle);
  moved.common_mut().owner = owner;
  entity_index_.erase(old_handle);
  const auto again = std::ranges::find_if(entities_, [&](const EntityEntry& e) { return e->handle() == old_handle; });
  if (again != entities_.end()) {
    entity_index_.insert_or_assign(old_handle, static_cast<std::size_t>(again - entities_.begin()));
  }
  entity_index_.insert_or_assign(new_handle, static_cast<std::size_t>(it - entities_.begin()));
  return true;
}

std::expected<Handle, CodecError> CadDocument::add_entity_to_space(EntityType e) {
  CadEntityCommon& common = e.common_mut();
  common.raw_record.reset();
  Handle h = common.handle;
  // A handle another entity holds already would leave one of the two unreachable and written
  // once: the later one gets a handle of its own.
  if (h != 0 && !entity_index_.contains(h)) {
    raise_counters_past(h);
  } else {
    const auto allocated = allocate_handle();
    if (!allocated) return std::unexpected(handles_exhausted());
    h = *allocated;
    common.handle = h;
  }
  if (common.owner == 0) {
    const bool paper = common.entity_mode == std::uint8_t{1};
    if (paper && header.paper_space_block_record_handle != 0) {
      common.owner = header.paper_space_block_record_handle;
    } else if (header.model_space_block_record_handle != 0) {
      common.owner = header.model_space_block_record_handle;
    }
  }
  const EntityKind kind = e.kind();
  if (kind != EntityKind::BLOCK && kind != EntityKind::ENDBLK && kind != EntityKind::ATTRIB) {
    BlockRecord* owner = nullptr;
    if (common.owner != 0) {
      for (BlockRecord& b : block_records.records_mut()) {
        if (b.handle == common.owner) {
          owner = &b;
          break;
        }
      }
    }
    if (owner == nullptr) {
      owner = block_records.get_mut("*Model_Space");
      if (owner != nullptr) common.owner = owner->handle;
    }
    if (owner != nullptr) owner->entities.push_back(h);
  }
  entity_index_.insert_or_assign(h, entities_.size());
  entities_.emplace_back(std::move(e));
  return h;
}

std::optional<EntityEntry> CadDocument::take_entity(Handle handle) {
  const auto it = entity_index_.find(handle);
  if (it == entity_index_.end()) return std::nullopt;
  const std::size_t pos = it->second;
  entity_index_.erase(it);
  EntityEntry taken = std::move(entities_[pos]);
  if (pos + 1 != entities_.size()) {
    entities_[pos] = std::move(entities_.back());
    // Only an index entry that names the moved entry follows it: an older entity of the same
    // handle keeps its place in the list but stays unfindable.
    const auto moved = entity_index_.find(entities_[pos]->handle());
    if (moved != entity_index_.end() && moved->second == entities_.size() - 1) moved->second = pos;
  }
  entities_.pop_back();
  return taken;
}

std::optional<EntityType> CadDocument::remove_entity(Handle handle) {
  auto taken = take_entity(handle);
  if (!taken) return std::nullopt;
  return std::move(*taken).into_value();
}

std::vector<EntityEntry> CadDocument::entities_by_handles(std::span<const Handle> handles) const {
  std::vector<EntityEntry> found;
  for (const Handle h : handles) {
    const auto it = entity_index_.find(h);
    if (it != entity_index_.end()) found.push_back(entities_[it->second]);
  }
  return found;
}

void CadDocument::reserve_entities(std::size_t count) {
  entities_.reserve(entities_.size() + count);
  entity_index_.reserve(entity_index_.size() + count);
}

std::vector<Handle> CadDocument::entity_handles_where(const std::function<bool(Handle)>& test) const {
  std::vector<Handle> handles;
  for (const EntityEntry& entry : entities_) {
    if (!is_block_marker(*entry) && test(entry->handle())) handles.push_back(entry->handle());
  }
  return handles;
}

// --- Handles -----------------------------------------------------------------------------

std::optional<Handle> CadDocument::peek_handle() {
  if (header.HANDSEED > next_handle) next_handle = header.HANDSEED;
  const Handle h = std::max<Handle>(next_handle, 1);
  if (h == kLastHandle) return std::nullopt;
  return h;
}

std::optional<Handle> CadDocument::allocate_handle() {
  const auto h = peek_handle();
  if (!h) return std::nullopt;
  next_handle = *h + 1;
  header.HANDSEED = *h + 1;
  return h;
}

std::optional<Handle> CadDocument::allocate_from_counter() {
  const Handle h = std::max<Handle>(next_handle, 1);
  if (h == kLastHandle) return std::nullopt;
  next_handle = h + 1;
  return h;
}

Handle CadDocument::next_handle_seed() {
  Handle e = next_handle;
  const auto see = [&e](Handle x) { e = std::max(e, handle_after(x)); };
  for_each_table([&](const auto& table) {
    see(table.handle);
    for (const auto& record : table.records()) see(record.handle);
  });
  for (const BlockRecord& block : block_records.records()) {
    see(block.block_entity_handle);
    see(block.end_block_entity_handle);
    for (const Handle h : block.entities) see(h);
  }
  for (const EntityEntry& entry : entities_) see(entry->handle());
  for (const auto& [key, object] : objects) {
    see(key);
    see(object.handle());
  }
  next_handle = e;
  header.HANDSEED = std::max(header.HANDSEED, e);
  return header.HANDSEED;
}

bool CadDocument::handle_in_use(Handle handle) const {
  if (handle == 0) return true;
  if (objects.contains(handle) || entity_index_.contains(handle) || visibility_parameters.contains(handle) ||
      field_records.contains(handle)) {
    return true;
  }
  bool used = false;
  for_each_table([&](const auto& table) {
    if (used || table.handle == handle) {
      used = true;
      return;
    }
    for (const auto& record : table.records()) {
      if (record.handle == handle) {
        used = true;
        return;
      }
    }
  });
  if (used) return true;
  return std::ranges::any_of(block_records.records(), [&](const BlockRecord& b) {
    return b.block_entity_handle == handle || b.end_block_entity_handle == handle;
  });
}

std::expected<Handle, CodecError> CadDocument::allocate_unused_handle() {
  while (const auto h = allocate_handle()) {
    if (!handle_in_use(*h)) return *h;
  }
  return std::unexpected(handles_exhausted());
}

// --- Objects and extension dictionaries --------------------------------------------------

const ObjectCommon* CadDocument::object_common(Handle handle) const {
  const auto it = objects.find(handle);
  return it == objects.end() ? nullptr : it->second.common();
}

std::optional<std::optional<Handle>> CadDocument::own_extension_dictionary(Handle handle) const {
  const auto nonzero = [](Handle h) { return h == 0 ? std::nullopt : std::optional<Handle>(h); };
  if (const EntityType* e = entity(handle)) {
    if (const auto& stored = e->common().extension_dictionary) return nonzero(*stored);
  }
  if (const auto it = extension_dictionaries.find(handle); it != extension_dictionaries.end()) {
    return nonzero(it->second);
  }
  if (const auto it = objects.find(handle); it != objects.end()) {
    const ObjectType& object = it->second;
    if (object.keeps_extension_dictionary()) {
      const auto& stored = object.common()->extension_dictionary;
      if (stored && *stored != 0) return stored;
    }
    if (object.kind() == ObjectType::DICTIONARY) return std::optional<Handle>();
  }
  return std::nullopt;
}

std::optional<Handle> CadDocument::extension_dictionary_of(Handle owner) const {
  if (owner == 0) return std::nullopt;
  if (auto decided = own_extension_dictionary(owner)) return *decided;
  for (const auto& [key, object] : objects) {
    const auto* dictionary = object.get_if<Dictionary>();
    if (dictionary != nullptr && dictionary->common.handle != 0 && dictionary->common.owner == owner) {
      return dictionary->common.handle;
    }
  }
  return std::nullopt;
}

std::expected<Handle, CodecError> CadDocument::ensure_extension_dictionary(Handle owner) {
  // A dictionary for "no owner" could never be found again; each call would add another.
  if (owner == 0) return std::unexpected(CodecError(codec_error::InvalidHandle{0}));
  if (const auto existing = extension_dictionary_of(owner)) return *existing;
  const auto h = allocate_unused_handle();
  if (!h) return std::unexpected(h.error());
  Dictionary dictionary;
  dictionary.common.handle = *h;
  dictionary.common.owner = owner;
  dictionary.cloning_flag = 1;
  dictionary.hard_owner_flag = 1;
  objects.emplace(*h, std::move(dictionary));
  if (EntityType* e = entity_mut(owner)) e->common_mut().extension_dictionary = *h;
  extension_dictionaries.insert_or_assign(owner, *h);
  return *h;
}

std::expected<Handle, CodecError> CadDocument::ensure_xrecord_in_extension_dictionary(Handle owner,
                                                                                       std::string_view name) {
  const auto d = ensure_extension_dictionary(owner);
  if (!d) return d;
  const auto dictionary_at = [&]() -> Dictionary* {
    const auto it = objects.find(*d);
    return it == objects.end() ? nullptr : it->second.get_if<Dictionary>();
  };
  if (const Dictionary* dictionary = dictionary_at()) {
    if (const auto listed = dictionary_lookup(*dictionary, name)) {
      const auto it = objects.find(*listed);
      if (it != objects.end() && it->second.kind() == ObjectType::XRECORD) return *listed;
    }
  }
  const auto x = allocate_unused_handle();
  if (!x) return x;
  XRecord xrecord;
  xrecord.common.handle = *x;
  xrecord.common.owner = *d;
  xrecord.name = std::string(name);
  objects.emplace(*x, std::move(xrecord));
  if (Dictionary* dictionary = dictionary_at()) {
    const auto entry = std::ranges::find_if(dictionary->entries, [&](const DictionaryEntry& e) {
      return ovik::base::iequals_ascii(e.name, name);
    });
    if (entry != dictionary->entries.end()) {
      entry->handle = *x;
    } else {
      dictionary->entries.push_back({std::string(name), *x});
    }
  }
  return *x;
}

// --- Handle queries ----------------------------------------------------------------------

bool CadDocument::is_viewport(Handle handle) const {
  const EntityType* e = entity(handle);
  return e != nullptr && e->kind() == EntityKind::VIEWPORT;
}

bool CadDocument::is_field_object(Handle handle) const {
  const auto it = objects.find(handle);
  return it != objects.end() && it->second.kind() == ObjectType::FIELD;
}

void CadDocument::viewport_numbers_in_use(std::span<const Handle> handles, std::set<std::int16_t>& numbers) const {
  for (const Handle h : handles) {
    const EntityType* e = entity(h);
    if (e == nullptr || e->kind() != EntityKind::VIEWPORT) continue;
    const std::int16_t id = std::get<Boxed<Viewport>>(e->record())->viewport_id;
    if (id > 0) numbers.insert(id);
  }
}

std::optional<EntityType> CadDocument::curve_entity_copy(Handle handle) const {
  const EntityType* e = entity(handle);
  if (e == nullptr) return std::nullopt;
  switch (e->kind()) {
    case EntityKind::POINT:
    case EntityKind::LINE:
    case EntityKind::CIRCLE:
    case EntityKind::ARC:
    case EntityKind::ELLIPSE:
    case EntityKind::LWPOLYLINE:
    case EntityKind::SPLINE:
    case EntityKind::RAY:
    case EntityKind::XLINE:
    case EntityKind::REGION:
      return *e;
    default:
      return std::nullopt;
  }
}

std::optional<Handle> CadDocument::extension_dictionary_for_writer(
    const std::unordered_map<Handle, Handle>& writer_index, Handle handle) const {
  if (auto decided = own_extension_dictionary(handle)) return *decided;
  const auto it = writer_index.find(handle);
  if (it == writer_index.end()) return std::nullopt;
  return it->second;
}

std::vector<std::pair<Handle, Bytes>> registered_application_data(const CadDocument& document,
                                                                  std::span<const std::pair<Handle, Bytes>> data) {
  std::vector<std::pair<Handle, Bytes>> kept;
  for (const auto& pair : data) {
    const auto registered = std::ranges::any_of(document.app_ids.records(),
                                                [&](const AppIdRecord& app) { return app.handle == pair.first; });
    if (registered) kept.push_back(pair);
  }
  return kept;
}

}  // namespace dravelin
