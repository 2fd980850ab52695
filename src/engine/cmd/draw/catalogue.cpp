#include "engine/cmd/draw/catalogue.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <iterator>
#include <optional>
#include <string_view>

#include "engine/cmd/descriptor.hpp"
#include "engine/cmd/draw/arc.hpp"
#include "engine/cmd/draw/circle.hpp"
#include "engine/cmd/draw/common.hpp"
#include "engine/cmd/draw/divide.hpp"
#include "engine/cmd/draw/donut.hpp"
#include "engine/cmd/draw/ellipse.hpp"
#include "engine/cmd/draw/line.hpp"
#include "engine/cmd/draw/pline.hpp"
#include "engine/cmd/draw/point.hpp"
#include "engine/cmd/draw/polygon.hpp"
#include "engine/cmd/draw/ray.hpp"
#include "engine/cmd/draw/rectang.hpp"
#include "engine/cmd/draw/revcloud.hpp"
#include "engine/cmd/draw/solid.hpp"
#include "engine/cmd/draw/spline.hpp"
#include "engine/cmd/draw/tangent_circle.hpp"
#include "engine/cmd/draw/text.hpp"
#include "engine/cmd/draw/xline.hpp"

namespace ovik::engine {

namespace {

using Texts = std::vector<std::string_view>;

// Every draw tool edits the drawing, needs an open drawing, has no shortcut and is not
// transparent.
constexpr auto& draw_descriptor = editing_descriptor;

// The arc and circle variant machine with its construction code.
MachineFactory arc_circle_machine(std::uint8_t code) {
  return [code](Session&) -> CommandResult<MachinePtr> { return new_arc_circle_machine(code); };
}

// A command whose interactive form is not built yet.
MachineFactory command_not_yet(std::string_view id) {
  return [id](Session&) -> CommandResult<MachinePtr> { return std::unexpected(draw_command_not_yet(id)); };
}

// A draw tool built neither way yet: no handler, so the catalogue lists it as not available yet.
ActionDescriptor later_tool(std::string_view id, std::string_view title, Texts menu, Texts aliases,
                            std::string_view params) {
  return draw_descriptor(id, title, menu, aliases, params, command_not_yet(id), nullptr);
}

// The construction code the variant's machine starts with.
std::optional<std::uint8_t> arc_variant_code(std::string_view id) {
  static constexpr std::string_view kCodes[] = {"arc.sce", "arc.sca", "arc.scl", "arc.sea", "arc.sed",   "arc.ser",
                                                "arc.cse", "arc.csa", "arc.csl", "circle.cd", "circle.2p", "circle.3p"};
  for (std::size_t i = 0; i < std::size(kCodes); ++i) {
    if (kCodes[i] == id) return static_cast<std::uint8_t>(i + 2);
  }
  return std::nullopt;
}

}  // namespace

std::vector<ActionDescriptor> register_draw_commands() {
  std::vector<ActionDescriptor> out;
  out.reserve(16);
  out.push_back(draw_descriptor("line", "Line", {"Draw", "Line"}, {"l"}, "{points: [[x,y],...], closed?: bool}",
                                machine_of(new_line_command), line_tool));
  out.push_back(draw_descriptor(
      "pline", "Polyline", {"Draw", "Polyline"}, {"pl"},
      "{vertices: [[x,y] | {p:[x,y], bulge, startWidth, endWidth}], closed?, width? (default PLINEWID unless vertices "
      "give widths)}",
      machine_of(new_pline_command), pline_tool));
  out.push_back(draw_descriptor("circle", "Circle", {"Draw", "Circle", "Center, Radius"}, {"c"},
                                "{center, radius} | {center, diameter} | {p1, p2} | {p1, p2, p3}",
                                machine_of(new_circle_command), circle_tool));
  out.push_back(draw_descriptor("arc", "Arc", {"Draw", "Arc", "3 Points"}, {"a"},
                                "{p1, p2, p3} | {center, radius, start, end (degrees)} | {start, center, end}",
                                machine_of(new_arc_machine), arc_tool));
  out.push_back(draw_descriptor(
      "rectang", "Rectangle", {"Draw", "Rectangle"}, {"rec", "rectangle"},
      "{p1, p2 | dimensions: [l, w] (p2 picks the quadrant) | area + length|breadth (the outline encloses it, cut "
      "corners included), rotation? (deg), fillet? (wins over a chamfer), chamfer?: [d1, d2], width?, elevation?, "
      "thickness?, center?: bool (p1 is the centre, not a corner; the size spans it evenly)}",
      machine_of(new_rectang_command), rectang_action));
  out.push_back(draw_descriptor("polygon", "Polygon", {"Draw", "Polygon"}, {"pol"},
                                "{sides, center, radius, inscribed?: bool, angle?: deg to a vertex (inscribed) or "
                                "edge midpoint (default: bottom edge horizontal)} | {sides, edge: [[x,y],[x,y]]}",
                                machine_of(new_polygon_command), polygon_action));
  out.push_back(draw_descriptor(
      "ellipse", "Ellipse", {"Draw", "Ellipse", "Center"}, {"el"},
      "{center, major: [dx,dy], ratio, start?, end? (degrees)} | {isocircle: {center, radius | diameter, plane?}}",
      [](Session&) -> CommandResult<MachinePtr> { return new_ellipse_command(false, false); }, ellipse_action));
  out.push_back(draw_descriptor("point", "Point", {"Draw", "Point", "Single Point"}, {"po"},
                                "{at: [x,y]} | {points: [...]}", machine_of(new_point_command), point_tool));
  out.push_back(draw_descriptor("point.multiple", "Multiple Point", {"Draw", "Point", "Multiple Point"}, {},
                                "{points: [...]}", machine_of(new_point_multiple_command), point_tool));
  out.push_back(draw_descriptor("xline", "Construction Line", {"Draw", "Construction Line"}, {"xl"},
                                "{base, through} | {base, angle (degrees)} | {base, hor|ver: true} | {vertex, start, "
                                "end} (bisect) | {handle, distance, side} | {handle, through} (offset)",
                                machine_of(new_xline_command), xline_action));
  out.push_back(draw_descriptor("ray", "Ray", {"Draw", "Ray"}, {}, "{base, through}", machine_of(new_ray_command),
                                ray_tool));
  out.push_back(draw_descriptor("spline", "Spline", {"Draw", "Spline", "Fit Points"}, {"spl"},
                                "{fit: [[x,y],...], closed?, knots?: chord|sqrt|uniform, startTangent?, endTangent? "
                                "([dx,dy]), tolerance?} | {control: [...], degree?} | {object: handle|true, handles?} "
                                "(polyline to spline)",
                                machine_of(new_spline_command), spline_action));
  out.push_back(draw_descriptor("donut", "Donut", {"Draw", "Donut"}, {"do", "doughnut"}, "{center, inside, outside}",
                                machine_of(new_donut_command), donut_tool));
  out.push_back(draw_descriptor("solid", "2D Solid", {"Draw", "2D Solid"}, {"so"},
                                "{points: [[x,y],...]} (three or four for the first solid, two more for each next "
                                "one, chained on its last two corners)",
                                machine_of(new_solid_command), solid_tool));
  out.push_back(draw_descriptor(
      "text", "Single Line Text", {"Draw", "Text", "Single Line Text"}, {"dt", "dtext"},
      "{at, text, height?, rotation? (degrees), justify?: L|C|R|M|TL|TC|TR|ML|MC|MR|BL|BC|BR}",
      [](Session& session) -> CommandResult<MachinePtr> { return new_text_command(session); }, text_action));
  out.push_back(later_tool(
      "mtext", "Multiline Text", {"Draw", "Text", "Multiline Text..."}, {"t", "mt"},
      "{at, text, height?, width?, attach?: 1..9 | justify?: TL..BR, rotation?, style?, lineSpacing?, "
      "lineSpacingExact?, list?: bullet|number|lower|upper, indent?, firstIndent?, rightIndent?, tabs?: [..], "
      "align?: left|center|right|justify|distributed, columns?: {type: static|dynamic, count?, gutter?, height, "
      "heights?, reversed?}} (indents and tabs in text heights; width = one column)"));
  return out;
}

std::vector<ActionDescriptor> register_draw_variant_commands() {
  struct Variant {
    std::string_view id, title;
    Texts menu;
    Texts aliases;
    std::string_view params;
  };
  const Variant variants[] = {
      {"arc.sce", "Start, Center, End", {"Draw", "Arc", "Start, Center, End"}, {}, "{start, center, end}"},
      {"arc.sca", "Start, Center, Angle", {"Draw", "Arc", "Start, Center, Angle"}, {},
       "{start, center, angle (degrees, + = CCW)}"},
      {"arc.scl", "Start, Center, Length", {"Draw", "Arc", "Start, Center, Length"}, {},
       "{start, center, length (chord; negative = major arc)}"},
      {"arc.sea", "Start, End, Angle", {"Draw", "Arc", "Start, End, Angle"}, {}, "{start, end, angle (degrees, + = CCW)}"},
      {"arc.sed", "Start, End, Direction", {"Draw", "Arc", "Start, End, Direction"}, {},
       "{start, end, direction (degrees | [dx,dy])}"},
      {"arc.ser", "Start, End, Radius", {"Draw", "Arc", "Start, End, Radius"}, {},
       "{start, end, radius (negative = major arc)}"},
      {"arc.cse", "Center, Start, End", {"Draw", "Arc", "Center, Start, End"}, {}, "{center, start, end}"},
      {"arc.csa", "Center, Start, Angle", {"Draw", "Arc", "Center, Start, Angle"}, {}, "{center, start, angle (degrees)}"},
      {"arc.csl", "Center, Start, Length", {"Draw", "Arc", "Center, Start, Length"}, {},
       "{center, start, length (chord)}"},
      {"arc.continue", "Continue", {"Draw", "Arc", "Continue"}, {},
       "{end} (tangent from the last line/arc) | {start, direction, end}"},
      {"circle.cd", "Center, Diameter", {"Draw", "Circle", "Center, Diameter"}, {}, "{center, diameter}"},
      {"circle.2p", "2 Points", {"Draw", "Circle", "2 Points"}, {}, "{p1, p2}"},
      {"circle.3p", "3 Points", {"Draw", "Circle", "3 Points"}, {}, "{p1, p2, p3}"},
      {"circle.ttr", "Tan, Tan, Radius", {"Draw", "Circle", "Tan, Tan, Radius"}, {},
       "{h1, p1, h2, p2, radius} (lines, circles, arcs, polyline segments; nearest solution to the picks)"},
      {"circle.ttt", "Tan, Tan, Tan", {"Draw", "Circle", "Tan, Tan, Tan"}, {}, "{h1, p1, h2, p2, h3, p3}"},
      {"ellipse.axis", "Axis, End", {"Draw", "Ellipse", "Axis, End"}, {},
       "{p1, p2, distance} | {p1, p2, p3} (axis endpoints, then half the other axis: a distance, or a point that far "
       "from the center)"},
      {"ellipse.arc", "Elliptical Arc", {"Draw", "Ellipse", "Arc"}, {},
       "{center, major: [dx,dy], ratio, start, end (degrees)} | {p1, p2, distance, start, end}"},
      {"divide", "Divide", {"Draw", "Point", "Divide"}, {"div"}, "{handle, segments, block?, align?: bool}"},
      {"measure", "Measure", {"Draw", "Point", "Measure"}, {"me"},
       "{handle, length, block?, align?: bool, from?: [x,y] (end to start at)}"},
      {"revcloud", "Rectangular", {"Draw", "Revision Cloud", "Rectangular"}, {},
       "{p1, p2} | {points: [...]} | {freehand: [...]} | {handle}, arcLength?, style?: normal|calligraphy, reverse?"},
      {"revcloud.polygonal", "Polygonal", {"Draw", "Revision Cloud", "Polygonal"}, {},
       "{points: [[x,y],...], arcLength?}"},
      {"revcloud.freehand", "Freehand", {"Draw", "Revision Cloud", "Freehand"}, {},
       "{freehand: [[x,y],...], arcLength?}"},
      {"wipeout", "Wipeout", {"Draw", "Wipeout"}, {},
       "{points: [[x,y],...]} | {handle (closed polyline), erase?: bool} | {frames: on|off|display}"},
      {"3dpoly", "3D Polyline", {"Draw", "3D Polyline"}, {"3p"}, "{points: [[x,y,z?],...], closed?}"},
      {"helix", "Helix", {"Draw", "Helix"}, {},
       "{center, baseRadius, topRadius?, height?, turns?, ccw?, startAngle? (degrees)} → {handle}"},
      {"spline.cv", "Control Vertices", {"Draw", "Spline", "Control Vertices"}, {},
       "{control: [[x,y],...], degree?: 1..10 (default 3), closed?}"},
      {"centermark", "Center Mark", {"Draw", "Center Mark"}, {},
       "{handle | handles} (circles/arcs; lines on the CENTER linetype)"},
      {"centerline", "Center Line", {"Draw", "Center Line"}, {}, "{h1, h2} (two lines)"},
  };
  std::vector<ActionDescriptor> out;
  out.reserve(32);
  for (const Variant& v : variants) {
    ActionDescriptor d = later_tool(v.id, v.title, v.menu, v.aliases, v.params);
    if (const auto code = arc_variant_code(v.id)) {
      // The lettered arcs share one handler; the circle forms run the same machine typed.
      d.factory = arc_circle_machine(*code);
      d.handler = *code <= 10 ? arc_variant_action : circle_points_action;
    } else if (v.id == "circle.ttr" || v.id == "circle.ttt") {
      const TangentMode mode = v.id == "circle.ttr" ? TangentMode::Ttr : TangentMode::Ttt;
      d.factory = [mode](Session&) -> CommandResult<MachinePtr> { return new_tangent_circle_command(mode); };
      d.handler = mode == TangentMode::Ttr ? circle_ttr_action : circle_ttt_action;
    } else if (v.id == "ellipse.axis" || v.id == "ellipse.arc") {
      const bool arc = v.id == "ellipse.arc";
      d.factory = [arc](Session&) -> CommandResult<MachinePtr> { return new_ellipse_command(false, arc); };
      d.handler = arc ? ellipse_arc_action : ellipse_axis_action;
    } else if (v.id == "divide" || v.id == "measure") {
      d.factory = machine_of(v.id == "divide" ? new_divide_command : new_measure_command);
      d.handler = v.id == "divide" ? divide_action : measure_action;
    } else if (v.id.starts_with("revcloud")) {
      const RevcloudMode mode = v.id == "revcloud"             ? RevcloudMode::Rectangular
                                : v.id == "revcloud.polygonal" ? RevcloudMode::Polygonal
                                                               : RevcloudMode::Freehand;
      d.factory = [mode](Session& session) -> CommandResult<MachinePtr> { return new_revcloud_command(session, mode); };
      d.handler = revcloud_action;
    } else if (v.id == "spline.cv") {
      // The tool keeps answering that it is not available yet; the command draws by control vertices.
      d.factory = machine_of(new_spline_cv_command);
    } else if (v.id == "arc.continue") {
      d.factory = machine_of(new_arc_continue_command);
      d.handler = arc_continue_action;
    }
    out.push_back(std::move(d));
  }
  std::vector<ActionDescriptor> mline = register_mline_commands();
  out.insert(out.end(), std::make_move_iterator(mline.begin()), std::make_move_iterator(mline.end()));
  std::vector<ActionDescriptor> breakline = register_breakline_command();
  out.insert(out.end(), std::make_move_iterator(breakline.begin()), std::make_move_iterator(breakline.end()));
  return out;
}

std::vector<ActionDescriptor> register_mline_commands() {
  std::vector<ActionDescriptor> out;
  out.push_back(later_tool("mline", "Multiline", {"Draw", "Multiline"}, {"ml"},
                           "{points, scale?, justification?: top|zero|bottom, style?, closed?} → {handle}"));
  ActionDescriptor mlstyle = later_tool(
      "mlstyle", "Multiline Style...", {"Format", "Multiline Style..."}, {},
      "{} → styles | {name, description?, elements?: [{offset, color?, linetype?}], fill?: color|false, joints?, "
      "startCaps?/endCaps?: {line?, outerArc?, innerArcs?, angle? (degrees)}, copyFrom?, current? (default true)} | "
      "{delete: name} | {name, rename: newName}");
  mlstyle.factory = nullptr;  // automation only
  out.push_back(std::move(mlstyle));
  out.push_back(later_tool("mledit", "Multiline...", {"Modify", "Object", "Multiline..."}, {"-mledit"},
                           "{tool: cc|oc|mc|ct|ot|cj, first, p1, second, p2} | {tool: av|dv, handle, point} | "
                           "{tool: cs|ca|wa, handle, p1, p2} (handles of multilines; points pick segments and sides)"));
  return out;
}

std::vector<ActionDescriptor> register_breakline_command() {
  std::vector<ActionDescriptor> out;
  out.push_back(later_tool("breakline", "Break-line Symbol", {"Tools", "Additional Tools", "Break-line Symbol"}, {},
                           "{p1, p2, at?: [x,y] (symbol location; default the midpoint), size? (default 1, times "
                           "DIMSCALE), extension? (past both points; default 0), block? (a block with two points on "
                           "Defpoints; default the built-in symbol)} → {handle}"));
  return out;
}

}  // namespace ovik::engine
