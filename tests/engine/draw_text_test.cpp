// TEXT at the command line and as the `text` tool: the start line, the lines placed one below
// the other, the height kept in TEXTSIZE, justification and the tool's messages.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <string>
#include <vector>

#include "doc/drawing.hpp"
#include "doc/header.hpp"
#include "doc/kinds/text.hpp"
#include "doc/tables.hpp"
#include "draw_test_util.hpp"
#include "engine/cmd/draw/text.hpp"
#include "engine/command/actions.hpp"
#include "engine/command/cmdline.hpp"
#include "engine/command/state.hpp"
#include "engine/input/input.hpp"
#include "engine/session/document.hpp"
#include "engine/session/session.hpp"
#include "session_test_util.hpp"

namespace {

using namespace ovik::engine;
using draw_test::model_kinds;
using nlohmann::json;
namespace doc = ovik::doc;

using ovik::geom::kPi;

TEST(TextCommand, LinesFollowEachOtherDownThePage) {
  Session s = engine_test::session_with_drawing();
  const auto out = engine_test::script_output(s, "text 0,0\n\n0\nA\nB\n\n");
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(out[0], "Current text style:  \"Standard\"  Text height:  0.2000  Annotative:  No  Justify:  Left");
  EXPECT_FALSE(s.command->active_command);
  const auto texts = model_kinds<doc::Text>(s);
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0].value, "A");
  EXPECT_EQ(texts[0].insert, (doc::Vec3{0, 0, 0}));
  EXPECT_EQ(texts[1].value, "B");
  EXPECT_NEAR(texts[1].insert.x, 0.0, 1e-12);
  EXPECT_NEAR(texts[1].insert.y, -0.2 * 5.0 / 3.0, 1e-12);
  for (const doc::Text& t : texts) {
    EXPECT_EQ(t.height, 0.2);
    EXPECT_EQ(t.rotation, 0.0);
    EXPECT_EQ(t.style, "Standard");
    EXPECT_EQ(t.widthFactor, 1.0);
    EXPECT_FALSE(t.alignPt);
  }
  EXPECT_EQ(s.documents[0].undo.undo_list.size(), 1u);
  EXPECT_EQ(s.documents[0].undo.undo_list.back().label, "Single Line Text");

  // Turned a quarter: the next line lies to the right of the first.
  Session turned = engine_test::session_with_drawing();
  ASSERT_TRUE(run_script(turned, "text 1,1 0.3 90\nA\nB\n\n"));
  const auto t2 = model_kinds<doc::Text>(turned);
  ASSERT_EQ(t2.size(), 2u);
  EXPECT_NEAR(t2[0].rotation, kPi / 2, 1e-12);
  EXPECT_NEAR(t2[1].insert.x, 1.0 + 0.5, 1e-12);
  EXPECT_NEAR(t2[1].insert.y, 1.0, 1e-12);
}

