#include "dravelin/src/entities/helpers.hpp"

#include <algorithm>

namespace dravelin {

namespace {

constexpr std::size_t kChunkBytes = 127;

}  // namespace

BinaryChunkList split_binary_chunks(std::span<const std::uint8_t> bytes, std::uint32_t total_bits,
                                    std::uint8_t flag) {
  BinaryChunkList list;
  list.total_bits = total_bits;
  list.flag = flag;
  std::uint32_t offset = 0;
  for (std::size_t start = 0; start < bytes.size(); start += kChunkBytes) {
    const auto part = bytes.subspan(start, std::min(kChunkBytes, bytes.size() - start));
    BinaryChunk chunk;
    chunk.bytes.assign(part.begin(), part.end());
    chunk.index = static_cast<std::int32_t>(list.chunks.size());
    chunk.bit_offset = offset;
    const auto whole = static_cast<std::uint32_t>(8 * part.size());
    chunk.bit_count = offset > total_bits ? 0 : std::min(whole, total_bits - offset);
    offset = chunk.bit_count > 0xFFFFFFFFu - offset ? 0xFFFFFFFFu : offset + chunk.bit_count;
    list.chunks.push_back(std::move(chunk));
  }
  return list;
}

void LockedEntityMap::insert(Handle handle, EntityEntry entity) {
  const std::lock_guard lock(mutex_);
  if (entities_.try_emplace(handle, std::move(entity)).second) order_.push_back(handle);
}

std::vector<Handle> LockedEntityMap::handles() const {
  const std::lock_guard lock(mutex_);
  return order_;
}

std::optional<EntityEntry> LockedEntityMap::get(Handle handle) const {
  const std::lock_guard lock(mutex_);
  const auto it = entities_.find(handle);
  if (it == entities_.end()) return std::nullopt;
  return it->second;
}

std::size_t LockedEntityMap::size() const {
  const std::lock_guard lock(mutex_);
  return order_.size();
}

EntityType& entity_make_mut(EntityEntry& entity) {
  EntityType& e = entity.make_mut();
  e.common_mut().raw_record.reset();
  return e;
}

}  // namespace dravelin
