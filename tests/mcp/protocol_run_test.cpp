// The mcp sub-command driven through its standard input: raw lines in, exact reply lines out.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <set>

#include "mcp_test_util.hpp"

namespace {

using mcp_test::lines_of;
using mcp_test::run_mcp;
using nlohmann::json;

const std::string kInitResult2503 =
    R"({"capabilities":{"resources":{"listChanged":false},"tools":{"listChanged":false}},"instructions":"Ovik is a 2D/3D CAD drafting app that works on DXF and DWG drawings. Coordinates are drawing units, y up. The fastest path is the command_line tool, typed exactly like the ordinary command line: `line 0,0 10,0 10,5 c`, `circle 5,2.5 1`, `rectang 0,0 4,3`, `offset 1` then pick, `zoom e`. Or execute with JSON (list_commands shows ids and params). Verify with inspect_drawing / query_entities and look with render. Backend: headless Ovik session.","protocolVersion":"VERSION","serverInfo":{"name":"ovik","title":"Ovik","version":"0.21.0"}})";

std::string init_result(std::string_view version) {
  std::string s = kInitResult2503;
  s.replace(s.find("VERSION"), 7, version);
  return s;
}

struct LineCase {
  std::string input;  // one or more lines, each ending in a line feed unless the case says otherwise
  std::vector<std::string> replies;
};

TEST(McpProtocolRun, RawLinesGetExactReplies) {
  const std::string deep127 = std::string(127, '[') + std::string(127, ']');
  const std::string deep128 = std::string(128, '[') + std::string(128, ']');
  const std::vector<LineCase> cases = {
      {R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-03-26"}})",
       {R"({"id":1,"jsonrpc":"2.0","result":)" + init_result("2025-03-26") + "}"}},
      {R"({"jsonrpc":"2.0","id":"a","method":"initialize","params":{"protocolVersion":"1999-01-01"}})",
       {R"({"id":"a","jsonrpc":"2.0","result":)" + init_result("2025-06-18") + "}"}},
      {R"({"jsonrpc":"2.0","id":-2.5,"method":"initialize"})", {R"({"id":-2.5,"jsonrpc":"2.0","result":)" + init_result("2025-06-18") + "}"}},
      // A request of another protocol version, or of none, is not a JSON-RPC 2.0 request.
      {R"({"id":-2.5,"method":"initialize"})",
       {R"({"error":{"code":-32600,"message":"`jsonrpc` must be \"2.0\""},"id":-2.5,"jsonrpc":"2.0"})"}},
      {R"({"jsonrpc":"1.0","id":"v","method":"ping"})",
       {R"({"error":{"code":-32600,"message":"`jsonrpc` must be \"2.0\""},"id":"v","jsonrpc":"2.0"})"}},
      {R"({"jsonrpc":2.0,"id":"w","method":"tools/list"})",
       {R"({"error":{"code":-32600,"message":"`jsonrpc` must be \"2.0\""},"id":"w","jsonrpc":"2.0"})"}},
      {"not json",
       {R"({"error":{"code":-32700,"message":"parse error: at line 1, column 2: syntax error while parsing value - invalid literal; last read: 'no'"},"id":null,"jsonrpc":"2.0"})"}},
      {"[]", {R"({"error":{"code":-32600,"message":"empty batch"},"id":null,"jsonrpc":"2.0"})"}},
      {"42", {R"({"error":{"code":-32600,"message":"message must be an object"},"id":null,"jsonrpc":"2.0"})"}},
      {R"({"id":7})", {R"({"error":{"code":-32600,"message":"missing `method`"},"id":7,"jsonrpc":"2.0"})"}},
      {R"({"id":{"k":[1]},"method":5})",
       {R"({"error":{"code":-32600,"message":"missing `method`"},"id":{"k":[1]},"jsonrpc":"2.0"})"}},
      {R"({"id":7,"result":{}})", {}},
      {R"({"id":7,"error":{"code":1}})", {}},
      {R"({"jsonrpc":"2.0","method":"notifications/initialized"})", {}},
      {R"({"method":"no/such/method"})", {}},
      {R"({"jsonrpc":"2.0","id":[true],"method":"prompts/list"})",
       {R"({"error":{"code":-32601,"message":"method `prompts/list` not found"},"id":[true],"jsonrpc":"2.0"})"}},
      {R"({"jsonrpc":"2.0","id":false,"method":"tools/call","params":{"name":"open","arguments":{}}})",
       {R"({"error":{"code":-32602,"message":"`open` needs `path`"},"id":false,"jsonrpc":"2.0"})"}},
      {R"({"jsonrpc":"2.0","id":null,"method":"tools/call","params":{"name":"render","arguments":{"width":8}}})",
       {R"({"error":{"code":-32602,"message":"`width` of `render` must match {\"minimum\":16,\"type\":\"integer\"}"},"id":null,"jsonrpc":"2.0"})"}},
      {R"({"jsonrpc":"2.0","id":18446744073709551615,"method":"tools/call","params":{}})",
       {R"({"error":{"code":-32602,"message":"missing tool `name`"},"id":18446744073709551615,"jsonrpc":"2.0"})"}},
      {R"({"jsonrpc":"2.0","id":9,"method":"resources/read","params":{"uri":"OVIK://drawing"}})",
       {R"({"error":{"code":-32002,"message":"unknown resource `OVIK://drawing`"},"id":9,"jsonrpc":"2.0"})"}},
      {R"({"jsonrpc":"2.0","id":9,"method":"resources/list"})",
       {R"({"id":9,"jsonrpc":"2.0","result":{"resources":[{"mimeType":"application/json","name":"Active drawing","uri":"ovik://drawing"},{"mimeType":"application/json","name":"Command catalog","uri":"ovik://commands"}]}})"}},
      // The outer array is a batch; its one element, an array, is no message.
      {deep127,
       {R"([{"error":{"code":-32600,"message":"message must be an object"},"id":null,"jsonrpc":"2.0"}])"}},
      {deep128,
       {R"({"error":{"code":-32700,"message":"parse error: nesting deeper than 127 levels at byte 128"},"id":null,"jsonrpc":"2.0"})"}},
      {"\xEF\xBB\xBF{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"ping\"}",
       {R"({"error":{"code":-32700,"message":"parse error: a byte-order mark is not JSON"},"id":null,"jsonrpc":"2.0"})"}},
      {R"([{"jsonrpc":"2.0","id":1,"method":"ping"},{"method":"x"},5])",
       {R"([{"id":1,"jsonrpc":"2.0","result":{}},{"error":{"code":-32600,"message":"message must be an object"},"id":null,"jsonrpc":"2.0"}])"}},
      {R"([{"method":"a"},{"method":"b"}])", {}},
      {"{\"jsonrpc\":\"2.0\",\"id\":3,\"method\":\"ping\"}\r", {R"({"id":3,"jsonrpc":"2.0","result":{}})"}},
      {" \t\xC2\xA0 ", {}},
      {"\xff", {R"({"error":{"code":-32700,"message":"parse error: the line is not valid UTF-8"},"id":null,"jsonrpc":"2.0"})"}},
      {R"({"jsonrpc":"2.0","id":4,"method":"ping","params":[1]})", {R"({"id":4,"jsonrpc":"2.0","result":{}})"}},
      // A refused command line is a result that says so; a failed action is a tool error.
      {R"({"jsonrpc":"2.0","id":11,"method":"tools/call","params":{"name":"command_line","arguments":{"text":"bogus"}}})",
       {R"({"id":11,"jsonrpc":"2.0","result":{"content":[{"text":"{\n  \"accept\": null,\n  \"buffer\": \"\",\n  \"error\": \"unknown command `bogus`\",\n  \"history\": [\n    \"unknown command `bogus`\"\n  ],\n  \"historyExpanded\": false,\n  \"keywords\": [],\n  \"output\": [\n    \"unknown command `bogus`\"\n  ],\n  \"prompt\": \"Command:\",\n  \"running\": null\n}","type":"text"}]}})"}},
      {R"({"jsonrpc":"2.0","id":12,"method":"tools/call","params":{"name":"execute","arguments":{"command":"bogus"}}})",
       {R"({"id":12,"jsonrpc":"2.0","result":{"content":[{"text":"unknown command `bogus`","type":"text"}],"isError":true}})"}},
  };
  std::string input;
  std::vector<std::string> expected;
  for (const LineCase& c : cases) {
    input += c.input + "\n";
    expected.insert(expected.end(), c.replies.begin(), c.replies.end());
  }
  // Then the drawing, unchanged by all of the above.
  input += R"({"jsonrpc":"2.0","id":"d","method":"resources/read","params":{"uri":"ovik://drawing"}})" "\n";
  // A last line without a line feed is answered too.
  input += R"({"jsonrpc":"2.0","id":"last","method":"ping"})";

  const auto r = run_mcp({"mcp"}, input);
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.err, mcp_test::kUnconfinedNote);
  const std::vector<std::string> got = lines_of(r.out);
  ASSERT_EQ(got.size(), expected.size() + 2) << r.out;
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(got[i], expected[i]) << "reply " << i;
  const json drawing = json::parse(json::parse(got[expected.size()])["result"]["contents"][0]["text"].get<std::string>());
  EXPECT_EQ(drawing["entityCount"], 0);
  EXPECT_EQ(drawing["dirty"], false);
  EXPECT_EQ(drawing["undo"], json::array());
  EXPECT_EQ(got.back(), R"({"id":"last","jsonrpc":"2.0","result":{}})");
}

