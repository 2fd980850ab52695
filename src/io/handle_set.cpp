#include "io/handle_set.hpp"

#include <algorithm>
#include <atomic>

#include <tbb/parallel_for.h>

namespace ovik::io {

void HandleSet::grow_to(unsigned bits) {
  std::vector<std::uint64_t> old = std::move(slots_);
  slots_.assign(std::size_t{1} << bits, 0);
  bits_ = bits;
  const std::size_t mask = slots_.size() - 1;
  for (const std::uint64_t h : old) {
    if (h == 0) continue;
    std::size_t i = slot_of(h);
    while (slots_[i] != 0) i = (i + 1) & mask;
    slots_[i] = h;
  }
}

HandleSet::HandleSet(std::uint64_t dense_limit) {
  constexpr std::uint64_t kDenseCap = std::uint64_t{1} << 26;
  dense_.assign(static_cast<std::size_t>((std::min(dense_limit, kDenseCap) + 63) / 64), 0);
}

bool HandleSet::insert(std::uint64_t h) {
  if (h / 64 < dense_.size()) {
    std::uint64_t& word = dense_[h / 64];
    const std::uint64_t bit = std::uint64_t{1} << (h % 64);
    if (word & bit) return false;
    word |= bit;
    ++size_;
    return true;
  }
  if (h == 0) {
    if (has_zero_) return false;
    has_zero_ = true;
    ++size_;
    return true;
  }
  if (slots_.empty() || (size_ + 1) * 2 > slots_.size()) grow_to(bits_ == 0 ? 4 : bits_ + 1);
  const std::size_t mask = slots_.size() - 1;
  std::size_t i = slot_of(h);
  while (slots_[i] != 0) {
    if (slots_[i] == h) return false;
    i = (i + 1) & mask;
  }
  slots_[i] = h;
  ++size_;
  return true;
}

void HandleSet::insert_all(std::span<const std::vector<std::uint64_t>> lists) {
  // The bits of the dense range are set with atomic ors, each list counting the bits it was the
  // first to set; the other handles are inserted one by one afterwards.
  std::vector<std::size_t> added(lists.size(), 0);
  std::vector<std::vector<std::uint64_t>> others(lists.size());
  tbb::parallel_for(std::size_t{0}, lists.size(), [&](std::size_t k) {
    std::size_t n = 0;
    for (const std::uint64_t h : lists[k]) {
      if (h / 64 >= dense_.size()) {
        others[k].push_back(h);
        continue;
      }
      const std::uint64_t bit = std::uint64_t{1} << (h % 64);
      if ((std::atomic_ref<std::uint64_t>(dense_[h / 64]).fetch_or(bit, std::memory_order_relaxed) & bit) == 0) ++n;
    }
    added[k] = n;
  });
  for (const std::size_t n : added) size_ += n;
  for (const auto& list : others)
    for (const std::uint64_t h : list) insert(h);
}

bool HandleSet::contains(std::uint64_t h) const noexcept {
  if (h / 64 < dense_.size()) return (dense_[h / 64] >> (h % 64)) & 1;
  if (h == 0) return has_zero_;
  if (slots_.empty()) return false;
  const std::size_t mask = slots_.size() - 1;
  std::size_t i = slot_of(h);
  while (slots_[i] != 0) {
    if (slots_[i] == h) return true;
    i = (i + 1) & mask;
  }
  return false;
}

void HandleSet::reserve(std::size_t n) {
  unsigned bits = bits_ == 0 ? 4 : bits_;
  while ((std::size_t{1} << bits) < n * 2) ++bits;
  if (bits > bits_) grow_to(bits);
}

}  // namespace ovik::io
