#include <gtest/gtest.h>

#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>
#include <vector>

#include "base/strings.hpp"
#include "engine/cmd/draw/catalogue.hpp"
#include "engine/command/actions.hpp"
#include "engine/command/cmdline.hpp"
#include "engine/command/registry.hpp"
#include "engine/command/state.hpp"
#include "engine/session/document.hpp"
#include "engine/session/session.hpp"
#include "session_test_util.hpp"

namespace {

using namespace ovik::engine;

const std::vector<std::string> kDrawCatalogueIds = {
    "line", "pline", "circle", "arc", "rectang", "polygon", "ellipse", "point", "point.multiple", "xline", "ray",
    "spline", "donut", "solid", "text", "mtext",
    // the variant registrar
    "arc.sce", "arc.sca", "arc.scl", "arc.sea", "arc.sed", "arc.ser", "arc.cse", "arc.csa", "arc.csl",
    "arc.continue", "circle.cd", "circle.2p", "circle.3p", "circle.ttr", "circle.ttt", "ellipse.axis",
    "ellipse.arc", "divide", "measure", "revcloud", "revcloud.polygonal", "revcloud.freehand", "wipeout", "3dpoly",
    "helix", "spline.cv", "centermark", "centerline", "mline", "mlstyle", "mledit", "breakline"};

// The tools with an automation handler so far.
bool tool_built(std::string_view id) {
  static const std::vector<std::string_view> kBuilt = {
      "line",    "pline",   "circle",  "arc",     "point",   "point.multiple", "ray",     "donut",
      "solid",   "arc.sce", "arc.sca", "arc.scl", "arc.sea", "arc.sed",        "arc.ser", "arc.cse",
      "arc.csa", "arc.csl", "arc.continue", "circle.cd", "circle.2p", "circle.3p", "circle.ttr", "circle.ttt", "rectang", "polygon", "ellipse", "ellipse.axis", "ellipse.arc", "xline",
      "spline",  "text",    "divide",  "measure", "revcloud", "revcloud.polygonal", "revcloud.freehand"};
  return std::find(kBuilt.begin(), kBuilt.end(), id) != kBuilt.end();
}

TEST(DrawCatalogue, RegistrarsGiveTheFortyEightToolsInOrder) {
  const std::vector<ActionDescriptor> base = register_draw_commands();
  const std::vector<ActionDescriptor> variants = register_draw_variant_commands();
  ASSERT_EQ(base.size(), 16u);
  ASSERT_EQ(variants.size(), 32u);
  std::vector<std::string> ids;
  for (const auto* list : {&base, &variants}) {
    for (const ActionDescriptor& d : *list) {
      ids.emplace_back(d.id);
      EXPECT_FALSE(d.shortcut) << d.id;
      EXPECT_TRUE(d.edits_drawing) << d.id;
      EXPECT_FALSE(d.transparent) << d.id;
      EXPECT_TRUE(d.availability) << d.id;
      // Only the tools built so far have a handler.
      const bool built = tool_built(d.id);
      EXPECT_EQ(static_cast<bool>(d.handler), built) << d.id;
      EXPECT_EQ(static_cast<bool>(d.factory), d.id != "mlstyle") << d.id;
      EXPECT_FALSE(d.params.empty()) << d.id;
    }
  }
  EXPECT_EQ(ids, kDrawCatalogueIds);

  const std::vector<ActionDescriptor> breakline = register_breakline_command();
  ASSERT_EQ(breakline.size(), 1u);
  EXPECT_EQ(breakline[0].id, "breakline");
  EXPECT_EQ(breakline[0].menu, (std::vector<std::string_view>{"Tools", "Additional Tools", "Break-line Symbol"}));
}

TEST(DrawCatalogue, CatalogueWithoutAndWithADrawing) {
  Session none = new_session();
  const nlohmann::ordered_json listed = command_catalog_json(none);
  auto first = std::find_if(listed.begin(), listed.end(), [](const auto& e) { return e["id"] == "line"; });
  ASSERT_NE(first, listed.end());
  ASSERT_GE(listed.end() - first, 48);
  for (std::size_t i = 0; i < kDrawCatalogueIds.size(); ++i) {
    const auto& entry = *(first + static_cast<std::ptrdiff_t>(i));
    EXPECT_EQ(entry["id"], kDrawCatalogueIds[i]);
    EXPECT_EQ(entry["enabled"], false) << kDrawCatalogueIds[i];
    EXPECT_EQ(entry["disabledReason"], "no drawing open") << kDrawCatalogueIds[i];
    EXPECT_EQ(entry["interactive"], kDrawCatalogueIds[i] != "mlstyle") << kDrawCatalogueIds[i];
  }

  const auto rectang = std::find_if(first, listed.end(), [](const auto& e) { return e["id"] == "rectang"; });
  EXPECT_EQ(rectang->dump(),
            R"({"id":"rectang","label":"Rectangle","menu":["Draw","Rectangle"],"shortcut":null,"aliases":["rec","rectangle"],)"
            R"("params":"{p1, p2 | dimensions: [l, w] (p2 picks the quadrant) | area + length|breadth (the outline )"
            R"(encloses it, cut corners included), rotation? (deg), fillet? (wins over a chamfer), chamfer?: [d1, d2], )"
            R"(width?, elevation?, thickness?, center?: bool (p1 is the centre, not a corner; the size spans it )"
            R"(evenly)}","interactive":true,"enabled":false,"disabledReason":"no drawing open"})");

  // With a drawing open, the tools without a handler are still not enabled, and say why.
  Session open = engine_test::session_with_drawing();
  const nlohmann::ordered_json enabled = command_catalog_json(open);
  first = std::find_if(enabled.begin(), enabled.end(), [](const auto& e) { return e["id"] == "line"; });
  ASSERT_GE(enabled.end() - first, 48);
  for (std::size_t i = 0; i < kDrawCatalogueIds.size(); ++i) {
    const auto& entry = *(first + static_cast<std::ptrdiff_t>(i));
    const std::string& id = kDrawCatalogueIds[i];
    const bool built = tool_built(id);
    EXPECT_EQ(entry["enabled"], built) << id;
    EXPECT_EQ(entry.contains("disabledReason"), !built) << id;
    if (!built) EXPECT_EQ(entry["disabledReason"], "not available yet") << id;
  }
  const auto circle = std::find_if(enabled.begin(), enabled.end(), [](const auto& e) { return e["id"] == "circle"; });
  ASSERT_NE(circle, enabled.end());
  EXPECT_EQ(circle->dump(),
            R"({"id":"circle","label":"Circle","menu":["Draw","Circle","Center, Radius"],"shortcut":null,)"
            R"("aliases":["c"],"params":"{center, radius} | {center, diameter} | {p1, p2} | {p1, p2, p3}",)"
            R"("interactive":true,"enabled":true})");
}

TEST(DrawCatalogue, CommandLineNamesAndAliases) {
  const std::pair<std::string_view, std::string_view> names[] = {
      {"l", "line"},       {"c", "circle"},  {"rec", "rectang"},    {"rectangle", "rectang"}, {"doughnut", "donut"},
      {"do", "donut"},     {"t", "mtext"},   {"mt", "mtext"},       {"-mledit", "mledit"},    {"ml", "mline"},
      {"3p", "3dpoly"},    {"div", "divide"}, {"me", "measure"},    {"DT", "text"},           {"pl", "pline"},
  };
  for (const auto& [typed, id] : names) EXPECT_EQ(resolve_action_name(typed), id) << typed;

  for (const ActionDescriptor& d : register_draw_variant_commands()) {
    const bool has_alias = d.id == "divide" || d.id == "measure" || d.id == "3dpoly" || d.id == "mline" ||
                           d.id == "mledit";
    EXPECT_EQ(!d.aliases.empty(), has_alias) << d.id;
  }
  for (std::string_view id : {"point.multiple", "ray"}) EXPECT_TRUE(find_action(id)->aliases.empty()) << id;
}

// Every draw tool whose machine is built starts it under its own name; the others answer that
// they are not available yet.
TEST(DrawCatalogue, FactoriesStartTheirMachinesUnderTheirNames) {
  const std::pair<std::string_view, std::string_view> started[] = {
      {"line", "LINE"},          {"pline", "PLINE"},       {"circle", "CIRCLE"},      {"arc", "ARC"},
      {"point", "POINT"},        {"point.multiple", "POINT"}, {"ray", "RAY"},        {"donut", "DONUT"},
      {"solid", "SOLID"},        {"arc.sce", "ARC"},       {"arc.csl", "ARC"},        {"arc.continue", "ARC"},
      {"circle.cd", "CIRCLE"},   {"circle.2p", "CIRCLE"},  {"circle.3p", "CIRCLE"},   {"circle.ttr", "CIRCLE"},
      {"circle.ttt", "CIRCLE"},  {"rectang", "RECTANG"},  {"polygon", "POLYGON"},
      {"ellipse", "ELLIPSE"},    {"ellipse.axis", "ELLIPSE"}, {"ellipse.arc", "ELLIPSE"},
      {"xline", "XLINE"},        {"spline", "SPLINE"},    {"spline.cv", "SPLINE"},   {"text", "TEXT"},
      {"divide", "DIVIDE"},      {"measure", "MEASURE"},  {"revcloud", "REVCLOUD"},  {"revcloud.polygonal", "REVCLOUD"},
      {"revcloud.freehand", "REVCLOUD"},
  };
  for (const auto& [id, name] : started) {
    Session s = engine_test::session_with_drawing();
    const ActionDescriptor* d = find_action(id);
    ASSERT_NE(d, nullptr) << id;
    ASSERT_TRUE(d->factory) << id;
    auto machine = d->factory(s);
    ASSERT_TRUE(machine) << id << ": " << machine.error().to_string();
    EXPECT_EQ((*machine)->machine_name(), name) << id;
  }
  for (std::string_view id : {"mtext", "wipeout", "3dpoly"}) {
    Session s = engine_test::session_with_drawing();
    auto machine = find_action(id)->factory(s);
    ASSERT_FALSE(machine) << id;
    EXPECT_EQ(machine.error().to_string(), fmt::format("{} is not available yet.", ovik::base::to_ascii_upper(id)));
  }
}

TEST(DrawCatalogue, ToolsNotBuiltYetSaySo) {
  Session s = engine_test::session_with_drawing();
  const auto before = s.documents[0].drawing;

  // The control-vertex tool is not built, though its command is.
  auto tool = execute_action(s, "spline.cv", nlohmann::json::object());
  ASSERT_FALSE(tool);
  EXPECT_EQ(tool.error(), failed("`spline.cv` is not available yet"));

  auto typed = submit_line(s, "wipeout");
  ASSERT_FALSE(typed);
  EXPECT_EQ(typed.error().to_string(), "WIPEOUT is not available yet.");
  EXPECT_FALSE(s.command->active_command);

  auto style = execute_action(s, "mlstyle", nlohmann::json::object());
  ASSERT_FALSE(style);
  EXPECT_EQ(style.error().to_string(), "`mlstyle` is not available yet");
  EXPECT_EQ(s.documents[0].drawing, before);

  // Without a drawing the availability check answers first.
  Session none = new_session();
  auto closed = execute_action(none, "line", nlohmann::json::object());
  ASSERT_FALSE(closed);
  EXPECT_EQ(closed.error().to_string(), "command `line` is not available right now: no drawing open");
}

}  // namespace
