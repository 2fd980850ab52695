#include "cli/argparse.hpp"

#include <algorithm>
#include <limits>
#include <utility>

#include "base/strings.hpp"
#include "base/utf8.hpp"

namespace ovik::cli::argp {
namespace {

constexpr std::size_t kNoIndex = std::numeric_limits<std::size_t>::max();
constexpr std::string_view kHelpAbout = "Print this message or the help of the given subcommand(s)";

// ---- lookups ----------------------------------------------------------------------------

const Arg* find_long(const Command& cmd, std::string_view name) {
  for (const auto& a : cmd.args)
    if (a.kind != ArgKind::Positional && a.long_name == name) return &a;
  return nullptr;
}

const Arg* find_id(const Command& cmd, std::string_view id) {
  for (const auto& a : cmd.args)
    if (a.id == id) return &a;
  return nullptr;
}

const Command* find_sub(const Command& cmd, std::string_view name) {
  for (const auto& s : cmd.subcommands)
    if (s.name == name) return &s;
  return nullptr;
}

// The synthetic "help" sub-command, for its own help and usage.
const Command& help_command() {
  static const Command help = [] {
    Command c;
    c.name = "help";
    c.about = std::string(kHelpAbout);
    Arg names;
    names.id = "command";
    names.kind = ArgKind::Positional;
    names.value_name = "COMMAND";
    names.help = "Print help for the subcommand(s)";
    names.multiple = true;
    c.args.push_back(std::move(names));
    return c;
  }();
  return help;
}

// The command at `path` below the root (the "help" sub-command included); null if none.
const Command* resolve(const Command& root, std::span<const std::string> path) {
  const Command* cmd = &root;
  for (const auto& name : path) {
    const Command* next = find_sub(*cmd, name);
    if (!next && cmd->help_subcommand && name == "help") next = &help_command();
    if (!next) return nullptr;
    cmd = next;
  }
  return cmd;
}

std::string command_path_text(const Command& root, std::span<const std::string> path) {
  std::string s = root.name;
  for (const auto& p : path) {
    s += ' ';
    s += p;
  }
  return s;
}

bool looks_like_flag(std::string_view tok) { return tok.size() > 1 && tok.front() == '-'; }

bool looks_like_negative_number(std::string_view tok) {
  return tok.size() > 1 && tok.front() == '-' && ((tok[1] >= '0' && tok[1] <= '9') || tok[1] == '.');
}

// The first character of a short-flag cluster, whole when it is a multi-byte one.
std::string first_short_char(std::string_view tok) {
  std::size_t pos = 1;
  (void)base::decode_utf8(tok, pos);
  return std::string(tok.substr(1, pos - 1));
}

std::string quoted_list(const std::vector<std::string>& items) {
  std::string s;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i) s += ", ";
    s += '\'';
    s += items[i];
    s += '\'';
  }
  return s;
}

