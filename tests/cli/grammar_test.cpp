// The command-line grammar: usage errors and their texts, value checks, the checks after a
// successful parse and the order of run's sources and steps.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "cli/grammar.hpp"
#include "cli/lang.hpp"
#include "cli_test_util.hpp"

using cli_test::run;
using namespace ovik::cli;

namespace {

std::string usage_error(std::string_view message, std::string_view usage) {
  return "error: " + std::string(message) + "\n\n" + std::string(usage) + "\n\nFor more information, try '--help'.\n";
}

Cli parsed(const std::vector<std::string>& args, const cli_test::Env& env = {}) {
  set_current_language("en");
  auto r = parse_command_line(args, cli_test::env_of(env));
  if (auto* o = std::get_if<argp::Outcome>(&r)) ADD_FAILURE() << o->render();
  return std::get<Cli>(r);
}

}  // namespace

TEST(CliGrammar, UsageErrorTexts) {
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  const std::vector<Case> cases = {
      {{"infoo"},
       "error: unrecognized subcommand 'infoo'\n\n  tip: a similar subcommand exists: 'info'\n\n"
       "Usage: ovik-cli <COMMAND>\n\nFor more information, try '--help'.\n"},
      {{"info", "--compakt", "a"},
       "error: unexpected argument '--compakt' found\n\n  tip: a similar argument exists: '--compact'\n\n"
       "Usage: ovik-cli info [OPTIONS] <FILE>\n\nFor more information, try '--help'.\n"},
      {{"info"},
       usage_error("the following required arguments were not provided:\n  <FILE>", "Usage: ovik-cli info [OPTIONS] <FILE>")},
      {{"info", "a", "b"}, usage_error("unexpected argument 'b' found", "Usage: ovik-cli info [OPTIONS] <FILE>")},
      {{"run", "--save"},
       "error: a value is required for '--save <OUT.dxf>' but none was supplied\n\nFor more information, try '--help'.\n"},
      {{"run", "--save", "a.dxf", "--save", "b.dxf"},
       usage_error("the argument '--save <OUT.dxf>' cannot be used multiple times",
                   "Usage: ovik-cli run [OPTIONS] [FILES]...")},
      {{"info", "--compact", "--compact", "a"},
       usage_error("the argument '--compact' cannot be used multiple times", "Usage: ovik-cli info [OPTIONS] <FILE>")},
      {{"run", "--export", "a.png", "--view", "current", "--window", "0,0,1,1"},
       usage_error("the argument '--window <x0,y0,x1,y1>' cannot be used with '--view <extents|current>'",
                   "Usage: ovik-cli run [OPTIONS] [FILES]...")},
      {{"run", "--view", "extents"},
       usage_error("the following required arguments were not provided:\n  --export <OUT.png>",
                   "Usage: ovik-cli run [OPTIONS] [FILES]...")},
      {{"convert", "a.dxf", "b.png", "--view", "curent"},
       "error: invalid value 'curent' for '--view <extents|current>'\n  [possible values: extents, current]\n\n"
       "  tip: a similar value exists: 'current'\n\nFor more information, try '--help'.\n"},
      {{"sample", "Bracket", "out.dxf"},
       "error: invalid value 'Bracket' for '<bracket|floorplan>'\n  [possible values: bracket, floorplan]\n\n"
       "  tip: a similar value exists: 'bracket'\n\nFor more information, try '--help'.\n"},
      {{"mcp", "--lazy"},
       usage_error("the following required arguments were not provided:\n  --connect <HOST:PORT>", "Usage: ovik-cli mcp [OPTIONS]")},
      {{"perf", ""},
       "error: a value is required for '[N|FILE]' but none was supplied\n\nFor more information, try '--help'.\n"},
      {{"--"},
       usage_error("'ovik-cli' requires a subcommand but one was not provided\n"
                   "  [subcommands: info, convert, run, commands, mcp, perf, sample, roundtrip, help]",
                   "Usage: ovik-cli <COMMAND>")},
      {{"info", "--dwg-worker"},
       "error: unexpected argument '--dwg-worker' found\n\n  tip: to pass '--dwg-worker' as a value, use '-- "
       "--dwg-worker'\n\nUsage: ovik-cli info [OPTIONS] <FILE>\n\nFor more information, try '--help'.\n"},
      {{"commands", "--compact=yes"},
       usage_error("unexpected value 'yes' for '--compact' found; no more were expected",
                   "Usage: ovik-cli commands [OPTIONS] [FILTER]")},
  };
  for (const auto& c : cases) {
    const auto r = run(c.args);
    EXPECT_EQ(r.code, 2) << c.args.front();
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);
  }
}

