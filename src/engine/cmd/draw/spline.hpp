#pragma once
// SPLINE: splines through fit points (with knots, end tangents and a fit tolerance) or from
// control vertices, and existing straight polylines turned into fit splines, at the command line
// and as the `spline` tool. The machine hands its inputs to the control-vertex steps
// (spline_cv.cpp) in the CV method and to the option steps (spline_options.cpp) while one is
// open; the polyline conversion is spline_object.cpp.

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "doc/entity_fwd.hpp"
#include "doc/handle.hpp"
#include "engine/command/command.hpp"
#include "engine/command/error.hpp"
#include "geom/spline.hpp"
#include "geom/vec.hpp"

namespace ovik::engine {

struct Session;

// At most this many control points (CV method) and fit points (polyline conversion).
inline constexpr std::size_t kMaxSplinePoints = 20000;

enum class SplineMethod : std::uint8_t { Fit, CV };

// The control-vertex method's state.
struct SplineCvState {
  std::optional<std::size_t> degree;  // 1..10 when set; 3 otherwise
  std::vector<geom::Vec2> points;     // at most 20000
  bool asking_degree = false;
};

// An option of the Fit method waiting for its answer.
struct SplineOptionStep {
  enum class Kind : std::uint8_t { Knots, StartTangent, EndTangent, Tolerance, Object };
  Kind kind = Kind::Knots;
  SelectObjectsState selection;  // Object only
};

// What the machine does once an option step has taken an input.
enum class SplineFollowUp : std::uint8_t {
  Stay,   // the option keeps asking
  Leave,  // back to the fit points
  Make,   // make the spline from the fit points now and end
  End,    // end the command
};

class SplineCommand final : public CommandMachine {
 public:
  geom::FitOptions options;
  SplineMethod method = SplineMethod::Fit;
  SplineCvState cv;
  std::vector<geom::Vec2> fit_points;
  std::optional<SplineOptionStep> option;
  bool asking_method = false;

  std::string machine_name() const override;
  Prompt machine_prompt(const Session& session) const override;
  StepResult machine_start(Session& session) override;
  StepResult machine_on_input(Session& session, CommandInput input) override;
  std::vector<TransientItem> machine_preview(const Session& session, geom::Vec2 cursor) const override;

 private:
  StepResult step_option(Session& session, CommandInput input);
  StepResult step_method(Session& session, const CommandInput& input);
  StepResult step_fit(Session& session, const CommandInput& input);
};

MachinePtr new_spline_command();
MachinePtr new_spline_cv_command();

// "Chord", "Square root", "Uniform".
std::string_view knot_param_name(geom::KnotParam knots);
// SPLKNOTS of the active drawing (0, 1 or 2); Chord for anything else and without a drawing.
geom::KnotParam current_spline_knots(const Session& session);

// ---- control vertices (spline_cv.cpp) ---------------------------------------------------------

// Prints "Current settings: Method=CV   Degree=3".
StepResult spline_cv_settings(Session& session, const SplineCvState& cv);
Prompt spline_cv_prompt(const SplineCvState& cv, const Session& session);
StepResult spline_cv_step(SplineCvState& cv, Session& session, const CommandInput& input);
std::optional<doc::EntityKind> spline_cv_preview(const SplineCvState& cv, geom::Vec2 cursor);

// ---- fit options (spline_options.cpp) ---------------------------------------------------------

// The option a keyword of the fit prompts opens; none for other words.
std::optional<SplineOptionStep> parse_spline_option_keyword(std::string_view keyword);
Prompt spline_option_prompt(const SplineOptionStep& step, const geom::FitOptions& options,
                            const std::vector<geom::Vec2>& fit_points);
// The step's result and, when it did not fail, what the machine does next.
std::pair<StepResult, SplineFollowUp> spline_option_step(SplineOptionStep& step, Session& session,
                                                         const CommandInput& input, geom::FitOptions& options,
                                                         const std::vector<geom::Vec2>& fit_points);

// ---- polylines to splines (spline_object.cpp) -------------------------------------------------

// The fit spline through a straight 2D polyline's vertices, or a planar 3D polyline's, closed
// when it is; else why not ("it has arc segments", "it is not planar", "it is not a polyline",
// "it has too few or too many vertices", "it has too few vertices to close").
std::expected<geom::Spline, std::string> polyline_to_spline(const doc::EntityKind& kind,
                                                            const geom::FitOptions& options);
// Makes the object with that handle the spline, keeping its handle and properties; the store's
// not-found error otherwise.
CommandResult<void> replace_with_spline(Session& session, doc::Handle handle, geom::Spline spline);
// knots?, tolerance?, startTangent?, endTangent? of the `spline` tool.
CommandResult<geom::FitOptions> spline_options_from_args(const Session& session, const nlohmann::json& args);
// {object: handle | true, handles?, fit options} -> {"handles": [...]}, stopping at the first
// object that cannot be converted.
CommandResult<nlohmann::json> spline_from_objects_action(Session& session, const nlohmann::json& args);

// {fit, closed?, options} | {control, degree?} | {object, ...} -> {"handle": ...} or the
// conversion's result.
CommandResult<nlohmann::json> spline_action(Session& session, const nlohmann::json& args);

}  // namespace ovik::engine
