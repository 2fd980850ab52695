// -LAYER typed at the command line, and its stAte option: prompts, name lists with wildcards,
// the values each prompt accepts, and the messages of the layer tools it drives.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>
#include <vector>

#include "doc/drawing.hpp"
#include "doc/header.hpp"
#include "engine/cmd/families.hpp"
#include "engine/cmd/layer/names.hpp"
#include "engine/command/actions.hpp"
#include "engine/command/cmdline.hpp"
#include "engine/command/state.hpp"
#include "engine/document/edit.hpp"
#include "engine/names.hpp"
#include "engine/session/document.hpp"
#include "engine/session/output.hpp"
#include "engine/session/profile.hpp"
#include "engine/session/session.hpp"
#include "session_test_util.hpp"

namespace layer_prompts_tests {

using namespace ovik::engine;
namespace doc = ovik::doc;
using nlohmann::json;

[[maybe_unused]] const bool kFamiliesInstalled = install_command_families();

const doc::Drawing& drawing(const Session& s) { return *active_drawing(s); }
const doc::Layer* layer(const Session& s, std::string_view name) { return doc::find_layer(drawing(s).layers, name); }
std::string clayer(const Session& s) { return doc::header_text(drawing(s).header, "CLAYER", "0"); }

// A drawing with layers A, B1 and b2 and the DASHED line type.
Session session_with_layers() {
  Session s = engine_test::session_with_drawing();
  doc::Drawing& d = **active_drawing_mut(s);
  for (const char* name : {"A", "B1", "b2"}) d.layers.push_back(doc::new_layer(name));
  d.linetypes.push_back(doc::Linetype{"DASHED", "Dashed", {}});
  return s;
}

// Runs the script and gives the lines it printed.
std::vector<std::string> typed(Session& s, std::string_view script) { return engine_test::script_output(s, script); }

bool command_active(const Session& s) { return s.command->active_command.has_value(); }
Prompt current_prompt(const Session& s) { return s.command->active_command->machine->machine_prompt(s); }

bool has_line(const std::vector<std::string>& lines, std::string_view line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

TEST(LayerPrompt, NewColourLineTypeWeightFreezeLock) {
  Session s = session_with_layers();
  const auto out = typed(s, "-layer new Walls,Doors color 1 Walls ltype dashed Walls lw 0.26mm Walls freeze Doors "
                            "lock Walls\n\n");
  EXPECT_EQ(out.at(0), "Current layer:  \"0\"") << joined(out);
  const doc::Layer* walls = layer(s, "Walls");
  ASSERT_NE(walls, nullptr) << joined(out);
  EXPECT_EQ(walls->color, ovik::colour::Color(ovik::colour::Index{1}));
  EXPECT_EQ(walls->linetype, "DASHED");
  EXPECT_EQ(walls->lineweight, doc::Lineweight(doc::LineweightMm100{25}));
  EXPECT_TRUE(walls->locked);
  EXPECT_TRUE(layer(s, "Doors")->frozen);
  EXPECT_FALSE(command_active(s)) << joined(out);
}

TEST(LayerPrompt, FreezeAllButTheCurrentLayer) {
  Session s = session_with_layers();
  const auto out = typed(s, "-layer freeze *\n\n");
  EXPECT_EQ(std::count(out.begin(), out.end(), "Cannot freeze layer \"0\". It is the CURRENT layer."), 1) << joined(out);
  for (const doc::Layer& l : drawing(s).layers) EXPECT_EQ(l.frozen, l.name != "0") << l.name;
}

TEST(LayerPrompt, OffAsksAboutTheCurrentLayer) {
  struct Case {
    const char* answer;
    bool current_off;
  };
  for (const Case& c : {Case{"yes", true}, Case{"", false}, Case{"n", false}}) {
    Session s = session_with_layers();
    (void)run_script(s, "-layer off 0,A");
    const Prompt p = current_prompt(s);
    EXPECT_EQ(p.message, "Really want layer \"0\" (the CURRENT layer) off?");
    EXPECT_EQ(p.default_text, std::optional<std::string>("N"));
    (void)run_script(s, std::string(c.answer) + "\n\n");
    EXPECT_EQ(!layer(s, "0")->on, c.current_off) << c.answer;
    EXPECT_FALSE(layer(s, "A")->on) << c.answer;
  }
  // On, and the other lists without a value, have no default: Enter changes nothing.
  Session s = session_with_layers();
  (void)run_script(s, "-layer off A\n\n");
  (void)run_script(s, "-layer on\n\n\n");
  EXPECT_FALSE(layer(s, "A")->on);
}

TEST(LayerPrompt, ListingAndNameLists) {
  Session s = session_with_layers();
  auto out = typed(s, "-layer ? q*\n\n");
  ASSERT_GE(out.size(), 4u) << joined(out);
  EXPECT_EQ(out[1], "Cannot find layer \"q*\".");
  EXPECT_TRUE(out[2].starts_with("Layer name               State")) << out[2];
  EXPECT_TRUE(out[2].ends_with(" Lineweight")) << out[2];
  EXPECT_EQ(out[3], "Current layer:  \"0\"");

  // a, an empty item, B*, a again: A, B1, b2 once each, nothing printed for the repeat.
  out = typed(s, "-layer ? a,,B*,a,zz\n\n");
  EXPECT_EQ(out[1], "Cannot find layer \"zz\".") << joined(out);
  ASSERT_GE(out.size(), 7u);
  EXPECT_TRUE(out[3].starts_with("A    ")) << out[3];
  EXPECT_TRUE(out[4].starts_with("B1   ")) << out[4];
  EXPECT_TRUE(out[5].starts_with("b2   ")) << out[5];
  EXPECT_EQ(out[6], "Current layer:  \"0\"");
  EXPECT_EQ(out[3],
            "A                        On Thawed Unlocked         White      Continuous     Default");
}

TEST(LayerPrompt, ValuesEachPromptRefusesOrTakes) {
  struct Case {
    std::string script;    // after "-layer "
    std::string refusal;   // printed; empty when the value is taken
    std::string check;     // what layer 0 then holds
  };
  const std::string colour = "Enter a color name or a number from 1 to 255.";
  const std::string weight = "Enter a lineweight from 0.0mm to 2.11mm.";
  const std::string transparency = "Enter a transparency value from 0 to 90.";
  const std::vector<Case> cases{
      {"color red\n", "", "color Red"},
      {"color 0\n", colour, ""},
      {"color 256\n", colour, ""},
      {"color bylayer\n", colour, ""},
      {"color t 12,34,56\n", "", "color 12,34,56"},
      {"color t 7\n", "Enter three values from 0 to 255, separated by commas.", ""},
      {"lw 0.26mm\n", "", "lw 0.25 mm"},
      {"lw 0.22\n", "", "lw 0.20 mm"},
      {"lw 0.11\n", "", "lw 0.09 mm"},
      {"lw 1.03\n", "", "lw 1.00 mm"},
      {"lw 0\n", "", "lw 0.00 mm"},
      {"lw 0.5mmmm\n", "", "lw 0.50 mm"},
      {"lw 2.12\n", weight, ""},
      {"lw -0.5\n", weight, ""},
      {"lw 0.25MM\n", weight, ""},
      {"tr +45\n", "", "tr 45"},
      {"tr \n", "", "tr 0"},
      {"tr 91\n", transparency, ""},
      {"tr 45%\n", transparency, ""},
      {"tr 4.5\n", transparency, ""},
      {"tr -1\n", transparency, ""},
  };
  for (const Case& c : cases) {
    Session s = session_with_layers();
    const auto out = typed(s, "-layer " + c.script + "\n\n\n");
    if (!c.refusal.empty()) {
      EXPECT_TRUE(has_line(out, c.refusal)) << c.script << joined(out);
      continue;
    }
    const doc::Layer* zero = layer(s, "0");
    std::string got;
    if (c.check.starts_with("color")) got = "color " + ovik::colour::color_name(zero->color);
    if (c.check.starts_with("lw")) got = "lw " + doc::lineweight_name(zero->lineweight);
    if (c.check.starts_with("tr")) got = "tr " + std::to_string(zero->transparency);
    EXPECT_EQ(got, c.check) << c.script << joined(out);
  }
}

TEST(LayerPrompt, MakeSetRenameAndToolMessages) {
  Session s = session_with_layers();
  auto out = typed(s, "-layer make a\n\n");
  EXPECT_EQ(clayer(s), "A");
  (void)typed(s, "-layer make Fresh\n\n");
  EXPECT_EQ(clayer(s), "Fresh");
  out = typed(s, "-layer set nosuch\n\n");
  EXPECT_TRUE(has_line(out, "Cannot find layer \"nosuch\".")) << joined(out);
  out = typed(s, "-layer rename 0 X\n\n");
  EXPECT_TRUE(has_line(out, "cannot rename layer 0 or Defpoints")) << joined(out);
  (void)typed(s, "-layer rename b1 Beams\n\n");
  EXPECT_NE(layer(s, "Beams"), nullptr);
  out = typed(s, "-layer ltype nosuch\n\n");
  EXPECT_TRUE(has_line(out, "Linetype \"nosuch\" is not loaded. Load it with the LINETYPE command.")) << joined(out);
  out = typed(s, "-layer mat\n\n");
  EXPECT_TRUE(has_line(out, "-LAYER MATerial is not available yet.")) << joined(out);
  // Enter at the line-type prompt asks for Continuous, unloaded here: layer.set's message,
  // prefixed by the layer.
  doc::Drawing& d = **active_drawing_mut(s);
  std::erase_if(d.linetypes.records_mut(), [](const doc::Linetype& lt) { return lt.name == "Continuous"; });
  out = typed(s, "-layer ltype\n\n\n");
  EXPECT_TRUE(has_line(out, "Layer \"Fresh\": linetype `Continuous` is not loaded (load it with LINETYPE)"))
      << joined(out);
}

TEST(LayerStatePrompt, SaveRestoreEditRenameDelete) {
  Session s = session_with_layers();
  // Save with Plot toggled: 2039 stored, and the next Save starts from it.
  auto out = typed(s, "-layer a s One\np\n\n\n\n");
  ASSERT_EQ(drawing(s).layer_states.size(), 1u) << joined(out);
  EXPECT_EQ(drawing(s).layer_states[0].mask, 2039u);
  EXPECT_EQ(s.settings->profile.layerStateMask, 2039u);
  out = typed(s, "-layer a s Two\n\n\n\n");
  EXPECT_TRUE(has_line(out, "Plot                No")) << joined(out);
  EXPECT_EQ(drawing(s).layer_states[1].mask, 2039u);

  // Restore turns layer A back on.
  ASSERT_TRUE(execute_action(s, "layer.set", {{"name", "A"}, {"on", false}}));
  (void)typed(s, "-layer a r one\n\n\n");
  EXPECT_TRUE(layer(s, "A")->on);

  // Edit toggling twice leaves the drawing untouched.
  const auto before = active_slot(s)->drawing;
  (void)typed(s, "-layer a e one c c\n\n\n\n");
  EXPECT_EQ(active_slot(s)->drawing, before);
  (void)typed(s, "-layer a e one c\n\n\n\n");
  EXPECT_EQ(drawing(s).layer_states[0].mask, 2039u ^ 32u);

  // Unknown names ask again; Enter goes back to the options.
  out = typed(s, "-layer a d nosuch\n\n\n\n");
  EXPECT_TRUE(has_line(out, "Unknown layer state name.")) << joined(out);

  EXPECT_FALSE(command_active(s));
  // Rename to a taken name, to an invalid one, then for real.
  out = typed(s, "-layer a n one\nTWO\n\n\n");
  EXPECT_TRUE(has_line(out, "Layer state could not be renamed.")) << joined(out);
  EXPECT_TRUE(has_line(out, "TWO already exists.")) << joined(out);
  out = typed(s, "-layer a n one\na/b\n\n\n");
  EXPECT_TRUE(has_line(out, "\"a/b\" is an invalid layer state name.")) << joined(out);
  EXPECT_EQ(drawing(s).layer_states[0].name, "One");
  (void)typed(s, "-layer a n one\nUno\n\n\n");
  EXPECT_EQ(drawing(s).layer_states[0].name, "Uno");

  // Save under an existing or invalid name asks again.
  out = typed(s, "-layer a s uno\na/b\n\n\n\n");
  EXPECT_TRUE(has_line(out, "Layer state \"uno\" already exists.")) << joined(out);
  EXPECT_TRUE(has_line(out, "\"a/b\" is an invalid layer state name.")) << joined(out);

  // The listing is sorted ignoring case.
  ASSERT_TRUE(execute_action(s, "layerstate.save", {{"name", "alpha"}}));
  out = typed(s, "-layer a ?\n\n\n");
  const auto at = std::find(out.begin(), out.end(), "Layer state");
  ASSERT_NE(at, out.end()) << joined(out);
  ASSERT_GE(out.end() - at, 5);
  EXPECT_EQ(*(at + 1), std::string(29, '-'));
  EXPECT_EQ(*(at + 2), "alpha");
  EXPECT_EQ(*(at + 3), "Two");
  EXPECT_EQ(*(at + 4), "Uno");

  (void)typed(s, "-layer a d two\n\n\n");
  EXPECT_EQ(drawing(s).layer_states.size(), 2u);
  out = typed(s, "-layer a ex\n\n\n");
  EXPECT_TRUE(has_line(out, "-LAYER stAte EXport is not available yet.")) << joined(out);
  EXPECT_FALSE(command_active(s));
}

TEST(LayerNameRules, WildcardsAndWeights) {
  struct Match {
    const char* pattern;
    std::string text;
    bool matches;
  };
  std::string long_text(4095, 'a');
  long_text += 'x';
  long_text += std::string(904, 'y');
  const std::vector<Match> cases{
      {"A*", "abc", true},      {"A*", "A", true},        {"?", "", false},         {"L#", "l5", true},
      {"L#", "lx", false},      {"L#", "l#", false},      {"*-*", "wall-1", true},  {"Wall", "WALL", true},
      {"", "", true},           {"", "a", false},         {"*", "", true},          {"a*b*c", "aXbYbZc", true},
      {"a*b", "aXbY", false},   {"\xC3\x89*", "\xC3\xA9t\xC3\xA9", true},        {"*x", long_text, true},
      {"*y", long_text, false}, {"\xD0\x94*", "\xD0\xB4\xD0\xBE\xD0\xBC", true},
  };
  for (const Match& c : cases) EXPECT_EQ(wildcard_match(c.pattern, c.text), c.matches) << c.pattern << " / " << c.text.size();
  const std::string many(1030, '?');
  EXPECT_TRUE(wildcard_match(many, std::string(1024, 'z')));

  for (const auto& [mm, snapped] : std::vector<std::pair<double, double>>{
           {0.26, 0.25}, {0.22, 0.20}, {0.11, 0.09}, {1.03, 1.00}, {0.0, 0.0}, {2.11, 2.11}, {0.07, 0.05}})
    EXPECT_DOUBLE_EQ(snap_lineweight_mm(mm), snapped) << mm;
}

}  // namespace layer_prompts_tests
