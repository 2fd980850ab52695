// Output and text files. Output is collected in the interpreter's pending text and becomes
// session lines when a run ends. Files are buffered: "r" reads the whole file at OPEN, "w" and
// "a" collect what is written and reach the disk at CLOSE. Every path passes the thread's
// automation file-access checks first; a refusal answers nil or writes nothing.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "base/log.hpp"
#include "base/numeric.hpp"
#include "base/utf8.hpp"
#include "lisp/builtins/common.hpp"
#include "lisp/builtins/families.hpp"
#include "lisp/eval.hpp"
#include "sys/file_access.hpp"
#include "sys/files.hpp"
#include "sys/posix.hpp"

namespace ovik::lisp::builtins {

namespace {

constexpr std::uint64_t kTextFileLimit = 67108864;
constexpr std::string_view kLogTarget = "ovik_lisp::files";

// Appends text to the pending output or to a file open for writing.
LispResult<void> lisp_write_text(Interpreter& interp, std::string_view text, const Value* file) {
  OVIK_TRY(add_text(text.size()));
  if (file && !file->is_nil()) {
    if (file->tag() != Tag::File) return bad_argument("streamp", *file);
    auto it = interp.files.find(file->file_number());
    if (it == interp.files.end() || !it->second.writable) return bad_argument("streamp", *file);
    it->second.buffer.append(text);
    return {};
  }
  interp.output.pending.append(text);
  return {};
}

enum class PrintKind { Princ, Prin1, Print };

BuiltinOutcome print_value(LispContext& ctx, std::span<const Value> args, PrintKind kind) {
  if (args.empty()) return make_symbol_exact("");
  if (args.size() > 2) return LispError{std::string(kTooMany)};
  std::string text = print_lisp_value_capped(args[0], kind != PrintKind::Princ);
  if (kind == PrintKind::Print) text = "\n" + text + " ";
  if (LispResult<void> r = lisp_write_text(ctx.interpreter, text, args.size() == 2 ? &args[1] : nullptr); !r) {
    return r.error();
  }
  return args[0];
}

std::vector<std::string> split_lines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t nl = text.find('\n', start);
    if (nl == std::string_view::npos) {
      lines.emplace_back(text.substr(start));
      break;
    }
    std::string_view line = text.substr(start, nl - start);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.emplace_back(line);
    start = nl + 1;
  }
  return lines;
}

// The whole of a text file as UTF-8 (invalid bytes become U+FFFD), or nothing.
std::optional<std::string> read_text_file(const std::string& path) {
  base::Result<std::string> bytes = sys::read_file_checked(path, kTextFileLimit);
  if (!bytes) return std::nullopt;
  return base::utf8_lossy(*bytes);
}

// Adds a buffer at the end of a file: the file is made when missing, a link is never followed
// and only a regular file is written.
base::Result<void> append_to_file(const std::string& path, std::string_view bytes) {
  if (base::Result<void> allowed = sys::check_write_access(path); !allowed) return allowed;
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) return sys::fail_errno(errno);
  sys::UniqueFd file(fd);
  struct stat st {};
  if (::fstat(fd, &st) != 0) return sys::fail_errno(errno);
  if (!S_ISREG(st.st_mode)) return base::fail("not a regular file");
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return sys::fail_errno(errno);
    }
    done += static_cast<std::size_t>(n);
  }
  return {};
}

// Replaces a file with the buffer, atomically; a link or anything but a regular file at the
// path is left alone.
base::Result<void> replace_file(const std::string& path, std::string_view bytes) {
  if (base::Result<void> allowed = sys::check_write_access(path); !allowed) return allowed;
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return base::fail("not a regular file");
  return sys::write_file_checked(path, bytes, false);
}

}  // namespace

BuiltinOutcome s_princ(LispContext& ctx, const Builtin&, std::span<const Value> args) {
  return print_value(ctx, args, PrintKind::Princ);
}
BuiltinOutcome s_prin1(LispContext& ctx, const Builtin&, std::span<const Value> args) {
  return print_value(ctx, args, PrintKind::Prin1);
}
BuiltinOutcome s_print(LispContext& ctx, const Builtin&, std::span<const Value> args) {
  return print_value(ctx, args, PrintKind::Print);
}

BuiltinOutcome s_prompt(LispContext& ctx, const Builtin&, std::span<const Value> args) {
  if (LispResult<void> r = check_count(args, 1, 1); !r) return r.error();
  if (args[0].tag() != Tag::Str) return bad_argument_error("stringp", args[0]);
  if (LispResult<void> r = add_text(args[0].text().size()); !r) return r.error();
  ctx.interpreter.output.pending += args[0].text();
  return Value();
}

BuiltinOutcome s_terpri(LispContext& ctx, const Builtin&, std::span<const Value> args) {
  if (LispResult<void> r = check_count(args, 0, 1); !r) return r.error();
  if (LispResult<void> r = lisp_write_text(ctx.interpreter, "\n", args.empty() ? nullptr : &args[0]); !r) {
    return r.error();
  }
  return Value();
}

