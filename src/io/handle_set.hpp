#pragma once
// A set of object handles for reading and writing whole drawings. Handles below the dense limit
// (most handles of a file, which run from 1 up to its handle seed) are bits of a flat bitmap; the
// others go to an open-addressing table. A million handles cost a few megabytes and no
// allocation each.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <vector>

namespace ovik::io {

class HandleSet {
 public:
  HandleSet() = default;
  // `dense_limit` handles from 0 on are kept as bits (capped at 2^26, 8 MB).
  explicit HandleSet(std::uint64_t dense_limit);
  HandleSet(std::initializer_list<std::uint64_t> handles) {
    for (auto h : handles) insert(h);
  }
  // True when the handle was not yet in the set.
  bool insert(std::uint64_t h);
  // Inserts every handle of the lists, those of the dense range on all cores.
  void insert_all(std::span<const std::vector<std::uint64_t>> lists);
  bool contains(std::uint64_t h) const noexcept;
  std::size_t size() const noexcept { return size_; }
  // Room for about `n` handles outside the dense range without growing.
  void reserve(std::size_t n);

 private:
  std::size_t slot_of(std::uint64_t h) const noexcept {
    return static_cast<std::size_t>((h * 0x9E3779B97F4A7C15ull) >> (64 - bits_));
  }
  void grow_to(unsigned bits);

  std::vector<std::uint64_t> dense_;  // bit h % 64 of word h / 64
  std::vector<std::uint64_t> slots_;  // 0 marks an empty slot
  unsigned bits_ = 0;
  std::size_t size_ = 0;
  bool has_zero_ = false;
};

}  // namespace ovik::io
