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

TEST(CliProgram, HelpOfTheHelpCommand) {
  // `help --help` and `help -h` print what `help help` prints; after a sub-command's name they
  // print that sub-command's help.
  const auto own = run({"help", "help"});
  ASSERT_EQ(own.code, 0);
  EXPECT_TRUE(own.out.starts_with("Print this message or the help of the given subcommand(s)\n")) << own.out;
  for (const char* flag : {"--help", "-h"}) {
    const auto r = run({"help", flag});
    EXPECT_EQ(r.code, 0) << flag << r.err;
    EXPECT_EQ(r.out, own.out) << flag;
    const auto info = run({"help", "info", flag});
    EXPECT_EQ(info.code, 0) << flag << info.err;
    EXPECT_EQ(info.out, run({"help", "info"}).out) << flag;
  }
}

// Every usage error comes out wholly in the chosen language: the parser's sentences, its tips and
// the checks of option values.
TEST(CliProgram, UsageErrorsAreWhollyInTheChosenLanguage) {
  struct Case {
    std::vector<std::string> args;
    std::string es, ru;
  };
  const std::vector<Case> cases = {
      {{"convert"},
       "error: no se proporcionaron los argumentos obligatorios:\n  <IN>\n  <OUT>\n",
       "ошибка: не указаны обязательные аргументы:\n  <IN>\n  <OUT>\n"},
      {{"info", "--x"},
       "error: argumento inesperado '--x'\n\n  sugerencia: para pasar '--x' como valor, use '-- --x'\n",
       "ошибка: непредвиденный аргумент '--x'\n\n  подсказка: чтобы передать '--x' как значение, используйте '-- --x'\n"},
      {{"mcp", "--conect"},
       "error: argumento inesperado '--conect'\n\n  sugerencia: existe un argumento similar: '--connect'\n",
       "ошибка: непредвиденный аргумент '--conect'\n\n  подсказка: есть похожий аргумент: '--connect'\n"},
      {{"run", "--view", "bad"},
       "error: valor no válido 'bad' para '--view <extents|current>'\n  [valores posibles: extents, current]\n",
       "ошибка: недопустимое значение 'bad' для '--view <extents|current>'\n  [возможные значения: extents, current]\n"},
      {{"run", "--window", "1,2"},
       "error: valor no válido '1,2' para '--window <x0,y0,x1,y1>': se esperaban cuatro números x0,y0,x1,y1\n",
       "ошибка: недопустимое значение '1,2' для '--window <x0,y0,x1,y1>': ожидались четыре числа x0,y0,x1,y1\n"},
      {{"run", "--cmd", "line {"},
       "error: valor no válido 'line {' para '--cmd <id {json}>': error de sintaxis JSON en la línea 1, columna 2\n",
       "ошибка: недопустимое значение 'line {' для '--cmd <id {json}>': синтаксическая ошибка JSON в строке 1, "
       "столбце 2\n"},
      {{"info", "a", "--compact", "--compact"},
       "error: el argumento '--compact' no se puede usar varias veces\n",
       "ошибка: аргумент '--compact' нельзя использовать несколько раз\n"},
      {{"info", "a", "--compact=yes"},
       "error: valor inesperado 'yes' para '--compact'; no se esperaban más\n",
       "ошибка: непредвиденное значение 'yes' для '--compact'; больше значений не ожидается\n"},
  };
  for (const Case& c : cases) {
    for (const auto& [lang, want] : {std::pair{"es_ES.UTF-8", c.es}, std::pair{"ru_RU.UTF-8", c.ru}}) {
      const auto r = run(c.args, {{"LANG", lang}});
      EXPECT_EQ(r.code, 2) << c.args[0];
      EXPECT_TRUE(r.err.starts_with(want)) << lang << "\n" << r.err;
      // No English word of the parser is left.
      for (const char* english : {"the following", "to pass", "as a value", " for '", "expected", "similar argument", "exists",
                                  "parse error", "argument '", "no more"})
        EXPECT_EQ(r.err.find(english), std::string::npos) << lang << ": " << english << "\n" << r.err;
    }
  }
}

// The help of `run` says how script lines become entries, with an example of each way, and the
// examples do what it says.
TEST(CliProgram, RunHelpTellsHowScriptLinesEnd) {
  const auto help = run({"run", "--help"});
  ASSERT_EQ(help.code, 0);
  for (const char* text : {"Script lines:", "loses\n  its trailing blanks", "an empty line is Enter",
                           "--script 'line 0,0 10,0\\n\\ncircle 5,5 2'   draws a line, then a circle",
                           "--script 'line 0,0 10,0 \\ncircle 5,5 2'    LINE takes `circle` as its next point"})
    EXPECT_NE(help.out.find(text), std::string::npos) << text;
  EXPECT_EQ(run({"run", "-h"}).out.find("Script lines:") != std::string::npos, true);
  for (const char* lang : {"es_ES.UTF-8", "ru_RU.UTF-8"}) {
    const auto translated = run({"run", "--help"}, {{"LANG", lang}});
    EXPECT_EQ(translated.out.find("Script lines:"), std::string::npos) << lang;
    EXPECT_EQ(translated.out.find("trailing blanks"), std::string::npos) << lang;
    EXPECT_NE(translated.out.find("--script 'line 0,0 10,0\\n\\ncircle 5,5 2'"), std::string::npos) << lang;
  }

  const auto ended = run_exe({"run", "--script", "line 0,0 10,0\n\ncircle 5,5 2"}, {{"OVIK_LOCALE", "en"}});
  EXPECT_EQ(ended.code, 0) << ended.err;
  EXPECT_EQ(ended.err.find("refused"), std::string::npos) << ended.err;
  const auto swallowed = run_exe({"run", "--script", "line 0,0 10,0 \ncircle 5,5 2"}, {{"OVIK_LOCALE", "en"}});
  EXPECT_NE(swallowed.err.find("Point or option keyword required."), std::string::npos) << swallowed.err;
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
            "  sugerencia: para pasar '--bogus' como valor, use '-- --bogus'\n\n"
            "Uso: ovik-cli run [OPTIONS] [FILES]...\n\n"
            "Para más información, pruebe '--help'.\n");
  const auto ru = run_exe({"run", "--bogus"}, {{"LANG", "ru_RU.UTF-8"}});
  EXPECT_EQ(ru.code, 2);
  EXPECT_EQ(ru.err,
            "ошибка: непредвиденный аргумент '--bogus'\n\n"
            "  подсказка: чтобы передать '--bogus' как значение, используйте '-- --bogus'\n\n"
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