// Candidates more similar than 0.7, most similar last.
std::vector<std::string> similar(std::string_view given, const std::vector<std::string>& candidates) {
  std::vector<std::pair<double, std::string>> scored;
  for (const auto& c : candidates) {
    const double score = jaro(given, c);
    if (score > 0.7) scored.emplace_back(score, c);
  }
  std::stable_sort(scored.begin(), scored.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::string> out;
  for (auto& s : scored) out.push_back(std::move(s.second));
  return out;
}

std::string similar_tip(std::string_view what, const std::vector<std::string>& found) {
  if (found.size() == 1) return "a similar " + std::string(what) + " exists: '" + found.front() + "'";
  return "some similar " + std::string(what) + "s exist: " + quoted_list(found);
}

std::string possible_values_line(const Arg& a) {
  if (a.possible.empty()) return {};
  std::string s = "\n  [possible values: ";
  for (std::size_t i = 0; i < a.possible.size(); ++i) {
    if (i) s += ", ";
    s += a.possible[i].name;
  }
  s += ']';
  return s;
}

// ---- the parser state of one command ---------------------------------------------------------

class CommandParser {
 public:
  CommandParser(const Command& root, std::vector<std::string> path, const Command& cmd,
                std::span<const std::string> args, const EnvLookup& env)
      : root_(root), path_(std::move(path)), cmd_(cmd), args_(args), env_(env) {}

  ParseResult run(std::size_t start);

 private:
  Outcome error(std::string message, std::vector<std::string> tips = {}, bool with_usage = true) const {
    Outcome o;
    o.kind = OutcomeKind::Error;
    o.message = std::move(message);
    o.tips = std::move(tips);
    if (with_usage) o.usage = usage_line(root_, path_);
    return o;
  }
  Outcome help(bool long_form) const {
    Outcome o;
    o.kind = OutcomeKind::Help;
    o.text = render_help(root_, path_, long_form);
    return o;
  }

  std::optional<Outcome> add_value(const Arg& a, std::string_view text, std::size_t index, ValueSource source);
  std::optional<Outcome> unknown_flag(std::string_view tok, std::string_view shown, bool long_flag);
  std::optional<Outcome> finish();
  const Arg* next_positional() const {
    return pos_slot_ < positionals_.size() ? positionals_[pos_slot_] : nullptr;
  }
  ParseResult help_subcommand(std::size_t start) const;

  const Command& root_;
  std::vector<std::string> path_;
  const Command& cmd_;
  std::span<const std::string> args_;
  const EnvLookup& env_;
  Matches m_;
  std::vector<const Arg*> positionals_;
  std::size_t pos_slot_ = 0;
};

std::optional<Outcome> CommandParser::add_value(const Arg& a, std::string_view text, std::size_t index,
                                                ValueSource source) {
  std::vector<std::string_view> pieces;
  if (a.split_commas) pieces = base::split(text, ',');
  else pieces.push_back(text);
  for (const auto piece : pieces) {
    if (a.text && !base::is_valid_utf8(piece)) return error("invalid UTF-8 was detected");
    const std::string disp = arg_display(a);
    if (piece.empty() && (a.non_empty || !a.possible.empty())) {
      Outcome o = error("a value is required for '" + disp + "' but none was supplied" + possible_values_line(a),
                        {}, false);
      o.offending = disp;
      return o;
    }
    std::string stored(piece);
    if (!a.possible.empty()) {
      const PossibleValue* hit = nullptr;
      for (const auto& pv : a.possible) {
        const auto same = [&](std::string_view name) {
          return a.ignore_case ? base::iequals_ascii(piece, name) : piece == name;
        };
        if (same(pv.name) || std::any_of(pv.aliases.begin(), pv.aliases.end(), same)) {
          hit = &pv;
          break;
        }
      }
      if (!hit) {
        std::vector<std::string> names;
        for (const auto& pv : a.possible) names.push_back(pv.name);
        std::vector<std::string> tips;
        if (auto found = similar(piece, names); !found.empty()) tips.push_back(similar_tip("value", {found.back()}));
        Outcome o = error("invalid value '" + std::string(piece) + "' for '" + disp + "'" + possible_values_line(a),
                          std::move(tips), false);
        o.offending = disp;
        return o;
      }
      stored = hit->name;
    }
    if (a.check) {
      if (auto cause = a.check(piece)) {
        Outcome o = error("invalid value '" + std::string(piece) + "' for '" + disp + "': " + *cause, {}, false);
        o.offending = disp;
        return o;
      }
    }
    m_.values[a.id].push_back(Value{std::move(stored), index, source});
  }
  return std::nullopt;
}

std::optional<Outcome> CommandParser::unknown_flag(std::string_view tok, std::string_view shown, bool long_flag) {
  std::vector<std::string> tips;
  bool suggested = false;
  if (long_flag) {
    std::vector<std::string> longs;
    for (const auto& a : cmd_.args)
      if (a.kind != ArgKind::Positional) longs.push_back(a.long_name);
    longs.emplace_back("help");
    if (!cmd_.version.empty()) longs.emplace_back("version");
    const auto eq = tok.find('=');
    const std::string_view name = tok.substr(2, eq == std::string_view::npos ? std::string_view::npos : eq - 2);
    if (auto found = similar(name, longs); !found.empty()) {
      tips.push_back(similar_tip("argument", {"--" + found.back()}));
      suggested = true;
    }
  }
  if (!suggested && !positionals_.empty())
    tips.push_back("to pass '" + std::string(shown) + "' as a value, use '-- " + std::string(shown) + "'");
  Outcome o = error("unexpected argument '" + std::string(shown) + "' found", std::move(tips));
  return o;
}

ParseResult CommandParser::help_subcommand(std::size_t start) const {
  std::vector<std::string> target;
  const Command* cmd = &root_;
  for (std::size_t i = start; i < args_.size(); ++i) {
    const std::string& name = args_[i];
    // `help --help` asks for the help of `help` itself; after a sub-command's name it asks for
    // that sub-command's help, which is what is printed anyway.
    if (name == "--help" || name == "-h") {
      if (target.empty()) target.push_back("help");
      break;
    }
    const Command* next = find_sub(*cmd, name);
    if (!next && cmd->help_subcommand && name == "help") next = &help_command();
    if (!next) {
      std::vector<std::string> names;
      for (const auto& s : cmd->subcommands) names.push_back(s.name);
      std::vector<std::string> tips;
      if (auto found = similar(name, names); !found.empty()) tips.push_back(similar_tip("subcommand", found));
      Outcome o;
      o.kind = OutcomeKind::Error;
      o.message = "unrecognized subcommand '" + name + "'";
      o.tips = std::move(tips);
      o.usage = usage_line(root_, target);
      return {std::nullopt, std::move(o)};
    }
    target.push_back(name);
    cmd = next;
  }
  Outcome o;
  o.kind = OutcomeKind::Help;
  o.text = render_help(root_, target, true);
  return {std::nullopt, std::move(o)};
}

ParseResult CommandParser::run(std::size_t start) {
  for (const auto& a : cmd_.args)
    if (a.kind == ArgKind::Positional) positionals_.push_back(&a);

  bool trailing = false;
  for (std::size_t i = start; i < args_.size(); ++i) {
    const std::string& tok = args_[i];
    if (!trailing && tok == "--") {
      trailing = true;
      continue;
    }
    const Arg* hyphen_positional = next_positional();
    const bool hyphen_ok = hyphen_positional && hyphen_positional->allow_hyphen;
    if (!trailing && tok.size() > 2 && tok.starts_with("--")) {
      const auto eq = tok.find('=');
      const std::string_view name = std::string_view(tok).substr(2, eq == std::string::npos ? std::string::npos : eq - 2);
      std::optional<std::string_view> attached;
      if (eq != std::string::npos) attached = std::string_view(tok).substr(eq + 1);
      const Arg* a = find_long(cmd_, name);
      if (!a) {
        if (name == "help") return {std::nullopt, help(true)};
        if (!cmd_.version.empty() && name == "version") {
          Outcome o;
          o.kind = OutcomeKind::Version;
          o.text = cmd_.name + " " + cmd_.version + "\n";
          return {std::nullopt, std::move(o)};
        }
        if (!hyphen_ok) return {std::nullopt, unknown_flag(tok, attached ? std::string_view(tok).substr(0, eq) : std::string_view(tok), true)};
      } else {
        const std::string disp = arg_display(*a);
        if (a->kind == ArgKind::Flag) {
          if (attached) {
            Outcome o = error("unexpected value '" + std::string(*attached) + "' for '--" + a->long_name +
                              "' found; no more were expected");
            o.offending = disp;
            return {std::nullopt, std::move(o)};
          }
          if (m_.present(a->id)) {
            Outcome o = error("the argument '" + disp + "' cannot be used multiple times");
            o.offending = disp;
            return {std::nullopt, std::move(o)};
          }
          m_.values[a->id].push_back(Value{{}, i, ValueSource::CommandLine});
          continue;
        }
        if (!a->multiple && m_.present(a->id)) {
          Outcome o = error("the argument '" + disp + "' cannot be used multiple times");
          o.offending = disp;
          return {std::nullopt, std::move(o)};
        }
        std::string_view value;
        std::size_t index = i;
        if (attached) {
          value = *attached;
        } else if (i + 1 < args_.size() &&
                   (!looks_like_flag(args_[i + 1]) || (a->allow_negative && looks_like_negative_number(args_[i + 1])))) {
          value = args_[++i];
          index = i;
        } else {
          Outcome o = error("a value is required for '" + disp + "' but none was supplied" + possible_values_line(*a),
                            {}, false);
          o.offending = disp;
          return {std::nullopt, std::move(o)};
        }
        if (auto err = add_value(*a, value, index, ValueSource::CommandLine)) return {std::nullopt, std::move(*err)};
        continue;
      }
    } else if (!trailing && looks_like_flag(tok) && !(tok.size() > 2 && tok.starts_with("--"))) {
      const std::string c = first_short_char(tok);
      if (c == "h") return {std::nullopt, help(false)};
      if (c == "V" && !cmd_.version.empty()) {
        Outcome o;
        o.kind = OutcomeKind::Version;
        o.text = cmd_.name + " " + cmd_.version + "\n";
        return {std::nullopt, std::move(o)};
      }
      if (!hyphen_ok) return {std::nullopt, unknown_flag(tok, "-" + c, false)};
    }

    // A positional value or a sub-command.
    if (const Arg* p = next_positional()) {
      if (auto err = add_value(*p, tok, i, ValueSource::CommandLine)) return {std::nullopt, std::move(*err)};
      if (!p->multiple) ++pos_slot_;
      continue;
    }
    if (!cmd_.subcommands.empty()) {
      if (cmd_.help_subcommand && tok == "help") return help_subcommand(i + 1);
      if (const Command* sub = find_sub(cmd_, tok)) {
        std::vector<std::string> sub_path = path_;
        sub_path.push_back(sub->name);
        CommandParser inner(root_, std::move(sub_path), *sub, args_, env_);
        ParseResult r = inner.run(i + 1);
        if (r.outcome) return r;
        if (auto err = finish()) return {std::nullopt, std::move(*err)};
        m_.subcommand = sub->name;
        m_.sub = std::make_shared<Matches>(std::move(*r.matches));
        return {std::move(m_), std::nullopt};
      }
      std::vector<std::string> names;
      for (const auto& s : cmd_.subcommands) names.push_back(s.name);
      if (cmd_.help_subcommand) names.emplace_back("help");
      std::vector<std::string> tips;
      if (auto found = similar(tok, names); !found.empty()) tips.push_back(similar_tip("subcommand", found));
      return {std::nullopt, error("unrecognized subcommand '" + tok + "'", std::move(tips))};
    }
    return {std::nullopt, error("unexpected argument '" + tok + "' found")};
  }

  if (cmd_.subcommand_required) {
    if (path_.empty() && args_.size() <= 1) {
      Outcome o;
      o.kind = OutcomeKind::HelpOnEmpty;
      o.text = render_help(root_, path_, false);
      return {std::nullopt, std::move(o)};
    }
    std::vector<std::string> names;
    for (const auto& s : cmd_.subcommands) names.push_back(s.name);
    if (cmd_.help_subcommand) names.emplace_back("help");
    std::string list;
    for (std::size_t k = 0; k < names.size(); ++k) list += (k ? ", " : "") + names[k];
    return {std::nullopt, error("'" + command_path_text(root_, path_) +
                                    "' requires a subcommand but one was not provided\n  [subcommands: " + list + "]")};
  }
  if (auto err = finish()) return {std::nullopt, std::move(*err)};
  return {std::move(m_), std::nullopt};
}

std::optional<Outcome> CommandParser::finish() {
  // Environment fallbacks, then defaults.
  for (const auto& a : cmd_.args) {
    if (m_.present(a.id)) continue;
    if (a.env) {
      if (auto v = env_(*a.env)) {
        if (auto err = add_value(a, *v, kNoIndex, ValueSource::Environment)) return err;
        continue;
      }
    }
    if (a.default_value) {
      if (auto err = add_value(a, *a.default_value, kNoIndex, ValueSource::Default)) return err;
    }
  }

  // Conflicts: the argument given later is blamed.
  for (const auto& a : cmd_.args) {
    if (!m_.present(a.id)) continue;
    for (const auto& other_id : a.conflicts_with) {
      const Arg* b = find_id(cmd_, other_id);
      if (!b || !m_.present(b->id)) continue;
      const std::size_t ia = m_.get(a.id)->front().index;
      const std::size_t ib = m_.get(b->id)->front().index;
      const Arg& later = ia > ib ? a : *b;
      const Arg& earlier = ia > ib ? *b : a;
      Outcome o = error("the argument '" + arg_display(later) + "' cannot be used with '" + arg_display(earlier) + "'");
      o.offending = arg_display(later);
      o.prior = arg_display(earlier);
      return o;
    }
  }

  // Required arguments, then what present arguments and groups require.
  std::vector<std::string> missing;
  const auto note_missing = [&](const Arg& a) {
    const std::string d = arg_display(a);
    if (std::find(missing.begin(), missing.end(), d) == missing.end()) missing.push_back(d);
  };
  for (const auto& a : cmd_.args)
    if (a.required && !m_.present(a.id)) note_missing(a);
  for (const auto& a : cmd_.args) {
    if (!m_.present(a.id)) continue;
    for (const auto& rid : a.requires_ids)
      if (const Arg* r = find_id(cmd_, rid); r && !m_.present(rid)) note_missing(*r);
  }
  for (const auto& g : cmd_.groups) {
    const bool any = std::any_of(g.members.begin(), g.members.end(), [&](const std::string& id) { return m_.present(id); });
    if (!any) continue;
    for (const auto& rid : g.requires_ids)
      if (const Arg* r = find_id(cmd_, rid); r && !m_.present(rid)) note_missing(*r);
  }
  if (!missing.empty()) {
    std::string msg = "the following required arguments were not provided:";
    for (const auto& d : missing) msg += "\n  " + d;
    return error(std::move(msg));
  }
  return std::nullopt;
}

// ---- help ------------------------------------------------------------------------------------

struct HelpRow {
  std::string left;
  std::string help;
  std::vector<std::string> specs;          // "[env: X]", "[default: X]", "[possible values: a, b]"
  std::vector<PossibleValue> value_help;   // listed under the help in the long form
};

bool long_help_exists(const Command& cmd) {
  if (!cmd.long_about.empty() || !cmd.after_long_help.empty()) return true;
  for (const auto& a : cmd.args) {
    if (!a.long_help.empty()) return true;
    for (const auto& pv : a.possible)
      if (!pv.help.empty()) return true;
  }
  return false;
}

HelpRow arg_row(const Arg& a, bool long_form) {
  HelpRow row;
  if (a.kind == ArgKind::Positional) row.left = "  " + arg_display(a);
  else row.left = "      " + arg_display(a);
  row.help = long_form && !a.long_help.empty() ? a.long_help : a.help;
  if (a.env) row.specs.push_back("[env: " + *a.env + "]");
  if (a.default_value) row.specs.push_back("[default: " + *a.default_value + "]");
  const bool values_with_help =
      std::any_of(a.possible.begin(), a.possible.end(), [](const PossibleValue& pv) { return !pv.help.empty(); });
  if (long_form && values_with_help) {
    row.value_help = a.possible;
  } else if (!a.possible.empty()) {
    std::string s = "[possible values: ";
    for (std::size_t i = 0; i < a.possible.size(); ++i) s += (i ? ", " : "") + a.possible[i].name;
    row.specs.push_back(s + "]");
  }
  return row;
}

std::string indent_lines(std::string_view text, std::string_view indent) {
  std::string out;
  std::size_t pos = 0;
  while (true) {
    const auto nl = text.find('\n', pos);
    const std::string_view line = text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
    if (!line.empty()) out += indent;
    out += line;
    if (nl == std::string_view::npos) break;
    out += '\n';
    pos = nl + 1;
  }
  return out;
}

std::size_t display_width(std::string_view s) {
  std::size_t n = 0;
  for (const char c : s)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  return n;
}

std::string render_rows(const std::vector<HelpRow>& rows, bool long_form) {
  std::string out;
  if (long_form) {
    constexpr std::string_view kIndent = "          ";
    for (std::size_t r = 0; r < rows.size(); ++r) {
      const HelpRow& row = rows[r];
      if (r) out += '\n';
      out += row.left + '\n';
      if (!row.help.empty()) out += indent_lines(row.help, kIndent) + '\n';
      if (!row.value_help.empty()) {
        if (!row.help.empty()) out += '\n';
        out += std::string(kIndent) + "possible values:\n";
        for (const auto& pv : row.value_help)
          out += std::string(kIndent) + "- " + pv.name + (pv.help.empty() ? "" : ": " + pv.help) + '\n';
      }
      if (!row.specs.empty()) {
        if (!row.help.empty() || !row.value_help.empty()) out += '\n';
        std::string spec;
        for (std::size_t k = 0; k < row.specs.size(); ++k) spec += (k ? " " : "") + row.specs[k];
        out += std::string(kIndent) + spec + '\n';
      }
    }
    return out;
  }
  std::size_t width = 0;
  for (const auto& row : rows) width = std::max(width, display_width(row.left));
  for (const auto& row : rows) {
    std::string text = row.help;
    for (const auto& s : row.specs) text += (text.empty() ? "" : " ") + s;
    std::string line = row.left;
    if (!text.empty()) line += std::string(width - display_width(row.left) + 2, ' ') + text;
    out += line + '\n';
  }
  return out;
}

}  // namespace

