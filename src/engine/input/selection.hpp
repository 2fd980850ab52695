#pragma once
// Object selection entry: the small selection language of prompts that select objects. A pick
// that hits nothing starts an implied window (to the right a window, to the left a crossing);
// the words "window", "crossing", "fence", "wpolygon", "cpolygon", "box" and "group" start an
// area whose points (or name) are collected at sub-prompts; "previous", "last" and "all" are
// ready-made selections; "single" ends the selection after one pick; "multiple" and "auto" are
// accepted and change nothing. The command sees only the resulting selections; its own options
// (Add, Remove, Undo) pass through unchanged.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "doc/handle.hpp"
#include "doc/placement.hpp"
#include "engine/command/command.hpp"
#include "engine/command/error.hpp"
#include "engine/command/prompt.hpp"
#include "engine/input/selection_state.hpp"
#include "geom/vec.hpp"

namespace ovik::doc {
struct Drawing;
}

namespace ovik::engine {

struct Session;

// The modes of an area selection (`AreaSelection::mode`).
enum class AreaMode : std::uint8_t {
  Window = 0,
  Crossing = 1,
  Fence = 2,
  WindowPolygon = 3,
  CrossingPolygon = 4,
  Box = 5,
  Group = 6,
};

// An area holds at most this many points.
inline constexpr std::size_t kAreaPointLimit = 10000;

// "w"/"window", "c"/"crossing", "f"/"fence", "wp"/"wpolygon", "cp"/"cpolygon", "box",
// "g"/"group" (trimmed, ASCII case ignored): a new area without points; none otherwise.
std::optional<AreaSelection> parse_area_mode(std::string_view text);

// Appends a finite point while fewer than 10000 are held. True when the area is complete: a
// window, crossing or box with two points.
bool push_area_point(AreaSelection& area, geom::Vec2 point);

// The sub-prompt of an area: its first and next corner, fence or polygon point, or the group
// name.
Prompt area_selection_prompt(const AreaSelection& area);

// The objects the area selects in a space (layers in `frozen_layers` left out); none when the
// area has fewer than two points, is a polygon of two points, or is a group.
std::optional<std::vector<doc::Handle>> select_by_area(const AreaSelection& area, const doc::Drawing& drawing,
                                                       const doc::SpaceRef& space,
                                                       std::span<const std::string> frozen_layers);

// The handles widened to whole selectable groups (PICKSTYLE bit 0, not while "-group" or
// "groupedit" runs): the handles in order, then the further members of their groups.
std::vector<doc::Handle> expand_to_groups(const Session& session, std::vector<doc::Handle> handles);

// The second corner lies to the left of the first on screen (the view's twist counted): an
// implied window drawn that way selects by crossing.
bool corner_is_left(const Session& session, geom::Vec2 first, geom::Vec2 second);

// The floating viewports of a layout (at most its first 256, on and not on a frozen layer) whose
// model-space window overlaps the square of half-size `tolerance` around a model point.
std::vector<doc::Handle> layout_viewports_at(const doc::Drawing& drawing, std::string_view layout, geom::Vec2 point,
                                             double tolerance);

// The members of the group named `name` (trimmed, ASCII case ignored; the first such group)
// that the space holds and that are selectable; none when no group has the name or the space is
// a layout that does not exist.
std::optional<std::vector<doc::Handle>> select_group_by_name(const doc::Drawing& drawing, const doc::SpaceRef& space,
                                                             std::span<const std::string> frozen_layers,
                                                             std::string_view name);

// One entry at a prompt that selects objects (`prompt` is the running command's own prompt):
// none when the entry was used up here, else the entry to hand to the command.
CommandResult<std::optional<CommandInput>> selection_entry(Session& session, const Prompt& prompt, CommandInput input);

}  // namespace ovik::engine
