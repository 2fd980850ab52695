// Routines and machine hooks that command families stand on: the guard's optional hooks, the
// in-place text and attribute-form answers, the rubber bands of DIST and AREA, the xclip points
// reader, the line types an entity names inside itself, and OVERKILL's visiting order.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "doc/entity.hpp"
#include "doc/kinds/all.hpp"
#include "engine/cmd/blocks/insert_attributes.hpp"
#include "engine/cmd/draw/mtext_inplace.hpp"
#include "engine/cmd/inquiry/area.hpp"
#include "engine/cmd/inquiry/dist.hpp"
#include "engine/cmd/modify/overkill_order.hpp"
#include "engine/cmd/xref/xclip.hpp"
#include "engine/command/guard.hpp"
#include "engine/document/linetype_uses.hpp"
#include "session_test_util.hpp"

namespace family_hooks_tests {

using namespace ovik::engine;
namespace doc = ovik::doc;
using nlohmann::json;
using ovik::geom::Vec2;
using Texts = std::vector<std::string>;

// Counts every call of an optional hook; the drag preview throws when asked to.
class HookProbe final : public CommandMachine {
 public:
  HookProbe(int& calls, bool drag_throws) : calls_(&calls), drag_throws_(drag_throws) {}

  std::string machine_name() const override { return "TDRAGBOOM"; }
  Prompt machine_prompt(const Session&) const override { return Prompt("Pick", PromptAccepts{.point = true}); }
  StepResult machine_on_input(Session&, CommandInput) override { return Step::Continue; }
  std::vector<TransientItem> machine_preview(const Session&, Vec2) const override {
    return count(std::vector<TransientItem>{});
  }
  std::vector<TransientItem> machine_preview_secondary(const Session&, Vec2) const override {
    return count(std::vector<TransientItem>{});
  }
  std::optional<json> machine_cursor_query(const Session&, Vec2) const override { return count(json(1)); }
  std::optional<json> machine_pick_query(const Session&, Vec2, double, bool) const override { return count(json(1)); }
  std::optional<json> machine_hover_query(const Session&, Vec2) const override { return count(json(1)); }
  std::optional<DragPreview> machine_drag_transform(const Session&, Vec2) const override {
    ++*calls_;
    if (drag_throws_) throw std::out_of_range("drag");
    return DragPreview{};
  }
  std::optional<json> machine_text_state() const override { return count(json(1)); }
  std::optional<json> machine_text_editor() const override { return count(json(1)); }
  std::optional<json> machine_view_state() const override { return count(json(1)); }
  std::optional<json> machine_insert_state() const override { return count(json(1)); }
  std::optional<InplaceText> machine_inplace_text() const override { return count(InplaceText{}); }
  std::optional<AttributeForm> machine_attribute_form() const override { return count(AttributeForm{}); }
  std::optional<doc::ArrayParams> machine_live_array_params() const override {
    return count(std::optional<doc::ArrayParams>{});
  }
  bool machine_array_switch() override { return count(true); }
  bool machine_array_reset() override { return count(true); }