TEST(CliGrammar, ValueChecksAreUsageErrorsWithTheirCause) {
  struct Case {
    std::vector<std::string> args;
    std::string cause;  // after "invalid value '<v>' for '<option>': "
  };
  const std::vector<Case> cases = {
      {{"convert", "a", "b.png", "--window", "0,0,10"}, "expected four numbers x0,y0,x1,y1"},
      {{"convert", "a", "b.png", "--window", "0,0,10,5,"}, "expected four numbers x0,y0,x1,y1"},
      {{"convert", "a", "b.png", "--window", "0,0,inf,5"}, "x1 must be a finite number, got `inf`"},
      {{"convert", "a", "b.png", "--window", "0,0, 10,5"}, "x1 must be a finite number, got ` 10`"},
      {{"convert", "a", "b.png", "--window", "10,0,0,5"}, "need x0 < x1 and y0 < y1 (lower-left corner first)"},
      {{"convert", "a", "b.png", "--window", "0,0,1e-10,5"},
       "export window: width and height must be positive (got 0.0000000001 x 5)"},
      {{"convert", "a", "b.png", "--window", "0,0,2e12,5"},
       "export window: coordinates must lie within ±1000000000000"},
      {{"run", "--cmd", ""}, "expected a command id, then optionally its JSON parameters"},
      {{"run", "--cmd", " zoom {}"}, "expected a command id, then optionally its JSON parameters"},
      {{"mcp", "--connect", "7979"}, "expected HOST:PORT (the app's --control port, e.g. 127.0.0.1:7979)"},
      {{"mcp", "--connect", ":7979"}, "expected HOST:PORT (the app's --control port, e.g. 127.0.0.1:7979)"},
      {{"mcp", "--connect", "host:"}, "expected HOST:PORT (the app's --control port, e.g. 127.0.0.1:7979)"},
      {{"mcp", "--connect", "host:65536"}, "expected HOST:PORT (the app's --control port, e.g. 127.0.0.1:7979)"},
      {{"mcp", "--connect", "[]:80"}, "expected HOST:PORT (the app's --control port, e.g. 127.0.0.1:7979)"},
      {{"roundtrip", "--tolerance", "-1"}, "expected a number of 0 or more, got `-1`"},
      {{"roundtrip", "--tolerance", "inf"}, "expected a number of 0 or more, got `inf`"},
      {{"roundtrip", "--tolerance", "nan"}, "expected a number of 0 or more, got `nan`"},
      {{"roundtrip", "--tolerance", " 1"}, "expected a number of 0 or more, got ` 1`"},
  };
  for (const auto& c : cases) {
    const auto r = run(c.args);
    EXPECT_EQ(r.code, 2) << c.args[2];
    const std::string& option = c.args[c.args.size() - 2];
    EXPECT_TRUE(r.err.starts_with("error: invalid value '" + c.args.back() + "' for '" + option + " <"))
        << r.err;
    EXPECT_NE(r.err.find(">': " + c.cause + "\n\nFor more information, try '--help'.\n"), std::string::npos)
        << r.err;
  }
  // The --cmd JSON error is the JSON reader's message with line and column.
  const auto json = run({"run", "--cmd", "zoom "});
  EXPECT_EQ(json.code, 2);
  EXPECT_NE(json.err.find("for '--cmd <id {json}>': "), std::string::npos);
  EXPECT_NE(json.err.find("line 1"), std::string::npos) << json.err;
}

