// run: open drawings (or start one), run the --script, --script-file and --cmd steps in
// command-line order, then save and export. Standard output carries only the --cmd results,
// one compact JSON line each; everything for people goes to standard error. The first failure
// ends the run: nothing after it happens, the transcript included, and nothing is saved.

#include <fcntl.h>
#include <unistd.h>

#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include <cerrno>

#include "base/strings.hpp"
#include "base/utf8.hpp"
#include "cli/subcommands.hpp"
#include "engine/command/actions.hpp"
#include "engine/command/cmdline.hpp"
#include "engine/command/state.hpp"
#include "engine/document/edit.hpp"
#include "engine/session/document.hpp"
#include "engine/session/output.hpp"
#include "engine/session/session.hpp"
#include "sys/posix.hpp"

namespace ovik::cli {
namespace {

// A step ready to run: a script text, or a command with its arguments.
struct PreparedStep {
  const RunStep* step = nullptr;
  std::string script;  // Script and ScriptFile
  std::string label;   // how notes name the step
};

// Only the two characters backslash and n are unescaped.
std::string unescape_script(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
      out.push_back('\n');
      ++i;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

// The whole file as UTF-8 text (a pipe or a process substitution is read to its end too).
base::Result<std::string> read_script_file(const std::string& path) {
  const auto failed = [&](std::string why) { return base::fail(base::utf8_lossy(path) + ": " + why); };
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return failed(sys::errno_text(errno));
  sys::UniqueFd file(fd);
  std::string text;
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      return failed(sys::errno_text(errno));
    }
    if (n == 0) break;
    text.append(buf, static_cast<std::size_t>(n));
  }
  if (!base::is_valid_utf8(text)) return failed("stream did not contain valid UTF-8");
  return text;
}

std::optional<std::uint64_t> active_document_id(const engine::Session& session) {
  const engine::DocumentSlot* slot = engine::active_slot(session);
  return slot ? std::optional<std::uint64_t>(slot->id) : std::nullopt;
}

CliResult open_run_sources(engine::Session& session, const RunArgs& args) {
  for (const RunSource& source : args.sources) {
    switch (source.kind) {
      case RunSource::Kind::File:
        if (CliResult opened = open_drawing_into_session(session, source.path); !opened) return opened;
        break;
      case RunSource::Kind::Sample:
        return base::fail("the built-in sample drawings are not available in this build");
      case RunSource::Kind::Metric:
        engine::start_new_drawing(session, true);
        break;
    }
  }
  return {};
}

base::Result<std::vector<PreparedStep>> prepare_run_steps(const RunArgs& args) {
  std::vector<PreparedStep> prepared;
  prepared.reserve(args.steps.size());
  for (const RunStep& step : args.steps) {
    PreparedStep p{&step, {}, {}};
    if (step.kind == RunStep::Kind::Script) {
      p.script = unescape_script(step.text);
      p.label = "--script";
    } else if (step.kind == RunStep::Kind::ScriptFile) {
      base::Result<std::string> text = read_script_file(step.text);
      if (!text) return std::unexpected(std::move(text.error()));
      p.script = std::move(*text);
      p.label = "--script-file " + base::utf8_lossy(step.text);
    }
    prepared.push_back(std::move(p));
  }
  return prepared;
}

}  // namespace

CliResult cmd_run(const RunArgs& args, OutputWriter& w) {
  engine::Session session = engine::new_session();
  if (CliResult opened = open_run_sources(session, args); !opened) return opened;
  base::Result<std::vector<PreparedStep>> steps = prepare_run_steps(args);
  if (!steps) return std::unexpected(std::move(steps.error()));
  if (session.documents.empty()) engine::start_new_drawing(session, false);
  const std::vector<ViewSnapshot> snapshots = snapshot_model_views(session);

  // Things a person should know about steps that did not fail: shown after the transcript.
  std::vector<std::string> notes;
  std::string last_script;
  std::optional<doc::Handle> remembered;
  for (const PreparedStep& p : *steps) {
    const std::optional<std::uint64_t> before = active_document_id(session);
    std::vector<doc::Handle> collected;
    if (p.step->kind == RunStep::Kind::Cmd) {
      const CmdValue& cmd = p.step->cmd;
      base::Result<nlohmann::json> cmd_args = substitute_last_handle(cmd.args, remembered, cmd.id);
      if (!cmd_args) return std::unexpected(std::move(cmd_args.error()));
      engine::CommandResult<nlohmann::json> result = engine::execute_action(session, cmd.id, *cmd_args);
      if (!result) return base::fail(result.error().to_string());
      if (!result->is_null()) print_json(w, *result, true);
      collected = collect_result_handles(session, *result);
    } else {
      const std::uint64_t rejected_before = session.command->rejected_inputs;
      if (engine::CommandResult<void> ran = engine::run_script(session, p.script); !ran)
        return base::fail(ran.error().to_string());
      last_script = p.label;
      if (const std::uint64_t n = session.command->rejected_inputs - rejected_before; n > 0) {
        notes.push_back(fmt::format("note: {}: {} {} refused (the messages are above)", p.label, n,
                                    n == 1 ? "entry was" : "entries were"));
      }
    }
    remembered = update_remembered_handle(remembered, before, active_document_id(session),
                                          p.step->kind == RunStep::Kind::Cmd ? &collected : nullptr);
  }
  if (session.command->active_command) {
    notes.push_back(fmt::format("note: {} ended while {} still waited for input; the command was left unfinished",
                                last_script.empty() ? std::string("the steps") : last_script,
                                base::to_ascii_upper(session.command->active_command->name)));
  }

  for (const std::string& line : session.output->lines) (void)print_stderr(w, line);
  for (const std::string& note : notes) (void)print_stderr(w, note);

  if (args.save) {
    if (CliResult saved = write_active_drawing(session, *args.save, std::nullopt, w); !saved) return saved;
  }
  if (args.export_path) {
    const std::string& path = *args.export_path;
    if (!is_image_format(output_format_from_extension(path)))
      return write_active_drawing(session, path, std::nullopt, w);
    base::Result<std::optional<WindowRect>> frame =
        resolve_export_frame(session, framing_from_args(args.framing), args.framing.window, &snapshots);
    if (!frame) return std::unexpected(std::move(frame.error()));
    const doc::Drawing* drawing = engine::active_drawing(session);
    if (!drawing) return base::fail(engine::no_active_document().to_string());
    if (const auto proxy = proxy_export_notes(*drawing, path)) (void)print_stderr(w, *proxy);
    return write_active_drawing(session, path, *frame, w);
  }
  return {};
}

}  // namespace ovik::cli
