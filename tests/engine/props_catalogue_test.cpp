#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "engine/cmd/props/registrar.hpp"
#include "engine/command/actions.hpp"
#include "engine/command/cmdline.hpp"
#include "engine/command/registry.hpp"
#include "engine/command/state.hpp"
#include "engine/session/session.hpp"
#include "session_test_util.hpp"

namespace {

using namespace ovik::engine;
using nlohmann::json;

const std::vector<std::string> kPropsIds = {
    "properties", "properties.set", "chprop", "change", "properties.describe", "matchprop", "color", "linetype",
    "hatch.patterns", "-linetype", "lweight", "ltscale", "units", "-units", "thickness", "limits", "style",
    "style.list", "style.rename", "style.delete", "style.current", "dimstyle", "dimstyle.dimension",
    "dimstyle.list", "dimstyle.rename", "dimstyle.delete", "dimstyle.current", "dimstyle.override", "tablestyle",
    "mleaderstyle", "ddptype", "rename"};

TEST(PropsCatalogue, ThirtyTwoDescriptorsInOrderWithTheirFlags) {
  const std::vector<ActionDescriptor> list = register_properties_commands();
  ASSERT_EQ(list.size(), kPropsIds.size());
  const std::vector<std::string> read_only = {"properties", "properties.describe", "hatch.patterns", "style.list",
                                              "dimstyle.list"};
  const std::vector<std::string> interactive = {"chprop", "change", "matchprop", "-linetype", "ltscale",
                                                "-units", "thickness", "rename"};
  Session none = new_session();
  for (std::size_t i = 0; i < list.size(); ++i) {
    const ActionDescriptor& d = list[i];
    EXPECT_EQ(d.id, kPropsIds[i]);
    EXPECT_FALSE(d.shortcut) << d.id;
    const bool ro = std::find(read_only.begin(), read_only.end(), d.id) != read_only.end();
    EXPECT_EQ(d.edits_drawing, !ro) << d.id;
    EXPECT_EQ(d.transparent, d.id == "thickness") << d.id;
    const bool machine = std::find(interactive.begin(), interactive.end(), d.id) != interactive.end();
    EXPECT_EQ(static_cast<bool>(d.factory), machine) << d.id;
    EXPECT_EQ(d.availability(none).has_value(), d.id == "hatch.patterns") << d.id;
  }
  // The registry keeps the family's order.
  const auto& all = all_actions();
  const auto first = std::find_if(all.begin(), all.end(), [](const ActionDescriptor& d) { return d.id == "properties"; });
  ASSERT_NE(first, all.end());
  ASSERT_LE(static_cast<std::size_t>(all.end() - first), all.size());
  for (std::size_t i = 0; i < kPropsIds.size(); ++i) EXPECT_EQ((first + i)->id, kPropsIds[i]);
}

TEST(PropsCatalogue, NamesAndCommandsNotBuiltYet) {
  EXPECT_EQ(resolve_action_name("ch"), "properties");
  EXPECT_EQ(resolve_action_name("PR"), "properties");
  EXPECT_EQ(resolve_action_name("colour"), "color");
  EXPECT_EQ(find_action("LTSCALE")->id, "ltscale");

  Session s = engine_test::session_with_drawing();
  // "-ch" is CHANGE's own alias, not PROPERTIES written with a dash.
  auto change = submit_line(s, "-ch");
  ASSERT_FALSE(change);
  EXPECT_EQ(change.error().to_string(), "CHANGE is not available yet.");
  auto units = submit_line(s, "-un");
  ASSERT_TRUE(units) << units.error().to_string();
  ASSERT_TRUE(s.command->active_command);
  EXPECT_EQ(s.command->active_command->machine->machine_name(), "-UNITS");

  Session t = engine_test::session_with_drawing();
  auto style = execute_action(t, "style", json::object());
  ASSERT_FALSE(style);
  EXPECT_EQ(style.error().to_string(), "`style` is not available yet");
  Session none = new_session();
  auto patterns = execute_action(none, "hatch.patterns", json::object());
  ASSERT_FALSE(patterns);
  EXPECT_EQ(patterns.error().to_string(), "`hatch.patterns` is not available yet");
  auto ltscale = execute_action(none, "ltscale", json{{"scale", 2}});
  ASSERT_FALSE(ltscale);
  EXPECT_EQ(ltscale.error().to_string(), "command `ltscale` is not available right now: no drawing open");
}

}  // namespace
