#include "mcp/tools.hpp"

#include <fmt/core.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "base/strings.hpp"

namespace ovik::mcp {
namespace {

using nlohmann::json;

constexpr std::string_view kCommandLineText =
    "Type one line at the Ovik command line, exactly as a user types it at the Command: prompt. Starts commands by "
    "name or alias (LINE, L, CIRCLE, C, PLINE, RECTANG, MOVE, TRIM, OFFSET, ZOOM…) and answers the active prompt: "
    "points `x,y`, relative `@dx,dy`, polar `@dist<angle`, distances, keywords (e.g. `c` for Close), empty text = "
    "Enter. Spaces act as Enter, so `circle 0,0 5` works in one call. Returns the new prompt and command-line "
    "output, and `error` when the line was refused.";
constexpr std::string_view kScriptText =
    "Run a multi-line script laid out like a script (SCR) file: one or more inputs per line, and a blank line "
    "stands for Enter.";
constexpr std::string_view kExecuteText =
    "Run any command with JSON parameters (no prompts or dialogs). Use list_commands to find ids and parameter "
    "docs. Examples: line {points:[[0,0],[10,0]]}, circle {center:[0,0], radius:5}, layer.new {name:\"Walls\", "
    "color:\"red\", current:true}, move {handles:[\"10A\"], delta:[5,0]}, zoom {mode:\"extents\"}.";
constexpr std::string_view kListCommandsText =
    "List commands with ids, labels, menu paths, aliases and parameter docs. Optional filter: a substring of the "
    "command id, label or an alias.";
constexpr std::string_view kInspectText =
    "Summary of the active drawing: entity counts, extents, layers, styles, blocks, layouts, selection, undo history "
    "and (optionally) entities with handles and geometry.";
constexpr std::string_view kQueryText =
    "Entities filtered by type (Line, Circle, Polyline…), layer, current selection (selected:true; active space "
    "only) and/or a window [[x0,y0],[x1,y1]] (objects whose geometry is inside or crosses it; crossing:false = "
    "entirely inside). Returns count (all matches), returned (this page) and entities; page with offset and limit "
    "(default 500).";
constexpr std::string_view kRenderText =
    "Render the active drawing to a PNG and return it as an image content block (content[0].type is \"image\", not "
    "text): fitted to the extents by default, or just the area `window` [[x0,y0],[x1,y1]] (drawing units), e.g. one "
    "sheet or one room of a large drawing. With a window and no size the image is 1600 px wide with the window's "
    "shape. `background`: \"dark\" (the canvas; the default without a plot style), \"white\" (the default with one, "
    "as a plot prints on paper), \"paper\" or \"#rrggbb\"; colour 7 is drawn white on a dark background and black on "
    "a light one, as on a plot. `plot_style`: a plot style table, e.g. \"monochrome.ctb\" (every colour black, as "
    "most plots) or \"grayscale.ctb\", which make light colours readable on white; \"none\" (or \"\") draws every "
    "object with its own properties, also in a layout that shows its own plot styles (without `plot_style` such a "
    "layout draws with its table, as on screen). An unknown background or plot style is refused.";
constexpr std::string_view kFindTextText =
    "Read the drawing's texts: TEXT, MTEXT (formatting removed), block attributes and multileaders, each with its "
    "text, insertion point `at`, height, rotation, style, layer and handle. Filter by `contains` (any case; `query` "
    "is the same filter), `layer` and/or `window` [[x0,y0],[x1,y1]] around the insertion points; page with offset "
    "and limit (default 200). Use it to find room names, sheet titles and notes without reading all the geometry.";
constexpr std::string_view kNewDrawingText = "Create a new drawing (imperial by default, or metric).";
constexpr std::string_view kOpenText = "Open a DXF or DWG file.";
constexpr std::string_view kSaveText =
    "Save the drawing (DXF or DWG by extension). A .svg, .png or .pdf path exports instead: the drawing keeps its "
    "name and unsaved changes.";
constexpr std::string_view kCancelText = "Press Escape: cancel the running command (or clear the selection).";
constexpr std::string_view kScreenshotText = "Screenshot the Ovik window (PNG).";
constexpr std::string_view kUiInspectText = "UI state: panels, canvas rect, view, cursor and snap, performance.";
constexpr std::string_view kUiClickText =
    "Click in the drawing area at world coordinates (or screen with space:\"screen\"). Right button = Enter.";
constexpr std::string_view kBackgroundText =
    "\"dark\" (default without plot_style), \"white\" (default with one), \"paper\" or \"#rrggbb\"";
constexpr std::string_view kPlotStyleText =
    "a plot style table: monochrome.ctb, grayscale.ctb, default.ctb, default.stb, monochrome.stb, or one the "
    "drawing holds; \"none\" or \"\" for the objects' own properties";

json typed(std::string_view type) { return json{{"type", type}}; }

json with_minimum(std::string_view type, std::int64_t minimum) { return json{{"type", type}, {"minimum", minimum}}; }

json window_schema() {
  const json point = {{"type", "array"}, {"minItems", 2}, {"maxItems", 2}, {"items", typed("number")}};
  return json{{"type", "array"}, {"minItems", 2}, {"maxItems", 2}, {"items", point}};
}

json tool(std::string_view name, std::string_view text, json properties, std::vector<std::string_view> required,
          const Translate& translate) {
  json schema = {{"type", "object"}, {"properties", properties.is_null() ? json::object() : std::move(properties)}};
  if (!required.empty()) {
    json names = json::array();
    for (const std::string_view r : required) names.push_back(r);
    schema["required"] = std::move(names);
  }
  return json{{"name", name}, {"description", translate(text)}, {"inputSchema", std::move(schema)}};
}

// A tool's control method and the params built from its arguments.
struct Mapping {
  std::string_view method;
  json params;
};

enum class Wrap : std::uint8_t { Text, Commands, Image };

std::optional<std::pair<Mapping, Wrap>> map_tool(std::string_view name, const json& args) {
  const auto via_execute = [&](std::string_view command) {
    return Mapping{"engine.execute", json{{"command", command}, {"params", args}}};
  };
  if (name == "command_line") return {{Mapping{"cmdline.input", args}, Wrap::Text}};
  if (name == "script") return {{Mapping{"cmdline.script", args}, Wrap::Text}};
  if (name == "execute") {
    const auto p = args.find("params");
    json params = json{{"command", args.contains("command") ? args["command"] : json()},
                       {"params", p == args.end() ? json::object() : *p}};
    return {{Mapping{"engine.execute", std::move(params)}, Wrap::Text}};
  }
  if (name == "list_commands") return {{Mapping{"engine.commands", json::object()}, Wrap::Commands}};
  if (name == "inspect_drawing") return {{Mapping{"drawing.inspect", args}, Wrap::Text}};
  if (name == "query_entities") return {{via_execute("entities"), Wrap::Text}};
  if (name == "render") return {{Mapping{"ui.render", args}, Wrap::Image}};
  if (name == "find_text") return {{via_execute("texts"), Wrap::Text}};
  if (name == "new_drawing") return {{via_execute("new"), Wrap::Text}};
  if (name == "open") return {{Mapping{"app.open", args}, Wrap::Text}};
  if (name == "save") return {{Mapping{"app.save", args}, Wrap::Text}};
  if (name == "cancel") return {{Mapping{"cmdline.key", json{{"key", "escape"}}}, Wrap::Text}};
  if (name == "screenshot") return {{Mapping{"ui.screenshot", args}, Wrap::Text}};
  if (name == "ui_inspect") return {{Mapping{"ui.inspect", json::object()}, Wrap::Text}};
  if (name == "ui_click") return {{Mapping{"ui.pointer", args}, Wrap::Text}};
  return std::nullopt;
}

bool contains_lower(const json& text, std::string_view needle) {
  return text.is_string() && base::to_ascii_lower(text.get_ref<const std::string&>()).find(needle) != std::string::npos;
}

constexpr std::array<std::string_view, 15> kToolNames{
    "command_line", "script",      "execute", "list_commands", "inspect_drawing", "query_entities", "render", "find_text",
    "new_drawing",  "open",        "save",    "cancel",        "screenshot",      "ui_inspect",     "ui_click"};
// The first twelve; the last three act on the window of a running application.
constexpr std::size_t kHeadlessTools = 12;

json build_tool(std::size_t index, const Translate& translate) {
  const json page = with_minimum("integer", 0);
  switch (index) {
    case 0:
      return tool("command_line", kCommandLineText, {{"text", typed("string")}}, {"text"}, translate);
    case 1:
      return tool("script", kScriptText, {{"text", typed("string")}}, {"text"}, translate);
    case 2:
      return tool("execute", kExecuteText, {{"command", typed("string")}, {"params", typed("object")}}, {"command"},
                  translate);
    case 3:
      return tool("list_commands", kListCommandsText, {{"filter", typed("string")}}, {}, translate);
    case 4:
      return tool("inspect_drawing", kInspectText, {{"entities", typed("boolean")}, {"limit", typed("integer")}}, {},
                  translate);
    case 5:
      return tool("query_entities", kQueryText,
                  {{"type", typed("string")},
                   {"layer", typed("string")},
                   {"selected", typed("boolean")},
                   {"window", window_schema()},
                   {"crossing", typed("boolean")},
                   {"limit", page},
                   {"offset", page}},
                  {}, translate);
    case 6: {
      json background = typed("string");
      background["description"] = translate(kBackgroundText);
      json plot_style = typed("string");
      plot_style["description"] = translate(kPlotStyleText);
      return tool("render", kRenderText,
                  {{"width", with_minimum("integer", 16)},
                   {"height", with_minimum("integer", 16)},
                   {"fit", typed("boolean")},
                   {"window", window_schema()},
                   {"background", std::move(background)},
                   {"plot_style", std::move(plot_style)},
                   {"path", typed("string")}},
                  {}, translate);
    }
    case 7:
      return tool("find_text", kFindTextText,
                  {{"contains", typed("string")},
                   {"query", typed("string")},
                   {"layer", typed("string")},
                   {"window", window_schema()},
                   {"limit", page},
                   {"offset", page}},
                  {}, translate);
    case 8:
      return tool("new_drawing", kNewDrawingText, {{"metric", typed("boolean")}}, {}, translate);
    case 9:
      return tool("open", kOpenText, {{"path", typed("string")}}, {"path"}, translate);
    case 10:
      return tool("save", kSaveText, {{"path", typed("string")}}, {}, translate);
    case 11:
      return tool("cancel", kCancelText, json::object(), {}, translate);
    case 12:
      return tool("screenshot", kScreenshotText, {{"path", typed("string")}}, {}, translate);
    case 13:
      return tool("ui_inspect", kUiInspectText, json::object(), {}, translate);
    case 14:
      return tool("ui_click", kUiClickText,
                  {{"x", typed("number")}, {"y", typed("number")}, {"space", typed("string")}, {"button", typed("string")}},
                  {"x", "y"}, translate);
    default:
      return json();
  }
}

}  // namespace

std::string untranslated(std::string_view english) { return std::string(english); }

std::vector<std::string_view> tool_texts() {
  return {kCommandLineText, kScriptText,     kExecuteText,    kListCommandsText, kInspectText,   kQueryText,
          kRenderText,      kFindTextText,   kNewDrawingText, kOpenText,         kSaveText,      kCancelText,
          kScreenshotText,  kUiInspectText,  kUiClickText,    kBackgroundText,   kPlotStyleText};
}

json tool_catalog(bool has_ui, const Translate& translate) {
  json tools = json::array();
  const std::size_t count = has_ui ? kToolNames.size() : kHeadlessTools;
  for (std::size_t i = 0; i < count; ++i) tools.push_back(build_tool(i, translate));
  return json{{"tools", std::move(tools)}};
}

bool schema_matches(const json& value, const json& schema) {
  if (!schema.is_object()) return true;
  if (const auto t = schema.find("type"); t != schema.end() && t->is_string()) {
    const std::string& type = t->get_ref<const std::string&>();
    bool ok = true;
    if (type == "string") {
      ok = value.is_string();
    } else if (type == "boolean") {
      ok = value.is_boolean();
    } else if (type == "number") {
      ok = value.is_number();
    } else if (type == "object") {
      ok = value.is_object();
    } else if (type == "array") {
      ok = value.is_array();
    } else if (type == "integer") {
      ok = value.is_number() && [&] {
        const double v = value.get<double>();
        return std::isfinite(v) && std::trunc(v) == v;
      }();
    }
    if (!ok) return false;
  }
  if (const auto m = schema.find("minimum"); m != schema.end() && m->is_number() && value.is_number()) {
    if (!(value.get<double>() >= m->get<double>())) return false;
  }
  if (value.is_array()) {
    const auto count_limit = [&](const char* key) -> std::optional<std::size_t> {
      const auto it = schema.find(key);
      if (it == schema.end() || !(it->is_number_unsigned() || (it->is_number_integer() && it->get<std::int64_t>() >= 0)))
        return std::nullopt;
      return static_cast<std::size_t>(it->get<std::uint64_t>());
    };
    if (const auto lo = count_limit("minItems"); lo && value.size() < *lo) return false;
    if (const auto hi = count_limit("maxItems"); hi && value.size() > *hi) return false;
    if (const auto items = schema.find("items"); items != schema.end() && !items->is_null()) {
      for (const json& element : value)
        if (!schema_matches(element, *items)) return false;
    }
  }
  return true;
}

std::string pretty_json(const json& value) { return value.dump(2, ' ', false, json::error_handler_t::replace); }

std::string compact_json(const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); }

