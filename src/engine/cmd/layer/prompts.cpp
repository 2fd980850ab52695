#include "engine/cmd/layer/prompts.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <unordered_set>
#include <utility>
#include <variant>

#include "base/real_text.hpp"
#include "base/strings.hpp"
#include "colour/color.hpp"
#include "doc/drawing.hpp"
#include "doc/names.hpp"
#include "engine/cmd/layer/common.hpp"
#include "engine/cmd/layer/names.hpp"
#include "engine/cmd/layer/state_prompts.hpp"
#include "engine/document/edit.hpp"
#include "engine/names.hpp"
#include "engine/session/session.hpp"

namespace ovik::engine {

namespace {

using nlohmann::json;

enum class OptionKind : std::uint8_t {
  On, Off, Freeze, Thaw, Lock, Unlock, Colour, Linetype, Lineweight, Transparency, Plot, Description
};

// The option a name list applies, with its value.
struct LayerOption {
  OptionKind kind = OptionKind::On;
  std::string text;        // colour text, line-type name or description
  double mm = 0.0;         // line weight
  std::uint64_t percent = 0;  // transparency
  bool plot = true;
};

bool offers_current_default(OptionKind k) {
  return k != OptionKind::On && k != OptionKind::Off && k != OptionKind::Freeze && k != OptionKind::Thaw &&
         k != OptionKind::Lock && k != OptionKind::Unlock;
}

std::string format_mm(double mm) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", mm);
  return buf;
}

std::string layer_name_list_prompt(const LayerOption& o) {
  switch (o.kind) {
    case OptionKind::On: return "Enter name list of layer(s) to turn on";
    case OptionKind::Off: return "Enter name list of layer(s) to turn off";
    case OptionKind::Freeze: return "Enter name list of layer(s) to freeze";
    case OptionKind::Thaw: return "Enter name list of layer(s) to thaw";
    case OptionKind::Lock: return "Enter name list of layer(s) to lock";
    case OptionKind::Unlock: return "Enter name list of layer(s) to unlock";
    case OptionKind::Colour: return "Enter name list of layer(s) for color " + o.text;
    case OptionKind::Linetype: return "Enter name list of layer(s) for linetype \"" + o.text + "\"";
    case OptionKind::Lineweight: return "Enter name list of layer(s) for lineweight " + format_mm(o.mm) + "mm";
    case OptionKind::Transparency:
      return "Enter name list of layer(s) for transparency " + std::to_string(o.percent) + "%";
    case OptionKind::Plot: return "Enter layer name(s) for this plot preference";
    case OptionKind::Description: return "Enter name list of layer(s) to apply description";
  }
  return {};
}

// The key and value `layer.set` takes for the option.
std::pair<std::string_view, json> option_argument(const LayerOption& o) {
  switch (o.kind) {
    case OptionKind::On: return {"on", true};
    case OptionKind::Off: return {"on", false};
    case OptionKind::Freeze: return {"frozen", true};
    case OptionKind::Thaw: return {"frozen", false};
    case OptionKind::Lock: return {"locked", true};
    case OptionKind::Unlock: return {"locked", false};
    case OptionKind::Colour: return {"color", o.text};
    case OptionKind::Linetype: return {"linetype", o.text};
    case OptionKind::Lineweight: return {"lineweight", o.mm};
    case OptionKind::Transparency: return {"transparency", o.percent};
    case OptionKind::Plot: return {"plot", o.plot};
    case OptionKind::Description: return {"description", o.text};
  }
  return {"on", true};
}

void apply_layer_option(Session& session, const LayerOption& option, const std::vector<std::string>& names) {
  const auto [key, value] = option_argument(option);
  for (const std::string& name : names) {
    json args = json::object();
    args[std::string(key)] = value;
    args["name"] = name;
    if (auto r = run_action_by_id(session, "layer.set", args); !r)
      print_line(session, "Layer \"" + name + "\": " + tool_error_text(r.error()));
  }
}

// The comma-separated, trimmed, non-empty items of a name list; at most 1000.
std::vector<std::string_view> name_items(std::string_view text) {
  std::vector<std::string_view> out;
  for (std::string_view item : base::split(text, ',')) {
    item = base::trim(item);
    if (item.empty()) continue;
    if (out.size() == 1000) break;
    out.push_back(item);
  }
  return out;
}

std::string pad(std::string_view text, std::size_t width) {
  std::string out(text);
  if (out.size() < width) out.resize(width, ' ');
  return out;
}

void print_layer_listing(Session& session, const std::vector<std::string>& names) {
  print_line(session, pad("Layer name", 24) + " " + pad("State", 26) + " " + pad("Color", 10) + " " +
                          pad("Linetype", 14) + " Lineweight");
  if (const doc::Drawing* d = active_drawing(session)) {
    for (const std::string& name : names) {
      const doc::Layer* layer = doc::find_layer(d->layers, name);
      if (!layer) continue;
      std::string state = std::string(layer->on ? "On" : "Off") + " " + (layer->frozen ? "Frozen" : "Thawed") + " " +
                          (layer->locked ? "Locked" : "Unlocked");
      if (!layer->plot) state += " No plot";
      print_line(session, pad(layer->name, 24) + " " + pad(state, 26) + " " +
                              pad(colour::color_name(layer->color), 10) + " " + pad(layer->linetype, 14) + " " +
                              doc::lineweight_name(layer->lineweight));
    }
  }
  print_line(session, "Current layer:  \"" + current_layer_name(session) + "\"");
}

// A transparency typed at the prompt: an optional "+" and decimal digits, at most 90.
std::optional<std::uint64_t> parse_transparency(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc{} || end != text.data() + text.size() || v > 90) return std::nullopt;
  return v;
}