// ---- public --------------------------------------------------------------------------------

bool Matches::present(std::string_view id) const {
  const auto it = values.find(id);
  return it != values.end() && !it->second.empty();
}

const std::vector<Value>* Matches::get(std::string_view id) const {
  const auto it = values.find(id);
  return it == values.end() ? nullptr : &it->second;
}

std::optional<std::string> Matches::one(std::string_view id) const {
  const auto* v = get(id);
  if (!v || v->empty()) return std::nullopt;
  return v->front().text;
}

std::vector<std::string> Matches::all(std::string_view id) const {
  std::vector<std::string> out;
  if (const auto* v = get(id))
    for (const auto& x : *v) out.push_back(x.text);
  return out;
}

std::string Outcome::render() const {
  if (kind != OutcomeKind::Error) return text;
  std::string s = "error: " + message;
  if (!tips.empty()) {
    s += '\n';
    for (const auto& t : tips) s += "\n  tip: " + t;
  }
  if (!usage.empty()) s += "\n\n" + usage;
  s += "\n\nFor more information, try '--help'.\n";
  return s;
}

std::string arg_display(const Arg& a) {
  switch (a.kind) {
    case ArgKind::Flag: return "--" + a.long_name;
    case ArgKind::Option: return "--" + a.long_name + " <" + a.value_name + ">";
    case ArgKind::Positional: break;
  }
  std::string s = a.required ? "<" + a.value_name + ">" : "[" + a.value_name + "]";
  if (a.multiple) s += "...";
  return s;
}

