// The headless back-end on a session of its own, in-process.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "doc/drawing.hpp"
#include "engine/cmd/families.hpp"
#include "engine/session/output.hpp"
#include "mcp/headless.hpp"
#include "mcp/loop.hpp"
#include "mcp/render_args.hpp"
#include "mcp_test_util.hpp"

namespace {

using nlohmann::json;
using ovik::mcp::HeadlessBackend;

HeadlessBackend fresh_backend() {
  (void)ovik::engine::install_command_families();
  ovik::engine::Session session = ovik::engine::new_session();
  (void)ovik::engine::start_new_drawing(session, false);
  return HeadlessBackend(std::move(session), nullptr);
}

TEST(McpHeadless, CommandLineState) {
  HeadlessBackend b = fresh_backend();
  const json idle = *b.call("cmdline.state", json());
  EXPECT_EQ(idle.dump(),
            R"({"accept":null,"buffer":"","history":[],"historyExpanded":false,"keywords":[],"prompt":"Command:","running":null})");

  const json circle = *b.call("cmdline.input", {{"text", "circle 0,0 5"}});
  EXPECT_EQ(circle["prompt"], "Command:");
  EXPECT_FALSE(circle.contains("error"));
  EXPECT_FALSE(circle["output"].empty());
  EXPECT_EQ(circle["output"], circle["history"]);

  // A command left waiting shows its prompt, keywords and accepted input.
  const json waiting = *b.call("cmdline.input", {{"text", "line 0,0"}});
  EXPECT_EQ(waiting["running"], "line");
  EXPECT_TRUE(waiting["accept"].is_object());
  EXPECT_TRUE(waiting["accept"]["point"]);
  EXPECT_NE(waiting["prompt"], "Command:");
  const json cancelled = *b.call("cmdline.key", {{"key", "ESC"}});
  EXPECT_EQ(cancelled["running"], nullptr);
  EXPECT_EQ(cancelled["output"].back(), "*Cancel*");

  const json refused = *b.call("cmdline.input", {{"text", "bogus"}});
  EXPECT_EQ(refused["error"], "unknown command `bogus`");
  EXPECT_EQ(refused["output"], (json{"unknown command `bogus`"}));
  EXPECT_EQ(refused["history"].back(), "unknown command `bogus`");

  // A script answers what it printed and the state after it; Enter at an idle prompt repeats
  // the last command.
  const json script = *b.call("cmdline.script", {{"text", "circle\n1,1\n2\n"}});
  EXPECT_EQ(script["state"]["prompt"], "Command:");
  EXPECT_FALSE(script["output"].empty());
  const json enter = *b.call("cmdline.key", json::object());
  EXPECT_EQ(enter["running"], "circle");
  (void)b.call("cmdline.key", {{"key", "Escape"}});

  const json counts = json::parse(b.call("drawing.inspect", json::object())->dump())["counts"];
  EXPECT_EQ(counts, (json{{"Circle", 2}}));
}

TEST(McpHeadless, ControlMethods) {
  HeadlessBackend b = fresh_backend();
  struct Case {
    std::string method;
    json params;
    std::string error;  // empty: the call succeeds
  };
  const std::vector<Case> failing = {
      {"engine.execute", {{"command", 5}}, "missing `command`"},
      {"command", json::array(), "missing `command`"},
      {"engine.execute", {{"command", "bogus"}}, "unknown command `bogus`"},
      {"app.open", {{"path", 7}}, "missing path"},
      {"app.save", json::object(), "invalid parameters for `qsave`: drawing has no file name yet; use saveas {path}"},
      {"app.save", {{"path", nullptr}}, "invalid parameters for `saveas`: `path` is required"},
      {"ui.screenshot", json::object(), "no UI in headless mode; use render"},
      {"Ping", json(), "unknown method `Ping`; `control.methods` lists them (docs/control-protocol.md)"},
      {"ui.inspect", json(), "unknown method `ui.inspect`; `control.methods` lists them (docs/control-protocol.md)"},
      {"cmdline.script", {{"text", "bogus\n"}}, "unknown command `bogus`"},
  };
  for (const Case& c : failing) {
    const auto r = b.call(c.method, c.params);
    ASSERT_FALSE(r) << c.method << " answered " << r->dump();
    EXPECT_EQ(r.error(), c.error);
  }
  EXPECT_EQ(*b.call("ping", {{"any", 1}}), "pong");
  const json methods = *b.call("control.methods", json());
  ASSERT_EQ(methods.size(), 12u);
  EXPECT_EQ(methods[3].dump(),
            R"({"description":"Current prompt, keywords, accepted input kinds and history tail.","method":"cmdline.state","params":""})");
  const json line = *b.call("command", {{"command", "line"}, {"params", {{"points", {{0, 0}, {3, 4}}}}}});
  EXPECT_TRUE(line.is_object());
  const json commands = *b.call("engine.commands", json());
  ASSERT_TRUE(commands.is_array());
  EXPECT_TRUE(commands[0].contains("interactive"));
  for (const json& e : commands) EXPECT_EQ(e.contains("disabledReason"), !e["enabled"].get<bool>()) << e;
}

TEST(McpHeadless, OutputSinceTheMarkSurvivesTrimming) {
  HeadlessBackend b = fresh_backend();
  ovik::engine::Session& s = b.session();
  for (int i = 0; i < 4990; ++i) ovik::engine::print_line(s, "filler " + std::to_string(i));
  // Every call from here crosses or follows the 5000-line trim; its own lines must stay whole.
  for (int round = 0; round < 3; ++round) {
    const json r = *b.call("cmdline.input", {{"text", "bogus" + std::to_string(round)}});
    EXPECT_EQ(r["output"], (json{"unknown command `bogus" + std::to_string(round) + "`"})) << round;
    const std::uint64_t mark = ovik::mcp::output_lines_pushed(s);
    for (int i = 0; i < 1500; ++i) ovik::engine::print_line(s, "more " + std::to_string(i));
    const json since = ovik::mcp::output_since(s, mark);
    ASSERT_EQ(since.size(), 1500u);
    EXPECT_EQ(since.front(), "more 0");
    EXPECT_EQ(since.back(), "more 1499");
  }
  EXPECT_GT(s.output->dropped, 0u);
}

TEST(McpHeadless, RenderRefusesBadArguments) {
  HeadlessBackend b = fresh_backend();
  struct Case {
    json params;
    std::string error;
  };
  const std::vector<Case> cases = {
      {{{"plot_style", 3}}, "`plot_style` must be a string"},
      {{{"plot_style", "none"}, {"background", true}}, "`background` must be a string"},
      {{{"plot_style", "nosuch.ctb"}},
       "unknown plot style table `nosuch.ctb`: use none or one of default.ctb, monochrome.ctb, grayscale.ctb, "
       "default.stb, monochrome.stb"},
      {{{"background", "red"}},
       "unknown background `red`: use \"dark\" (the default without a plot style), \"white\" (the default with one), "
       "\"paper\" or \"#rrggbb\""},
      {{{"background", std::string(50, 'x')}},
       "unknown background `" + std::string(40, 'x') +
           "`: use \"dark\" (the default without a plot style), \"white\" (the default with one), \"paper\" or "
           "\"#rrggbb\""},
  };
  for (const Case& c : cases) {
    const auto r = b.call("ui.render", c.params);
    ASSERT_FALSE(r) << c.params;
    EXPECT_EQ(r.error(), c.error) << c.params;
  }
}

TEST(McpHeadless, RenderArgs) {
  ovik::doc::Drawing d = ovik::doc::new_imperial_drawing();
  const auto defaults = ovik::mcp::parse_render_args(d, json());
  ASSERT_TRUE(defaults);
  EXPECT_FALSE(defaults->plot_style);
  EXPECT_EQ(defaults->background, ovik::mcp::kDarkBackground);
  const auto mono = ovik::mcp::parse_render_args(d, {{"plot_style", "monochrome.ctb"}});
  ASSERT_TRUE(mono && mono->plot_style);
  EXPECT_EQ(mono->background, ovik::mcp::kWhiteBackground);
  const auto mono_dark = ovik::mcp::parse_render_args(d, {{"plot_style", "monochrome.ctb"}, {"background", "dark"}});
  EXPECT_EQ(mono_dark->background, ovik::mcp::kDarkBackground);
  const auto none = ovik::mcp::parse_render_args(d, {{"plot_style", ""}});
  ASSERT_TRUE(none && none->plot_style);
  EXPECT_EQ(none->background, ovik::mcp::kDarkBackground);
  EXPECT_FALSE(ovik::mcp::parse_render_args(d, {{"plot_style", nullptr}})->plot_style);

  for (int i = 0; i < 12; ++i) {
    ovik::doc::PlotStyleTable t;
    t.name = "own" + std::to_string(i) + ".stb";
    t.kind = ovik::doc::PlotStyleKind::Named;
    d.plot_style_tables.push_back(t);
  }
  const auto unknown = ovik::mcp::parse_render_args(d, {{"plot_style", "x"}});
  ASSERT_FALSE(unknown);
  EXPECT_TRUE(unknown.error().ends_with("own9.stb and 2 more of the drawing's")) << unknown.error();
}

// The line loop over a pipe, with a small line limit so that the oversized path is cheap to reach.
TEST(McpLoop, LinesLimitsAndLineEnds) {
  HeadlessBackend b = fresh_backend();
  auto server = ovik::mcp::new_mcp_server(std::make_unique<HeadlessBackend>(std::move(b)));
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  const std::string input = std::string(R"({"jsonrpc":"2.0","id":1,"method":"ping"})") + "\r\n" + std::string(300, ' ') + "x\n" +
                            "\xff\n" + R"({"jsonrpc":"2.0","id":2,"method":"ping"})" + "\n" + std::string(100, 'y') + "\r\n" +
                            R"({"jsonrpc":"2.0","id":3,"method":"ping"})";
  ASSERT_EQ(::write(fds[1], input.data(), input.size()), static_cast<ssize_t>(input.size()));
  ::close(fds[1]);
  std::string out;
  int flushes = 0;
  const ovik::mcp::ReplySink sink{[&](std::string_view bytes) {
                                    out.append(bytes);
                                    return std::error_code();
                                  },
                                  [&] {
                                    ++flushes;
                                    return std::error_code();
                                  }};
  ASSERT_TRUE(ovik::mcp::serve_lines(server, fds[0], sink, 100));
  ::close(fds[0]);
  const auto lines = mcp_test::lines_of(out);
  ASSERT_EQ(lines.size(), 6u) << out;
  const std::string too_long = ovik::mcp::oversized_line_reply();
  EXPECT_EQ(lines[0], R"({"id":1,"jsonrpc":"2.0","result":{}})");
  EXPECT_EQ(lines[1], too_long);
  EXPECT_EQ(json::parse(lines[2])["error"]["message"], "parse error: the line is not valid UTF-8");
  EXPECT_EQ(lines[3], R"({"id":2,"jsonrpc":"2.0","result":{}})");
  // 100 bytes and a carriage return are within the limit: a parse error, not an oversized line.
  EXPECT_NE(lines[4], too_long);
  EXPECT_EQ(lines[5], R"({"id":3,"jsonrpc":"2.0","result":{}})");
  EXPECT_EQ(flushes, 6);

  // A failed write ends the loop with the write's error.
  ASSERT_EQ(::pipe(fds), 0);
  ASSERT_EQ(::write(fds[1], "{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"ping\"}\n", 41), 41);
  ::close(fds[1]);
  const ovik::mcp::ReplySink broken{[](std::string_view) { return std::make_error_code(std::errc::broken_pipe); },
                                    [] { return std::error_code(); }};
  const auto failed = ovik::mcp::serve_lines(server, fds[0], broken);
  ::close(fds[0]);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message, std::make_error_code(std::errc::broken_pipe).message());
}

}  // namespace
