// The tool catalogue and tool calls against a back-end that records what reaches it.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "mcp/server.hpp"
#include "mcp/tools.hpp"
#include "mcp_test_util.hpp"

namespace {

using nlohmann::json;
using ovik::mcp::call_tool;
using ovik::mcp::untranslated;
using Calls = std::vector<mcp_test::FakeBackend::Call>;

std::vector<std::string> names_of(const json& catalog) {
  std::vector<std::string> out;
  for (const json& t : catalog["tools"]) out.push_back(t["name"]);
  return out;
}

TEST(McpTools, CatalogueOrderAndSchemas) {
  const json headless = ovik::mcp::tool_catalog(false, untranslated);
  EXPECT_EQ(names_of(headless),
            (std::vector<std::string>{"command_line", "script", "execute", "list_commands", "inspect_drawing",
                                      "query_entities", "render", "find_text", "new_drawing", "open", "save",
                                      "cancel"}));
  const json app = ovik::mcp::tool_catalog(true, untranslated);
  ASSERT_EQ(app["tools"].size(), 15u);
  EXPECT_EQ(app["tools"][14]["name"], "ui_click");

  const auto schema = [&](std::string_view name) {
    for (const json& t : app["tools"])
      if (t["name"] == name) return t["inputSchema"];
    return json();
  };
  EXPECT_EQ(schema("command_line").dump(), R"({"properties":{"text":{"type":"string"}},"required":["text"],"type":"object"})");
  EXPECT_EQ(schema("cancel").dump(), R"({"properties":{},"type":"object"})");
  EXPECT_EQ(schema("ui_click")["required"], (json{"x", "y"}));
  EXPECT_EQ(schema("inspect_drawing")["properties"]["limit"].dump(), R"({"type":"integer"})");
  EXPECT_EQ(schema("query_entities")["properties"]["offset"].dump(), R"({"minimum":0,"type":"integer"})");
  EXPECT_EQ(schema("render")["properties"]["window"].dump(),
            R"({"items":{"items":{"type":"number"},"maxItems":2,"minItems":2,"type":"array"},"maxItems":2,"minItems":2,"type":"array"})");
  for (const char* none : {"list_commands", "inspect_drawing", "query_entities", "render", "find_text", "new_drawing",
                           "save", "screenshot", "cancel", "ui_inspect"})
    EXPECT_FALSE(schema(none).contains("required")) << none;
  // Members of every tool object in key order.
  EXPECT_TRUE(app["tools"][0].dump().starts_with(R"({"description":)"));
}

TEST(McpTools, ArgumentFaultsNeverReachTheBackend) {
  struct Case {
    std::string tool;
    json arguments;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"Open", json::object(), "unknown tool `Open`"},
      {"", json::object(), "unknown tool ``"},
      {"open", json(), "`open` needs `path`"},
      {"open", {{"path", nullptr}}, "`open` needs `path`"},
      {"open", json::array(), "`arguments` of `open` must be an object"},
      {"open", {{"path", 5}}, R"(`path` of `open` must match {"type":"string"})"},
      {"ui_click", {{"x", "1"}, {"y", 2}}, R"(`x` of `ui_click` must match {"type":"number"})"},
      {"ui_click", {{"x", 1}}, "`ui_click` needs `y`"},
      {"render", {{"width", 8}}, R"(`width` of `render` must match {"minimum":16,"type":"integer"})"},
      {"query_entities", {{"limit", 10.5}}, R"(`limit` of `query_entities` must match {"minimum":0,"type":"integer"})"},
      {"query_entities", {{"offset", -1}}, R"(`offset` of `query_entities` must match {"minimum":0,"type":"integer"})"},
      {"find_text", {{"window", {{0, 0}, {1, 1}, {2, 2}}}},
       R"(`window` of `find_text` must match {"items":{"items":{"type":"number"},"maxItems":2,"minItems":2,"type":"array"},"maxItems":2,"minItems":2,"type":"array"})"},
      {"render", {{"window", {{0, 0}, {1}}}},
       R"(`window` of `render` must match {"items":{"items":{"type":"number"},"maxItems":2,"minItems":2,"type":"array"},"maxItems":2,"minItems":2,"type":"array"})"},
      // Checked in key order: `fit` before `width`.
      {"render", {{"width", "big"}, {"fit", 1}}, R"(`fit` of `render` must match {"type":"boolean"})"},
  };
  for (const Case& c : cases) {
    Calls calls;
    mcp_test::FakeBackend backend(&calls);
    const auto r = call_tool(backend, c.tool, c.arguments, untranslated);
    ASSERT_FALSE(r) << c.tool << " " << c.arguments;
    EXPECT_EQ(r.error(), c.error);
    EXPECT_TRUE(calls.empty()) << c.tool;
  }
}

