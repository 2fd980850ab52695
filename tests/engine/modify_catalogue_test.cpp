// The modify family as the action registry lists it: eighteen commands in their order, with
// their titles, menus, aliases and argument texts, and which of them are built.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "engine/cmd/modify/catalogue.hpp"
#include "engine/command/actions.hpp"
#include "engine/command/cmdline.hpp"
#include "engine/command/registry.hpp"
#include "engine/command/state.hpp"
#include "session_test_util.hpp"

namespace modify_catalogue_tests {

using namespace ovik::engine;
using Texts = std::vector<std::string_view>;

// Characters, not bytes: the arrow of some texts is one character.
std::size_t characters(std::string_view text) {
  std::size_t n = 0;
  for (unsigned char c : text) n += (c & 0xC0) != 0x80;
  return n;
}

TEST(ModifyCatalogue, EighteenCommandsInOrder) {
  struct Row {
    std::string_view id, title;
    Texts menu, aliases;
    std::size_t params;  // characters of the argument text
    bool built;          // the automation face is there
  };
  const Row rows[] = {
      {"extrim", "Extended Trim", {"Tools", "Additional Tools", "Extended Trim"}, {}, 233, true},
      {"erase", "Erase", {"Modify", "Erase"}, {"e", "delete"}, 38, true},
      {"oops", "Oops", {}, {}, 62, true},
      {"move", "Move", {"Modify", "Move"}, {"m"}, 53, true},
      {"copy", "Copy", {"Modify", "Copy"}, {"co", "cp"}, 47, true},
      {"rotate", "Rotate", {"Modify", "Rotate"}, {"ro"}, 53, true},
      {"scale", "Scale", {"Modify", "Scale"}, {"sc"}, 78, true},
      {"mirror", "Mirror", {"Modify", "Mirror"}, {"mi"}, 32, true},
      {"stretch", "Stretch", {"Modify", "Stretch"}, {"s"}, 83, false},
      {"offset", "Offset", {"Modify", "Offset"}, {"o"}, 73, false},
      {"trim", "Trim", {"Modify", "Trim"}, {"tr"}, 625, true},
      {"extend", "Extend", {"Modify", "Extend"}, {"ex"}, 437, true},
      {"fillet", "Fillet", {"Modify", "Fillet"}, {"f"}, 97, true},
      {"chamfer", "Chamfer", {"Modify", "Chamfer"}, {"cha"}, 118, true},
      {"explode", "Explode", {"Modify", "Explode"}, {"x"}, 10, true},
      {"break", "Break", {"Modify", "Break"}, {"br"}, 104, false},
      {"breakatpoint", "Break At Point", {"Modify", "Break At Point"}, {}, 72, false},
      {"join", "Join", {"Modify", "Join"}, {"j"}, 94, false},
  };
  const std::vector<ActionDescriptor> list = register_modify_commands();
  ASSERT_EQ(list.size(), std::size(rows));
  EXPECT_EQ(list.capacity(), 18u);
  for (std::size_t i = 0; i < list.size(); ++i) {
    const ActionDescriptor& d = list[i];
    const Row& r = rows[i];
    EXPECT_EQ(d.id, r.id);
    EXPECT_EQ(d.title, r.title) << r.id;
    EXPECT_EQ(d.menu, r.menu) << r.id;
    EXPECT_EQ(d.aliases, r.aliases) << r.id;
    EXPECT_EQ(characters(d.params), r.params) << r.id << ": " << d.params;
    EXPECT_TRUE(d.edits_drawing) << r.id;
    EXPECT_FALSE(d.transparent) << r.id;
    EXPECT_FALSE(d.shortcut) << r.id;
    EXPECT_TRUE(d.availability) << r.id;
    EXPECT_EQ(static_cast<bool>(d.handler), r.built) << r.id;
    // Every command but OOPS has a machine (the later ones answer that they are not there yet).
    EXPECT_EQ(static_cast<bool>(d.factory), r.id != "oops") << r.id;
  }
  EXPECT_EQ(list[1].params, "{handles?: [hex]} (default: selection)");
  EXPECT_EQ(list[6].params, "{handles?, base: [x,y] or [x,y,z] (default Z: ELEVATION), factor, copy?: bool}");
  EXPECT_EQ(list[9].params, R"({handle, distance, side: [x,y], erase?: bool, layer?: "source"|"current"})");
}

TEST(ModifyCatalogue, EveryCommandNeedsADrawing) {
  Session none = new_session();
  const nlohmann::ordered_json listed = command_catalog_json(none);
  for (const ActionDescriptor& d : register_modify_commands()) {
    const auto entry = std::find_if(listed.begin(), listed.end(), [&](const auto& e) { return e["id"] == d.id; });
    ASSERT_NE(entry, listed.end()) << d.id;
    EXPECT_EQ((*entry)["enabled"], false) << d.id;
    EXPECT_EQ((*entry)["disabledReason"], "no drawing open") << d.id;
    EXPECT_EQ((*entry)["interactive"], d.id != "oops") << d.id;
    Session s = new_session();
    EXPECT_FALSE(submit_line(s, d.id)) << d.id;
    EXPECT_FALSE(s.command->active_command) << d.id;
  }
}

// OOPS has no machine: typed, it runs its tool at once.
TEST(ModifyCatalogue, OopsRunsWithoutAPrompt) {
  Session s = engine_test::session_with_drawing();
  ASSERT_TRUE(submit_line(s, "oops"));
  EXPECT_FALSE(s.command->active_command);
  EXPECT_EQ(resolve_action_name("OOPS"), "oops");
}

}  // namespace modify_catalogue_tests
