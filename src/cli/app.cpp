#include "cli/app.hpp"

#include <unistd.h>

#include <cerrno>
#include <variant>

#include "cli/grammar.hpp"
#include "cli/lang.hpp"
#include "cli/router.hpp"
#include "cli/settings.hpp"
#include "cli/subcommands.hpp"
#include "engine/cmd/families.hpp"

namespace ovik::cli {
namespace {

bool is_closed_pipe(std::error_code ec) { return ec == std::errc::broken_pipe; }

// The sub-commands that this build cannot run yet answer through the error path.
std::optional<std::string> not_in_this_build(std::string_view name) {
  return std::string(name) + " is not available in this build";
}

std::optional<std::string> error_of(const CliResult& r) {
  if (r) return std::nullopt;
  return r.error().message;
}

// Runs the sub-command; gives its error message, or none on success.
std::optional<std::string> dispatch_subcommand(const Cli& cli, OutputWriter& w) {
  struct Visitor {
    OutputWriter& w;
    std::optional<std::string> operator()(const InfoArgs& a) const { return error_of(cmd_info(a, w)); }
    std::optional<std::string> operator()(const ConvertArgs& a) const { return error_of(cmd_convert(a, w)); }
    std::optional<std::string> operator()(const RunArgs& a) const { return error_of(cmd_run(a, w)); }
    std::optional<std::string> operator()(const CommandsArgs& a) const { return error_of(cmd_commands(a, w)); }
    std::optional<std::string> operator()(const McpArgs& a) const { return error_of(cmd_mcp(a, w)); }
    std::optional<std::string> operator()(const PerfArgs&) const { return not_in_this_build("perf"); }
    std::optional<std::string> operator()(const SampleArgs&) const { return not_in_this_build("sample"); }
    std::optional<std::string> operator()(const RoundtripArgs&) const { return not_in_this_build("roundtrip"); }
  };
  return std::visit(Visitor{w}, cli);
}

const SettingsArgs* settings_of(const Cli& cli) {
  if (const auto* a = std::get_if<ConvertArgs>(&cli)) return &a->settings;
  if (const auto* a = std::get_if<RunArgs>(&cli)) return &a->settings;
  if (const auto* a = std::get_if<McpArgs>(&cli)) return &a->settings;
  if (const auto* a = std::get_if<SampleArgs>(&cli)) return &a->settings;
  return nullptr;
}

// Shows help, version or a usage error; gives the exit code.
int show_parser_outcome(const argp::Outcome& outcome, ByteWriter& out, ByteWriter& err) {
  const std::string text = localise_output(outcome.render());
  ByteWriter& channel = outcome.asked_for() ? out : err;
  std::error_code ec = channel.write(text);
  if (!ec) ec = channel.flush();
  if (!ec) return outcome.exit_code();
  if (is_closed_pipe(ec)) return outcome.exit_code();
  (void)err.write(std::string(error_word()) + ": can't write the output: " + ec.message() + "\n");
  (void)err.flush();
  return 1;
}

}  // namespace

// ---- writers --------------------------------------------------------------------------------

std::error_code FdWriter::write(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return {errno, std::system_category()};
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

std::error_code FdWriter::flush() { return {}; }

std::error_code StringWriter::write(std::string_view bytes) {
  if (fail_with) return fail_with;
  text.append(bytes);
  return {};
}

// ---- output channels ------------------------------------------------------------------------

void report_stdout_failure(OutputWriter& w, std::error_code failure) {
  const bool was_stopped = w.stdout_stopped;
  w.stdout_stopped = true;
  if (was_stopped || is_closed_pipe(failure)) return;
  (void)w.err.write("ovik-cli: can't write to stdout: " + failure.message() + "\n");
  w.stdout_failed = true;
}

void print_stdout(OutputWriter& w, std::string_view text) {
  if (w.stdout_stopped) return;
  std::string line;
  line.reserve(text.size() + 1);
  line.append(text);
  line.push_back('\n');
  if (const auto ec = w.out.write(line)) report_stdout_failure(w, ec);
}

void flush_stdout(OutputWriter& w) {
  if (w.stdout_stopped) return;
  if (const auto ec = w.out.flush()) report_stdout_failure(w, ec);
}

std::error_code print_stderr(OutputWriter& w, std::string_view text) {
  std::string line;
  line.reserve(text.size() + 1);
  line.append(text);
  line.push_back('\n');
  return w.err.write(line);
}

std::string_view error_word() { return current_language() == "ru" ? "ошибка" : "error"; }

// ---- the program ----------------------------------------------------------------------------

int run_cli(const std::vector<std::string>& args, ByteWriter& out, ByteWriter& err) {
  return run_cli(args, out, err, process_env());
}

int run_cli(const std::vector<std::string>& args, ByteWriter& out, ByteWriter& err, const EnvLookup& env) {
  init_language(env);
  auto parsed = parse_command_line(args, env);
  if (auto* outcome = std::get_if<argp::Outcome>(&parsed)) return show_parser_outcome(*outcome, out, err);
  const Cli& cli = std::get<Cli>(parsed);

  install_engine_hooks();
  (void)engine::install_command_families();
  if (const SettingsArgs* group = settings_of(cli)) apply_settings(resolve_settings(*group, env));

  OutputWriter w{out, err};
  const auto failure = dispatch_subcommand(cli, w);
  if (failure) (void)err.write(std::string(error_word()) + ": " + *failure + "\n");
  flush_stdout(w);
  return failure || w.stdout_failed ? 1 : 0;
}

}  // namespace ovik::cli