TEST(McpTools, EachToolCallsItsMethod) {
  struct Case {
    std::string tool;
    json arguments;
    std::string method;
    json params;
  };
  const json args = {{"x", 1}, {"y", 2}, {"extra", nullptr}};
  const std::vector<Case> cases = {
      {"command_line", {{"text", "l"}}, "cmdline.input", {{"text", "l"}}},
      {"script", {{"text", "a\nb"}}, "cmdline.script", {{"text", "a\nb"}}},
      {"execute", {{"command", "line"}}, "engine.execute", {{"command", "line"}, {"params", json::object()}}},
      {"execute", {{"command", "line"}, {"params", nullptr}}, "engine.execute", {{"command", "line"}, {"params", nullptr}}},
      {"list_commands", {{"filter", "x"}}, "engine.commands", json::object()},
      {"inspect_drawing", {{"limit", 10.0}}, "drawing.inspect", {{"limit", 10.0}}},
      {"query_entities", {{"type", "Line"}}, "engine.execute", {{"command", "entities"}, {"params", {{"type", "Line"}}}}},
      {"render", json(), "ui.render", json::object()},
      {"find_text", {{"query", "A"}}, "engine.execute", {{"command", "texts"}, {"params", {{"query", "A"}}}}},
      {"new_drawing", {{"metric", true}}, "engine.execute", {{"command", "new"}, {"params", {{"metric", true}}}}},
      {"open", {{"path", "a.dxf"}}, "app.open", {{"path", "a.dxf"}}},
      {"save", json(), "app.save", json::object()},
      {"cancel", {{"key", "enter"}}, "cmdline.key", {{"key", "escape"}}},
      {"screenshot", json::object(), "ui.screenshot", json::object()},
      {"ui_inspect", {{"anything", 1}}, "ui.inspect", json::object()},
      {"ui_click", args, "ui.pointer", args},
  };
  for (const Case& c : cases) {
    Calls calls;
    mcp_test::FakeBackend backend(&calls);
    const auto r = call_tool(backend, c.tool, c.arguments, untranslated);
    ASSERT_TRUE(r) << c.tool << ": " << r.error();
    ASSERT_EQ(calls.size(), 1u) << c.tool;
    EXPECT_EQ(calls[0].method, c.method) << c.tool;
    EXPECT_EQ(calls[0].params, c.params) << c.tool;
  }
}

TEST(McpTools, AnswersBecomeContent) {
  Calls calls;
  mcp_test::FakeBackend backend(&calls);
  backend.answers["ui.render"] = json{{"pngBase64", "iVBOR"}, {"width", 16}};
  EXPECT_EQ(call_tool(backend, "render", json(), untranslated)->dump(),
            R"({"content":[{"data":"iVBOR","mimeType":"image/png","type":"image"}]})");
  backend.answers["ui.render"] = json{{"pngBase64", 5}};
  EXPECT_EQ(call_tool(backend, "render", json(), untranslated)->dump(),
            R"({"content":[{"text":"{\n  \"pngBase64\": 5\n}","type":"text"}]})");
  backend.answers["ui.render"] = std::unexpected(std::string("render failed"));
  EXPECT_EQ(call_tool(backend, "render", json(), untranslated)->dump(),
            R"({"content":[{"text":"render failed","type":"text"}],"isError":true})");
  // An answer that reports a refusal of its own is still plain text.
  backend.answers["cmdline.input"] = json{{"error", "unknown command `x`"}, {"é", "\x01"}};
  EXPECT_EQ(call_tool(backend, "command_line", {{"text", "x"}}, untranslated)->dump(),
            R"({"content":[{"text":"{\n  \"error\": \"unknown command `x`\",\n  \"é\": \"\\u0001\"\n}","type":"text"}]})");
  backend.answers["engine.commands"] = json{"not", "objects"};
  EXPECT_EQ(call_tool(backend, "list_commands", {{"filter", ""}}, untranslated)->dump(),
            R"({"content":[{"text":"[]","type":"text"}]})");
}