TEST(TextCommand, HeightRotationAndJustifyEntries) {
  Session s = engine_test::session_with_drawing();
  ASSERT_TRUE(submit_line(s, "text"));
  EXPECT_EQ(command_line_prompt(s), "TEXT Specify start point of text or [Justify/Style]:");
  ASSERT_TRUE(submit_line(s, "j"));
  EXPECT_EQ(command_line_prompt(s),
            "TEXT Enter an option [Left/Center/Right/Align/Middle/Fit/TL/TC/TR/ML/MC/MR/BL/BC/BR]:");
  ASSERT_TRUE(submit_line(s, "mc"));
  ASSERT_TRUE(submit_line(s, "2,3"));
  EXPECT_EQ(command_line_prompt(s), "TEXT Specify height <0.2000>:");
  for (const char* bad : {"0", "-1", "abc"}) {
    s.output->lines.clear();
    ASSERT_TRUE(submit_line(s, bad)) << bad;
    EXPECT_TRUE(engine_test::printed(s, "Requires a positive height.")) << bad;
  }
  ASSERT_TRUE(submit_line(s, "2.5"));
  EXPECT_EQ(doc::header_real(active_drawing(s)->header, "TEXTSIZE", 0), 2.5);
  EXPECT_EQ(command_line_prompt(s), "TEXT Specify rotation angle of text <0>:");
  s.output->lines.clear();
  ASSERT_TRUE(submit_line(s, "east-ish"));
  EXPECT_TRUE(engine_test::printed(s, "Requires an angle."));
  ASSERT_TRUE(submit_line(s, "180"));
  ASSERT_TRUE(submit_line(s, "two words"));
  ASSERT_TRUE(submit_line(s, ""));
  const auto texts = model_kinds<doc::Text>(s);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].value, "two words");
  EXPECT_EQ(texts[0].halign, doc::HAlign::Center);
  EXPECT_EQ(texts[0].valign, doc::VAlign::Middle);
  ASSERT_TRUE(texts[0].alignPt);
  EXPECT_EQ(*texts[0].alignPt, (doc::Vec3{2, 3, 0}));
  EXPECT_NEAR(texts[0].rotation, kPi, 1e-12);

  // A height given by a point leaves TEXTSIZE alone; an unknown justification keeps Left.
  ASSERT_TRUE(run_script(s, "text j Q 0,0 0,4 0,1\nC\n\n"));
  const auto more = model_kinds<doc::Text>(s);
  ASSERT_EQ(more.size(), 2u);
  EXPECT_EQ(more[1].height, 4.0);
  EXPECT_NEAR(more[1].rotation, kPi / 2, 1e-12);
  EXPECT_EQ(more[1].halign, doc::HAlign::Left);
  EXPECT_EQ(doc::header_real(active_drawing(s)->header, "TEXTSIZE", 0), 2.5);
}

TEST(TextCommand, StyleAndHeightComeFromTheDrawing) {
  Session s = engine_test::session_with_drawing();
  doc::Drawing& d = **active_drawing_mut(s);
  doc::set_header_text(d.header, "TEXTSIZE", "abc");
  doc::TextStyle notes;
  notes.name = "Notes";
  notes.annotative = true;
  d.text_styles.records_mut().push_back(notes);
  doc::set_header_text(d.header, "TEXTSTYLE", "NOTES");
  const auto out = engine_test::script_output(s, "text 0,0\n\n\nX\n\n");
  EXPECT_EQ(out[0], "Current text style:  \"NOTES\"  Text height:  0.2000  Annotative:  Yes  Justify:  Left");
  const auto texts = model_kinds<doc::Text>(s);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].style, "NOTES");
  EXPECT_EQ(texts[0].height, 0.2);
}

TEST(TextTool, ArgumentsAndMessages) {
  Session s = engine_test::session_with_drawing();
  const auto before = s.documents[0].drawing;
  const std::pair<json, std::string> bad[] = {
      {{{"at", {1, 2}}, {"text", "X"}, {"justify", "Q"}}, "invalid parameters for `text`: unknown justification"},
      {{{"at", {1, 2}}, {"text", "X"}, {"height", 0}}, "invalid parameters for `text`: height must be positive"},
      {{{"at", {1, 2}}}, "invalid parameters for `text`: `text` is required"},
      {{{"at", {1, 2}}, {"text", 5}}, "invalid parameters for `text`: `text` is required"},
      {{{"text", "X"}}, "invalid parameters for `text`: `at` ([x, y]) is required"},
  };
  for (const auto& [args, message] : bad) {
    auto r = execute_action(s, "text", args);
    ASSERT_FALSE(r) << args.dump();
    EXPECT_EQ(r.error().to_string(), message);
    EXPECT_EQ(s.documents[0].drawing, before);
  }
  auto made = execute_action(s, "text", {{"at", {1, 2}}, {"text", "X"}, {"justify", "tr"}, {"rotation", 180}});
  ASSERT_TRUE(made);
  EXPECT_TRUE(made->contains("handle"));
  const auto texts = model_kinds<doc::Text>(s);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].halign, doc::HAlign::Right);
  EXPECT_EQ(texts[0].valign, doc::VAlign::Top);
  EXPECT_NEAR(texts[0].rotation, kPi, 1e-15);
  EXPECT_EQ(texts[0].height, 0.2);
}

}  // namespace
