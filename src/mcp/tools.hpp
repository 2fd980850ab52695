#pragma once
// The tool catalogue of the automation server and the tool calls: each tool's name, translated
// description and input schema; the check of a call's arguments against the schema; the mapping
// of each tool onto one control method of the back-end; and the wrapping of the answer as MCP
// content (text, or an image for a rendered PNG).

#include <nlohmann/json.hpp>

#include <expected>
#include <string>
#include <string_view>

#include "mcp/backend.hpp"

namespace ovik::mcp {

// {"tools": [...]}: twelve tools, or fifteen with the three window tools when `has_ui`.
nlohmann::json tool_catalog(bool has_ui, const Translate& translate);

// The English texts the catalogue translates: the tool descriptions and the two property
// descriptions of `render`, in catalogue order.
std::vector<std::string_view> tool_texts();

// Whether an argument value satisfies a property schema (type, minimum, minItems, maxItems,
// items; other keywords are not looked at).
bool schema_matches(const nlohmann::json& value, const nlohmann::json& schema);

// One text item holding the value as pretty JSON.
nlohmann::json text_result(const nlohmann::json& value);
// One text item holding the message, and `isError` true.
nlohmann::json error_result(std::string_view message);

// The answer of `engine.commands` narrowed to the entries whose id, label or an alias holds
// the `filter` argument (ASCII case ignored); unchanged without a string `filter`.
nlohmann::json filter_commands(const nlohmann::json& arguments, nlohmann::json answer);

// The value as two-space indented JSON, members in key order, non-ASCII unescaped.
std::string pretty_json(const nlohmann::json& value);
// The value as one line of compact JSON.
std::string compact_json(const nlohmann::json& value);

// Carries out one `tools/call`: the tool result, or the error text of a call that names no tool
// or whose arguments do not fit the tool's schema (then nothing reaches the back-end).
std::expected<nlohmann::json, std::string> call_tool(McpBackend& backend, std::string_view name,
                                                     const nlohmann::json& arguments, const Translate& translate);

}  // namespace ovik::mcp
