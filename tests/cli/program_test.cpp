// Exit codes, the two output channels and the behaviour of the built executable.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "cli/app.hpp"
#include "cli/lang.hpp"
#include "cli_test_util.hpp"

using cli_test::run;
using cli_test::run_exe;
using cli_test::Stdout;

namespace {

const std::string kTopHelp =
    "ovik-cli: headless Ovik\n"
    "\n"
    "Usage: ovik-cli <COMMAND>\n"
    "\n"
    "Commands:\n"
    "  info       Print a drawing's summary as JSON\n"
    "  convert    Convert a drawing; OUT's extension picks the format (dxf, dwg, dwt, svg, png, pdf, eps, wmf)\n"
    "  run        Open drawings (or start a new one), run scripts and commands in order, save or export the result\n"
    "  commands   Print the command catalog as JSON\n"
    "  mcp        Run the MCP server on stdio: a headless drawing session, or a bridge to the running app\n"
    "  perf       Time the engine on a synthetic N-entity drawing (default 200000), or the canvas display-list build "
    "of a drawing, zoomed in step by step\n"
    "  sample     Write a built-in sample drawing\n"
    "  roundtrip  Open each DXF/DWG, save it as DXF and DWG, reopen and compare; writes report.md and report.json\n"
    "  help       Print this message or the help of the given subcommand(s)\n"
    "\n"
    "Options:\n"
    "  -h, --help     Print help\n"
    "  -V, --version  Print version\n";

}  // namespace

TEST(CliProgram, EmptyCommandLineShowsHelpOnStandardErrorWithCode2) {
  const auto r = run({});
  EXPECT_EQ(r.code, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, kTopHelp);
}

TEST(CliProgram, HelpAskedForGoesToStandardOutput) {
  for (const auto& args : std::vector<std::vector<std::string>>{{"--help"}, {"-h"}, {"help"}}) {
    const auto r = run(args);
    EXPECT_EQ(r.code, 0) << args[0];
    EXPECT_EQ(r.out, kTopHelp) << args[0];
    EXPECT_EQ(r.err, "");
  }
  const auto sub = run({"help", "info"});
  EXPECT_EQ(sub.code, 0);
  EXPECT_TRUE(sub.out.starts_with("Print a drawing's summary as JSON\n\nUsage: ovik-cli info [OPTIONS] <FILE>\n"))
      << sub.out;
}

TEST(CliProgram, SubCommandWithoutItsEngineFailsThroughTheErrorPath) {
  const auto r = run({"perf", "10"});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "error: perf is not available in this build\n");
  const auto es = run({"perf", "10"}, {{"LANG", "es_ES.UTF-8"}});
  EXPECT_EQ(es.err, "error: perf is not available in this build\n");
  const auto ru = run({"perf", "10"}, {{"LANG", "ru_RU.UTF-8"}});
  EXPECT_EQ(ru.code, 1);
  EXPECT_EQ(ru.err, "ошибка: perf is not available in this build\n");
}

TEST(CliProgram, ParserTextThatCannotBeWrittenIsReportedUnlessThePipeIsClosed) {
  ovik::cli::StringWriter out, err;
  out.fail_with = std::make_error_code(std::errc::no_space_on_device);
  const auto env = cli_test::env_of({{"OVIK_LOCALE", "en"}});
  EXPECT_EQ(ovik::cli::run_cli({"--help"}, out, err, env), 1);
  EXPECT_EQ(err.text, "error: can't write the output: No space left on device\n");

  ovik::cli::StringWriter out2, err2;
  out2.fail_with = std::make_error_code(std::errc::broken_pipe);
  EXPECT_EQ(ovik::cli::run_cli({"--version"}, out2, err2, env), 0);
  EXPECT_EQ(err2.text, "");

  // A usage error whose reader has gone away keeps its code.
  ovik::cli::StringWriter out3, err3;
  err3.fail_with = std::make_error_code(std::errc::broken_pipe);
  EXPECT_EQ(ovik::cli::run_cli({"--bogus"}, out3, err3, env), 2);
}

TEST(CliOutput, StandardOutputFailureIsReportedOnceAndClosedPipeNever) {
  using namespace ovik::cli;
  {
    StringWriter out, err;
    out.fail_with = std::make_error_code(std::errc::no_space_on_device);
    OutputWriter w{out, err};
    print_stdout(w, "a");
    print_json(w, nlohmann::json{{"b", 1}}, true);
    flush_stdout(w);
    EXPECT_TRUE(w.stdout_stopped);
    EXPECT_TRUE(w.stdout_failed);
    EXPECT_EQ(err.text, "ovik-cli: can't write to stdout: No space left on device\n");
  }
  {
    StringWriter out, err;
    out.fail_with = std::make_error_code(std::errc::broken_pipe);
    OutputWriter w{out, err};
    print_stdout(w, "a");
    print_stdout(w, "b");
    EXPECT_TRUE(w.stdout_stopped);
    EXPECT_FALSE(w.stdout_failed);
    EXPECT_EQ(err.text, "");
  }
  {
    // Standard error failing changes nothing on standard output.
    StringWriter out, err;
    err.fail_with = std::make_error_code(std::errc::io_error);
    OutputWriter w{out, err};
    EXPECT_TRUE(static_cast<bool>(print_stderr(w, "note")));
    print_stdout(w, "x");
    EXPECT_EQ(out.text, "x\n");
    EXPECT_FALSE(w.stdout_stopped);
  }
}