TEST(CliGrammar, AcceptedValues) {
  const auto w = std::get<ConvertArgs>(parsed({"convert", "a.dxf", "b.png", "--window=-10,0,10,5"}));
  ASSERT_TRUE(w.framing.window);
  EXPECT_EQ(*w.framing.window, (WindowRect{-10, 0, 10, 5}));
  EXPECT_EQ(framing_from_args(w.framing), Framing::Window);
  // As a separate word the negative value reads as an option.
  EXPECT_EQ(run({"convert", "a.dxf", "b.png", "--window", "-10,0,10,5"}).code, 2);

  const auto v = std::get<ConvertArgs>(parsed({"convert", "a.dxf", "b.png", "--view", "CURRENT"}));
  EXPECT_EQ(v.framing.view, View::Current);

  const auto m = std::get<McpArgs>(parsed({"mcp", "--connect", "  127.0.0.1:7979 ", "--lazy"}));
  EXPECT_EQ(m.connect, "127.0.0.1:7979");
  EXPECT_TRUE(m.lazy);
  EXPECT_EQ(std::get<McpArgs>(parsed({"mcp", "--connect", "host:+80"})).connect, "host:+80");
  EXPECT_EQ(std::get<McpArgs>(parsed({"mcp", "--connect", "[::1]:80"})).connect, "[::1]:80");

  const auto rt = std::get<RoundtripArgs>(parsed({"roundtrip"}));
  EXPECT_EQ(rt.tolerance, 1e-6);
  EXPECT_TRUE(rt.versions.empty());
  EXPECT_FALSE(rt.path);
  const auto rv = std::get<RoundtripArgs>(
      parsed({"roundtrip", "--versions", "2000,2004", "--versions", "2018", "--tolerance", "-0"}));
  EXPECT_EQ(rv.versions, (std::vector<std::string>{"2000", "2004", "2018"}));
  EXPECT_EQ(rv.tolerance, 0.0);

  EXPECT_EQ(std::get<SampleArgs>(parsed({"sample", "floor", "x.dxf"})).name, SampleName::Floorplan);
  EXPECT_EQ(std::get<SampleArgs>(parsed({"sample", "bracket", "x.dxf"})).name, SampleName::Bracket);

  struct PerfCase {
    std::string text;
    PerfTarget want;
  };
  using K = PerfTarget::Kind;
  const std::vector<PerfCase> perf = {
      {"0", {K::Count, 1, {}}},
      {"+5", {K::Count, 5, {}}},
      {"20000001", {K::Count, 20000000, {}}},
      {"99999999999", {K::Count, 20000000, {}}},
      {"18446744073709551616", {K::Drawing, 0, "18446744073709551616"}},
      {"-5", {K::Drawing, 0, "-5"}},
      {"12a", {K::Drawing, 0, "12a"}},
      {"+", {K::Drawing, 0, "+"}},
      {"plan.dxf", {K::Drawing, 0, "plan.dxf"}},
  };
  for (const auto& c : perf) {
    const auto p = std::get<PerfArgs>(parsed({"perf", c.text}));
    ASSERT_TRUE(p.target) << c.text;
    EXPECT_EQ(*p.target, c.want) << c.text;
  }
  EXPECT_FALSE(std::get<PerfArgs>(parsed({"perf"})).target);
}

TEST(CliGrammar, RunKeepsCommandLineOrderAcrossOptions) {
  const auto r = std::get<RunArgs>(parsed({"run", "a.dxf", "--metric", "--cmd", "x", "--script", "y\\nz",
                                           "b.dxf", "--cmd", "zoom {\"s\": \"a b\"}", "--script-file", "f.scr"}));
  ASSERT_EQ(r.sources.size(), 3u);
  EXPECT_EQ(r.sources[0].kind, RunSource::Kind::File);
  EXPECT_EQ(r.sources[0].path, "a.dxf");
  EXPECT_EQ(r.sources[1].kind, RunSource::Kind::Metric);
  EXPECT_EQ(r.sources[2].path, "b.dxf");
  ASSERT_EQ(r.steps.size(), 4u);
  EXPECT_EQ(r.steps[0].kind, RunStep::Kind::Cmd);
  EXPECT_EQ(r.steps[0].cmd.id, "x");
  EXPECT_EQ(r.steps[0].cmd.args, nlohmann::json::object());
  EXPECT_EQ(r.steps[1].kind, RunStep::Kind::Script);
  EXPECT_EQ(r.steps[1].text, "y\\nz");
  EXPECT_EQ(r.steps[2].cmd.id, "zoom");
  EXPECT_EQ(r.steps[2].cmd.args, nlohmann::json({{"s", "a b"}}));
  EXPECT_EQ(r.steps[3].kind, RunStep::Kind::ScriptFile);
  EXPECT_EQ(r.steps[3].text, "f.scr");
}