// A line weight typed at the prompt: millimetres, every trailing "mm" removed, 0 to 2.11.
std::optional<double> parse_lineweight_mm(std::string_view text) {
  while (text.ends_with("mm")) text.remove_suffix(2);
  const std::optional<double> v = base::parse_real_text(base::trim(text));
  if (!v || !std::isfinite(*v) || *v < 0.0 || *v > 2.11) return std::nullopt;
  return *v == 0.0 ? 0.0 : *v;
}

class LayerPromptMachine final : public CommandMachine {
 public:
  std::string machine_name() const override { return "-LAYER"; }

  StepResult machine_start(Session& session) override {
    print_line(session, "Current layer:  \"" + current_layer_name(session) + "\"");
    return Step::Continue;
  }

  Prompt machine_prompt(const Session& session) const override {
    const PromptAccepts text_entry{.number = true, .text = true, .enter = true};
    switch (step_) {
      case S::Main:
        return Prompt("Enter an option", PromptAccepts{.enter = true})
            .with_keywords({"?", "Make", "Set", "New", "Rename", "ON", "OFF", "Color", "Ltype", "LWeight",
                            "TRansparency", "MATerial", "Plot", "Freeze", "Thaw", "LOck", "Unlock", "stAte",
                            "Description", "rEconcile"});
      case S::List: return Prompt("Enter layer name(s) to list", text_entry).with_default("*");
      case S::Make: return Prompt("Enter name for new layer (becomes the current layer)", text_entry);
      case S::Set: return Prompt("Enter layer name to make current", text_entry);
      case S::New: return Prompt("Enter name list for new layer(s)", text_entry);
      case S::RenameOld: return Prompt("Enter old layer name", text_entry);
      case S::RenameNew: return Prompt("Enter new layer name", text_entry);
      case S::Colour:
        return Prompt("Enter color name or number (1-255)", text_entry).with_keywords({"Truecolor", "COlorbook"});
      case S::TrueColour: return Prompt("Red, Green, Blue", text_entry);
      case S::Linetype:
        return Prompt("Enter a loaded linetype name", text_entry).with_keywords({"?"}).with_default("Continuous");
      case S::Lineweight: return Prompt("Enter lineweight (0.0mm - 2.11mm)", text_entry);
      case S::Transparency: return Prompt("Enter transparency value (0-90)", text_entry).with_default("0");
      case S::Plot:
        return Prompt("Enter a plotting preference", PromptAccepts{.enter = true})
            .with_keywords({"Plot", "No"})
            .with_default("Plot");
      case S::Description: return Prompt("Enter layer description", PromptAccepts{.text = true, .enter = true});
      case S::NameList: {
        Prompt p(layer_name_list_prompt(option_), text_entry);
        if (offers_current_default(option_.kind)) return std::move(p).with_default_string(current_layer_name(session));
        return p;
      }
      case S::ConfirmOff:
        return Prompt("Really want layer \"" + current_layer_name(session) + "\" (the CURRENT layer) off?",
                      PromptAccepts{.enter = true})
            .with_keywords({"Yes", "No"})
            .with_default("N");
      case S::State: return layer_state_prompt(dialog_);
    }
    return Prompt("Enter an option", PromptAccepts{.enter = true});
  }

