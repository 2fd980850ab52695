#pragma once
// Test-side compressors built only from the codec's instruction encoders, so that round trips
// check the decoders against streams the encoders wrote. Greedy and small: not the writer's.

#include <algorithm>
#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

#include "dravelin/src/io/dwg/ac18_compression.hpp"

namespace dwg_test {

struct Match {
  std::uint32_t offset = 0;
  std::uint32_t length = 0;
};

// The longest earlier match at i within `window` (tried through the last few positions of the
// same three bytes), none below `min_len`.
class MatchFinder {
 public:
  explicit MatchFinder(std::span<const std::uint8_t> data) : data_(data) {}

  Match find(std::size_t i, std::uint32_t window, std::uint32_t max_len) const {
    Match best;
    if (i + 3 > data_.size()) return best;
    const auto it = chains_.find(key(i));
    if (it == chains_.end()) return best;
    const auto& chain = it->second;
    int tries = 0;
    for (auto p = chain.rbegin(); p != chain.rend() && tries < 48; ++p, ++tries) {
      const std::size_t d = i - *p;
      if (d > window) break;
      std::uint32_t n = 0;
      while (i + n < data_.size() && n < max_len && data_[*p + n] == data_[i + n]) ++n;
      if (n > best.length) best = {static_cast<std::uint32_t>(d), n};
    }
    return best;
  }
  void add(std::size_t i) {
    if (i + 3 <= data_.size()) chains_[key(i)].push_back(i);
  }

 private:
  std::uint32_t key(std::size_t i) const { return data_[i] | (data_[i + 1] << 8) | (data_[i + 2] << 16); }
  std::span<const std::uint8_t> data_;
  std::unordered_map<std::uint32_t, std::vector<std::size_t>> chains_;
};

// At least 4 bytes: a literal run shorter than that cannot open a release-2004 stream.
inline std::vector<std::uint8_t> compress_ac18_for_test(std::span<const std::uint8_t> data) {
  std::vector<std::uint8_t> out;
  MatchFinder finder(data);
  std::size_t i = 0;
  std::size_t lit_start = 0;
  bool have_match = false;
  Match pending;
  // Emits the match found earlier with the literals that followed it.
  auto flush = [&](std::size_t lit_end) {
    const std::size_t lits = lit_end - lit_start;
    if (have_match) dravelin::encode_ac18_match(out, pending.offset, pending.length, static_cast<std::uint32_t>(lits));
    if (lits > 3 || (!have_match && lits > 0)) dravelin::write_ac18_length(out, 0, lits - 1, 17);
    out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(lit_start),
               data.begin() + static_cast<std::ptrdiff_t>(lit_end));
  };
  while (i < data.size()) {
    Match m = i >= 4 ? finder.find(i, 0xBFFF, 0x10000) : Match{};
    const bool usable = m.length >= 4 || (m.length == 3 && m.offset <= 0x4000);
    if (!usable) {
      finder.add(i);
      ++i;
      continue;
    }
    flush(i);
    pending = m;
    have_match = true;
    for (std::size_t k = 0; k < m.length; ++k) finder.add(i + k);
    i += m.length;
    lit_start = i;
  }
  flush(data.size());
  out.push_back(0x11);
  return out;
}

}  // namespace dwg_test