 private:
  template <class T>
  T count(T value) const {
    ++*calls_;
    return value;
  }
  int* calls_;
  bool drag_throws_;
};

// Every optional hook of the guard once; how many answered with something.
int answers(const CommandMachine& m, const Session& s) {
  int n = 0;
  n += !m.machine_preview(s, {}).empty();
  n += m.machine_cursor_query(s, {}).has_value();
  n += m.machine_pick_query(s, {}, 1, false).has_value();
  n += m.machine_hover_query(s, {}).has_value();
  n += m.machine_drag_transform(s, {}).has_value();
  n += m.machine_text_state().has_value();
  n += m.machine_text_editor().has_value();
  n += m.machine_view_state().has_value();
  n += m.machine_insert_state().has_value();
  n += m.machine_inplace_text().has_value();
  n += m.machine_attribute_form().has_value();
  return n;
}

TEST(GuardHooks, HealthyHooksAreForwarded) {
  Session s = engine_test::session_with_drawing();
  int calls = 0;
  GuardedMachine guard(std::make_unique<HookProbe>(calls, false));
  EXPECT_EQ(answers(guard, s), 10);  // every one but the empty preview list
  EXPECT_EQ(calls, 11);
  EXPECT_TRUE(guard.machine_array_switch());
  EXPECT_FALSE(guard.failure());

  // The defaults answer none.
  class Plain final : public CommandMachine {
    std::string machine_name() const override { return "TPLAIN"; }
    Prompt machine_prompt(const Session&) const override { return Prompt("x", {}); }
    StepResult machine_on_input(Session&, CommandInput) override { return Step::Done; }
  };
  GuardedMachine plain(std::make_unique<Plain>());
  EXPECT_EQ(answers(plain, s), 0);
}

TEST(GuardHooks, APanicInTheDragPreviewEndsTheCommand) {
  Session s = engine_test::session_with_drawing();
  int calls = 0;
  GuardedMachine guard(std::make_unique<HookProbe>(calls, true));
  EXPECT_FALSE(guard.machine_drag_transform(s, {1, 1}));  // no drag highlight
  ASSERT_TRUE(guard.failure());
  EXPECT_EQ(*guard.failure(), "panic in preview");
  EXPECT_EQ(guard.machine_prompt(s).message, kInternalErrorPrompt);

  // From now on the guarded machine is never asked again.
  const int before = calls;
  EXPECT_EQ(answers(guard, s), 0);
  EXPECT_FALSE(guard.machine_live_array_params());
  EXPECT_FALSE(guard.machine_array_switch());
  EXPECT_FALSE(guard.machine_array_reset());
  EXPECT_EQ(calls, before);

  const StepResult ended = guard.machine_on_input(s, CommandInput::enter());
  ASSERT_FALSE(ended);
  const auto* internal = ended.error().get_if<CommandError::Internal>();
  ASSERT_TRUE(internal);
  EXPECT_EQ(internal->command, "tdragboom");
  EXPECT_EQ(internal->message, "panic in preview");
}

TEST(GuardHooks, APanicInAHookWithoutCursorIsAPanicInPrompt) {
  class Boom final : public CommandMachine {
    std::string machine_name() const override { return "TFORM"; }
    Prompt machine_prompt(const Session&) const override { return Prompt("x", {}); }
    StepResult machine_on_input(Session&, CommandInput) override { return Step::Done; }
    std::optional<AttributeForm> machine_attribute_form() const override { throw std::runtime_error("form"); }
  };
  GuardedMachine guard(std::make_unique<Boom>());
  EXPECT_FALSE(guard.machine_attribute_form());
  ASSERT_TRUE(guard.failure());
  EXPECT_EQ(*guard.failure(), "panic in prompt");
}

TEST(InplaceText, MtextOffersItsTextWhileTheTextIsEntered) {
  doc::MText text;
  text.insert = {1, 2, 0};
  text.width = 10;
  text.contents = "Alpha";
  const std::optional<doc::MText> built = text;
  const struct {
    MtextInplaceState state;
    bool offered;
  } cases[] = {
      {{false, false, false}, false},
      {{true, false, false}, false},  // the opposite corner is still asked
      {{true, true, false}, true},
      {{true, true, true}, false},  // an option's sub-prompt is open
      {{false, true, false}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(mtext_inplace_text(c.state, built).has_value(), c.offered);
  EXPECT_FALSE(mtext_inplace_text({true, true, false}, std::nullopt));

  const auto target = mtext_inplace_text({true, true, false}, built);
  ASSERT_TRUE(target);
  EXPECT_EQ(target->form, InplaceText::Form::MText);
  ASSERT_TRUE(doc::kind_if<doc::MText>(target->text));
  EXPECT_EQ(*doc::kind_if<doc::MText>(target->text), text);
  EXPECT_EQ(target->caret, 0u);
  EXPECT_EQ(target->zoom, 1.0);
  EXPECT_EQ(target->selection, 0u);
  EXPECT_FALSE(target->edited);
}

TEST(AttributeForm, InsertShowsItsAttributesAtTheDialogStage) {
  const std::vector<AttributePrompt> entries = {{"NO", "Number", "1", false}, {"ROOM", "", "", true}};
  const auto form = insert_attribute_form(entries, std::string("A-1"), true, false, true);
  ASSERT_TRUE(form);
  EXPECT_EQ(form->entries, entries);
  EXPECT_EQ(form->pending, "A-1");
  EXPECT_EQ(insert_attribute_form(entries, std::nullopt, true, false, true)->pending, "");

  EXPECT_FALSE(insert_attribute_form({}, std::nullopt, true, false, true));  // no attributes
  EXPECT_FALSE(insert_attribute_form(entries, std::nullopt, false, false, true));
  EXPECT_FALSE(insert_attribute_form(entries, std::nullopt, true, true, true));
  EXPECT_FALSE(insert_attribute_form(entries, std::nullopt, true, false, false));
}

std::vector<Vec2> pline_points(const std::vector<TransientItem>& items) {
  std::vector<Vec2> out;
  if (items.size() != 1) return out;
  if (const auto* pl = doc::kind_if<doc::LwPolyline>(items[0])) {
    for (const auto& v : pl->vertices) out.push_back(v.p);
  }
  return out;
}

TEST(MeasurePreviews, DistAndArea) {
  const Vec2 cursor{4, 3};
  EXPECT_TRUE(dist_preview(std::nullopt, std::nullopt, cursor).empty());
  const auto band = dist_preview(Vec2{1, 1}, std::nullopt, cursor);
  ASSERT_EQ(band.size(), 1u);
  ASSERT_TRUE(doc::kind_if<doc::Line>(band[0]));
  EXPECT_EQ(*doc::kind_if<doc::Line>(band[0]), (doc::Line{{1, 1, 0}, {4, 3, 0}}));

  MeasuredPath path;
  path.points = {{0, 0}, {2, 0}};
  path.bulges = {0, 0};
  const auto open = dist_preview(Vec2{0, 0}, path, cursor);
  EXPECT_EQ(pline_points(open), (std::vector<Vec2>{{0, 0}, {2, 0}, {4, 3}}));
  EXPECT_FALSE(doc::kind_if<doc::LwPolyline>(open.at(0))->closed);

  MeasuredPath corner;
  corner.points = {{5, 5}};
  EXPECT_TRUE(area_preview(MeasuredPath{}, false, false, cursor).empty());
  const auto outline = area_preview(corner, false, false, cursor);
  EXPECT_EQ(pline_points(outline), (std::vector<Vec2>{{5, 5}, {4, 3}}));
  EXPECT_TRUE(doc::kind_if<doc::LwPolyline>(outline.at(0))->closed);
  EXPECT_TRUE(area_preview(corner, true, false, cursor).empty());
  EXPECT_TRUE(area_preview(corner, false, true, cursor).empty());

  // In arc mode the next side is the tangent arc: a half circle up to (2, 4).
  path.arc_mode = true;
  const auto arc = dist_preview(std::nullopt, path, {2, 4});
  ASSERT_EQ(pline_points(arc).size(), 3u);
  EXPECT_NEAR(doc::kind_if<doc::LwPolyline>(arc[0])->vertices[1].bulge, 1.0, 1e-12);
}

TEST(XclipPoints, EveryElementMustBeAFinitePoint) {
  const PointTextReader no_text;
  const auto read = xclip_boundary_points(json::parse(R"([[0,0], {"x": 4, "y": 0}, [4, 3, 9]])"), no_text);
  ASSERT_TRUE(read);
  EXPECT_EQ(*read, (std::vector<Vec2>{{0, 0}, {4, 0}, {4, 3}}));
  for (const char* bad : {R"([[0,0], [1,1], [1, "a"], [2, 2]])", R"([[0,0], [1]])", R"([[0, 1e999]])",
                          R"({"points": [[0,0]]})", R"("0,0")", R"([null])"}) {
    const auto refused = xclip_boundary_points(json::parse(bad, nullptr, false), no_text);
    ASSERT_FALSE(refused) << bad;
    EXPECT_EQ(refused.error(), invalid_params("xclip", "every boundary point must be a finite [x, y]")) << bad;
  }
  EXPECT_TRUE(xclip_boundary_points(json::array(), no_text));  // how many is the clipping step's to check
  // Text points are read through the reader the tool is given.
  const PointTextReader reader = [](std::string_view) { return std::optional<Vec2>(Vec2{7, 8}); };
  EXPECT_EQ(*xclip_boundary_points(json::parse(R"(["@1,1"])"), reader), (std::vector<Vec2>{{7, 8}}));
}

doc::Attrib attribute(std::optional<std::string> linetype) {
  doc::Attrib a;
  a.props.linetype = std::move(linetype);
  return a;
}

TEST(InnerLinetypes, WhatAnEntityNamesInsideItself) {
  doc::Insert insert;
  insert.attribs = {attribute("DASHED"), attribute(std::nullopt), attribute("HIDDEN")};
  doc::MLeader leader;
  leader.blocks = {insert, doc::Insert{.attribs = {attribute("CENTER")}}};
  doc::Dimension dim;
  dim.overrides = {{"DIMLTYPE", std::string("DASHED")}, {"DIMLTEX1", std::string("CENTER")}, {"DIMSCALE", 2.0},
                   {"DIMLTEX2", true}};
  doc::Dimension numbers;
  numbers.overrides = {{"dimltex1", std::int64_t{7}}, {"extLinetype2", 2.5}, {"DIMLTYPE", std::nan("")}};
  doc::MLine mline;
  mline.def.elements = {doc::MLineElement{.linetype = "ByLayer"}, doc::MLineElement{.linetype = "DASHED"}};
  const struct {
    const char* what;
    doc::EntityKind kind;
    Texts linetypes;
  } cases[] = {
      {"block reference", doc::make_kind(insert), {"DASHED", "HIDDEN"}},
      {"no attributes", doc::make_kind(doc::Insert{}), {}},
      {"multileader: the first block content", doc::make_kind(leader), {"DASHED", "HIDDEN"}},
      {"multileader without block content", doc::make_kind(doc::MLeader{}), {}},
      {"dimension overrides in key order", doc::make_kind(dim), {"CENTER", "DASHED"}},
      {"numbers in their JSON text", doc::make_kind(numbers), {"7", "2.5"}},
      {"multiline elements", doc::make_kind(mline), {"ByLayer", "DASHED"}},
      {"line", doc::make_kind(doc::Line{}), {}},
      {"text", doc::make_kind(doc::Text{}), {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(entity_inner_linetypes(doc::entity_from_kind(c.kind)), c.linetypes) << c.what;
  }
}

TEST(OverkillOrder, FlaggedFirstThenTheRest) {
  struct Record {
    std::uint8_t flag = 0;
  };
  const std::vector<Record> records = {{0}, {1}, {0}, {1}, {0}};
  const auto flag_of = [](const Record& r) { return r.flag != 0; };
  const auto all = partition_flagged_indices(0, 5, std::span<const Record>(records), flag_of);
  EXPECT_EQ(all.flagged, (std::vector<std::size_t>{1, 3}));
  EXPECT_EQ(all.others, (std::vector<std::size_t>{0, 2, 4}));
  // A range reaching beyond the records puts the extra indices with the others.
  const auto beyond = partition_flagged_indices(3, 7, std::span<const Record>(records), flag_of);
  EXPECT_EQ(beyond.flagged, (std::vector<std::size_t>{3}));
  EXPECT_EQ(beyond.others, (std::vector<std::size_t>{4, 5, 6}));
  EXPECT_TRUE(partition_flagged_indices(4, 2, std::span<const Record>(records), flag_of).others.empty());
}

TEST(ArrayErrors, InvalidParameters) {
  EXPECT_EQ(array_params_invalid_error(), failed("The array parameters are not valid."));
  EXPECT_EQ(array_params_invalid_error().to_string(), "The array parameters are not valid.");
}

}  // namespace family_hooks_tests