TEST(McpTools, CommandFilter) {
  const json catalog = {
      {{"id", "line"}, {"label", "Line"}, {"aliases", {"l"}}},
      {{"id", "pline"}, {"label", "Polyline"}, {"aliases", json::array()}},
      {{"id", "circle"}, {"label", "Circle"}, {"aliases", {"c", "ORLINE"}}},
      {{"id", "move"}, {"label", 5}, {"aliases", {7, "m"}}},
      "not an entry",
  };
  const auto ids = [&](const json& args) {
    std::vector<std::string> out;
    const json kept = ovik::mcp::filter_commands(args, catalog);
    for (const json& e : kept) out.push_back(e.is_object() ? e["id"].get<std::string>() : e.dump());
    return out;
  };
  EXPECT_EQ(ids({{"filter", "LINE"}}), (std::vector<std::string>{"line", "pline", "circle"}));
  EXPECT_EQ(ids({{"filter", "POLY"}}), (std::vector<std::string>{"pline"}));
  EXPECT_EQ(ids({{"filter", ""}}), (std::vector<std::string>{"line", "pline", "circle", "move"}));
  EXPECT_EQ(ovik::mcp::filter_commands(json::object(), catalog), catalog);
  EXPECT_EQ(ovik::mcp::filter_commands({{"filter", 5}}, catalog), catalog);
}

TEST(McpServerDispatch, HandshakeAndResources) {
  Calls calls;
  auto owned = std::make_unique<mcp_test::FakeBackend>(&calls);
  mcp_test::FakeBackend* backend = owned.get();
  auto server = ovik::mcp::new_mcp_server(std::move(owned), [](std::string_view t) { return "<" + std::string(t) + ">"; });
  const auto reply = [&](std::string_view line) { return json::parse(*ovik::mcp::handle_line(server, line)); };

  for (const char* asked : {"2025-03-26", "2024-11-05", "2025-06-18"}) {
    const json r = reply(json{{"jsonrpc", "2.0"}, {"id", 1}, {"method", "initialize"}, {"params", {{"protocolVersion", asked}}}}.dump());
    EXPECT_EQ(r["result"]["protocolVersion"], asked);
  }
  for (const json& params : {json{{"protocolVersion", "2025-03-26 "}}, json{{"protocolVersion", 5}}, json::array(),
                             json{{"protocolVersion", "2025-03-26"}}.at("protocolVersion")}) {
    const json r = reply(json{{"jsonrpc", "2.0"}, {"id", 1}, {"method", "initialize"}, {"params", params}}.dump());
    EXPECT_EQ(r["result"]["protocolVersion"], "2025-06-18") << params;
    EXPECT_EQ(r["result"]["instructions"],
              "<" + std::string(ovik::mcp::instructions_text()) + "> Backend: fake back-end.");
  }
  EXPECT_EQ(server.handshake.state, ovik::mcp::HandshakeState::Initialized);
  EXPECT_FALSE(ovik::mcp::handle_line(server, R"({"method":"notifications/initialized"})"));
  EXPECT_EQ(server.handshake.state, ovik::mcp::HandshakeState::Ready);
  EXPECT_EQ(reply(R"({"jsonrpc":"2.0","id":2,"method":"notifications/initialized"})")["error"]["code"], -32601);

  EXPECT_EQ(reply(R"({"jsonrpc":"2.0","id":3,"method":"resources/list"})")["result"]["resources"][1]["name"], "<Command catalog>");
  backend->answers["engine.commands"] = json{{{"id", "line"}}};
  EXPECT_EQ(reply(R"({"jsonrpc":"2.0","id":4,"method":"resources/read","params":{"uri":"ovik://commands"}})").dump(),
            R"({"id":4,"jsonrpc":"2.0","result":{"contents":[{"mimeType":"application/json","text":"[{\"id\":\"line\"}]","uri":"ovik://commands"}]}})");
  EXPECT_EQ(calls.back().method, "engine.commands");
  EXPECT_EQ(calls.back().params, json::object());
  backend->answers["drawing.inspect"] = std::unexpected(std::string("no active document"));
  EXPECT_EQ(reply(R"({"jsonrpc":"2.0","id":5,"method":"resources/read","params":{"uri":"ovik://drawing"}})")["error"].dump(),
            R"({"code":-32603,"message":"no active document"})");
  EXPECT_EQ(reply(R"({"jsonrpc":"2.0","id":6,"method":"resources/read"})")["error"]["message"], "unknown resource ``");
  EXPECT_EQ(reply(R"({"jsonrpc":"2.0","id":6,"method":"resources/read","params":{"uri":"ovik://drawing/"}})")["error"]["message"],
            "unknown resource `ovik://drawing/`");
  backend->ui = true;
  EXPECT_EQ(reply(R"({"jsonrpc":"2.0","id":7,"method":"tools/list"})")["result"]["tools"].size(), 15u);
}

}  // namespace