json text_result(const json& value) {
  return json{{"content", json::array({json{{"type", "text"}, {"text", pretty_json(value)}}})}};
}

json error_result(std::string_view message) {
  return json{{"content", json::array({json{{"type", "text"}, {"text", message}}})}, {"isError", true}};
}

json filter_commands(const json& arguments, json answer) {
  const auto f = arguments.find("filter");
  if (f == arguments.end() || !f->is_string()) return answer;
  if (!answer.is_array()) return answer;
  const std::string needle = base::to_ascii_lower(f->get_ref<const std::string&>());
  json kept = json::array();
  for (json& entry : answer) {
    if (!entry.is_object()) continue;
    bool match = (entry.contains("id") && contains_lower(entry["id"], needle)) ||
                 (entry.contains("label") && contains_lower(entry["label"], needle));
    if (!match && entry.contains("aliases") && entry["aliases"].is_array()) {
      for (const json& alias : entry["aliases"])
        if (contains_lower(alias, needle)) match = true;
    }
    if (match) kept.push_back(std::move(entry));
  }
  return kept;
}

std::expected<json, std::string> call_tool(McpBackend& backend, std::string_view name, const json& arguments,
                                           const Translate& translate) {
  // Only the named tool is built: its schema (with its translated property texts, which a
  // refusal quotes) is all the check needs.
  const auto slot = std::ranges::find(kToolNames, name);
  if (slot == kToolNames.end()) return std::unexpected(fmt::format("unknown tool `{}`", name));
  const json found = build_tool(static_cast<std::size_t>(slot - kToolNames.begin()), translate);
  const json& schema = found["inputSchema"];

  json args = json::object();
  if (arguments.is_object()) {
    args = arguments;
  } else if (!arguments.is_null()) {
    return std::unexpected(fmt::format("`arguments` of `{}` must be an object", name));
  }
  if (const auto req = schema.find("required"); req != schema.end() && req->is_array()) {
    for (const json& r : *req) {
      if (!r.is_string()) continue;
      const std::string& key = r.get_ref<const std::string&>();
      const auto it = args.find(key);
      if (it == args.end() || it->is_null()) return std::unexpected(fmt::format("`{}` needs `{}`", name, key));
    }
  }
  for (const auto& [key, property] : schema["properties"].items()) {
    const auto it = args.find(key);
    if (it == args.end() || it->is_null()) continue;
    if (!schema_matches(*it, property)) {
      return std::unexpected(fmt::format("`{}` of `{}` must match {}", key, name, compact_json(property)));
    }
  }

  auto mapped = map_tool(name, args);
  if (!mapped) return std::unexpected(fmt::format("unknown tool `{}`", name));
  auto& [mapping, wrap] = *mapped;
  CallResult answer = backend.call(mapping.method, std::move(mapping.params));
  if (!answer) return error_result(answer.error());
  switch (wrap) {
    case Wrap::Commands:
      return text_result(filter_commands(args, std::move(*answer)));
    case Wrap::Image: {
      const auto png = answer->is_object() ? answer->find("pngBase64") : answer->end();
      if (answer->is_object() && png != answer->end() && png->is_string()) {
        return json{{"content", json::array({json{{"type", "image"}, {"data", *png}, {"mimeType", "image/png"}}})}};
      }
      return text_result(*answer);
    }
    case Wrap::Text:
      break;
  }
  return text_result(*answer);
}

}  // namespace ovik::mcp