TEST(McpProtocolRun, FaultyLinesLeaveTheDrawingAlone) {
  std::string input = mcp_test::tool_call(1, "command_line", {{"text", "line 0,0 5,5 "}});
  input += "{broken\n\xff\xfe\n[[[\n";
  input += mcp_test::tool_call(2, "open", json::object());
  input += mcp_test::tool_call(3, "render", {{"width", 8}});
  input += mcp_test::request(4, "resources/read", {{"uri", "ovik://drawing"}});
  const auto r = run_mcp({"mcp"}, input);
  ASSERT_EQ(r.code, 0) << r.err;
  const auto got = lines_of(r.out);
  ASSERT_EQ(got.size(), 7u) << r.out;
  for (const std::string& line : got) EXPECT_NO_THROW((void)json::parse(line)) << line;
  const json summary = json::parse(json::parse(got[6])["result"]["contents"][0]["text"].get<std::string>());
  EXPECT_EQ(summary["entityCount"], 1);
  EXPECT_EQ(summary["counts"], (json{{"Line", 1}}));
}

TEST(McpProtocolRun, EndOfInputEndsQuietly) {
  // Quietly but for the one line that says file access is not confined; with a root, not even that.
  mcp_test::TempFolder dir;
  for (const std::string_view input : {std::string_view(""), std::string_view("\n\n"), std::string_view("   ")}) {
    const auto r = run_mcp({"mcp"}, input);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, mcp_test::kUnconfinedNote);
    for (const char* root : {"--automation-read-root", "--automation-write-root"}) {
      const auto confined = run_mcp({"mcp", root, dir.path().string()}, input);
      EXPECT_EQ(confined.code, 0) << confined.err;
      EXPECT_EQ(confined.out, "");
      EXPECT_EQ(confined.err, "") << root;
    }
  }
  const auto es = run_mcp({"mcp"}, "", {{"OVIK_LOCALE", "es"}});
  EXPECT_TRUE(es.err.starts_with("ovik-cli mcp: el acceso a archivos no está limitado")) << es.err;
}

