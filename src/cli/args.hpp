#pragma once
// The parsed command line of ovik-cli: one sub-command with its options, and the value checks
// that run while the arguments are parsed.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/result.hpp"

namespace ovik::cli {

// ---- shared option groups ------------------------------------------------------------------

// The settings group of convert, run, mcp and sample (paths and texts as given).
struct SettingsArgs {
  std::optional<std::string> config_dir;
  std::optional<std::string> fontalt;
  std::optional<std::string> fontfallback;
};

enum class View : unsigned char { Extents, Current };

// A rectangle in drawing units, lower-left corner first.
struct WindowRect {
  double x0 = 0.0, y0 = 0.0, x1 = 0.0, y1 = 0.0;
  friend bool operator==(const WindowRect&, const WindowRect&) = default;
};

struct FramingArgs {
  std::optional<WindowRect> window;
  std::optional<View> view;
};

// What the framing options ask for.
enum class Framing : unsigned char { Auto, Extents, Current, Window };
Framing framing_from_args(const FramingArgs& args);

// ---- the sub-commands ---------------------------------------------------------------------

struct InfoArgs {
  std::string file;
  bool compact = false;
};

struct ConvertArgs {
  std::string input;
  std::string output;
  FramingArgs framing;
  bool in_place = false;
  SettingsArgs settings;
};

struct RunSource {
  enum class Kind : unsigned char { File, Sample, Metric };
  Kind kind = Kind::File;
  std::string path;  // File only
};

struct CmdValue {
  std::string id;
  nlohmann::json args;
};

struct RunStep {
  enum class Kind : unsigned char { Script, ScriptFile, Cmd };
  Kind kind = Kind::Script;
  std::string text;  // the script text, or the script file's path
  CmdValue cmd;      // Cmd only
};

struct RunArgs {
  std::vector<std::string> files;
  bool sample = false;
  bool metric = false;
  std::vector<std::string> script;
  std::vector<std::string> script_file;
  std::vector<CmdValue> cmd;
  std::optional<std::string> save;
  std::optional<std::string> export_path;
  FramingArgs framing;
  bool in_place = false;
  SettingsArgs settings;
  // Filled after parsing, in command-line order.
  std::vector<RunSource> sources;
  std::vector<RunStep> steps;
};

struct CommandsArgs {
  std::optional<std::string> filter;
  bool compact = false;
};

struct McpArgs {
  std::optional<std::string> connect;  // trimmed, as the bridge uses it
  bool lazy = false;
  bool launch = false;
  std::optional<std::string> automation_read_root;
  std::optional<std::string> automation_write_root;
  SettingsArgs settings;
};

struct PerfTarget {
  enum class Kind : unsigned char { Count, Drawing };
  Kind kind = Kind::Count;
  std::uint64_t count = 0;  // 1 to 20000000
  std::string path;         // Drawing: the text as given
  friend bool operator==(const PerfTarget&, const PerfTarget&) = default;
};

struct PerfArgs {
  std::optional<PerfTarget> target;
};

enum class SampleName : unsigned char { Bracket, Floorplan };

struct SampleArgs {
  SampleName name = SampleName::Bracket;
  std::string output;
  SettingsArgs settings;
};

struct RoundtripArgs {
  std::optional<std::string> path;
  std::optional<std::string> out;
  bool keep_saved = false;
  bool same_format = false;
  bool no_census = false;
  std::vector<std::string> versions;
  bool all_versions = false;
  double tolerance = 1e-6;
};

// Exactly one sub-command, in the order of the help's command list.
using Cli = std::variant<InfoArgs, ConvertArgs, RunArgs, CommandsArgs, McpArgs, PerfArgs, SampleArgs, RoundtripArgs>;

// ---- output formats ------------------------------------------------------------------------

enum class OutputFormat : std::uint8_t {
  Dxf = 0, Dwg = 1, Dwt = 2, Svg = 3, Svgz = 4, Png = 5, Pdf = 6, Eps = 7, Wmf = 8, Unknown = 255
};

// By the lower-cased extension of the path's file name ("/" and "\" separate components); no
// extension or an empty one is DXF.
OutputFormat output_format_from_extension(std::string_view path);
// The extension as output_format_from_extension finds it, ASCII lower-cased; empty when none.
std::string extension_text(std::string_view path);
// Svg, Png, Pdf, Eps and Wmf.
bool is_image_format(OutputFormat f) noexcept;

// ---- value checks (the cause texts of the parser's invalid-value errors) --------------------

// "x0,y0,x1,y1": four finite numbers, lower-left corner first, within the export limits.
base::Result<WindowRect> parse_window_value(std::string_view text);

// The export window check: finite, within ±1e12, width and height of at least 1e-9 times the
// larger of 1 and the largest magnitude.
base::Result<void> validate_export_window(double x0, double y0, double x1, double y1);

// "id" or "id {json}": split at the first space; the JSON text defaults to "{}".
base::Result<CmdValue> parse_cmd_value(std::string_view text);

// HOST:PORT after trimming; gives the trimmed address.
base::Result<std::string> parse_connect_value(std::string_view text);

// A number of 0 or more.
base::Result<double> parse_tolerance_value(std::string_view text);

// A count (clamped to 1..20000000) or a drawing path; never fails.
PerfTarget perf_target_from_text(std::string_view text);

}  // namespace ovik::cli