  StepResult machine_on_input(Session& session, CommandInput input) override {
    if (input.is<CommandInput::Cancel>()) return Step::Cancelled;
    if (step_ == S::State) {
      auto answer = layer_state_input(session, dialog_, input);
      if (!answer) return std::unexpected(answer.error());
      if (*answer == StateDialogAnswer::Leave) step_ = S::Main;
      return Step::Continue;
    }
    if (step_ == S::Main) return main_input(session, input);
    const S old = step_;
    step_ = S::Main;
    return step(session, old, input);
  }

 private:
  enum class S : std::uint8_t {
    Main, List, Make, Set, New, RenameOld, RenameNew, Colour, TrueColour, Linetype, Lineweight, Transparency,
    Plot, Description, NameList, ConfirmOff, State
  };

  StepResult main_input(Session& session, const CommandInput& input) {
    if (input.is<CommandInput::Enter>()) return Step::Done;
    const auto* k = input.get_if<CommandInput::Keyword>();
    if (!k) return std::unexpected(failed("Invalid option keyword."));
    const std::string word = base::to_ascii_lower(k->keyword);
    auto list_of = [&](OptionKind kind) {
      option_ = LayerOption{};
      option_.kind = kind;
      step_ = S::NameList;
    };
    if (word == "?") step_ = S::List;
    else if (word == "make") step_ = S::Make;
    else if (word == "set") step_ = S::Set;
    else if (word == "new") step_ = S::New;
    else if (word == "rename") step_ = S::RenameOld;
    else if (word == "on") list_of(OptionKind::On);
    else if (word == "off") list_of(OptionKind::Off);
    else if (word == "color") step_ = S::Colour;
    else if (word == "ltype") step_ = S::Linetype;
    else if (word == "lweight") step_ = S::Lineweight;
    else if (word == "transparency") step_ = S::Transparency;
    else if (word == "plot") step_ = S::Plot;
    else if (word == "freeze") list_of(OptionKind::Freeze);
    else if (word == "thaw") list_of(OptionKind::Thaw);
    else if (word == "lock") list_of(OptionKind::Lock);
    else if (word == "unlock") list_of(OptionKind::Unlock);
    else if (word == "state") {
      dialog_ = LayerStateDialog{};
      step_ = S::State;
    } else if (word == "description") step_ = S::Description;
    else print_line(session, "-LAYER " + k->keyword + " is not available yet.");
    return Step::Continue;
  }

  void to_name_list(OptionKind kind) {
    option_.kind = kind;
    step_ = S::NameList;
  }

  static bool has_document(const Session& session) { return active_drawing(session) != nullptr; }

