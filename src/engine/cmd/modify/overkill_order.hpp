#pragma once
// The order in which OVERKILL visits its objects: every flagged one first (the objects that
// must survive a duplicate), then the others, each group in record order.

#include <cstddef>
#include <span>
#include <utility>
#include <vector>

namespace ovik::engine {

struct FlaggedSplit {
  std::vector<std::size_t> flagged;  // increasing
  std::vector<std::size_t> others;   // increasing
};

// The indices from `first` to `end` (exclusive): those of a record whose `flag_of` is set, and
// all others, an index past the records among them.
template <class Record, class FlagOf>
FlaggedSplit partition_flagged_indices(std::size_t first, std::size_t end, std::span<const Record> records,
                                       FlagOf&& flag_of) {
  FlaggedSplit out;
  for (std::size_t i = first; i < end; ++i) {
    if (i < records.size() && flag_of(records[i])) out.flagged.push_back(i);
    else out.others.push_back(i);
  }
  return out;
}

}  // namespace ovik::engine