TEST(CliOutput, PrintJsonPrettyAndCompactWithSortedKeys) {
  using namespace ovik::cli;
  StringWriter out, err;
  OutputWriter w{out, err};
  const auto value = nlohmann::json::parse(R"({"z":[true,null],"a":{"y":{},"x":[]},"m":1.5})");
  print_json(w, value, true);
  print_json(w, value, false);
  EXPECT_EQ(out.text,
            "{\"a\":{\"x\":[],\"y\":{}},\"m\":1.5,\"z\":[true,null]}\n"
            "{\n"
            "  \"a\": {\n"
            "    \"x\": [],\n"
            "    \"y\": {}\n"
            "  },\n"
            "  \"m\": 1.5,\n"
            "  \"z\": [\n"
            "    true,\n"
            "    null\n"
            "  ]\n"
            "}\n");
}

TEST(CliExecutable, ExitCodesAndChannels) {
  const cli_test::Env en{{"OVIK_LOCALE", "en"}};
  const auto empty = run_exe({}, en);
  EXPECT_EQ(empty.code, 2);
  EXPECT_EQ(empty.out, "");
  EXPECT_EQ(empty.err, kTopHelp);

  const auto help = run_exe({"--help"}, en);
  EXPECT_EQ(help.code, 0);
  EXPECT_EQ(help.out, kTopHelp);

  const auto bogus = run_exe({"--bogus"}, en);
  EXPECT_EQ(bogus.code, 2);
  EXPECT_EQ(bogus.out, "");
  EXPECT_EQ(bogus.err,
            "error: unexpected argument '--bogus' found\n\nUsage: ovik-cli <COMMAND>\n\n"
            "For more information, try '--help'.\n");
}

TEST(CliExecutable, UnknownOptionIsReportedInTheInterfaceLanguage) {
  const auto es = run_exe({"run", "--bogus"}, {{"LANG", "es_ES.UTF-8"}});
  EXPECT_EQ(es.code, 2);
  EXPECT_EQ(es.err,
            "error: argumento inesperado '--bogus'\n\n"
            "  sugerencia: to pass '--bogus' as a value, use '-- --bogus'\n\n"
            "Uso: ovik-cli run [OPTIONS] [FILES]...\n\n"
            "Para más información, pruebe '--help'.\n");
  const auto ru = run_exe({"run", "--bogus"}, {{"LANG", "ru_RU.UTF-8"}});
  EXPECT_EQ(ru.code, 2);
  EXPECT_EQ(ru.err,
            "ошибка: непредвиденный аргумент '--bogus'\n\n"
            "  подсказка: to pass '--bogus' as a value, use '-- --bogus'\n\n"
            "Использование: ovik-cli run [OPTIONS] [FILES]...\n\n"
            "Для получения дополнительных сведений выполните '--help'.\n");
  // No locale at all: Russian.
  const auto none = run_exe({"--bogus"}, {});
  EXPECT_TRUE(none.err.starts_with("ошибка: непредвиденный аргумент '--bogus'\n")) << none.err;
}

TEST(CliExecutable, ClosedPipeIsNotAnError) {
  for (const char* flag : {"--help", "--version"}) {
    const auto r = run_exe({flag}, {{"OVIK_LOCALE", "en"}}, Stdout::ClosedPipe);
    EXPECT_EQ(r.code, 0) << flag;
    EXPECT_EQ(r.err, "") << flag;
  }
}

TEST(CliExecutable, HelpPipedIntoHeadEndsSilentlyWithCode0) {
  const std::string cmd = "OVIK_LOCALE=en bash -o pipefail -c '\"" + std::string(ovik_test::cli_exe()) +
                          "\" --help | head -1' 2>&1 >/dev/null";
  FILE* p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  const std::string said = cli_test::read_all(fileno(p));
  EXPECT_EQ(pclose(p), 0);
  EXPECT_EQ(said, "");
}

TEST(CliExecutable, FullDeviceGivesOneMessageAndCode1) {
  const auto r = run_exe({"--help"}, {{"OVIK_LOCALE", "en"}}, Stdout::DevFull);
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, "error: can't write the output: No space left on device\n");
  const auto ru = run_exe({"--version"}, {{"LANG", "ru_RU.UTF-8"}}, Stdout::DevFull);
  EXPECT_EQ(ru.code, 1);
  EXPECT_EQ(ru.err, "ошибка: can't write the output: No space left on device\n");
}