// The help of `mcp` says what the server may reach without roots.
TEST(McpProtocolRun, HelpSaysFileAccessIsNotConfinedWithoutRoots) {
  for (const char* flag : {"-h", "--help"}) {
    const auto r = run_mcp({"mcp", flag}, "");
    EXPECT_EQ(r.code, 0);
    EXPECT_NE(r.out.find("File access:\n  Without --automation-read-root and --automation-write-root, file access is "
                         "not confined"),
              std::string::npos)
        << r.out;
  }
}

// A cancellation that names the request in progress stops it: a Lisp loop that would run for
// seconds ends at once, its request gets no reply, and the server goes on with the next one.
TEST(McpProtocolRun, CancellationStopsTheRunningCall) {
  const std::string loop = mcp_test::tool_call(2, "command_line", {{"text", "(while t (setq x 1))"}});
  const std::string cancel =
      json{{"jsonrpc", "2.0"}, {"method", "notifications/cancelled"}, {"params", {{"requestId", 2}, {"reason", "t"}}}}
          .dump() +
      "\n";
  // Cancelled before it starts, it never runs: request 3 is cancelled by the line before it.
  const std::string early =
      json{{"jsonrpc", "2.0"}, {"method", "notifications/cancelled"}, {"params", {{"requestId", 3}}}}.dump() + "\n" +
      mcp_test::tool_call(3, "command_line", {{"text", "line 0,0 1,1  "}});
  const auto start = std::chrono::steady_clock::now();
  const auto r = mcp_test::run_mcp_paced({"mcp"}, {loop, cancel + early + mcp_test::request(4, "ping", json::object()) +
                                                       mcp_test::request(5, "resources/read", {{"uri", "ovik://drawing"}})},
                                         std::chrono::milliseconds(300));
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ASSERT_EQ(r.code, 0) << r.err;
  const auto got = lines_of(r.out);
  ASSERT_EQ(got.size(), 2u) << r.out;
  EXPECT_EQ(got[0], R"({"id":4,"jsonrpc":"2.0","result":{}})");
  const json summary = json::parse(json::parse(got[1])["result"]["contents"][0]["text"].get<std::string>());
  EXPECT_EQ(summary["entityCount"], 0);  // the cancelled LINE never ran
  // The loop alone runs for many seconds before its step limit stops it.
  EXPECT_LT(seconds, 3.0);
}

