#pragma once
// The command state of a session: the command in progress and the one a transparent command
// interrupted, what the command line remembers between commands, and the results the inquiry
// commands leave for the system variables.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "doc/handle.hpp"
#include "engine/command/command.hpp"

namespace ovik::doc {
struct Drawing;
}

namespace ovik::engine {

// A command in progress.
struct ActiveCommand {
  std::string name;  // the action id it was started under
  std::vector<doc::Handle> selection_before;
  MachinePtr machine;  // always wrapped in the internal-error guard
  std::shared_ptr<const doc::Drawing> drawing_before;
};

// What RECTANG keeps from one run to the next: the corner cuts (chamfer distances, fillet
// radius), line width, elevation, thickness and rotation (radians from the world X axis).
struct RectangSettings {
  double chamfer1 = 0.0;
  double chamfer2 = 0.0;
  double fillet = 0.0;
  double width = 0.0;
  double elevation = 0.0;
  double thickness = 0.0;
  double rotation = 0.0;
  friend bool operator==(const RectangSettings&, const RectangSettings&) = default;
};

struct CommandState {
  std::optional<ActiveCommand> active_command;
  std::optional<ActiveCommand> suspended_command;
  std::optional<std::string> last_command;
  std::uint64_t commands_started = 0;
  std::uint64_t last_command_serial = 0;
  bool last_command_created = false;
  bool command_quiet = false;
  bool script_running = false;
  // +1 for every entry a prompt refused (the message is printed and the prompt asked again) and
  // every Lisp line that failed; a batch run reports them.
  std::uint64_t rejected_inputs = 0;
  double last_area = 0.0;
  double last_perimeter = 0.0;
  double last_distance = 0.0;
  // What ROTATE, SCALE and COPY keep for their next run: the last angle (radians), the last
  // factor, and whether COPY makes a single copy.
  double last_rotation_angle = 0.0;
  double last_scale_factor = 1.0;
  bool copy_mode_single = false;
  RectangSettings rectang;
  // Whether the last POLYGON chose a polygon circumscribed about its circle.
  bool last_polygon_circumscribed = false;
};

}  // namespace ovik::engine
