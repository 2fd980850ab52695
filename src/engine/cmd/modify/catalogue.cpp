#include "engine/cmd/modify/catalogue.hpp"

#include <nlohmann/json.hpp>

#include <string_view>

#include "engine/cmd/descriptor.hpp"
#include "engine/cmd/draw/common.hpp"
#include "engine/cmd/modify/erase.hpp"
#include "engine/cmd/modify/explode.hpp"
#include "engine/cmd/modify/extrim.hpp"
#include "engine/cmd/modify/fillet.hpp"
#include "engine/cmd/modify/select_then.hpp"
#include "engine/cmd/modify/transform_actions.hpp"
#include "engine/cmd/modify/trim_extend.hpp"
#include "engine/cmd/modify/trim_machine.hpp"

namespace ovik::engine {

namespace {

using Texts = std::vector<std::string_view>;

// Every modify tool edits the drawing, needs an open drawing, has no shortcut and is not
// transparent.
constexpr auto& modify_descriptor = editing_descriptor;

// A command that a later part of the system builds: neither face is there yet.
ActionDescriptor later_command(std::string_view id, std::string_view title, Texts menu, Texts aliases,
                               std::string_view params) {
  MachineFactory not_yet = [id](Session&) -> CommandResult<MachinePtr> {
    return std::unexpected(draw_command_not_yet(id));
  };
  return modify_descriptor(id, title, std::move(menu), std::move(aliases), params, std::move(not_yet), nullptr);
}

}  // namespace

std::vector<ActionDescriptor> register_modify_commands() {
  std::vector<ActionDescriptor> out;
  out.reserve(18);
  out.push_back(modify_descriptor(
      "extrim", "Extended Trim", {"Tools", "Additional Tools", "Extended Trim"}, {},
      "{edge: hex (line, arc, circle, ellipse, polyline or spline), side: [x,y] (inside or outside a closed edge, an "
      "arc's circle or an elliptical arc's ellipse; one side of an open edge)} → trimmed, handles, skipped: {locked, "
      "other, uncut}",
      machine_of(new_extrim_machine), extrim_action));
  out.push_back(modify_descriptor("erase", "Erase", {"Modify", "Erase"}, {"e", "delete"},
                                  "{handles?: [hex]} (default: selection)", machine_of(new_erase_machine), erase_action));
  out.push_back(modify_descriptor("oops", "Oops", {}, {},
                                  "{} (brings back what the last ERASE, BLOCK or -WBLOCK removed)", nullptr, oops_action));
  out.push_back(modify_descriptor("move", "Move", {"Modify", "Move"}, {"m"},
                                  "{handles?, from?: [x,y], to?: [x,y] | delta: [dx,dy]}", machine_of(new_move_machine),
                                  move_action));
  out.push_back(modify_descriptor("copy", "Copy", {"Modify", "Copy"}, {"co", "cp"},
                                  "{handles?, delta: [dx,dy] | from,to, count?: n}", machine_of(new_copy_machine),
                                  copy_action));
  out.push_back(modify_descriptor("rotate", "Rotate", {"Modify", "Rotate"}, {"ro"},
                                  "{handles?, base: [x,y], angle (degrees), copy?: bool}",
                                  machine_of(new_rotate_machine), rotate_action));
  out.push_back(modify_descriptor(
      "scale", "Scale", {"Modify", "Scale"}, {"sc"},
      "{handles?, base: [x,y] or [x,y,z] (default Z: ELEVATION), factor, copy?: bool}", machine_of(new_scale_machine),
      scale_action));
  out.push_back(modify_descriptor("mirror", "Mirror", {"Modify", "Mirror"}, {"mi"}, "{handles?, p1, p2, erase?: bool}",
                                  machine_of(new_mirror_machine), mirror_action));
  out.push_back(later_command(
      "stretch", "Stretch", {"Modify", "Stretch"}, {"s"},
      "{window: [[x,y],[x,y]] | polygon: [[x,y],...] | fence: [[x,y],...], delta: [dx,dy]}"));
  out.push_back(later_command(
      "offset", "Offset", {"Modify", "Offset"}, {"o"},
      "{handle, distance, side: [x,y], erase?: bool, layer?: \"source\"|\"current\"}"));
  out.push_back(modify_descriptor(
      "trim", "Trim", {"Modify", "Trim"}, {"tr"},
      "{handle, pick: [x,y]} | {fence: [[x,y],...]} | {crossing: [[x,y],[x,y]]}; edges?: [hex] (default: every "
      "object; a polyline that is one of them, or every object in Standard mode, also cuts itself at its vertices and "
      "crossings), edgeMode?: \"extend\"|\"none\", mode?: \"quick\"|\"standard\" → {handles: the object (kept, "
      "reshaped) then the new pieces; none when it was erased} (pick) | {trimmed} (fence, crossing). For handle+pick: "
      "handle is the object to trim; pick selects the portion of that object to remove (normally a point on it, away "
      "from a cutting intersection); edges are the cutting edges. The JSON default is standard mode.",
      machine_of(new_trim_machine), trim_action));
  out.push_back(modify_descriptor(
      "extend", "Extend", {"Modify", "Extend"}, {"ex"},
      "{handle, pick: [x,y]} | {fence: [[x,y],...]} | {crossing: [[x,y],[x,y]]}; edges?: [hex], edgeMode?: "
      "\"extend\"|\"none\". For handle+pick: handle is the object to extend; pick points toward the boundary to extend "
      "to (normally a point on that boundary), selecting the nearer end of the object (of an open polyline, the end on "
      "the pick's side of its middle parameter); edges are the boundary edges, and the nearest forward intersection "
      "is used.",
      machine_of(new_extend_machine), extend_action));
  out.push_back(modify_descriptor(
      "fillet", "Fillet", {"Modify", "Fillet"}, {"f"},
      "{h1, p1, h2, p2, radius?, trim?: bool} (lines, arcs, circles) | {handle, polyline: true, radius?}",
      machine_of(new_fillet_machine), fillet_action));
  out.push_back(modify_descriptor(
      "chamfer", "Chamfer", {"Modify", "Chamfer"}, {"cha"},
      "{h1, p1, h2, p2, d1?, d2? | length, angle (degrees), trim?: bool} | {handle, polyline: true, d1?, d2? | length, "
      "angle}",
      machine_of(new_chamfer_machine), chamfer_action));
  out.push_back(modify_descriptor("explode", "Explode", {"Modify", "Explode"}, {"x"}, "{handles?}",
                                  machine_of(new_explode_machine), explode_action));
  out.push_back(later_command(
      "break", "Break", {"Modify", "Break"}, {"br"},
      "{handle, p1, p2} → {handles: the object (kept, reshaped) then the new pieces; none when nothing is left}"));
  out.push_back(later_command("breakatpoint", "Break At Point", {"Modify", "Break At Point"}, {},
                              "{handle, at} → {handles: the object (kept, reshaped) then the new piece}"));
  out.push_back(later_command(
      "join", "Join", {"Modify", "Join"}, {"j"},
      "{handles?, close?: bool (a single arc becomes its circle, an elliptical arc its full ellipse)}"));
  return out;
}

}  // namespace ovik::engine