BuiltinOutcome s_alert(LispContext& ctx, const Builtin&, std::span<const Value> args) {
  if (LispResult<void> r = check_count(args, 1, 1); !r) return r.error();
  if (args[0].tag() != Tag::Str) return bad_argument_error("stringp", args[0]);
  if (LispResult<void> r = add_text(args[0].text().size()); !r) return r.error();
  std::string pending = std::exchange(ctx.interpreter.output.pending, {});
  if (!ctx.host) {
    // Without a session the message joins the pending output.
    ctx.interpreter.output.pending = pending + args[0].text() + "\n";
    return Value();
  }
  if (!pending.empty()) ctx.host->print_line(std::move(pending));
  for (std::string& line : split_lines(args[0].text())) ctx.host->print_line(std::move(line));
  return Value();
}

BuiltinOutcome s_open(LispContext& ctx, const Builtin&, std::span<const Value> args) {
  if (LispResult<void> r = check_count(args, 2, 3); !r) return r.error();
  if (args[0].tag() != Tag::Str) return bad_argument_error("stringp", args[0]);
  if (args[1].tag() != Tag::Str) return bad_argument_error("stringp", args[1]);
  const std::string& path = args[0].text();
  std::string mode = args[1].text();
  for (char& c : mode) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  if (mode != "r" && mode != "w" && mode != "a") return LispError{"bad argument value: file mode " + mode};
  LispOpenFile entry{.path = path};
  if (mode == "r") {
    std::optional<std::string> text = read_text_file(path);
    if (!text) return Value();
    std::vector<std::string> lines = split_lines(*text);
    const std::uint64_t cost = base::saturating_add(
        static_cast<std::uint64_t>(lines.size()) * 64, static_cast<std::uint64_t>(text->size()));
    if (LispResult<void> r = add_text(cost); !r) return r.error();
    entry.lines.assign(std::make_move_iterator(lines.begin()), std::make_move_iterator(lines.end()));
  } else {
    if (!sys::check_write_access(path)) return Value();
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    std::error_code ec;
    if (!parent.empty() && !std::filesystem::exists(std::filesystem::symlink_status(parent, ec))) return Value();
    entry.writable = true;
    entry.append = mode == "a";
  }
  const std::uint32_t number = ctx.interpreter.next_file++;
  ctx.interpreter.files.insert_or_assign(number, std::move(entry));
  return Value::file(number);
}

BuiltinOutcome s_close(LispContext& ctx, const Builtin&, std::span<const Value> args) {
  if (LispResult<void> r = check_count(args, 1, 1); !r) return r.error();
  if (args[0].tag() != Tag::File) return bad_argument_error("streamp", args[0]);
  auto it = ctx.interpreter.files.find(args[0].file_number());
  if (it == ctx.interpreter.files.end()) return bad_argument_error("streamp", args[0]);
  LispOpenFile file = std::move(it->second);
  ctx.interpreter.files.erase(it);
  if (!file.writable) return Value();
  const base::Result<void> saved = file.append ? append_to_file(file.path, file.buffer) : replace_file(file.path, file.buffer);
  if (!saved) log::warn(kLogTarget, "CLOSE could not write {}: {}", file.path, saved.error().message);
  return Value();
}

BuiltinOutcome s_read_line(LispContext& ctx, const Builtin&, std::span<const Value> args) {
  if (LispResult<void> r = check_count(args, 0, 1); !r) return r.error();
  if (args.empty() || args[0].tag() != Tag::File) return Value();
  auto it = ctx.interpreter.files.find(args[0].file_number());
  if (it == ctx.interpreter.files.end() || it->second.writable || it->second.lines.empty()) return Value();
  std::string line = std::move(it->second.lines.front());
  it->second.lines.pop_front();
  return make_string(std::move(line));
}

BuiltinOutcome s_write_line(LispContext& ctx, const Builtin&, std::span<const Value> args) {
  if (LispResult<void> r = check_count(args, 1, 2); !r) return r.error();
  if (args[0].tag() != Tag::Str) return bad_argument_error("stringp", args[0]);
  const std::string text = args[0].text() + "\n";
  if (LispResult<void> r = lisp_write_text(ctx.interpreter, text, args.size() == 2 ? &args[1] : nullptr); !r) {
    return r.error();
  }
  return args[0];
}

LispResult<Value> b_findfile(std::span<const Value> args) {
  OVIK_TRY(check_count(args, 1, 1));
  LispResult<const std::string*> name = string_arg(args[0]);
  if (!name) return std::unexpected(name.error());
  if (!sys::check_read_access(**name)) return Value();
  std::error_code ec;
  const std::filesystem::file_status st = std::filesystem::status(**name, ec);
  if (ec) return Value();
  if (std::filesystem::is_regular_file(st) || std::filesystem::is_directory(st)) return args[0];
  return Value();
}

LispResult<Value> b_nothing(std::span<const Value>) { return Value(); }

}  // namespace ovik::lisp::builtins