  StepResult step(Session& session, S old, const CommandInput& input) {
    const std::optional<std::string> t = typed_text(input);
    switch (old) {
      case S::List: {
        if (!has_document(session)) return Step::Continue;
        print_layer_listing(session, resolve_layer_name_list(session, t ? *t : std::string("*")));
        return Step::Continue;
      }
      case S::Make: {
        if (!t) return Step::Continue;
        const doc::Drawing* d = active_drawing(session);
        if (!d) return std::unexpected(no_active_document());
        if (doc::find_layer_index(d->layers, *t)) {
          run(session, "layer.current", json{{"name", *t}});
        } else {
          run(session, "layer.new", json{{"name", *t}, {"current", true}});
        }
        return Step::Continue;
      }
      case S::Set:
      case S::RenameOld: {
        if (!t) return Step::Continue;
        const doc::Drawing* d = active_drawing(session);
        if (!d) return std::unexpected(no_active_document());
        const doc::Layer* layer = doc::find_layer(d->layers, *t);
        if (!layer) {
          print_line(session, "Cannot find layer \"" + *t + "\".");
        } else if (old == S::Set) {
          run(session, "layer.current", json{{"name", *t}});
        } else {
          rename_from_ = layer->name;
          step_ = S::RenameNew;
        }
        return Step::Continue;
      }
      case S::New: {
        if (!t) return Step::Continue;
        for (std::string_view name : name_items(*t)) run(session, "layer.new", json{{"name", std::string(name)}});
        return Step::Continue;
      }
      case S::RenameNew: {
        if (!t) return Step::Continue;
        run(session, "layer.set", json{{"name", rename_from_}, {"newName", *t}});
        return Step::Continue;
      }
      case S::Colour: {
        if (const auto* k = input.get_if<CommandInput::Keyword>()) {
          const std::string word = base::to_ascii_lower(k->keyword);
          if (word == "truecolor") {
            step_ = S::TrueColour;
            return Step::Continue;
          }
          if (word == "colorbook") {
            print_str(session, "Color books are not available yet.");
            return Step::Continue;
          }
        }
        if (!t) return Step::Continue;
        const std::optional<colour::Color> c = colour::parse_color(*t);
        if (const auto* index = c ? std::get_if<colour::Index>(&*c) : nullptr; index && index->value != 0) {
          option_ = LayerOption{};
          option_.text = std::to_string(index->value);
          to_name_list(OptionKind::Colour);
          return Step::Continue;
        }
        if (const auto* rgb = c ? std::get_if<colour::True>(&*c) : nullptr) {
          set_true_colour(*rgb);
          return Step::Continue;
        }
        step_ = S::Colour;
        return std::unexpected(failed("Enter a color name or a number from 1 to 255."));
      }
      case S::TrueColour: {
        if (!t) return Step::Continue;
        const std::optional<colour::Color> c = colour::parse_color(*t);
        if (const auto* rgb = c ? std::get_if<colour::True>(&*c) : nullptr) {
          set_true_colour(*rgb);
          return Step::Continue;
        }
        step_ = S::TrueColour;
        return std::unexpected(failed("Enter three values from 0 to 255, separated by commas."));
      }
      case S::Linetype: {
        if (input.is<CommandInput::Keyword>()) {
          const doc::Drawing* d = active_drawing(session);
          if (!d) return std::unexpected(no_active_document());
          std::string names;
          for (const doc::Linetype& lt : d->linetypes) {
            if (!names.empty()) names += ", ";
            names += lt.name;
          }
          print_line(session, "Loaded linetypes: " + names);
          step_ = S::Linetype;
          return Step::Continue;
        }
        option_ = LayerOption{};
        if (!t) {
          option_.text = "Continuous";
          to_name_list(OptionKind::Linetype);
          return Step::Continue;
        }
        const doc::Drawing* d = active_drawing(session);
        if (!d) return std::unexpected(no_active_document());
        const doc::Linetype* lt = doc::find_linetype(d->linetypes, *t);
        if (lt && !base::iequals_ascii(lt->name, "bylayer") && !base::iequals_ascii(lt->name, "byblock")) {
          option_.text = lt->name;
          to_name_list(OptionKind::Linetype);
        } else {
          print_line(session, "Linetype \"" + *t + "\" is not loaded. Load it with the LINETYPE command.");
        }
        return Step::Continue;
      }
      case S::Lineweight: {
        if (!t) return Step::Continue;
        const std::optional<double> mm = parse_lineweight_mm(*t);
        if (!mm) {
          step_ = S::Lineweight;
          return std::unexpected(failed("Enter a lineweight from 0.0mm to 2.11mm."));
        }
        option_ = LayerOption{};
        option_.mm = snap_lineweight_mm(*mm);
        to_name_list(OptionKind::Lineweight);
        return Step::Continue;
      }
      case S::Transparency: {
        const std::optional<std::uint64_t> v = t ? parse_transparency(*t) : std::optional<std::uint64_t>(0);
        if (!v) {
          step_ = S::Transparency;
          return std::unexpected(failed("Enter a transparency value from 0 to 90."));
        }
        option_ = LayerOption{};
        option_.percent = *v;
        to_name_list(OptionKind::Transparency);
        return Step::Continue;
      }
      case S::Plot: {
        bool plot = true;
        if (const auto* k = input.get_if<CommandInput::Keyword>(); k && base::iequals_ascii(k->keyword, "no")) {
          plot = false;
        } else if (!input.is<CommandInput::Enter>() &&
                   !(k && base::iequals_ascii(k->keyword, "plot"))) {
          step_ = S::Plot;
          return std::unexpected(failed("Enter Plot or No."));
        }
        option_ = LayerOption{};
        option_.plot = plot;
        to_name_list(OptionKind::Plot);
        return Step::Continue;
      }
      case S::Description: {
        option_ = LayerOption{};
        option_.text = t ? *t : std::string();
        to_name_list(OptionKind::Description);
        return Step::Continue;
      }
      case S::NameList: {
        std::vector<std::string> names;
        if (t) {
          names = resolve_layer_name_list(session, *t);
        } else if (offers_current_default(option_.kind)) {
          names.push_back(current_layer_name(session));
        }
        const std::string current = current_layer_name(session);
        auto is_current = [&](const std::string& n) { return doc::names_equal_ignore_case(n, current); };
        const bool holds_current = std::any_of(names.begin(), names.end(), is_current);
        if (option_.kind == OptionKind::Off && holds_current) {
          off_names_ = std::move(names);
          step_ = S::ConfirmOff;
          return Step::Continue;
        }
        if (option_.kind == OptionKind::Freeze && holds_current) {
          print_line(session, "Cannot freeze layer \"" + current + "\". It is the CURRENT layer.");
          std::erase_if(names, is_current);
        }
        apply_layer_option(session, option_, names);
        return Step::Continue;
      }
      case S::ConfirmOff: {
        std::vector<std::string> names = std::move(off_names_);
        off_names_.clear();
        const auto* k = input.get_if<CommandInput::Keyword>();
        if (!(k && base::iequals_ascii(k->keyword, "yes"))) {
          const std::string current = current_layer_name(session);
          std::erase_if(names, [&](const std::string& n) { return doc::names_equal_ignore_case(n, current); });
        }
        LayerOption off;
        off.kind = OptionKind::Off;
        apply_layer_option(session, off, names);
        return Step::Continue;
      }
      case S::Main:
      case S::State: break;
    }
    return Step::Continue;
  }

