#pragma once
// Test-side compressors built only from the codec's instruction encoders, so that round trips
// check the decoders against streams the encoders wrote. Greedy and small: not the writer's.

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <unordered_map>
#include <vector>

#include "dravelin/src/io/dwg/ac18_compression.hpp"
#include "dravelin/src/io/dwg/ac21_compression.hpp"

namespace dwg_test {

inline std::vector<std::uint8_t> cat(std::initializer_list<std::vector<std::uint8_t>> parts) {
  std::vector<std::uint8_t> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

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

// The stored form of a literal run: the inverse of the decoder's placement, found by placing
// the run's own indices (low and high bytes apart).
inline void append_ac21_literals(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> run) {
  const std::size_t n = run.size();
  std::vector<std::uint8_t> lo(n), hi(n), plo(n), phi(n);
  for (std::size_t i = 0; i < n; ++i) {
    lo[i] = static_cast<std::uint8_t>(i);
    hi[i] = static_cast<std::uint8_t>(i >> 8);
  }
  dravelin::copy_ac21_literal_run(lo, 0, plo, 0, n);
  dravelin::copy_ac21_literal_run(hi, 0, phi, 0, n);
  std::vector<std::uint8_t> stored(n);
  for (std::size_t j = 0; j < n; ++j) stored[plo[j] | (phi[j] << 8)] = run[j];
  out.insert(out.end(), stored.begin(), stored.end());
}

// Runs of literals stay below 65536 bytes here (the index trick above).
inline std::vector<std::uint8_t> compress_ac21_for_test(std::span<const std::uint8_t> data) {
  std::vector<std::uint8_t> out;
  if (data.empty()) return out;
  MatchFinder finder(data);
  std::size_t i = 0;
  std::size_t lit_start = 0;
  bool have_match = false;
  bool after_bare_match = false;  // the last match carried no literals
  Match pending;
  auto flush = [&](std::size_t lit_end) {
    const std::size_t lits = lit_end - lit_start;
    const auto run = data.subspan(lit_start, lits);
    if (!have_match) {
      if (lits < 8) {
        out.insert(out.end(), {0x20, 0x00, 0x00, static_cast<std::uint8_t>(lits)});
      } else {
        dravelin::write_ac21_literal_length(out, lits);
      }
      append_ac21_literals(out, run);
      after_bare_match = false;
      return;
    }
    auto m = dravelin::encode_ac21_match(pending.length, pending.offset);
    if (after_bare_match && m.bytes[0] <= 0x0F) m.bytes[0] |= 0xF0;
    if (lits >= 1 && lits <= 7) m.bytes[m.count - 1] |= static_cast<std::uint8_t>(lits);
    out.insert(out.end(), m.bytes.begin(), m.bytes.begin() + m.count);
    if (lits >= 8) dravelin::write_ac21_literal_length(out, lits);
    append_ac21_literals(out, run);
    after_bare_match = lits == 0;
  };
  while (i < data.size()) {
    const Match m = i >= 1 ? finder.find(i, 0xFFFF, 65791) : Match{};
    if (m.length < 3) {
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
  return out;
}

}  // namespace dwg_test