std::string usage_line(const Command& root, std::span<const std::string> path) {
  const Command* cmd = resolve(root, path);
  std::string s = "Usage: " + command_path_text(root, path);
  if (!cmd) return s;
  const bool options = std::any_of(cmd->args.begin(), cmd->args.end(),
                                   [](const Arg& a) { return a.kind != ArgKind::Positional && !a.required; });
  if (options) s += " [OPTIONS]";
  for (const auto& a : cmd->args) {
    if (a.kind == ArgKind::Positional) s += " " + arg_display(a);
    else if (a.required) s += " " + arg_display(a);
  }
  if (!cmd->subcommands.empty()) s += cmd->subcommand_required ? " <COMMAND>" : " [COMMAND]";
  return s;
}

std::string render_help(const Command& root, std::span<const std::string> path, bool long_form) {
  const Command* cmd = resolve(root, path);
  if (!cmd) return {};
  const bool lf = long_form && long_help_exists(*cmd);
  const std::string& about = lf ? (cmd->long_about.empty() ? cmd->about : cmd->long_about)
                                : (cmd->about.empty() ? cmd->long_about : cmd->about);
  std::string out;
  if (!about.empty()) out += about + "\n\n";
  out += usage_line(root, path) + '\n';

  if (!cmd->subcommands.empty()) {
    std::vector<HelpRow> rows;
    for (const auto& s : cmd->subcommands) rows.push_back(HelpRow{"  " + s.name, s.about, {}, {}});
    if (cmd->help_subcommand) rows.push_back(HelpRow{"  help", std::string(kHelpAbout), {}, {}});
    out += "\nCommands:\n" + render_rows(rows, false);
  }

  std::vector<HelpRow> positional_rows, option_rows;
  std::vector<std::pair<std::string, std::vector<HelpRow>>> headed;
  for (const auto& a : cmd->args) {
    HelpRow row = arg_row(a, lf);
    if (!a.heading.empty()) {
      auto it = std::find_if(headed.begin(), headed.end(), [&](const auto& h) { return h.first == a.heading; });
      if (it == headed.end()) {
        headed.emplace_back(a.heading, std::vector<HelpRow>{});
        it = std::prev(headed.end());
      }
      it->second.push_back(std::move(row));
    } else if (a.kind == ArgKind::Positional) {
      positional_rows.push_back(std::move(row));
    } else {
      option_rows.push_back(std::move(row));
    }
  }
  if (cmd != &help_command()) option_rows.push_back(HelpRow{"  -h, --help", "Print help", {}, {}});
  if (!cmd->version.empty()) option_rows.push_back(HelpRow{"  -V, --version", "Print version", {}, {}});

  if (!positional_rows.empty()) out += "\nArguments:\n" + render_rows(positional_rows, lf);
  if (!option_rows.empty()) out += "\nOptions:\n" + render_rows(option_rows, lf);
  for (const auto& [heading, rows] : headed) out += "\n" + heading + ":\n" + render_rows(rows, lf);

  const std::string& after = lf && !cmd->after_long_help.empty() ? cmd->after_long_help : cmd->after_help;
  if (!after.empty()) out += "\n" + after + "\n";
  return out;
}

