#include "engine/cmd/props/registrar.hpp"

#include <string_view>
#include <utility>

#include "engine/cmd/draw/common.hpp"
#include "engine/cmd/props/current.hpp"
#include "engine/cmd/props/set.hpp"
#include "engine/cmd/props/units.hpp"
#include "engine/cmd/props/values.hpp"

namespace ovik::engine {

namespace {

using Texts = std::vector<std::string_view>;

// Every property descriptor needs an open drawing and has no shortcut; most edit the drawing.
ActionDescriptor props_descriptor(std::string_view id, std::string_view title, Texts menu, Texts aliases,
                                  std::string_view params, ActionHandler handler, bool edits = true) {
  ActionDescriptor d;
  d.id = id;
  d.title = title;
  d.menu = std::move(menu);
  d.aliases = std::move(aliases);
  d.params = params;
  d.availability = require_open_drawing;
  d.handler = std::move(handler);
  d.edits_drawing = edits;
  return d;
}

// An interactive command whose machine comes with a later part of the family.
MachineFactory props_machine_not_yet(std::string_view id) {
  return [id](Session&) -> CommandResult<MachinePtr> { return std::unexpected(draw_command_not_yet(id)); };
}

constexpr std::string_view kSetParams =
    "{handles?, layer?, color?, linetype?, lineweight?, ltscale?, thickness?, transparency?: \"ByLayer\" | "
    "\"ByBlock\" | 0..90, visible?, annotative?, <geometry fields: radius, center, start, end, text, height, "
    "rotation…>, text: style?, justify?, oblique?, positionX/Y/Z?, alignmentX/Y?, mtext: style?, justify?, "
    "lineSpacing?, lineSpacingDistance?, lineSpacingStyle?: atLeast | exactly, positionX/Y/Z?, dimension: dimStyle?, "
    "textOverride?, textRotation?, textPositionX/Y?, prefix?, suffix?, altPrefix?, altSuffix?, dimScale?, precision?, "
    "<dimension style variables (field or DIM* name, e.g. textHeight / DIMTXT) set as overrides of each dimension>, "
    "clearOverrides?, clear?: [variable]} → {changed, locked, message?, ignored: keys no selected object took} (the "
    "keys are those of `properties.describe` rows): objects on locked layers (and, during REFEDIT, outside the "
    "working set) are left out, and `message` says how many";

}  // namespace

std::vector<ActionDescriptor> register_properties_commands() {
  std::vector<ActionDescriptor> out;
  out.reserve(32);
  out.push_back(props_descriptor("properties", "Properties", {"Modify", "Properties"}, {"pr", "props", "ch"},
                                 "{handles?} → properties of the selection", properties_tool, false));
  out.push_back(props_descriptor("properties.set", "Set Properties", {}, {}, kSetParams, set_properties));
  ActionDescriptor chprop = props_descriptor(
      "chprop", "Change Properties", {}, {},
      "as properties.set, leaving out objects on locked layers (and, during REFEDIT, outside the working set) → "
      "{changed, locked, message?} (the command line asks Color, LAyer, LType, ltScale, LWeight, Thickness and "
      "TRansparency in turn)",
      set_properties);
  chprop.factory = props_machine_not_yet("chprop");
  out.push_back(std::move(chprop));
  ActionDescriptor change = props_descriptor(
      "change", "Change", {}, {"-ch"},
      "{handles?, point?: [x, y], elevation?} → {changed, ignored, differingZ, detachedHatches, locked}: the point "
      "moves the nearer end of each line to it (level or plumb with the other end under ORTHOMODE) and, when it is "
      "the one object, passes a circle through it or places a text, attribute definition or block reference at it "
      "(`ignored` otherwise); `elevation` sets the z of objects whose points share one (`differingZ` otherwise); "
      "objects on locked layers are left out (the command line asks Specify change point or [Properties], then "
      "about each circle, text, attribute definition and block reference in turn)",
      nullptr);
  change.factory = props_machine_not_yet("change");
  out.push_back(std::move(change));
  out.push_back(props_descriptor(
      "properties.describe", "Describe Properties", {}, {},
      "{handles?, type?: one of the `types` names, to describe only those objects} → {types: [{type, count}], "
      "filter?, count, groups: [{name, rows: [{key, label, kind, value, varies, display, editable, note?, "
      "overridden?, options?: [{value, label}], quick?}]}]} (each row's `key` is the `properties.set` key that "
      "changes it; text, mtext and dimensions have their own groups)",
      describe_properties_tool, false));
  ActionDescriptor matchprop = props_descriptor(
      "matchprop", "Match Properties", {"Modify", "Match Properties"}, {"ma", "painter"},
      "{source, targets?: [hex] (default: selection), properties?: [name] | {name: bool} (default: all; names: "
      "color, layer, linetype, ltscale, lineweight, transparency, thickness, plotStyle, dimension, text, hatch, "
      "polyline, viewport, table, multileader)} → {changed}",
      nullptr);
  matchprop.factory = props_machine_not_yet("matchprop");
  out.push_back(std::move(matchprop));
  out.push_back(props_descriptor("color", "Color...", {"Format", "Color..."}, {"col", "colour"},
                                 "{color: \"ByLayer\" | \"red\" | 1..255 | \"r,g,b\"}", color_tool));
  out.push_back(props_descriptor(
      "linetype", "Linetype...", {"Format", "Linetype..."}, {"lt", "ltype"},
      "{current?: name, load?: name | \"*\" (with a file: comma-separated names, wildcards), file?: path to a .lin "
      "file | text?: its contents, reload?: bool}",
      nullptr));
  ActionDescriptor patterns = props_descriptor(
      "hatch.patterns", "Hatch Patterns", {}, {},
      "{file?: path to a .pat file | text?: its contents, clear?: bool} → {standard, user, added, warnings} (HATCH "
      "also takes patternFile | patternText)",
      nullptr, false);
  // The pattern library is listed and loaded with no drawing open.
  patterns.availability = always_available;
  out.push_back(std::move(patterns));
  ActionDescriptor dash_linetype = props_descriptor("-linetype", "Linetype", {}, {},
                                                    "{current?, load?, file? | text?, reload?} (as LINETYPE)", nullptr);
  dash_linetype.factory = props_machine_not_yet("-linetype");
  out.push_back(std::move(dash_linetype));
  out.push_back(props_descriptor("lweight", "Lineweight...", {"Format", "Lineweight..."}, {"lw", "lineweight"},
                                 "{lineweight: mm | ByLayer}", lweight_tool));
  ActionDescriptor ltscale = props_descriptor("ltscale", "Linetype Scale", {}, {"lts"}, "{scale}", ltscale_tool);
  ltscale.factory = new_ltscale_machine;
  out.push_back(std::move(ltscale));
  out.push_back(props_descriptor("units", "Units...", {"Format", "Units..."}, {"un"},
                                 "{lunits?: 1..5, luprec?: 0..8, aunits?: 0..4, auprec?: 0..8, insunits?}", units_tool));
  ActionDescriptor dash_units = props_descriptor("-units", "Units", {}, {"-un"}, "(as UNITS)", units_tool);
  dash_units.factory = new_units_machine;
  out.push_back(std::move(dash_units));
  ActionDescriptor thickness = props_descriptor(
      "thickness", "Thickness", {"Format", "Thickness"}, {},
      "{thickness} (THICKNESS: the 3D thickness given to new lines, arcs, circles, points and polylines; may be "
      "negative) → {thickness}",
      thickness_tool);
  thickness.factory = new_thickness_machine;
  thickness.transparent = true;
  out.push_back(std::move(thickness));
  out.push_back(props_descriptor("limits", "Drawing Limits", {"Format", "Drawing Limits"}, {},
                                 "{min: [x,y], max: [x,y]}", nullptr));
  out.push_back(props_descriptor("style", "Text Style...", {"Format", "Text Style..."}, {"st"},
                                 "{name, font?, bigFont?, height?, widthFactor?, oblique? (degrees), backwards?, "
                                 "upsideDown?, vertical?, annotative?, current?} → styles",
                                 nullptr));
  out.push_back(props_descriptor("style.list", "List Text Styles", {}, {}, "{} → text styles", nullptr, false));
  out.push_back(props_descriptor("style.rename", "Rename Text Style", {}, {}, "{from, to}", nullptr));
  out.push_back(props_descriptor("style.delete", "Delete Text Style", {}, {},
                                 "{name} (not Standard, the current style or one in use)", nullptr));
  out.push_back(props_descriptor("style.current", "Set Current Text Style", {}, {}, "{name}", nullptr));
  out.push_back(props_descriptor("dimstyle", "Dimension Style...", {"Format", "Dimension Style..."}, {"d", "dst", "ddim"},
                                 "{name, current?, <style fields or DIM* variables, e.g. arrowSize / DIMASZ, DIMTSZ, "
                                 "DIMBLK, DIMTAD, DIMLUNIT…>} → styles",
                                 nullptr));
  out.push_back(props_descriptor("dimstyle.dimension", "Dimension Style...", {"Dimension", "Dimension Style..."}, {},
                                 "same as `dimstyle`", nullptr));
  out.push_back(props_descriptor("dimstyle.list", "List Dimension Styles", {}, {},
                                 "{name?} → styles (with all variables for `name`)", nullptr, false));
  out.push_back(props_descriptor("dimstyle.rename", "Rename Dimension Style", {}, {}, "{from, to}", nullptr));
  out.push_back(props_descriptor("dimstyle.delete", "Delete Dimension Style", {}, {},
                                 "{name} (not Standard, the current style or one in use)", nullptr));
  out.push_back(props_descriptor("dimstyle.current", "Set Current Dimension Style", {}, {}, "{name}", nullptr));
  out.push_back(props_descriptor("dimstyle.override", "Dimension Style Override", {}, {},
                                 "{handles?, <style fields or DIM* variables: values>, clear?: bool} (per-dimension "
                                 "overrides)",
                                 nullptr));
  out.push_back(props_descriptor("tablestyle", "Table Style...", {"Format", "Table Style..."}, {"ts"},
                                 "{name, textHeight?, margin?, title?, header?, current?, cellStyle?: {name, …} (see "
                                 "tablestyle.cellstyle)} → styles",
                                 nullptr));
  out.push_back(props_descriptor("mleaderstyle", "Multileader Style...", {"Format", "Multileader Style..."}, {"mls"},
                                 "{name, arrowSize?, textHeight?, landingGap?, dogleg?, textStyle?, annotative?, "
                                 "current?} → styles",
                                 nullptr));
  out.push_back(props_descriptor("ddptype", "Point Style...", {"Format", "Point Style..."}, {"ptype"},
                                 "{pdmode, pdsize}", nullptr));
  ActionDescriptor rename = props_descriptor(
      "rename", "Rename...", {"Format", "Rename..."}, {"ren", "-rename"},
      "{table: layer|linetype|style|dimstyle|block|mleaderstyle|tablestyle|view|ucs|vport, from, to}", nullptr);
  rename.factory = props_machine_not_yet("rename");
  out.push_back(std::move(rename));
  return out;
}

}  // namespace ovik::engine