TEST(CliGrammar, ChecksAfterParsing) {
  cli_test::TempFolder dir;
  const auto in = (dir.path() / "a.dxf").string();
  { std::ofstream(in) << "0\nEOF\n"; }
  const auto link = (dir.path() / "link.dxf").string();
  std::filesystem::create_symlink(in, link);
  const std::string same =
      " is an input file, so the result would replace the original: choose another output, or pass --in-place to "
      "overwrite it";

  EXPECT_EQ(run({"convert", in, in}).err, usage_error(in + same, "Usage: ovik-cli convert [OPTIONS] <IN> <OUT>"));
  EXPECT_EQ(run({"convert", in, link}).code, 2);
  const std::string other_spelling = (dir.path() / "." / "a.dxf").string();
  EXPECT_EQ(run({"convert", in, other_spelling}).code, 2);
  EXPECT_EQ(run({"convert", in, in, "--in-place"}).code, 1);  // accepted; the file then holds no drawing to read
  EXPECT_EQ(run({"convert", in, (dir.path() / "new.dxf").string()}).code, 1);  // likewise
  EXPECT_EQ(run({"run", in, "--export", link}).code, 2);
  EXPECT_EQ(run({"run", "--sample", "--save", in}).code, 1);  // --sample is no input (and not in this build)

  EXPECT_EQ(run({"convert", "a.dxf", "b.dxf", "--window", "0,0,1,1"}).err,
            usage_error("--window only applies to image output (png, svg, pdf, eps, wmf), not `b.dxf`",
                        "Usage: ovik-cli convert [OPTIONS] <IN> <OUT>"));
  EXPECT_EQ(run({"run", "--export", "out.svgz", "--view", "extents"}).err,
            usage_error("--view only applies to image output (png, svg, pdf, eps, wmf), not `out.svgz`",
                        "Usage: ovik-cli run [OPTIONS] [FILES]..."));
  EXPECT_EQ(run({"convert", "a.dxf", "b.PNG", "--view", "extents"}).code, 1);

  const auto mcp = run({"mcp", "--connect", "127.0.0.1:7979", "--automation-write-root", "D"});
  EXPECT_EQ(mcp.code, 2);
  EXPECT_TRUE(mcp.err.starts_with(
      "error: --automation-read-root and --automation-write-root confine the headless MCP server; a running app "
      "enforces its own file access ("))
      << mcp.err;
}

TEST(CliGrammar, HelpRequestBeatsAnEarlierComplaint) {
  const auto r = run({"convert", "--bogus", "-h"});
  EXPECT_EQ(r.code, 0);
  EXPECT_TRUE(r.out.starts_with("Convert a drawing; OUT's extension picks the format (dxf, dwg, dwt, svg, png, pdf, "
                                "eps, wmf)\n\nImage output"))
      << r.out;
  const auto escaped = run({"convert", "--bogus", "--", "-h"});
  EXPECT_EQ(escaped.code, 2);
  EXPECT_TRUE(escaped.err.starts_with("error: unexpected argument '--bogus' found")) << escaped.err;
  EXPECT_EQ(run({"--bogus", "--help"}).code, 2);
}

TEST(CliGrammar, HelpTexts) {
  const auto info = run({"info", "--help"});
  EXPECT_EQ(info.out,
            "Print a drawing's summary as JSON\n\n"
            "Usage: ovik-cli info [OPTIONS] <FILE>\n\n"
            "Arguments:\n"
            "  <FILE>  The drawing to read (dxf, dwg, svg, svgz), or a PDF whose first page opens as editable vector "
            "content\n\n"
            "Options:\n"
            "      --compact  One line of JSON instead of pretty-printed\n"
            "  -h, --help     Print help\n");

  const auto run_help = run({"run", "--help"});
  EXPECT_NE(run_help.out.find("\n\nDrawings open in the order given, and the last one is current;"), std::string::npos);
  EXPECT_TRUE(run_help.out.ends_with(
      "\n\n--cmd chaining:\n"
      "  A --cmd parameter value of exactly \"{last}\" is replaced with the last object handle an\n"
      "  earlier --cmd in the same run returned, so a command can act on what the previous one made:\n"
      "    --cmd 'mview {\"p1\":[20,20],\"p2\":[200,150]}'        prints {\"viewports\":[\"100\"]}\n"
      "    --cmd 'viewport.set {\"handle\":\"{last}\",\"scale\":1}' changes viewport 100\n"
      "  It works in any parameter, at any depth (e.g. \"handles\":[\"{last}\"]); every other string is\n"
      "  passed unchanged. With no earlier returned handle the run fails and says so.\n"))
      << run_help.out;

  const auto es = run({"convert", "--help"}, {{"LANG", "es_ES.UTF-8"}});
  EXPECT_TRUE(es.out.starts_with("Convertir un dibujo; la extensión de OUT elige el formato (dxf, dwg, dwt, svg, png, "
                                 "pdf, eps, wmf)\n\nUso: ovik-cli convert"))
      << es.out;
  EXPECT_NE(es.out.find("\nAjustes:\n      --config-dir <DIR>\n"), std::string::npos) << es.out;
  EXPECT_NE(es.out.find("\nOpciones:\n"), std::string::npos);
  EXPECT_NE(es.out.find("Mostrar ayuda"), std::string::npos);

  const auto ru = run({"--help"}, {{"LC_ALL", "ru_RU.UTF-8"}});
  EXPECT_NE(ru.out.find("  info       Вывести сводку чертежа в JSON\n"), std::string::npos) << ru.out;
  EXPECT_NE(ru.out.find("  help       Показать это сообщение или справку указанной подкоманды\n"), std::string::npos);
  EXPECT_NE(ru.out.find("Параметры:\n  -h, --help     Показать справку\n  -V, --version  Показать версию\n"),
            std::string::npos);
}

