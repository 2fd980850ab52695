// The new, qsave and saveas actions that the automation tools run, on a session of their own.
// The file-format slots hold small stand-ins that answer the path and options they were given
// as the file's bytes, so what reached them shows in the written file.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "doc/drawing.hpp"
#include "doc/header.hpp"
#include "engine/cmd/families.hpp"
#include "engine/cmd/file/save.hpp"
#include "engine/command/actions.hpp"
#include "engine/command/hooks.hpp"
#include "engine/session/document.hpp"
#include "engine/session/profile.hpp"
#include "engine/session/session.hpp"
#include "mcp_test_util.hpp"

namespace {

namespace fs = std::filesystem;
namespace engine = ovik::engine;
using nlohmann::json;

ovik::base::Result<engine::SavedFile> stand_in_save(const ovik::doc::Drawing&, std::string_view path) {
  if (path.ends_with(".bad")) return ovik::base::fail("the writer refused");
  return engine::whole_saved_file("by extension: " + std::string(path));
}

ovik::base::Result<engine::SavedFile> stand_in_save_at(const ovik::doc::Drawing&, std::string_view path,
                                                       const engine::SaveOptions& o) {
  return engine::whole_saved_file("at version " + std::to_string(o.release ? int(*o.release) : -1) +
                                  (o.binary ? " binary: " : ": ") + std::string(path));
}

engine::Session session_with_hooks() {
  engine::FileFormatHooks hooks;
  hooks.save_by_extension = stand_in_save;
  (void)engine::set_file_format_hooks(hooks);
  (void)engine::set_save_at_version_hook(stand_in_save_at);
  (void)engine::install_command_families();
  engine::Session s = engine::new_session();
  (void)engine::start_new_drawing(s, false);
  return s;
}

std::string file_text(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::string error_of(const engine::CommandResult<json>& r) { return r ? "ok: " + r->dump() : r.error().to_string(); }

TEST(McpFileActions, SaveOptions) {
  struct Case {
    json args;
    std::string expected;  // the release index and binary flag, or the error
  };
  const std::string names = "2000, 2004, 2007, 2010, 2013, 2018";
  const std::vector<Case> cases = {
      {json(), "release none binary 0"},
      {json::object(), "release none binary 0"},
      {{{"version", "R2013"}}, "release 4 binary 0"},
      {{{"version", "ac1027"}}, "release 4 binary 0"},
      {{{"version", 2013}}, "release 4 binary 0"},
      {{{"version", " r2000 "}, {"binary", true}}, "release 0 binary 1"},
      {{{"version", nullptr}, {"binary", nullptr}}, "release none binary 0"},
      {{{"version", 2012}}, "invalid parameters for `saveas`: unknown version `2012` (use " + names + ")"},
      {{{"version", std::string(100, '9')}},
       "invalid parameters for `saveas`: unknown version `" + std::string(40, '9') + "` (use " + names + ")"},
      {{{"version", true}}, "invalid parameters for `saveas`: unknown version `` (use " + names + ")"},
      {{{"binary", "yes"}}, "invalid parameters for `saveas`: `binary` must be true or false"},
      {{{"binary", false}, {"portableFonts", 1}}, "invalid parameters for `saveas`: `portableFonts` must be true or false"},
  };
  for (const Case& c : cases) {
    const auto r = engine::read_save_options("saveas", c.args);
    const std::string got =
        r ? "release " + (r->release ? std::to_string(int(*r->release)) : std::string("none")) + " binary " +
                std::to_string(int(r->binary))
          : r.error().to_string();
    EXPECT_EQ(got, c.expected) << c.args;
  }
}

TEST(McpFileActions, SaveAsMakesTheFileTheDocuments) {
  engine::Session s = session_with_hooks();
  mcp_test::TempFolder dir;
  const fs::path dxf = dir.path() / "deep" / "er" / "a.dxf";

  EXPECT_EQ(error_of(engine::execute_action(s, "qsave", json::object())),
            "invalid parameters for `qsave`: drawing has no file name yet; use saveas {path}");
  const auto saved = engine::execute_action(s, "saveas", {{"path", dxf.string()}});
  ASSERT_TRUE(saved) << saved.error().to_string();
  EXPECT_EQ((*saved)["version"], "2018");
  EXPECT_EQ((*saved)["binary"], false);
  EXPECT_EQ(file_text(dxf), "by extension: " + dxf.string());
  EXPECT_EQ(json((*saved)["bytes"]), file_text(dxf).size());
  const engine::DocumentSlot& slot = s.documents[s.active];
  EXPECT_EQ(slot.name, "a.dxf");
  EXPECT_EQ(slot.path, dxf);
  EXPECT_EQ(slot.saved_drawing, slot.drawing);

  // An export leaves the document's file, title and saved state alone.
  ASSERT_TRUE(engine::execute_action(s, "line", {{"points", {{0, 0}, {1, 1}}}}));
  const fs::path pdf = dir.path() / "a.pdf";
  const auto exported = engine::execute_action(s, "saveas", {{"path", pdf.string()}});
  ASSERT_TRUE(exported) << exported.error().to_string();
  EXPECT_FALSE(exported->contains("version"));
  EXPECT_EQ(s.documents[s.active].path, dxf);
  EXPECT_NE(s.documents[s.active].saved_drawing, s.documents[s.active].drawing);

  // A quick save goes to the document's own file.
  const auto quick = engine::execute_action(s, "qsave", json::object());
  ASSERT_TRUE(quick) << quick.error().to_string();
  EXPECT_EQ((*quick)["path"], dxf.string());
  EXPECT_EQ(s.documents[s.active].saved_drawing, s.documents[s.active].drawing);

  // A chosen release goes through the release writer and stays in the drawing, unmodified.
  const fs::path dwg = dir.path() / "b.dwg";
  const auto at = engine::execute_action(s, "saveas", {{"path", dwg.string()}, {"version", "2010"}});
  ASSERT_TRUE(at) << at.error().to_string();
  EXPECT_EQ((*at)["version"], "2010");
  EXPECT_EQ(file_text(dwg), "at version 3: " + dwg.string());
  EXPECT_EQ(ovik::doc::header_text(s.documents[s.active].drawing->header, "ACADVER", ""), "AC1024");
  EXPECT_EQ(s.documents[s.active].saved_drawing, s.documents[s.active].drawing);
}

TEST(McpFileActions, SaveFaultsChangeNothing) {
  engine::Session s = session_with_hooks();
  mcp_test::TempFolder dir;
  struct Case {
    json args;
    std::string error;
  };
  const std::vector<Case> cases = {
      {{{"path", 5}}, "invalid parameters for `saveas`: `path` is required"},
      {{{"path", (dir.path() / "a.dwg").string()}, {"binary", true}},
       "invalid parameters for `saveas`: binary applies to DXF files only"},
      {{{"path", (dir.path() / "a.dxf").string()}, {"portableFonts", true}},
       "invalid parameters for `saveas`: portable fonts are not available in this build"},
      {{{"path", (dir.path() / "a.bad").string()}}, "invalid parameters for `saveas`: the writer refused"},
      {{{"path", dir.path().string()}},
       "invalid parameters for `save`: " + dir.path().string() + ": is a folder, not a file"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(error_of(engine::execute_action(s, "saveas", c.args)), c.error) << c.args;
    EXPECT_FALSE(s.documents[s.active].path);
    EXPECT_EQ(s.documents[s.active].name, "Drawing1");
  }
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

TEST(McpFileActions, NewDrawings) {
  engine::Session s = session_with_hooks();
  struct Case {
    json args;
    std::string result;  // the answer, or the error
    bool metric = false;
  };
  const std::vector<Case> cases = {
      {json::object(), R"(ok: {"index":1,"title":"Drawing2"})"},
      {{{"metric", true}}, R"(ok: {"index":2,"title":"Drawing3"})", true},
      {{{"template", " . "}, {"metric", nullptr}}, R"(ok: {"index":3,"title":"Drawing4"})"},
      {{{"template", nullptr}}, R"(ok: {"index":4,"title":"Drawing5"})"},
      {{{"template", 5}}, "invalid parameters for `new`: `template` must be a file path"},
      {{{"template", "a.dwt"}}, "invalid parameters for `new`: drawing templates are not available in this build"},
  };
  for (const Case& c : cases) {
    const std::size_t before = s.documents.size();
    const auto r = engine::execute_action(s, "new", c.args);
    EXPECT_EQ(error_of(r), c.result) << c.args;
    if (!r) {
      EXPECT_EQ(s.documents.size(), before);
      continue;
    }
    const std::string units = ovik::doc::header_text(s.documents[s.active].drawing->header, "DIMSTYLE", "");
    EXPECT_EQ(units == "ISO-25", c.metric) << c.args;
    EXPECT_FALSE(s.documents[s.active].path);
  }
  s.settings->profile.measureinit = true;
  ASSERT_TRUE(engine::execute_action(s, "new", json::object()));
  EXPECT_EQ(ovik::doc::header_text(s.documents[s.active].drawing->header, "DIMSTYLE", ""), "ISO-25");
}

}  // namespace