TEST(McpProtocolRun, AFailedReplyWriteEndsTheServer) {
  const auto r = run_mcp({"mcp"}, mcp_test::request(1, "ping", json::object()) + mcp_test::request(2, "ping", json::object()),
                         {{"OVIK_LOCALE", "en"}}, true);
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, mcp_test::kUnconfinedNote + "error: " + std::make_error_code(std::errc::no_space_on_device).message() +
                       "\n");
}

TEST(McpProtocolRun, TranslatedCatalogueKeepsNamesAndSchemas) {
  const std::string input = mcp_test::request(1, "tools/list", json::object()) +
                            mcp_test::request(2, "resources/list", json::object()) +
                            mcp_test::request(3, "initialize", json::object());
  const auto en = run_mcp({"mcp"}, input);
  for (const char* lang : {"es", "ru"}) {
    const auto r = run_mcp({"mcp"}, input, {{"OVIK_LOCALE", lang}});
    ASSERT_EQ(r.code, 0) << r.err;
    const auto got = lines_of(r.out), english = lines_of(en.out);
    ASSERT_EQ(got.size(), 3u);
    const json tools = json::parse(got[0])["result"]["tools"];
    const json tools_en = json::parse(english[0])["result"]["tools"];
    ASSERT_EQ(tools.size(), 12u);
    for (std::size_t i = 0; i < tools.size(); ++i) {
      EXPECT_EQ(tools[i]["name"], tools_en[i]["name"]);
      EXPECT_NE(tools[i]["description"], tools_en[i]["description"]) << lang << " " << tools[i]["name"];
      json schema = tools[i]["inputSchema"], schema_en = tools_en[i]["inputSchema"];
      if (tools[i]["name"] == "render") {
        for (const char* p : {"background", "plot_style"}) {
          EXPECT_NE(schema["properties"][p]["description"], schema_en["properties"][p]["description"]);
          schema["properties"][p].erase("description");
          schema_en["properties"][p].erase("description");
        }
      }
      EXPECT_EQ(schema, schema_en);
    }
    const json resources = json::parse(got[1])["result"]["resources"];
    EXPECT_NE(resources[0]["name"], "Active drawing");
    EXPECT_NE(resources[1]["name"], "Command catalog");
    const std::string instructions = json::parse(got[2])["result"]["instructions"];
    EXPECT_TRUE(instructions.ends_with(" Backend: headless Ovik session.")) << instructions;
    EXPECT_FALSE(instructions.starts_with("Ovik is a 2D/3D")) << instructions;
  }
}

