#pragma once
// What the readers and writers share around entities: binary payloads cut into chunks with
// their bit counts, the map into which parallel readers put the entities they build, the walk
// over the classes a list of entities uses, and change access to a shared entity.

#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/strings.hpp"
#include "dravelin/src/classes/dxf_class.hpp"
#include "dravelin/src/document/entity_entry.hpp"
#include "dravelin/src/entities/record_parts.hpp"

namespace dravelin {

// Chunks of 127 bytes (the last one the rest); each chunk's bits are those of the total not
// yet given to earlier chunks, so the chunks past the total count none.
BinaryChunkList split_binary_chunks(std::span<const std::uint8_t> bytes, std::uint32_t total_bits,
                                    std::uint8_t flag);

// 8 bits a byte, saturated, for callers that know only the length.
constexpr std::uint32_t bits_of_length(std::size_t length) noexcept {
  return length > 0xFFFFFFFFu / 8 ? 0xFFFFFFFFu : static_cast<std::uint32_t>(length * 8);
}

// The entities that parallel readers build, by handle, in the order inserted. The first
// insertion of a handle wins.
class LockedEntityMap {
 public:
  void insert(Handle handle, EntityEntry entity);

  std::vector<Handle> handles() const;
  std::optional<EntityEntry> get(Handle handle) const;
  std::size_t size() const;

 private:
  mutable std::mutex mutex_;
  std::vector<Handle> order_;
  std::unordered_map<Handle, EntityEntry> entities_;
};

inline void insert_into_locked_entity_map(LockedEntityMap& map, Handle handle, EntityEntry entity) {
  map.insert(handle, std::move(entity));
}

// The next class, in order of first use, that the entities from `it` on use and `seen` does not
// hold yet: looked up by each entity's class name (block begin and end skipped), its name
// upper-cased into `seen`. None when the entities run out. Called again with the same iterator
// and set, it yields each class once.
template <class It>
std::optional<DxfClass> next_entity_class(It& it, It end, const DxfClassCollection& classes,
                                          std::unordered_set<std::string>& seen) {
  for (; it != end; ++it) {
    const EntityType& entity = **it;
    if (entity.kind() == EntityKind::BLOCK || entity.kind() == EntityKind::ENDBLK) continue;
    const DxfClass* c = classes.get(entity_class_name(entity));
    if (c == nullptr) continue;
    if (seen.insert(ovik::base::to_ascii_upper(c->dxf_name)).second) {
      ++it;
      return *c;
    }
  }
  return std::nullopt;
}

// The entity for change, copied first when another holder shares it (they keep the old value),
// without its raw record, so that a later DWG write encodes it afresh.
EntityType& entity_make_mut(EntityEntry& entity);

}  // namespace dravelin
