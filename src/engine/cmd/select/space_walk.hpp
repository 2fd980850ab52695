#pragma once
// Walking the objects of one space for the selection tools: at most the first 2,000,000 in store
// order, sorted into two lists by a test, on all cores for a large store. The test sees only
// the drawing as it stands and must not change anything.

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "doc/handle.hpp"
#include "doc/store.hpp"

namespace ovik::engine {

// Walks over every object of a space examine at most this many, in store order.
inline constexpr std::size_t kSpaceWalkLimit = 2'000'000;

enum class WalkVerdict : std::uint8_t { Skip, First, Second };

// The handles the test puts in its first and in its second list, each in store order.
struct WalkLists {
  std::vector<doc::Handle> first;
  std::vector<doc::Handle> second;
};

template <class Test>
WalkLists walk_space_objects(const doc::EntityStore& store, Test&& test) {
  const std::vector<doc::ChunkRun> runs = doc::store_chunk_runs(store);
  std::vector<std::size_t> offsets(runs.size(), 0);
  for (std::size_t i = 1; i < runs.size(); ++i) {
    std::size_t n = 0;
    for (const auto& chunk : runs[i - 1]) n += chunk->size();
    offsets[i] = offsets[i - 1] + n;
  }
  std::vector<WalkLists> parts(runs.size());
  doc::for_each_chunk_run(runs, [&](std::size_t i, doc::ChunkRun run) {
    std::size_t at = offsets[i];
    WalkLists& out = parts[i];
    for (const auto& chunk : run) {
      for (const auto& entity : chunk->entities()) {
        if (at++ >= kSpaceWalkLimit) return;
        switch (test(*entity)) {
          case WalkVerdict::First: out.first.push_back(entity->handle); break;
          case WalkVerdict::Second: out.second.push_back(entity->handle); break;
          case WalkVerdict::Skip: break;
        }
      }
    }
  });
  if (parts.size() == 1) return std::move(parts.front());
  WalkLists all;
  std::size_t firsts = 0;
  std::size_t seconds = 0;
  for (const WalkLists& p : parts) {
    firsts += p.first.size();
    seconds += p.second.size();
  }
  all.first.reserve(firsts);
  all.second.reserve(seconds);
  for (const WalkLists& p : parts) {
    all.first.insert(all.first.end(), p.first.begin(), p.first.end());
    all.second.insert(all.second.end(), p.second.begin(), p.second.end());
  }
  return all;
}

}  // namespace ovik::engine
