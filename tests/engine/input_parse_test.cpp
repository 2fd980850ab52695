// Typed entries read without a session: the Greek keyboard layout, prompt lines, snap words and
// point filters, Lisp file keys, typed coordinates and angles, and the orthogonal constraint.

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "engine/input/input.hpp"
#include "engine/input/osnap_words.hpp"
#include "engine/input/point.hpp"
#include "engine/document/units.hpp"
#include "geom/vec.hpp"

using namespace ovik::engine;
using ovik::geom::Vec2;

namespace {

constexpr double kInputDeg = 0.017453292519943295;

}  // namespace

TEST(InputGreek, KeysReadAsLatinLetters) {
  struct Case {
    const char* text;
    std::optional<std::string> latin;
  };
  const Case cases[] = {
      {"ςινδος", "window"},
      {"λινε", "line"},
      {"ΛΙΝΕ", "line"},
      {"λ1", "l1"},
      {"line", std::nullopt},
      {"", std::nullopt},
      {"λинε", std::nullopt},            // a Cyrillic letter
      {"e\u0301", std::nullopt},          // an accent after a Latin letter
      {"\u0301λ", std::nullopt},          // an accent with no letter before it
      {"ά", "a"},                         // precomposed accented letter
      {"α\u0301", "a"},                   // combining accent after a Greek letter
      {"ι\u0301\u0308", "i"},             // both accents once
      {"α\u0301\u0301", std::nullopt},    // the same accent twice
      {";λ", "ql"},                       // the Q key
      {"\u037Eλ", "ql"},                  // the Greek question mark
      {"ΆΈΉΊΌΎΏ", "aehioyv"},             // accented capitals lower-cased
      {"ΐΰϊϋ", "iyiy"},
      {"θνδο", "undo"},
      {"ψφξχζ", "cfjxz"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(greek_keys_to_latin(c.text), c.latin) << c.text;
  }
  EXPECT_EQ(normalize_greek_command("ςινδος"), "sindos");
  EXPECT_EQ(normalize_greek_command("ΛΙΝΕΣ"), "lines");
  EXPECT_EQ(normalize_greek_command("line"), std::nullopt);
}

TEST(InputPromptLine, MessageOptionsAndDefault) {
  const PromptAccepts point{.point = true};
  EXPECT_EQ(prompt_text(Prompt("Specify next point", point).with_keywords({"Undo"})), "Specify next point or [Undo]:");
  EXPECT_EQ(prompt_text(Prompt("Enter an option", point).with_keywords({"On", "Off"}).with_default("On")),
            "Enter an option [On/Off] <On>:");
  EXPECT_EQ(prompt_text(Prompt("", point).with_keywords({"A", "B"})), "[A/B]:");
  EXPECT_EQ(prompt_text(Prompt("Specify first corner", point)), "Specify first corner:");
  EXPECT_EQ(prompt_text(Prompt("Really?", point).with_keywords({"Yes", "No"}).with_default("Yes")),
            "Really? [Yes/No] <Yes>:");
  EXPECT_EQ(prompt_text(Prompt("Really?", point).with_keywords({"Yes", "No"})), "Really? [Yes/No]:");
  EXPECT_EQ(prompt_text(Prompt("Specify radius", point).with_default("1.0000")), "Specify radius <1.0000>:");
  EXPECT_EQ(prompt_text(Prompt("Viewport View Locking", point).with_keywords({"On", "Off"})),
            "Viewport View Locking [On/Off]:");
  Prompt verbatim("\nPick a point\r\n", point);
  verbatim.verbatim = true;
  verbatim.keywords = {"Ignored"};
  verbatim.default_text = "x";
  EXPECT_EQ(prompt_text(verbatim), "Pick a point");
}

TEST(InputPromptLine, SelectionPrompts) {
  EXPECT_TRUE(prompt_wants_selection(Prompt("Anything", PromptAccepts{.select = true})));
  EXPECT_TRUE(prompt_wants_selection(Prompt("Select object", PromptAccepts{.point = true})));
  EXPECT_TRUE(prompt_wants_selection(Prompt("Select", PromptAccepts{.point = true})));
  EXPECT_FALSE(prompt_wants_selection(Prompt("Pick a point", PromptAccepts{.point = true})));
  EXPECT_FALSE(prompt_wants_selection(Prompt("Select object", PromptAccepts{.text = true})));
  Prompt pick("Pick", PromptAccepts{.point = true});
  pick.pick_object = 1;
  EXPECT_TRUE(prompt_wants_selection(pick));
  Prompt lisp("Select a point", PromptAccepts{.point = true});
  lisp.verbatim = true;
  EXPECT_FALSE(prompt_wants_selection(lisp));
}

TEST(InputWords, SnapOverridesAndFilters) {
  struct Case {
    const char* text;
    std::optional<std::uint32_t> modes;
  };
  const Case cases[] = {
      {"END", 1},        {"_end", 1},      {"'End", 1},     {"  endp ", 1},   {"_'end", 1},
      {"en", std::nullopt}, {"endpoints", std::nullopt},   {"cen", 4},       {"centre", 4},
      {"CENTER", 4},     {"gcen", 1024},   {"gcentre", 1024}, {"app", 2048},  {"appint", 2048},
      {"non", 0},        {"nod", 8},       {"int", 32},     {"ins", 64},      {"par", 8192},
      {"per", 128},      {"ext", 4096},    {"tan", 256},    {"nea", 512},     {"qua", 16},
      {"mid", 2},        {"ënd", std::nullopt}, {"from", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_osnap_override(c.text), c.modes) << c.text;

  EXPECT_EQ(snap_mode_name(1), "Endpoint");
  EXPECT_EQ(snap_mode_name(1024), "Geometric Center");
  EXPECT_EQ(snap_mode_name(2048), "Apparent Intersection");
  EXPECT_EQ(snap_mode_name(3), "None");
  EXPECT_EQ(snap_mode_name(0), "None");

  EXPECT_EQ(parse_point_filter(".X"), (PointFilter{true, false, false}));
  EXPECT_EQ(parse_point_filter(".yz"), (PointFilter{false, true, true}));
  EXPECT_EQ(parse_point_filter(".xyz"), std::nullopt);
  EXPECT_EQ(parse_point_filter("x"), std::nullopt);
}

TEST(InputWords, LispFileKeys) {
  EXPECT_EQ(lisp_file_key("C:\\Tools\\MyApp.LSP"), "myapp");
  EXPECT_EQ(lisp_file_key("c:/tools/myapp.lsp"), "myapp");
  EXPECT_EQ(lisp_file_key("tool.lisp"), "tool.lisp");
  EXPECT_EQ(lisp_file_key("Plain"), "plain");
}

TEST(InputPointText, WorldCoordinates) {
  struct Case {
    const char* text;
    std::optional<Vec2> point;
  };
  const Vec2 last{10.0, 10.0};
  const Case cases[] = {
      {"3,4", Vec2{3, 4}},          {"3,4,7", Vec2{3, 4}},       {"@3,4", Vec2{13, 14}},
      {"@", Vec2{10, 10}},          {"@*", Vec2{10, 10}},        {"@5<0", Vec2{15, 10}},
      {"1'6,2", Vec2{18, 2}},       {" #3 , 4 ", Vec2{3, 4}},    {"*3,4", Vec2{3, 4}},
      {"@ 1,1", Vec2{11, 11}},      {"3", std::nullopt},         {"3,4,5,6", std::nullopt},
      {"3,4,x", std::nullopt},      {"", std::nullopt},          {"a,b", std::nullopt},
      {"1e308,1e308", Vec2{1e308, 1e308}},                       {"@1e308,0", Vec2{1e308, 10}},
      {"1e309,0", std::nullopt},    {"5<", std::nullopt},        {"<30", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_point_text_world(c.text, last), c.point) << c.text;

  const auto polar = parse_point_text_world("5<90", last);
  ASSERT_TRUE(polar);
  EXPECT_NEAR(polar->x, 0.0, 1e-12);
  EXPECT_NEAR(polar->y, 5.0, 1e-12);
  // Overflow to infinity is no point.
  EXPECT_EQ(parse_point_text_world("@1.7e308,0", Vec2{1.7e308, 0}), std::nullopt);
}

TEST(InputPointText, UserCoordinateFrame) {
  // UCS at (5, 5) turned a quarter: X along world Y.
  const CoordinateFrame frame{{5, 5}, {0, 1}, {-1, 0}};
  AngleSettings angles;
  angles.ucs_angle = std::numbers::pi / 2;
  const Vec2 last{1, 1};
  const auto near = [](std::optional<Vec2> p, Vec2 want) {
    ASSERT_TRUE(p);
    EXPECT_NEAR(p->x, want.x, 1e-12);
    EXPECT_NEAR(p->y, want.y, 1e-12);
  };
  near(parse_point_text("1,0", last, angles, frame), {5, 6});
  near(parse_point_text("0,2", last, angles, frame), {3, 5});
  near(parse_point_text("@1,0", last, angles, frame), {1, 2});
  near(parse_point_text("*3,4", last, angles, frame), {3, 4});
  near(parse_point_text("@*1,0", last, angles, frame), {2, 1});
  near(parse_point_text("#1,0", last, angles, frame), {5, 6});
  // Polar entries measure from the UCS X axis but keep world distances from the UCS origin.
  near(parse_point_text("2<0", last, angles, frame), {5, 7});
  near(parse_point_text("@2<0", last, angles, frame), {1, 3});
  near(parse_point_text("@*2<0", last, angles, frame), {3, 1});
}

TEST(InputAngles, BaseDirectionAndUcs) {
  AngleSettings s;
  s.base = 90 * kInputDeg;
  const auto deg = [&](std::string_view text) -> std::optional<double> {
    const auto a = parse_angle_override(s, text);
    if (!a) return std::nullopt;
    return *a / kInputDeg;
  };
  EXPECT_NEAR(*deg("0"), 90.0, 1e-9);
  EXPECT_NEAR(*deg("<<0"), 0.0, 1e-9);
  EXPECT_NEAR(*deg("<<<0"), 0.0, 1e-9);
  s.clockwise = true;
  EXPECT_NEAR(*deg("30"), 60.0, 1e-9);
  EXPECT_NEAR(*deg("<<30"), 30.0, 1e-9);
  EXPECT_EQ(deg("<<n"), std::nullopt);
  EXPECT_NEAR(*deg("<<<n"), 90.0, 1e-9);
  s.ucs_angle = 45 * kInputDeg;
  EXPECT_NEAR(*deg("<<<n"), 135.0, 1e-9);
  EXPECT_NEAR(*deg("<<10"), 55.0, 1e-9);
  EXPECT_NEAR(*deg("30"), 105.0, 1e-9);
  // Grads in the current units with "<<<", refused words and junk.
  s = AngleSettings{};
  s.aunits = 2;
  EXPECT_NEAR(*deg("<<<100"), 90.0, 1e-9);
  EXPECT_NEAR(*deg("<<90"), 90.0, 1e-9);
  EXPECT_EQ(deg("abc"), std::nullopt);
  EXPECT_EQ(deg(""), std::nullopt);

  const auto hint = parse_relative_polar("@5<90", AngleSettings{});
  ASSERT_TRUE(hint);
  EXPECT_EQ(hint->distance, 5.0);
  EXPECT_NEAR(hint->angle, 90 * kInputDeg, 1e-12);
  AngleSettings turned;
  turned.ucs_angle = 1.0;
  EXPECT_NEAR(parse_relative_polar("@*5<0", turned)->angle, 0.0, 1e-12);
  EXPECT_NEAR(parse_relative_polar("@5<0", turned)->angle, 1.0, 1e-12);
  EXPECT_EQ(parse_relative_polar("5<0", turned), std::nullopt);
  EXPECT_EQ(parse_relative_polar("@5,0", turned), std::nullopt);
}

TEST(InputOrtho, ConstrainedAlongAxes) {
  EXPECT_EQ(ortho_point({0, 0}, {3, 2}, 0.0), (Vec2{3, 0}));
  EXPECT_EQ(ortho_point({0, 0}, {2, -3}, 0.0), (Vec2{0, -3}));
  EXPECT_EQ(ortho_point({1, 1}, {3, 3}, 0.0), (Vec2{3, 1}));  // a tie goes along X
  EXPECT_EQ(ortho_point({0, 0}, {3, 2}, std::nan("")), (Vec2{3, 0}));
  const Vec2 turned = ortho_point({0, 0}, {1, 3}, std::numbers::pi / 4);
  EXPECT_NEAR(turned.x, 2.0, 1e-12);
  EXPECT_NEAR(turned.y, 2.0, 1e-12);

  DraftingSettings iso;
  iso.isodraft = true;
  iso.isoplane = 1;  // top: 150 and 30 degrees
  const Vec2 p = ortho_point_profile(iso, {0, 0}, {10, 1});
  EXPECT_NEAR(std::atan2(p.y, p.x), 30 * kInputDeg, 1e-12);
  iso.isoplane = 0;  // left: 150 and 90 degrees; the 150-degree axis, walked backwards
  const Vec2 q = ortho_point_profile(iso, {0, 0}, {10, 1});
  EXPECT_NEAR(std::atan2(q.y, q.x), -30 * kInputDeg, 1e-12);
  iso.isodraft = false;
  EXPECT_EQ(ortho_point_profile(iso, {0, 0}, {10, 1}), (Vec2{10, 0}));
}
