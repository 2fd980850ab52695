#pragma once
// The selection-entry state of a session: an area selection in progress, the first corner of an
// implied window, and whether the prompt takes a single pick.

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "doc/handle.hpp"
#include "geom/vec.hpp"

namespace ovik::engine {

// An area selection in progress (window, crossing, fence, polygon, box, group) and its points.
// Selection entry owns it.
struct AreaSelection {
  std::uint8_t mode = 0;
  std::vector<geom::Vec2> points;
};

struct SelectionEntryState {
  std::optional<AreaSelection> area_selection;
  std::optional<geom::Vec2> implied_window_corner;
  bool single_selection = false;
  // An object handed over for one entry: a pick exactly at the point answers it.
  std::optional<std::pair<doc::Handle, geom::Vec2>> pick_override;
};

}  // namespace ovik::engine
