#include "cli/grammar.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <regex>
#include <utility>

#include "base/utf8.hpp"
#include "cli/lang.hpp"
#include "cli/version.hpp"

namespace ovik::cli {
namespace {

using argp::Arg;
using argp::ArgKind;
using argp::Command;

// ---- building the grammar ----------------------------------------------------------------------

// The file kinds in the program's order, and the lists the help texts show.
constexpr std::array<std::string_view, 9> kFileKinds{"dxf", "dwg", "dwt", "svg", "svgz", "png", "pdf", "eps", "wmf"};

std::string kinds_list(std::initializer_list<std::string_view> picked) {
  std::string s = "(";
  bool first = true;
  for (const auto kind : kFileKinds) {
    if (std::find(picked.begin(), picked.end(), kind) == picked.end()) continue;
    if (!first) s += ", ";
    s += kind;
    first = false;
  }
  return s + ")";
}

const std::string& readable_kinds() {
  static const std::string s = kinds_list({"dxf", "dwg", "svg", "svgz"});
  return s;
}

const std::string& writable_kinds() {
  static const std::string s = kinds_list({"dxf", "dwg", "dwt", "svg", "png", "pdf", "eps", "wmf"});
  return s;
}

Arg grammar_flag(std::string id, std::string long_name, std::string help) {
  Arg a;
  a.id = std::move(id);
  a.kind = ArgKind::Flag;
  a.long_name = std::move(long_name);
  a.help = std::move(help);
  return a;
}

Arg grammar_option(std::string id, std::string long_name, std::string value_name, std::string help, bool text) {
  Arg a;
  a.id = std::move(id);
  a.kind = ArgKind::Option;
  a.long_name = std::move(long_name);
  a.value_name = std::move(value_name);
  a.help = std::move(help);
  a.text = text;
  return a;
}

Arg grammar_positional(std::string id, std::string value_name, std::string help, bool required, bool text) {
  Arg a;
  a.id = std::move(id);
  a.kind = ArgKind::Positional;
  a.value_name = std::move(value_name);
  a.help = std::move(help);
  a.required = required;
  a.text = text;
  return a;
}

template <class T>
argp::ValueCheck check_with(base::Result<T> (*reader)(std::string_view)) {
  return [reader](std::string_view v) -> std::optional<std::string> {
    auto r = reader(v);
    if (r) return std::nullopt;
    return r.error().message;
  };
}

// The environment fallback of an option, unless its variable is set to a blank value.
std::optional<std::string> env_fallback(const EnvLookup& env, std::string name, bool keep_blank) {
  if (!keep_blank) {
    if (const auto v = env(name); v && is_blank(*v)) return std::nullopt;
  }
  return name;
}

void add_settings(Command& cmd, const EnvLookup& env) {
  Arg dir = grammar_option("config_dir", "config-dir", "DIR",
                   "The settings folder; plotter configurations are in its `plotters` folder (default: the platform's "
                   "settings folder). An empty value means no settings folder",
                   false);
  dir.env = env_fallback(env, "OVIK_CONFIG_DIR", true);
  Arg alt = grammar_option("fontalt", "fontalt", "FONT", "The font that replaces a missing one (FONTALT)", true);
  alt.env = env_fallback(env, "OVIK_FONTALT", false);
  Arg fallback = grammar_option("fontfallback", "fontfallback", "FONTS",
                        "The fonts tried, in order, for characters a font lacks, comma-separated (FONTFALLBACK)", true);
  fallback.env = env_fallback(env, "OVIK_FONTFALLBACK", false);
  for (Arg* a : {&dir, &alt, &fallback}) {
    a->heading = std::string(kSettingsHeading);
    cmd.args.push_back(std::move(*a));
  }
}

void add_framing(Command& cmd) {
  Arg window = grammar_option("window", "window", "x0,y0,x1,y1",
                      "Show this rectangle (drawing units, x0<x1, y0<y1), centred and scaled to fit the image without "
                      "distortion. A negative x0 needs the `=` form: --window=-10,0,10,5",
                      true);
  window.check = check_with(&parse_window_value);
  window.conflicts_with = {"view"};
  Arg view = grammar_option("view", "view", "extents|current", "What part of model space the image shows (case-insensitive)", true);
  view.possible = {
      {"extents", "Always fit the drawing extents", {}},
      {"current",
       "The current view, as last set by zoom, pan or view.set (a freshly opened drawing's view is its extents plus a "
       "10% margin)",
       {}},
  };
  view.ignore_case = true;
  cmd.args.push_back(std::move(window));
  cmd.args.push_back(std::move(view));
}

Arg in_place_flag() { return grammar_flag("in_place", "in-place", "Allow an output that is an input file, replacing the original"); }

std::string input_help() {
  return "The drawing to read " + readable_kinds() + ", or a PDF whose first page opens as editable vector content";
}

std::string output_help() { return "The file to write; its extension picks the format " + writable_kinds(); }

// How a script's lines become entries; each line is translated on its own.
constexpr std::string_view kScriptLines =
    "Script lines:\n"
    "  A script runs line by line as if typed: blanks separate the entries of a line, two blanks in\n"
    "  a row give an empty entry, which is Enter, and an empty line is Enter too. A line first loses\n"
    "  its trailing blanks, so a blank at the end of a line does not end a command: a command still\n"
    "  asking for input takes the next line as its input. End such a command with an empty line:\n"
    "    --script 'line 0,0 10,0\\n\\ncircle 5,5 2'   draws a line, then a circle\n"
    "    --script 'line 0,0 10,0 \\ncircle 5,5 2'    LINE takes `circle` as its next point and refuses it";

// What the automation server may reach on disk; each line is translated on its own.
constexpr std::string_view kMcpFileAccess =
    "File access:\n"
    "  Without --automation-read-root and --automation-write-root, file access is not confined: the\n"
    "  client's commands may read and write any file this user may. The headless server says so on\n"
    "  standard error when it starts.";

constexpr std::string_view kCmdChaining =
    "--cmd chaining:\n"
    "  A --cmd parameter value of exactly \"{last}\" is replaced with the last object handle an\n"
    "  earlier --cmd in the same run returned, so a command can act on what the previous one made:\n"
    "    --cmd 'mview {\"p1\":[20,20],\"p2\":[200,150]}'        prints {\"viewports\":[\"100\"]}\n"
    "    --cmd 'viewport.set {\"handle\":\"{last}\",\"scale\":1}' changes viewport 100\n"
    "  It works in any parameter, at any depth (e.g. \"handles\":[\"{last}\"]); every other string is\n"
    "  passed unchanged. With no earlier returned handle the run fails and says so.";

Command info_command() {
  Command c;
  c.name = "info";
  c.about = "Print a drawing's summary as JSON";
  c.args.push_back(grammar_positional("file", "FILE", input_help(), true, false));
  c.args.push_back(grammar_flag("compact", "compact", "One line of JSON instead of pretty-printed"));
  return c;
}

Command convert_command(const EnvLookup& env) {
  Command c;
  c.name = "convert";
  c.about = "Convert a drawing; OUT's extension picks the format " + writable_kinds();
  c.long_about = c.about +
                 "\n\nImage output (png 2400x1600, svg, pdf, eps, wmf) shows model space, fitted to the drawing extents "
                 "unless\n--window or --view says otherwise.";
  c.args.push_back(grammar_positional("input", "IN", input_help(), true, false));
  c.args.push_back(grammar_positional("output", "OUT", output_help(), true, false));
  add_framing(c);
  c.args.push_back(in_place_flag());
  add_settings(c, env);
  return c;
}

Command run_command(const EnvLookup& env) {
  Command c;
  c.name = "run";
  c.about = "Open drawings (or start a new one), run scripts and commands in order, save or export the result";
  c.long_about =
      c.about +
      "\n\nDrawings open in the order given, and the last one is current; without any, a new imperial drawing is used. "
      "--script, --script-file and --cmd steps run in the order given, and each --cmd prints its JSON result on one "
      "line (JSON lines); a command with no result prints nothing. An image --export (png 2400x1600, svg, pdf) shows "
      "model space: the current view if the steps changed it (zoom, pan, view.set…), otherwise the drawing extents, "
      "unless --window or --view says otherwise.";
  c.after_help = std::string(kScriptLines) + "\n\n" + std::string(kCmdChaining);
  c.after_long_help = c.after_help;
  Arg files = grammar_positional("files", "FILES", "Drawings to open " + readable_kinds() + ", or PDFs (their first page)",
                         false, false);
  files.multiple = true;
  c.args.push_back(std::move(files));
  c.args.push_back(grammar_flag("sample", "sample", "Open the built-in sample drawing"));
  c.args.push_back(grammar_flag("metric", "metric", "Start a new metric drawing"));
  Arg script = grammar_option("script", "script", "TEXT", "Command-line script text to run (`\\n` separates lines)", true);
  script.multiple = true;
  Arg script_file = grammar_option("script_file", "script-file", "F.scr", "A script file (.scr) to run", false);
  script_file.multiple = true;
  Arg cmd = grammar_option("cmd", "cmd", "id {json}",
                   "An engine command and its JSON parameters (default {}); see \"--cmd chaining\" in --help", true);
  cmd.multiple = true;
  cmd.check = check_with(&parse_cmd_value);
  c.args.push_back(std::move(script));
  c.args.push_back(std::move(script_file));
  c.args.push_back(std::move(cmd));
  c.args.push_back(grammar_option("save", "save", "OUT.dxf",
                          "Save the drawing to this file; its extension picks the format " + writable_kinds(), false));
  c.args.push_back(grammar_option("export", "export", "OUT.png",
                          "Export the drawing to this file; its extension picks the format " + writable_kinds(), false));
  add_framing(c);
  c.args.push_back(in_place_flag());
  add_settings(c, env);
  c.groups.push_back(argp::ArgGroup{"framing", {"window", "view"}, {"export"}});
  return c;
}

Command commands_command() {
  Command c;
  c.name = "commands";
  c.about = "Print the command catalog as JSON";
  c.args.push_back(grammar_positional("filter", "FILTER",
                              "Only the commands whose id or label contains this text (case-insensitive)", false, true));
  c.args.push_back(grammar_flag("compact", "compact", "One line of JSON instead of pretty-printed"));
  return c;
}

Command mcp_command(const EnvLookup& env) {
  Command c;
  c.name = "mcp";
  c.about = "Run the MCP server on stdio: a headless drawing session, or a bridge to the running app";
  Arg connect = grammar_option("connect", "connect", "HOST:PORT",
                       "Bridge to the app's control channel (its --control port, e.g. 127.0.0.1:7979)", true);
  connect.check = check_with(&parse_connect_value);
  Arg lazy = grammar_flag("lazy", "lazy",
                  "Reach the app at the first call instead of at startup, so the server can start before the app is "
                  "open");
  lazy.requires_ids = {"connect"};
  Arg launch = grammar_flag("launch", "launch",
                    "Like --lazy, and a call that finds nothing at HOST:PORT opens the app with that control port first "
                    "(macOS)");
  launch.requires_ids = {"connect"};
  c.args.push_back(std::move(connect));
  c.args.push_back(std::move(lazy));
  c.args.push_back(std::move(launch));
  c.args.push_back(grammar_option("automation_read_root", "automation-read-root", "DIR",
                          "The only folder the agent's commands may read from; reads are also allowed under the write "
                          "root (headless only)",
                          true));
  c.args.push_back(grammar_option("automation_write_root", "automation-write-root", "DIR",
                          "The only folder the agent's commands may write to, never the folder itself (headless only)",
                          true));
  add_settings(c, env);
  c.after_help = std::string(kMcpFileAccess);
  c.after_long_help = c.after_help;
  return c;
}

Command perf_command() {
  Command c;
  c.name = "perf";
  c.about =
      "Time the engine on a synthetic N-entity drawing (default 200000), or the canvas display-list build of a drawing, "
      "zoomed in step by step";
  Arg target = grammar_positional("target", "N|FILE", "An entity count (clamped to 1-20000000), or a drawing to time", false,
                          false);
  target.non_empty = true;
  target.allow_hyphen = true;
  c.args.push_back(std::move(target));
  return c;
}

Command sample_command(const EnvLookup& env) {
  Command c;
  c.name = "sample";
  c.about = "Write a built-in sample drawing";
  Arg name = grammar_positional("name", "bracket|floorplan", "Which sample", true, true);
  name.possible = {{"bracket", {}, {}}, {"floorplan", {}, {"floor"}}};
  c.args.push_back(std::move(name));
  c.args.push_back(grammar_positional("output", "OUT", output_help(), true, false));
  add_settings(c, env);
  return c;
}

Command roundtrip_command() {
  Command c;
  c.name = "roundtrip";
  c.about = "Open each DXF/DWG, save it as DXF and DWG, reopen and compare; writes report.md and report.json";
  c.long_about = c.about +
                 "\n\nFOLDER defaults to $OVIK_CORPUS_DIR. With OVIK_CORPUS_STRICT=1 it fails when a file doesn't open, "
                 "save or reopen, or loses records on save.";
  c.args.push_back(grammar_positional("path", "FILE|FOLDER", "A drawing, or a folder of them", false, false));
  c.args.push_back(grammar_option("out", "out", "DIR", "Where the report goes (default: `report` beside the files)", false));
  c.args.push_back(grammar_flag("keep_saved", "keep-saved", "Keep the saved files, in `saved` under the report folder"));
  c.args.push_back(grammar_flag("same_format", "same-format", "Save only in each file's own format"));
  c.args.push_back(grammar_flag("no_census", "no-census", "Don't count what each file holds (faster; no \"read lost\" column)"));
  Arg versions = grammar_option("versions", "versions", "LIST",
                        "Save in these versions too: comma-separated years (2000,2004,2007,2010,2013,2018) or "
                        "`$ACADVER` codes (AC1015…AC1032); every DXF and DWG route is repeated for each",
                        true);
  versions.multiple = true;
  versions.split_commas = true;
  c.args.push_back(std::move(versions));
  c.args.push_back(grammar_flag("all_versions", "all-versions",
                        "Save in every version Ovik writes: 2000, 2004, 2007, 2010, 2013 and 2018"));
  Arg tolerance = grammar_option("tolerance", "tolerance", "T", "How far numbers may move and still count as equal", true);
  tolerance.default_value = "0.000001";
  tolerance.allow_negative = true;
  tolerance.check = check_with(&parse_tolerance_value);
  c.args.push_back(std::move(tolerance));
  return c;
}

// ---- from matches to the command line ------------------------------------------------------------

SettingsArgs settings_from(const argp::Matches& m) {
  return SettingsArgs{m.one("config_dir"), m.one("fontalt"), m.one("fontfallback")};
}

FramingArgs framing_from(const argp::Matches& m) {
  FramingArgs f;
  if (auto w = m.one("window")) f.window = *parse_window_value(*w);
  if (auto v = m.one("view")) f.view = *v == "extents" ? View::Extents : View::Current;
  return f;
}

// Same file: both exist and have the same device and inode (links and other spellings of one
// file included). A failure to examine either counts as different files.
bool same_file(const std::string& a, const std::string& b) {
  struct stat sa {}, sb {};
  if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

std::string replaces_input_message(const std::string& output) {
  return base::utf8_lossy(output) +
         " is an input file, so the result would replace the original: choose another output, or pass --in-place to "
         "overwrite it";
}

std::string framing_message(const FramingArgs& f, const std::string& output) {
  return std::string(f.window ? "--window" : "--view") + " only applies to image output (png, svg, pdf, eps, wmf), not `" +
         base::utf8_lossy(output) + "`";
}

RunArgs run_from(const argp::Matches& m) {
  RunArgs r;
  r.files = m.all("files");
  r.sample = m.present("sample");
  r.metric = m.present("metric");
  r.script = m.all("script");
  r.script_file = m.all("script_file");
  for (const auto& c : m.all("cmd")) r.cmd.push_back(*parse_cmd_value(c));
  r.save = m.one("save");
  r.export_path = m.one("export");
  r.framing = framing_from(m);
  r.in_place = m.present("in_place");
  r.settings = settings_from(m);

  // Sources and steps in command-line order.
  std::vector<std::pair<std::size_t, RunSource>> sources;
  if (const auto* v = m.get("files"))
    for (const auto& f : *v) sources.emplace_back(f.index, RunSource{RunSource::Kind::File, f.text});
  if (const auto* v = m.get("sample"); v && !v->empty())
    sources.emplace_back(v->front().index, RunSource{RunSource::Kind::Sample, {}});
  if (const auto* v = m.get("metric"); v && !v->empty())
    sources.emplace_back(v->front().index, RunSource{RunSource::Kind::Metric, {}});
  std::stable_sort(sources.begin(), sources.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (auto& s : sources) r.sources.push_back(std::move(s.second));

  std::vector<std::pair<std::size_t, RunStep>> steps;
  if (const auto* v = m.get("script"))
    for (const auto& s : *v) steps.emplace_back(s.index, RunStep{RunStep::Kind::Script, s.text, {}});
  if (const auto* v = m.get("script_file"))
    for (const auto& s : *v) steps.emplace_back(s.index, RunStep{RunStep::Kind::ScriptFile, s.text, {}});
  if (const auto* v = m.get("cmd"))
    for (const auto& s : *v) steps.emplace_back(s.index, RunStep{RunStep::Kind::Cmd, {}, *parse_cmd_value(s.text)});
  std::stable_sort(steps.begin(), steps.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (auto& s : steps) r.steps.push_back(std::move(s.second));
  return r;
}

// The command line from a successful parse, or the usage error of the first failing check.
std::variant<Cli, argp::Outcome> cli_from(const Command& grammar, const argp::Matches& top) {
  const argp::Matches& m = *top.sub;
  const std::string& name = top.subcommand;
  const std::array<std::string, 1> path{name};
  const auto fail = [&](std::string message) -> std::variant<Cli, argp::Outcome> {
    return argp::command_error(grammar, path, std::move(message));
  };

  if (name == "info") return InfoArgs{*m.one("file"), m.present("compact")};
  if (name == "commands") return CommandsArgs{m.one("filter"), m.present("compact")};
  if (name == "convert") {
    ConvertArgs c{*m.one("input"), *m.one("output"), framing_from(m), m.present("in_place"), settings_from(m)};
    if ((c.framing.window || c.framing.view) && !is_image_format(output_format_from_extension(c.output)))
      return fail(framing_message(c.framing, c.output));
    if (!c.in_place && same_file(c.output, c.input)) return fail(replaces_input_message(c.output));
    return c;
  }
  if (name == "run") {
    RunArgs r = run_from(m);
    if ((r.framing.window || r.framing.view) && r.export_path &&
        !is_image_format(output_format_from_extension(*r.export_path)))
      return fail(framing_message(r.framing, *r.export_path));
    if (!r.in_place) {
      for (const auto* out : {&r.save, &r.export_path}) {
        if (!*out) continue;
        for (const auto& f : r.files)
          if (same_file(**out, f)) return fail(replaces_input_message(**out));
      }
    }
    return r;
  }
  if (name == "mcp") {
    McpArgs a;
    if (auto c = m.one("connect")) a.connect = *parse_connect_value(*c);
    a.lazy = m.present("lazy");
    a.launch = m.present("launch");
    a.automation_read_root = m.one("automation_read_root");
    a.automation_write_root = m.one("automation_write_root");
    a.settings = settings_from(m);
    if (a.connect && (a.automation_read_root || a.automation_write_root))
      return fail(
          "--automation-read-root and --automation-write-root confine the headless MCP server; a running app enforces "
          "its own file access (that enforcement is not available yet)");
    return a;
  }
  if (name == "perf") {
    PerfArgs p;
    if (auto t = m.one("target")) p.target = perf_target_from_text(*t);
    return p;
  }
  if (name == "sample") {
    return SampleArgs{*m.one("name") == "bracket" ? SampleName::Bracket : SampleName::Floorplan, *m.one("output"),
                      settings_from(m)};
  }
  RoundtripArgs r;
  r.path = m.one("path");
  r.out = m.one("out");
  r.keep_saved = m.present("keep_saved");
  r.same_format = m.present("same_format");
  r.no_census = m.present("no_census");
  r.versions = m.all("versions");
  r.all_versions = m.present("all_versions");
  r.tolerance = *parse_tolerance_value(*m.one("tolerance"));
  return r;
}

void replace_every(std::string& s, std::string_view from, std::string_view to) {
  if (from.empty() || s.find(from) == std::string::npos) return;
  std::string out;
  out.reserve(s.size() + to.size());
  std::size_t pos = 0;
  for (std::size_t hit; (hit = s.find(from, pos)) != std::string::npos; pos = hit + from.size()) {
    out.append(s, pos, hit - pos);
    out.append(to);
  }
  out.append(s, pos, std::string::npos);
  s = std::move(out);
}

struct Phrase {
  std::string_view en, es, ru;
};

constexpr std::array<Phrase, 5> kHeadings{{
    {"Usage: ", "Uso: ", "Использование: "},
    {"Arguments:", "Argumentos:", "Аргументы:"},
    {"Options:", "Opciones:", "Параметры:"},
    {"Commands:", "Comandos:", "Команды:"},
    {"Environment:", "Entorno:", "Переменные среды:"},
}};

// The rest of the parser's sentences and of the checks of option values, whole or in pieces
// around the values they quote, so that a message comes out wholly in the chosen language. They
// are replaced before the phrases below, which some of them contain.
constexpr std::array<Phrase, 29> kMessagePhrases{{
    {"the following required arguments were not provided:", "no se proporcionaron los argumentos obligatorios:",
     "не указаны обязательные аргументы:"},
    {"' requires a subcommand but one was not provided", "' requiere un subcomando, pero no se indicó ninguno",
     "' требует подкоманду, но она не указана"},
    {"[subcommands: ", "[subcomandos: ", "[подкоманды: "},
    {"invalid UTF-8 was detected", "se detectó texto UTF-8 no válido", "обнаружен недопустимый текст UTF-8"},
    {"unexpected value '", "valor inesperado '", "непредвиденное значение '"},
    {"; no more were expected", "; no se esperaban más", "; больше значений не ожидается"},
    {"the argument '", "el argumento '", "аргумент '"},
    {"' cannot be used with '", "' no se puede usar junto con '", "' нельзя использовать вместе с '"},
    {"to pass '", "para pasar '", "чтобы передать '"},
    {"' as a value, use '", "' como valor, use '", "' как значение, используйте '"},
    {"a similar argument exists: ", "existe un argumento similar: ", "есть похожий аргумент: "},
    {"a similar value exists: ", "existe un valor similar: ", "есть похожее значение: "},
    {"a similar subcommand exists: ", "existe un subcomando similar: ", "есть похожая подкоманда: "},
    {"some similar arguments exist: ", "existen argumentos similares: ", "есть похожие аргументы: "},
    {"some similar values exist: ", "existen valores similares: ", "есть похожие значения: "},
    {"some similar subcommands exist: ", "existen subcomandos similares: ", "есть похожие подкоманды: "},
    {"' for '", "' para '", "' для '"},
    {"expected four numbers x0,y0,x1,y1", "se esperaban cuatro números x0,y0,x1,y1", "ожидались четыре числа x0,y0,x1,y1"},
    {" must be a finite number, got ", " debe ser un número finito, se recibió ", " должно быть конечным числом, получено "},
    {"need x0 < x1 and y0 < y1 (lower-left corner first)",
     "se necesita x0 < x1 e y0 < y1 (primero la esquina inferior izquierda)",
     "нужно x0 < x1 и y0 < y1 (сначала левый нижний угол)"},
    {"export window: coordinates must be finite numbers",
     "ventana de exportación: las coordenadas deben ser números finitos",
     "окно экспорта: координаты должны быть конечными числами"},
    {"export window: coordinates must lie within ", "ventana de exportación: las coordenadas deben estar dentro de ",
     "окно экспорта: координаты должны лежать в пределах "},
    {"export window: width and height must be positive (got ",
     "ventana de exportación: el ancho y el alto deben ser positivos (se recibió ",
     "окно экспорта: ширина и высота должны быть положительными (получено "},
    {"expected a command id, then optionally its JSON parameters",
     "se esperaba un identificador de comando y, opcionalmente, sus parámetros JSON",
     "ожидался идентификатор команды и, при необходимости, его параметры JSON"},
    {"expected HOST:PORT (the app's --control port, e.g. 127.0.0.1:7979)",
     "se esperaba HOST:PUERTO (el puerto --control de la aplicación, p. ej. 127.0.0.1:7979)",
     "ожидалось HOST:PORT (порт --control приложения, например 127.0.0.1:7979)"},
    {"expected a number of 0 or more, got ", "se esperaba un número mayor o igual que 0, se recibió ",
     "ожидалось число не меньше 0, получено "},
    {" is an input file, so the result would replace the original: choose another output, or pass --in-place to "
     "overwrite it",
     " es un archivo de entrada, así que el resultado reemplazaría al original: elija otra salida o indique "
     "--in-place para sobrescribirlo",
     " является входным файлом, и результат заменил бы оригинал: выберите другой выходной файл или укажите "
     "--in-place, чтобы перезаписать его"},
    {" only applies to image output (png, svg, pdf, eps, wmf), not `",
     " solo se aplica a la salida de imagen (png, svg, pdf, eps, wmf), no a `",
     " применяется только к выводу изображений (png, svg, pdf, eps, wmf), а не к `"},
    {"--automation-read-root and --automation-write-root confine the headless MCP server; a running app enforces "
     "its own file access (that enforcement is not available yet)",
     "--automation-read-root y --automation-write-root limitan el servidor MCP sin interfaz; una aplicación en "
     "ejecución aplica su propio control del acceso a archivos (ese control aún no está disponible)",
     "--automation-read-root и --automation-write-root ограничивают MCP-сервер без интерфейса; работающее "
     "приложение само управляет доступом к файлам (это пока не реализовано)"},
}};

// A JSON syntax error as the JSON reader words it ("parse error at line L, column C: ..." or
// "JSON nesting is deeper than N levels at line L column C"), said again in the language with its
// position; the reader's own English detail is left out.
std::string localise_json_error(std::string line, bool es) {
  static const std::regex parse_error(R"(parse error at line (\d+), column (\d+): [^\n]*)");
  static const std::regex nesting(R"(JSON nesting is deeper than (\d+) levels at line (\d+) column (\d+))");
  line = std::regex_replace(line, parse_error,
                            es ? "error de sintaxis JSON en la línea $1, columna $2"
                               : "синтаксическая ошибка JSON в строке $1, столбце $2");
  return std::regex_replace(line, nesting,
                            es ? "el JSON anida más de $1 niveles en la línea $2, columna $3"
                               : "вложенность JSON глубже $1 уровней в строке $2, столбце $3");
}

// An empty translation leaves the phrase as it is in that language.
constexpr std::array<Phrase, 14> kPhrases{{
    {"error: ", "", "ошибка: "},
    {"unrecognized subcommand", "subcomando no reconocido", "неизвестная подкоманда"},
    {"unexpected argument", "argumento inesperado", "непредвиденный аргумент"},
    {"a value is required for", "se requiere un valor para", "требуется значение для"},
    {" but none was supplied", ", pero no se proporcionó", ", но оно не задано"},
    {"invalid value", "valor no válido", "недопустимое значение"},
    {"cannot be used multiple times", "no se puede usar varias veces", "нельзя использовать несколько раз"},
    {"required arguments were not provided:", "no se proporcionaron los argumentos obligatorios:",
     "не указаны обязательные аргументы:"},
    {"possible values:", "valores posibles:", "возможные значения:"},
    {"Print this message or the help of the given subcommand(s)",
     "Mostrar este mensaje o la ayuda del subcomando indicado",
     "Показать это сообщение или справку указанной подкоманды"},
    {"Print help", "Mostrar ayuda", "Показать справку"},
    {"Print version", "Mostrar versión", "Показать версию"},
    {"tip: ", "sugerencia: ", "подсказка: "},
    {"For more information, try '--help'.", "Para más información, pruebe '--help'.",
     "Для получения дополнительных сведений выполните '--help'."},
}};

}  // namespace

argp::Command build_grammar(const EnvLookup& env) {
  Command root;
  root.name = kProgramName;
  root.about = "ovik-cli: headless Ovik";
  root.version = std::string(kVersion) + " (" + kBuildLabel + ")";
  root.subcommand_required = true;
  root.help_subcommand = true;
  root.subcommands.push_back(info_command());
  root.subcommands.push_back(convert_command(env));
  root.subcommands.push_back(run_command(env));
  root.subcommands.push_back(commands_command());
  root.subcommands.push_back(mcp_command(env));
  root.subcommands.push_back(perf_command());
  root.subcommands.push_back(sample_command(env));
  root.subcommands.push_back(roundtrip_command());
  return root;
}

// A text of several lines: its translation as a whole when the catalogue has one, else each line's.
std::string translate_lines(std::string_view text) {
  if (const std::string_view whole = tr(text); whole != text) return std::string(whole);
  std::string out;
  while (true) {
    const auto nl = text.find('\n');
    out += tr(text.substr(0, nl));
    if (nl == std::string_view::npos) break;
    out += '\n';
    text.remove_prefix(nl + 1);
  }
  return out;
}

void localise_command(argp::Command& cmd) {
  const std::string_view lang = current_language();
  cmd.about = std::string(tr(cmd.about));
  if (!cmd.long_about.empty()) {
    const std::string_view whole = tr(cmd.long_about);
    if (whole != cmd.long_about || lang == "en") {
      cmd.long_about = std::string(whole);
    } else {
      std::string_view first = cmd.long_about;
      if (const auto nl = first.find('\n'); nl != std::string_view::npos) {
        first = first.substr(0, nl);
        if (!first.empty() && first.back() == '\r') first.remove_suffix(1);
      }
      cmd.long_about = std::string(tr(first));
    }
  }
  if (!cmd.after_help.empty()) cmd.after_help = translate_lines(cmd.after_help);
  if (!cmd.after_long_help.empty()) cmd.after_long_help = translate_lines(cmd.after_long_help);
  const std::string_view heading = lang == "es" ? "Ajustes" : lang == "ru" ? "Настройки" : kSettingsHeading;
  for (auto& a : cmd.args) {
    if (a.heading == kSettingsHeading) a.heading = std::string(heading);
    if (!a.help.empty()) a.help = std::string(tr(a.help));
    if (!a.long_help.empty()) a.long_help = std::string(tr(a.long_help));
  }
  for (auto& sub : cmd.subcommands) localise_command(sub);
}

std::string localise_output(std::string_view text) {
  const std::string_view lang = current_language();
  if (lang != "es" && lang != "ru") return std::string(text);
  const bool es = lang == "es";
  std::string out;
  out.reserve(text.size() + text.size() / 4);
  std::size_t pos = 0;
  while (pos < text.size()) {
    auto nl = text.find('\n', pos);
    const std::size_t end = nl == std::string_view::npos ? text.size() : nl + 1;
    std::string line(text.substr(pos, end - pos));
    pos = end;
    for (const auto& h : kHeadings) {
      if (line.starts_with(h.en)) {
        line.replace(0, h.en.size(), es ? h.es : h.ru);
        break;
      }
    }
    if (line.find("parse error at line ") != std::string::npos || line.find("JSON nesting") != std::string::npos)
      line = localise_json_error(std::move(line), es);
    for (const auto& p : kMessagePhrases) replace_every(line, p.en, es ? p.es : p.ru);
    for (const auto& p : kPhrases) {
      const std::string_view to = es ? p.es : p.ru;
      if (!to.empty()) replace_every(line, p.en, to);
    }
    replace_every(line, "' found", "'");
    out += line;
  }
  return out;
}

void name_env_source(argp::Outcome& outcome, const argp::Command& grammar, std::span<const std::string> args) {
  const Command* cmd = &grammar;
  if (!args.empty()) {
    for (const auto& sub : grammar.subcommands)
      if (sub.name == args.front()) cmd = &sub;
  }
  const auto rename = [&](std::optional<std::string>& named) {
    if (!named) return;
    for (const auto& a : cmd->args) {
      if (a.kind == ArgKind::Positional || argp::arg_display(a) != *named) continue;
      if (!a.env) return;
      const std::string grammar_flag = "--" + a.long_name;
      const bool written = std::any_of(args.begin(), args.end(), [&](const std::string& s) {
        return s == grammar_flag || s.starts_with(grammar_flag + "=");
      });
      if (written) return;
      replace_every(outcome.message, *named, *a.env);
      named = *a.env;
      return;
    }
  };
  rename(outcome.offending);
  rename(outcome.prior);
}

std::variant<Cli, argp::Outcome> parse_command_line(std::span<const std::string> args, const EnvLookup& env) {
  Command grammar = build_grammar(env);
  localise_command(grammar);
  std::vector<std::string> full;
  full.reserve(args.size() + 1);
  full.emplace_back(kProgramName);
  full.insert(full.end(), args.begin(), args.end());

  argp::ParseResult r = argp::parse(grammar, full, env);
  if (r.matches) return cli_from(grammar, *r.matches);

  argp::Outcome outcome = std::move(*r.outcome);
  if (!outcome.asked_for() && !args.empty()) {
    const auto stop = std::find(args.begin(), args.end(), std::string("--"));
    const bool help_asked = std::any_of(args.begin(), stop, [](const std::string& s) { return s == "--help" || s == "-h"; });
    if (help_asked) {
      const std::array<std::string, 3> again{std::string(kProgramName), args.front(), "--help"};
      argp::ParseResult second = argp::parse(grammar, again, env);
      if (second.outcome) outcome = std::move(*second.outcome);
      return outcome;
    }
  }
  name_env_source(outcome, grammar, args);
  return outcome;
}

}  // namespace ovik::cli
