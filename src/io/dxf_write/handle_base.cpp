#include "io/dxf_write/handle_base.hpp"
#include "base/numeric.hpp"
#include "doc/kinds/hatch.hpp"
#include "io/dxf_write/enumerate.hpp"

#include <algorithm>
#include <limits>

namespace ovik::io {

namespace {


void collect_hatch_reactors(const doc::EntityStore& store, HatchReactorMap& map) {
  for (const auto& e : store) {
    const auto* hatch = doc::kind_if<doc::Hatch>(e.kind);
    if (!hatch || !hatch->associative) continue;
    std::string text;  // made on the first source that counts
    for (const auto& loop : hatch->loops) {
      for (doc::Handle s : loop.sources) {
        if (s == e.handle || !doc::store_contains(store, s)) continue;
        if (text.empty()) text = handle_text(e.handle.value);
        auto& list = map[s.value];
        if (std::find(list.begin(), list.end(), text) == list.end()) list.push_back(text);
      }
    }
  }
}

}  // namespace

std::uint64_t writer_handle_base(const doc::Drawing& d) {
  std::uint64_t a = d.handle_seed;
  for_each_entity_handle(d, [&](std::uint64_t h) { a = std::max(a, h); });
  const std::uint64_t b = base::saturating_add(a, 1);
  const std::uint64_t c = std::max<std::uint64_t>(b, 0x100);
  return base::saturating_add(c, 0x1000);
}

HatchReactorMap hatch_reactor_map(const doc::Drawing& d) {
  HatchReactorMap map;
  collect_hatch_reactors(d.model_space, map);
  for (const auto& l : d.layouts) collect_hatch_reactors(l.entities, map);
  for (const auto& [name, b] : d.blocks) collect_hatch_reactors(b->entities, map);
  return map;
}

}  // namespace ovik::io