  void set_true_colour(const colour::True& c) {
    option_ = LayerOption{};
    option_.text = std::to_string(c.rgb.r) + "," + std::to_string(c.rgb.g) + "," + std::to_string(c.rgb.b);
    to_name_list(OptionKind::Colour);
  }

  static void run(Session& session, std::string_view id, const json& args) {
    if (auto r = run_action_by_id(session, id, args); !r) print_line(session, tool_error_text(r.error()));
  }

  S step_ = S::Main;
  LayerOption option_;
  std::string rename_from_;
  std::vector<std::string> off_names_;
  LayerStateDialog dialog_;
};

}  // namespace

std::vector<std::string> resolve_layer_name_list(Session& session, std::string_view text) {
  const doc::Drawing* d = active_drawing(session);
  if (!d) return {};
  std::vector<std::string> result;
  std::unordered_set<std::string> have;
  std::vector<std::string_view> unmatched;
  for (std::string_view item : name_items(text)) {
    bool matched = false;
    for (const doc::Layer& layer : d->layers) {
      if (!wildcard_match(item, layer.name)) continue;
      matched = true;
      if (have.insert(doc::lower_name(layer.name)).second) result.push_back(layer.name);
    }
    if (!matched) unmatched.push_back(item);
  }
  for (std::string_view item : unmatched) print_line(session, "Cannot find layer \"" + std::string(item) + "\".");
  return result;
}

MachinePtr new_layer_prompt_machine() { return std::make_unique<LayerPromptMachine>(); }

}  // namespace ovik::engine