TEST(McpProtocolRun, StartUpFaults) {
  mcp_test::TempFolder dir;
  const std::string missing = (dir.path() / "nowhere").string();
  const std::string file = (dir.path() / "file.txt").string();
  { std::FILE* f = std::fopen(file.c_str(), "w"); std::fclose(f); }
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string err_start;
  };
  const std::vector<Case> cases = {
      {{"mcp", "--automation-read-root", missing}, 1,
       "error: cannot open the automation read root `" + missing + "`: "},
      {{"mcp", "--automation-read-root", missing, "--automation-write-root", missing}, 1,
       "error: cannot open the automation read root `"},
      {{"mcp", "--automation-write-root", file}, 1,
       "error: cannot open the automation write root `" + file + "`: not a directory\n"},
      {{"mcp", "--connect", "127.0.0.1:7979", "--automation-write-root", dir.path().string()}, 2, ""},
      {{"mcp", "--connect", "127.0.0.1:7979"}, 1,
       "error: the bridge to a running app is not available in this build\n"},
  };
  for (const Case& c : cases) {
    const auto r = run_mcp(c.args, mcp_test::request(1, "ping", json::object()));
    EXPECT_EQ(r.code, c.code) << c.args.back() << "\n" << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(r.err.starts_with(c.err_start)) << r.err;
  }
}

// Of every corpus drawing opened through the tools, the summary shows as "Proxy" only records
// no reader models.
TEST(McpProtocolRun, InspectShowsAsProxyOnlyWhatNoReaderModels) {
  const std::filesystem::path dir = ovik_test::corpus_dxf_dir();
  if (!std::filesystem::is_directory(dir)) GTEST_SKIP() << "no corpus at " << dir;
  std::vector<std::filesystem::path> inputs;
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    if (entry.path().extension() == ".dxf") inputs.push_back(entry.path());
  std::sort(inputs.begin(), inputs.end());
  ASSERT_FALSE(inputs.empty());
  std::string input;
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    input += mcp_test::tool_call(int(2 * i), "open", {{"path", inputs[i].string()}});
    input += mcp_test::tool_call(int(2 * i + 1), "inspect_drawing", {{"entities", true}, {"limit", 1000000}});
  }
  const auto r = run_mcp({"mcp"}, input);
  EXPECT_EQ(r.code, 0) << r.err;
  const std::vector<std::string> got = mcp_test::lines_of(r.out);
  ASSERT_EQ(got.size(), 2 * inputs.size()) << r.out.substr(0, 2000);
  const std::set<std::string> unmodelled = {"REGION", "3DSOLID", "BODY", "LIGHT", "ARC_DIMENSION", "ACAD_PROXY_ENTITY"};
  std::set<std::string> seen;
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    SCOPED_TRACE(inputs[i].filename().string());
    const json opened = json::parse(got[2 * i]);
    ASSERT_FALSE(opened["result"].value("isError", false)) << got[2 * i];
    const json reply = json::parse(got[2 * i + 1]);
    ASSERT_FALSE(reply["result"].value("isError", false)) << got[2 * i + 1];
    const json summary = json::parse(reply["result"]["content"][0]["text"].get<std::string>());
    std::size_t proxies = 0;
    for (const auto& e : summary["entities"]) {
      if (e["type"] != "Proxy") continue;
      ++proxies;
      const std::string type = e["geometry"].value("dxf_type", std::string());
      EXPECT_TRUE(unmodelled.contains(type)) << "'" << type << "' " << e["handle"];
      seen.insert(type);
    }
    EXPECT_EQ(summary["counts"].value("Proxy", 0u), proxies);
  }
  // The corpus does hold such records, and the summary shows them.
  for (const char* kind : {"3DSOLID", "REGION", "LIGHT", "ARC_DIMENSION"}) EXPECT_TRUE(seen.contains(kind)) << kind;
}

}  // namespace
