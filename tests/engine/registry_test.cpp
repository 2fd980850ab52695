#include "engine/command/registry.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <set>

#include "engine/command/command_aliases.hpp"
#include "engine/command/gate.hpp"
#include "engine/session/session.hpp"
#include "session_test_util.hpp"

namespace {

using namespace ovik::engine;

std::vector<ActionDescriptor> late_registrar() { return {}; }

TEST(Registry, FindsByIdIgnoringCaseButNotByAlias) {
  const ActionDescriptor* a = find_action("cmdb");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(find_action("CMDB"), a);
  EXPECT_EQ(find_action("CmdB"), a);
  EXPECT_EQ(find_action("cb"), nullptr);
  EXPECT_EQ(find_action("cmd"), nullptr);  // no prefix matching
  // Built once: the same list every time, and no registrar joins afterwards.
  EXPECT_EQ(&all_actions(), &all_actions());
  EXPECT_FALSE(add_action_registrar(late_registrar));
  EXPECT_FALSE(set_family_registrars(FamilyRegistrars{}));
}

TEST(Registry, ResolvesNamesThroughIdsAliasesAndTheUserTable) {
  EXPECT_EQ(resolve_action_name("CB"), "cmdb");
  EXPECT_EQ(resolve_action_name("TA"), "tadd");
  EXPECT_EQ(resolve_action_name("Bogus"), "bogus");

  replace_command_aliases({{"zz", "cmda"}, {"cmdb", "tadd"}, {"cb", "cmda"}});
  EXPECT_EQ(resolve_action_name("ZZ"), "cmda");
  EXPECT_EQ(resolve_action_name("cmdb"), "cmdb");  // an id wins over the user table
  EXPECT_EQ(resolve_action_name("cb"), "cmda");    // the user table wins over built-in aliases
  replace_command_aliases({});
  EXPECT_EQ(resolve_action_name("zz"), "zz");
}

TEST(Registry, CatalogueEntriesKeepTheirKeyOrder) {
  Session s = new_session();
  const ActionDescriptor* tadd = find_action("tadd");
  ASSERT_NE(tadd, nullptr);
  const nlohmann::ordered_json disabled = catalog_entry_json(catalog_entry(*tadd, s));
  EXPECT_EQ(disabled.dump(),
            R"({"id":"tadd","label":"Test Add","menu":["Test","Add"],"shortcut":"Cmd+T","aliases":["ta"],)"
            R"("params":"{at: [x, y]} -> {handle}","interactive":false,"enabled":false,)"
            R"("disabledReason":"no drawing open"})");

  start_new_drawing(s, false);
  const nlohmann::ordered_json enabled = catalog_entry_json(catalog_entry(*find_action("cmda"), s));
  EXPECT_EQ(enabled.dump(),
            R"({"id":"cmda","label":"Command A","menu":[],"shortcut":null,"aliases":[],"params":"",)"
            R"("interactive":true,"enabled":true})");

  // The selection check: an open drawing is not enough.
  const CatalogEntry needs = catalog_entry(*find_action("tselreq"), s);
  EXPECT_FALSE(needs.enabled);
  EXPECT_EQ(needs.disabled_reason, "nothing selected");

  const nlohmann::ordered_json all = command_catalog_json(s);
  ASSERT_EQ(all.size(), all_actions().size());
  EXPECT_EQ(all.back()["id"], all_actions().back().id);
}

TEST(Registry, AutomationClassificationListsAreDisjoint) {
  const CommandClassification& lists = command_classification();
  EXPECT_EQ(lists.checks_paths.size(), 59u);
  EXPECT_EQ(lists.reaches_no_file.size(), 453u);
  std::set<std::string_view> all(lists.checks_paths.begin(), lists.checks_paths.end());
  all.insert(lists.reaches_no_file.begin(), lists.reaches_no_file.end());
  EXPECT_EQ(all.size(), 512u);
  EXPECT_TRUE(all.contains("open") && all.contains("line") && all.contains("constraints.dof"));
  EXPECT_FALSE(all.contains("drawingrecovery"));
}

}  // namespace
