#pragma once
// TEXT: lines of single-line text from a start point, a height and a rotation, each line below
// the previous, at the command line and as the `text` tool. The height typed last is kept in
// TEXTSIZE; the style is TEXTSTYLE.

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "doc/kinds/text.hpp"
#include "engine/command/command.hpp"
#include "engine/command/error.hpp"
#include "geom/vec.hpp"

namespace ovik::engine {

struct Session;

// TEXTSIZE as a number (an integer converted, a text parsed); 0.2 when absent, unreadable or not
// finite, and without a drawing.
double current_text_height(const Session& session);

// A Text of the current style (TEXTSTYLE when it is a text, else "Standard"), width factor 1 and
// no slant; with an alignment other than Left on the baseline its alignment point is the position.
doc::Text build_text_entity(const Session& session, geom::Vec2 position, std::string text, double height,
                            double rotation, doc::HAlign halign, doc::VAlign valign);

class TextCommand final : public CommandMachine {
 public:
  std::optional<geom::Vec2> start;
  std::optional<double> height;
  std::optional<double> rotation;  // radians
  std::uint64_t lines = 0;         // placed so far
  doc::HAlign halign = doc::HAlign::Left;
  doc::VAlign valign = doc::VAlign::Baseline;
  bool justify_entry = false;
  bool one_line = false;  // started from a Lisp routine: ends after the first line

  std::string machine_name() const override;
  Prompt machine_prompt(const Session& session) const override;
  StepResult machine_start(Session& session) override;
  StepResult machine_on_input(Session& session, CommandInput input) override;
};

MachinePtr new_text_command(const Session& session);

// {at, text, height?, rotation? (degrees), justify?} -> {"handle": ...}.
CommandResult<nlohmann::json> text_action(Session& session, const nlohmann::json& args);

}  // namespace ovik::engine