Outcome command_error(const Command& root, std::span<const std::string> path, std::string message) {
  Outcome o;
  o.kind = OutcomeKind::Error;
  o.message = std::move(message);
  o.usage = usage_line(root, path);
  return o;
}

ParseResult parse(const Command& root, std::span<const std::string> args, const EnvLookup& env) {
  CommandParser p(root, {}, root, args, env);
  return p.run(1);
}

double jaro(std::string_view a, std::string_view b) {
  // On code points, as people see the text.
  const auto points = [](std::string_view s) {
    std::vector<char32_t> out;
    std::size_t pos = 0;
    while (pos < s.size()) out.push_back(base::decode_utf8(s, pos));
    return out;
  };
  const auto x = points(a);
  const auto y = points(b);
  if (x.empty() && y.empty()) return 1.0;
  if (x.empty() || y.empty()) return 0.0;
  const std::size_t range = std::max<std::size_t>(std::max(x.size(), y.size()) / 2, 1) - 1;
  std::vector<bool> xm(x.size(), false), ym(y.size(), false);
  std::size_t matches = 0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    const std::size_t lo = i > range ? i - range : 0;
    const std::size_t hi = std::min(i + range + 1, y.size());
    for (std::size_t j = lo; j < hi; ++j) {
      if (ym[j] || x[i] != y[j]) continue;
      xm[i] = ym[j] = true;
      ++matches;
      break;
    }
  }
  if (matches == 0) return 0.0;
  std::size_t transpositions = 0;
  for (std::size_t i = 0, j = 0; i < x.size(); ++i) {
    if (!xm[i]) continue;
    while (!ym[j]) ++j;
    if (x[i] != y[j]) ++transpositions;
    ++j;
  }
  const double m = static_cast<double>(matches);
  return (m / x.size() + m / y.size() + (m - transpositions / 2.0) / m) / 3.0;
}

}  // namespace ovik::cli::argp
