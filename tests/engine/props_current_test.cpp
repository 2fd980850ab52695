#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

#include "doc/drawing.hpp"
#include "doc/header.hpp"
#include "engine/cmd/layer/names.hpp"
#include "engine/cmd/props/current.hpp"
#include "engine/cmd/props/units.hpp"
#include "engine/command/actions.hpp"
#include "engine/command/cmdline.hpp"
#include "engine/command/state.hpp"
#include "engine/document/edit.hpp"
#include "engine/document/props.hpp"
#include "engine/session/output.hpp"
#include "engine/session/document.hpp"
#include "engine/session/session.hpp"
#include "session_test_util.hpp"

namespace {

using namespace ovik::engine;
using nlohmann::json;
using ovik::doc::header_var;

const ovik::doc::Drawing& drawing(const Session& s) { return *active_drawing(s); }

std::optional<std::int64_t> header_int_of(const Session& s, std::string_view name) {
  const ovik::doc::HeaderValue* v = header_var(drawing(s).header, name);
  return v ? ovik::doc::header_value_as_int(*v) : std::nullopt;
}

TEST(PropsLayerNames, LayerNameRule) {
  for (const char* good : {"0", "Walls", " spaced ", "Ébauche", "a-b_c.d"}) EXPECT_TRUE(valid_layer_name(good)) << good;
  const std::string too_long(256, 'x');
  std::string two_byte;
  for (int i = 0; i < 128; ++i) two_byte += "é";
  for (const std::string& bad : {std::string(""), std::string("   "), std::string("a/b"), std::string("*X"),
                                 std::string("a\tb"), std::string("a\xC2\x85" "b"), std::string("x=y"), too_long,
                                 two_byte}) {
    EXPECT_FALSE(valid_layer_name(bad)) << bad;
  }
}

TEST(PropsLayerNames, LineweightFromJson) {
  const auto mm100 = [](std::uint16_t n) { return std::optional<ovik::doc::Lineweight>(ovik::doc::LineweightMm100{n}); };
  EXPECT_EQ(lineweight_from_json(json(0.25)), mm100(25));
  EXPECT_EQ(lineweight_from_json(json(0.125)), mm100(13));
  EXPECT_EQ(lineweight_from_json(json(5)), mm100(211));
  EXPECT_EQ(lineweight_from_json(json("0.35 mm")), mm100(35));
  EXPECT_EQ(lineweight_from_json(json("0.5mmmm")), mm100(50));
  EXPECT_EQ(lineweight_from_json(json("BYBLOCK")), std::optional<ovik::doc::Lineweight>(ovik::doc::LineweightByBlock{}));
  EXPECT_EQ(lineweight_from_json(json("Default")), std::optional<ovik::doc::Lineweight>(ovik::doc::LineweightDefault{}));
  // A negative weight is refused, not stored as 0.00 mm.
  for (const json& bad : {json(-0.5), json(-1), json("-1"), json("thin"), json(" bylayer"), json(true), json()}) {
    EXPECT_FALSE(lineweight_from_json(bad)) << bad.dump();
  }
}

TEST(PropsCurrent, ColorArgumentAndCurrentColour) {
  Session s = engine_test::session_with_drawing();
  ASSERT_TRUE(execute_action(s, "color", json{{"color", 0}}));
  EXPECT_EQ(header_int_of(s, "CECOLOR"), 0);
  ASSERT_TRUE(execute_action(s, "color", json{{"color", 256}}));
  EXPECT_EQ(header_int_of(s, "CECOLOR"), 256);
  ASSERT_TRUE(execute_action(s, "color", json{{"color", "255,0,0"}}));
  EXPECT_EQ(header_int_of(s, "CECOLOR"), 1);
  EXPECT_EQ(header_int_of(s, "CECOLOR_RGB"), 16711680);
  EXPECT_EQ(current_color_value(drawing(s)), "RGB:255,0,0");
  ASSERT_TRUE(execute_action(s, "color", json{{"color", "3"}}));
  EXPECT_EQ(header_var(drawing(s).header, "CECOLOR_RGB"), nullptr);
  EXPECT_EQ(current_color_value(drawing(s)), "3");

  const auto before = s.documents[0].drawing;
  for (const json& bad : {json::parse("257"), json::parse("-1"), json::parse("7.5"), json::parse("1.0"),
                          json::parse("1e1"), json("no colour"), json::array({1, 2, 3}), json()}) {
    auto r = execute_action(s, "color", json{{"color", bad}});
    ASSERT_FALSE(r) << bad.dump();
    EXPECT_EQ(r.error(), invalid_params("color", "`color` is required")) << bad.dump();
  }
  EXPECT_FALSE(execute_action(s, "color", json::array()));
  EXPECT_EQ(s.documents[0].drawing, before);
}

TEST(PropsCurrent, LineweightScaleAndThicknessTools) {
  Session s = engine_test::session_with_drawing();
  struct Case {
    json value;
    std::int64_t stored;
  };
  for (const Case& c : {Case{0.25, 25}, Case{0.254, 25}, Case{0.125, 13}, Case{5, 211}, Case{"BYLAYER", -1},
                        Case{"byblock", -2}, Case{"Default", -3}}) {
    ASSERT_TRUE(execute_action(s, "lweight", json{{"lineweight", c.value}})) << c.value.dump();
    EXPECT_EQ(header_int_of(s, "CELWEIGHT"), c.stored) << c.value.dump();
  }
  for (const json& bad : {json("0.25"), json(-1), json(""), json(true)}) {
    auto r = execute_action(s, "lweight", json{{"lineweight", bad}});
    ASSERT_FALSE(r) << bad.dump();
    EXPECT_EQ(r.error(), invalid_params("lweight", "bad lineweight")) << bad.dump();
  }
  EXPECT_EQ(execute_action(s, "lweight", json::object()).error(), invalid_params("lweight", "`lineweight` is required"));

  auto scaled = execute_action(s, "ltscale", json{{"scale", 2}});
  ASSERT_TRUE(scaled);
  EXPECT_EQ(*scaled, json({{"message", "Regenerating model."}}));
  EXPECT_EQ(ovik::doc::header_real(drawing(s).header, "LTSCALE", 0.0), 2.0);
  EXPECT_EQ(execute_action(s, "ltscale", json{{"scale", 0}}).error(), invalid_params("ltscale", "scale must be positive"));
  EXPECT_EQ(execute_action(s, "ltscale", json::object()).error(), invalid_params("ltscale", "`scale` (number) is required"));

  auto thick = execute_action(s, "thickness", json{{"thickness", -1e12}});
  ASSERT_TRUE(thick);
  EXPECT_EQ(*thick, json({{"thickness", -1e12}}));
  EXPECT_EQ(execute_action(s, "thickness", json{{"thickness", 1.5e12}}).error(),
            invalid_params("thickness", "thickness is out of range (-1e12 to 1e12)"));
}

TEST(PropsCurrent, LtscaleAndThicknessPrompts) {
  Session s = engine_test::session_with_drawing();
  ovik::doc::set_header_text(drawing_make_mut(s.documents[0]).header, "LTSCALE", " 3 ");
  ASSERT_TRUE(submit_line(s, "ltscale"));
  EXPECT_EQ(s.command->active_command->machine->machine_prompt(s).default_text, "3.0000");
  ASSERT_TRUE(submit_line(s, "-1"));
  EXPECT_TRUE(engine_test::printed(s, "Requires a positive number."));
  EXPECT_TRUE(s.command->active_command);
  ASSERT_TRUE(submit_line(s, "0.5"));
  EXPECT_TRUE(engine_test::printed(s, "Regenerating model."));
  EXPECT_FALSE(s.command->active_command);
  EXPECT_EQ(ovik::doc::header_real(drawing(s).header, "LTSCALE", 0.0), 0.5);

  ASSERT_TRUE(submit_line(s, "thickness"));
  ASSERT_TRUE(submit_line(s, "thick"));
  EXPECT_TRUE(engine_test::printed(s, "Requires a number."));
  ASSERT_TRUE(submit_line(s, "2e12"));
  EXPECT_TRUE(engine_test::printed(s, "Requires a value between -1e12 and 1e12."));
  ASSERT_TRUE(submit_line(s, ""));
  EXPECT_FALSE(s.command->active_command);
  EXPECT_EQ(header_var(drawing(s).header, "THICKNESS") == nullptr ||
                ovik::doc::header_real(drawing(s).header, "THICKNESS", 0.0) == 0.0,
            true);
  ASSERT_TRUE(submit_line(s, "thickness"));
  ASSERT_TRUE(submit_line(s, "-2.5"));
  EXPECT_FALSE(s.command->active_command);
  EXPECT_EQ(ovik::doc::header_real(drawing(s).header, "THICKNESS", 0.0), -2.5);
}

TEST(PropsUnits, IntegerInRange) {
  EXPECT_EQ(parse_int_in_range(" +8 ", 0, 8), 8);
  EXPECT_EQ(parse_int_in_range("-0", 0, 8), 0);
  EXPECT_EQ(parse_int_in_range("7", 1, 5).error().message, "Requires an integer between 1 and 5.");
  for (const char* bad : {"2.5", "", "+", "1e2", "99999999999999999999", "--1"}) {
    EXPECT_EQ(parse_int_in_range(bad, 1, 5).error().message, "Requires an integer value.") << bad;
  }
}

TEST(PropsUnits, UnitsToolClampsIntegersOnly) {
  Session s = engine_test::session_with_drawing();
  auto r = execute_action(s, "units", json{{"lunits", 9}, {"luprec", -3}, {"insunits", 99}});
  ASSERT_TRUE(r);
  EXPECT_EQ((*r)["lunits"], 5);
  EXPECT_EQ((*r)["luprec"], 0);
  EXPECT_EQ((*r)["insunits"], 24);
  auto real = execute_action(s, "units", json{{"lunits", 4.0}, {"aunits", "3"}});
  ASSERT_TRUE(real);
  EXPECT_EQ((*real)["lunits"], 5);
  EXPECT_EQ((*real)["aunits"], 0);
}

TEST(PropsUnits, DashUnitsDialogue) {
  Session s = engine_test::session_with_drawing();
  ASSERT_TRUE(submit_line(s, "-units"));
  EXPECT_TRUE(engine_test::printed(s, "  4.  Architectural   1'-3 1/2\""));
  ASSERT_TRUE(submit_line(s, "7"));
  EXPECT_TRUE(engine_test::printed(s, "Requires an integer between 1 and 5."));
  ASSERT_TRUE(submit_line(s, "2.5"));
  EXPECT_TRUE(engine_test::printed(s, "Requires an integer value."));
  ASSERT_TRUE(submit_line(s, "4"));
  EXPECT_EQ(header_int_of(s, "LUPREC"), 4);
  EXPECT_TRUE(engine_test::printed(s, "Enter denominator of smallest fraction to display"));
  const Prompt denominators = s.command->active_command->machine->machine_prompt(s);
  EXPECT_EQ(denominators.message, "(1, 2, 4, 8, 16, 32, 64, 128, or 256)");
  EXPECT_EQ(denominators.default_text, "16");
  const std::size_t lines = s.output->lines.size();
  ASSERT_TRUE(submit_line(s, "512"));
  ASSERT_GE(s.output->lines.size(), lines + 2);
  EXPECT_EQ(s.output->lines[s.output->lines.size() - 2], "Invalid choice.");
  ASSERT_TRUE(submit_line(s, "+8"));
  EXPECT_EQ(header_int_of(s, "LUPREC"), 3);
  ASSERT_TRUE(submit_line(s, "3"));  // grads
  EXPECT_EQ(header_int_of(s, "AUNITS"), 2);
  EXPECT_EQ(header_int_of(s, "AUPREC"), 4);
  ASSERT_TRUE(submit_line(s, "0"));
  EXPECT_TRUE(engine_test::printed(s, "   North  12 o'clock  =  100g"));
  ASSERT_TRUE(submit_line(s, "north-ish"));
  EXPECT_TRUE(engine_test::printed(s, "Requires valid numeric angle or two points."));
  ASSERT_TRUE(submit_line(s, "100"));
  EXPECT_NEAR(ovik::doc::header_real(drawing(s).header, "ANGBASE", 0.0), 1.5707963267948966, 1e-12);
  ASSERT_TRUE(submit_line(s, "maybe"));
  EXPECT_TRUE(engine_test::printed(s, "Invalid option keyword."));
  ASSERT_TRUE(submit_line(s, "_YES"));
  EXPECT_FALSE(s.command->active_command);
  EXPECT_EQ(header_int_of(s, "ANGDIR"), 1);
}

TEST(PropsUnits, EnterEverywhereKeepsTheSettings) {
  Session s = engine_test::session_with_drawing();
  ovik::doc::Drawing& d = drawing_make_mut(s.documents[0]);
  for (const char* name : {"LUNITS", "LUPREC", "AUNITS", "AUPREC", "ANGBASE", "ANGDIR"}) ovik::doc::remove_header_var(d.header, name);
  ASSERT_TRUE(submit_line(s, "-units"));
  for (int i = 0; i < 6; ++i) ASSERT_TRUE(submit_line(s, ""));
  EXPECT_FALSE(s.command->active_command);
  EXPECT_EQ(header_int_of(s, "LUPREC"), 4);
  EXPECT_EQ(header_int_of(s, "AUPREC"), 0);
  EXPECT_EQ(header_int_of(s, "ANGDIR"), 0);
  for (const char* name : {"LUNITS", "AUNITS", "ANGBASE"}) EXPECT_EQ(header_var(drawing(s).header, name), nullptr) << name;
}

}  // namespace
