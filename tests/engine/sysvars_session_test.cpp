// Reading and setting system variables against a session: the computed variables, the listing,
// the header-variable rule, the current colour and annotation scale, and what works without a
// document.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <numbers>

#include "doc/drawing.hpp"
#include "doc/header.hpp"
#include "doc/kinds/text.hpp"
#include "doc/placement.hpp"
#include "doc/tables.hpp"
#include "engine/command/cmdline.hpp"
#include "engine/document/edit.hpp"
#include "engine/session/document.hpp"
#include "engine/session/profile.hpp"
#include "engine/session/session.hpp"
#include "engine/session/undo.hpp"
#include "engine/sysvars/read.hpp"
#include "engine/sysvars/write.hpp"
#include "session_test_util.hpp"
#include "sys/file_access.hpp"

namespace sysvar_session_tests {

using namespace ovik::engine;
using engine_test::session_with_drawing;
using nlohmann::json;
namespace doc = ovik::doc;

std::string value_text(const Session& s, std::string_view name) {
  const auto v = get_sysvar(s, name);
  return v ? v->dump() : "(none)";
}

std::string error_text(const CommandResult<void>& r) { return r ? "(ok)" : r.error().to_string(); }

const doc::HeaderValue* header_of(const Session& s, std::string_view name) {
  return doc::header_var(active_drawing(s)->header, name);
}

TEST(SysvarRead, WithoutADocument) {
  const Session s = new_session();
  const struct {
    const char* name;
    const char* reads;
  } cases[] = {
      {"CTAB", "\"\""},  {"DWGNAME", "\"\""},     {"DWGPREFIX", "\"\""},   {"DBMOD", "0"},
      {"DWGTITLED", "0"}, {"TILEMODE", "0"},     {"BLOCKEDITOR", "0"},    {"WORLDUCS", "1"},
      {"UCSNAME", "\"\""}, {"UCSORG", "[0.0,0.0,0.0]"}, {"CMDNAMES", "\"\""}, {"CMDACTIVE", "0"},
      {"OSMODE", "4133"}, {"SNAPUNIT", "[0.5,0.5]"}, {"LASTPOINT", "[0.0,0.0,0.0]"},
      {"PLINEWID", "(none)"}, {"HANDSEED", "(none)"}, {"EXTMIN", "(none)"},   {"UNDOCTL", "(none)"},
      {"ANGBASE", "(none)"},  {"CECOLOR", "(none)"},  {"CLAYER", "(none)"},   {"DIMASZ", "(none)"},
      {"CANNOSCALEVALUE", "(none)"},
  };
  for (const auto& c : cases) EXPECT_EQ(value_text(s, c.name), c.reads) << c.name;
#if defined(__linux__)
  EXPECT_EQ(value_text(s, "PLATFORM"), "\"linux\"");
#endif
}

TEST(SysvarRead, DocumentValues) {
  Session s = session_with_drawing();
  EXPECT_EQ(value_text(s, "osmode"), value_text(s, " OSMODE "));
  EXPECT_EQ(value_text(s, "PICKBOX"), "3.0");
  EXPECT_EQ(value_text(s, "$clayer"), "\"0\"");  // a header variable, "$" ignored
  EXPECT_EQ(value_text(s, "CTAB"), "\"Model\"");
  EXPECT_EQ(value_text(s, "TILEMODE"), "1");
  EXPECT_EQ(value_text(s, "DWGNAME"), "\"Drawing1\"");
  EXPECT_EQ(value_text(s, "DWGTITLED"), "0");
  EXPECT_EQ(value_text(s, "EXTMIN"), "[null,null,0.0]");
  EXPECT_EQ(value_text(s, "UNDOCTL"), "53");
  EXPECT_EQ(value_text(s, "UNDOMARKS"), "0");
  EXPECT_EQ(value_text(s, "CECOLOR"), "\"BYLAYER\"");
  EXPECT_EQ(value_text(s, "CANNOSCALEVALUE"), "1.0");
  EXPECT_EQ(value_text(s, "HANDSEED"), json(doc::handle_hex(*doc::alloc_handle(*active_drawing(s)))).dump());

  engine_test::add_test_point(s, 3, 4);
  EXPECT_EQ(value_text(s, "EXTMIN"), "[3.0,4.0,0.0]");
  EXPECT_EQ(value_text(s, "EXTMAX"), "[3.0,4.0,0.0]");

  DocumentSlot& slot = *active_slot(s);
  slot.layout = "Layout1";
  EXPECT_EQ(value_text(s, "CTAB"), "\"Layout1\"");
  EXPECT_EQ(value_text(s, "TILEMODE"), "0");
  slot.layout.reset();

  // The undo settings and marks of the document.
  push_mark(slot.undo);
  EXPECT_EQ(value_text(s, "UNDOMARKS"), "1");
  set_undo_control(slot.undo, UndoControl::One);
  EXPECT_EQ(value_text(s, "UNDOCTL"), "55");
  EXPECT_EQ(value_text(s, "UNDOMARKS"), "0");

  ASSERT_TRUE(run_script(s, "line 0,0 2,0"));
  EXPECT_EQ(value_text(s, "CMDNAMES"), "\"LINE\"");
  EXPECT_EQ(value_text(s, "CMDACTIVE"), "1");
  EXPECT_EQ(value_text(s, "LASTPOINT"), "[2.0,0.0,0.0]");
}

TEST(SysvarRead, DrawingFolderEndsInTheSeparator) {
  EXPECT_EQ(dwg_prefix("/a/b/c.dxf"), "/a/b/");
  EXPECT_EQ(dwg_prefix("/c.dxf"), "/");
  EXPECT_EQ(dwg_prefix(""), "");
  EXPECT_EQ(dwg_prefix("c.dxf"), std::filesystem::current_path().string() + "/");
  Session s = session_with_drawing();
  active_slot(s)->path = "/work/plans/floor.dxf";
  EXPECT_EQ(value_text(s, "DWGPREFIX"), "\"/work/plans/\"");
  EXPECT_EQ(value_text(s, "DWGTITLED"), "1");
}

TEST(SysvarRead, PolarAnglesAndAnnotationScaleValue) {
  Session s = session_with_drawing();
  ASSERT_TRUE(set_sysvar(s, "POLARADDANG", json("30;45")));
  EXPECT_EQ(value_text(s, "POLARADDANG"), "\"30;45\"");
  EXPECT_EQ(polar_angles_text(std::vector<double>{std::numbers::pi / 7}), "25.714286");
  ASSERT_TRUE(set_sysvar(s, "CANNOSCALE", json("1:50")));
  EXPECT_EQ(value_text(s, "CANNOSCALEVALUE"), "0.02");
  doc::set_header_text((*active_drawing_mut(s))->header, "CANNOSCALE", "nope");
  EXPECT_EQ(value_text(s, "CANNOSCALEVALUE"), "1.0");
}

TEST(SysvarRead, SnapshotListsEveryReadableVariableInByteOrder) {
  Session s = session_with_drawing();
  doc::Drawing& d = **active_drawing_mut(s);
  doc::set_header_text(d.header, "OVIK_PAYLOAD", "x");
  doc::set_header_text(d.header, "TESSARON_PAYLOAD", "x");
  doc::set_header_real(d.header, "HPANG", std::numbers::pi / 2);
  const json all = sysvar_snapshot(s);
  ASSERT_TRUE(all.is_object());
  std::string previous;
  for (const auto& [name, value] : all.items()) {
    EXPECT_LT(previous, name);
    EXPECT_FALSE(name.starts_with("OVIK_") || name.starts_with("TESSARON_")) << name;
    previous = name;
  }
  EXPECT_EQ(all.at("HPANG"), json(std::numbers::pi / 2));  // as stored
  EXPECT_EQ(value_text(s, "HPANG"), "90.0");
  EXPECT_EQ(all.at("AUTOSNAP"), json(61));
  EXPECT_EQ(all.at("DIMASZ"), json(0.18));
  EXPECT_EQ(all.at("PLINEWID"), json(0.0));
  EXPECT_EQ(all.at("SNAPUNIT"), json::array({0.5, 0.5}));

  const json bare = sysvar_snapshot(new_session());
  EXPECT_TRUE(bare.contains("OSMODE"));
  EXPECT_TRUE(bare.contains("ATTDIA"));
  EXPECT_TRUE(bare.contains("FONTALT"));
  EXPECT_FALSE(bare.contains("PLINEWID"));
  EXPECT_FALSE(bare.contains("DIMASZ"));
  EXPECT_FALSE(bare.contains("UNDOCTL"));
}

TEST(SysvarWrite, HeaderVariablesKeepTheirType) {
  Session s = session_with_drawing();
  ASSERT_TRUE(set_sysvar(s, "MYINT", json("12")));
  EXPECT_EQ(*header_of(s, "MYINT"), doc::HeaderValue{std::int64_t{12}});
  ASSERT_TRUE(set_sysvar(s, "MYREAL", json(1.5)));
  EXPECT_EQ(*header_of(s, "MYREAL"), doc::HeaderValue{1.5});
  ASSERT_TRUE(set_sysvar(s, "MYTEXT", json("word")));
  EXPECT_EQ(*header_of(s, "MYTEXT"), doc::HeaderValue{std::string("word")});
  ASSERT_TRUE(set_sysvar(s, "MYTEXT", json(7)));
  EXPECT_EQ(*header_of(s, "MYTEXT"), doc::HeaderValue{std::string("7")});
  ASSERT_TRUE(set_sysvar(s, "MYPOINT", json::array({1, 2})));
  EXPECT_EQ(value_text(s, "MYPOINT"), R"({"x":1.0,"y":2.0,"z":0.0})");
  ASSERT_TRUE(set_sysvar(s, "MYPOINT", json("3,4")));
  EXPECT_EQ(value_text(s, "MYPOINT"), R"({"x":3.0,"y":4.0,"z":0.0})");

  ASSERT_TRUE(set_sysvar(s, "PDMODE", json(3.0)));  // an integer variable takes a whole real
  EXPECT_EQ(*header_of(s, "PDMODE"), doc::HeaderValue{std::int64_t{3}});
  ASSERT_TRUE(set_sysvar(s, "PDSIZE", json("2")));  // a real variable takes an integer
  EXPECT_EQ(*header_of(s, "PDSIZE"), doc::HeaderValue{2.0});
  ASSERT_TRUE(set_sysvar(s, "CLAYER", json("NoSuchLayer")));  // no rule of its own
  EXPECT_EQ(value_text(s, "CLAYER"), "\"NoSuchLayer\"");

  const auto drawing = active_slot(s)->drawing;
  const struct {
    const char* name;
    json value;
  } refused[] = {
      {"PDMODE", json(2.5)}, {"PDMODE", json("x")}, {"PDMODE", json::array({1, 2})}, {"PDSIZE", json("x")},
      {"MYPOINT", json("x")}, {"MYNEW", json(nullptr)}, {"MYNEW", json::array({1})}, {"MYTEXT", json(true)},
  };
  for (const auto& c : refused) {
    EXPECT_EQ(error_text(set_sysvar(s, c.name, c.value)),
              "invalid parameters for `setvar`: invalid value for " + std::string(c.name))
        << c.value.dump();
  }
  EXPECT_EQ(error_text(set_sysvar(s, " $ ", json(1))), "invalid parameters for `setvar`: `name` is required");
  EXPECT_EQ(active_slot(s)->drawing, drawing);
}

TEST(SysvarWrite, WithoutADocumentTheValueIsCheckedFirst) {
  Session s = new_session();
  EXPECT_EQ(error_text(set_sysvar(s, "PLINEWID", json(1))), "no active document");
  EXPECT_EQ(error_text(set_sysvar(s, "PLINEWID", json(-1))),
            "invalid parameters for `setvar`: invalid value for PLINEWID (a number of at least 0)");
  EXPECT_EQ(error_text(set_sysvar(s, "LUNITS", json(9))), "invalid parameters for `setvar`: invalid value for LUNITS");
  EXPECT_EQ(error_text(set_sysvar(s, "LUNITS", json(2))), "no active document");
  EXPECT_EQ(error_text(set_sysvar(s, "ANGBASE", json(30))), "no active document");
  EXPECT_EQ(error_text(set_sysvar(s, "CECOLOR", json(1))), "invalid parameters for `setvar`: invalid value for CECOLOR");
  EXPECT_EQ(error_text(set_sysvar(s, "NOSUCHNAME", json(1))), "no active document");
  EXPECT_EQ(error_text(set_sysvar(s, "OSMODE", json(3))), "(ok)");
  EXPECT_EQ(value_text(s, "OSMODE"), "3");
}

TEST(SysvarWrite, CurrentColourAngleBaseAndConstraintInference) {
  Session s = session_with_drawing();
  ASSERT_TRUE(set_sysvar(s, "CECOLOR", json("RGB:255,0,0")));
  EXPECT_EQ(value_text(s, "CECOLOR"), "\"RGB:255,0,0\"");
  EXPECT_EQ(*header_of(s, "CECOLOR_RGB"), doc::HeaderValue{std::int64_t{16711680}});
  EXPECT_EQ(*header_of(s, "CECOLOR"), doc::HeaderValue{std::int64_t{1}});
  ASSERT_TRUE(set_sysvar(s, "cecolor", json(7)));
  EXPECT_EQ(value_text(s, "CECOLOR"), "\"7\"");
  EXPECT_EQ(header_of(s, "CECOLOR_RGB"), nullptr);
  ASSERT_TRUE(set_sysvar(s, "CECOLOR", json("byblock")));
  EXPECT_EQ(value_text(s, "CECOLOR"), "\"BYBLOCK\"");
  ASSERT_TRUE(set_sysvar(s, "CECOLOR", json("  rgb:0,128,255 ")));
  EXPECT_EQ(value_text(s, "CECOLOR"), "\"RGB:0,128,255\"");
  for (const json& bad : {json(7.0), json("RGB:red"), json("RGB:"), json("nosuchcolour"), json(-1), json(nullptr)}) {
    EXPECT_EQ(error_text(set_sysvar(s, "CECOLOR", bad)), "invalid parameters for `setvar`: invalid value for CECOLOR")
        << bad.dump();
  }

  ASSERT_TRUE(set_sysvar(s, "angbase", json(450)));
  EXPECT_EQ(value_text(s, "ANGBASE"), "90.0");
  EXPECT_DOUBLE_EQ(doc::header_real(active_drawing(s)->header, "ANGBASE", 0.0), std::numbers::pi / 2);
  ASSERT_TRUE(set_sysvar(s, "ANGBASE", json("-90")));
  EXPECT_EQ(value_text(s, "ANGBASE"), "270.0");
  EXPECT_EQ(error_text(set_sysvar(s, "ANGBASE", json("east-ish"))),
            "invalid parameters for `setvar`: invalid value for ANGBASE");

  ASSERT_TRUE(set_sysvar(s, "CONSTRAINTINFER", json("1")));
  EXPECT_TRUE(active_drawing(s)->parametric_settings.infer);
  EXPECT_EQ(value_text(s, "CONSTRAINTINFER"), "1");
}

TEST(SysvarWrite, AnnotationScale) {
  Session s = session_with_drawing();
  const auto drawing = active_slot(s)->drawing;
  EXPECT_EQ(error_text(set_sysvar(s, "CANNOSCALE", json("nope"))),
            "invalid parameters for `setvar`: `nope` is not in the scale list");
  EXPECT_EQ(error_text(set_sysvar(s, "CANNOSCALE", json(50))), "invalid parameters for `setvar`: invalid value for CANNOSCALE");
  EXPECT_EQ(active_slot(s)->drawing, drawing);
  ASSERT_TRUE(set_sysvar(s, "CANNOSCALE", json("1:50 ")));
  EXPECT_EQ(value_text(s, "CANNOSCALE"), "\"1:50\"");

  // With ANNOAUTOSCALE on, annotative objects that carry scales get the new one, unless their
  // layer is locked.
  doc::Drawing& d = **active_drawing_mut(s);
  doc::Layer locked = doc::new_layer("Locked");
  locked.locked = true;
  d.layers.push_back(locked);
  const auto add_text = [&](std::string layer, bool annotative) {
    doc::EntityCommon c;
    c.layer = std::move(layer);
    if (annotative) c.annoScales_mut() = {doc::AnnoScale{"1:1", 1.0, 1.0}};
    return *doc::add_entity(d, doc::SpaceRef::model(), c, doc::make_kind(doc::Text{}));
  };
  const doc::Handle open = add_text("0", true);
  const doc::Handle on_locked = add_text("Locked", true);
  const doc::Handle plain = add_text("0", false);
  ASSERT_TRUE(set_sysvar(s, "ANNOAUTOSCALE", json(1)));
  ASSERT_TRUE(set_sysvar(s, "CANNOSCALE", json("1:2")));
  const auto scales = [&](doc::Handle h) { return doc::store_find(active_drawing(s)->model_space, h)->common.annoScales().size(); };
  EXPECT_EQ(scales(open), 2u);
  EXPECT_EQ(scales(on_locked), 1u);
  EXPECT_EQ(scales(plain), 0u);
  ASSERT_TRUE(set_sysvar(s, "CANNOSCALE", json("1:2")));
  EXPECT_EQ(scales(open), 2u);  // a scale of that name is not added twice
}

TEST(SysvarWrite, AutosaveFolderIsRefusedUnderTheAutomationRoots) {
  Session s = session_with_drawing();
  ASSERT_TRUE(set_sysvar(s, "SAVEFILEPATH", json("  /tmp/autosave ")));
  EXPECT_EQ(value_text(s, "SAVEFILEPATH"), "\"/tmp/autosave\"");
  {
    ovik::sys::ScopedFileAccessPolicy policy(
        std::make_shared<const ovik::sys::FileAccessPolicy>(ovik::sys::FileAccessPolicy{"/tmp", std::nullopt}));
    EXPECT_EQ(error_text(set_sysvar(s, "SAVEFILEPATH", json("/tmp/other"))),
              "SAVEFILEPATH cannot be changed under the automation roots");
    EXPECT_EQ(error_text(set_sysvar(s, "SAVEFILEPATH", json(3))),
              "SAVEFILEPATH cannot be changed under the automation roots");
  }
  EXPECT_EQ(value_text(s, "SAVEFILEPATH"), "\"/tmp/autosave\"");
  ASSERT_TRUE(set_sysvar(s, "SAVEFILEPATH", json("")));
}

}  // namespace sysvar_session_tests