TEST(CliGrammar, EnvironmentFallbacks) {
  // A blank OVIK_FONTALT counts as unset; a blank OVIK_CONFIG_DIR is kept (no settings folder).
  const auto c = std::get<ConvertArgs>(parsed({"convert", "a", "b"}, {{"OVIK_FONTALT", "  "}, {"OVIK_CONFIG_DIR", ""}}));
  EXPECT_FALSE(c.settings.fontalt);
  EXPECT_EQ(c.settings.config_dir, "");
  const auto d = std::get<ConvertArgs>(
      parsed({"convert", "a", "b", "--fontalt", "x"}, {{"OVIK_FONTALT", "y"}, {"OVIK_FONTFALLBACK", "f1,f2"}}));
  EXPECT_EQ(d.settings.fontalt, "x");
  EXPECT_EQ(d.settings.fontfallback, "f1,f2");
  // A text option refuses a value that is not UTF-8, from the command line or its variable.
  EXPECT_EQ(run({"convert", "a", "b", "--fontalt", "\xff"}).code, 2);
  EXPECT_EQ(run({"convert", "a", "b"}, {{"OVIK_LOCALE", "en"}, {"OVIK_FONTALT", "\xff"}}).code, 2);
  // Paths take any bytes.
  EXPECT_EQ(std::get<ConvertArgs>(parsed({"convert", "a\xff", "b"})).input, "a\xff");
}

TEST(CliGrammar, ErrorsNameTheVariableThatGaveTheValue) {
  argp::Command g;
  g.name = "prog";
  argp::Arg level;
  level.id = "level";
  level.kind = argp::ArgKind::Option;
  level.long_name = "level";
  level.value_name = "N";
  level.env = "PROG_LEVEL";
  level.check = [](std::string_view v) -> std::optional<std::string> {
    if (v == "1") return std::nullopt;
    return "must be 1";
  };
  g.args.push_back(level);
  const auto env = cli_test::env_of({{"PROG_LEVEL", "7"}});

  const std::vector<std::string> from_env{"prog"};
  auto r = argp::parse(g, from_env, env);
  ASSERT_TRUE(r.outcome);
  name_env_source(*r.outcome, g, std::span(from_env).subspan(1));
  EXPECT_EQ(r.outcome->message, "invalid value '7' for 'PROG_LEVEL': must be 1");

  const std::vector<std::string> given{"prog", "--level=7"};
  auto g2 = argp::parse(g, given, env);
  ASSERT_TRUE(g2.outcome);
  name_env_source(*g2.outcome, g, std::span(given).subspan(1));
  EXPECT_EQ(g2.outcome->message, "invalid value '7' for '--level <N>': must be 1");
}

TEST(CliGrammar, OutputFormatOfAPath) {
  struct Case {
    std::string path;
    OutputFormat want;
    std::string ext;
  };
  const std::vector<Case> cases = {
      {"out", OutputFormat::Dxf, ""},        {"out.", OutputFormat::Dxf, ""},
      {".png", OutputFormat::Dxf, ""},       {"dir.png/out", OutputFormat::Dxf, ""},
      {"a\\b.PNG", OutputFormat::Png, "png"}, {"x.DWG", OutputFormat::Dwg, "dwg"},
      {"x.dwt", OutputFormat::Dwt, "dwt"},   {"x.svgz", OutputFormat::Svgz, "svgz"},
      {"x.txt", OutputFormat::Unknown, "txt"}, {"x.pd", OutputFormat::Unknown, "pd"},
      {"..", OutputFormat::Dxf, ""},         {"a/", OutputFormat::Dxf, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(output_format_from_extension(c.path), c.want) << c.path;
    EXPECT_EQ(extension_text(c.path), c.ext) << c.path;
  }
  EXPECT_TRUE(is_image_format(OutputFormat::Wmf));
  EXPECT_FALSE(is_image_format(OutputFormat::Svgz));
}
